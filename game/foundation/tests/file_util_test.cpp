// Whole-file access and the safe write, CRC-32/BZIP2 and the small helpers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "AppScope.h"
#include "CFileMgr_Android.h"
#include "CFileUtil.h"
#include "JNILink.h"
#include "kq/testing.h"

namespace {

// Tests checksums, number and region helpers, path splitting and whole-file reading and writing,
// mostly with small tables of inputs and expected results. The file tests work in a temporary
// folder inside an application scope. The file manager copies the store paths when it is first
// made, so a test that needs such paths sets them before its scope opens and resets them
// afterwards. Safe writes go through a file called temp.dat beside the target, and the tests look
// for that name to see whether anything was left behind.
std::wstring W(const std::string& s) { return std::wstring(s.begin(), s.end()); }
// A string object that holds no data has a null pointer, which reads as empty here.
std::wstring Str(const CStrWChar& s) {
  return s.m_pData != nullptr ? std::wstring(s.m_pData) : std::wstring();
}

TEST(Crc32, CheckValueTableAndSecondObject) {
  AppScope scope;
  CCrc32* crc = new CCrc32();
  EXPECT_EQ(CSingleton::GetFromSingletonTable(CCrc32::kClassId), crc);
  // The table is filled on the first checksum call, not at construction; even a call with no bytes
  // fills it, as the next lines show.
  EXPECT_EQ(crc->m_table[1], 0u);
  EXPECT_EQ(crc->Crc32("", 0), 0u);
  EXPECT_EQ(crc->m_table[1], 0x04C11DB7u);
  EXPECT_EQ(crc->Crc32("123456789", 9), 0xFC891918u);
  // A second object next to the registered one has to compute the same value by itself.
  CCrc32 other;
  std::vector<uint8_t> block(1000);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7);
  EXPECT_EQ(other.Crc32(block.data(), 1000), crc->Crc32(block.data(), 1000));
}

// The CRC through zlib against the byte-at-a-time walk over the table
// (the register shifted left, the table entry of its top byte XOR the next
// byte): every length up to three blocks of the reversed copy, odd starts,
// and the benchmark's 16 MB block.
TEST(Crc32, EqualsTheTableWalkAtEveryLength) {
  AppScope scope;
  CCrc32 crc;
  // Fills the table, since the walk below reads it directly.
  crc.Crc32("", 0);
  auto walk = [&crc](const uint8_t* p, size_t n) {
    // The register starts with all bits set and is inverted at the end, so zero bytes would give
    // 0, like the empty call in the test above.
    uint32_t r = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) r = crc.m_table[(r >> 24) ^ p[i]] ^ (r << 8);
    return ~r;
  };
  std::vector<uint8_t> data(16u << 20);
  uint32_t seed = 91;
  // Takes the top byte of each step, because the low bits of such a generator repeat after short
  // periods.
  for (uint8_t& b : data) b = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
  std::vector<size_t> lengths;
  for (size_t n = 1; n <= 70; ++n) lengths.push_back(n);
  // These lie on and around multiples of 8192, where work done in blocks of such a size would go
  // wrong by one.
  for (size_t n : {8191u, 8192u, 8193u, 16383u, 16384u, 16385u, 32768u, 49151u, 100000u})
    lengths.push_back(n);
  for (size_t n : lengths)
    for (size_t start : {0, 1, 3}) {
      const uint32_t got = crc.Crc32(data.data() + start, static_cast<uint32_t>(n));
      // Stops at the first mismatch, so the message names the shortest failing length.
      ASSERT_EQ(got, walk(data.data() + start, n)) << "length " << n << " from " << start;
    }
  EXPECT_EQ(crc.Crc32(data.data(), static_cast<uint32_t>(data.size())),
            walk(data.data(), data.size()));
}

TEST(GenUtil, HexBinarySearchClipAndUncompress) {
  // Parsing ends at the first character that is no hex digit: "12G4" gives 0x12 = 18, and "0x1F"
  // ends at the x with 0. Eight digits fill the sign bit, so FFFFFFFF is -1; a ninth pushes the
  // first digit out at the top.
  struct Hex {
    const char* text;
    int32_t value;
  } hex[] = {{"1aF", 431},
             {"12G4", 18},
             {"0x1F", 0},
             {"", 0},
             {nullptr, 0},
             {"FFFFFFFF", -1},
             {"123456789", 0x23456789}};
  for (const Hex& h : hex)
    EXPECT_EQ(CGenUtil::HexAToI(h.text), h.value) << (h.text ? h.text : "null");

  // The table must be sorted upwards. Hits at both ends and in the middle give the index; a miss,
  // an empty table and a null table give -1.
  const int32_t table[] = {1, 3, 7, 9};
  EXPECT_EQ(CGenUtil::BinarySearch(table, 4, 7), 2);
  EXPECT_EQ(CGenUtil::BinarySearch(table, 4, 1), 0);
  EXPECT_EQ(CGenUtil::BinarySearch(table, 4, 9), 3);
  EXPECT_EQ(CGenUtil::BinarySearch(table, 4, 4), -1);
  EXPECT_EQ(CGenUtil::BinarySearch(table, 0, 7), -1);
  EXPECT_EQ(CGenUtil::BinarySearch(nullptr, 4, 7), -1);

  // Regions are clipped to 0..8. Start -3 with length 6 ends at 3, so it becomes 0 and 3; 5 with
  // length 10 keeps 3. A region starting past the end, such as 9, keeps its start and gets length
  // 0.
  struct Clip {
    int16_t start, length, wantStart, wantLength;
  } clips[] = {{5, 10, 5, 3},  {-3, 6, 0, 3},  {9, 2, 9, 0},
               {-5, 5, -5, 0}, {-2, 20, 0, 8}, {2, 3, 2, 3}};
  for (const Clip& c : clips) {
    // The call changes both arguments in place, so it works on copies and the messages can show
    // the original input.
    int16_t start = c.start, length = c.length;
    CGenUtil::ClipRegionToRegion(0, 8, start, length);
    EXPECT_EQ(start, c.wantStart) << c.start << "," << c.length;
    EXPECT_EQ(length, c.wantLength) << c.start << "," << c.length;
  }

  std::vector<uint8_t> data(500, 'q');
  uLongf size = compressBound(data.size());
  std::vector<uint8_t> packed(size);
  ASSERT_EQ(compress(packed.data(), &size, data.data(), data.size()), Z_OK);
  // Larger than the data, so that asking for 501 bytes stays inside the buffer.
  std::vector<uint8_t> out(600);
  EXPECT_EQ(CGenUtil::Uncompress(packed.data(), static_cast<uint32_t>(size), out.data(), 500), 1);
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 500), data);
  // The size must match exactly: 501 is more than the data yields, and 499 leaves no room for the
  // last byte.
  EXPECT_EQ(CGenUtil::Uncompress(packed.data(), static_cast<uint32_t>(size), out.data(), 501), 0);
  EXPECT_EQ(CGenUtil::Uncompress(packed.data(), static_cast<uint32_t>(size), out.data(), 499), 0);
  // With no packed input there is nothing to do, which counts as success whatever output size is
  // given.
  EXPECT_EQ(CGenUtil::Uncompress(nullptr, 0, nullptr, 5), 1);
}

// Target is the file being saved, and Temp is where SafeWriteFile puts its temporary: a fixed name
// in the same folder, so two safe writes into one folder share it.
class FileUtil : public ::testing::Test {
 protected:
  AppScope scope;
  kq::testing::TempDir dir;
  std::wstring Target() const { return W(dir.file("record.dat")); }
  std::string Temp() const { return dir.file("temp.dat"); }
};

TEST_F(FileUtil, PathsOfFiles) {
  struct Case {
    const wchar_t* path;
    const wchar_t* folder;
    const wchar_t* name;
  } cases[] = {{L"/a/b/c.dat", L"/a/b", L"c.dat"},
               {L"/x", L"/", L"x"},
               {L"plain", L"", L"plain"},
               {L"dir/", L"dir", L""}};
  for (const Case& c : cases) {
    CStrWChar folder, name;
    CFileUtil::GetFilePath(folder, c.path);
    CFileUtil::GetFileName(name, c.path);
    EXPECT_EQ(Str(folder), c.folder) << c.path;
    EXPECT_EQ(Str(name), c.name) << c.path;
  }
  CStrWChar out;
  CFileUtil::GetFileName(out, nullptr);
  EXPECT_EQ(Str(out), L"");
  // The manager was made with empty store paths: the bare name, and no pack path.
  CFileUtil::GetApplicationDataPathForFile(out, L"prefs.dat");
  EXPECT_EQ(Str(out), L"prefs.dat");
  CFileUtil::GetApplicationPathForFile(out, L"x");
  EXPECT_EQ(Str(out), L"");
}

TEST(FileUtilPaths, ApplicationPathIsThePackWhateverTheName) {
  // Set before the scope opens, because the file manager made inside it copies both values.
  JNILink_initStoreDirPath("/store", 6);
  JNILink_initResFileName("vaylo2.big", 10);
  {
    AppScope scope;
    CStrWChar a, b, data;
    CFileUtil::GetApplicationPathForFile(a, L"one");
    CFileUtil::GetApplicationPathForFile(b, L"two");
    EXPECT_EQ(Str(a), L"/store/vaylo2.big");
    EXPECT_EQ(Str(b), Str(a));
    CFileUtil::GetApplicationDataPathForFile(data, L"prefs.dat");
    EXPECT_EQ(Str(data), L"/store/prefs.dat");
  }
  // Resets the shared paths; FileUtil.PathsOfFiles, for one, expects them to be empty.
  JNILink_initStoreDirPath(nullptr, 0);
  JNILink_initResFileName(nullptr, 0);
}

TEST_F(FileUtil, ReadAndWriteWholeFiles) {
  const std::wstring path = W(dir.file("ten.bin"));
  EXPECT_EQ(CFileUtil::WriteFile(path.c_str(), "0123456789", 10), 1);
  // Null data and a zero length are both refused, and the ten bytes already in the file survive,
  // as the reads below confirm.
  EXPECT_EQ(CFileUtil::WriteFile(path.c_str(), nullptr, 10), 0);
  EXPECT_EQ(CFileUtil::WriteFile(path.c_str(), "x", 0), 0);
  char buffer[20] = {};
  // Asking for 20 of 10 bytes fails as a whole.
  EXPECT_EQ(CFileUtil::ReadFile(path.c_str(), buffer, 20), 0);
  EXPECT_EQ(std::string(buffer, 10), "0123456789");  // the bytes read stay
  EXPECT_EQ(CFileUtil::ReadFile(path.c_str(), buffer, 10), 1);
  // A read of zero bytes succeeds even though the file does not exist; asking for one byte fails.
  EXPECT_EQ(CFileUtil::ReadFile(W(dir.file("none")).c_str(), buffer, 0), 1);
  EXPECT_EQ(CFileUtil::ReadFile(W(dir.file("none")).c_str(), buffer, 1), 0);
}

TEST_F(FileUtil, SafeWriteReplacesTheFileAndLeavesNoTemporary) {
  ASSERT_TRUE(kq::testing::WriteFile(dir.file("record.dat"), std::string("old content")));
  EXPECT_EQ(CFileUtil::SafeWriteFile(Target().c_str(), "new", 3), 1);
  EXPECT_EQ(kq::testing::ReadFile(dir.file("record.dat")), (std::vector<uint8_t>{'n', 'e', 'w'}));
  EXPECT_FALSE(kq::testing::FileExists(Temp()));
  struct stat st;
  ASSERT_EQ(stat(dir.file("record.dat").c_str(), &st), 0);
  // The saved file is readable and writable by its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A temporary left by an interrupted write is replaced.
  ASSERT_TRUE(kq::testing::WriteFile(Temp(), std::string("stale stale stale")));
  EXPECT_EQ(CFileUtil::SafeWriteFile(Target().c_str(), "again", 5), 1);
  EXPECT_EQ(kq::testing::ReadFile(dir.file("record.dat")).size(), 5u);
  EXPECT_FALSE(kq::testing::FileExists(Temp()));

  // An empty record deletes the file.
  EXPECT_EQ(CFileUtil::SafeWriteFile(Target().c_str(), nullptr, 0), 1);
  EXPECT_FALSE(kq::testing::FileExists(dir.file("record.dat")));
  // Deleting what is already gone still succeeds, and a zero size counts as an empty record even
  // with a data pointer.
  EXPECT_EQ(CFileUtil::SafeWriteFile(Target().c_str(), "x", 0), 1);
}

TEST_F(FileUtil, SafeWriteThatCannotMakeItsTemporaryKeepsTheOldFile) {
  ASSERT_TRUE(kq::testing::WriteFile(dir.file("record.dat"), std::string("old content")));
  // A folder in the place of the temporary cannot be opened for writing, so the save has to stop
  // before it touches the target and its 11 bytes.
  ASSERT_EQ(mkdir(Temp().c_str(), 0700), 0);
  EXPECT_EQ(CFileUtil::SafeWriteFile(Target().c_str(), "new", 3), 0);
  EXPECT_EQ(kq::testing::ReadFile(dir.file("record.dat")).size(), 11u);
  // Frees the name for the link below.
  rmdir(Temp().c_str());

  // A link named like the temporary is removed, not followed.
  ASSERT_EQ(symlink(dir.file("elsewhere").c_str(), Temp().c_str()), 0);
  EXPECT_EQ(CFileUtil::SafeWriteFile(Target().c_str(), "new", 3), 1);
  // The link's target did not exist, so writing through the link would have created it.
  EXPECT_FALSE(kq::testing::FileExists(dir.file("elsewhere")));
  EXPECT_EQ(kq::testing::ReadFile(dir.file("record.dat")).size(), 3u);
  EXPECT_FALSE(kq::testing::FileExists(Temp()));

  // A failed rename (the target is a folder) removes the temporary.
  ASSERT_EQ(mkdir(dir.file("folder.dat").c_str(), 0700), 0);
  // A file cannot be renamed over a folder, and with something inside, the folder cannot simply be
  // removed either.
  ASSERT_TRUE(kq::testing::WriteFile(dir.file("folder.dat/inside"), std::string("x")));
  EXPECT_EQ(CFileUtil::SafeWriteFile(W(dir.file("folder.dat")).c_str(), "new", 3), 0);
  EXPECT_FALSE(kq::testing::FileExists(Temp()));
}

TEST_F(FileUtil, SafeWriteOfABareNameUsesTheCurrentFolder) {
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  int result = CFileUtil::SafeWriteFile(L"bare.dat", "abc", 3);
  // The old folder is restored before the result is checked, since a failed check would otherwise
  // leave the process in a folder about to be deleted, and later tests with it.
  ASSERT_EQ(chdir(saved), 0);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(kq::testing::ReadFile(dir.file("bare.dat")).size(), 3u);
  EXPECT_FALSE(kq::testing::FileExists(dir.file("temp.dat")));
}

// The store path is empty here, so the full paths given are used unchanged. Data and save-game
// forms reach the same file: what one writes, the other reads.
TEST_F(FileUtil, ConvenienceFormsUseTheDataFolder) {
  // The manager copies the store path when first made, inside this scope.
  EXPECT_EQ(CFileUtil::WriteApplicationDataFile(W(dir.file("a.dat")).c_str(), "12", 2), 1);
  // Holds no terminator, so the string below is built with an explicit length.
  char buffer[2];
  EXPECT_EQ(CFileUtil::ReadApplicationSaveGameFile(W(dir.file("a.dat")).c_str(), buffer, 2), 1);
  EXPECT_EQ(CFileUtil::SafeWriteApplicationSaveGameFile(W(dir.file("a.dat")).c_str(), "34", 2), 1);
  EXPECT_EQ(CFileUtil::ReadApplicationDataFile(W(dir.file("a.dat")).c_str(), buffer, 2), 1);
  EXPECT_EQ(std::string(buffer, 2), "34");
}

}  // namespace
