// The flight game's shared helpers: name keys, the Java platform's random
// numbers, time and number texts, scene user parameters, angles and vectors,
// and the M3G node helpers the controller, the glider and its parts share.
#ifndef VAYLO_FLIGHTUTIL_H
#define VAYLO_FLIGHTUTIL_H

#include <stdint.h>
#include <wchar.h>

namespace m3g {
class IObject3D;
class INode;
class ISprite3D;
class ITransform;
class IWorld;
}  // namespace m3g

class FlightUtil {
 public:
  // Room formatTime needs in its output.
  static constexpr int kTimeTextBytes = 48;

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

  // Screen position of a node through the world's active camera, the given
  // transforms and screen size: (-1, -1) without a camera, or when the node
  // lies in the camera plane; with frontOnly a node behind the camera has none
  // either. True when placed.
  static bool projectToScreen(m3g::IWorld* world, m3g::INode* node, m3g::ITransform* projection,
                              m3g::ITransform* work, int width, int height, bool frontOnly, int* x,
                              int* y);
  // The factor images and fonts are drawn by: the smaller of the two 2D
  // layout factors, so that what is round stays round.
  static float imageScale();
  // Gives the world's active camera the screen's aspect (its field of view,
  // near and far planes kept), so the world is not stretched on screens of
  // another shape than the scene's.
  static void fitProjection(m3g::IWorld* world, int width, int height);
  // A model resource's first node, taken out of its scene (one reference), or null.
  static m3g::INode* LoadModel(int resource);
  // Hands a node's own translation to its children and clears it.
  static void normalizePosition(m3g::INode* node);
};

// Child index of a node that is a group (one reference), else null.
m3g::INode* GetINodeChild(m3g::INode* node, int index);
// Decodes the PNG of an image resource into the sprite's image: 1, or 0. A
// sprite drawn at its image's pixel size gets the image resampled by
// FlightUtil::imageScale, so that it grows with the screen as the overlay does.
int SetSprite3DImage(m3g::ISprite3D* sprite, int imageResourceId);

#endif  // VAYLO_FLIGHTUTIL_H
