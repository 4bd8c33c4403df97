// Platform core: quitting, web addresses, device language and locale,
// identifiers, display orientation and scale, soft keys, sensor availability
// and the device settings the game's screens read.
#ifndef VAYLO_ICCORE_H
#define VAYLO_ICCORE_H

#include <stdint.h>
#include <wchar.h>

#include "CClass.h"

class CStrChar;
class CStrWChar;

class ICCore : public CClass {
 public:
  enum eExitStatus : int32_t { kExitNormal = 0 };
  // 1 to 4: display orientations in rotation order; 5: the device default.
  enum eDeviceOrientation : int32_t {
    kOrientationNone = 0,
    kOrientation1 = 1,
    kOrientation2 = 2,
    kOrientation3 = 3,
    kOrientation4 = 4,
    kOrientationDefault = 5,
  };

  // Allocates the Android core; null when memory is short. Not a singleton:
  // the applet owns the one object.
  static ICCore* CreateInstance();

  ICCore() {}
  explicit ICCore(uint32_t classId) : CClass(classId) {}
  ~ICCore() override {}

  virtual void SetTickRate(unsigned int rate) = 0;
  virtual void ExitApp(eExitStatus status) = 0;
  virtual int LaunchURL(const wchar_t* url) = 0;
  virtual int CanDetectLanguage() const = 0;
  virtual int DetectLanguage(CStrChar& out) const = 0;
  virtual int LaunchURL(const wchar_t* url, unsigned char exitAfter) = 0;
  virtual int ApplicationCanSetOrientation() const = 0;
  virtual eDeviceOrientation GetDeviceOrientation() const = 0;
  virtual int CanSetDeviceOrientation(eDeviceOrientation orientation) const = 0;
  virtual int SetDeviceOrientation(eDeviceOrientation orientation) = 0;
  virtual int DeviceOrientationCanSetRotateLeft() const = 0;
  virtual int DeviceOrientationCanSetRotateRight() const = 0;
  virtual int DeviceOrientationCanSetFlip() const = 0;
  virtual int DeviceOrientationCanSetDefault() const = 0;
  virtual int DeviceOrientationSetRotateLeft() = 0;
  virtual int DeviceOrientationSetRotateRight() = 0;
  virtual int DeviceOrientationSetFlip() = 0;
  virtual int DeviceOrientationSetDefault() = 0;
  virtual const int32_t* GetDisplayToWindowScale() const = 0;  // 16.16 x, y
  virtual const int32_t* GetWindowToDisplayScale() const = 0;  // 16.16 x, y
  virtual int GetSoftkeyPosition(int key) const = 0;
  virtual CStrWChar* GetDeviceIdentifier() const = 0;
  virtual CStrWChar* GetPlatformIdentifier() const = 0;
  virtual CStrWChar* GetPlatformVersion() const = 0;
  virtual CStrWChar* GetPlatformName() const = 0;
  virtual int CanDetectLocale() const = 0;
  virtual int DetectLocale(CStrChar& out) const = 0;
  virtual uint8_t IsGyroscopeAvailable() const = 0;
  virtual void SetGyroscopeFrequency(unsigned int hz) = 0;
  virtual uint8_t IsOrientationAvailable() const = 0;
  virtual void SetOrientationFrequency(unsigned int hz) = 0;

  // Device settings (the Android core's constructor fixes them).
  int32_t m_standardControlWidth = 0;
  uint8_t m_softKeysShown = 0;
  uint8_t m_soundSettingOffered = 0;
  uint8_t m_vibrationSettingOffered = 0;
  uint8_t m_soundWithVibration = 0;
  uint8_t m_defaultVolume = 0;  // 0..10
  uint8_t m_displayRotationActive = 0;
  eDeviceOrientation m_displayOrientation = kOrientationNone;
  uint8_t m_soundSwitchable = 0;
  uint8_t m_vibrationSwitchable = 0;
  int32_t m_windowToDisplayScale[2] = {0x10000, 0x10000};  // written by the graphics device
  int32_t m_displayToWindowScale[2] = {0x10000, 0x10000};
};

// Generic orientation operations: rotations and flips map the current
// orientation and ask or set the result.
class CCore : public ICCore {
 public:
  CCore() {}
  explicit CCore(uint32_t classId) : ICCore(classId) {}

  // Orientation reached from `current` by the operation; 0 for an unknown one.
  static eDeviceOrientation RotateLeftOf(eDeviceOrientation current);
  static eDeviceOrientation RotateRightOf(eDeviceOrientation current);
  static eDeviceOrientation FlipOf(eDeviceOrientation current);

  int DeviceOrientationCanSetRotateLeft() const override;
  int DeviceOrientationCanSetRotateRight() const override;
  int DeviceOrientationCanSetFlip() const override;
  int DeviceOrientationCanSetDefault() const override;
  int DeviceOrientationSetRotateLeft() override;
  int DeviceOrientationSetRotateRight() override;
  int DeviceOrientationSetFlip() override;
  int DeviceOrientationSetDefault() override;
  const int32_t* GetDisplayToWindowScale() const override { return m_displayToWindowScale; }
  const int32_t* GetWindowToDisplayScale() const override { return m_windowToDisplayScale; }
};

class CCore_Android : public CCore {
 public:
  static constexpr uint32_t kClassId = 0x02D75845;
  // Longest address handed to Java, in bytes (the buffer adds a terminator).
  static constexpr int kUrlBytes = 199;

  CCore_Android();

  void SetTickRate(unsigned int rate) override {}
  void ExitApp(eExitStatus status) override;
  int LaunchURL(const wchar_t* url) override { return LaunchURL(url, 1); }
  int LaunchURL(const wchar_t* url, unsigned char exitAfter) override;
  int CanDetectLanguage() const override { return 1; }
  int DetectLanguage(CStrChar& out) const override;
  int CanDetectLocale() const override { return 1; }
  int DetectLocale(CStrChar& out) const override;
  int ApplicationCanSetOrientation() const override { return 0; }
  eDeviceOrientation GetDeviceOrientation() const override { return kOrientation1; }
  int CanSetDeviceOrientation(eDeviceOrientation) const override { return 0; }
  int SetDeviceOrientation(eDeviceOrientation) override { return 1; }
  int GetSoftkeyPosition(int key) const override;
  CStrWChar* GetDeviceIdentifier() const override;
  CStrWChar* GetPlatformIdentifier() const override;
  CStrWChar* GetPlatformVersion() const override;
  CStrWChar* GetPlatformName() const override;
  uint8_t IsGyroscopeAvailable() const override;
  void SetGyroscopeFrequency(unsigned int) override {}
  uint8_t IsOrientationAvailable() const override;
  void SetOrientationFrequency(unsigned int) override {}
};

#endif  // VAYLO_ICCORE_H
