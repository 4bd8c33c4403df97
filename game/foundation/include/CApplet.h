// The object behind the link entry points: turns Java's keys, touches, focus
// changes and sensor values into system events, owns the platform core, the
// motion sensors and the application object, and runs one frame per tick.
#ifndef VAYLO_CAPPLET_H
#define VAYLO_CAPPLET_H

#include <stddef.h>
#include <stdint.h>

class CApp;
class ICCore;
class CAccelerometer_Android;
class CGyroscope_Android;
class COrientation_Android;

// Ids of the events the applet queues; each carries two 32-bit parameters.
enum SystemEventId : uint32_t {
  kEventStart = 0x67542658,
  kEventStop = 0x36754280,
  kEventFocusGained = 0x75424363,
  kEventFocusLost = 0x54246DE3,
  kEventPaint = 0x24314258,
  kEventScreenSizeChanged = 0x32B482C3,
  kEventKeyDown = 0xC7424BE6,
  kEventKeyUp = 0x43A39818,
  kEventTouchPressed = 0x8918794C,
  kEventTouchDragged = 0x8251B8DE,
  kEventTouchReleased = 0x52A91971,
  kEventAccelerometer = 0xAD174CEF,
  kEventGyroscope = 0x420420CE,
  kEventOrientation = 0x18318ABC,
};

// Engine key codes.
enum eKeyCode : int {
  kKeyNone = 0,
  kKeyUp = 4,
  kKeyDown = 5,
  kKeyLeft = 6,
  kKeyRight = 7,
  kKeySelect = 11,
  kKeyBack = 12,
  kKeySoftLeft = 15,
  kKeySoftRight = 16,
  kKeyDigit0 = 48,
  kKeyLetterA = 97,
  kKeyMenu = 128,
};

// Fixed array of system events, allocated on first use; one slot stays free.
class CSystemEventQueue {
 public:
  struct SystemEvent {
    uint32_t id;
    uint32_t param1;
    uint32_t param2;
  };
  static constexpr int kCapacity = 500;

  CSystemEventQueue() {}
  virtual ~CSystemEventQueue();

  void Queue(unsigned int id, unsigned int param1, unsigned int param2);
  // Appends a copy; a record that does not fit is dropped.
  void Queue(const SystemEvent& event);
  // Zeroes out, then copies record index when it is queued.
  void GetEvent(SystemEvent& out, int index) const;
  void ReleaseMemory();

  int Count() const { return m_count; }
  int Capacity() const { return m_capacity; }
  void Clear() { m_count = 0; }

 private:
  SystemEvent* m_items = nullptr;  // np_malloc'd
  int32_t m_capacity = 0;
  int32_t m_count = 0;
};

// A 64-bit packed sensor sample: three 16.16 values cut to 21 bits each,
// x | y << 21 | z << 42; parameter 1 is the low word, parameter 2 the high.
uint64_t PackSensorSample(int32_t x, int32_t y, int32_t z);
// Touch parameter: y's low 16 bits in the high half, x's in the low half.
uint32_t PackTouchPoint(int x, int y);

class CApplet {
 public:
  CApplet(int width, int height);
  virtual ~CApplet();

  // Engine heap; a failed allocation answers null.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);

  virtual int Load();    // 0, or -1 when the core or the application failed
  virtual int Unload();  // 0

  void tick();
  void ExitApp() { m_exit = 1; }
  void refresh();
  void focusGained();
  void focusLost();
  void queueKeyPressed(int androidKeyCode);
  void queueKeyReleased(int androidKeyCode);
  void queueTouchPressed(int x, int y);
  void queueTouchDragged(int x, int y);
  void queueTouchReleased(int x, int y);
  static void translateKeyCode(int& code);
  void OnAxesFromJava(int x, int y, int z);
  void OnRotationFromJava(int dx, int dy, int dz);
  void OnAttitudeFromJava(int a, int b, int c);
  void ScaleCoordinates(int& x, int& y);
  void TransposeCoordinatesForScreenOrientation(int& x, int& y) {}
  int MapKey(unsigned short key) { return 0; }

  // True between a successful Load and the next Unload: only then may a
  // frame tick (a failed start leaves the core or the application unusable).
  bool IsLoaded() const { return m_loaded != 0; }

  int32_t m_width;
  int32_t m_height;
  uint8_t m_exit = 0;
  uint8_t m_focus = 1;
  uint8_t m_loaded = 0;
  CSystemEventQueue m_queue;
  CAccelerometer_Android* m_accelerometer = nullptr;
  CGyroscope_Android* m_gyroscope = nullptr;
  COrientation_Android* m_orientation = nullptr;

  static CApplet* m_pThis;
  static CApp* m_pApp;
  static ICCore* m_pCore;

  // Maker of the application object used by Load; CApp::CreateInstance
  // unless a test puts its own in place.
  static CApp* (*sm_pfnCreateApp)();

  // Device texts, replaced by JNILink_init (fixed capacities, zero-terminated).
  static char sm_deviceLocale[10];
  static char sm_deviceLanguage[50];
  static char sm_deviceID[257];
  static char sm_versionMajor[3];
  static char sm_versionMinor[3];
  static char sm_versionMicro[3];
  static char sm_platformVersion[11];

  // GL surface attributes for the window surface.
  static int sm_glColorDepth;
  static int sm_glDepthFormat;
  static int sm_glStencilFormat;
  static int sm_glVersionMajor;
  static int sm_glVersionMinor;
};

#endif  // VAYLO_CAPPLET_H
