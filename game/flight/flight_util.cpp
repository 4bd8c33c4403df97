// The flight game's shared helpers.
#include "FlightUtil.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "CApp.h"
#include "CResource.h"
#include "CResourceManager.h"
#include "CSwerve.h"
#include "JNILink.h"
#include "WideString.h"
#include "m3g/host_hooks.h"
#include "m3g/kit.h"
#include "np_mem.h"

// Helpers shared by the flight game: keys, random numbers, text, M3G parameters, angles, image
// scaling, screen projection and model loading. The class functions keep no state; the random
// state, text buffers and work matrices come from the caller. Scene helpers build on each other:
// projectToScreen() runs fitProjection() before it reads the camera, SetSprite3DImage() resizes
// fresh images by imageScale(), and LoadModel() takes its node through GetINodeChild(). Interface
// references taken along the way are released before the functions return, except for nodes handed
// to the caller.
int FlightUtil::getHashKey(const char* name) {
  // Unsigned arithmetic throughout: the same bits as the signed form, without
  // its overflow; |INT_MIN| stays INT_MIN before the mask.
  uint32_t h = 0;
  if (name != nullptr)
    for (size_t i = strlen(name); i > 0; --i)
      h = h * 1664525u + static_cast<uint8_t>(name[i - 1]) + 1013904223u;
  // Negating in unsigned form takes the absolute value, and the mask then limits keys to
  // 0..0x3FFFFFFF. The order matters, since masking first would clear the sign bit that this test
  // reads.
  if (static_cast<int32_t>(h) < 0) h = 0u - h;
  return static_cast<int>(h & 0x3FFFFFFFu);
}

// Scrambles a raw seed into the generator's 48-bit state. Call it once per sequence: a second call
// on the same state applies the XOR again and brings back the raw low 48 bits.
void FlightUtil::setSeed(int64_t* state) {
  *state =
      static_cast<int64_t>((static_cast<uint64_t>(*state) ^ 0x5DEECE66DULL) & ((1ULL << 48) - 1));
}

// The state must come from setSeed() and is overwritten on each call. Since results can be
// negative, a caller who uses a remainder gets values on both sides of 0 unless it takes the
// absolute value.
int FlightUtil::nextInt(int64_t* state) {
  const uint64_t next =
      (static_cast<uint64_t>(*state) * 0x5DEECE66DULL + 0xBULL) & ((1ULL << 48) - 1);
  *state = static_cast<int64_t>(next);
  return static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(next >> 16)));
}

void FlightUtil::formatTime(int ms, char* out, int mode) {
  char two[16], two2[16];
  if (mode == 0) {
    const int minutes = ms / 60000;
    const int seconds = ms / 1000 - minutes * 60;
    // Seconds are padded by hand so that 65250 ms reads "1:05:2"; the last field is tenths, from
    // 250 / 100 = 2.
    snprintf(two, sizeof two, "%s%d", seconds < 10 ? "0" : "", seconds);
    snprintf(out, kTimeTextBytes, "%d:%s:%d", minutes, two, (ms % 1000) / 100);
    return;
  }
  const int hours = ms / 3600000;
  const int rest = ms - hours * 3600000;
  const int minutes = rest / 60000;
  const int seconds = rest / 1000 - minutes * 60;
  snprintf(two, sizeof two, "%s%d", minutes < 10 ? "0" : "", minutes);
  snprintf(two2, sizeof two2, "%s%d", seconds < 10 ? "0" : "", seconds);
  snprintf(out, kTimeTextBytes, "%d:%s:%s", hours, two, two2);
}

// Formats in narrow characters first and widens the result, so both forms give the same text. Size
// the wide buffer by kTimeTextBytes elements.
void FlightUtil::formatTime(int ms, wchar_t* out, int mode) {
  char narrow[kTimeTextBytes];
  formatTime(ms, narrow, mode);
  _mbstowcs(out, narrow, kTimeTextBytes);
}

float FlightUtil::atof(const char* text) {
  if (text == nullptr) return 0;
  float value = static_cast<float>(atoi(text));
  // With no dot the integer part is the whole answer.
  const char* dot = strrchr(text, '.');
  if (dot == nullptr) return value;
  float fraction = static_cast<float>(atoi(dot + 1));
  // Divides once per digit, so leading zeros in the fraction count: "1.05" reads 5, divides twice
  // and gives 0.05.
  for (const char* p = dot + 1; *p >= '0' && *p <= '9'; ++p) fraction /= 10;
  // The fraction takes the text's sign: "-0.5" is -0.5.
  const char* first = text;
  while (*first == ' ' || *first == '\t') ++first;
  return *first == '-' ? value - fraction : value + fraction;
}

// Truncates towards zero at two decimals and writes the sign separately, so -0.25 keeps its minus
// although its whole part is 0. The buffer must hold kTimeTextBytes.
void FlightUtil::ftoa(float value, char* out) {
  const float magnitude = value < 0 ? -value : value;
  // Clamped into int range before converting.
  const float whole = magnitude < 2147483520.0f ? floorf(magnitude) : 2147483520.0f;
  const int hundredths = static_cast<int>((magnitude - whole) * 100);
  // A single-digit remainder needs the extra zero; without it 3.0625 would read "3.6" instead of
  // "3.06".
  snprintf(out, kTimeTextBytes, hundredths < 10 ? "%s%d.0%d" : "%s%d.%d", value < 0 ? "-" : "",
           static_cast<int>(whole), hundredths);
}

// The first call passes no buffer and only learns the length; the second fills the block. The
// result is a new terminated string that the caller must release with np_free.
char* FlightUtil::getUserParameter(m3g::IObject3D* object, int id) {
  int32_t length = 0;
  if (object == nullptr || object->getUserParameter(id, 0, nullptr, &length) != 0 || length <= 0 ||
      length >= 0x7FFFFFFF)
    return nullptr;
  // One byte more than the data for the terminator; the length limit above keeps this sum from
  // overflowing.
  char* text = static_cast<char*>(np_malloc(length + 1));
  if (text == nullptr) return nullptr;
  object->getUserParameter(id, length, reinterpret_cast<uint8_t*>(text), &length);
  text[length] = 0;
  return text;
}

// A missing parameter reads as 0, so callers cannot tell it from a stored 0.
int FlightUtil::getUserParameterInt(m3g::IObject3D* object, int id) {
  char* text = getUserParameter(object, id);
  const int value = text != nullptr ? atoi(text) : 0;
  np_free(text);
  return value;
}

float FlightUtil::getUserParameterFloat(m3g::IObject3D* object, int id) {
  char* text = getUserParameter(object, id);
  const float value = text != nullptr ? atof(text) : 0;
  np_free(text);
  return value;
}

// Degrees from vector 1 to vector 2, at most 180 either way. The cross product picks the sign:
// (0,1) to (1,0) gives -1 and so +90. Opposite vectors give -180, as their cross product of 0
// falls on the negative side.
float FlightUtil::angle2D(float x1, float y1, float x2, float y2) {
  const float l1 = sqrtf(x1 * x1 + y1 * y1), l2 = sqrtf(x2 * x2 + y2 * y2);
  // Written as a negated test so that NaN lengths also end here.
  if (!(l1 > 0) || !(l2 > 0)) return 0;  // no direction to measure from
  x1 /= l1;
  y1 /= l1;
  x2 /= l2;
  y2 /= l2;
  float dot = x1 * x2 + y1 * y2;
  // Rounding may carry the product just past 1.
  dot = dot > 1 ? 1 : dot < -1 ? -1 : dot;
  const float angle = acosf(dot) / 0.017453299835324287f;
  return x1 * y2 - y1 * x2 >= 0 ? -angle : angle;
}

// Result lies in -180..180 and either end may occur, so 180 and -180 are not merged. NaN, infinite
// and huge input becomes 0, because subtracting 360 from such values would not bring them down.
void FlightUtil::normalizeAngle(float* degrees) {
  float a = *degrees;
  if (!(a == a) || a > 1e30f || a < -1e30f) {
    *degrees = 0;
    return;
  }
  // The remainder first: a far-off angle does not loop for long.
  if (a > 540 || a < -540) a = fmodf(a, 360);
  while (a > 180) a -= 360;
  while (a < -180) a += 360;
  *degrees = a;
}

// Maps 0..1 onto the first quarter of a sine, for motion that starts fast and eases out.
float FlightUtil::smooth(float x) { return sinf(x * 0.0174533f * 90); }

float FlightUtil::getMagnitude(float x, float y, float z) { return sqrtf(x * x + y * y + z * z); }

// Scales in place to length 1; a vector with no length is returned unchanged.
void FlightUtil::getUnitVector(float* x, float* y, float* z) {
  const float length = getMagnitude(*x, *y, *z);
  if (!(length > 0)) return;
  *x /= length;
  *y /= length;
  *z /= length;
}

int FlightUtil::getScore(int a0, int, int a2, int, int a4, int, int a6, int) {
  // Summed in 64 bits and narrowed once at the end, so the intermediate steps cannot overflow.
  return static_cast<int>(static_cast<int64_t>(a0) + 5 * (static_cast<int64_t>(a2) + a4 + a6));
}

// Spins without sleeping, so the calling thread stays busy until the time is up; 0 returns on the
// first pass.
void FlightUtil::wait(unsigned ms) {
  // The engine's clock only moves between frames: a wait inside a frame
  // measures the monotonic clock instead.
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t elapsed =
        (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (elapsed >= static_cast<int64_t>(ms)) return;
  }
}

// Null, a node that is not a group and an index out of range all give null, so callers need a
// single check.
m3g::INode* GetINodeChild(m3g::INode* node, int index) {
  if (node == nullptr) return nullptr;
  void* group = nullptr;
  if (node->QueryInterface(m3g::kTypeGroup, &group) != 0 || group == nullptr) return nullptr;
  auto* g = static_cast<m3g::IGroup*>(group);
  m3g::INode* child = index >= 0 && index < g->getChildCount() ? g->getChild(index) : nullptr;
  // Gives back only the reference that QueryInterface() took on the group.
  g->Release();
  return child;
}

namespace {

// Resamples the image in place to its size times factor (bilinear, the colour
// weighted by its alpha so that transparent pixels lend no colour to the rim).
void ScaleImage(m3g::IImage2D* image, float factor) {
  m3g::swvImage* record = image->getRecord();
  if (record == nullptr || record->pixels == nullptr) return;
  const int w = record->width, h = record->height, format = record->format;
  const int bpp = m3g::BytesPerPixel(format);
  const int nw = static_cast<int>(lroundf(static_cast<float>(w) * factor));
  const int nh = static_cast<int>(lroundf(static_cast<float>(h) * factor));
  // An unknown format, a size outside 1..2048 or an unchanged size leaves the image as it is. The
  // limit also bounds the buffer: 2048 * 2048 * 4 bytes is 16777216, well within int.
  if (bpp == 0 || w <= 0 || h <= 0 || nw <= 0 || nh <= 0 || nw > 2048 || nh > 2048 ||
      (nw == w && nh == h))
    return;
  // In both formats alpha is the last byte of the pixel, and the bytes before it are colour.
  const bool alpha = format == m3g::kFormatRGBA || format == m3g::kFormatLuminanceAlpha;
  const int colours = alpha ? bpp - 1 : bpp;
  const int bytes = nw * nh * bpp;
  auto* out = static_cast<uint8_t*>(np_malloc(bytes));
  if (out == nullptr) return;
  const uint8_t* in = record->pixels;
  for (int y = 0; y < nh; ++y) {
    // Maps pixel centres to pixel centres. Doubling 2 rows to 4, row 0 lands at -0.25 and is
    // clamped to 0, row 1 at 0.25 and row 3 at 1.25, where y1 stays on the last row.
    const float fy = fmaxf((static_cast<float>(y) + 0.5f) * h / nh - 0.5f, 0);
    const int y0 = static_cast<int>(fy), y1 = y0 + 1 < h ? y0 + 1 : y0;
    const float ty = fy - static_cast<float>(y0);
    for (int x = 0; x < nw; ++x) {
      const float fx = fmaxf((static_cast<float>(x) + 0.5f) * w / nw - 0.5f, 0);
      const int x0 = static_cast<int>(fx), x1 = x0 + 1 < w ? x0 + 1 : x0;
      const float tx = fx - static_cast<float>(x0);
      const uint8_t* corner[4] = {in + (y0 * w + x0) * bpp, in + (y0 * w + x1) * bpp,
                                  in + (y1 * w + x0) * bpp, in + (y1 * w + x1) * bpp};
      // The four weights add up to 1, each being the share of the corner on the opposite side.
      const float weight[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
      float a[4] = {1, 1, 1, 1}, sumA = 0;
      for (int k = 0; k < 4; ++k) {
        // Formats without alpha keep 1 here, so dividing by sumA later changes nothing for them.
        if (alpha) a[k] = corner[k][bpp - 1] / 255.0f;
        sumA += weight[k] * a[k];
      }
      uint8_t* o = out + (y * nw + x) * bpp;
      for (int c = 0; c < colours; ++c) {
        float v = 0;
        for (int k = 0; k < 4; ++k) v += weight[k] * a[k] * corner[k][c];
        // Divides out the blended alpha. Half opaque red 255 and half transparent blue give 127.5
        // / 0.5 = 255 red and an alpha of 128; a wholly transparent spot gets colour 0.
        v = sumA > 0 ? v / sumA : 0;
        o[c] = static_cast<uint8_t>(fminf(fmaxf(v + 0.5f, 0), 255));
      }
      if (alpha) o[bpp - 1] = static_cast<uint8_t>(fminf(sumA * 255 + 0.5f, 255));
    }
  }
  // Must follow the loops, since they read the image's old pixels through the record. The buffer
  // is freed right after, so the image may not keep a pointer to it.
  image->initFromPixels(format, nw, nh, bytes, out);
  np_free(out);
}

}  // namespace

// Takes the smaller of the two axis factors, so 1.5 and 2 give 1.5 and proportions are kept. A
// factor that is not positive counts as 1.
float FlightUtil::imageScale() {
  const float sx = __zemrajni_scale2D_factor_x, sy = __zemrajni_scale2D_factor_y;
  const float f = sx < sy ? sx : sy;
  return f > 0 ? f : 1;
}

// Changes only the aspect of the active camera and passes its other projection values back
// unchanged. For 800 by 480 the aspect becomes about 1.667. The relative tolerance skips the write
// when the camera already fits, so repeated calls are cheap.
void FlightUtil::fitProjection(m3g::IWorld* world, int width, int height) {
  if (world == nullptr || width <= 0 || height <= 0) return;
  m3g::ICamera* camera = world->getActiveCamera();
  if (camera == nullptr) return;
  float params[4] = {0, 0, 0, 0};
  int32_t type = 0;
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  if (camera->getProjectionParams(4, params, &type) >= 0 && params[0] > 0 &&
      fabsf(params[1] - aspect) > 1e-5f * aspect) {
    if (type == m3g::kProjectionPerspective)
      camera->setPerspective(params[0], aspect, params[2], params[3]);
    else if (type == m3g::kProjectionParallel)
      camera->setParallel(params[0], aspect, params[2], params[3]);
  }
  camera->Release();
}

int SetSprite3DImage(m3g::ISprite3D* sprite, int imageResourceId) {
  CSwerve* swerve = CSwerve::GetInstance();
  CApp* app = CApp::Running();
  CResourceManager* manager =
      app != nullptr ? static_cast<CResourceManager*>(app->m_resourceManager) : nullptr;
  if (sprite == nullptr || imageResourceId == 0 || swerve == nullptr ||
      swerve->m_system == nullptr || manager == nullptr)
    return 0;
  const uint32_t id = static_cast<uint32_t>(imageResourceId);
  CResource* resource = nullptr;
  if (!manager->CreateResource(id, &resource) || resource == nullptr) return 0;
  int result = 0;
  const CBinary* data = resource->GetClassId() == CResourceBinary::kClassId
                            ? static_cast<const CBinary*>(resource->GetData())
                            : nullptr;
  if (data != nullptr && data->m_pData != nullptr && data->m_nSize <= 0x7FFFFFFF) {
    m3g::IImage2D* image = nullptr;
    swvPNGLoadBuffer(swerve->m_system, static_cast<int32_t>(data->m_nSize), data->m_pData, &image);
    if (image != nullptr) {
      // Only unscaled sprites are resampled, and before the image is attached to the sprite.
      if (!sprite->isScaled()) ScaleImage(image, FlightUtil::imageScale());
      sprite->setImage(image);
      image->Release();
      result = 1;
    }
  }
  manager->ReleaseResource(id);
  return result;
}

// Finds the pixel of the node's origin and returns whether there is one; otherwise x and y are
// both -1. Both matrices are the caller's scratch space and are overwritten. A true result does
// not mean on screen: the position may lie outside width and height.
bool FlightUtil::projectToScreen(m3g::IWorld* world, m3g::INode* node, m3g::ITransform* projection,
                                 m3g::ITransform* work, int width, int height, bool frontOnly,
                                 int* x, int* y) {
  *x = -1;
  *y = -1;
  if (node == nullptr || world == nullptr) return false;
  m3g::ICamera* camera = world->getActiveCamera();
  if (camera == nullptr) return false;
  bool placed = false;
  // The position where the world is drawn: through the screen's aspect.
  fitProjection(world, width, height);
  if (projection != nullptr && work != nullptr) {
    camera->getProjectionTransform(projection);
    int32_t ok = 0;
    node->getTransformTo(camera, work, &ok);
    if (ok) {
      // Projection times node-to-camera, so the point (0,0,0,1) goes straight from the node's own
      // space to clip space.
      projection->postMultiply(work);
      float p[4] = {0, 0, 0, 1};
      projection->transformPoints(1, p);
      // A node in the camera plane (or, with frontOnly, behind it) has no screen position.
      if ((frontOnly ? p[3] > 0 : p[3] != 0) && isfinite(p[0] / p[3]) && isfinite(p[1] / p[3])) {
        // Maps -1..1 to pixels, with y turned over because screen rows count downwards. With 800
        // by 480, a point at 0.5, 0.5 lands on 600, 120.
        const float sx = (p[0] / p[3] + 1) * 0.5f * static_cast<float>(width);
        const float sy = (1 - p[1] / p[3]) * 0.5f * static_cast<float>(height);
        // Keeps the conversion to int in range for points close to the camera plane.
        if (fabsf(sx) < 2.0e9f && fabsf(sy) < 2.0e9f) {
          *x = static_cast<int>(sx);
          *y = static_cast<int>(sy);
          placed = true;
        }
      }
    }
  }
  camera->Release();
  return placed;
}

// Moves the node's translation down into its child nodes and leaves the node at its parent's
// origin. With (10,0,5) on the node, a child at (1,2,3) goes to (11,2,8). Positions stay the same
// only if the node has no rotation or scale of its own.
void FlightUtil::normalizePosition(m3g::INode* node) {
  if (node == nullptr) return;
  float t[3];
  node->getTranslation(t);
  if (t[0] == 0 && t[1] == 0 && t[2] == 0) return;
  node->setTranslation(0, 0, 0);
  int32_t count = 0;
  if (node->getReferences(0, nullptr, &count) != 0 || count <= 0) return;
  auto** refs =
      static_cast<m3g::IObject3D**>(np_malloc(static_cast<int>(count * sizeof(m3g::IObject3D*))));
  if (refs == nullptr) return;
  int32_t got = 0;
  if (node->getReferences(count, refs, &got) == 0) {
    for (int i = 0; i < got && i < count; ++i) {
      // References can be things other than nodes, which have no translation; the cast below is
      // valid only for the listed types.
      const int type = refs[i]->getType();
      if (type == m3g::kTypeGroup || type == m3g::kTypeMesh || type == m3g::kTypeSprite3D ||
          type == m3g::kTypeCamera || type == m3g::kTypeNode || type == m3g::kTypeWorld) {
        auto* child = static_cast<m3g::INode*>(refs[i]);
        float c[3];
        child->getTranslation(c);
        child->setTranslation(c[0] + t[0], c[1] + t[1], c[2] + t[2]);
      }
      // Each returned reference is released, whether or not its object was moved.
      refs[i]->Release();
    }
  }
  np_free(refs);
}

// Returns the first child of the file's root as a node without a parent, or null if the load fails
// or the root has no child.
m3g::INode* FlightUtil::LoadModel(int resource) {
  CSwerve* swerve = CSwerve::GetInstance();
  m3g::IObject3D* root = swerve != nullptr ? swerve->LoadM3GResource(resource) : nullptr;
  if (root == nullptr) return nullptr;
  m3g::INode* top = GetINodeChild(static_cast<m3g::INode*>(root), 0);
  if (top != nullptr) {
    void* group = nullptr;
    if (root->QueryInterface(9, &group) == 0) {
      // A node can have only one parent in M3G, so it must leave this root before the caller can
      // hang it elsewhere.
      static_cast<m3g::IGroup*>(group)->removeChild(top);
      static_cast<m3g::IGroup*>(group)->Release();
    }
  }
  root->Release();
  return top;
}
