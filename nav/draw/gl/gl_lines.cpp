// Ribbons with round or square joins, the join circle, block lines, fences and piers.
#include <GLES/gl.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "gl_state.h"

namespace {
// Draws wide lines, fences and piers from client-side vertex arrays. Block line points are first
// turned to (-x, y, -z), while the ribbon functions draw their GROUNDPOINTF points as given.
// GRE_PolyLineRE3D picks one of two ribbon styles; both get a flat quad per segment from
// GRE_CalculateLineVertex3D and cover the joints with a circle or a textured square. The joint
// helpers change texturing, blending and vertex array state, so the ribbon loops set what they
// need again after a joint. Fences and piers take block lines of type 'D' and 'E' and build their
// shapes point by point.
constexpr double kTan30 = 0.5773502691896257;

// Tests the turned z, the negated value that LineConvert stores; inside the range, fence posts and
// pier rails get thicker lines.
bool LineNearDepth(double z) { return z > -140 && z < 65535; }

// A block line's points as doubles at (-x, y, -z); false when the line is too long for `cap`.
bool LineConvert(const BlockWorldLine& l, GROUNDPOINTF* out, int cap) {
  // A single point passes here, which is enough for a pier; the ribbons turn it down later in
  // LineCheck.
  if (l.pPoints == nullptr || l.lPtNum < 1 || l.lPtNum > cap) return false;
  for (int i = 0; i < l.lPtNum; ++i) {
    out[i].x = -static_cast<double>(l.pPoints[i].x);
    out[i].y = l.pPoints[i].y;
    out[i].z = -static_cast<double>(l.pPoints[i].z);
  }
  return true;
}

// The caller must have GL_VERTEX_ARRAY enabled. Afterwards the vertex pointer still refers to the
// local array, so the next draw has to set its own pointer.
void LineSegment(float x0, float y0, float z0, float x1, float y1, float z1) {
  const float v[2][3] = {{x0, y0, z0}, {x1, y1, z1}};
  glVertexPointer(3, GL_FLOAT, 0, v);
  glDrawArrays(GL_LINES, 0, 2);
}

// Scales the unit circle to radius h at ground height. DrawCircle returns with blending and
// texturing off and the vertex pointer on the circle, which callers must allow for.
void LineCircleAt(double x, double z, float h) {
  glPushMatrix();
  glTranslatef(static_cast<float>(x), 0.0f, static_cast<float>(z));
  glScalef(h, 0.0f, h);
  DrawCircle();
  glPopMatrix();
}

void LineSquareAt(double x, double z, float s) {
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glTranslatef(static_cast<float>(x), 0.0f, static_cast<float>(z));
  DrawSquare(s);
  glPopMatrix();
}

// GL_MODULATE multiplies the texture by the current colour, which is how the ribbon gets its tint.
// Texturing and blending stay on until the caller turns them off.
void LineTexSetup() {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, g_LineTex);
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

int LineCheck(const GROUNDPOINTF* p, int n, float width) {
  if (p == nullptr) return 1;
  if (n < 2) return 2;
  // Written as a negation so that a NaN width is refused too.
  if (!(width > 0)) return 3;
  return 0;
}
}  // namespace

// Draws the unit circle in the current colour and matrix: a blended rim line first, then the
// opaque fan over it. It returns 0 also when GRE_RInit has not built the circle, so the result
// does not tell whether anything was drawn. The vertex array is left enabled.
int DrawCircle(void) {
  if (m_pCircleVertex == nullptr) return 0;
  glLineWidth(1.0f);
  glDisable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, m_pCircleVertex);
  glDrawArrays(GL_LINE_LOOP, 1, 48);
  glDisable(GL_BLEND);
  glDrawArrays(GL_TRIANGLE_FAN, 0, kCircleVertices);
  return 0;
}

// Gives the four ground corners of a segment in the order p0 + n, p0 - n, p1 - n, p1 + n, which a
// triangle fan can fill; n is half the width long and at right angles to the segment. From (0, 0)
// to (10, 10) with width 2 the slope is 1 and n is (-0.707, 0.707), so the third corner is
// (10.707, 9.293). The points' y is not used.
int GRE_CalculateLineVertex3D(const GROUNDPOINTF* p0, const GROUNDPOINTF* p1, float width,
                              float* quad) {
  if (p0 == nullptr || p1 == nullptr || quad == nullptr) return 1;
  const float h = width / 2;
  double nx, nz;
  // Two equal points land here as well, which keeps them from the division below and gives a quad
  // without area.
  if (p0->z == p1->z) {
    nx = 0;
    nz = h;
  } else if (p0->x == p1->x) {
    nx = -h;
    nz = 0;
  } else {
    // Slopes beyond the float range are held at its end (their corners are those of a vertical).
    const double slope = std::clamp((p1->z - p0->z) / (p1->x - p0->x),
                                    -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX));
    const float k = static_cast<float>(slope);
    const double a = std::atan(static_cast<double>(k));
    // Sine and cosine are taken as magnitudes, and the slope decides the signs of n. Both falling
    // cases are at right angles to the line and differ in which side comes first: slope -0.5 gives
    // (0.447, 0.894) times h, slope -2 gives (-0.894, -0.447) times h.
    const double s = std::fabs(h * std::sin(a)), c = std::fabs(h * std::cos(a));
    if (k > 0) {
      nx = -s;
      nz = c;
    } else if (k >= -1) {
      nx = s;
      nz = c;
    } else {
      nx = -s;
      nz = -c;
    }
  }
  const double corners[4][2] = {{p0->x + nx, p0->z + nz},
                                {p0->x - nx, p0->z - nz},
                                {p1->x - nx, p1->z - nz},
                                {p1->x + nx, p1->z + nz}};
  for (int i = 0; i < 4; ++i) {
    quad[i * 3 + 0] = static_cast<float>(corners[i][0]);
    quad[i * 3 + 1] = 0.0f;
    quad[i * 3 + 2] = static_cast<float>(corners[i][1]);
  }
  return 0;
}

// Mode 1 gives the plain ribbon, 0 and 2 the textured one; another value draws nothing and returns
// -1. The ribbon's own error codes are passed on.
int GRE_PolyLineRE3D(const GROUNDPOINTF* points, int n, float width, uint32_t color, int mode) {
  if (mode == 1) return GRE_PolyLineRE3D_HardAA(points, n, width, color);
  if (mode == 0 || mode == 2) return GRE_PolyLineRE3D_TexAA(points, n, width, color);
  return -1;
}

// Puts a circle at every point and a quad on every segment, so n points give n circles and n - 1
// quads. The circles fill the wedge that two quads leave open at a bend, and they round the ends.
// The colour is set once before the loop, since DrawCircle does not change it.
int GRE_PolyLineRE3D_HardAA(const GROUNDPOINTF* p, int n, float width, uint32_t color) {
  if (const int r = LineCheck(p, n, width); r != 0) return r;
  const float h = width / 2;
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_LINE_SMOOTH);
  glLineWidth(1.0f);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  GreColorWord(color);
  float quad[12];
  for (int k = 0; k + 1 < n; ++k) {
    GRE_CalculateLineVertex3D(&p[k], &p[k + 1], width, quad);
    LineCircleAt(p[k].x, p[k].z, h);
    if (k + 2 == n) LineCircleAt(p[k + 1].x, p[k + 1].z, h);
    glEnableClientState(GL_VERTEX_ARRAY);
    // Needed for each segment, since DrawCircle has just pointed the array at the circle.
    glVertexPointer(3, GL_FLOAT, 0, quad);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Runs a blended, smoothed line round the opaque quad to soften its edges.
    glDrawArrays(GL_LINE_LOOP, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_BLEND);
  }
  return 0;
}

// The quad is built at twice the asked width, so a width of 5 reaches 5 to each side of the line.
// Textured squares take the place of the circles at the joints.
int GRE_PolyLineRE3D_TexAA(const GROUNDPOINTF* p, int n, float width, uint32_t color) {
  if (const int r = LineCheck(p, n, width); r != 0) return r;
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  GreColorWord(color);
  const float w2 = width + width;
  // t stays at 0.75 while s runs from 0.625 on one edge to 0.125 on the other, so the texture
  // varies across the ribbon and is constant along it.
  static const float uv[4][2] = {
      {0.625f, 0.75f}, {0.125f, 0.75f}, {0.125f, 0.75f}, {0.625f, 0.75f}};
  float quad[12];
  for (int k = 0; k + 1 < n; ++k) {
    GRE_CalculateLineVertex3D(&p[k], &p[k + 1], w2, quad);
    LineSquareAt(p[k].x, p[k].z, w2);
    if (k + 2 == n) LineSquareAt(p[k + 1].x, p[k + 1].z, w2);
    // DrawSquare ends with texturing and blending off, so both are switched on again before the
    // quad.
    LineTexSetup();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, quad);
    glTexCoordPointer(2, GL_FLOAT, 0, uv);
    GreColorWord(color);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
  }
  return 0;
}

// Half the side is s / 3.5: a ribbon of width 7 passes 14 and gets a square from -4 to 4. The two
// halves have the same texture coordinates on their shared edge at x = 0, so no seam shows, and
// the right half mirrors the left, with t going from 0.5 in the middle to 0.2 at both outer edges.
void DrawSquare(float s) {
  const float q = s / 3.5f;
  const float left[4][3] = {{-q, 0, -q}, {0, 0, -q}, {0, 0, q}, {-q, 0, q}};
  const float right[4][3] = {{0, 0, -q}, {q, 0, -q}, {q, 0, q}, {0, 0, q}};
  static const float uvLeft[4][2] = {{0.25f, 0.2f}, {0.25f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.2f}};
  static const float uvRight[4][2] = {{0.25f, 0.5f}, {0.25f, 0.2f}, {0.5f, 0.2f}, {0.5f, 0.5f}};
  LineTexSetup();
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  GreTexturedQuad(left, uvLeft);
  GreTexturedQuad(right, uvRight);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
}

int GRE_PolyLineWithBorderRE3D(WorldLineObj* lines, int count, const GRECOLOR* borderColor,
                               const GRECOLOR* innerColor) {
  if (lines == nullptr) return 1;
  if (count < 1) return 2;
  if (borderColor == nullptr || innerColor == nullptr) return 1;
  // Turns the caller's points to (-x, -z) in place, and they stay so on return. This is done once,
  // before the first draw, because both drawing passes read the same points.
  for (int i = 0; i < count; ++i) {
    for (int k = 0; lines[i].pPoints != nullptr && k < lines[i].nCount; ++k) {
      lines[i].pPoints[k].x = -lines[i].pPoints[k].x;
      lines[i].pPoints[k].z = -lines[i].pPoints[k].z;
    }
  }
  // Packs a colour as 0x00RRGGBB, so (255, 128, 0) becomes 0xFF8000.
  auto word = [](const GRECOLOR& c) {
    return (static_cast<uint32_t>(c.r) << 16) | (static_cast<uint32_t>(c.g) << 8) | c.b;
  };
  // All borders go down before the inner ribbons, so where lines cross, the border of one cannot
  // cover the inner colour of another. The widths leave (18.6 - 15.0) / 2 = 1.8 of border on each
  // side. A line that HardAA refuses is passed over, as its result is dropped.
  for (int i = 0; i < count; ++i)
    GRE_PolyLineRE3D_HardAA(lines[i].pPoints, lines[i].nCount, 18.6f, word(*borderColor));
  for (int i = 0; i < count; ++i)
    GRE_PolyLineRE3D_HardAA(lines[i].pPoints, lines[i].nCount, 15.0f, word(*innerColor));
  return 0;
}

// The converted points lie on the stack, so raising kGreMaxPoints raises this function's stack
// use. A width of 0 gets past the check here and is refused by LineCheck; the return value is
// still 0.
int GRE_DrawLine25ES(const BlockWorldLine* line, float width, const GRECOLOR* color) {
  if (line == nullptr || color == nullptr) return 0;
  if (width < 0) return 3;
  GROUNDPOINTF pts[kGreMaxPoints];
  // Lines longer than the local array are skipped.
  if (!LineConvert(*line, pts, kGreMaxPoints)) return 0;
  uint32_t word;
  std::memcpy(&word, color, sizeof word);
  GRE_PolyLineRE3D_TexAA(pts, line->lPtNum, width, word);
  return 0;
}

// Draws a GL line strip whose width is in pixels, unlike the ribbons, which are sized in world
// units. Types 'D' and 'E' are left to the fence and pier functions. Past the checks it returns 1,
// even for fewer than two points, when nothing is drawn.
int GRE_DrawLineES(const BlockWorldLine* line, float width, const GRECOLOR* color) {
  if (line == nullptr || line->pPoints == nullptr || line->lPtNum > kGreMaxPoints) return 0;
  if (line->cType == 'D' || line->cType == 'E') return 0;
  // The array comes from GRE_InitGLES and has room for kGreMaxPoints points, which is why longer
  // lines are turned away above.
  if (g_pTmpPntArr == nullptr) return 0;
  if (width < 0) width = 1.0f;
  for (int i = 0; i < line->lPtNum; ++i) {
    g_pTmpPntArr[i * 3 + 0] = static_cast<float>(-static_cast<double>(line->pPoints[i].x));
    g_pTmpPntArr[i * 3 + 1] = static_cast<float>(line->pPoints[i].y);
    g_pTmpPntArr[i * 3 + 2] = static_cast<float>(-static_cast<double>(line->pPoints[i].z));
  }
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, g_pTmpPntArr);
  glLineWidth(width);
  // Without a colour, the line takes whatever GL colour is current.
  if (color != nullptr) GreColor(*color, 1.0f);
  // The line is drawn as a strip in its colour and width.
  if (line->lPtNum >= 2) glDrawArrays(GL_LINE_STRIP, 0, line->lPtNum);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisable(GL_BLEND);
  return 1;
}

// Walks each 'D' line from its last point to its first. Every third point gets a post and the
// others a picket, and two rails, at the picket's foot and top, join each point to the one handled
// before it.
int GRE_IsolationFence(const BlockWorldLine* lines, int count, float height,
                       const GRECOLOR* postColor, const GRECOLOR* picketColor) {
  if (lines == nullptr) return 1;
  if (count < 2) return 2;
  if (!(height > 0)) return 3;
  if (postColor == nullptr || picketColor == nullptr) return 1;
  // With height 12, q is 3 and t is 17: posts run from the point up to 17, while pickets and rails
  // lie between 3 and 15 above it.
  const double h = height, q = h / 4, t = h + h / 4 + h / 6;
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_LINE_SMOOTH);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glEnableClientState(GL_VERTEX_ARRAY);
  GROUNDPOINTF pts[kGreWorkPoints];
  for (int l = 0; l < count; ++l) {
    // Fence lines longer than the work array are skipped.
    if (lines[l].cType != 'D' || !LineConvert(lines[l], pts, kGreWorkPoints)) continue;
    // Rail ends of the point handled before. They hold nothing useful at i = 0, hence the i > 0
    // test before the rails.
    GROUNDPOINTF prevA{}, prevB{};
    for (int i = 0, k = lines[l].lPtNum - 1; k >= 0; --k, ++i) {
      const GROUNDPOINTF& p = pts[k];
      const GROUNDPOINTF a{p.x, p.y + q, p.z}, b{p.x, p.y + q + h, p.z};
      if (i % 3 == 0) {
        GreColor(*postColor, 1.0f);
        glLineWidth(LineNearDepth(p.z) ? 4.0f : 1.0f);
        LineSegment(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z),
                    static_cast<float>(p.x), static_cast<float>(p.y + t), static_cast<float>(p.z));
        // Brings the width back for the rails that follow; the first point has none, so its width
        // can stay.
        if (i > 0) glLineWidth(1.0f);
      } else {
        GreColor(*picketColor, 1.0f);
        glLineWidth(1.0f);
        LineSegment(static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(a.z),
                    static_cast<float>(b.x), static_cast<float>(b.y), static_cast<float>(b.z));
        // The rails take the post colour, also after a picket.
        GreColor(*postColor, 1.0f);
      }
      if (i > 0) {
        LineSegment(static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(a.z),
                    static_cast<float>(prevA.x), static_cast<float>(prevA.y),
                    static_cast<float>(prevA.z));
        LineSegment(static_cast<float>(b.x), static_cast<float>(b.y), static_cast<float>(b.z),
                    static_cast<float>(prevB.x), static_cast<float>(prevB.y),
                    static_cast<float>(prevB.z));
      }
      prevA = a;
      prevB = b;
    }
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  return 0;
}

// Puts a pier at each point of the 'E' lines, standing at ground height whatever the point's y. A
// style other than 0 gives a disc on a column in the caller's colours. Style 0 gives a red and
// white triangle and ignores both colours, which may then be null.
int GRE_IsolationPier(const BlockWorldLine* lines, int count, float height, int style,
                      const GRECOLOR* capColor, const GRECOLOR* columnColor) {
  if (lines == nullptr) return 1;
  if (count < 1) return 2;
  if (!(height > 0)) return 3;
  if (style != 0 && (capColor == nullptr || columnColor == nullptr)) return 4;
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_LINE_SMOOTH);
  glDisable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  const double h = height;
  GROUNDPOINTF pts[kGreWorkPoints];
  for (int l = 0; l < count; ++l) {
    if (lines[l].cType != 'E' || !LineConvert(lines[l], pts, kGreWorkPoints)) continue;
    if (style != 0) {
      const float g = static_cast<float>(h - 10);
      // Height 40 gives g = 30 and r = 30 * 0.577 = 17.3, which is both the disc's radius and half
      // the column's width.
      const float r = static_cast<float>(g * kTan30);
      for (int k = lines[l].lPtNum - 1; k >= 0; --k) {
        const float x = static_cast<float>(pts[k].x), z = static_cast<float>(pts[k].z);
        glPushMatrix();
        glTranslatef(x, g, z);
        // The circle lies flat in the xz plane; a quarter turn about x stands it upright.
        glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
        glScalef(r, 0.0f, r);
        GreColor(*capColor, 1.0f);
        DrawCircle();
        glPopMatrix();
        const float col[4][3] = {{x - r, g, z}, {x - r, 0, z}, {x + r, 0, z}, {x + r, g, z}};
        GreColor(*columnColor, 1.0f);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, col);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        glEnable(GL_BLEND);
        glLineWidth(1.0f);
        // The four corners read as two separate lines, the left and right sides of the column; its
        // top and bottom get no edge.
        glDrawArrays(GL_LINES, 0, 4);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisable(GL_BLEND);
      }
    } else {
      // Half the base of an equilateral triangle of height h: height 30 gives 17.3. At half
      // height, 15, the triangle is half as wide, 8.7 to each side, and there the red part ends
      // and the white one begins.
      const float w = static_cast<float>(h * kTan30);
      const float hf = static_cast<float>(h);
      glEnableClientState(GL_VERTEX_ARRAY);
      for (int i = 0, k = lines[l].lPtNum - 1; k >= 0; --k, ++i) {
        const float x = static_cast<float>(pts[k].x), z = static_cast<float>(pts[k].z);
        const float trap[4][3] = {
            {x - w / 2, hf / 2, z}, {x - w, 0, z}, {x + w, 0, z}, {x + w / 2, hf / 2, z}};
        glColor4f(1, 0, 0, 1);
        glVertexPointer(3, GL_FLOAT, 0, trap);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        const float top[3][3] = {{x - w / 2, hf / 2, z}, {x + w / 2, hf / 2, z}, {x, hf, z}};
        glColor4f(1, 1, 1, 1);
        glVertexPointer(3, GL_FLOAT, 0, top);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        if (i > 0) {
          glEnable(GL_BLEND);
          glLineWidth(LineNearDepth(pts[k].z) ? 2.0f : 1.0f);
          // Joins this pier at half height to the one drawn before, which has index k + 1 because
          // the loop counts down. The line keeps the white set for the top.
          LineSegment(static_cast<float>(pts[k + 1].x), hf / 2, static_cast<float>(pts[k + 1].z), x,
                      hf / 2, z);
        }
      }
      glDisableClientState(GL_VERTEX_ARRAY);
      glDisable(GL_BLEND);
    }
  }
  return 0;
}
