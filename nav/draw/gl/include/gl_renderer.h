// The OpenGL ES 1.x renderer of the 3D map: set-up and frame, triangulation, building textures,
// sky, ground, areas, buildings and belts, thick lines, fences and piers, the route path, turn
// arrows and marks. It draws into the GL context current on the caller's thread.
#pragma once
#include <GLES/gl.h>

#include <cstdint>

#include "camera3d.h"
#include "display_records.h"
#include "guide_facade.h"
#include "kq/export.h"
#include "map_block3d.h"

// Colour handed by pointer: blue, green, red, alpha (the memory image of 0xAARRGGBB).
struct GRECOLOR {
  uint8_t b, g, r, a;
};

// How a building or belt is drawn.
struct BUILDSTYLE {
  int32_t lAlpha;        // 0..255; below 255 blended
  int32_t lGroundFloor;  // textured buildings: separate ground-floor texture
  int32_t lTextured;
  int32_t lWallTexId;
  int32_t lRoofTexId;
  int32_t lGroundTexId;
  GRECOLOR stWallColor;
  GRECOLOR stRoofColor;
  GRECOLOR stEdgeColor;
};

// A triangle of the integer triangulator: first, tip, last point.
struct TRIANGLEIDX {
  int32_t a, b, c;
};

struct POINTLINK {
  int32_t lIndex;
  POINTLINK* pPrev;
  POINTLINK* pNext;
};

// Texture table entry: caller's id to GL name.
struct BLDTEX {
  int32_t lSlot;
  uint32_t uTexName;
  int32_t lTexId;
};

// Samples of a polyline: positions (x, y, z) and headings in degrees.
struct SAMPLELIST {
  float (*pPos)[3];
  float* pAngle;
  int32_t lCount;
};

// Integer vectors of the integer triangulator. Products are taken in 64 bits and saturate, so
// the signs the corner tests read stay right for any 32-bit input.
struct ZVEC {
  int64_t x, y, z;
};

inline constexpr int kGreMaxPoints = 500;     // points per object through the scratch arrays
inline constexpr int kGreMaxTriangles = 500;  // triangles per object
inline constexpr int kGreTexMax = 100;        // texture table entries
inline constexpr int kGreMaxSamples = 512;    // polyline samples
inline constexpr int kGreMaxMarks = 256;      // chevron marks per line
inline constexpr int kGreWorkPoints = 256;    // fence and pier points per line
inline constexpr int kGreArea25DPoints = 512;

// Result of gluMyBuild2DMipmaps for an image whose size is not its power-of-two target.
inline constexpr int kMipNotPowerOfTwo = 5;

extern "C" {
// Set-up and frame.
KQ_EXPORT int GRE_InitGLES(int ignored, int width, int height, int ignored2);
KQ_EXPORT int GRE_RInit(int width, int height, int ignored);
KQ_EXPORT int GRE_RDeinit(void);
KQ_EXPORT int GRE_ClearGLES(void);
KQ_EXPORT int GRE_BeginRend3DES(const MatrixInfo* info, const GRECOLOR* clearColor);
KQ_EXPORT int GRE_EndRend3DES(void);
KQ_EXPORT char* GRE_SetAppPath(const char* path);
KQ_EXPORT char* GRE_InitZORN(const char* path, int flag);
KQ_EXPORT char* GRE_GetVersion(void);
KQ_EXPORT int TestEGLError(void);
KQ_EXPORT const char* PrintDebugInfo(const char* message);
KQ_EXPORT int approx_dist2D(int dx, int dz);
KQ_EXPORT int fast_dist2D(int dx, int dz);
KQ_EXPORT void BubbleSort_F(float* triples, int n);

// Triangulation.
KQ_EXPORT int ZORN_triangulate(const GROUNDPOINT* points, int n, TRIANGLEIDX** ppTriIdx,
                               int* pCount);
KQ_EXPORT int GRE_TriangulationInit(void);
KQ_EXPORT int GRE_TriangulationDeinit(void);
KQ_EXPORT int GRE_Triangulation3D(const float* points, int n, int** pResult, int* pCount);
KQ_EXPORT float GRE_AreaTri_3D(const float* points, int n);
KQ_EXPORT int GRE_InsideTriangleTri(float ax, float az, float bx, float bz, float cx, float cz,
                                    float px, float pz);
KQ_EXPORT int GRE_SnipTri_3D(const float* points, int u, int v, int w, int nv, const int* V);
KQ_EXPORT int IsConvexTri(const GROUNDPOINT* points, int a, int b, int c, int64_t nx, int64_t ny,
                          int64_t nz);
KQ_EXPORT ZVEC* GetNormal(ZVEC* out, const GROUNDPOINT* points, int n);
KQ_EXPORT int IsPointInside2(const GROUNDPOINT* points, int t, int a, int b, int c, int64_t nx,
                             int64_t ny, int64_t nz);
KQ_EXPORT int IsAnyPointInside2(const GROUNDPOINT* points, int n, int a, int b, int c,
                                const uint8_t* flags, int64_t nx, int64_t ny, int64_t nz);
KQ_EXPORT int FindNextPoint(const uint8_t* flags, int n, int i);
KQ_EXPORT int DetachTri(TRIANGLEIDX** ppTriIdx, uint8_t* flags, int n, int index, int a, int b,
                        int c);
KQ_EXPORT int64_t DotProduct(int64_t ax, int64_t ay, int64_t az, int64_t bx, int64_t by,
                             int64_t bz);
KQ_EXPORT ZVEC* CrossProduct(ZVEC* out, int64_t ax, int64_t ay, int64_t az, int64_t bx, int64_t by,
                             int64_t bz);
KQ_EXPORT ZVEC* GetVector(ZVEC* out, int64_t ax, int64_t ay, int64_t az, int64_t bx, int64_t by,
                          int64_t bz);
KQ_EXPORT int IsPtEQ(int64_t ax, int64_t ay, int64_t az, int64_t bx, int64_t by, int64_t bz);
KQ_EXPORT POINTLINK* InitPntDLink(POINTLINK* nodes, int n);

// Textures.
KQ_EXPORT GLuint GetTexFronID(int id);
KQ_EXPORT int GRE_GetBldTexNum(void);
KQ_EXPORT int GRE_InitBuildingTextureES(const void* pixels, int width, int height, int format,
                                        int type, int id);
KQ_EXPORT int GRE_InitBuildingTextureES2(const void* pixels, int width, int height, int id);
KQ_EXPORT int GRE_ClearBuildingTextureWithIDES(int id);
KQ_EXPORT void GRE_ClearBuildingTextureES(void);
KQ_EXPORT int gluMyBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width,
                                  GLsizei height, GLenum format, GLenum type, const void* pixels);
KQ_EXPORT void Unpack565(uint16_t pixel, float* rgb);
KQ_EXPORT uint16_t Pack565(float r, float g, float b);
KQ_EXPORT void HalveImage565(int width, int height, const uint16_t* src, uint16_t* dst,
                             int pixelSize, int rowLength);

// Sky, ground, areas, buildings and belts.
KQ_EXPORT int GRE_DrawSkyES(const GRECOLOR* color, int texId, const MatrixInfo* info);
KQ_EXPORT int GRE_DrawGroundES(const GRECOLOR* color, int texId, const MatrixInfo* info);
KQ_EXPORT void GRE_DrawAreaES(const BlockAreaObj* area, const GRECOLOR* color, int texId, int unit);
KQ_EXPORT int GRE_Area25D(BlockAreaObj* area, const GRECOLOR* color, int texId);
KQ_EXPORT int GRE_DrawBuildingES(const BlockAreaObj* building, const BUILDSTYLE* style, int unit);
KQ_EXPORT int DrawBuildingWithoutTexES(const BlockAreaObj* building, const BUILDSTYLE* style,
                                       int unit);
KQ_EXPORT int DrawBuildingWithTexES(const BlockAreaObj* building, const BUILDSTYLE* style,
                                    int unit);
KQ_EXPORT int GRE_DrawIsolationBeltES(const BlockAreaObj* belt, const BUILDSTYLE* style, int unit);

// Thick lines, fences and piers.
KQ_EXPORT int DrawCircle(void);
KQ_EXPORT int GRE_CalculateLineVertex3D(const GROUNDPOINTF* p0, const GROUNDPOINTF* p1, float width,
                                        float* quad);
KQ_EXPORT int GRE_PolyLineRE3D(const GROUNDPOINTF* points, int n, float width, uint32_t color,
                               int mode);
KQ_EXPORT int GRE_PolyLineRE3D_HardAA(const GROUNDPOINTF* points, int n, float width,
                                      uint32_t color);
KQ_EXPORT int GRE_PolyLineRE3D_TexAA(const GROUNDPOINTF* points, int n, float width,
                                     uint32_t color);
KQ_EXPORT void DrawSquare(float s);
KQ_EXPORT int GRE_PolyLineWithBorderRE3D(WorldLineObj* lines, int count,
                                         const GRECOLOR* borderColor, const GRECOLOR* innerColor);
KQ_EXPORT int GRE_DrawLine25ES(const BlockWorldLine* line, float width, const GRECOLOR* color);
KQ_EXPORT int GRE_DrawLineES(const BlockWorldLine* line, float width, const GRECOLOR* color);
KQ_EXPORT int GRE_IsolationFence(const BlockWorldLine* lines, int count, float height,
                                 const GRECOLOR* postColor, const GRECOLOR* picketColor);
KQ_EXPORT int GRE_IsolationPier(const BlockWorldLine* lines, int count, float height, int style,
                                const GRECOLOR* capColor, const GRECOLOR* columnColor);

// Route path, turn arrows, marks and overlay.
KQ_EXPORT int GRE_PolyPathRE3D2(PATHOBJECT* path, float width, uint32_t outerColor,
                                uint32_t innerColor, int style);
KQ_EXPORT int GRE_PolyPathRE3D(PATHOBJECT* path, float width, uint32_t color);
KQ_EXPORT int GRE_Arrow2(GuideArrow* arrows, int count, float spacing, float width, int style,
                         const GRECOLOR* color1, const GRECOLOR* color2);
KQ_EXPORT int GRE_Arrow(GuideArrow* arrows, int count, float width, int tilt, int style,
                        const GRECOLOR* color1, const GRECOLOR* color2);
KQ_EXPORT int GRE_CalculateAveragePosGradient3D(const GROUNDPOINTF* points, int n, float spacing,
                                                SAMPLELIST* out);
KQ_EXPORT int GRE_DrawMarkES(const Point3DObject* mark, int texId, int ignored, int depthTest,
                             float size);
KQ_EXPORT int GRE_Mark25D(const Point3DObject* mark, const uint8_t* bmp, float size, int depthTest);
KQ_EXPORT void GRE_DrawMarkOrthoES(void);
KQ_EXPORT int GRE_DrawUIElements(const uint8_t* pixels, const uint8_t* alpha, int bitsPerPixel);
}
