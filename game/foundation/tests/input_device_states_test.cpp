// Keyboard, mouse and touch states fed with messages as the application
// delivers system events, and advanced frame by frame.
#include <gtest/gtest.h>

#include "CApplet.h"
#include "CEvent.h"
#include "CInputDeviceStates.h"
#include "CSingleton.h"
#include "event_test_app.h"

namespace input_device_states_test {

// A failed ASSERT here returns from this helper only, and the calling test runs on.
void Deliver(unsigned int id, uint32_t p1 = 0, uint32_t p2 = 0) {
  CMessage* message = CMessage::Create(nullptr, id, 0, p1, p2);
  ASSERT_NE(message, nullptr);
  message->Run();  // delivers, then goes back to its pool
}

TEST(KeyboardState, PressHoldAndRelease) {
  ScopedEventTestApp scope;
  CKeyboardState keys;
  EXPECT_EQ(CSingleton::GetFromSingletonTable(CKeyboardState::kClassId), &keys);
  ASSERT_EQ(keys.Init(), 1);

  Deliver(kEventKeyDown, kKeySelect);
  keys.HandleUpdate(16);
  // HandleUpdate moves the events of the finished frame to m_previous and clears them in
  // m_current, so a press shows for exactly one frame; hold counts and times carry on.
  EXPECT_EQ(keys.m_previous.pressed[kKeySelect], 1);  // went down in the last frame
  EXPECT_EQ(keys.m_current.pressed[kKeySelect], 0);
  keys.HandleUpdate(16);
  // 16 + 16: the first update after the press already counts.
  EXPECT_EQ(keys.m_current.heldTime[kKeySelect], 32);
  EXPECT_EQ(keys.m_current.pressed[kKeySelect], 0);
  EXPECT_EQ(keys.m_current.held[kKeySelect], 1);
  EXPECT_EQ(keys.m_previous.pressed[kKeySelect], 0);
  EXPECT_EQ(keys.m_current.anyHeld, 1);
  EXPECT_EQ(keys.m_idleTime, 0);  // a held key keeps it at 0

  Deliver(kEventKeyUp, kKeySelect);
  Deliver(kEventKeyUp, kKeyBack);  // not held: stays 0, still counted
  Deliver(kEventKeyDown, kKeyMenu);
  Deliver(kEventKeyUp, kKeyMenu);  // down and up within one frame
  Deliver(kEventKeyDown, 129);     // above the table: ignored
  keys.HandleUpdate(16);
  // The release clears the hold count and time at once, so m_previous already shows both at 0
  // after this update.
  EXPECT_EQ(keys.m_previous.released[kKeySelect], 1);
  EXPECT_EQ(keys.m_previous.held[kKeySelect], 0);
  EXPECT_EQ(keys.m_previous.heldTime[kKeySelect], 0);
  EXPECT_EQ(keys.m_previous.released[kKeyBack], 1);
  EXPECT_EQ(keys.m_previous.held[kKeyBack], 0);
  // Pressed and released are separate flags, so a tap shorter than a frame leaves both set with
  // nothing held.
  EXPECT_EQ(keys.m_previous.pressed[kKeyMenu], 1);
  EXPECT_EQ(keys.m_previous.released[kKeyMenu], 1);
  EXPECT_EQ(keys.m_previous.held[kKeyMenu], 0);
  EXPECT_EQ(keys.m_previous.anyHeld, 0);
}

TEST(KeyboardState, IdleTimeAndFocusReset) {
  ScopedEventTestApp scope;
  CKeyboardState keys;
  ASSERT_EQ(keys.Init(), 1);
  for (int i = 0; i < 3; ++i) keys.HandleUpdate(100);
  EXPECT_EQ(keys.m_idleTime, 300);

  Deliver(kEventKeyDown, kKeyLeft);
  Deliver(kEventKeyDown, kKeyLeft);  // twice down: held twice
  // The key event zeroes the idle time directly, without waiting for an update.
  EXPECT_EQ(keys.m_idleTime, 0);
  keys.HandleUpdate(100);
  EXPECT_EQ(keys.m_current.held[kKeyLeft], 2);
  for (unsigned int reset : kInputStateResetEvents) {
    // Pressing and updating first makes the hold count, hold time and previous press nonzero, so
    // each reset event has something to clear.
    Deliver(kEventKeyDown, kKeyLeft);
    keys.HandleUpdate(50);
    Deliver(reset);
    EXPECT_EQ(keys.m_current.held[kKeyLeft], 0) << std::hex << reset;
    EXPECT_EQ(keys.m_current.heldTime[kKeyLeft], 0);
    EXPECT_EQ(keys.m_previous.pressed[kKeyLeft], 0);
    EXPECT_EQ(keys.m_idleTime, 0);
  }
  keys.Destroy();
  Deliver(kEventKeyDown, kKeyLeft);  // no longer listening
  // Already 0 from the last reset, so a press still heard would show as 1.
  EXPECT_EQ(keys.m_current.held[kKeyLeft], 0);
}

TEST(PointerStates, IgnorePointerEventsAndKeepTime) {
  ScopedEventTestApp scope;
  CMouseState mouse;
  CTouchState touch;
  ASSERT_EQ(mouse.Init(), 1);
  ASSERT_EQ(touch.Init(), 1);
  EXPECT_EQ(CSingleton::GetFromSingletonTable(CMouseState::kClassId), &mouse);
  EXPECT_EQ(CSingleton::GetFromSingletonTable(CTouchState::kClassId), &touch);
  // None of the eight ids may change the pointer state, but each turn adds to the time: 8 * 10 =
  // 80 and 8 * 20 = 160.
  for (unsigned int id : {0x8918794Cu, 0x8251B8DEu, 0x52A91971u, 0x7B8428CDu, 0x35C43E56u,
                          0x35CB8F1Cu, 0x35C38D1Cu, 0x5707B968u}) {
    Deliver(id, 5, 0x00100020);
    mouse.HandleUpdate(10);
    touch.HandleUpdate(20);
  }
  EXPECT_EQ(mouse.m_state, 0);
  EXPECT_EQ(touch.m_state, 0);
  EXPECT_EQ(mouse.m_time, 80);
  EXPECT_EQ(touch.m_time, 160);
  Deliver(kEventFocusGained);
  EXPECT_EQ(mouse.m_time, 0);
  EXPECT_EQ(touch.m_time, 0);
}

}  // namespace input_device_states_test
