// Sky, ground, flat and 2.5D areas, buildings and isolation belts.
#include <GLES/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "gl_state.h"

namespace {
// Turns outline records and the view's ground corners into OpenGL ES 1.x draws from client-side
// arrays. Outlines share one path: SurfUsable checks the record, SurfFillIndices and
// SurfFillVertices copy it into the global scratch arrays, walls are built edge by edge from
// those, and the roof or flat area is drawn as indexed triangles. The next outline overwrites the
// scratch data, so one draw has to finish before another starts. GRE_Area25D first triangulates
// areas and then joins that path. For sky, ground and areas a texture id missing from the table
// means plain colour.
constexpr float kSkyHeight = 6500.0f + 2200.0f;
// Added to the left and right of the far ground corners, so the sky reaches 200 units past the
// ground on both sides.
constexpr float kSkyMargin = 200.0f;

// Scratch vertices of an outline at (-x, y, -z).
void SurfFillVertices(const BlockAreaObj& o) {
  // Point (3, 2, 5) is stored as (-3, 2, -5). The walls and edge lines read x and z back from
  // these scratch vertices, so this has to run before SurfWallQuad.
  for (int i = 0; i < o.lPtNum; ++i) {
    g_pTmpPntArr[i * 3 + 0] = static_cast<float>(-static_cast<double>(o.pPoints[i].x));
    g_pTmpPntArr[i * 3 + 1] = static_cast<float>(o.pPoints[i].y);
    g_pTmpPntArr[i * 3 + 2] = static_cast<float>(-static_cast<double>(o.pPoints[i].z));
  }
}

// Scratch indices of the record's triangles; false when an index lies outside its points.
bool SurfFillIndices(const BlockAreaObj& o) {
  for (uint32_t t = 0; t < o.lTriNum; ++t) {
    for (int k = 0; k < 3; ++k) {
      const uint16_t v = o.pTri[t][k];
      // GL does no bounds check on client arrays, so a bad index would fetch stale or foreign
      // memory. Callers test the result before their first GL call, so a refused record leaves the
      // GL state as it was.
      if (v >= o.lPtNum) return false;
      g_pTmpPntIdxArr[t * 3 + k] = v;
    }
  }
  return true;
}

// Roof and area texture coordinates: repeat every 256 world units from the extent's corner.
void SurfFillRoofUV(const BlockAreaObj& o, int unit) {
  // The coordinates use the record's own points, not the mirrored scratch ones. The factor unit /
  // 10 is applied in floating point: a point 512 from the corner gets 2.0 at unit 10 and 4.0 at
  // unit 20.
  const double ex = o.stBox[0].x, ez = o.stBox[1].z;
  for (int i = 0; i < o.lPtNum; ++i) {
    g_pTmpUVArr[i * 2 + 0] = static_cast<float>((o.pPoints[i].x - ex) / 256.0 * unit / 10.0);
    g_pTmpUVArr[i * 2 + 1] = static_cast<float>((o.pPoints[i].z - ez) / 256.0 * unit / 10.0);
  }
}

// Precondition for the fill helpers: the counts must fit the scratch arrays, which hold
// kGreMaxPoints vertices and kGreMaxTriangles triangles. A record with no triangles passes even
// with a null pTri; its walls can still be drawn, and the indexed draw then has a count of zero.
bool SurfUsable(const BlockAreaObj* o) {
  return o != nullptr && o->pPoints != nullptr && o->lPtNum >= 1 && o->lPtNum <= kGreMaxPoints &&
         o->lTriNum <= static_cast<uint32_t>(kGreMaxTriangles) &&
         (o->lTriNum == 0 || o->pTri != nullptr) && g_pTmpPntArr != nullptr;
}

// Wrap modes and filters are stored in the texture that is bound at the time, so the bind has to
// come before this call. GL_REPLACE takes the colour from the texture, and for a texture without
// alpha the alpha still comes from the current colour.
void SurfTexParams(GLenum minFilter) {
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLfloat>(minFilter));
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

// Alpha 255 or more counts as opaque and switches blending off, so a blend state left on by an
// earlier draw doesn't carry over.
void SurfAlphaBlend(int alpha) {
  if (alpha < 255) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_BLEND);
  }
}

// One wall quad from point i to i + 1 between heights y0 and y1.
void SurfWallQuad(float q[4][3], int i, float y0, float y1) {
  // Only x and z come from the scratch vertices and the height comes from y0 and y1, so point i +
  // 1 must exist and the stored y doesn't matter. The corners run bottom i, bottom i + 1, top i +
  // 1, top i, which is the order the callers use for their texture coordinates.
  const float* a = g_pTmpPntArr + i * 3;
  const float* b = a + 3;
  const float v[4][3] = {{a[0], y0, a[2]}, {b[0], y0, b[2]}, {b[0], y1, b[2]}, {a[0], y1, a[2]}};
  std::memcpy(q, v, sizeof v);
}

// The textured roof (or belt top) at height h; arrays and texturing left on.
void SurfTexturedRoof(const BlockAreaObj& o, const BUILDSTYLE& s, int unit, float h) {
  // Lifts the whole outline to one height, overwriting the y values from SurfFillVertices. The
  // indices must already be in place from SurfFillIndices.
  for (int i = 0; i < o.lPtNum; ++i) g_pTmpPntArr[i * 3 + 1] = h;
  SurfFillRoofUV(o, unit);
  glColor4f(0.7f, 0.7f, 0.8f, s.lAlpha / 255.0f);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, GetTexFronID(s.lRoofTexId));
  SurfTexParams(GL_NEAREST_MIPMAP_NEAREST);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, g_pTmpPntArr);
  glTexCoordPointer(2, GL_FLOAT, 0, g_pTmpUVArr);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(o.lTriNum * 3), GL_UNSIGNED_SHORT,
                 g_pTmpPntIdxArr);
}
}  // namespace

// A floor is 600 / unit high. With a separate ground floor the total gains half a floor and the
// ground part is 900 / unit, one and a half floors. For 3 floors at unit 10 that is a total of 210
// with 90 for the ground, against 180 without one. The unit is a divisor, so callers refuse 0
// beforehand.
GreBuildingHeights GreBuildingHeight(int floors, int unit, bool textured, bool groundFloor) {
  if (textured && groundFloor) {
    const float s = static_cast<float>(unit);
    return {static_cast<float>((floors + 0.5) * 600 / s), 900.0f / s};
  }
  if (textured)
    return {static_cast<float>(static_cast<int64_t>(floors) * 600) / static_cast<float>(unit),
            0.0f};
  return {static_cast<float>(static_cast<int64_t>(floors) * 600) / static_cast<float>(unit), 0.0f};
}

float GreWallRepeat(int dx, int dz, int unit) {
  // Very short edges count as 32 long, so the length part of the result never drops below (32 +
  // 256) / 256 = 1.125.
  int d = approx_dist2D(dx, dz);
  if (d < 32) d = 32;
  // The unit is divided as an integer, so 25 counts as 2. An edge of length 256 gives 2 repeats at
  // unit 10 and 4 at unit 20.
  return static_cast<float>(unit / 10) * ((static_cast<float>(d) + 256.0f) / 256.0f);
}

// Stands an upright quad on ground corners 0 and 1, with z negated as in GRE_DrawGroundES. The
// order is bottom left, bottom right, top right, top left, matching the texture coordinates in
// GRE_DrawSkyES.
void GreSkyQuad(const MatrixInfo& info, float quad[4][3]) {
  const float fx = static_cast<float>(info.dGround[0][0]),
              fy = static_cast<float>(info.dGround[0][1]),
              fz = static_cast<float>(info.dGround[0][2]);
  const float rx = static_cast<float>(info.dGround[1][0]),
              ry = static_cast<float>(info.dGround[1][1]),
              rz = static_cast<float>(info.dGround[1][2]);
  const float q[4][3] = {{fx - kSkyMargin, fy, -fz},
                         {rx + kSkyMargin, ry, -rz},
                         {rx + kSkyMargin, ry + kSkyHeight, -rz},
                         {fx - kSkyMargin, fy + kSkyHeight, -fz}};
  std::memcpy(quad, q, sizeof q);
}

int GRE_DrawSkyES(const GRECOLOR* color, int texId, const MatrixInfo* info) {
  if (color == nullptr || info == nullptr) return 0;
  float quad[4][3];
  GreSkyQuad(*info, quad);
  static const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // Drops errors left by earlier calls, so the result at the end speaks for this draw.
  GreClearErrors();
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  const GLuint tex = GetTexFronID(texId);
  GreColor(*color, 1.0f);
  // Needed by the untextured branch; GreTexturedQuad sets the pointer again for itself.
  glVertexPointer(3, GL_FLOAT, 0, quad);
  if (tex != 0) {
    glEnable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, tex);
    SurfTexParams(GL_NEAREST_MIPMAP_NEAREST);
    GreTexturedQuad(quad, uv);
    glDisable(GL_TEXTURE_2D);
  } else {
    glDisable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);
  }
  return glGetError() == GL_NO_ERROR ? 1 : 0;
}

int GRE_DrawGroundES(const GRECOLOR* color, int texId, const MatrixInfo* info) {
  if (color == nullptr || info == nullptr) return 0;
  // Rows 0 and 1 are the corners the sky stands on. Walking round the edge in this order keeps the
  // triangle fan from crossing itself, which 0, 1, 2, 3 would not.
  static const int order[4] = {2, 3, 1, 0};  // near-left, near-right, far-right, far-left
  float quad[4][3], uv[4][2];
  for (int i = 0; i < 4; ++i) {
    const double* g = info->dGround[order[i]];
    quad[i][0] = static_cast<float>(g[0]);
    quad[i][1] = static_cast<float>(g[1]);
    quad[i][2] = static_cast<float>(-g[2]);
    // The coordinate follows the position, not the corner number, so the pattern keeps its scale
    // whatever the size of the quad: it repeats every 32 units, and x = 64 gives 2.
    uv[i][0] = 2 * quad[i][0] / 64;
    uv[i][1] = 2 * quad[i][2] / 64;
  }
  GreClearErrors();
  glFrontFace(GL_CCW);
  // With the depth test off GL doesn't write depth either, so the ground can't hide anything drawn
  // after it.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  const GLuint tex = GetTexFronID(texId);
  GreColor(*color, 1.0f);
  glVertexPointer(3, GL_FLOAT, 0, quad);
  glEnableClientState(GL_VERTEX_ARRAY);
  if (tex != 0) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, tex);
    SurfTexParams(GL_NEAREST_MIPMAP_NEAREST);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, uv);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
  } else {
    glDisable(GL_TEXTURE_2D);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  return glGetError() == GL_NO_ERROR ? 1 : 0;
}

void GRE_DrawAreaES(const BlockAreaObj* area, const GRECOLOR* color, int texId, int unit) {
  // The unit only scales the texture here and never divides, so 0 needs no check, unlike for
  // buildings and belts.
  if (color == nullptr || !SurfUsable(area)) return;
  SurfFillVertices(*area);
  SurfFillRoofUV(*area, unit);
  if (!SurfFillIndices(*area)) return;
  GreColor(*color, color->a / 255.0f);
  // Areas neither test nor write depth, so where they overlap the one drawn later wins. With
  // blending off the colour's alpha doesn't make them translucent.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  const GLuint tex = GetTexFronID(texId);
  if (tex != 0) {
    glEnable(GL_TEXTURE_2D);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    glTexCoordPointer(2, GL_FLOAT, 0, g_pTmpUVArr);
  }
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, g_pTmpPntArr);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(area->lTriNum * 3), GL_UNSIGNED_SHORT,
                 g_pTmpPntIdxArr);
  glDisableClientState(GL_VERTEX_ARRAY);
  if (tex != 0) {
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
  }
}

// Returns 0 once the area has been handed on for drawing, 1 for a null area or null points, 4 for
// a point count out of range, 2 without a colour, and 5 when triangulation or memory fails. The
// count is checked first because it sizes the copy into the stack array.
int GRE_Area25D(BlockAreaObj* area, const GRECOLOR* color, int texId) {
  if (area == nullptr) return 1;
  if (area->lPtNum < 1 || area->lPtNum > kGreArea25DPoints) return 4;
  // The area is drawn in its colour: without one there is nothing to draw with.
  if (color == nullptr) return 2;
  if (area->pPoints == nullptr) return 1;
  GROUNDPOINT pts[kGreArea25DPoints];
  // The triangulation gets its own copy, so the record's points stay as they are for the drawing
  // below.
  std::memcpy(pts, area->pPoints, static_cast<size_t>(area->lPtNum) * sizeof(GROUNDPOINT));
  TRIANGLEIDX* tris = nullptr;
  int count = 0;
  if (ZORN_triangulate(pts, area->lPtNum, &tris, &count) != 1 || count < 1) {
    std::free(tris);
    return 5;
  }
  auto* list =
      static_cast<uint16_t(*)[4]>(std::malloc(static_cast<size_t>(count) * sizeof(uint16_t[4])));
  if (list == nullptr) {
    std::free(tris);
    return 5;
  }
  // Repacks the triangles into the four-value rows that pTri points to. SurfFillIndices reads only
  // the first three values.
  for (int t = 0; t < count; ++t) {
    list[t][0] = static_cast<uint16_t>(tris[t].a);
    list[t][1] = static_cast<uint16_t>(tris[t].b);
    list[t][2] = static_cast<uint16_t>(tris[t].c);
    list[t][3] = 0;
  }
  std::free(tris);
  area->lTriNum = static_cast<uint32_t>(count);
  area->pTri = list;
  GRE_DrawAreaES(area, color, texId, g_Nv3d.lUnitY10);
  // The list can go at once, because GRE_DrawAreaES has copied the indices to the scratch array.
  // Clearing the record's fields afterwards keeps it from pointing to freed memory; after a return
  // of 0 pTri is null whatever it held before.
  std::free(list);
  area->lTriNum = 0;
  area->pTri = nullptr;
  return 0;
}

int GRE_DrawBuildingES(const BlockAreaObj* building, const BUILDSTYLE* style, int unit) {
  if (style == nullptr) return 0;
  return style->lTextured != 0 ? DrawBuildingWithTexES(building, style, unit)
                               : DrawBuildingWithoutTexES(building, style, unit);
}

int DrawBuildingWithoutTexES(const BlockAreaObj* b, const BUILDSTYLE* style, int unit) {
  if (style == nullptr || !SurfUsable(b) || b->lFloors < 1 || unit == 0) return 0;
  // Checked here because the unit and the floor count are both divisors below.
  if (!SurfFillIndices(*b)) return 0;
  const int n = b->lPtNum, f = std::min<int>(b->lFloors, kGreMaxFloors);
  const float h = GreBuildingHeight(f, unit, false, false).fTotal;
  const float a = style->lAlpha / 255.0f;
  SurfAlphaBlend(style->lAlpha);
  SurfFillVertices(*b);
  glFrontFace(GL_CW);
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glEnableClientState(GL_VERTEX_ARRAY);
  float q[4][3];
  // GL reads client arrays when a draw is issued, so one pointer serves every wall while q is
  // refilled between draws. The same holds for the line buffer further down.
  glVertexPointer(3, GL_FLOAT, 0, q);
  GreColor(style->stWallColor, a);
  // Edges run from each point to the next and none joins the last point to the first, so a closed
  // building needs its first point repeated at the end.
  for (int i = 0; i + 1 < n; ++i) {
    SurfWallQuad(q, i, 0.0f, h);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  // Smoothed lines put their edge coverage into alpha, which shows only with blending on, even for
  // an opaque building. The style's own blend setting is restored before the roof.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_LINE_SMOOTH);
  glLineWidth(1.5f);
  glHint(GL_LINE_SMOOTH_HINT, GL_DONT_CARE);
  GreColor(style->stEdgeColor, 1.0f);
  glEnableClientState(GL_VERTEX_ARRAY);
  // An edge's vertical line, then its floor lines in one call.
  float l[2 * (kGreMaxFloors + 1)][3];
  glVertexPointer(3, GL_FLOAT, 0, l);
  // For 3 floors at unit 10, h is 180 and the step 60, giving lines at 0, 60, 120 and 180: f + 1
  // lines, or 2 * (f + 1) vertices. The cap on f keeps this within the buffer.
  const float step = h / static_cast<float>(f);
  for (int i = 0; i + 1 < n; ++i) {
    const float* p = g_pTmpPntArr + i * 3;
    const float* p1 = p + 3;
    const float vert[2][3] = {{p[0], 0.0f, p[2]}, {p[0], h, p[2]}};
    std::memcpy(l, vert, sizeof vert);
    glDrawArrays(GL_LINES, 0, 2);
    float y = 0.0f;
    for (int k = 0; k <= f; ++k, y += step) {
      const float edge[2][3] = {{p[0], y, p[2] + 5}, {p1[0], y, p1[2] + 5}};
      std::memcpy(l[2 * k], edge, sizeof edge);
    }
    glDrawArrays(GL_LINES, 0, 2 * (f + 1));
  }
  // The loop draws the vertical line at the start of each edge, so the last point still lacks one.
  const float* last = g_pTmpPntArr + (n - 1) * 3;
  const float lastLine[2][3] = {{last[0], 0.0f, last[2]}, {last[0], h, last[2]}};
  std::memcpy(l, lastLine, sizeof lastLine);
  glDrawArrays(GL_LINES, 0, 2);
  SurfAlphaBlend(style->lAlpha);
  // The roof is drawn from both sides, so it shows whichever way its triangles wind.
  glDisable(GL_CULL_FACE);
  for (int i = 0; i < n; ++i) g_pTmpPntArr[i * 3 + 1] = h;
  GreColor(style->stRoofColor, a);
  glVertexPointer(3, GL_FLOAT, 0, g_pTmpPntArr);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b->lTriNum * 3), GL_UNSIGNED_SHORT,
                 g_pTmpPntIdxArr);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  return 1;
}

int DrawBuildingWithTexES(const BlockAreaObj* b, const BUILDSTYLE* style, int unit) {
  if (style == nullptr || !SurfUsable(b) || b->lFloors < 1 || unit == 0) return 0;
  if (!SurfFillIndices(*b)) return 0;
  const int n = b->lPtNum, f = std::min<int>(b->lFloors, kGreMaxFloors);
  const float a = style->lAlpha / 255.0f;
  SurfFillVertices(*b);
  glFrontFace(GL_CW);
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_TEXTURE_2D);
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  SurfAlphaBlend(style->lAlpha);
  float q[4][3], uv[4][2];
  glVertexPointer(3, GL_FLOAT, 0, q);
  glTexCoordPointer(2, GL_FLOAT, 0, uv);
  glColor4f(0.5f, 0.5f, 0.5f, a);
  const GreBuildingHeights hh = GreBuildingHeight(f, unit, true, style->lGroundFloor != 0);
  // Refills the array GL already points to, in the corner order of SurfWallQuad.
  auto setUV = [&](float u, float v) {
    const float t[4][2] = {{0, 0}, {u, 0}, {u, v}, {0, v}};
    std::memcpy(uv, t, sizeof t);
  };
  if (style->lGroundFloor == 0) {
    glBindTexture(GL_TEXTURE_2D, GetTexFronID(style->lWallTexId));
    // The wall image covers two floors, rounded up to whole repeats: 3 floors give 2.
    const float v = std::ceil(f * 0.5f);
    for (int i = 0; i + 1 < n; ++i) {
      const float u = GreWallRepeat(b->pPoints[i + 1].x - b->pPoints[i].x,
                                    b->pPoints[i + 1].z - b->pPoints[i].z, unit);
      setUV(u, v);
      SurfWallQuad(q, i, 0.0f, hh.fTotal);
      glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    }
  } else {
    // The extra half floor counts here too: 3 floors give ceil(1.75) = 2 repeats. With a single
    // floor at unit 10 total and ground are both 90, so the upper quad has no height.
    const float v2 = static_cast<float>(std::ceil((f + 0.5) * 0.5));
    for (int i = 0; i + 1 < n; ++i) {
      const float u = GreWallRepeat(b->pPoints[i + 1].x - b->pPoints[i].x,
                                    b->pPoints[i + 1].z - b->pPoints[i].z, unit);
      // Both parts of the wall use two thirds of the usual repeat, so 1.5 becomes 1.0 and the
      // images come out wider.
      const float u2 = (u + u) / 3;
      setUV(u2, 1.0f);
      SurfWallQuad(q, i, 0.0f, hh.fGround);
      glBindTexture(GL_TEXTURE_2D, GetTexFronID(style->lGroundTexId));
      glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
      setUV(u2, v2);
      SurfWallQuad(q, i, hh.fGround, hh.fTotal);
      glBindTexture(GL_TEXTURE_2D, GetTexFronID(style->lWallTexId));
      glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    }
  }
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisable(GL_CULL_FACE);
  // The roof helper switches the arrays on again and leaves them and texturing on, hence the
  // second round of disabling after it.
  SurfTexturedRoof(*b, *style, unit, hh.fTotal);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  return 1;
}

int GRE_DrawIsolationBeltES(const BlockAreaObj* belt, const BUILDSTYLE* style, int unit) {
  if (style == nullptr || !SurfUsable(belt) || unit == 0) return 0;
  if (!SurfFillIndices(*belt)) return 0;
  const int n = belt->lPtNum;
  // A belt has a fixed height without floors, 10 at unit 10, and its image is stretched once over
  // that height.
  const float h = 100.0f / static_cast<float>(unit);
  const float a = style->lAlpha / 255.0f;
  SurfFillVertices(*belt);
  GreClearErrors();
  glFrontFace(GL_CW);
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_TEXTURE_2D);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  SurfAlphaBlend(style->lAlpha);
  glBindTexture(GL_TEXTURE_2D, GetTexFronID(style->lWallTexId));
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glEnableClientState(GL_VERTEX_ARRAY);
  float q[4][3], uv[4][2];
  glVertexPointer(3, GL_FLOAT, 0, q);
  glTexCoordPointer(2, GL_FLOAT, 0, uv);
  glColor4f(0.5f, 0.5f, 0.5f, a);
  for (int i = 0; i + 1 < n; ++i) {
    const float u = GreWallRepeat(belt->pPoints[i + 1].x - belt->pPoints[i].x,
                                  belt->pPoints[i + 1].z - belt->pPoints[i].z, unit);
    const float t[4][2] = {{0, 0}, {u, 0}, {u, 1}, {0, 1}};
    std::memcpy(uv, t, sizeof t);
    SurfWallQuad(q, i, 0.0f, h);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisable(GL_CULL_FACE);
  SurfTexturedRoof(*belt, *style, unit, h);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  return glGetError() == GL_NO_ERROR ? 1 : 0;
}
