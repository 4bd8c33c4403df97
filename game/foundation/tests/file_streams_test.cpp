// File input and output streams over the file layer, and the zlib stream:
// declared sizes against the real inflated size, every read size, corrupt
// data and refills that bring nothing.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "AppScope.h"
#include "CFileMgr_Android.h"
#include "CFileStreams.h"
#include "kq/testing.h"

namespace {

// Drives the file streams and the zlib input stream over temporary files and memory buffers,
// comparing bytes, remaining counts and error flags. For zlib, generated bytes are compressed once
// per fixture, wrapped in an array stream and pulled through the zip stream in pieces of a chosen
// size. The caller declares the inflated size at opening, and that number, not the packed data,
// sets how much may be read. Errors persist until a stream is opened again, so the tests reuse one
// object across failures.
std::wstring WideOf(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Returns plain data, the same on each call because the seed is fixed. Bits 16 to 18 of a wrapping
// 32-bit generator pick one of eight letters, and each 97th byte is raised by one, so the data
// shrinks under compression without collapsing to almost nothing.
std::vector<uint8_t> Inflated(size_t n) {
  std::vector<uint8_t> bytes(n);
  uint32_t x = 12345;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    bytes[i] = static_cast<uint8_t>("abcdefgh"[(x >> 16) % 8] + (i % 97 == 0 ? 1 : 0));
  }
  return bytes;
}

std::vector<uint8_t> Deflated(const std::vector<uint8_t>& data) {
  // The worst-case size is reserved first; compress2 then overwrites size with the real length, to
  // which the vector is trimmed.
  uLongf size = compressBound(data.size());
  std::vector<uint8_t> out(size);
  EXPECT_EQ(compress2(out.data(), &size, data.data(), data.size(), 9), Z_OK);
  out.resize(size);
  return out;
}

TEST(FileInputStream, OverAGivenFileAndByPath) {
  AppScope scope;
  kq::testing::TempDir dir;
  std::vector<uint8_t> bytes(100);
  for (int i = 0; i < 100; ++i) bytes[i] = static_cast<uint8_t>(i);
  ASSERT_TRUE(kq::testing::WriteFile(dir.file("f.bin"), bytes));
  ASSERT_TRUE(kq::testing::WriteFile(dir.file("empty.bin"), std::string()));
  ICFileMgr* m = ICFileMgr::GetInstance();
  const std::wstring path = WideOf(dir.file("f.bin"));

  CFileInputStream in;
  EXPECT_EQ(in.Open(WideOf(dir.file("empty.bin")).c_str()), 0);
  EXPECT_EQ(in.Open(WideOf(dir.file("missing.bin")).c_str()), 0);
  // The casts choose the overload; a bare nullptr would fit both the path and the file form.
  EXPECT_EQ(in.Open(static_cast<const wchar_t*>(nullptr)), 0);
  EXPECT_EQ(in.Open(static_cast<ICFile*>(nullptr)), 0);

  ICFile* file = m->Open(path.c_str(), ICFileMgr::FILE_READ);
  ASSERT_NE(file, nullptr);
  // Byte values equal their positions, so a value read tells where the stream stood. Starting at
  // 40 leaves 60 of the 100 bytes, and asking for that count does not move the file.
  ASSERT_EQ(file->Seek(40, ICFile::FILE_SEEK_SET), 1);
  ASSERT_EQ(in.Open(file), 1);
  EXPECT_EQ(in.Available(), 60u);
  EXPECT_EQ(file->Tell(), 40);
  EXPECT_EQ(in.ReadUInt8(), 40);
  in.Skip(9);
  // Position 40 + 1 + 9 = 50, and the low byte comes first: 50 + 51 * 256 = 13106.
  EXPECT_EQ(in.ReadUInt16(), 50 | (51 << 8));
  // More than remains: zero-filled, nothing read.
  uint8_t buffer[64];
  // The filler makes the zeros below provably the work of Read. 48 bytes remain and 64 are asked
  // for.
  memset(buffer, 0xEE, sizeof buffer);
  in.Read(buffer, 64);
  EXPECT_EQ(in.m_bError, 1);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(buffer[63], 0);
  EXPECT_EQ(file->Tell(), 52);
  // After the error nothing counts as available, although the file itself still stands at 52.
  EXPECT_EQ(in.Available(), 0u);
  in.Close();
  EXPECT_EQ(file->IsOpen(), 1);  // a handed file stays open
  m->Close(file);

  // Opening by path makes the stream the owner of the file, and clears the error left by the
  // oversized read.
  ASSERT_EQ(in.Open(path.c_str()), 1);
  EXPECT_EQ(in.m_bOwnsFile, 1);
  EXPECT_EQ(in.Available(), 100u);
  in.Read(buffer, 64);
  EXPECT_EQ(in.m_bError, 0);
  EXPECT_EQ(buffer[63], 63);
  in.Close();
  EXPECT_EQ(in.m_pFile, nullptr);
}

TEST(FileOutputStream, WritesAndReportsTheLastWrite) {
  AppScope scope;
  kq::testing::TempDir dir;
  const std::wstring path = WideOf(dir.file("out.bin"));
  CFileOutputStream out;
  EXPECT_EQ(out.Open(nullptr), 0);
  // A failed open raises the error too; the successful one below has to clear it.
  EXPECT_EQ(out.m_bError, 1);
  ASSERT_EQ(out.Open(path.c_str()), 1);
  EXPECT_TRUE(out.IsOpen());
  out.WriteUInt32(0x04030201);
  out.Write("xyz", 3);
  EXPECT_EQ(out.m_bError, 0);
  out.Close();
  // Read back after Close. The integer lies low byte first, so 0x04030201 becomes 1, 2, 3, 4.
  EXPECT_EQ(kq::testing::ReadFile(dir.file("out.bin")),
            (std::vector<uint8_t>{1, 2, 3, 4, 'x', 'y', 'z'}));
  EXPECT_EQ(out.Open(WideOf(dir.file("no/such/folder.bin")).c_str()), 0);
}

// Members are built in declaration order and destroyed in reverse: data must precede compressed,
// which is made from it, and packed must precede zip, which keeps a pointer to it.
class ZipStream : public ::testing::Test {
 protected:
  // Reads the whole declared size in pieces of size bytes.
  std::vector<uint8_t> ReadAll(uint32_t declared, uint32_t piece) {
    packed.Open(compressed.data(), static_cast<uint32_t>(compressed.size()));
    EXPECT_EQ(zip.Open(&packed, static_cast<uint32_t>(compressed.size()), declared), 1);
    std::vector<uint8_t> got;
    std::vector<uint8_t> buffer(piece);
    // Stops after the first failing read, but that piece is still appended, so callers can inspect
    // what a failure leaves in the buffer.
    for (uint32_t done = 0; done < declared && !zip.m_bError; done += piece) {
      uint32_t n = std::min(piece, declared - done);
      zip.Read(buffer.data(), n);
      got.insert(got.end(), buffer.begin(), buffer.begin() + n);
    }
    return got;
  }

  std::vector<uint8_t> data = Inflated(3000);
  std::vector<uint8_t> compressed = Deflated(data);
  CArrayInputStream packed;
  CZipInputStream zip;
};

TEST_F(ZipStream, DeliversTheDeclaredSizeInReadsOfEverySize) {
  // The sizes lie just below, at and above 512 and 1024, besides tiny reads and nearly whole ones.
  // Each pass reopens the stream, which clears the error from the extra read of the pass before.
  for (uint32_t piece : {1u, 3u, 100u, 511u, 512u, 513u, 1023u, 1024u, 1025u, 2999u, 3000u}) {
    EXPECT_EQ(ReadAll(3000, piece), data) << piece;
    EXPECT_EQ(zip.m_bError, 0) << piece;
    EXPECT_EQ(zip.Available(), 0u);
    uint8_t more = 0xEE;
    zip.Read(&more, 1);
    EXPECT_EQ(zip.m_bError, 1) << piece;
    EXPECT_EQ(more, 0);
  }
}

TEST_F(ZipStream, DeclaredSizesAboveAndBelowTheRealData) {
  // Declared 4000: the real 3000 bytes, then a failing, zero-filled read.
  std::vector<uint8_t> got = ReadAll(4000, 1000);
  // Three reads of 1000 succeed and the fourth finds no data, yet its zeros are part of the
  // result.
  ASSERT_EQ(got.size(), 4000u);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), got.begin()));
  EXPECT_EQ(zip.m_bError, 1);
  EXPECT_EQ(got[3000], 0);
  EXPECT_EQ(got[3999], 0);
  EXPECT_FALSE(zip.IsOpen());

  // Declared 2000: only 2000 come out.
  got = ReadAll(2000, 700);
  // Read as 700 + 700 + 600. The next byte is refused although 1000 real ones remain in the packed
  // data.
  EXPECT_EQ(got, std::vector<uint8_t>(data.begin(), data.begin() + 2000));
  EXPECT_EQ(zip.m_bError, 0);
  EXPECT_EQ(zip.Available(), 0u);
  uint8_t more;
  zip.Read(&more, 1);
  EXPECT_EQ(zip.m_bError, 1);

  // Skips move through the inflated bytes alike.
  packed.Open(compressed.data(), static_cast<uint32_t>(compressed.size()));
  ASSERT_EQ(zip.Open(&packed, static_cast<uint32_t>(compressed.size()), 3000), 1);
  zip.Skip(2500);
  EXPECT_EQ(zip.ReadUInt8(), data[2500]);
  // 3000 less the 2500 skipped and the one read.
  EXPECT_EQ(zip.Available(), 499u);
}

TEST_F(ZipStream, CorruptDataSetsTheErrorAndEndsInflation) {
  // Starts at 2 to spare the two-byte zlib header, so opening still works and the damage shows up
  // while inflating.
  for (size_t at = 2; at < compressed.size(); at += compressed.size() / 7) compressed[at] ^= 0x5A;
  std::vector<uint8_t> got = ReadAll(3000, 256);
  EXPECT_EQ(zip.m_bError, 1);
  EXPECT_FALSE(zip.IsOpen());
  EXPECT_EQ(zip.Available(), 0u);
  // A truncated stream fails the same way.
  compressed = Deflated(data);
  // What is left is valid as far as it goes; the input simply ends too early.
  compressed.resize(compressed.size() / 2);
  ReadAll(3000, 3000);
  EXPECT_EQ(zip.m_bError, 1);
}

TEST_F(ZipStream, RefillThatBringsNothingFailsReadsAndSkips) {
  // A zlib stream opening with 300 empty stored blocks (5 bytes each, no
  // output): the first refill fills the input buffer and inflates nothing.
  std::vector<uint8_t> out = {0x78, 0x01};
  // Each block is one byte for "not final, stored", a length of 0 and its complement 0xFFFF: 1500
  // bytes of input with no output.
  for (int i = 0; i < 300; ++i) out.insert(out.end(), {0x00, 0x00, 0x00, 0xFF, 0xFF});
  z_stream z{};
  // Negative window bits give raw deflate data without header or trailer, as both are written by
  // hand around it.
  ASSERT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::vector<uint8_t> raw(8192);
  z.next_in = data.data();
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = raw.data();
  z.avail_out = static_cast<uInt>(raw.size());
  ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.insert(out.end(), raw.begin(), raw.begin() + static_cast<long>(z.total_out));
  deflateEnd(&z);
  uint32_t adler = static_cast<uint32_t>(adler32(1, data.data(), static_cast<uInt>(data.size())));
  // The zlib trailer holds the Adler-32 of the plain data, high byte first.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(adler >> shift));
  // zlib itself takes the stream.
  std::vector<uint8_t> check(3000);
  uLongf checkSize = check.size();
  ASSERT_EQ(uncompress(check.data(), &checkSize, out.data(), out.size()), Z_OK);
  ASSERT_EQ(check, data);
  compressed = out;
  ASSERT_GT(compressed.size(), 2 * CZipInputStream::kInSize);

  std::vector<uint8_t> got = ReadAll(3000, 3000);
  // The stream is valid, but a refill without output counts as the end of data, so the whole read
  // fails and is zeroed.
  EXPECT_EQ(zip.m_bError, 1);
  EXPECT_EQ(got, std::vector<uint8_t>(3000, 0));

  packed.Open(compressed.data(), static_cast<uint32_t>(compressed.size()));
  ASSERT_EQ(zip.Open(&packed, static_cast<uint32_t>(compressed.size()), 3000), 1);
  zip.Skip(10);
  EXPECT_EQ(zip.m_bError, 1);
}

TEST_F(ZipStream, ClosedAndReopened) {
  EXPECT_FALSE(zip.IsOpen());
  EXPECT_EQ(zip.Available(), 0u);
  EXPECT_EQ(ReadAll(3000, 3000), data);
  zip.Close();
  EXPECT_EQ(zip.m_pPacked, nullptr);
  EXPECT_EQ(zip.Available(), 0u);
  // The same objects serve again after Close. Nine pieces of 333 make 2997, and the last read
  // takes 3.
  EXPECT_EQ(ReadAll(3000, 333), data);
}

}  // namespace
