// Sparse image expansion: header and chunk checks, CRC-32, and agreement with simg2img.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <random>

#include "crc32.h"
#include "ext4_stream.h"
#include "fixture_writers.h"
#include "sparse_format.h"
#include "test_support.h"

namespace tolvu {
namespace {

using fixtures::sparse_writer;
using testsupport::slurp;
using testsupport::spit;

// Starts out as a refusal: an image whose header is rejected leaves `result` at -1, because
// extraction is not run for it.
struct expansion {
  bool opened = false;
  int result = -1;
  std::string output;
  std::string err;
};

// Expands the image as the pipeline's sparse stage would (input read as a stream).
expansion expand(const std::string& image, int buffer_length = 4096) {
  kq::testing::TempDir dir;
  spit(dir.file("in"), image);
  int in = open(dir.file("in").c_str(), O_RDONLY);
  int out = open(dir.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Capture starts before the stream is opened because header errors are already reported on
  // stderr there, not only during extraction.
  testing::internal::CaptureStderr();
  expansion e;
  ext4_stream* s = fdopen_ext4_stream(in, buffer_length, 1);
  e.opened = s != nullptr;
  if (s) e.result = extract_ext4_image_with_stream(s, out);
  close_ext4_stream(s);
  e.err = testing::internal::GetCapturedStderr();
  close(in);
  close(out);
  e.output = slurp(dir.file("out"));
  return e;
}

// mt19937 yields the same sequence for a seed on every platform, so a failing image can be rebuilt
// exactly; each byte is the low byte of one draw.
std::string pattern(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng());
  return s;
}

TEST(Crc32, StandardCheckValue) {
  EXPECT_EQ(crc32_update(0, "123456789", 9), 0xCBF43926u);
  // Feeding the first result back in as the start value must equal one pass over all nine bytes,
  // which is what lets a checksum be built up buffer by buffer.
  uint32_t split = crc32_update(crc32_update(0, "1234", 4), "56789", 5);
  EXPECT_EQ(split, 0xCBF43926u);
  EXPECT_EQ(crc32_update(0, "", 0), 0u);
}

TEST(SparseExpansion, AcceptedImages) {
  std::string data = pattern(8192, 1);
  struct row {
    const char* name;
    sparse_writer image;
    std::string want;
  };
  std::vector<row> rows;
  // 8204 is the 12-byte chunk header plus 2 * 4096 bytes of data.
  rows.push_back({"raw chunk of 2 blocks (total size 8204)", sparse_writer(4096).raw(data), data});
  rows.push_back(
      {"don't care of 3 blocks", sparse_writer(4096).dont_care(3), std::string(12288, '\0')});
  // A file header longer than the usual 28 bytes must not shift where the chunks are read from.
  rows.push_back({"file header size 32", sparse_writer(4096).file_header_size(32).raw(data), data});
  // With 1024-byte blocks, 3000 bytes fill 3 blocks (3072), hence 72 zeros of padding; 5 skipped
  // blocks give 5120 zeros; "end" is padded with 1021 zeros to one block.
  rows.push_back({"mixed, small buffer",
                  sparse_writer(1024).raw(data.substr(0, 3000)).dont_care(5).raw("end"),
                  data.substr(0, 3000) + std::string(72, '\0') + std::string(5120, '\0') + "end" +
                      std::string(1021, '\0')});
  for (auto& r : rows) {
    // A buffer of 1000 bytes is smaller than every block size used here, so no block fits in a
    // single buffer.
    expansion e = expand(r.image.image(), 1000);
    ASSERT_TRUE(e.opened) << r.name << e.err;
    EXPECT_EQ(e.result, 0) << r.name << e.err;
    // Compared inside EXPECT_TRUE so that a mismatch doesn't print kilobytes of binary data.
    EXPECT_TRUE(e.output == r.want) << r.name;
  }
}

TEST(SparseExpansion, RefusedImages) {
  std::string data = pattern(8192, 2);
  struct row {
    const char* name;
    std::string image;
    bool opens;
    const char* message;
  };
  // `opens` is false for faults in the file header, found on opening, and true for faults met
  // while the chunks are expanded. Raw size 8192 is wrong because it omits the 12-byte chunk
  // header. In the block count row, 8192 bytes make 2 blocks and the skip adds 7, so 9 are written
  // against 10 declared. The cut raw chunk ends after 5000 of its 8192 bytes.
  const row rows[] = {
      {"major version 2", sparse_writer().major_version(2).raw(data).image(), false,
       "Unknown major version number"},
      {"bad magic", std::string(28, 'x'), false, "Bad magic"},
      {"short header", sparse_writer().raw(data).image().substr(0, 20), false,
       "Error reading sparse file header"},
      {"raw total size 8192", sparse_writer().raw(data).last_total_size(8192).image(), true,
       "bogus chunk size for chunk, type Raw"},
      {"don't care with data size", sparse_writer().dont_care(1).last_total_size(16).image(), true,
       "Bogus chunk size for chunk, type Dont Care"},
      {"fill chunk", sparse_writer().fill(0xdeadbeef, 2).image(), true,
       "Unknown chunk type 0xcac2"},
      {"crc chunk", sparse_writer().raw(data).crc(0).image(), true, "Unknown chunk type 0xcac4"},
      {"total blocks 10, chunks 9", sparse_writer().raw(data).dont_care(7).total_blocks(10).image(),
       true, "wrote 9 blocks, expected to write 10 blocks"},
      {"checksum 0", sparse_writer().raw(data).checksum(0).image(), true, "computed crc32 of 0x"},
      {"raw chunk cut short", sparse_writer().raw(data).image().substr(0, 28 + 12 + 5000), true,
       "read returned an error copying a raw chunk"},
      {"missing chunk header", sparse_writer().raw(data).image().substr(0, 28), true,
       "Error reading chunk header"},
  };
  for (const auto& r : rows) {
    expansion e = expand(r.image);
    EXPECT_EQ(e.opened, r.opens) << r.name;
    // Without a stream the result is just its default -1, so checking it would prove nothing.
    if (e.opened) {
      EXPECT_EQ(e.result, -1) << r.name;
    }
    EXPECT_NE(e.err.find(r.message), std::string::npos) << r.name << "\n" << e.err;
  }
  // A zero checksum is right when the image's CRC-32 is 0: an empty image.
  EXPECT_EQ(expand(sparse_writer().checksum(0).image()).result, 0);
}

TEST(SparseExpansion, AgreesWithSimg2img) {
  if (system("command -v simg2img >/dev/null 2>&1") != 0) GTEST_SKIP() << "simg2img not installed";
  kq::testing::TempDir dir;
  // Covers padding of a short last chunk (100 bytes in a 4096-byte block), images that begin or
  // end with skipped blocks, and 10000 bytes padded to 10 blocks of 1024.
  const std::vector<sparse_writer> images = {
      sparse_writer(4096).raw(pattern(3 * 4096, 3)).dont_care(4).raw(pattern(100, 4)),
      sparse_writer(4096).dont_care(2).raw(pattern(4096, 5)).dont_care(9),
      sparse_writer(1024).raw(pattern(10000, 6)),
  };
  for (size_t i = 0; i < images.size(); ++i) {
    std::string in = dir.file("s" + std::to_string(i));
    std::string out = dir.file("r" + std::to_string(i));
    spit(in, images[i].image());
    // Stops here if the reference tool fails, since there would be no output to compare with.
    ASSERT_EQ(system(("simg2img " + in + " " + out + " >/dev/null 2>&1").c_str()), 0);
    expansion e = expand(images[i].image());
    EXPECT_EQ(e.result, 0) << i << e.err;
    EXPECT_TRUE(e.output == slurp(out)) << "image " << i;
  }
}

}  // namespace
}  // namespace tolvu
