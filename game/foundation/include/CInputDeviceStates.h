// Per-frame pictures of the input devices for code that polls: the keyboard
// (keys that went down or up this frame, keys held and for how long, idle
// time), the mouse and the touch screen (time only). Each listens to its
// device's events and is advanced once a frame by its owner's HandleUpdate.
#ifndef VAYLO_CINPUTDEVICESTATES_H
#define VAYLO_CINPUTDEVICESTATES_H

#include <stdint.h>

#include "CSingleton.h"

class CEvent;
class CEventListener;

// Events on which the game resumes: the states clear on them (0x75424363 is
// focus gained, the only one the applet queues).
extern const unsigned int kInputStateResetEvents[3];

class CKeyboardState : public CSingleton {
 public:
  static constexpr uint32_t kClassId = 0x6E69096C;
  static constexpr int kKeys = 129;  // eKeyCode 0..128

  struct State {
    uint8_t pressed[kKeys];   // key downs since the last update (wraps at 256)
    uint8_t released[kKeys];  // key ups since the last update
    uint8_t held[kKeys];      // downs less ups, never below 0
    int32_t heldTime[kKeys];  // ms held
    uint8_t anyHeld;          // some key was held at the last update
  };

  CKeyboardState() : CSingleton(kClassId) {}
  ~CKeyboardState() override { Destroy(); }

  // Creates and registers the listener and clears: 1, or 0 without memory.
  int Init();
  void Destroy();
  static unsigned char EventCB(CEvent& event, void* listener);
  int HandleEvent(unsigned int id, unsigned int param1, unsigned int param2);
  void HandleUpdate(int elapsedMs);
  void ResetState();

  CEventListener* m_pListener = nullptr;  // owned
  State m_current = {};
  State m_previous = {};   // the current state as the last update left it
  int32_t m_idleTime = 0;  // ms without key events and with no key held
};

// The mouse and touch states: the same shape; no event changes the state byte.
class CPointerDeviceState : public CSingleton {
 public:
  ~CPointerDeviceState() override { Destroy(); }

  int Init();
  void Destroy();
  static unsigned char EventCB(CEvent& event, void* listener);
  int HandleEvent(unsigned int id, unsigned int param1, unsigned int param2);
  void HandleUpdate(int elapsedMs);
  void ResetState();

  CEventListener* m_pListener = nullptr;  // owned
  uint8_t m_state = 0;
  uint8_t m_previousState = 0;
  int32_t m_time = 0;  // ms since the last reset

 protected:
  // The listener's name and the device's own events (ended by 0).
  CPointerDeviceState(uint32_t classId, const char* listenerName, const unsigned int* deviceEvents)
      : CSingleton(classId), m_listenerName(listenerName), m_deviceEvents(deviceEvents) {}

 private:
  const char* m_listenerName;
  const unsigned int* m_deviceEvents;
};

class CMouseState : public CPointerDeviceState {
 public:
  static constexpr uint32_t kClassId = 0x2504D19D;
  CMouseState();
};

class CTouchState : public CPointerDeviceState {
 public:
  static constexpr uint32_t kClassId = 0x35D4D00D;
  CTouchState();
};

#endif  // VAYLO_CINPUTDEVICESTATES_H
