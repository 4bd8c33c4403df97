// The applet: system event queue filling, loading and unloading of the
// platform core, sensors and application, and the per-frame tick.
#include "CApplet.h"

#include "CApp.h"
#include "CMotionSensors_Android.h"
#include "ICCore.h"
#include "JNILink.h"
#include "np_mem.h"

// The constructor sets m_pThis; Load fills m_pApp and m_pCore, and Unload deletes both and clears
// them. CApp::Running and the singletons reach the application through m_pApp.
CApplet* CApplet::m_pThis = nullptr;
CApp* CApplet::m_pApp = nullptr;
ICCore* CApplet::m_pCore = nullptr;
// Load creates the application through this pointer, so a replacement has to be set before Load;
// with null there is no application and Load fails.
CApp* (*CApplet::sm_pfnCreateApp)() = &CApp::CreateInstance;

char CApplet::sm_deviceLocale[10] = "en";
char CApplet::sm_deviceLanguage[50] = "English";
char CApplet::sm_deviceID[257] = "";
char CApplet::sm_versionMajor[3] = "1";
char CApplet::sm_versionMinor[3] = "0";
char CApplet::sm_versionMicro[3] = "0";
char CApplet::sm_platformVersion[11] = "4";

int CApplet::sm_glColorDepth = 0x21302;    // r5g6b5
int CApplet::sm_glDepthFormat = 0x5A0102;  // 16-bit depth
// Until Java sets the attributes: an 8-bit stencil, one of the codes Java's
// call can store (the depth code is no stencil format).
int CApplet::sm_glStencilFormat = 0x5F0101;
int CApplet::sm_glVersionMajor = 1;
int CApplet::sm_glVersionMinor = 1;

// Puts x in bits 0 to 20, y in bits 21 to 41 and z in bits 42 to 62. Each value keeps its low 21
// bits, so only -1048576 to 1048575 survives; -1 is stored as 0x1FFFFF, and a reader must extend
// the sign from bit 20.
uint64_t PackSensorSample(int32_t x, int32_t y, int32_t z) {
  constexpr uint64_t kMask21 = (uint64_t{1} << 21) - 1;
  return (static_cast<uint64_t>(static_cast<uint32_t>(x)) & kMask21) |
         ((static_cast<uint64_t>(static_cast<uint32_t>(y)) & kMask21) << 21) |
         ((static_cast<uint64_t>(static_cast<uint32_t>(z)) & kMask21) << 42);
}

// y goes in the upper half and x in the lower: (10, 20) gives 0x0014000A. The mask stops a
// negative x from overwriting y with its sign bits.
uint32_t PackTouchPoint(int x, int y) {
  return (static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) & 0xFFFFu);
}

// Being noexcept, a null result makes the new expression yield null without running the
// constructor. The limit is there because np_malloc takes an int.
void* CApplet::operator new(size_t size) noexcept {
  return size > 0x7FFFFFFFu ? nullptr : np_malloc(static_cast<int>(size));
}

void CApplet::operator delete(void* block) { np_free(block); }

CApplet::CApplet(int width, int height) : m_width(width), m_height(height) {
  m_pThis = this;
  m_pApp = nullptr;
  m_pCore = nullptr;
}

CApplet::~CApplet() {
  // Tested so that destroying an older applet does not clear the pointer to a newer one.
  if (m_pThis == this) m_pThis = nullptr;
  m_queue.ReleaseMemory();
}

// Returns 0 on success, or -1 when the core or the application is missing or OnInit returns
// nonzero. Nothing is undone on failure: what was created stays until Unload.
int CApplet::Load() {
  __zemrajni_uptimeMS = 0;
  ZemraDebugLog("CApplet::Load...1 rc = %d", -1);
  ZemraDebugLog("CApplet::Load...2 rc = %d", -1);

  // The sensors and the core come first, so they are in place when the application is created and
  // initialised.
  m_accelerometer = new CAccelerometer_Android();
  m_gyroscope = new CGyroscope_Android();
  m_orientation = new COrientation_Android();
  m_pCore = ICCore::CreateInstance();
  m_pApp = sm_pfnCreateApp != nullptr ? sm_pfnCreateApp() : nullptr;
  ZemraDebugLog("CApplet::Load...2.1 rc, m_pCore, m_pApp = %d, %p, %p", -1,
                static_cast<void*>(m_pCore), static_cast<void*>(m_pApp));

  int result = -1;
  if (m_pCore != nullptr && m_pApp != nullptr && m_pApp->OnInit() == 0) {
    // Only queued here; the application receives it in the next tick, ahead of that tick's samples
    // and paint.
    m_queue.Queue(kEventStart, 0, 0);
    ZemraDebugLog("CApplet::Load...3 rc = %d", -1);
    result = 0;
    m_loaded = 1;
  }
  ZemraDebugLog("CApplet::Load...4 rc = %d", result);
  return result;
}

int CApplet::Unload() {
  m_loaded = 0;
  m_queue.Queue(kEventStop, 0, 0);
  if (m_pApp != nullptr) {
    m_pApp->OnFree();
    // m_pApp must stay set during the delete: singleton destructors find their table through
    // CApp::Running to remove their entries. The core goes afterwards, so the application can
    // still reach it while it shuts down.
    delete m_pApp;
    m_pApp = nullptr;
  }
  if (m_pCore != nullptr) {
    delete m_pCore;
    m_pCore = nullptr;
  }
  delete m_accelerometer;
  m_accelerometer = nullptr;
  delete m_gyroscope;
  m_gyroscope = nullptr;
  delete m_orientation;
  m_orientation = nullptr;
  return 0;
}

// One frame: sensor samples and a paint are queued behind the input already waiting, everything is
// delivered in order, the queue is emptied and OnTimer runs last. What OnTimer queues therefore
// waits for the next tick.
void CApplet::tick() {
  if (m_accelerometer != nullptr && m_accelerometer->CanSample()) {
    uint64_t packed = PackSensorSample(m_accelerometer->m_sampledX, m_accelerometer->m_sampledY,
                                       m_accelerometer->m_sampledZ);
    // The 64-bit sample travels as its low word, then its high word. y straddles the two, so a
    // receiver has to join them before unpacking.
    m_queue.Queue(kEventAccelerometer, static_cast<uint32_t>(packed),
                  static_cast<uint32_t>(packed >> 32));
  }
  // The gyroscope and orientation samples also need the core to report the sensor as available;
  // the accelerometer asks only its own object.
  if (m_pCore != nullptr && m_pCore->IsGyroscopeAvailable() && m_gyroscope != nullptr &&
      m_gyroscope->CanSample()) {
    uint64_t packed =
        PackSensorSample(m_gyroscope->m_sampledX, m_gyroscope->m_sampledY, m_gyroscope->m_sampledZ);
    m_queue.Queue(kEventGyroscope, static_cast<uint32_t>(packed),
                  static_cast<uint32_t>(packed >> 32));
  }
  if (m_pCore != nullptr && m_pCore->IsOrientationAvailable() && m_orientation != nullptr &&
      m_orientation->CanSample()) {
    uint64_t packed = PackSensorSample(m_orientation->m_sampledX, m_orientation->m_sampledY,
                                       m_orientation->m_sampledZ);
    m_queue.Queue(kEventOrientation, static_cast<uint32_t>(packed),
                  static_cast<uint32_t>(packed >> 32));
  }
  refresh();

  // The count is read on every pass: events queued during delivery are
  // delivered in this frame when they fit.
  for (int index = 0; index < m_queue.Count(); ++index) {
    CSystemEventQueue::SystemEvent event;
    m_queue.GetEvent(event, index);
    if (m_pApp != nullptr) m_pApp->OnSystemEvent(event.id, event.param1, event.param2);
  }
  m_queue.Clear();
  if (m_pApp != nullptr) m_pApp->OnTimer();
}

void CApplet::refresh() { m_queue.Queue(kEventPaint, 0, 0); }

void CApplet::focusGained() {
  // A gain while already focused becomes a paint, so the application sees one focus event for each
  // real change.
  m_queue.Queue(m_focus == 0 ? kEventFocusGained : kEventPaint, 0, 0);
  m_focus = 1;
}

void CApplet::focusLost() {
  if (m_focus == 1) m_queue.Queue(kEventFocusLost, 0, 0);
  m_focus = 0;
}

// Rewrites the code in place: 9 becomes '2' and 31 becomes 'c'. Codes outside the handled ranges
// become kKeyNone, which the callers drop.
void CApplet::translateKeyCode(int& code) {
  int c = code;
  if (c == 4) {
    code = kKeyBack;
  } else if (c >= 7 && c <= 16) {
    code = '0' + (c - 7);
  } else if (c >= 19 && c <= 22) {
    // Relies on the four direction constants being consecutive from kKeyUp, in the same order as
    // codes 19 to 22.
    code = kKeyUp + (c - 19);
  } else if (c == 23) {
    code = kKeySelect;
  } else if (c >= 29 && c <= 54) {
    code = 'a' + (c - 29);
  } else if (c == 82) {
    code = kKeyMenu;
  } else {
    code = kKeyNone;
  }
}

void CApplet::queueKeyPressed(int androidKeyCode) {
  int key = androidKeyCode;
  translateKeyCode(key);
  if (key != kKeyNone) m_queue.Queue(kEventKeyDown, static_cast<uint32_t>(key), 0);
}

void CApplet::queueKeyReleased(int androidKeyCode) {
  int key = androidKeyCode;
  translateKeyCode(key);
  if (key != kKeyNone) m_queue.Queue(kEventKeyUp, static_cast<uint32_t>(key), 0);
}

void CApplet::queueTouchPressed(int x, int y) {
  // The point travels in the second parameter; the first is 0 for touch events.
  m_queue.Queue(kEventTouchPressed, 0, PackTouchPoint(x, y));
}

void CApplet::queueTouchDragged(int x, int y) {
  m_queue.Queue(kEventTouchDragged, 0, PackTouchPoint(x, y));
}

void CApplet::queueTouchReleased(int x, int y) {
  m_queue.Queue(kEventTouchReleased, 0, PackTouchPoint(x, y));
}

void CApplet::OnAxesFromJava(int x, int y, int z) {
  // The sensor objects exist only between Load and Unload; readings that arrive outside that time
  // are dropped.
  if (m_accelerometer != nullptr) m_accelerometer->OnAxesFromJava(x, y, z);
}

void CApplet::OnRotationFromJava(int dx, int dy, int dz) {
  if (m_gyroscope != nullptr) m_gyroscope->OnRotationFromJava(dx, dy, dz);
}

void CApplet::OnAttitudeFromJava(int a, int b, int c) {
  if (m_orientation != nullptr) m_orientation->OnAttitudeFromJava(a, b, c);
}

// Changes x and y in place, each with its own factor; without a core they stay as they are.
void CApplet::ScaleCoordinates(int& x, int& y) {
  if (m_pCore == nullptr) return;
  const int32_t* scale = m_pCore->GetDisplayToWindowScale();
  x = zemrajni_fixedmul(x, scale[0]);
  y = zemrajni_fixedmul(y, scale[1]);
}
