// Renderer state, set-up and release, the frame's projection and camera, version and the small
// shared functions.
#include <GLES/gl.h>
#include <limits.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gl_state.h"

// Keeps the state that the drawing code shares and sets up the view for a frame. GRE_InitGLES
// comes first: it stores the screen size and allocates the scratch arrays and, through GRE_RInit,
// the circle. GRE_BeginRend3DES then builds the projection from that size and the camera from the
// caller's MatrixInfo, which it copies so that marks drawn later can read the view angle.
// GRE_ClearGLES gives back the memory and the line texture. The rest are small helpers: text
// copies, two integer distance estimates and a sort of float triples.
int32_t ES_screen_w, ES_screen_h;
float* g_pTmpPntArr;
float* g_pTmpUVArr;
uint16_t* g_pTmpPntIdxArr;
float* m_pCircleVertex;
MatrixInfo g_Nv3d;
GLuint g_LineTex;

namespace {
// Paths the caller names: any the system accepts (longer texts are cut, as no such path exists).
char g_pAppPath[PATH_MAX];
char ModelPath[PATH_MAX];
int32_t IsOpenglES;
char GREVertion[256];

// Tangent of the horizontal half view angle (21/256 of a turn) as the fixed-point table has it.
constexpr double kHalfViewTan = 0.566497802734375;

void FreeScratch() {
  std::free(g_pTmpPntArr);
  g_pTmpPntArr = nullptr;
  std::free(g_pTmpUVArr);
  g_pTmpUVArr = nullptr;
  std::free(g_pTmpPntIdxArr);
  g_pTmpPntIdxArr = nullptr;
}

// Both callers pass buffers of PATH_MAX bytes, which the snprintf limit relies on; a null source
// leaves an empty text.
void CopyText(char* dst, const char* src) {
  if (src == nullptr) {
    dst[0] = '\0';
    return;
  }
  std::snprintf(dst, PATH_MAX, "%s", src);
}
}  // namespace

// Returns 1 when ready and 0 on failure, while GRE_RInit reports success as 0. A failure frees
// whatever was allocated, so no half-built state stays.
int GRE_InitGLES(int, int width, int height, int) {
  ES_screen_w = width;
  ES_screen_h = height;
  // A renderer made ready twice keeps one set of arrays.
  FreeScratch();
  GRE_RDeinit();
  g_pTmpPntArr = static_cast<float*>(std::malloc(kGreMaxPoints * 3 * sizeof(float)));
  g_pTmpUVArr = static_cast<float*>(std::malloc(kGreMaxPoints * 2 * sizeof(float)));
  g_pTmpPntIdxArr = static_cast<uint16_t*>(std::malloc(kGreMaxTriangles * 3 * sizeof(uint16_t)));
  // Without the circle the joins and caps cannot be drawn: the renderer is not ready then.
  if (g_pTmpPntArr == nullptr || g_pTmpUVArr == nullptr || g_pTmpPntIdxArr == nullptr ||
      GRE_RInit(width, height, 2) != 0) {
    FreeScratch();
    GRE_RDeinit();
    return 0;
  }
  return 1;
}

int GRE_RInit(int, int, int) {
  std::free(m_pCircleVertex);
  m_pCircleVertex = static_cast<float*>(std::malloc(kCircleVertices * 3 * sizeof(float)));
  if (m_pCircleVertex == nullptr) return 1;
  float* v = m_pCircleVertex;
  v[0] = v[1] = v[2] = 0.0f;
  for (int k = 0; k < 50; ++k) {
    // 0.12566371 is a fiftieth of a full turn in radians, so k = 25 gives half a turn and the
    // point (-1, 0, 0). Vertex 0 is the centre and the rim starts at vertex 1.
    const float a = static_cast<float>(k) * 0.12566371f;
    v[(k + 1) * 3 + 0] = static_cast<float>(std::cos(static_cast<double>(a)));
    v[(k + 1) * 3 + 1] = 0.0f;
    v[(k + 1) * 3 + 2] = static_cast<float>(std::sin(static_cast<double>(a)));
  }
  // Vertex 51 repeats vertex 1 so that the triangle fan closes; without it the last wedge would
  // stay open.
  std::memcpy(v + 51 * 3, v + 3, 3 * sizeof(float));
  return 0;
}

int GRE_RDeinit(void) {
  std::free(m_pCircleVertex);
  m_pCircleVertex = nullptr;
  return 0;
}

int GRE_ClearGLES(void) {
  GRE_RDeinit();
  if (g_LineTex != 0) {
    glDeleteTextures(1, &g_LineTex);
    g_LineTex = 0;
  }
  FreeScratch();
  return 1;
}

int GRE_BeginRend3DES(const MatrixInfo* info, const GRECOLOR* clearColor) {
  // Clears an error flag left by earlier calls, so that the check at the end speaks for this
  // set-up.
  glGetError();
  if (info == nullptr || clearColor == nullptr) return 0;
  std::memset(&g_Nv3d, 0, sizeof g_Nv3d);
  std::memcpy(&g_Nv3d, info, sizeof g_Nv3d);

  glClearColor(clearColor->r / 255.0f, clearColor->g / 255.0f, clearColor->b / 255.0f,
               clearColor->a / 255.0f);
  glClearDepthf(1.0f);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_LINE_SMOOTH);
  glHint(GL_LINE_SMOOTH_HINT, GL_DONT_CARE);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_BLEND);

  const float w = static_cast<float>(ES_screen_w);
  const float h = static_cast<float>(ES_screen_h);
  // Distance at which the screen width fills the view: 800 gives 800 / 1.133 = 706. The frustum
  // takes half of both size and distance, 200 to each side at 353, which keeps the same angle. The
  // cut to int needs a width of at least 2, as a near plane of 0 is a GL error.
  const int nearDist = static_cast<int>(ES_screen_w / (2 * kHalfViewTan));
  glViewport(info->rcViewport[0], info->rcViewport[1], info->rcViewport[2], info->rcViewport[3]);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustumf(-w / 4, w / 4, -h / 4, h / 4, static_cast<float>(nearDist) * 0.5f, 10000.0f);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(-static_cast<float>(info->dEyeX), static_cast<float>(info->dEyeY),
               20.0f - static_cast<float>(info->dEyeZ));
  // 64 units of dViewAngle are a quarter turn, so 32 tilts by 45 degrees. Being issued after the
  // translation, the rotation acts on the vertices first.
  glRotatef(static_cast<float>(info->dViewAngle * 90) / 64, 1.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  return glGetError() == GL_NO_ERROR ? 1 : 0;
}

int GRE_EndRend3DES(void) { return 1; }

char* GRE_SetAppPath(const char* path) {
  CopyText(g_pAppPath, path);
  return g_pAppPath;
}

char* GRE_InitZORN(const char* path, int flag) {
  CopyText(ModelPath, path);
  IsOpenglES = flag;
  return ModelPath;
}

char* GRE_GetVersion(void) {
  std::snprintf(GREVertion, sizeof GREVertion, "%d.%d.%d.%d", 2, 0, 461, 78);
  return GREVertion;
}

int TestEGLError(void) { return 1; }

const char* PrintDebugInfo(const char* message) { return message; }

namespace {
// |v| of a 32-bit value without overflow on the most negative one.
int64_t Abs64(int v) { return v < 0 ? -static_cast<int64_t>(v) : v; }
int ClampInt(int64_t v) {
  return static_cast<int>(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v));
}
}  // namespace

// Weights the longer side by 246/256 and the shorter by 102/256: (3, 4) gives (984 + 306) >> 8 =
// 5. The sums are 64-bit, so huge inputs are held at INT32_MAX and do not wrap.
int approx_dist2D(int dx, int dz) {
  const int64_t a = Abs64(dx), b = Abs64(dz);
  const int64_t hi = a > b ? a : b, lo = a > b ? b : a;
  return ClampInt((246 * hi + 102 * lo) >> 8);
}

// Takes about five eighths of the shorter side off the sum: (30, 40) gives 70 + 3 - 7 - 15 = 51,
// where the exact length is 50.
int fast_dist2D(int dx, int dz) {
  const int64_t a = Abs64(dx), b = Abs64(dz);
  const int64_t m = a < b ? a : b;
  return ClampInt(a + b + (m >> 3) - (m >> 2) - (m >> 1));
}

// Sorts whole triples in ascending order of their third float; equal keys keep their order, and n
// below 2 changes nothing.
void BubbleSort_F(float* triples, int n) {
  if (triples == nullptr) return;
  for (int pass = n - 1; pass > 0; --pass) {
    for (int i = 0; i < pass; ++i) {
      float* a = triples + i * 3;
      float* b = a + 3;
      if (a[2] > b[2]) {
        for (int k = 0; k < 3; ++k) {
          const float t = a[k];
          a[k] = b[k];
          b[k] = t;
        }
      }
    }
  }
}
