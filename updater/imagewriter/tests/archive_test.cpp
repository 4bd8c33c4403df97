// Archive listing, tar header rules and the AES stream.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>

#include "aes_stream.h"
#include "fixture_writers.h"
#include "image_infor.h"
#include "tar_format.h"
#include "test_support.h"

namespace tolvu {
namespace {

using fixtures::tar_member;
using testsupport::spit;

const uint8_t kArchiveKey[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};

// Listings from get_image_infor go back through release_image_infor. unique_ptr does not call the
// deleter for null, so a refused archive needs no special case.
struct listing_deleter {
  void operator()(image_infor* l) const { release_image_infor(l); }
};
using listing_ptr = std::unique_ptr<image_infor, listing_deleter>;

// Writes the bytes to archive.tar in the test folder and lists that file, replacing what an
// earlier call left there. Without fd_out the descriptor is closed before the listing is returned,
// so the tests read names, sizes and offsets from the listing alone.
listing_ptr list_bytes(const kq::testing::TempDir& dir, const std::string& bytes, bool ciphered,
                       int* fd_out = nullptr) {
  std::string path = dir.file("archive.tar");
  spit(path, bytes);
  int fd = open(path.c_str(), O_RDONLY);
  listing_ptr l(get_image_infor(fd, ciphered ? 1 : 0, kArchiveKey));
  if (fd_out)
    *fd_out = fd;
  else
    close(fd);
  return l;
}

TEST(ArchiveListing, OffsetsSizesAndPadding) {
  kq::testing::TempDir dir;
  std::vector<tar_member> members = {{"one.img", std::string(1, 'a')},
                                     {"dir", "", '5'},
                                     {"exact.img", std::string(512, 'b')},
                                     {"over.img", std::string(513, 'c')},
                                     {"old.img", "old", '\0', false},
                                     {"link", "", '2'},
                                     {"last.img", "z"}};
  listing_ptr l = list_bytes(dir, fixtures::make_tar(members), false);
  ASSERT_TRUE(l);
  ASSERT_EQ(l->count(), 5);
  struct row {
    const char* name;
    uint64_t size, offset;
  };
  // An offset is where the data starts, after the entry's own header. one.img has its header at 0
  // and data at 512, padded to 1024; the directory header takes 1024 to 1536, the header of
  // exact.img ends at 2048, and its data starts there. The 513 bytes of over.img take two blocks,
  // 3072 to 4096, which puts old.img at 4608.
  const row want[] = {{"one.img", 1, 512},
                      {"exact.img", 512, 1024 + 512 + 512},  // directory: header only
                      {"over.img", 513, 2048 + 512 + 512},
                      {"old.img", 3, 3072 + 1024 + 512},
                      {"last.img", 1, 4608 + 512 + 512 + 512}};  // link: header only
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(l->entries[i].name, want[i].name);
    EXPECT_EQ(l->entries[i].size, want[i].size) << want[i].name;
    EXPECT_EQ(l->entries[i].offset, want[i].offset) << want[i].name;
  }
  // Lookup ignores case, and the directory was passed over by the listing, so its name finds
  // nothing.
  EXPECT_EQ(find_image_entry(l.get(), "OVER.IMG"), &l->entries[2]);
  EXPECT_EQ(find_image_entry(l.get(), "dir/"), nullptr);
  EXPECT_EQ(find_image_entry(l.get(), "missing.img"), nullptr);
}

TEST(ArchiveListing, DamagedArchivesAreRefused) {
  kq::testing::TempDir dir;
  std::string good = fixtures::make_tar({{"a.img", "aaaa"}, {"b.img", "bbbb"}});
  struct row {
    const char* name;
    std::string bytes;
  };
  // Only the second member is damaged: the good first one must not come back as a shorter listing.
  std::string bad_sum =
      fixtures::make_tar({{"a.img", "aaaa"}, {"b.img", "bb", '0', true, 0, true}});
  std::string bad_size = good;
  // Neither 9 nor x is an octal digit. The checksum is then computed again, so that the size field
  // is the reason for the refusal and not a checksum mismatch.
  memcpy(&bad_size[tar::kSizeOffset], "0000000009x", 11);
  snprintf(&bad_size[tar::kChecksumOffset], 7, "%06o",
           tar::header_checksum(reinterpret_cast<const uint8_t*>(bad_size.data())));
  // The header promises 2000 bytes, but the cut at 1024 leaves 512 of them.
  std::string past_end =
      fixtures::make_tar({{"a.img", std::string(2000, 'a')}}, false).substr(0, 1024);
  const row rows[] = {
      {"checksum mismatch", bad_sum},
      {"size field not octal", bad_size},
      {"header cut short", good.substr(0, 512 + 512 + 100)},
      {"entry runs past the end", past_end},
  };
  for (const auto& r : rows) EXPECT_FALSE(list_bytes(dir, r.bytes, false)) << r.name;
}

TEST(ArchiveListing, EndWithoutEndBlocksAndReadErrors) {
  kq::testing::TempDir dir;
  // The file ends right after the padded data of a.img, where the next header would start; that
  // counts as a normal end.
  listing_ptr l = list_bytes(dir, fixtures::make_tar({{"a.img", "x"}}, false), false);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->count(), 1);
  // A read error is a failed listing, not a short one.
  int dfd = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  // A directory can be opened for reading, but read on it fails with EISDIR.
  EXPECT_EQ(get_image_infor(dfd, 0, kArchiveKey), nullptr);
  close(dfd);
}

TEST(ArchiveListing, EncipheredArchiveListsTheSameEntries) {
  kq::testing::TempDir dir;
  std::string plain = fixtures::make_tar({{"boot.img", std::string(700, 'k')}, {"sys.img", "s"}});
  listing_ptr p = list_bytes(dir, plain, false);
  // This call overwrites archive.tar with the enciphered bytes, which the wrong-key check below
  // opens again; p was listed from the plain bytes before that.
  listing_ptr c = list_bytes(dir, fixtures::aes_encipher(plain, kArchiveKey), true);
  ASSERT_TRUE(p);
  ASSERT_TRUE(c);
  ASSERT_EQ(c->count(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(c->entries[i].name, p->entries[i].name);
    EXPECT_EQ(c->entries[i].size, p->entries[i].size);
    EXPECT_EQ(c->entries[i].offset, p->entries[i].offset);
  }
  // The wrong key yields no valid header.
  const uint8_t other[16] = {1};
  std::string path = dir.file("archive.tar");
  int fd = open(path.c_str(), O_RDONLY);
  image_infor* wrong = get_image_infor(fd, 1, other);
  // Both a refusal and an empty listing are accepted, so the release below can be reached with
  // null.
  EXPECT_TRUE(wrong == nullptr || wrong->count() == 0);
  release_image_infor(wrong);
  close(fd);
}

TEST(ArchiveListing, EntriesBeyondFourGiB) {
  kq::testing::TempDir dir;
  // Cut to 32 bits this size would read 4103. It still fits the eleven octal digits of a size
  // field, which end just below 8 GiB; the 9 GiB below does not.
  const uint64_t big = (4ull << 30) + 4096 + 7;
  const uint64_t huge = (9ull << 30);  // needs the base-256 size form
  std::string path = dir.file("big.tar");
  ASSERT_TRUE(fixtures::write_tar(
      path,
      {{"big.img", "", '0', true, big}, {"huge.img", "", '0', true, huge}, {"after.img", "tail"}}));
  int fd = open(path.c_str(), O_RDONLY);
  listing_ptr l(get_image_infor(fd, 0, kArchiveKey));
  close(fd);
  ASSERT_TRUE(l);
  ASSERT_EQ(l->count(), 3);
  EXPECT_EQ(l->entries[0].size, big);
  EXPECT_EQ(l->entries[1].size, huge);
  // The 4103 bytes past 4 GiB are padded to 4608. The 9 GiB of huge.img are a whole number of
  // blocks, so the next line adds them without padding.
  EXPECT_EQ(l->entries[1].offset, 512 + tar::padded(big) + 512);
  EXPECT_EQ(l->entries[2].offset, 512 + tar::padded(big) + 512 + huge + 512);
}

TEST(AesStream, DeciphersWholeBlocksAndPartialTail) {
  kq::testing::TempDir dir;
  std::string plain;
  for (int i = 0; i < 100; ++i) plain += static_cast<char>(i * 7);
  // The 100 bytes are filled up to 112, seven cipher blocks of 16, and the cut to 100 leaves six
  // whole blocks and 4 bytes.
  std::string padded = plain + std::string(12, '\0');
  std::string path = dir.file("enc");
  spit(path, fixtures::aes_encipher(padded, kArchiveKey).substr(0, 100));  // tail of 4 bytes
  int fd = open(path.c_str(), O_RDONLY);
  aes_stream* s = open_aes_stream(fd, kArchiveKey, 16, 64, aes_seek_kind::by_lseek);
  ASSERT_NE(s, nullptr);
  // read_aes_stream is given no length, so the buffer has to hold the 64 bytes passed to
  // open_aes_stream.
  std::vector<uint8_t> buf(64);
  EXPECT_EQ(read_aes_stream(s, buf.data()), 64);
  EXPECT_EQ(std::string(buf.begin(), buf.end()), plain.substr(0, 64));
  EXPECT_EQ(read_aes_stream(s, buf.data()), 36);
  // The second read returns 36 bytes, but only the two whole blocks are compared: the last 4 bytes
  // are a piece of a cipher block and cannot be deciphered alone.
  EXPECT_EQ(std::string(buf.begin(), buf.begin() + 32), plain.substr(64, 32));
  EXPECT_EQ(read_aes_stream(s, buf.data()), 0);
  close_aes_stream(s);
  close(fd);
  EXPECT_EQ(open_aes_stream(0, kArchiveKey, 24, 64, aes_seek_kind::by_lseek), nullptr);
}

}  // namespace
}  // namespace tolvu
