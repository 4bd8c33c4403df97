#include "map_frame.h"

#include <GLES/gl.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "map_fixture.h"
#include "map_objects.h"
#include "map_mesh_format.h"
#include "geometry.h"
#include "map_object.h"
#include "map_view_move.h"
#include "nav_fixture.h"
#include "pub_error.h"
#include "pub_startup.h"
#include "sys_param.h"

namespace kqnav::demo {

namespace {

namespace fx = kqnav::fixture;
namespace mf = kqnav::mesh;

// Data-offset bias of the sample roots' version text ("12.3...").
constexpr int32_t kSampleBias = 12;
// The labels' font (Debian's fonts-dejavu-core).
constexpr const char* kLabelFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

void SetColour(Rgb c) { glColor4f(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f); }

// Vertices at pixel centres.
std::vector<GLfloat> Vertices(const MAPPOINT* pts, int32_t n) {
  std::vector<GLfloat> v;
  v.reserve(2 * static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    v.push_back(static_cast<GLfloat>(pts[i].x) + 0.5f);
    v.push_back(static_cast<GLfloat>(pts[i].y) + 0.5f);
  }
  return v;
}

}  // namespace

Rgb AreaColour(int kind) {
  switch (kind) {
    case fx::kAreaWater:
      return {96, 160, 228};
    case fx::kAreaGreen:
      return {168, 214, 150};
    case fx::kAreaBuiltUp:
      return {222, 216, 206};
    default:
      return {232, 226, 200};
  }
}

Rgb LineColour(int kind) {
  switch (kind) {
    case 21:
      return {90, 90, 90};  // rail
    case 20:
      return {255, 255, 255};  // lanes and paths
    case 23:
      return {150, 150, 170};  // overview lines
    case fx::kRoadExpressway:
    case 24:
      return {236, 128, 40};
    default:
      return {250, 196, 60};
  }
}

float LineWidth(int kind) {
  switch (kind) {
    case 20:
      return 1.0f;
    case 21:
      return 2.0f;
    case fx::kRoadOneWay:
    case fx::kRoadMinor:
      return 2.0f;
    default:
      return 3.0f;
  }
}

SampleSpots Spots() {
  // Mesh of the sample centre: water in its north-west quarter at local (2000..6000, 2000..5000),
  // the main road 4 at local x 8000 from north to south.
  const int32_t west = mf::MeshWest(0, mf::ColumnOf(0, fx::kCentreLon));
  const int32_t north = mf::MeshNorth(0, mf::RowOf(0, fx::kCentreLat));
  const auto lon = [&](int x) { return west + mf::kUnitX[0] * x; };
  const auto lat = [&](int y) { return north - mf::kUnitY[0] * y; };
  return SampleSpots{lon(6000), lat(4000), lon(4000), lat(3000), lon(8000), lat(3500)};
}

void TownSpot(int32_t* lon, int32_t* lat) {
  // North-east of the first town's lake (level-0 local 21,500 / 11,800), south of its river.
  const int32_t west = mf::MeshWest(0, mf::ColumnOf(0, fx::kCentreLon));
  const int32_t north = mf::MeshNorth(0, mf::RowOf(0, fx::kCentreLat));
  *lon = west + mf::kUnitX[0] * 21500;
  *lat = north - mf::kUnitY[0] * 10000;
}

void TownStreetSpot(int32_t* lon, int32_t* lat) {
  // Street 9 (one way northward) and street 20 (one way westward) of the first town cross at
  // level-0 local (9,500, 18,450); the view centre lies a little south-east, in the block beside
  // them.
  const int32_t west = mf::MeshWest(0, mf::ColumnOf(0, fx::kCentreLon));
  const int32_t north = mf::MeshNorth(0, mf::RowOf(0, fx::kCentreLat));
  *lon = west + mf::kUnitX[0] * 9800;
  *lat = north - mf::kUnitY[0] * 18700;
}

bool StartSampleEngine(const std::string& base, int w, int h, int16_t scaleLevel, std::string* why,
                       MapKind kind) {
  fx::Roots roots;
  const bool town = kind != MapKind::kSample;
  if (!fx::WriteSampleRoots(base, &roots) ||
      !(town ? fx::WriteTownMap(roots.map, kSampleBias, kind == MapKind::kTown)
             : fx::WriteSampleMap(roots.map, kSampleBias))) {
    *why = "could not write the sample roots under " + base;
    return false;
  }
  if (PUB_Initialize(roots.map.c_str(), roots.poi.c_str(), roots.user.c_str()) != 1) {
    char word[32];
    std::snprintf(word, sizeof word, "0x%08X", g_ul32ErrorCode);
    *why = std::string("engine start-up failed, error word ") + word;
    return false;
  }
  g_kqNEGlobal.rcScreen = g_MainMap.rcScreen = RECT{0, 0, w, h};
  g_kqNEGlobal.lScrCenterX = g_MainMap.lScreenCX = w / 2;
  g_kqNEGlobal.lScrCenterY = g_MainMap.lScreenCY = h / 2;
  g_kqNEGlobal.lSteplessZoom = 0;
  g_kqNEGlobal.nPOIPriority = 0;
  g_MainMap.cViewMode = 0;
  g_MainMap.nScaleLevel = scaleLevel;
  int32_t lon = 0, lat = 0;
  if (town) {
    TownSpot(&lon, &lat);
  } else {
    const SampleSpots s = Spots();
    lon = s.viewLon;
    lat = s.viewLat;
  }
  MAP_MoveMap(1, lon, lat);
  return true;
}

void StopEngine() { PUB_Release(); }

void ToScreen(int32_t lon, int32_t lat, int32_t* x, int32_t* y) {
  PUB_WorToSen(lon, lat, x, y, &g_MainMap);
}

void PaintFrame(const AREAOBJECT* areas, int nAreas, const LINEOBJECT* lines, int nLines, int w,
                int h) {
  glViewport(0, 0, w, h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrthof(0, static_cast<GLfloat>(w), static_cast<GLfloat>(h), 0, -1,
           1);  // y downward, as the layers
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glClearColor(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  // The maps' outlines are convex or nearly so (river pieces): a fan fills them.
  for (int i = 0; i < nAreas; ++i) {
    if (areas[i].nCount < 3 || areas[i].pPntArray == nullptr) continue;
    const std::vector<GLfloat> v = Vertices(areas[i].pPntArray, areas[i].nCount);
    SetColour(AreaColour(areas[i].cType));
    glVertexPointer(2, GL_FLOAT, 0, v.data());
    glDrawArrays(GL_TRIANGLE_FAN, 0, areas[i].nCount);
  }
  for (int i = 0; i < nLines; ++i) {
    if (lines[i].nCount < 2 || lines[i].pPntArray == nullptr) continue;
    const std::vector<GLfloat> v = Vertices(lines[i].pPntArray, lines[i].nCount);
    SetColour(LineColour(lines[i].cType));
    glLineWidth(LineWidth(lines[i].cType));
    glVertexPointer(2, GL_FLOAT, 0, v.data());
    glDrawArrays(GL_LINE_STRIP, 0, lines[i].nCount);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glFinish();
}

namespace {

// The three corners of an arrow's head: 7 pixels ahead of its point, 5 behind and 5 aside.
void ArrowHead(const ARROWOBJECT& a, GLfloat out[6]) {
  // Screen y points down: the angle's sine turns upward.
  const double r = a.lAngle * M_PI / 180.0;
  const float dx = static_cast<float>(std::cos(r)), dy = static_cast<float>(-std::sin(r));
  const float x = static_cast<float>(a.ptArrow.x) + 0.5f,
              y = static_cast<float>(a.ptArrow.y) + 0.5f;
  const GLfloat head[] = {x + 7 * dx,          y + 7 * dy,          x - 5 * dx - 5 * dy,
                          y - 5 * dy + 5 * dx, x - 5 * dx + 5 * dy, y - 5 * dy - 5 * dx};
  std::memcpy(out, head, sizeof head);
}

}  // namespace

Box ArrowBox(const ARROWOBJECT& a) {
  GLfloat v[6];
  ArrowHead(a, v);
  // A pixel is painted when its centre lies in the head, so its index is at most the floor of the
  // largest coordinate and at least the floor of the smallest.
  const auto lo = [](float p, float q, float r) {
    return static_cast<int>(std::floor(std::min({p, q, r})));
  };
  const auto hi = [](float p, float q, float r) {
    return static_cast<int>(std::floor(std::max({p, q, r})));
  };
  return Box{lo(v[0], v[2], v[4]), lo(v[1], v[3], v[5]), hi(v[0], v[2], v[4]),
             hi(v[1], v[3], v[5])};
}

void PaintArrows(const ARROWOBJECT* arrows, int n, int w, int h, const std::vector<Box>* plates) {
  glViewport(0, 0, w, h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrthof(0, static_cast<GLfloat>(w), static_cast<GLfloat>(h), 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnableClientState(GL_VERTEX_ARRAY);
  SetColour(kArrowColour);
  for (int i = 0; arrows != nullptr && i < n; ++i) {
    // An arrow that would meet a name is left out rather than shown in part beside its letters.
    if (plates != nullptr) {
      const Box b = ArrowBox(arrows[i]);
      if (std::any_of(plates->begin(), plates->end(), [&](const Box& p) { return p.Meets(b); }))
        continue;
    }
    GLfloat head[6];
    ArrowHead(arrows[i], head);
    glVertexPointer(2, GL_FLOAT, 0, head);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glFinish();
}

namespace {

// The characters of one road name lie at most this far apart on either axis: the road-name
// placers space them 50 pixels at the most.
constexpr int kRunGap = 50;

// A road name's character sits on its own icon point; a POI's text starts beside its icon.
bool RoadCharacter(const POINTOBJECT& l) {
  return l.ptPnt.x == l.ptName.x && l.ptPnt.y == l.ptName.y;
}

size_t TextBytes(const POINTOBJECT& l) { return strnlen(l.szName, sizeof l.szName); }

Box Hull(const Box& a, const Box& b) {
  return Box{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
             std::max(a.y1, b.y1)};
}

// The box the engine placed a label's text in: a road-name character's box around its point (a
// letter's centred on it, a two-byte character's reaching right and down), a POI name's from its
// text point over the width of its bytes at half the label width each.
Box PlacedBox(const POINTOBJECT& l) {
  const int fw = g_kqNEGlobal.lLabelW, fh = g_kqNEGlobal.lLabelH;
  const int x = l.ptName.x, y = l.ptName.y;
  const size_t bytes = TextBytes(l);
  if (RoadCharacter(l)) {
    if (bytes == 1) return Box{x - fw / 2, y - fw / 2, x + fw / 2, y + fw / 2};
    return Box{x - 2, y - 2, x + fw, y + fw};
  }
  const double n = static_cast<double>(bytes);
  const bool oneLine = bytes <= 13;
  const int tw = oneLine ? static_cast<int>(n * fw / 2.0 + 0.5)
                         : static_cast<int>(static_cast<int>(n / 2.0 + 0.5) * fw / 2.0 + 0.5);
  const int th = oneLine ? fh : 2 * fh;
  return Box{x, y, x + tw - 1, y + th - 1};
}

// The box of a label's glyphs drawn from its text point, kPlateMargin around them; false when it
// draws nothing.
bool GlyphBox(FT_Face face, const POINTOBJECT& l, Box* out) {
  const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
  int x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN, pen = l.ptName.x;
  for (const char* c = l.szName; *c != '\0' && c < l.szName + sizeof l.szName; ++c) {
    if (FT_Load_Char(face, static_cast<unsigned char>(*c), FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot g = face->glyph;
    if (g->bitmap.width > 0 && g->bitmap.rows > 0) {
      const int gx = pen + g->bitmap_left, gy = l.ptName.y + ascent - g->bitmap_top;
      x0 = std::min(x0, gx);
      y0 = std::min(y0, gy);
      x1 = std::max(x1, gx + static_cast<int>(g->bitmap.width) - 1);
      y1 = std::max(y1, gy + static_cast<int>(g->bitmap.rows) - 1);
    }
    pen += static_cast<int>(g->advance.x >> 6);
  }
  if (x0 > x1) return false;
  *out = Box{x0 - kPlateMargin, y0 - kPlateMargin, x1 + kPlateMargin, y1 + kPlateMargin};
  return true;
}

// What one label's text covers: its placed box and its glyphs.
Box TextCover(FT_Face face, const POINTOBJECT& l) {
  Box b = PlacedBox(l), g{};
  if (GlyphBox(face, l, &g)) b = Hull(b, g);
  return b;
}

std::vector<Box> Plates(FT_Face face, const POINTOBJECT* labels, int n) {
  std::vector<Box> plates;
  for (int i = 0; labels != nullptr && i < n;) {
    const POINTOBJECT& l = labels[i];
    if (l.szName[0] == '\0') {
      ++i;
      continue;
    }
    Box prev = TextCover(face, l);
    plates.push_back(prev);
    int j = i + 1;
    if (RoadCharacter(l)) {
      // The rest of the name: each next character joined to the one before.
      for (; j < n; ++j) {
        const POINTOBJECT& c = labels[j];
        if (!RoadCharacter(c) || c.cType != l.cType || c.szName[0] == '\0' ||
            std::abs(c.ptName.x - labels[j - 1].ptName.x) > kRunGap ||
            std::abs(c.ptName.y - labels[j - 1].ptName.y) > kRunGap)
          break;
        const Box b = TextCover(face, c);
        plates.push_back(Hull(prev, b));
        prev = b;
      }
    }
    i = j;
  }
  return plates;
}

bool LoadFont(int textPixels, FT_Library* lib, FT_Face* face) {
  *lib = nullptr;
  *face = nullptr;
  if (FT_Init_FreeType(lib) != 0) return false;
  if (FT_New_Face(*lib, kLabelFont, 0, face) != 0 ||
      FT_Set_Pixel_Sizes(*face, 0, textPixels) != 0) {
    if (*face != nullptr) FT_Done_Face(*face);
    FT_Done_FreeType(*lib);
    return false;
  }
  return true;
}

}  // namespace

bool NamePlates(const POINTOBJECT* labels, int n, std::vector<Box>* plates, int textPixels) {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  if (!LoadFont(textPixels, &lib, &face)) return false;
  *plates = Plates(face, labels, n);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return true;
}

bool PaintLabels(const POINTOBJECT* labels, int n, int w, int h, int textPixels) {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  if (!LoadFont(textPixels, &lib, &face)) return false;
  // The labels go into an overlay of the frame's size (alpha = coverage), drawn over it once.
  int side = 1;
  while (side < w || side < h) side *= 2;
  std::vector<uint8_t> overlay(static_cast<size_t>(side) * side * 4, 0);
  // Pixels of a name's plate: the text is blended into the plate, which stays opaque.
  std::vector<uint8_t> plate(static_cast<size_t>(w) * h, 0);
  auto plot = [&](int x, int y, Rgb c, uint8_t alpha) {
    if (x < 0 || y < 0 || x >= w || y >= h || alpha == 0) return;
    uint8_t* p = &overlay[(static_cast<size_t>(y) * side + static_cast<size_t>(x)) * 4];
    if (plate[static_cast<size_t>(y) * w + x] != 0) {
      const unsigned a = alpha;
      p[0] = static_cast<uint8_t>((p[0] * (255 - a) + c.r * a) / 255);
      p[1] = static_cast<uint8_t>((p[1] * (255 - a) + c.g * a) / 255);
      p[2] = static_cast<uint8_t>((p[2] * (255 - a) + c.b * a) / 255);
      return;
    }
    if (alpha < p[3]) return;
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = alpha;
  };
  const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
  // The icons first, then the names' plates of the map's background over them, so that what the
  // frame painted before (one-way arrows among them) and any icon that meets a name do not show
  // through a name.
  for (int i = 0; labels != nullptr && i < n; ++i) {
    const POINTOBJECT& l = labels[i];
    if (RoadCharacter(l)) continue;
    for (int dy = -kIconSide / 2; dy <= kIconSide / 2; ++dy)
      for (int dx = -kIconSide / 2; dx <= kIconSide / 2; ++dx)
        plot(l.ptPnt.x + dx, l.ptPnt.y + dy, kIconColour, 255);
  }
  for (const Box& b : Plates(face, labels, n)) {
    for (int y = std::max(0, b.y0); y <= b.y1 && y < h; ++y)
      for (int x = std::max(0, b.x0); x <= b.x1 && x < w; ++x) {
        plot(x, y, kBackground, 255);
        plate[static_cast<size_t>(y) * w + x] = 1;
      }
  }
  for (int i = 0; labels != nullptr && i < n; ++i) {
    const POINTOBJECT& l = labels[i];
    int pen = l.ptName.x;
    for (const char* c = l.szName; *c != '\0' && c < l.szName + sizeof l.szName; ++c) {
      if (FT_Load_Char(face, static_cast<unsigned char>(*c), FT_LOAD_RENDER) != 0) continue;
      const FT_GlyphSlot g = face->glyph;
      for (unsigned r = 0; r < g->bitmap.rows; ++r)
        for (unsigned k = 0; k < g->bitmap.width; ++k)
          plot(pen + g->bitmap_left + static_cast<int>(k),
               l.ptName.y + ascent - g->bitmap_top + static_cast<int>(r), kTextColour,
               g->bitmap.buffer[r * static_cast<unsigned>(g->bitmap.pitch) + k]);
      pen += static_cast<int>(g->advance.x >> 6);
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);

  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, overlay.data());
  glViewport(0, 0, w, h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrthof(0, static_cast<GLfloat>(w), static_cast<GLfloat>(h), 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  const auto s = static_cast<GLfloat>(side);
  const GLfloat quad[] = {0, 0, s, 0, 0, s, s, s};
  const GLfloat uv[] = {0, 0, 1, 0, 0, 1, 1, 1};
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(2, GL_FLOAT, 0, quad);
  glTexCoordPointer(2, GL_FLOAT, 0, uv);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  glDeleteTextures(1, &tex);
  glFinish();
  return true;
}

StreetObjects FetchTownStreet() {
  int32_t lon = 0, lat = 0;
  TownStreetSpot(&lon, &lat);
  return FetchFrameAt(lon, lat);
}

StreetObjects FetchFrameAt(int32_t lon, int32_t lat) {
  g_kqNEGlobal.cLanguage = 1;
  MAP_MoveMap(1, lon, lat);
  StreetObjects o;
  o.nAreas = MAP_GetAreaObject(&o.areas);
  o.nLines = MAP_GetLineObject(&o.lines);
  o.nLabels = MAP_GetPointObject(&o.labels);
  o.nArrows = MAP_GetArrowObject(&o.arrows);
  return o;
}

bool PaintStreetFrame(const StreetObjects& o, int w, int h) {
  std::vector<Box> plates;
  if (!NamePlates(o.labels, o.nLabels, &plates)) return false;
  PaintFrame(o.areas, o.nAreas, o.lines, o.nLines, w, h);
  PaintArrows(o.arrows, o.nArrows, w, h, &plates);
  return PaintLabels(o.labels, o.nLabels, w, h);
}

}  // namespace kqnav::demo
