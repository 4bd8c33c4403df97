// Route path, turn arrows (chevrons or flat), billboard and bitmap marks, and the screen overlay.
#include <GLES/gl.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "gl_state.h"

namespace {
// Draws the route, its turn arrows, marks and a screen overlay, using the ribbon functions for
// paths and arrow shafts. Path and shaft points are turned in place by RouteNegate, so a function
// must keep track of whether it has turned them. GRE_Arrow2 turns shaft lines, samples them into
// the two arrays here and stands chevrons on the samples; when a line offers no usable sample, it
// turns the points back and hands the arrow to GRE_Arrow. Marks are textured quads, from a texture
// id or a bitmap. The overlay saves and restores the projection and the camera.
float m_stSamplePos[kGreMaxSamples][3];
// Heading in degrees of the sample at the same index in m_stSamplePos. The next sampling call
// overwrites both arrays, so a SAMPLELIST holds good until then.
float m_fSampleAngle[kGreMaxSamples];

// Unit chevron in the xy plane, 1 long and 1.2 high with its tip at (0.5, 0): the middle triangle
// is the head, the other two form the notched tail.
const float kChevronTris[9][3] = {{-0.5f, 0.6f, 0},  {0, 0, 0},     {0, 0.6f, 0},
                                  {0, 0.6f, 0},      {0, -0.6f, 0}, {0.5f, 0, 0},
                                  {-0.5f, -0.6f, 0}, {0, -0.6f, 0}, {0, 0, 0}};
// The first point comes again at the end, so that a line strip closes the shape.
const float kChevronOutline[7][3] = {{-0.5f, 0.6f, 0}, {0, 0, 0},    {-0.5f, -0.6f, 0},
                                     {0, -0.6f, 0},    {0.5f, 0, 0}, {0, 0.6f, 0},
                                     {-0.5f, 0.6f, 0}};
// Lies flat on the ground, 1 wide across x, with the tip 1.2 along +z.
const float kArrowHead[3][3] = {{0.5f, 0, 0}, {-0.5f, 0, 0}, {0, 0, 1.2f}};

// A second call undoes the first, which GRE_Arrow2 relies on to give points back.
void RouteNegate(WorldLineObj& l) {
  if (l.pPoints == nullptr) return;
  for (int k = 0; k < l.nCount; ++k) {
    l.pPoints[k].x = -l.pPoints[k].x;
    l.pPoints[k].z = -l.pPoints[k].z;
  }
}

// Moves each channel towards white by amount / 256 of the distance left: 100 with amount 135
// becomes 100 + 155 * 135 / 256 = 181. 255 stays 255, and amounts up to 256 cannot push a channel
// past it. The top byte comes out as 0xFF.
uint32_t RouteLighter(uint32_t c, int amount) {
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int v = static_cast<int>((c >> shift) & 0xFF);
    out |= static_cast<uint32_t>(v + (255 - v) * amount / 256) << shift;
  }
  return out;
}

uint32_t RouteWord(const GRECOLOR& c) {
  return (static_cast<uint32_t>(c.r) << 16) | (static_cast<uint32_t>(c.g) << 8) | c.b;
}

void RouteArrowStates() {
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_LINE_SMOOTH);
  glLineWidth(1.0f);
  glDisable(GL_BLEND);
  // The blend function is set although blending is off, so that the outline code can switch it on
  // with glEnable alone.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
}

// Shaft lines the chevron pass converts and samples.
bool RouteChevronLine(const WorldLineObj& l) {
  // GRE_Arrow2 uses this test both to turn lines and to turn them back; if the two differed, some
  // line would be left turned the wrong way.
  return l.cType != 0 && l.nCount >= 2 && l.pPoints != nullptr;
}

// A head at exactly (-20, -20, -20) makes GRE_Arrow leave the whole arrow out, shaft included.
bool RouteHeadOutside(const GuideArrow& a) {
  return a.dHeadX == -20.0 && a.dHeadY == -20.0 && a.dHeadZ == -20.0;
}

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
int TexSide(int v) {
  int p = 1;
  while (v != 1 && v != 3) {
    v /= 2;
    p *= 2;
  }
  return v == 1 ? p : 4 * p;
}
}  // namespace

// Grows with z: at size 1, z = -500 gives 20 and z = 2000 gives 20 * 1.6 = 32. It expects the
// mark's own z, before that is negated for drawing.
double GreMarkHalfSize(float size, double z) { return size * 20 * (1 + (z + 500) * 0.6 / 2500); }

// Turns the path's points in place and leaves them turned. All outer ribbons are drawn before the
// inner ones, which have 0.6 of the width, so that the outer ribbon of one line cannot cover the
// inner ribbon of another.
int GRE_PolyPathRE3D2(PATHOBJECT* path, float width, uint32_t outerColor, uint32_t innerColor,
                      int) {
  if (path == nullptr) return 4;
  if (!(width > 0)) return 3;
  const float inner = width * 0.6f;
  if (path->p3DLine == nullptr) return 0;
  for (int i = 0; i < path->l3DLineNum; ++i) RouteNegate(path->p3DLine[i]);
  for (int i = 0; i < path->l3DLineNum; ++i)
    GRE_PolyLineRE3D_TexAA(path->p3DLine[i].pPoints, path->p3DLine[i].nCount, width, outerColor);
  for (int i = 0; i < path->l3DLineNum; ++i)
    GRE_PolyLineRE3D_TexAA(path->p3DLine[i].pPoints, path->p3DLine[i].nCount, inner, innerColor);
  return 0;
}

// Lays three ribbons over one another for each line, lighter towards the middle: width 10 gives
// 10, 7 and 3. Lines are finished one at a time, so a later line covers an earlier one where they
// meet. The points stay turned on return.
int GRE_PolyPathRE3D(PATHOBJECT* path, float width, uint32_t color) {
  if (path == nullptr) return 4;
  if (!(width > 0)) return 3;
  if (path->p3DLine == nullptr) return 0;
  const uint32_t l70 = RouteLighter(color, 70), l135 = RouteLighter(color, 135);
  for (int i = 0; i < path->l3DLineNum; ++i) RouteNegate(path->p3DLine[i]);
  for (int i = 0; i < path->l3DLineNum; ++i) {
    const WorldLineObj& l = path->p3DLine[i];
    GRE_PolyLineRE3D_HardAA(l.pPoints, l.nCount, width, color);
    GRE_PolyLineRE3D_HardAA(l.pPoints, l.nCount, width * 0.7f, l70);
    GRE_PolyLineRE3D_HardAA(l.pPoints, l.nCount, width * 0.3f, l135);
  }
  return 0;
}

// Places samples at even steps along the points and gives each the heading of its segment. On
// slanted segments the step runs along the longer axis, not the true length: from (0, 0) to (30,
// 40) with spacing 10 the samples advance 10 in z and 7.5 in x, which is 12.5 on the ground. The
// count is 0 when all the points coincide.
int GRE_CalculateAveragePosGradient3D(const GROUNDPOINTF* points, int n, float spacing,
                                      SAMPLELIST* out) {
  if (points == nullptr) return 1;
  if (n < 2) return 2;
  if (!(spacing > 0)) return 3;
  if (out == nullptr) return 4;
  const float d = spacing;
  // Distance covered since the last sample. Starting at d makes t = 0, so the first sample falls
  // on the first point.
  float r = d;
  int count = 0;
  auto add = [&](double x, double z, float heading) {
    // Samples beyond the fixed arrays are dropped.
    if (count >= kGreMaxSamples) return;
    m_stSamplePos[count][0] = static_cast<float>(x);
    m_stSamplePos[count][1] = 0.0f;
    m_stSamplePos[count][2] = static_cast<float>(z);
    m_fSampleAngle[count] = heading;
    ++count;
  };
  for (int k = 0; k + 1 < n && count < kGreMaxSamples; ++k) {
    const GROUNDPOINTF& a = points[k];
    const GROUNDPOINTF& b = points[k + 1];
    const float dx = static_cast<float>(b.x - a.x), dz = static_cast<float>(b.z - a.z);
    float t = d - r;
    float len;
    bool fitted = false;
    if (dz == 0 || dx == 0) {
      const bool alongX = dz == 0;
      len = std::fabs(alongX ? dx : dz);
      // A repeated point adds no length, so r is carried on unchanged.
      if (len == 0) continue;
      const bool forward = (alongX ? dx : dz) > 0;
      // Headings count from +x at 0 to +z at 90.
      const float heading = alongX ? (forward ? 0.0f : 180.0f) : (forward ? 90.0f : 270.0f);
      for (; t <= len && count < kGreMaxSamples; t += d) {
        const double off = forward ? t : -t;
        add(alongX ? a.x + off : a.x, alongX ? a.z : a.z + off, heading);
        fitted = true;
      }
    } else {
      const float kk = dz / dx;
      const float ang = static_cast<float>(std::atan(kk) * 57.29578);
      if (std::fabs(dx) <= std::fabs(dz)) {
        len = std::fabs(dz);
        // atan covers -90 to 90, so half a turn is added when the segment runs towards -x; both
        // conditions that keep ang mean dx > 0. From (0, 0) to (-30, 40) ang is -53.1 and the
        // heading 126.9.
        const float heading = ((kk <= 0 && dz < 0) || (kk > 0 && dz >= 0)) ? ang : ang + 180;
        for (; t <= len && count < kGreMaxSamples; t += d) {
          const double z = dz < 0 ? a.z - t : a.z + t;
          // kk is at least 1 in size in this branch, so dividing by it cannot blow up; the flatter
          // branch below multiplies by it instead.
          add((z - a.z) / kk + a.x, z, heading);
          fitted = true;
        }
      } else {
        len = std::fabs(dx);
        const float heading = dx < 0 ? ang + 180 : ang;
        for (; t <= len && count < kGreMaxSamples; t += d) {
          const double x = dx < 0 ? a.x - t : a.x + t;
          add(x, (x - a.x) * kk + a.z, heading);
          fitted = true;
        }
      }
    }
    // t - d is the last sample's place on this segment. With spacing 10 and a length of 25,
    // samples lie at 0, 10 and 20 and r becomes 5, so the next segment starts at t = 5. A segment
    // too short for a sample adds its length to r.
    r = fitted ? len - (t - d) : r + len;
  }
  out->pPos = m_stSamplePos;
  out->pAngle = m_fSampleAngle;
  out->lCount = count;
  return 0;
}

// Stands chevrons along the shaft lines, in color1 and, for style 1, with an outline in color2.
// Lines shown as chevrons keep their turned points on return. Style 2 returns -100 before the
// other arguments are looked at.
int GRE_Arrow2(GuideArrow* arrows, int count, float spacing, float width, int style,
               const GRECOLOR* color1, const GRECOLOR* color2) {
  if (style == 2) return -100;
  if (arrows == nullptr) return 1;
  if (count < 1) return 4;
  if (!(spacing > 0) || !(width > 0)) return 3;
  if (color1 == nullptr || color2 == nullptr) return 1;
  const float d = spacing;
  RouteArrowStates();
  const int shown = count < 3 ? count : 3;
  // At most the first three arrows are drawn, the last of them first; with the depth test off,
  // arrow 0 ends up on top.
  for (int ai = shown - 1; ai >= 0; --ai) {
    GuideArrow& arrow = arrows[ai];
    if (arrow.pShaft == nullptr) continue;
    for (int li = arrow.lShaftNum - 1; li >= 0; --li) {
      WorldLineObj& line = arrow.pShaft[li];
      if (!RouteChevronLine(line)) continue;
      RouteNegate(line);
      SAMPLELIST s{};
      GRE_CalculateAveragePosGradient3D(line.pPoints, line.nCount, d, &s);
      if (s.lCount < 1) continue;
      const float* lastSample = s.pPos[s.lCount - 1];
      // Passes over a line whose last sample lies within three spacings of the origin on both
      // axes: with spacing 10, (20, 25) is left out and (20, 35) is not.
      if (std::fabs(lastSample[0]) < 3 * d && std::fabs(lastSample[2]) < 3 * d) continue;
      // Marks of the samples running across the view; at most kGreMaxMarks of them.
      int marks[kGreMaxMarks];
      int markCount = 0;
      for (int i = 0; i < s.lCount && markCount < kGreMaxMarks; ++i) {
        const float h = s.pAngle[i];
        // True for headings within 40 degrees of either z direction, in positive or negative form,
        // as the sampler yields values from -90 to 270: 90 and -60 are dropped, 0 and 180 are
        // kept.
        const bool intoView = (h > 50 && h < 130) || (h > 230 && h < 310) ||
                              (h > -130 && h < -50) || (h > -310 && h < -230);
        if (!intoView) marks[markCount++] = i;
      }
      if (markCount == 0) {
        // The whole arrow is drawn flat from its own points: every shaft line this pass has
        // converted so far goes back first, and the arrow's other lines are done with.
        for (int lj = li; lj < arrow.lShaftNum; ++lj) {
          if (RouteChevronLine(arrow.pShaft[lj])) RouteNegate(arrow.pShaft[lj]);
        }
        // GRE_Arrow turns the shaft points itself, so it must get them as the caller gave them.
        GRE_Arrow(&arrow, 1, width, 0, style, color1, color2);
        RouteArrowStates();
        break;
      }
      // Stops at 1, so the first mark gets no chevron and a line with a single mark shows none.
      for (int m = markCount - 1; m >= 1; --m) {
        const float* p = s.pPos[marks[m]];
        glPushMatrix();
        // With spacing 10 the chevron is 12 high around a centre 15 above the ground, so it spans
        // 9 to 21.
        glTranslatef(p[0], p[1] + 1.5f * d, p[2]);
        glRotatef(s.pAngle[marks[m]], 0.0f, 1.0f, 0.0f);
        glScalef(d, d, 1.0f);
        GreColor(*color1, 1.0f);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, kChevronTris);
        glDrawArrays(GL_TRIANGLES, 0, 9);
        if (style == 1) {
          glEnable(GL_BLEND);
          GreColor(*color2, 1.0f);
          glVertexPointer(3, GL_FLOAT, 0, kChevronOutline);
          glDrawArrays(GL_LINE_STRIP, 0, 7);
          glDisable(GL_BLEND);
        }
        glDisableClientState(GL_VERTEX_ARRAY);
        glPopMatrix();
      }
    }
  }
  return 0;
}

// Draws flat arrows in layers: for style 1 a wider shaft in color2, then the head, then the shaft
// in color1, which covers the outline where shaft and head meet. Shaft points of the arrows drawn
// stay turned after the call; an arrow without a shaft still gets its head.
int GRE_Arrow(GuideArrow* arrows, int count, float width, int tilt, int style,
              const GRECOLOR* color1, const GRECOLOR* color2) {
  if (style == 2) return -100;
  if (arrows == nullptr) return 1;
  if (count < 1) return 4;
  if (!(width > 0)) return 3;
  if (color1 == nullptr || color2 == nullptr) return 1;
  const float w = width, s = w * 0.3f;
  RouteArrowStates();
  const int shown = count < 3 ? count : 3;
  for (int ai = shown - 1; ai >= 0; --ai) {
    GuideArrow& arrow = arrows[ai];
    if (RouteHeadOutside(arrow)) continue;
    const bool shaft = arrow.pShaft != nullptr;
    if (style == 1 && shaft) {
      // Style 1 turns the points here because its outline already needs them; other styles do so
      // after the head, so either way they are turned once.
      for (int li = 0; li < arrow.lShaftNum; ++li) RouteNegate(arrow.pShaft[li]);
      for (int li = arrow.lShaftNum - 1; li >= 0; --li)
        GRE_PolyLineRE3D_HardAA(arrow.pShaft[li].pPoints, arrow.pShaft[li].nCount, s + 3.6f,
                                RouteWord(*color2));
    }
    GreColor(*color1, 1.0f);
    glPushMatrix();
    glTranslatef(static_cast<float>(-arrow.dHeadX), static_cast<float>(arrow.dHeadY),
                 static_cast<float>(-arrow.dHeadZ));
    // The head's tip points to +z, so heading 90 leaves it there and heading 0 turns it to +x, the
    // same convention as the sampler's.
    glRotatef(static_cast<float>(90 - arrow.lHeading), 0.0f, 1.0f, 0.0f);
    if (tilt != 0) glRotatef(static_cast<float>(tilt), 1.0f, 0.0f, 0.0f);
    glScalef(w, 1.0f, w);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, kArrowHead);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glEnable(GL_BLEND);
    if (style == 1) {
      GreColor(*color2, 1.0f);
      glLineWidth(1.0f);
    } else {
      glLineWidth(1.5f);
    }
    glDrawArrays(GL_LINE_LOOP, 0, 3);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_BLEND);
    glPopMatrix();
    if (style != 1 && shaft) {
      for (int li = 0; li < arrow.lShaftNum; ++li) RouteNegate(arrow.pShaft[li]);
    }
    if (shaft) {
      for (int li = arrow.lShaftNum - 1; li >= 0; --li)
        GRE_PolyLineRE3D_HardAA(arrow.pShaft[li].pPoints, arrow.pShaft[li].nCount, s,
                                RouteWord(*color1));
    }
  }
  return 0;
}

int GRE_DrawMarkES(const Point3DObject* mark, int texId, int, int depthTest, float size) {
  if (mark == nullptr) return 0;
  const float h = static_cast<float>(GreMarkHalfSize(size, mark->stPos.z));
  const float quad[4][3] = {{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}};
  static const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  glPushMatrix();
  glTranslatef(static_cast<float>(-static_cast<double>(mark->stPos.x)),
               static_cast<float>(mark->stPos.y),
               static_cast<float>(-static_cast<double>(mark->stPos.z)));
  // Takes back the tilt that GRE_BeginRend3DES gave the camera, so the square faces the viewer. It
  // needs the g_Nv3d of the running frame.
  glRotatef(static_cast<float>(-(g_Nv3d.dViewAngle * 90) / 64), 1.0f, 0.0f, 0.0f);
  GreMarkBlend(depthTest);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, GetTexFronID(texId));
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glColor4f(0, 0, 0, 1);
  GreTexturedQuad(quad, uv);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glPopMatrix();
  // An error left unread by earlier GL calls also makes this 0.
  return glGetError() == GL_NO_ERROR ? 1 : 0;
}

// Shows a BMP image on a square whose top left corner is at the mark. The buffer must be as long
// as its own size field says, since the checks are made against that field. Returns 1 for a
// missing argument, 2 for an image it cannot take and 3 for a bad size.
int GRE_Mark25D(const Point3DObject* mark, const uint8_t* bmp, float size, int depthTest) {
  if (mark == nullptr || bmp == nullptr) return 1;
  if (bmp[0] != 'B' || bmp[1] != 'M') return 2;
  const uint32_t fileSize = Le32(bmp + 2);
  // Every header field is read only once the image's own size shows it is there.
  if (fileSize < 54) return 2;
  const uint32_t dataOffset = Le32(bmp + 10);
  const int32_t width = static_cast<int32_t>(Le32(bmp + 18));
  const int32_t height = static_cast<int32_t>(Le32(bmp + 22));
  const int bits = bmp[28] | (bmp[29] << 8);
  if (bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return 2;
  if (width < 1 || height < 1) return 2;
  // Bytes per row, padded to a multiple of four: 10 pixels of 4 bits are 40 bits, and (40 + 31) /
  // 32 * 4 = 8. In 64 bits neither this nor its product with the height can overflow.
  const uint64_t stride = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
  // The offset is compared first, so that the subtraction cannot wrap below zero.
  if (dataOffset > fileSize || stride * static_cast<uint64_t>(height) > fileSize - dataOffset)
    return 2;
  if (!(size > 0)) return 3;
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (maxSize > 0 && (width > maxSize || height > maxSize)) return 2;
  uint8_t* rgba = nullptr;
  if (bits == 4) {
    if (dataOffset < 54 + 16 * 4) return 2;  // the palette lies between the headers and the data
    rgba = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(width) * height * 4));
    if (rgba == nullptr) return 2;
    const uint8_t* pal = bmp + 54;
    const uint8_t* data = bmp + dataOffset;
    auto index = [&](int x, int y) {
      // Two pixels share a byte, the left one in its high half.
      const uint8_t byte = data[static_cast<size_t>(y) * stride + x / 2];
      return (x % 2 == 0) ? byte >> 4 : byte & 15;
    };
    // With a positive height a BMP stores its rows bottom up, so the last stored row is the top
    // one and the key is the top left pixel. Pixels of that colour become transparent, even when
    // they reach it through another palette index.
    const uint8_t* key = pal + index(0, height - 1) * 4;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const uint8_t* c = pal + index(x, y) * 4;
        uint8_t* o = rgba + (static_cast<size_t>(y) * width + x) * 4;
        // Palette entries are stored as blue, green, red, while the texture wants red first.
        o[0] = c[2];
        o[1] = c[1];
        o[2] = c[0];
        o[3] = (c[0] == key[0] && c[1] == key[1] && c[2] == key[2]) ? 0 : 255;
      }
    }
  }
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  // GL's default minifying filter needs mipmaps, and none are supplied; without this call the
  // texture would count as incomplete.
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  std::free(rgba);
  const float x = static_cast<float>(-static_cast<double>(mark->stPos.x));
  const float y = static_cast<float>(mark->stPos.y);
  const float z = static_cast<float>(-static_cast<double>(mark->stPos.z));
  const float quad[4][3] = {{x, y, z}, {x, y - size, z}, {x + size, y - size, z}, {x + size, y, z}};
  // Row 0 of the data is the bottom of the picture, so t = 0 goes to the lower edge.
  static const float uv[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  glEnable(GL_TEXTURE_2D);
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  GreMarkBlend(depthTest);
  GreTexturedQuad(quad, uv);
  glDeleteTextures(1, &tex);
  return 0;
}

void GRE_DrawMarkOrthoES(void) {
  // The projection is replaced, not pushed: every frame start sets it again, so repeated calls
  // leave the projection stack as they found it.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
}

// Covers the screen with a picture that has two bytes per pixel in pixels and one in alpha, both
// sized by the screen set in GRE_InitGLES. Returns 1 for arguments it cannot use and -1 when
// memory runs out.
int GRE_DrawUIElements(const uint8_t* pixels, const uint8_t* alpha, int bitsPerPixel) {
  const int w = ES_screen_w, h = ES_screen_h;
  if (pixels == nullptr || alpha == nullptr || bitsPerPixel != 16 || w < 1 || h < 1) return 1;
  const int tw = TexSide(w), th = TexSide(h);
  auto* tex = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(tw) * th, 4));
  if (tex == nullptr) return -1;
  // Repeats the top bits in the low ones so that the full byte range is reached: 31 becomes 255,
  // 16 becomes 132 and 0 stays 0.
  auto e5 = [](unsigned x) { return static_cast<uint8_t>((x << 3) | (x >> 2)); };
  auto e6 = [](unsigned x) { return static_cast<uint8_t>((x << 2) | (x >> 4)); };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      const unsigned v =
          static_cast<unsigned>(pixels[i * 2]) | (static_cast<unsigned>(pixels[i * 2 + 1]) << 8);
      uint8_t* o = tex + (static_cast<size_t>(y) * tw + x) * 4;
      // The low five bits go to red and the high five to blue; the pixel was read low byte first.
      o[0] = e5(v & 31);
      o[1] = e6((v >> 5) & 63);
      o[2] = e5(v >> 11);
      o[3] = alpha[i];
    }
  }
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, tex);
  std::free(tex);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glMatrixMode(GL_PROJECTION);
  // The projection and, below, the camera are saved, so that world drawing can go on after the
  // overlay.
  glPushMatrix();
  glLoadIdentity();
  // Bottom is h and top is 0, so y runs downwards and row 0 of the picture lies at the top of the
  // screen.
  glOrthof(0, static_cast<float>(w), static_cast<float>(h), 0, 0, 1);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // Halfway into the depth range, where the orthographic projection shows it.
  glTranslatef(0, 0, -0.5f);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  const float su = fw / static_cast<float>(tw), sv = fh / static_cast<float>(th);
  // The screen as a fan of two triangles, each screen pixel on its texel.
  const float quad[4][3] = {{0, 0, 0}, {fw, 0, 0}, {fw, fh, 0}, {0, fh, 0}};
  const float uv[4][2] = {{0, 0}, {su, 0}, {su, sv}, {0, sv}};
  glEnable(GL_TEXTURE_2D);
  GreTexturedQuad(quad, uv);
  glDisable(GL_TEXTURE_2D);
  glPopMatrix();
  // A pop acts on the stack of the current matrix mode, so the mode is switched before the
  // projection is taken back, and then returned to modelview for later drawing.
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glDeleteTextures(1, &name);
  return 0;
}
