// Renderer state shared by the renderer's files (module globals, one instance per process).
#pragma once
#include <GLES/gl.h>

#include <cstdint>

#include "gl_renderer.h"

extern int32_t ES_screen_w, ES_screen_h;
extern float* g_pTmpPntArr;        // kGreMaxPoints vertices (x, y, z)
extern float* g_pTmpUVArr;         // kGreMaxPoints texture coordinates (u, v)
extern uint16_t* g_pTmpPntIdxArr;  // kGreMaxTriangles triangles
extern float* m_pCircleVertex;     // unit circle in the x-z plane, 52 vertices
extern MatrixInfo g_Nv3d;          // the current frame's view record
extern GLuint g_LineTex;           // line texture of textured ribbons (never loaded: 0)
extern BLDTEX ES_tex[kGreTexMax];
extern int32_t g_iBldTexNum;

inline constexpr int kCircleVertices = 52;

// GL colour from a colour record or a 0xAARRGGBB word (alpha as given or 1).
inline void GreColor(const GRECOLOR& c, float alpha) {
  glColor4f(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, alpha);
}
inline void GreColorWord(uint32_t c) {
  glColor4f(((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, 1.0f);
}
// One textured fan of four vertices (x, y, z) with their texture coordinates; the vertex and
// texture-coordinate arrays are on for this draw only.
inline void GreTexturedQuad(const float quad[4][3], const float uv[4][2]) {
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, quad);
  glTexCoordPointer(2, GL_FLOAT, 0, uv);
  glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}
// Marks: alpha blending, both faces, the depth test only when asked for.
inline void GreMarkBlend(int depthTest) {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  if (depthTest != 0) {
    glEnable(GL_DEPTH_TEST);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
}
inline void GreClearErrors() {
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
}
// Floors drawn at most: a building record's floor count is a 16-bit number from the map data,
// and the untextured drawing traces one line per floor and edge.
inline constexpr int kGreMaxFloors = 200;
// Heights of a building of `floors` floors for the unit `unit`: total, and ground floor (0
// without a separate one).
struct GreBuildingHeights {
  float fTotal;
  float fGround;
};
GreBuildingHeights GreBuildingHeight(int floors, int unit, bool textured, bool groundFloor);
// Texture repeat along a wall edge of integer extent (dx, dz).
float GreWallRepeat(int dx, int dz, int unit);
// Half size of a billboard mark of `size` at drawn depth z.
double GreMarkHalfSize(float size, double z);
// The sky quad of a view: four vertices (x, y, z).
void GreSkyQuad(const MatrixInfo& info, float quad[4][3]);
