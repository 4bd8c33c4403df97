// What the overlay popups take from the game controller and the glider: the
// overlay helper, the progress store, the sound slots, the screen size and
// the events the popups send. The controller answers it (directly or through
// a small adapter), so the popups do not depend on its full class.
#ifndef VAYLO_POPUPHOST_H
#define VAYLO_POPUPHOST_H

#include "FlightNames.h"

class DataStorage;
class UI;

class PopupHost {
 public:
  virtual ~PopupHost() {}
  virtual UI* ui() = 0;
  virtual DataStorage* settings() = 0;
  virtual int screenWidth() const = 0;
  virtual int screenHeight() const = 0;
  // Sound slot of the controller's audio table.
  virtual void playSound(int slot) = 0;
  // The controller's full-screen fade lets popups move.
  virtual bool fadeClear() = 0;
  // Java ad event (codes 1 and 2 between game phases).
  virtual void adEvent(int code) = 0;

  // The glider's side.
  virtual flight::GliderState craftFlightState() = 0;
  virtual flight::CameraState cameraState() = 0;
  virtual int craftWing() = 0;
  virtual int craftStyle() = 0;
  virtual void setCraftStyle(int wing, int style) = 0;
  virtual int craftEvent(int id) = 0;
  virtual float currentHeight() = 0;
  // Collected and total crystals of colour 0-2 over all levels.
  virtual void crystalCounts(int colour, int* collected, int* total) = 0;
};

// int(f * v * 65536) >> 16: a layout constant scaled by a 2D factor.
inline int ScaledConstant(float factor, float value) {
  const double v = static_cast<double>(factor) * value * 65536.0;
  const double clamped = v > 2147483647.0 ? 2147483647.0 : (v < -2147483648.0 ? -2147483648.0 : v);
  return static_cast<int>(clamped) >> 16;
}

#endif  // VAYLO_POPUPHOST_H
