// GL test view: a textured cube turning a little every frame.
#include "test_view.h"

#include <GLES/gl.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Outlives the GL surface: the image bytes stay here so that each new surface can upload them
// again, and the rotation carries on where it was.
struct TestViewState {
  float rotX = 0, rotY = 0, rotZ = 0;
  GLuint texture = 0;
  std::vector<uint8_t> pixels;  // copy of the bytes given by Java
  int32_t width = 0, height = 0;
  int32_t spare = 0;  // kept, not used
};

TestViewState m_TestView;

constexpr float kTestViewPi = 3.1415927f;
constexpr int kCubeFaces = 6;
constexpr int kFaceVertices = 4;

// Per face: four vertices (x, y, z), drawn as a triangle fan.
constexpr GLfloat kCubeVertices[kCubeFaces][kFaceVertices * 3] = {
    {1, 1, -1, -1, 1, -1, -1, 1, 1, 1, 1, 1},      // top
    {1, -1, 1, -1, -1, 1, -1, -1, -1, 1, -1, -1},  // bottom
    {1, 1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1},      // front
    {1, -1, -1, -1, -1, -1, -1, 1, -1, 1, 1, -1},  // back
    {-1, 1, 1, -1, 1, -1, -1, -1, -1, -1, -1, 1},  // left
    {1, 1, -1, 1, 1, 1, 1, -1, 1, 1, -1, -1},      // right
};
// Each pair belongs to the vertex at the same position in kCubeVertices, so reordering one table
// means reordering the other.
constexpr GLfloat kCubeTexCoords[kCubeFaces][kFaceVertices * 2] = {
    {1, 0, 1, 1, 0, 1, 0, 0}, {0, 0, 1, 0, 1, 1, 0, 1}, {1, 1, 0, 1, 0, 0, 1, 0},
    {0, 1, 0, 0, 1, 0, 1, 1}, {1, 1, 0, 1, 0, 0, 1, 0}, {0, 1, 0, 0, 1, 0, 1, 1},
};

// v x 65536 truncated toward zero, held inside the fixed-point range (a wide surface gives a
// right edge past it).
GLfixed TestViewFixed(float v) {
  // Computed in double so the product is exact and the range tests below see the true value.
  const double f = static_cast<double>(v) * 65536.0;
  // Written as a negated comparison because every comparison with NaN is false, which sends NaN
  // into this branch.
  if (!(f > -2147483648.0)) return INT32_MIN;  // also NaN
  if (f >= 2147483647.0) return INT32_MAX;
  return static_cast<GLfixed>(f);
}

}  // namespace

// Multiplies the current matrix by a perspective frustum, so the projection matrix must be
// selected and reset first. Dividing by 360 halves the angle and converts it to radians: 45
// degrees with zNear 1 gives top = tan(22.5 degrees), about 0.414, and right is that times the
// aspect.
void engine_on_surface_changed_helper(float fovy, float aspect, float zNear, float zFar) {
  const float top =
      static_cast<float>(std::tan(static_cast<double>(fovy * kTestViewPi / 360.0f))) * zNear;
  const float right = top * aspect;
  glFrustumx(TestViewFixed(-right), TestViewFixed(right), TestViewFixed(-top), TestViewFixed(top),
             TestViewFixed(zNear), TestViewFixed(zFar));
}

namespace kqnav {

// Stores a copy and makes no GL call, so the image appears after the next TestView_SurfaceCreated.
// The size is not compared with n here but before the upload. Refused input leaves the previous
// image in place.
int TestView_SetTexture(const uint8_t* pixels, size_t n, int32_t spare, int32_t width,
                        int32_t height) {
  if (pixels == nullptr || n < 1) return 0;
  m_TestView.pixels.assign(pixels, pixels + n);
  m_TestView.width = width;
  m_TestView.height = height;
  m_TestView.spare = spare;
  return 1;
}

// Needs a current GL context. It makes a new texture name on each call.
void TestView_SurfaceCreated() {
  glShadeModel(GL_SMOOTH);
  glClearColor(0.0f, 0.3f, 0.0f, 0.0f);
  glClearDepthf(1.0f);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Culling relies on the vertex order: each face in kCubeVertices runs counter-clockwise seen
  // from outside, which is GL's default front side.
  glEnable(GL_CULL_FACE);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glEnable(GL_TEXTURE_2D);
  glGenTextures(1, &m_TestView.texture);
  glBindTexture(GL_TEXTURE_2D, m_TestView.texture);
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // The default minifying filter needs mipmaps, and only level 0 is uploaded; without this line
  // the texture would be incomplete.
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The bytes Java gave must cover the RGB image they claim to be (rows padded to the context's
  // unpack alignment); otherwise nothing is uploaded.
  GLint align = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &align);
  if (align < 1) align = 1;
  const int64_t w = m_TestView.width, h = m_TestView.height;
  if (w > 0 && h > 0) {
    const uint64_t row = static_cast<uint64_t>(w) * 3;
    const uint64_t a = static_cast<uint64_t>(align);
    const uint64_t stride = (row + a - 1) / a * a;
    // The last row needs no padding. For a 5 by 3 image with alignment 4, a row is 15 bytes and
    // the stride 16, so 16 * 2 + 15 = 47 bytes are needed.
    const uint64_t need = stride * static_cast<uint64_t>(h - 1) + row;
    if (need <= m_TestView.pixels.size()) {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, m_TestView.width, m_TestView.height, 0, GL_RGB,
                   GL_UNSIGNED_BYTE, m_TestView.pixels.data());
    }
  }
}

void TestView_SurfaceChanged(int32_t width, int32_t height) {
  // Avoids a division by zero in the aspect below.
  if (height == 0) height = 1;
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  engine_on_surface_changed_helper(45.0f, static_cast<float>(width) / static_cast<float>(height),
                                   1.0f, 100.0f);
}

void TestView_DrawFrame() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Puts the cube 6 units away, between the near plane at 1 and the far plane at 100 for any
  // rotation, as its corners lie about 1.73 from its centre.
  glTranslatef(0.0f, 0.0f, -6.0f);
  // GL applies the last call to the vertices first, so the cube turns about z, then y, then x, and
  // is moved away last.
  glRotatef(m_TestView.rotX, 1.0f, 0.0f, 0.0f);
  glRotatef(m_TestView.rotY, 0.0f, 1.0f, 0.0f);
  glRotatef(m_TestView.rotZ, 0.0f, 0.0f, 1.0f);
  glBindTexture(GL_TEXTURE_2D, m_TestView.texture);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  for (int f = 0; f < kCubeFaces; ++f) {
    glVertexPointer(3, GL_FLOAT, 0, kCubeVertices[f]);
    glTexCoordPointer(2, GL_FLOAT, 0, kCubeTexCoords[f]);
    glDrawArrays(GL_TRIANGLE_FAN, 0, kFaceVertices);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  // Steps are per frame, not per second: at 60 frames a second the x angle grows by 72 degrees
  // each second.
  m_TestView.rotX += 1.2f;
  m_TestView.rotY += 0.8f;
  m_TestView.rotZ += 0.6f;
}

// After a draw these are the angles for the next frame, since TestView_DrawFrame advances them at
// its end.
TestViewRotation TestView_GetRotation() {
  return {m_TestView.rotX, m_TestView.rotY, m_TestView.rotZ};
}

}  // namespace kqnav
