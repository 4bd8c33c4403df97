/*
 * Checks the engine's WAV output as whole-file saves, as failed saves and as separate header and
 * sample writes. Files are read back as raw bytes, and U32 and U16 pick little-endian fields out
 * at fixed offsets. The first test also lets outside sound tools judge the same file.
 */
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kq/testing.h"
#include "znt_engine.h"

namespace {

// The top byte is widened to unsigned first, since 0x80 or more shifted by 24 does not fit in an
// int. The caller must know that at + 3 is inside the vector.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

TEST(WaveWriter, EightBytesMakeAFiftyTwoByteFile) {
  kq::testing::TempDir dir;
  const std::string path = dir.file("out.wav");
  const short samples[4] = {1, -1, 0x1234, -32768};
  // The last argument counts bytes, not samples: four shorts are 8 bytes, and 44 bytes of header
  // make 52.
  ASSERT_EQ(ZNTSaveWave(path.c_str(), samples, 8), 0);
  std::vector<uint8_t> b = kq::testing::ReadFile(path);
  ASSERT_EQ(b.size(), 52u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  // The RIFF size leaves out its own 8-byte prefix: 52 - 8 = 44.
  EXPECT_EQ(U32(b, 4), 44u);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(U32(b, 16), 16u);
  EXPECT_EQ(U16(b, 20), 1);
  EXPECT_EQ(U16(b, 22), 1);
  EXPECT_EQ(U32(b, 24), 16000u);
  // Bytes per second: 16000 samples of 2 bytes.
  EXPECT_EQ(U32(b, 28), 32000u);
  EXPECT_EQ(U16(b, 32), 2);
  EXPECT_EQ(U16(b, 34), 16);
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  EXPECT_EQ(U32(b, 40), 8u);
  EXPECT_EQ(U16(b, 44), 1);
  EXPECT_EQ(U16(b, 46), 0xFFFF);
  EXPECT_EQ(U16(b, 48), 0x1234);
  EXPECT_EQ(U16(b, 50), 0x8000);

  // The system's own sound tools read it as 16 kHz mono 16-bit, when they are installed.
  if (system("command -v soxi >/dev/null 2>&1") == 0) {
    // soxi answers one field per call.
    std::string out;
    for (const char* field : {"-r", "-c", "-b"}) {
      const std::string cmd = std::string("soxi ") + field + " '" + path + "'";
      FILE* p = popen(cmd.c_str(), "r");
      ASSERT_NE(p, nullptr);
      char buf[64] = {};
      size_t n = fread(buf, 1, sizeof(buf) - 1, p);
      pclose(p);
      out.append(buf, n);
    }
    EXPECT_EQ(out, "16000\n1\n16\n");
    // sox decodes the data chunk back into the same samples.
    FILE* p = popen(("sox '" + path + "' -t raw -e signed-integer -b 16 -L -").c_str(), "r");
    ASSERT_NE(p, nullptr);
    // Room for more than the four samples expected, so that surplus output shows up as a wrong n.
    short decoded[8] = {};
    const size_t n = fread(decoded, sizeof(short), 8, p);
    EXPECT_EQ(pclose(p), 0);
    ASSERT_EQ(n, 4u);
    EXPECT_TRUE(std::equal(samples, samples + 4, decoded));
  }
}

TEST(WaveWriter, ReportsFilesItCannotWrite) {
  kq::testing::TempDir dir;
  const short samples[2] = {0, 0};
  EXPECT_EQ(ZNTSaveWave(dir.file("no/such/folder/out.wav").c_str(), samples, 4), -1);
  EXPECT_EQ(ZNTSaveWave(nullptr, samples, 4), -1);
  EXPECT_EQ(ZNTSaveWave(dir.file("a.wav").c_str(), nullptr, 4), -1);
  EXPECT_EQ(ZNTSaveWave(dir.file("b.wav").c_str(), samples, -2), -1);
  // The device can be opened but refuses the data, so this covers a failure after a successful
  // open.
  if (kq::testing::FileExists("/dev/full")) {
    EXPECT_EQ(ZNTSaveWave("/dev/full", samples, 4), -1) << "a failed write is a failure";
  }
  // An odd byte count writes whole samples and a header that matches them.
  ASSERT_EQ(ZNTSaveWave(dir.file("odd.wav").c_str(), samples, 3), 0);
  std::vector<uint8_t> b = kq::testing::ReadFile(dir.file("odd.wav"));
  // Three bytes hold one whole sample: 44 + 2 = 46.
  ASSERT_EQ(b.size(), 46u);
  EXPECT_EQ(U32(b, 40), 2u);
}

TEST(WaveWriter, HeaderImage) {
  unsigned char header[ZNT_WAVE_HEADER_SIZE];
  ZNTSetWaveHeader(nullptr, 100);  // only the image changes
  ZNTSetWaveHeader(header, 160);
  std::vector<uint8_t> b(header, header + sizeof(header));
  // 160 data bytes plus the 36 header bytes after the size field; nothing of the earlier 100 is
  // left.
  EXPECT_EQ(U32(b, 4), 196u);
  EXPECT_EQ(U32(b, 40), 160u);
  EXPECT_EQ(U32(b, 24), 16000u);

  kq::testing::TempDir dir;
  FILE* f = fopen(dir.file("h.wav").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // The header announces 160 bytes although 6 follow, so the file has 44 + 6 = 50. The sample call
  // counts and returns samples, not bytes.
  EXPECT_EQ(ZNTSaveWave_Header(f, 160), 1);
  const short pcm[3] = {5, 6, 7};
  EXPECT_EQ(ZNTSaveWave_Pcm(f, pcm, 3), 3);
  fclose(f);
  std::vector<uint8_t> written = kq::testing::ReadFile(dir.file("h.wav"));
  ASSERT_EQ(written.size(), 50u);
  EXPECT_TRUE(std::equal(b.begin(), b.end(), written.begin()));
}

}  // namespace
