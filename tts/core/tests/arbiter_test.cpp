/*
 * Checks the control record of the engine: its byte layout, the limits put on its values, its
 * ".cfg" file in both directions, and the text markers that change it. The record, the language
 * code, the static windows and the open file pointer are shared by the whole process, so the
 * fixture saves what a test may change and puts it back. Most file tests build a file image with
 * CfgBytes, alter or shorten it, pass it through LoadCfg and then read the live record. The last
 * test takes the longer way, through a voice on disk and ZNTInitialize.
 */
#include "arbiter.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>

#include <cmath>
#include <string>

#include "engine_fakes.h"
#include "kq/testing.h"
#include "model_set.h"
#include "voice_fixture.h"
#include "znt_engine.h"

namespace {

using znt::testing::CfgBytes;

// Restores the control record, the language code and the static windows (which an accepted
// control file replaces, and a voice loaded later without one keeps) after each test.
class ArbiterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_saved = *ARBITER_GetCtrlParam();
    m_language = ARBITER_Get()->eLanguage;
    // The defaults go in only after the old record has been saved, so each test starts from the
    // same values whatever ran before it.
    ARBITER_DefaultCtrlParam(ARBITER_GetCtrlParam());
    FILE* f = fmemopen(m_windows, sizeof m_windows, "wb");
    ASSERT_NE(f, nullptr);
    for (int stream = 1; stream <= 3; ++stream) MODEL_SaveStaticWindow(f, stream);
    // Closing flushes the stream into m_windows; before that the saved bytes may still sit in the
    // stream's own buffer. TearDown reads the streams back in the same order, 1 to 3, because the
    // blocks simply follow one another.
    fclose(f);
  }
  void TearDown() override {
    *ARBITER_GetCtrlParam() = m_saved;
    ARBITER_Get()->eLanguage = m_language;
    ARBITER_GetModelFiles()->fpCfg = nullptr;
    FILE* f = fmemopen(m_windows, sizeof m_windows, "rb");
    ASSERT_NE(f, nullptr);
    for (int stream = 1; stream <= 3; ++stream) MODEL_LoadStaticWindow(f, stream);
    fclose(f);
  }

  // Loads `bytes` as the open ".cfg" file.
  int LoadCfg(const std::vector<uint8_t>& bytes) {
    const std::string path = m_dir.file("voice.cfg");
    EXPECT_TRUE(kq::testing::WriteFile(path, bytes));
    FILE* f = fopen(path.c_str(), "rb");
    EXPECT_NE(f, nullptr);
    // The loader takes its file from this shared pointer, not from an argument. LoadCfg keeps
    // ownership: it closes the file itself and clears the pointer, so that nothing later reads
    // through a closed FILE.
    ARBITER_GetModelFiles()->fpCfg = f;
    int r = ARBITER_LoadCtrlParam();
    fclose(f);
    ARBITER_GetModelFiles()->fpCfg = nullptr;
    return r;
  }

  kq::testing::TempDir m_dir;
  CtrlParam m_saved;
  uint32_t m_language;
  unsigned char m_windows[3 * ZNT_CFG_WINDOW_BLOCK_SIZE];
};

TEST_F(ArbiterTest, ControlRecordLayoutRoundTrips) {
  CtrlParam c;
  ARBITER_DefaultCtrlParam(&c);
  c.nMaxPitchPeriod = 300;
  // Two different bytes make the order visible: swapped, they would read back as 0x3412.
  c.nJitter = 0x1234;
  c.nOutputGain = -3;
  uint8_t bytes[ZNT_CTRL_PARAM_SIZE];
  ARBITER_EncodeCtrlParam(&c, bytes);
  EXPECT_EQ(bytes[8] | bytes[9] << 8, 16000);    // nSamplingRate
  EXPECT_EQ(bytes[12], 80);                      // nFramePeriod
  EXPECT_EQ(bytes[100] | bytes[101] << 8, 300);  // maximum pitch period
  EXPECT_EQ(bytes[148] | bytes[149] << 8, 0x1234);
  // In a little-endian integer of several bytes, -3 ends in 0xFF, so this shows that the sign
  // reaches the top byte.
  EXPECT_EQ(bytes[163], 0xFF);  // nOutputGain -3
  CtrlParam back;
  ARBITER_DecodeCtrlParam(bytes, &back);
  // The comparison of the whole record also covers the fields that have no byte check above.
  EXPECT_EQ(memcmp(&back, &c, sizeof(c)), 0);
}

TEST_F(ArbiterTest, RangeCheckClamps) {
  CtrlParam* c = ARBITER_GetCtrlParam();
  c->nFramePeriod = 0;
  c->fSpeed = -1.0f;
  c->nSamplingRate = 96000;
  c->fBeta = 2.0f;
  // A NaN compares false with both ends of a range, so a plain minimum and maximum test would let
  // it through; the check has to turn it into 0.
  c->fVoicingThreshold = NAN;
  ARBITER_CheckCtrlParamRange();
  EXPECT_EQ(c->nFramePeriod, 1);
  EXPECT_FLOAT_EQ(c->fSpeed, 0.1f);
  EXPECT_EQ(c->nSamplingRate, 48000);
  EXPECT_FLOAT_EQ(c->fBeta, 0.8f);
  EXPECT_FLOAT_EQ(c->fVoicingThreshold, 0.0f);
  // This value is derived from the rate after clamping: 48000 / 1e7 = 0.0048, where the 96000
  // asked for would give 0.0096.
  EXPECT_FLOAT_EQ(c->fFramesPerTimeUnit, 48000.0f / 1e7f);
}

TEST_F(ArbiterTest, LoadedControlFileIsCheckedAfterLoading) {
  CtrlParam file;
  ARBITER_DefaultCtrlParam(&file);
  file.nMaxPitchPeriod = 400;  // beyond the excitation buffers
  file.nMinPitchPeriod = 500;  // above the maximum
  file.fBoundSlope = 0.0f;
  file.fStrengthSlope = -2.0f;
  file.fSpeed = 50.0f;
  file.fBeta = 0.5f;
  file.fFirstPhoneMidDur = 1e9f;  // durations in frames: within 0..10,000
  file.fLastPhoneMidDur = -5.0f;
  file.fF0Offset = INFINITY;  // floats without a range of their own: finite, else the default
  file.fPulseEnergy = NAN;
  file.afBandVoicingThreshold[4] = -INFINITY;
  // Values out of range do not refuse a file: the load succeeds and the record holds corrected
  // values.
  ASSERT_EQ(LoadCfg(CfgBytes(512, file)), 0);
  const CtrlParam* c = ARBITER_GetCtrlParam();
  EXPECT_EQ(ARBITER_Get()->eLanguage, 512u);
  EXPECT_EQ(c->nMaxPitchPeriod, 320);
  // The minimum is held to the corrected maximum of 320, not to the 400 in the file, so the
  // maximum has to be settled first.
  EXPECT_EQ(c->nMinPitchPeriod, 320);
  // A slope of zero or below comes back as 5, not as the nearest small positive number.
  EXPECT_FLOAT_EQ(c->fBoundSlope, 5.0f);
  EXPECT_FLOAT_EQ(c->fStrengthSlope, 5.0f);
  EXPECT_FLOAT_EQ(c->fSpeed, 10.0f);
  // 0.5 lies within the limit of 0.8 that RangeCheckClamps shows, yet the record holds 0 after the
  // load, so this value is not taken from the file.
  EXPECT_FLOAT_EQ(c->fBeta, 0.0f);
  EXPECT_FLOAT_EQ(c->fFirstPhoneMidDur, 10000.0f);
  EXPECT_FLOAT_EQ(c->fLastPhoneMidDur, 0.0f);
  EXPECT_FLOAT_EQ(c->fF0Offset, 0.0f);
  EXPECT_FLOAT_EQ(c->fPulseEnergy, 1.0f);
  EXPECT_FLOAT_EQ(c->afBandVoicingThreshold[4], 0.93f);
}

// A frame period other than 80 samples, or a window wider than its block's maximum width, refuses
// the whole file: nothing of it is taken.
TEST_F(ArbiterTest, ControlFileWithAWrongFramePeriodOrWindowIsRefused) {
  CtrlParam good;
  ARBITER_DefaultCtrlParam(&good);
  // The gain tells the two records apart: 5 is the value in force, 3 the one in the file, so a 3
  // after a refusal would show that part of the file was taken.
  good.nOutputGain = 5;
  struct Case {
    const char* name;
    int32_t framePeriod;
    // Each stream has a block of 88 bytes: the width at 0, the left bounds from 4 and the right
    // bounds from 16, four bytes each. So 2 * 88 + 4 + 4 is the second left bound of stream 3.
    size_t windowField;  // byte offset in the file to overwrite with `windowValue`; 0: none
    int32_t windowValue;
    int expected;
  } cases[] = {
      {"frame period 160", 160, 0, 0, ARBITER_ERR_CFG_FRAME_PERIOD},
      {"frame period 0", 0, 0, 0, ARBITER_ERR_CFG_FRAME_PERIOD},
      {"frame period 2000", 2000, 0, 0, ARBITER_ERR_CFG_FRAME_PERIOD},
      {"stream 1 right bound 2 at width 1", 80, ZNT_CFG_WINDOW_OFFSET + 16 + 8, 2,
       ARBITER_ERR_CFG_WINDOW},
      {"stream 3 left bound -3 at width 1", 80, ZNT_CFG_WINDOW_OFFSET + 2 * 88 + 4 + 4, -3,
       ARBITER_ERR_CFG_WINDOW},
      {"stream 2 width 3", 80, ZNT_CFG_WINDOW_OFFSET + 88, 3, ARBITER_ERR_CFG_WINDOW},
      {"stream 2 left above right", 80, ZNT_CFG_WINDOW_OFFSET + 88 + 4 + 8, 1,
       0},  // -1..1 becomes 1..1
  };
  for (const Case& c : cases) {
    CtrlParam file = good;
    file.nFramePeriod = c.framePeriod;
    file.nOutputGain = 3;
    std::vector<uint8_t> bytes = CfgBytes(1024, file);
    if (c.windowField != 0) {
      // Writes the value low byte first, as the file stores it: -3 becomes FD FF FF FF.
      for (int i = 0; i < 4; ++i)
        bytes[c.windowField + i] = uint8_t(uint32_t(c.windowValue) >> (8 * i));
    }
    // Language and record are set anew for each case, since an accepted file would otherwise leave
    // its values to the next one.
    ARBITER_Get()->eLanguage = 256;
    *ARBITER_GetCtrlParam() = good;
    EXPECT_EQ(LoadCfg(bytes), c.expected) << c.name;
    if (c.expected != 0) {
      EXPECT_EQ(ARBITER_Get()->eLanguage, 256u) << c.name;
      EXPECT_EQ(ARBITER_GetCtrlParam()->nOutputGain, 5) << c.name;
      EXPECT_EQ(ARBITER_GetCtrlParam()->nFramePeriod, 80) << c.name;
    }
  }
}

TEST_F(ArbiterTest, ShortControlFileIsRefusedWhole) {
  CtrlParam file;
  ARBITER_DefaultCtrlParam(&file);
  file.nOutputGain = 3;
  std::vector<uint8_t> bytes = CfgBytes(1024, file);
  ASSERT_EQ(bytes.size(), size_t(ZNT_CFG_FILE_SIZE));
  ARBITER_Get()->eLanguage = 256;
  // The cuts fall at an empty file, at 100 bytes, exactly where the windows begin, and one byte
  // before the end; the third shows that a file without its window blocks is not enough.
  for (size_t size : {size_t(0), size_t(100), size_t(ZNT_CFG_WINDOW_OFFSET), bytes.size() - 1}) {
    EXPECT_EQ(LoadCfg(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(size))),
              ARBITER_ERR_CFG_SHORT)
        << size;
    EXPECT_EQ(ARBITER_Get()->eLanguage, 256u) << size;
    // 8 is the default that SetUp put in force; the file holds 3.
    EXPECT_EQ(ARBITER_GetCtrlParam()->nOutputGain, 8) << size;
  }
  // The same bytes at full length load, so the refusals above came from the length and not from
  // the contents.
  EXPECT_EQ(LoadCfg(bytes), 0);
  EXPECT_EQ(ARBITER_GetCtrlParam()->nOutputGain, 3);
  EXPECT_EQ(ARBITER_Get()->eLanguage, 1024u);
}

TEST_F(ArbiterTest, SaveWritesWhatLoadReads) {
  ARBITER_GetCtrlParam()->fAlpha = 0.55f;
  ARBITER_GetCtrlParam()->fBeta = 0.0f;
  ARBITER_Get()->eLanguage = 768;
  const std::string path = m_dir.file("saved.cfg");
  ASSERT_EQ(ARBITER_SaveCtrlParam(path.c_str()), 1);
  std::vector<uint8_t> bytes = kq::testing::ReadFile(path);
  ASSERT_EQ(bytes.size(), size_t(ZNT_CFG_FILE_SIZE));
  // Language and fAlpha are overwritten after the save, so the values found after the load can
  // only have come from the file.
  ARBITER_Get()->eLanguage = 0;
  ARBITER_GetCtrlParam()->fAlpha = 0.1f;
  ASSERT_EQ(LoadCfg(bytes), 0);
  EXPECT_EQ(ARBITER_Get()->eLanguage, 768u);
  EXPECT_FLOAT_EQ(ARBITER_GetCtrlParam()->fAlpha, 0.55f);
  // The folder "missing" does not exist, so the file cannot be created and the save reports 0.
  EXPECT_EQ(ARBITER_SaveCtrlParam(m_dir.file("missing/dir.cfg").c_str()), 0);
}

// A save that fails part-way (here at a file-size limit below the file's size) reports it and
// leaves the file saved before whole, with no temporary file beside it.
TEST_F(ArbiterTest, FailedSaveLeavesTheOldFileWhole) {
  const std::string path = m_dir.file("kept.cfg");
  ASSERT_EQ(ARBITER_SaveCtrlParam(path.c_str()), 1);
  const std::vector<uint8_t> before = kq::testing::ReadFile(path);
  ASSERT_EQ(before.size(), size_t(ZNT_CFG_FILE_SIZE));

  // The record now differs from the saved file, so even a complete second save would show in the
  // comparison with `before`.
  ARBITER_GetCtrlParam()->fAlpha = 0.3f;
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  // Only the soft limit is lowered; the hard limit stays, so the process may raise the soft one
  // again afterwards.
  small.rlim_cur = 100;
  // A write beyond the limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored the write fails with an error instead, and that is the path under test.
  void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int r = ARBITER_SaveCtrlParam(path.c_str());
  // Limit and signal handler are put back before the first check, so that a failing check cannot
  // leave them in force for later tests.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);

  EXPECT_EQ(r, 0);
  EXPECT_EQ(kq::testing::ReadFile(path), before);
  // Names that begin with a dot are not counted, which leaves out the "." and ".." entries.
  int entries = 0;
  if (DIR* d = opendir(m_dir.path().c_str())) {
    while (const dirent* e = readdir(d)) entries += e->d_name[0] != '.';
    closedir(d);
  }
  EXPECT_EQ(entries, 1) << "only the saved file stays in the folder";
}

// In a hex string two adjacent digits make one byte: "41 4a 5" gives 0x41 and 0x4A, "AJ", and the
// single 5 is dropped. Other characters also break a pair, so in "4g1zz42" the 4 and the 1 do not
// join and only 0x42, "B", is left.
TEST_F(ArbiterTest, PreprocessText) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
    float lastMidDur;  // after the call; starts at 200
  } cases[] = {
      {"marker sp1", "Hello[sp1]", "Hello", 100.0f},
      {"marker sp0", "Hello[sp0]", "Hello", 0.0f},
      {"marker with another digit", "Hello[sp7]", "Hello", 200.0f},
      {"marker alone is too short", "[sp0]", "[sp0]", 200.0f},
      {"hex string", "[HexaString] 41 4a 5", "AJ", 200.0f},
      {"hex with junk between", "[HexaString] 4g1zz42", "B", 200.0f},
      {"hex without the space", "[HexaString]41", "[HexaString]41", 200.0f},
      {"plain", "Plain text.", "Plain text.", 200.0f},
  };
  for (const Case& c : cases) {
    // Set again for each case, because a marker's value outlasts the call that read it.
    ARBITER_GetCtrlParam()->fLastPhoneMidDur = 200.0f;
    std::string buf = c.in;
    int n = ARBITER_PreprocessText(buf.data(), int(buf.size()));
    // The text is edited in place while buf keeps its old size, so the result is read only up to
    // the new terminator: "Hello[sp1]" has 10 bytes before and 5 after.
    EXPECT_EQ(std::string(buf.c_str()), c.out) << c.name;
    EXPECT_EQ(n, int(c.out.size())) << c.name;
    EXPECT_FLOAT_EQ(ARBITER_GetCtrlParam()->fLastPhoneMidDur, c.lastMidDur) << c.name;
  }
  // A marker's value stays for the following sentences.
  std::string first = "One[sp1]", second = "Two";
  ARBITER_PreprocessText(first.data(), int(first.size()));
  ARBITER_PreprocessText(second.data(), int(second.size()));
  EXPECT_FLOAT_EQ(ARBITER_GetCtrlParam()->fLastPhoneMidDur, 100.0f);
  // A length beyond the text is bounded by its terminator.
  char shortText[] = "ab";
  EXPECT_EQ(ARBITER_PreprocessText(shortText, 50), 2);
}

// The real voice loader reads the ".cfg" after the voice; its values are checked after that.
TEST_F(ArbiterTest, VoiceLoadChecksTheControlFileItRead) {
  const std::string dir = znt::testing::TestRoot() + "/system/tts/lang_ZNT/";
  CtrlParam file;
  ARBITER_DefaultCtrlParam(&file);
  file.nMaxPitchPeriod = 1000;
  file.fBoundSlope = 0.0f;
  ASSERT_TRUE(znt::testing::WriteSampleVoice(dir, "znt_en_US_f01", ZNT_LANG_US_ENGLISH, file));
  // The language has to be chosen before ZNTInitialize, which loads the voice that belongs to it.
  ZNTSet_Language(ZNT_LANG_US_ENGLISH, 0, ZNT_FOLDER_SYSTEM);
  ASSERT_EQ(ZNTInitialize(), 0);
  EXPECT_EQ(ARBITER_Get()->eLanguage, uint32_t(ZNT_LANG_US_ENGLISH));
  // The limits are those of LoadedControlFileIsCheckedAfterLoading: 1000 comes down to 320 and the
  // zero slope becomes 5, here without a direct call of the loader.
  EXPECT_EQ(ARBITER_GetCtrlParam()->nMaxPitchPeriod, 320);
  EXPECT_FLOAT_EQ(ARBITER_GetCtrlParam()->fBoundSlope, 5.0f);
  ZNTFinalize();
}

}  // namespace
