// The ids of the engine's system events that reach the flight game (its host
// node, the loading screen), with what they carry. The host node checks them
// against the engine's own lists, so these names and the engine's agree.
#ifndef VAYLO_KITEVENTS_H
#define VAYLO_KITEVENTS_H

namespace flight {

// p2 = y << 16 | x for the touches, y << 14 | x (14 bits each) for the mapped pointer; a sensor
// sample is packed into p1 and p2 (three 21-bit 16.16 numbers).
enum KitEvent : unsigned int {
  kKitTouchDown = 0x8918794C,
  kKitTouchDrag = 0x8251B8DE,
  kKitTouchUp = 0x52A91971,
  kKitMappedPress = 0x35C43E56,
  kKitMappedDrag = 0x35CB8F1C,
  kKitMappedRelease = 0x35C38D1C,
  kKitAccelerometer = 0xAD174CEF,
  kKitGyroscope = 0x420420CE,
  kKitOrientation = 0x18318ABC,
  kKitKeyUp = 0x43A39818,
  kKitSuspend = 0x5152A73B,
  kKitSoftAction = 0x71FF1054,  // the back key or a softkey's action
  kKitResume = 0x518E1A3B,
  kKitResumeAgain = 0x6740942F,  // the second resume id
  kKitFocusGained = 0x75424363,
  kKitFocusLost = 0x54246DE3,
  kKitShellEvent = 0x8408F369,
  kKitScreenSizeChanged = 0x32B482C3,
};

}  // namespace flight

#endif  // VAYLO_KITEVENTS_H
