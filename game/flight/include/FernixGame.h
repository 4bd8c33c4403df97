// The running game controller and the player's craft, as the platform layer
// sees them (on focus loss the craft's progress is saved), and the
// controller's shared numeric, text and M3G helpers.
#ifndef VAYLO_FERNIXGAME_H
#define VAYLO_FERNIXGAME_H

#include <stdint.h>
#include <wchar.h>

#include "Craft.h"

namespace m3g {
class IObject3D;
class INode;
class ISprite3D;
}  // namespace m3g

class FernixGame {
 public:
  // Room formatTime needs in its output.
  static constexpr int kTimeTextBytes = 48;

  virtual ~FernixGame() {}
  Craft* m_craft = nullptr;  // the player's craft, null when there is none

  // The 32-bit key of a name (also the user id of named scene objects).
  static int getHashKey(const char* name);
  // The Java platform's Random: seeding and the next 32-bit value.
  static void setSeed(int64_t* state);
  static int nextInt(int64_t* state);
  // Mode 0 "m:ss:t", mode 1 "h:mm:ss"; out holds kTimeTextBytes.
  static void formatTime(int ms, char* out, int mode);
  static void formatTime(int ms, wchar_t* out, int mode);
  // Decimal text to float and back ("%d.%02d" style, two decimals).
  static float atof(const char* text);
  static void ftoa(float value, char* out);
  // A new zero-terminated copy of user parameter id (np_free), or null.
  static char* getUserParameter(m3g::IObject3D* object, int id);
  static int getUserParameterInt(m3g::IObject3D* object, int id);
  static float getUserParameterFloat(m3g::IObject3D* object, int id);
  // Signed angle in degrees from (x1, y1) to (x2, y2); 0 for a zero vector.
  static float angle2D(float x1, float y1, float x2, float y2);
  static void normalizeAngle(float* degrees);
  static float smooth(float x);
  static float getMagnitude(float x, float y, float z);
  static void getUnitVector(float* x, float* y, float* z);
  static int abs(int v) { return v < 0 ? -v : v; }
  static float abs(float v) { return v < 0 ? -v : v; }
  static int getScore(int a0, int a1, int a2, int a3, int a4, int a5, int a6, int a7);
  // Waits ms milliseconds of the monotonic clock.
  static void wait(unsigned ms);
};

class VIdirorOdov {
 public:
  // The running game controller; null while no game runs.
  static FernixGame* m_fernixGame;
};

// Child index of a node that is a group (one reference), else null.
m3g::INode* GetINodeChild(m3g::INode* node, int index);
// Decodes the PNG of an image resource into the sprite's image: 1, or 0.
int SetSprite3DImage(m3g::ISprite3D* sprite, int imageResourceId);

#endif  // VAYLO_FERNIXGAME_H
