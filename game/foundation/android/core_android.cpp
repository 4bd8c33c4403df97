// The Android platform core.
#include <new>
#include <string.h>

#include "CApplet.h"
#include "CStrChar.h"
#include "ICCore.h"
#include "JNILink.h"
#include "WideString.h"

namespace {

// Rows: current orientation 1 to 4; columns: rotate left, rotate right, flip.
constexpr ICCore::eDeviceOrientation kOrientationMoves[4][3] = {
    {ICCore::kOrientation2, ICCore::kOrientation4, ICCore::kOrientation3},
    {ICCore::kOrientation3, ICCore::kOrientation1, ICCore::kOrientation4},
    {ICCore::kOrientation4, ICCore::kOrientation2, ICCore::kOrientation1},
    {ICCore::kOrientation1, ICCore::kOrientation3, ICCore::kOrientation2},
};

// The range test guards the table index, which relies on the four orientations being consecutive
// values. From orientation 1, column 0 gives 2, and column 1 from 2 leads back to 1; a flip goes 1
// to 3 and back.
ICCore::eDeviceOrientation Move(ICCore::eDeviceOrientation current, int column) {
  if (current < ICCore::kOrientation1 || current > ICCore::kOrientation4)
    return ICCore::kOrientationNone;
  return kOrientationMoves[current - 1][column];
}

}  // namespace

ICCore* ICCore::CreateInstance() { return new CCore_Android(); }

ICCore::eDeviceOrientation CCore::RotateLeftOf(eDeviceOrientation current) {
  return Move(current, 0);
}
ICCore::eDeviceOrientation CCore::RotateRightOf(eDeviceOrientation current) {
  return Move(current, 1);
}
ICCore::eDeviceOrientation CCore::FlipOf(eDeviceOrientation current) { return Move(current, 2); }

// The three relative queries work out the target from the current orientation first. If the
// current one is outside 1 to 4, kOrientationNone is what gets asked about.
int CCore::DeviceOrientationCanSetRotateLeft() const {
  return CanSetDeviceOrientation(RotateLeftOf(GetDeviceOrientation()));
}
int CCore::DeviceOrientationCanSetRotateRight() const {
  return CanSetDeviceOrientation(RotateRightOf(GetDeviceOrientation()));
}
int CCore::DeviceOrientationCanSetFlip() const {
  return CanSetDeviceOrientation(FlipOf(GetDeviceOrientation()));
}
int CCore::DeviceOrientationCanSetDefault() const {
  return CanSetDeviceOrientation(kOrientationDefault);
}
// The setters pass the target straight on without asking the matching CanSet method; the result is
// whatever SetDeviceOrientation returns.
int CCore::DeviceOrientationSetRotateLeft() {
  return SetDeviceOrientation(RotateLeftOf(GetDeviceOrientation()));
}
int CCore::DeviceOrientationSetRotateRight() {
  return SetDeviceOrientation(RotateRightOf(GetDeviceOrientation()));
}
int CCore::DeviceOrientationSetFlip() {
  return SetDeviceOrientation(FlipOf(GetDeviceOrientation()));
}
int CCore::DeviceOrientationSetDefault() { return SetDeviceOrientation(kOrientationDefault); }

// These are fixed values for the platform; nothing is asked of the device here.
CCore_Android::CCore_Android() : CCore(kClassId) {
  m_standardControlWidth = 6;
  m_softKeysShown = 1;
  m_soundSettingOffered = 1;
  m_vibrationSettingOffered = 1;
  m_soundWithVibration = 1;
  m_defaultVolume = 3;
  m_displayRotationActive = 0;
  m_displayOrientation = kOrientation1;
  m_soundSwitchable = 1;
  m_vibrationSwitchable = 0;
}

// The exit status is ignored, and without a running applet the call does nothing.
void CCore_Android::ExitApp(eExitStatus) {
  if (CApplet::m_pThis != nullptr) CApplet::m_pThis->ExitApp();
}

// Returns 1 once the request has been handed to Java, which does not mean that the page opened. A
// null or empty address, or a missing link function, gives 0 and leaves the app running even if
// exitAfter is set.
int CCore_Android::LaunchURL(const wchar_t* url, unsigned char exitAfter) {
  if (url == nullptr) return 0;
  char text[kUrlBytes + 1];
  _wcstombs(text, url, kUrlBytes);
  // The buffer has one byte beyond the conversion limit, so text that fills it still gets its
  // terminator.
  text[kUrlBytes] = '\0';
  int length = static_cast<int>(strlen(text));
  // A sequence cut at the end of the buffer is dropped whole.
  int lead = length;
  while (lead > 0 && (static_cast<uint8_t>(text[lead - 1]) & 0xC0) == 0x80) --lead;
  // The loop stopped just after the last byte that isn't a continuation byte. If the text ends in
  // E2 82, a three-byte sequence lacking its last byte, need is 3 but only 2 are there, so both
  // go. A complete C3 A9 has its 2 and stays.
  if (lead > 0 && static_cast<uint8_t>(text[lead - 1]) >= 0xC0) {
    int need = static_cast<uint8_t>(text[lead - 1]) >= 0xE0 ? 3 : 2;
    if (length - (lead - 1) < need) length = lead - 1;
  }
  text[length] = '\0';
  if (length == 0) return 0;
  if (zemrajni_platformRequest == nullptr) return 0;  // no Java side to ask
  zemrajni_platformRequest(text, length);
  if (exitAfter) ExitApp(kExitNormal);
  return 1;
}

namespace {

// A new wide string holding text (UTF-8); null when memory is short.
template <class Char>
CStrWChar* NewWide(const Char* text) {
  // The caller owns the returned string and has to delete it.
  CStrWChar* s = new CStrWChar();
  if (s != nullptr && !s->Concatenate(text)) {
    delete s;
    return nullptr;
  }
  return s;
}

// Concatenate appends, so the old text must be released first or the new text would land behind
// it.
int Replace(CStrChar& out, const char* text) {
  out.ReleaseMemory();
  out.Concatenate(text);
  return 1;
}

}  // namespace

int CCore_Android::DetectLanguage(CStrChar& out) const {
  return Replace(out, CApplet::sm_deviceLanguage);
}
int CCore_Android::DetectLocale(CStrChar& out) const {
  return Replace(out, CApplet::sm_deviceLocale);
}
CStrWChar* CCore_Android::GetDeviceIdentifier() const { return NewWide(CApplet::sm_deviceID); }
CStrWChar* CCore_Android::GetPlatformIdentifier() const { return NewWide(L"android"); }
CStrWChar* CCore_Android::GetPlatformVersion() const {
  return NewWide(CApplet::sm_platformVersion);
}
CStrWChar* CCore_Android::GetPlatformName() const { return NewWide(L"Android"); }

// Any key other than kKeySoftLeft is answered with the second position.
int CCore_Android::GetSoftkeyPosition(int key) const { return key == kKeySoftLeft ? 3 : 4; }

// Only the low byte of the link layer's flag is returned.
uint8_t CCore_Android::IsGyroscopeAvailable() const {
  return static_cast<uint8_t>(ZEMRAJNI_GYROSCOPE_SUPPORTED & 0xFF);
}

uint8_t CCore_Android::IsOrientationAvailable() const {
  return static_cast<uint8_t>(ZEMRAJNI_ORIENTATION_SUPPORTED & 0xFF);
}
