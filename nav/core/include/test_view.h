// The engine class's GL test view: a spinning cube carrying a texture that Java hands over, drawn
// with OpenGL ES 1.x in the calling thread's current context.
#pragma once
#include <cstddef>
#include <cstdint>

#include "kq/export.h"

extern "C" {
// Perspective frustum (fixed point) of a vertical field of view `fovy` degrees.
KQ_EXPORT void engine_on_surface_changed_helper(float fovy, float aspect, float zNear, float zFar);
}

namespace kqnav {

struct TestViewRotation {
  float x, y, z;
};

// Keeps a copy of the n texture bytes and the size they describe; 0 (nothing changed) when n < 1.
int TestView_SetTexture(const uint8_t* pixels, size_t n, int32_t spare, int32_t width,
                        int32_t height);
// GL state and the texture; the held bytes are uploaded only when they cover width x height RGB.
void TestView_SurfaceCreated();
void TestView_SurfaceChanged(int32_t width, int32_t height);
// One frame of the cube, then the rotations advance.
void TestView_DrawFrame();
TestViewRotation TestView_GetRotation();

}  // namespace kqnav
