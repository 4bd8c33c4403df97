// Game controller globals and the controller's shared helpers.
#include "FernixGame.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "CApp.h"
#include "CResource.h"
#include "CResourceManager.h"
#include "CSwerve.h"
#include "WideString.h"
#include "m3g/host_hooks.h"
#include "m3g/kit.h"
#include "np_mem.h"

// Stateless helpers for the game controller: name keys, seeded random numbers, time and number
// text, M3G user parameters, angles, vectors and sprite images. Data passes through arguments; the
// random state belongs to the caller, who runs setSeed() once before drawing from nextInt(). The
// typed parameter readers go through getUserParameter(), which returns np_malloc memory, and free
// that text themselves. Two free functions at the end work on the scene: one fetches a child node,
// the other loads a PNG resource into a sprite.
int FernixGame::getHashKey(const char* name) {
  // Unsigned arithmetic throughout: the same bits as the signed form, without
  // its overflow; |INT_MIN| stays INT_MIN before the mask.
  uint32_t h = 0;
  // Runs from the last character to the first; null and empty names both give 0. For "A" the sum
  // is 65 + 1013904223 = 1013904288, which the mask leaves unchanged.
  if (name != nullptr)
    for (size_t i = strlen(name); i > 0; --i)
      h = h * 1664525u + static_cast<uint8_t>(name[i - 1]) + 1013904223u;
  if (static_cast<int32_t>(h) < 0) h = 0u - h;
  return static_cast<int>(h & 0x3FFFFFFFu);
}

void FernixGame::setSeed(int64_t* state) {
  *state =
      static_cast<int64_t>((static_cast<uint64_t>(*state) ^ 0x5DEECE66DULL) & ((1ULL << 48) - 1));
}

// Advances the 48-bit state and returns its upper 32 bits, so results span the whole int range,
// negatives included. After setSeed() on 0 the first result is -1155484576.
int FernixGame::nextInt(int64_t* state) {
  const uint64_t next =
      (static_cast<uint64_t>(*state) * 0x5DEECE66DULL + 0xBULL) & ((1ULL << 48) - 1);
  *state = static_cast<int64_t>(next);
  return static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(next >> 16)));
}

// Mode 0 writes minutes, seconds and tenths: 83456 ms gives "1:23:4". Other modes write hours,
// minutes and seconds: 3725000 ms gives "1:02:05". The buffer must hold kTimeTextBytes.
void FernixGame::formatTime(int ms, char* out, int mode) {
  char two[16], two2[16];
  if (mode == 0) {
    const int minutes = ms / 60000;
    const int seconds = ms / 1000 - minutes * 60;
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

void FernixGame::formatTime(int ms, wchar_t* out, int mode) {
  char narrow[kTimeTextBytes];
  formatTime(ms, narrow, mode);
  _mbstowcs(out, narrow, kTimeTextBytes);
}

// Whole part and fraction are parsed as two integers, then joined; there is no exponent handling.
// For "2.75" that is 2 and 75, and two digits bring 75 down to 0.75.
float FernixGame::atof(const char* text) {
  if (text == nullptr) return 0;
  float value = static_cast<float>(atoi(text));
  const char* dot = strrchr(text, '.');
  if (dot == nullptr) return value;
  float fraction = static_cast<float>(atoi(dot + 1));
  for (const char* p = dot + 1; *p >= '0' && *p <= '9'; ++p) fraction /= 10;
  // The fraction takes the text's sign: "-0.5" is -0.5.
  const char* first = text;
  while (*first == ' ' || *first == '\t') ++first;
  return *first == '-' ? value - fraction : value + fraction;
}

// Cuts to two decimals without rounding: 3.0625 leaves 6 hundredths and gives "3.06".
void FernixGame::ftoa(float value, char* out) {
  const float magnitude = value < 0 ? -value : value;
  // Clamped into int range before converting.
  const float whole = magnitude < 2147483520.0f ? floorf(magnitude) : 2147483520.0f;
  const int hundredths = static_cast<int>((magnitude - whole) * 100);
  snprintf(out, kTimeTextBytes, hundredths < 10 ? "%s%d.0%d" : "%s%d.%d", value < 0 ? "-" : "",
           static_cast<int>(whole), hundredths);
}

// Asks for the length first, then copies the bytes and terminates them. The caller frees the
// result with np_free; null means absent, empty or no memory.
char* FernixGame::getUserParameter(m3g::IObject3D* object, int id) {
  int32_t length = 0;
  if (object == nullptr || object->getUserParameter(id, 0, nullptr, &length) != 0 || length <= 0 ||
      length >= 0x7FFFFFFF)
    return nullptr;
  char* text = static_cast<char*>(np_malloc(length + 1));
  if (text == nullptr) return nullptr;
  object->getUserParameter(id, length, reinterpret_cast<uint8_t*>(text), &length);
  text[length] = 0;
  return text;
}

int FernixGame::getUserParameterInt(m3g::IObject3D* object, int id) {
  char* text = getUserParameter(object, id);
  const int value = text != nullptr ? atoi(text) : 0;
  np_free(text);
  return value;
}

float FernixGame::getUserParameterFloat(m3g::IObject3D* object, int id) {
  char* text = getUserParameter(object, id);
  // Inside the class this atof is the member above, not the C library's.
  const float value = text != nullptr ? atof(text) : 0;
  np_free(text);
  return value;
}

// Signed angle in degrees from the first vector to the second, negative when the turn is
// counterclockwise: (1,0) to (0,1) gives -90.
float FernixGame::angle2D(float x1, float y1, float x2, float y2) {
  const float l1 = sqrtf(x1 * x1 + y1 * y1), l2 = sqrtf(x2 * x2 + y2 * y2);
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

// Brings the angle into -180..180, both ends included: 270 becomes -90.
void FernixGame::normalizeAngle(float* degrees) {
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

// Quarter sine wave that rises fast and then levels off: 0 gives 0, 0.5 about 0.707, 1 about 1.
float FernixGame::smooth(float x) { return sinf(x * 0.0174533f * 90); }

float FernixGame::getMagnitude(float x, float y, float z) { return sqrtf(x * x + y * y + z * z); }

void FernixGame::getUnitVector(float* x, float* y, float* z) {
  const float length = getMagnitude(*x, *y, *z);
  // A zero-length vector stays as it is, which avoids dividing by 0.
  if (!(length > 0)) return;
  *x /= length;
  *y /= length;
  *z /= length;
}

// The unnamed arguments do not count. With a0 = 100 and 2, 3, 4 for the others, the score is 100 +
// 5 * 9 = 145.
int FernixGame::getScore(int a0, int, int a2, int, int a4, int, int a6, int) {
  return static_cast<int>(static_cast<int64_t>(a0) + 5 * (static_cast<int64_t>(a2) + a4 + a6));
}

void FernixGame::wait(unsigned ms) {
  // The engine's clock only moves between frames: a wait inside a frame
  // measures the monotonic clock instead.
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The nanosecond part may be negative: from 1.9 s to 2.1 s this is 1000 - 800 = 200 ms.
    const int64_t elapsed =
        (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (elapsed >= static_cast<int64_t>(ms)) return;
  }
}

m3g::INode* GetINodeChild(m3g::INode* node, int index) {
  if (node == nullptr) return nullptr;
  void* group = nullptr;
  if (node->QueryInterface(m3g::kTypeGroup, &group) != 0 || group == nullptr) return nullptr;
  auto* g = static_cast<m3g::IGroup*>(group);
  // An index outside the group gives null instead of reaching getChild().
  m3g::INode* child = index >= 0 && index < g->getChildCount() ? g->getChild(index) : nullptr;
  g->Release();
  return child;
}

// Returns 1 once the sprite has the new image, 0 if anything is missing or the PNG does not load;
// the sprite is then left alone.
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
      sprite->setImage(image);
      image->Release();
      result = 1;
    }
  }
  // Pairs with CreateResource() above, whether or not an image came out of the data.
  manager->ReleaseResource(id);
  return result;
}
