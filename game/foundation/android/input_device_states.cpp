// Keyboard, mouse and touch states.
#include "CInputDeviceStates.h"

#include <string.h>

#include "CApplet.h"
#include "CEvent.h"
#include "CEventListener.h"
#include "CStringToKey.h"

// Collects input events into state that is read frame by frame. Init hangs an object on the event
// system through a listener; the listener's callback finds the object again through the owner
// pointer and hands the event to HandleEvent. HandleUpdate closes the frame by copying the current
// state to the previous one. The reset events listed here are registered for each device and put
// its state back to zero.
const unsigned int kInputStateResetEvents[3] = {0x6740942F, kEventFocusGained, 0x518E1A3B};

namespace {

constexpr int kInputStatePriority = 0x3FFFFFFF;

// The listener of a single-instance owner: handle = the name key with bit 31 set.
CEventListener* InputStateListener(void* owner, const char* name, CEventListener::Callback callback,
                                   const unsigned int* deviceEvents) {
  CEventListener* listener = new CEventListener();
  if (listener == nullptr) return nullptr;
  listener->m_pOwner = owner;
  listener->m_handle = CStringToKey(name, 0) | 0x80000000u;
  listener->m_callback = callback;
  for (unsigned int id : kInputStateResetEvents) listener->Register(id, kInputStatePriority);
  // The id table has no length, so it must end with 0; ids after a 0 would not be registered.
  for (int i = 0; deviceEvents[i] != 0; ++i)
    listener->Register(deviceEvents[i], kInputStatePriority);
  return listener;
}

// Takes the pointer by reference to null the owner's field: a second Destroy then does nothing,
// and a later Init builds a new listener.
void InputStateDropListener(CEventListener*& listener) {
  if (listener == nullptr) return;
  listener->UnregisterAll();
  delete listener;
  listener = nullptr;
}

// Time sums wrap rather than overflow.
int32_t InputStateAddMs(int32_t total, int elapsedMs) {
  return static_cast<int32_t>(static_cast<uint32_t>(total) + static_cast<uint32_t>(elapsedMs));
}

bool InputStateIsReset(unsigned int id) {
  for (unsigned int reset : kInputStateResetEvents)
    if (id == reset) return true;
  return false;
}

// First two arguments of a message; 0 for plain events.
void InputStateParams(const CEvent& event, uint32_t* p1, uint32_t* p2) {
  *p1 = *p2 = 0;
  // The class id check makes the downcast valid: only a CMessage carries the two arguments, so
  // other events leave both at 0.
  if (event.GetClassId() != CMessage::kClassId) return;
  const CMessage& message = static_cast<const CMessage&>(event);
  *p1 = message.GetP1();
  *p2 = message.GetP2();
}

const unsigned int kKeyboardEvents[] = {kEventKeyDown, kEventKeyUp, 0};
const unsigned int kMouseEvents[] = {kEventTouchDragged, kEventTouchPressed, kEventTouchReleased,
                                     0x7B8428CD, 0};
const unsigned int kTouchEvents[] = {0x35C43E56, 0x35CB8F1C, 0x35C38D1C, 0x5707B968, 0};

}  // namespace

int CKeyboardState::Init() {
  // A repeated Init keeps the listener it has, so events are not registered twice, and only clears
  // the state.
  if (m_pListener == nullptr) {
    m_pListener = InputStateListener(this, "KeyboardState", &EventCB, kKeyboardEvents);
    if (m_pListener == nullptr) return 0;
  }
  ResetState();
  return 1;
}

void CKeyboardState::Destroy() { InputStateDropListener(m_pListener); }

unsigned char CKeyboardState::EventCB(CEvent& event, void* listener) {
  uint32_t p1, p2;
  InputStateParams(event, &p1, &p2);
  auto* self = static_cast<CKeyboardState*>(static_cast<CEventListener*>(listener)->m_pOwner);
  return static_cast<unsigned char>(self->HandleEvent(event.m_eventId, p1, p2));
}

int CKeyboardState::HandleEvent(unsigned int id, unsigned int param1, unsigned int) {
  if (InputStateIsReset(id)) {
    ResetState();
    return 0;
  }
  // param1 indexes the per-key arrays below, so codes from kKeys up are dropped here.
  if ((id != kEventKeyDown && id != kEventKeyUp) || param1 >= static_cast<unsigned int>(kKeys))
    return 0;
  const unsigned int k = param1;
  if (id == kEventKeyDown) {
    // Presses and releases are counted apart from held, so a tap between two updates is not lost:
    // it leaves pressed 1, released 1 and held 0.
    ++m_current.pressed[k];
    ++m_current.held[k];
  } else {
    ++m_current.released[k];
    // A key-up can arrive after a reset has wiped its key-down; the test keeps the count from
    // going below 0.
    if (m_current.held[k] > 0) --m_current.held[k];
    m_current.heldTime[k] = 0;
  }
  m_idleTime = 0;
  return 0;
}

void CKeyboardState::HandleUpdate(int elapsedMs) {
  m_current.anyHeld = 0;
  for (int k = 0; k < kKeys; ++k) {
    if (m_current.held[k] != 0) {
      // Held time grows by whole updates: a key held over updates of 16 and 17 ms reaches 33.
      m_current.heldTime[k] = InputStateAddMs(m_current.heldTime[k], elapsedMs);
      m_current.anyHeld = 1;
    } else {
      m_current.heldTime[k] = 0;
    }
  }
  m_idleTime = m_current.anyHeld ? 0 : InputStateAddMs(m_idleTime, elapsedMs);
  // The copy must come before the clearing: m_previous keeps the finished frame's presses and
  // releases, while held and heldTime carry on in m_current.
  m_previous = m_current;
  memset(m_current.pressed, 0, sizeof m_current.pressed);
  memset(m_current.released, 0, sizeof m_current.released);
}

void CKeyboardState::ResetState() {
  memset(&m_current, 0, sizeof m_current);
  memset(&m_previous, 0, sizeof m_previous);
  m_idleTime = 0;
}

CMouseState::CMouseState() : CPointerDeviceState(kClassId, "MouseState", kMouseEvents) {}

CTouchState::CTouchState() : CPointerDeviceState(kClassId, "TouchState", kTouchEvents) {}

int CPointerDeviceState::Init() {
  if (m_pListener == nullptr) {
    m_pListener = InputStateListener(this, m_listenerName, &EventCB, m_deviceEvents);
    if (m_pListener == nullptr) return 0;
  }
  ResetState();
  return 1;
}

void CPointerDeviceState::Destroy() { InputStateDropListener(m_pListener); }

unsigned char CPointerDeviceState::EventCB(CEvent& event, void* listener) {
  uint32_t p1, p2;
  InputStateParams(event, &p1, &p2);
  // Init stored the owner as a CPointerDeviceState, so the cast from void* must go back to that
  // base, not to the mouse or touch class.
  auto* self = static_cast<CPointerDeviceState*>(static_cast<CEventListener*>(listener)->m_pOwner);
  return static_cast<unsigned char>(self->HandleEvent(event.m_eventId, p1, p2));
}

int CPointerDeviceState::HandleEvent(unsigned int id, unsigned int, unsigned int) {
  if (InputStateIsReset(id)) ResetState();
  return 0;
}

void CPointerDeviceState::HandleUpdate(int elapsedMs) {
  m_time = InputStateAddMs(m_time, elapsedMs);
  m_previousState = m_state;
}

void CPointerDeviceState::ResetState() {
  m_state = 0;
  m_previousState = 0;
  m_time = 0;
}
