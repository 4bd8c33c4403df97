// Mark bitmaps and junction pictures: record addressing, bounds and refusal of damaged files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "kq/testing.h"
#include "map_files.h"
#include "map_pictures.h"
#include "picture_fixture.h"
#include "pub_error.h"
#include "pub_path.h"

namespace {

using picfixture::Bytes;

class MapPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    g_chSlash = '/';
    g_ul32ErrorCode = 0;
    root_ = dir_.path() + "/";
    std::filesystem::create_directories(root_ + "china");
    savedDir_ = g_pMapDir;
    // The global points into the buffer of root_, so root_ must stay unchanged until TearDown
    // restores the saved pointer.
    g_pMapDir = root_.data();
  }
  void TearDown() override {
    if (g_pbmpfp != nullptr) std::fclose(g_pbmpfp);
    g_pbmpfp = nullptr;
    g_pMapDir = savedDir_;
  }
  // Overwrites g_pbmpfp without closing it, so a test that opens a second file closes the first
  // one itself. A failed ASSERT here leaves only this helper, not the calling test.
  void OpenMarks(const Bytes& file) {
    const std::string path = root_ + "china/3dpin32.dat";
    ASSERT_TRUE(kq::testing::WriteFile(path, file));
    g_pbmpfp = std::fopen(path.c_str(), "rb");
    ASSERT_NE(g_pbmpfp, nullptr);
  }
  void WriteCross(const Bytes& file) {
    ASSERT_TRUE(kq::testing::WriteFile(root_ + "china/cross.dat", file));
  }
  // Copies the bytes, so the comparison does not depend on how long the returned buffer lives.
  static Bytes Got(const unsigned char* data, int32_t size) { return Bytes(data, data + size); }

  kq::testing::TempDir dir_;
  std::string root_;
  char* savedDir_ = nullptr;
};

TEST_F(MapPictures, MarksAreAddressedByNumber) {
  int32_t size = -1;
  unsigned char* data = nullptr;
  EXPECT_EQ(MAP_MarkBmp(1, &size, &data), 0) << "no mark file";
  const std::vector<Bytes> marks = {picfixture::Image(1, 1078), picfixture::Image(2, 600),
                                    picfixture::Image(3, 1208)};
  OpenMarks(picfixture::MarkFile(marks));
  for (int n = 1; n <= 3; ++n) {
    ASSERT_EQ(MAP_MarkBmp(n, &size, &data), 1) << n;
    EXPECT_EQ(Got(data, size), marks[n - 1]) << n;
  }
  // 0 and 4 lie just outside the three records, and 70000 does not fit in 16 bits.
  for (int n : {0, 4, -1, 70000}) {
    data = reinterpret_cast<unsigned char*>(&size);
    EXPECT_EQ(MAP_MarkBmp(n, &size, &data), 0) << n;
  }
  EXPECT_EQ(MAP_MarkBmp(1, &size, nullptr), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0u);
}

TEST_F(MapPictures, DamagedMarksAreRefused) {
  Bytes file = picfixture::MarkFile(
      {picfixture::Image(1, 500), picfixture::Image(2, 1209), picfixture::Image(3, 500)});
  // Records are 702 bytes and start at 116, so the third begins at 1520. Its low-byte-first length
  // becomes 0x02BD = 701, one more than the 700 bytes left after the two-byte field.
  file[116 + 702 * 2] = 0xBD;  // length 701
  file[116 + 702 * 2 + 1] = 0x02;
  OpenMarks(file);
  int32_t size = 0;
  unsigned char* data = nullptr;
  EXPECT_EQ(MAP_MarkBmp(1, &size, &data), 1);
  EXPECT_EQ(MAP_MarkBmp(2, &size, &data), 0) << "inflates past 1208 bytes";
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(MAP_MarkBmp(3, &size, &data), 0) << "length field beyond the record";

  // Flipped bits in the stream and a file cut inside a record.
  Bytes flipped = picfixture::MarkFile({picfixture::Image(1, 500)});
  // Starting at 118 skips the first record's length field, so only the stream is damaged.
  for (std::size_t at = 118; at < 140; ++at) flipped[at] ^= 0x5A;
  std::fclose(g_pbmpfp);
  g_pbmpfp = nullptr;
  OpenMarks(flipped);
  EXPECT_EQ(MAP_MarkBmp(1, &size, &data), 0);
  std::fclose(g_pbmpfp);
  g_pbmpfp = nullptr;
  Bytes cut = picfixture::MarkFile({picfixture::Image(1, 500), picfixture::Image(2, 500)});
  // Keeps the first record whole and 300 of the second one's 702 bytes.
  cut.resize(116 + 702 + 300);
  OpenMarks(cut);
  EXPECT_EQ(MAP_MarkBmp(1, &size, &data), 1);
  EXPECT_EQ(MAP_MarkBmp(2, &size, &data), 0);
}

TEST_F(MapPictures, JunctionPicturesReplaceOneAnother) {
  int32_t size = 5;
  // A non-null start value makes the null check below prove that the failed call cleared the
  // pointer.
  unsigned char* data = reinterpret_cast<unsigned char*>(&size);
  EXPECT_EQ(MAP_CrossBmp(1, &size, &data), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x1020001u);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(data, nullptr);

  g_ul32ErrorCode = 0;
  const std::vector<Bytes> pictures = {picfixture::Image(1, 5000), picfixture::Image(2, 300)};
  WriteCross(picfixture::CrossFile(pictures));
  ASSERT_EQ(MAP_CrossBmp(1, &size, &data), 1);
  EXPECT_EQ(Got(data, size), pictures[0]);
  ASSERT_EQ(MAP_CrossBmp(2, &size, &data), 1) << "the first picture is freed";
  EXPECT_EQ(Got(data, size), pictures[1]);
  EXPECT_EQ(MAP_CrossBmp(0, &size, &data), 0);
  EXPECT_EQ(MAP_CrossBmp(3, &size, &data), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0u);
}

TEST_F(MapPictures, DamagedPictureEntriesAreRefused) {
  const std::vector<Bytes> pictures = {picfixture::Image(1, 2000)};
  const Bytes good = picfixture::CrossFile(pictures);
  // Bytes left after the 116-byte header and the single 28-byte entry; packed + 1 therefore claims
  // one byte too many.
  const int32_t packed = static_cast<int32_t>(good.size()) - (116 + 28);
  struct Case {
    const char* what;
    std::size_t at;
    int32_t value;
  };
  const Case cases[] = {
      {"negative offset", 116 + 16, -1},
      {"negative inflated size", 116 + 20, -5},
      {"negative zlib size", 116 + 24, -5},
      {"data beyond the file", 116 + 24, packed + 1},
      {"offset beyond the file", 116 + 16, static_cast<int32_t>(good.size())},
      {"inflated size no stream of that length gives", 116 + 20, 1032 * packed},
      {"inflated size too small", 116 + 20, 1000},
      {"count 0", 112, 0},
  };
  int32_t size = 0;
  unsigned char* data = nullptr;
  for (const Case& c : cases) {
    Bytes file = good;
    picfixture::Put32(file, c.at, c.value);
    WriteCross(file);
    EXPECT_EQ(MAP_CrossBmp(1, &size, &data), 0) << c.what;
    EXPECT_EQ(data, nullptr) << c.what;
  }
  Bytes flipped = good;
  // Skips the two-byte zlib header, then damages every third byte, so the entry itself stays
  // valid.
  for (std::size_t at = 116 + 28 + 2; at < flipped.size(); at += 3) flipped[at] ^= 0x21;
  WriteCross(flipped);
  EXPECT_EQ(MAP_CrossBmp(1, &size, &data), 0);
  // 130 bytes end 14 bytes into the entry, before its offset field at 132.
  WriteCross(Bytes(good.begin(), good.begin() + 130));
  EXPECT_EQ(MAP_CrossBmp(1, &size, &data), 0) << "entry cut off";
  // An intact file must load again after all the refusals.
  WriteCross(good);
  ASSERT_EQ(MAP_CrossBmp(1, &size, &data), 1);
  EXPECT_EQ(Got(data, size), pictures[0]);
}

}  // namespace
