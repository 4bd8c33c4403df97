// The Android platform core.
#include <new>

#include "CApplet.h"
#include "ICCore.h"
#include "JNILink.h"

namespace {

// Rows: current orientation 1 to 4; columns: rotate left, rotate right, flip.
constexpr ICCore::eDeviceOrientation kOrientationMoves[4][3] = {
    {ICCore::kOrientation2, ICCore::kOrientation4, ICCore::kOrientation3},
    {ICCore::kOrientation3, ICCore::kOrientation1, ICCore::kOrientation4},
    {ICCore::kOrientation4, ICCore::kOrientation2, ICCore::kOrientation1},
    {ICCore::kOrientation1, ICCore::kOrientation3, ICCore::kOrientation2},
};

ICCore::eDeviceOrientation Move(ICCore::eDeviceOrientation current, int column) {
    if (current < ICCore::kOrientation1 || current > ICCore::kOrientation4) return ICCore::kOrientationNone;
    return kOrientationMoves[current - 1][column];
}

// UTF-8 of a wide text into at most capacity bytes; a character that does not
// fit whole is left out. Answers the number of bytes written (no terminator).
int WideToUtf8(char* out, int capacity, const wchar_t* text) {
    int written = 0;
    for (const wchar_t* p = text; *p != 0; ++p) {
        uint32_t c = static_cast<uint32_t>(*p);
        uint8_t bytes[3];
        int n;
        if (c <= 0x7F) {
            bytes[0] = static_cast<uint8_t>(c);
            n = 1;
        } else if (c <= 0x7FF) {
            bytes[0] = static_cast<uint8_t>(0xC0 | (c >> 6));
            bytes[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
            n = 2;
        } else {
            bytes[0] = static_cast<uint8_t>(0xE0 | ((c >> 12) & 0x0F));
            bytes[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
            bytes[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
            n = 3;
        }
        if (written + n > capacity) break;
        for (int i = 0; i < n; ++i) out[written++] = static_cast<char>(bytes[i]);
    }
    return written;
}

}  // namespace

ICCore* ICCore::CreateInstance() { return new CCore_Android(); }

ICCore::eDeviceOrientation CCore::RotateLeftOf(eDeviceOrientation current) { return Move(current, 0); }
ICCore::eDeviceOrientation CCore::RotateRightOf(eDeviceOrientation current) { return Move(current, 1); }
ICCore::eDeviceOrientation CCore::FlipOf(eDeviceOrientation current) { return Move(current, 2); }

int CCore::DeviceOrientationCanSetRotateLeft() const {
    return CanSetDeviceOrientation(RotateLeftOf(GetDeviceOrientation()));
}
int CCore::DeviceOrientationCanSetRotateRight() const {
    return CanSetDeviceOrientation(RotateRightOf(GetDeviceOrientation()));
}
int CCore::DeviceOrientationCanSetFlip() const {
    return CanSetDeviceOrientation(FlipOf(GetDeviceOrientation()));
}
int CCore::DeviceOrientationCanSetDefault() const { return CanSetDeviceOrientation(kOrientationDefault); }
int CCore::DeviceOrientationSetRotateLeft() { return SetDeviceOrientation(RotateLeftOf(GetDeviceOrientation())); }
int CCore::DeviceOrientationSetRotateRight() {
    return SetDeviceOrientation(RotateRightOf(GetDeviceOrientation()));
}
int CCore::DeviceOrientationSetFlip() { return SetDeviceOrientation(FlipOf(GetDeviceOrientation())); }
int CCore::DeviceOrientationSetDefault() { return SetDeviceOrientation(kOrientationDefault); }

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

void CCore_Android::ExitApp(eExitStatus) {
    if (CApplet::m_pThis != nullptr) CApplet::m_pThis->ExitApp();
}

int CCore_Android::LaunchURL(const wchar_t* url, unsigned char exitAfter) {
    if (url == nullptr) return 0;
    char text[kUrlBytes + 1];
    int length = WideToUtf8(text, kUrlBytes, url);
    text[length] = '\0';
    if (length == 0) return 0;
    if (zemrajni_platformRequest == nullptr) return 0;  // no Java side to ask
    zemrajni_platformRequest(text, length);
    if (exitAfter) ExitApp(kExitNormal);
    return 1;
}

// The string class is not part of this build yet: these answer nothing; the
// texts themselves are CApplet's sm_ arrays.
int CCore_Android::DetectLanguage(CStrChar&) const { return 0; }
int CCore_Android::DetectLocale(CStrChar&) const { return 0; }
CStrWChar* CCore_Android::GetDeviceIdentifier() const { return nullptr; }
CStrWChar* CCore_Android::GetPlatformIdentifier() const { return nullptr; }
CStrWChar* CCore_Android::GetPlatformVersion() const { return nullptr; }
CStrWChar* CCore_Android::GetPlatformName() const { return nullptr; }

int CCore_Android::GetSoftkeyPosition(int key) const { return key == kKeySoftLeft ? 3 : 4; }

uint8_t CCore_Android::IsGyroscopeAvailable() const {
    return static_cast<uint8_t>(ZEMRAJNI_GYROSCOPE_SUPPORTED & 0xFF);
}

uint8_t CCore_Android::IsOrientationAvailable() const {
    return static_cast<uint8_t>(ZEMRAJNI_ORIENTATION_SUPPORTED & 0xFF);
}
