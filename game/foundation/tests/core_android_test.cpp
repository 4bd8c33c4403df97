// The Android platform core and the small platform utilities.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CApplet.h"
#include "CStdUtil_Android.h"
#include "FakeJavaCallbacks.h"
#include "ICCore.h"
#include "JNILink.h"

namespace {

// Checks string comparison and hex dump helpers, then the settings, rotation rules and URL
// launching of the Android core, by comparing results with fixed tables. Sensor flags enter
// through a JNILink function and are read back through a core object that already exists. For URLs
// the path runs from LaunchURL through the installed callbacks into the FakeJavaCallbacks record,
// so the callbacks have to be installed before the first launch. The sensor constants and the
// callback record live outside the test objects.
TEST(StdUtil, CaseInsensitiveComparison) {
  const struct {
    const char* a;
    const char* b;
    // The sign is compared exactly, so a result of -2 or 5 would fail. The row "[" against "a"
    // fixes the direction of folding: '[' is 0x5B, below 'a' (0x61) but above 'A' (0x41), so -1
    // holds when letters are folded to lower case.
    int want;
  } rows[] = {
      {"Alpha", "aLPHA", 0}, {"abc", "abd", -1},   {"abc", "ab", 1}, {"ab", "abc", -1},
      {"", "", 0},           {"\xC4", "\xE4", -1}, {"Z", "a", 1},    {"[", "a", -1},
  };
  for (const auto& r : rows)
    EXPECT_EQ(CStdUtil_Android::StrICmp(r.a, r.b), r.want) << r.a << " / " << r.b;
  EXPECT_EQ(CStdUtil_Android::WcsICmp(L"MiXed", L"mixED"), 0);
  // Folding stops at ASCII: a capital and a small A with diaeresis stay different, as the bytes C4
  // and E4 do above.
  EXPECT_NE(CStdUtil_Android::WcsICmp(L"\u00C4", L"\u00E4"), 0);
  EXPECT_EQ(CStdUtil_Android::WcsICmp(L"", L"x"), -1);
}

TEST(StdUtil, HexDumpLines) {
  std::vector<uint8_t> bytes(20);
  for (int i = 0; i < 20; ++i) bytes[i] = static_cast<uint8_t>(0x41 + i);
  // A zero byte in the middle shows that the text column prints a dot instead of ending the string
  // there.
  bytes[1] = 0x00;
  // A full line takes 6 characters of offset, 48 of hex, 2 spaces and 16 of text, 72 in all, plus
  // the terminator.
  char line[80];
  CDebug_Android::FormatHexDumpLine(line, bytes.data(), 0, 16);
  EXPECT_EQ(std::string(line),
            "0000: 41 00 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50   A.CDEFGHIJKLMNOP");
  // The offset is both printed and added to the data pointer: 16 gives "0010" and starts at byte
  // 0x41 + 16 = 0x51. The 12 absent bytes are padded with 3 spaces each, 36 in all, which keeps
  // the text column aligned.
  CDebug_Android::FormatHexDumpLine(line, bytes.data(), 16, 4);
  EXPECT_EQ(std::string(line), "0010: 51 52 53 54 " + std::string(36, ' ') + "  QRST");
  CDebug_Android::LogHexDump(bytes.data(), 20);  // goes to the silent engine log
  CDebug_Android::LogHexDump(nullptr, 5);
}

TEST(CoreAndroid, SettingsOrientationAndSoftKeys) {
  ICCore* core = ICCore::CreateInstance();
  ASSERT_NE(core, nullptr);
  EXPECT_EQ(core->GetClassId(), CCore_Android::kClassId);
  EXPECT_EQ(core->m_standardControlWidth, 6);
  EXPECT_EQ(core->m_defaultVolume, 3);
  EXPECT_EQ(core->m_vibrationSwitchable, 0);
  EXPECT_EQ(core->m_displayOrientation, ICCore::kOrientation1);
  EXPECT_EQ(core->GetSoftkeyPosition(15), 3);
  EXPECT_EQ(core->GetSoftkeyPosition(16), 4);
  EXPECT_EQ(core->GetSoftkeyPosition(0), 4);
  EXPECT_EQ(core->GetDeviceOrientation(), ICCore::kOrientation1);
  EXPECT_EQ(core->DeviceOrientationCanSetRotateRight(), 0);
  EXPECT_EQ(core->DeviceOrientationSetFlip(), 1);
  EXPECT_EQ(core->GetDisplayToWindowScale()[0], 0x10000);

  // Left steps through 1, 2, 3, 4 and back to 1, right undoes left, and flip equals two steps
  // left. The default orientation has no neighbours and gives none for all three.
  const struct {
    ICCore::eDeviceOrientation from, left, right, flip;
  } moves[] = {
      {ICCore::kOrientation1, ICCore::kOrientation2, ICCore::kOrientation4, ICCore::kOrientation3},
      {ICCore::kOrientation2, ICCore::kOrientation3, ICCore::kOrientation1, ICCore::kOrientation4},
      {ICCore::kOrientation3, ICCore::kOrientation4, ICCore::kOrientation2, ICCore::kOrientation1},
      {ICCore::kOrientation4, ICCore::kOrientation1, ICCore::kOrientation3, ICCore::kOrientation2},
      {ICCore::kOrientationDefault, ICCore::kOrientationNone, ICCore::kOrientationNone,
       ICCore::kOrientationNone},
  };
  for (const auto& m : moves) {
    EXPECT_EQ(CCore::RotateLeftOf(m.from), m.left) << m.from;
    EXPECT_EQ(CCore::RotateRightOf(m.from), m.right) << m.from;
    EXPECT_EQ(CCore::FlipOf(m.from), m.flip) << m.from;
  }

  EXPECT_EQ(core->IsGyroscopeAvailable(), 0);
  // The core was created before this call, so the flag has to reach an existing object. 0x101
  // keeps its low byte, 1.
  JNILink_setJavaGeneratedConstants(0, 0, 0, 0, 0, 0, 0x101, 1);
  EXPECT_EQ(core->IsGyroscopeAvailable(), 1);  // low byte
  EXPECT_EQ(core->IsOrientationAvailable(), 1);
  // Puts the flags back to 0, since they are set through a free function and would outlast this
  // core.
  JNILink_setJavaGeneratedConstants(0, 0, 0, 0, 0, 0, 0, 0);
  delete core;
}

TEST(CoreAndroid, LaunchUrlGoesToJavaCutTo199Bytes) {
  FakeJavaCallbacks::Install(&JNILink_initCallbacks);
  CApplet applet(10, 10);
  CCore_Android core;
  EXPECT_EQ(core.LaunchURL(nullptr, 0), 0);
  EXPECT_EQ(core.LaunchURL(L"", 0), 0);
  // 7 + 243 = 250 characters; the cut at 199 bytes leaves the prefix and 192 letters.
  std::wstring url = L"http://" + std::wstring(243, L'a');
  EXPECT_EQ(core.LaunchURL(url.c_str(), 1), 1);
  // The size of 1 also proves that the null and empty URLs above sent no request.
  ASSERT_EQ(FakeJavaCallbacks::calls().platformRequests.size(), 1u);
  std::string expected = "http://";
  expected.append(192, 'a');
  EXPECT_EQ(FakeJavaCallbacks::calls().platformRequests[0], expected);
  EXPECT_EQ(applet.m_exit, 1);

  // A character that does not fit whole is left out rather than cut.
  std::wstring wide = std::wstring(198, L'b') + L"\u00E9";
  // 198 bytes plus the two of U+00E9 make 200, one too many. The call still reports success.
  EXPECT_EQ(core.LaunchURL(wide.c_str(), 0), 1);
  EXPECT_EQ(FakeJavaCallbacks::calls().platformRequests[1], std::string(198, 'b'));
  // A three-byte character cut after its first two bytes is dropped too.
  std::wstring euro = std::wstring(197, L'c') + L"\u20AC";
  // 197 + 3 = 200 bytes again, but here two bytes of the character would still fit.
  EXPECT_EQ(core.LaunchURL(euro.c_str(), 0), 1);
  EXPECT_EQ(FakeJavaCallbacks::calls().platformRequests[2], std::string(197, 'c'));
  EXPECT_EQ(core.LaunchURL(L"\u00E9\u20AC", 0), 1);
  EXPECT_EQ(FakeJavaCallbacks::calls().platformRequests[3], "\xC3\xA9\xE2\x82\xAC");
  FakeJavaCallbacks::Install(&JNILink_initCallbacks);
}

}  // namespace
