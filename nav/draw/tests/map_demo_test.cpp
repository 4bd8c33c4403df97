// One painted frame of the sample map: known water and road positions carry
// their colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "car_info.h"
#include "jvq_api.h"
#include "kq/testing.h"
#include "map_bind.h"
#include "map_frame.h"
#include "map_mesh_format.h"
#include "map_objects.h"
#include "map_view_move.h"
#include "nav_fixture.h"
#include "point_labels.h"
#include "sys_param.h"

namespace {

using kqnav::demo::Rgb;

constexpr int kW = 480;
constexpr int kH = 320;

class MapFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(kqnav::demo::StartSampleEngine(dir_.path(), kW, kH, 8, &why)) << why;
    started_ = true;
  }
  void TearDown() override {
    if (started_) kqnav::demo::StopEngine();
  }
  // Pixel at screen (x, y), y downward.
  static Rgb At(const std::vector<uint8_t>& px, int x, int y) {
    const size_t i = (static_cast<size_t>(kH - 1 - y) * kW + static_cast<size_t>(x)) * 4;
    return Rgb{px[i], px[i + 1], px[i + 2]};
  }
  static bool Near(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
  }
  kq::testing::TempDir dir_;
  bool started_ = false;
};

TEST_F(MapFrame, WaterAndRoadPixels) {
  AREAOBJECT* areas = nullptr;
  LINEOBJECT* lines = nullptr;
  const int nAreas = MAP_GetAreaObject(&areas);
  const int nLines = MAP_GetLineObject(&lines);
  ASSERT_GT(nAreas, 0);
  ASSERT_GT(nLines, 0);

  kq::testing::GlesContext gl(kW, kH);
  if (!gl.ok()) GTEST_SKIP() << "no GLES context: " << gl.error();
  kqnav::demo::PaintFrame(areas, nAreas, lines, nLines, kW, kH);
  const std::vector<uint8_t> px = gl.ReadPixels();
  ASSERT_EQ(px.size(), static_cast<size_t>(kW * kH * 4));

  const kqnav::demo::SampleSpots s = kqnav::demo::Spots();
  int32_t x = 0, y = 0;
  kqnav::demo::ToScreen(s.waterLon, s.waterLat, &x, &y);
  ASSERT_TRUE(x >= 0 && x < kW && y >= 0 && y < kH) << x << "," << y;
  const Rgb water = At(px, x, y);
  EXPECT_TRUE(Near(water, kqnav::demo::AreaColour(25)))
      << int(water.r) << "," << int(water.g) << "," << int(water.b);

  kqnav::demo::ToScreen(s.roadLon, s.roadLat, &x, &y);
  ASSERT_TRUE(x >= 0 && x < kW && y >= 0 && y < kH) << x << "," << y;
  const Rgb road = At(px, x, y);
  EXPECT_TRUE(Near(road, kqnav::demo::LineColour(24)))
      << int(road.r) << "," << int(road.g) << "," << int(road.b);

  // Beside the road, off the water: neither colour.
  const Rgb beside = At(px, x + 6, y);
  EXPECT_FALSE(Near(beside, road));
}

// The demo's street-level frame of the town: the one-way arrows, the shops' icons and every
// label's text lie where the engine placed them.
TEST(TownStreetFrame, ArrowsIconsAndLabels) {
  constexpr int kW2 = 640, kH2 = 480;
  kq::testing::TempDir dir;
  std::string why;
  ASSERT_TRUE(
      kqnav::demo::StartSampleEngine(dir.path(), kW2, kH2, 11, &why, kqnav::demo::MapKind::kTown))
      << why;
  const kqnav::demo::StreetObjects street = kqnav::demo::FetchTownStreet();
  const POINTOBJECT* labels = street.labels;
  const ARROWOBJECT* arrows = street.arrows;
  const int nLabels = street.nLabels, nArrows = street.nArrows;
  kq::testing::GlesContext gl(kW2, kH2);
  if (!gl.ok()) {
    kqnav::demo::StopEngine();
    GTEST_SKIP() << "no GLES context: " << gl.error();
  }
  ASSERT_TRUE(kqnav::demo::PaintStreetFrame(street, kW2, kH2));
  const std::vector<uint8_t> px = gl.ReadPixels();
  auto at = [&](int x, int y) {
    const size_t i = (static_cast<size_t>(kH2 - 1 - y) * kW2 + static_cast<size_t>(x)) * 4;
    return Rgb{px[i], px[i + 1], px[i + 2]};
  };
  auto near = [](Rgb a, Rgb b, int d) {
    return std::abs(a.r - b.r) <= d && std::abs(a.g - b.g) <= d && std::abs(a.b - b.b) <= d;
  };
  auto inside = [&](int x, int y) { return x >= 0 && x < kW2 && y >= 0 && y < kH2; };

  ASSERT_GE(nArrows, 4) << "one-way streets cross the view";
  // An arrow shows unless it would meet a name's plate: then it is left out.
  std::vector<kqnav::demo::Box> plates;
  ASSERT_TRUE(kqnav::demo::NamePlates(labels, nLabels, &plates));
  int shown = 0;
  for (int i = 0; i < nArrows; ++i) {
    const MAPPOINT p = arrows[i].ptArrow;
    if (!inside(p.x, p.y)) continue;
    const kqnav::demo::Box b = kqnav::demo::ArrowBox(arrows[i]);
    const bool leftOut = std::any_of(plates.begin(), plates.end(),
                                     [&](const kqnav::demo::Box& q) { return q.Meets(b); });
    EXPECT_EQ(near(at(p.x, p.y), kqnav::demo::kArrowColour, 8), !leftOut) << i;
    shown += leftOut ? 0 : 1;
  }
  EXPECT_GE(shown, 2);
  int icons = 0, texts = 0, named = 0;
  for (int i = 0; i < nLabels; ++i) {
    const POINTOBJECT& l = labels[i];
    if ((l.ptPnt.x != l.ptName.x || l.ptPnt.y != l.ptName.y) && inside(l.ptPnt.x, l.ptPnt.y)) {
      ++icons;
      EXPECT_TRUE(near(at(l.ptPnt.x, l.ptPnt.y), kqnav::demo::kIconColour, 8)) << l.szName;
    }
    if (l.szName[0] == '\0' || !inside(l.ptName.x, l.ptName.y)) continue;
    ++named;
    // Dark text pixels in the box right of and below the text point.
    int dark = 0;
    for (int y = l.ptName.y; y < l.ptName.y + 14 && y < kH2; ++y)
      for (int x = l.ptName.x; x < l.ptName.x + 10 * 8 && x < kW2; ++x) {
        const Rgb c = at(x, y);
        dark += c.r < 90 && c.g < 90 && c.b < 90 ? 1 : 0;
      }
    texts += dark >= 6 ? 1 : 0;
  }
  EXPECT_GE(icons, 2) << "shops in the view";
  EXPECT_GE(named, 10) << "road names and shop names";
  EXPECT_EQ(texts, named) << "every label's text drawn at its place";
  kqnav::demo::StopEngine();
}

// The demo's frame of the town's one-way crossing, where arrows stand among the characters of a
// name: every pixel of a name's text, painted alone, is text in the whole frame too, and no arrow
// shows beside a name's glyphs.
TEST(TownStreetFrame, NamesLieAboveTheArrows) {
  constexpr int kW3 = 800, kH3 = 600;
  kq::testing::TempDir dir;
  std::string why;
  ASSERT_TRUE(
      kqnav::demo::StartSampleEngine(dir.path(), kW3, kH3, 11, &why, kqnav::demo::MapKind::kTown))
      << why;
  const kqnav::demo::StreetObjects street = kqnav::demo::FetchTownStreet();
  const POINTOBJECT* labels = street.labels;
  const ARROWOBJECT* arrows = street.arrows;
  const int nLabels = street.nLabels, nArrows = street.nArrows;
  kq::testing::GlesContext gl(kW3, kH3);
  if (!gl.ok()) {
    kqnav::demo::StopEngine();
    GTEST_SKIP() << "no GLES context: " << gl.error();
  }
  // The names alone, over an empty frame; then the arrows alone; then the whole frame.
  kqnav::demo::PaintFrame(nullptr, 0, nullptr, 0, kW3, kH3);
  ASSERT_TRUE(kqnav::demo::PaintLabels(labels, nLabels, kW3, kH3));
  const std::vector<uint8_t> text = gl.ReadPixels();
  kqnav::demo::PaintFrame(nullptr, 0, nullptr, 0, kW3, kH3);
  kqnav::demo::PaintArrows(arrows, nArrows, kW3, kH3);
  const std::vector<uint8_t> alone = gl.ReadPixels();
  ASSERT_TRUE(kqnav::demo::PaintStreetFrame(street, kW3, kH3));
  const std::vector<uint8_t> frame = gl.ReadPixels();
  kqnav::demo::StopEngine();
  auto rgb = [](const std::vector<uint8_t>& px, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * kW3 + static_cast<size_t>(x)) * 4;
    return Rgb{px[i], px[i + 1], px[i + 2]};
  };
  auto dark = [&](const std::vector<uint8_t>& px, int x, int y) {
    const Rgb c = rgb(px, x, y);
    return c.r < 90 && c.g < 90 && c.b < 90;
  };
  auto arrow = [&](const std::vector<uint8_t>& px, int x, int y) {
    const Rgb c = rgb(px, x, y), a = kqnav::demo::kArrowColour;
    return std::abs(c.r - a.r) <= 8 && std::abs(c.g - a.g) <= 8 && std::abs(c.b - a.b) <= 8;
  };
  // Pixels within one of a text pixel (rows are bottom-up; the relation is the same).
  auto besideText = [&](int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int u = x + dx, v = y + dy;
        if (u >= 0 && u < kW3 && v >= 0 && v < kH3 && dark(text, u, v)) return true;
      }
    return false;
  };
  int textPixels = 0, covered = 0, meeting = 0, showing = 0;
  for (int y = 0; y < kH3; ++y)
    for (int x = 0; x < kW3; ++x) {
      if (dark(text, x, y)) {
        ++textPixels;
        covered += dark(frame, x, y) ? 0 : 1;
      }
      if (!besideText(x, y)) continue;
      meeting += arrow(alone, x, y);
      showing += arrow(frame, x, y);
    }
  ASSERT_GT(textPixels, 500);
  ASSERT_GT(meeting, 0) << "no arrow beside a name: the view shows nothing of the order";
  EXPECT_EQ(covered, 0) << "text pixels painted over, of " << textPixels;
  EXPECT_EQ(showing, 0) << "arrow pixels beside a name's glyphs, of " << meeting
                        << " painted there";
}

// The town's frames at the scale levels and screen sizes the demo, its tests and the frame
// benchmark draw, on the one-way crossing, by the first town's lake and on the corner of four
// level-0 meshes, each painted as the demo paints it and handed to `check` with its objects and
// pixels (bottom row first). False when there is no GLES context.
struct TownFrame {
  int w, h;
  int16_t level;
  const char* spot;
};
using FrameCheck = std::function<void(const TownFrame&, const kqnav::demo::StreetObjects&,
                                      const std::vector<uint8_t>&)>;
bool PaintTownFrames(const FrameCheck& check, std::string* why) {
  namespace mf = kqnav::mesh;
  namespace fx = kqnav::fixture;
  const struct { int w, h; } sizes[] = {{640, 480}, {800, 480}, {800, 600}};
  const int16_t levels[] = {4, 6, 8, 11, 12};
  struct Spot {
    const char* what;
    int32_t lon, lat;
  };
  std::vector<Spot> spots(3);
  spots[0].what = "one-way crossing";
  kqnav::demo::TownStreetSpot(&spots[0].lon, &spots[0].lat);
  spots[1].what = "by the lake";
  kqnav::demo::TownSpot(&spots[1].lon, &spots[1].lat);
  spots[2] = {"mesh corner", mf::MeshWest(0, mf::ColumnOf(0, fx::kCentreLon) + 2),
              mf::MeshNorth(0, mf::RowOf(0, fx::kCentreLat) + 2)};
  for (const auto& size : sizes) {
    kq::testing::TempDir dir;
    if (!kqnav::demo::StartSampleEngine(dir.path(), size.w, size.h, 11, why,
                                        kqnav::demo::MapKind::kTown)) {
      ADD_FAILURE() << *why;
      return true;
    }
    kq::testing::GlesContext gl(size.w, size.h);
    if (!gl.ok()) {
      kqnav::demo::StopEngine();
      *why = "no GLES context: " + gl.error();
      return false;
    }
    for (const int16_t level : levels) {
      for (const Spot& spot : spots) {
        const TownFrame f{size.w, size.h, level, spot.what};
        SCOPED_TRACE(::testing::Message()
                     << f.w << " x " << f.h << ", level " << f.level << ", " << f.spot);
        g_MainMap.nScaleLevel = level;
        const kqnav::demo::StreetObjects o = kqnav::demo::FetchFrameAt(spot.lon, spot.lat);
        EXPECT_TRUE(kqnav::demo::PaintStreetFrame(o, size.w, size.h));
        check(f, o, gl.ReadPixels());
      }
    }
    kqnav::demo::StopEngine();
  }
  return true;
}

// No arrow or icon pixel lies inside a name's box in any of the town's frames. A name's box is
// what the engine placed it in: a road name's is the boxes of its characters in the label array
// (one record per letter, each overlapping the one before, as names never overlap one another)
// joined letter to letter; a POI name's is its text box, half the label width per byte from its
// text point.
TEST(TownFrames, NoArrowOrIconInsideAName) {
  using kqnav::demo::Box;
  auto boxOf = [](const RECT& r) {
    return Box{static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right),
               static_cast<int>(r.bottom)};
  };
  auto hull = [](Box a, Box b) {
    return Box{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
               std::max(a.y1, b.y1)};
  };
  int roadNames = 0, arrowsPainted = 0, iconsPainted = 0;
  std::string why;
  const bool painted = PaintTownFrames(
      [&](const TownFrame& f, const kqnav::demo::StreetObjects& o, const std::vector<uint8_t>& px) {
        // The names' boxes from the label array.
        std::vector<Box> boxes;
        const int fw = g_kqNEGlobal.lLabelW, fh = g_kqNEGlobal.lLabelH;
        for (int i = 0; i < g_siPointTextCnt; ++i) {
          const POINTTEXT& t = g_stPointText[i];
          if (t.lNameLen <= 0) continue;
          if (t.lPoi == 0) {
            const Box b = boxOf(t.rcBox);
            const bool next = i > 0 && g_stPointText[i - 1].lPoi == 0 &&
                              g_stPointText[i - 1].lNameLen > 0 &&
                              boxOf(g_stPointText[i - 1].rcBox).Meets(b);
            boxes.push_back(next ? hull(boxOf(g_stPointText[i - 1].rcBox), b) : b);
            roadNames += next ? 0 : 1;
            continue;
          }
          const int n = t.lNameLen;
          const int tw = n <= 13
                             ? static_cast<int>(n * fw / 2.0 + 0.5)
                             : static_cast<int>(static_cast<int>(n / 2.0 + 0.5) * fw / 2.0 + 0.5);
          const int th = n <= 13 ? fh : 2 * fh;
          boxes.push_back(Box{static_cast<int>(t.lTextX), static_cast<int>(t.lTextY),
                              static_cast<int>(t.lTextX) + tw - 1,
                              static_cast<int>(t.lTextY) + th - 1});
        }
        ASSERT_EQ(g_siPointTextCnt, o.nLabels);
        auto near = [&](int x, int y, Rgb c) {
          const size_t i = (static_cast<size_t>(f.h - 1 - y) * f.w + static_cast<size_t>(x)) * 4;
          return std::abs(px[i] - c.r) <= 8 && std::abs(px[i + 1] - c.g) <= 8 &&
                 std::abs(px[i + 2] - c.b) <= 8;
        };
        int inside = 0;
        for (int y = 0; y < f.h; ++y)
          for (int x = 0; x < f.w; ++x) {
            const bool arrow = near(x, y, kqnav::demo::kArrowColour);
            const bool icon = near(x, y, kqnav::demo::kIconColour);
            arrowsPainted += arrow ? 1 : 0;
            iconsPainted += icon ? 1 : 0;
            if (!arrow && !icon) continue;
            const Box p{x, y, x, y};
            for (const Box& b : boxes) {
              if (!b.Meets(p)) continue;
              ++inside;
              break;
            }
          }
        EXPECT_EQ(inside, 0) << "arrow or icon pixels inside a name's box";
      },
      &why);
  if (!painted) GTEST_SKIP() << why;
  EXPECT_GT(roadNames, 50);
  EXPECT_GT(arrowsPainted, 0);
  EXPECT_GT(iconsPainted, 0);
}

// No strip of the map's ground shows between the areas of any of the town's frames, at mesh
// borders or anywhere: no four pixels of the background in a row lie each between two pixels of
// one area's colour across the row (a seam of background one pixel wide).
TEST(TownFrames, NoSeamBetweenAreas) {
  std::string why;
  const bool painted = PaintTownFrames(
      [&](const TownFrame& f, const kqnav::demo::StreetObjects& o, const std::vector<uint8_t>& px) {
        // Each pixel as 0 for the background, 1 + the packed colour for an area's colour, else -1.
        auto pack = [](Rgb c) { return c.r << 16 | c.g << 8 | c.b; };
        std::vector<int> areaColours;
        for (int i = 0; i < o.nAreas; ++i)
          areaColours.push_back(pack(kqnav::demo::AreaColour(o.areas[i].cType)));
        std::sort(areaColours.begin(), areaColours.end());
        areaColours.erase(std::unique(areaColours.begin(), areaColours.end()), areaColours.end());
        std::vector<int> cls(static_cast<size_t>(f.w) * f.h);
        const int background = pack(kqnav::demo::kBackground);
        int last = -1, lastClass = 0;  // neighbours mostly share a colour: looked up once a run
        for (int y = 0; y < f.h; ++y)
          for (int x = 0; x < f.w; ++x) {
            const size_t i = (static_cast<size_t>(f.h - 1 - y) * f.w + static_cast<size_t>(x)) * 4;
            const int c = px[i] << 16 | px[i + 1] << 8 | px[i + 2];
            if (c != last) {
              last = c;
              lastClass = c == background                                                 ? 0
                          : std::binary_search(areaColours.begin(), areaColours.end(), c) ? 1 + c
                                                                                          : -1;
            }
            cls[static_cast<size_t>(y) * f.w + x] = lastClass;
          }
        // Runs of background pixels each between two pixels of one area colour, `across` apart
        // in the array, along steps of `along`.
        const int* c = cls.data();
        int seams = 0;
        auto scan = [&](int lines, int length, int lineStep, int along, int across) {
          for (int l = 1; l + 1 < lines; ++l) {
            const int* p = c + l * lineStep;
            for (int k = 0, run = 0; k < length; ++k, p += along) {
              const bool seam = *p == 0 && p[-across] > 0 && p[-across] == p[across];
              run = seam ? run + 1 : 0;
              seams += run == 4 ? 1 : 0;
            }
          }
        };
        scan(f.h, f.w, f.w, 1, f.w);  // rows, between the pixels above and below
        scan(f.w, f.h, 1, f.w, 1);    // columns, between the pixels left and right
        EXPECT_EQ(seams, 0);
      },
      &why);
  if (!painted) GTEST_SKIP() << why;
}

// The town's streets as the car binds them (the engine's bind export with the car's heading, in
// simplified Chinese, which decorates the names with the road's link type and attribute): no
// street is called a ferry line or anything else, only "(反向)" when driven against its points;
// and each one-way arrow of the street frames points the way its road may be driven.
TEST(TownStreets, BoundAsTheirLineBytesSay) {
  const std::string reverse = "(\xb7\xb4\xcf\xf2)";  // "(反向)"
  auto endsReverse = [&](const std::string& n) {
    return n.size() >= reverse.size() &&
           n.compare(n.size() - reverse.size(), reverse.size(), reverse) == 0;
  };
  const struct {
    int w, h;
    int16_t level;
  } frames[] = {{800, 600, 8}, {640, 480, 11}, {800, 600, 11}, {640, 480, 12}, {800, 600, 12}};
  int streets = 0, arrows = 0;
  for (const auto& f : frames) {
    SCOPED_TRACE(::testing::Message() << f.w << " x " << f.h << ", level " << f.level);
    kq::testing::TempDir dir;
    std::string why;
    ASSERT_TRUE(kqnav::demo::StartSampleEngine(dir.path(), f.w, f.h, f.level, &why,
                                               kqnav::demo::MapKind::kTown))
        << why;
    const kqnav::demo::StreetObjects o = kqnav::demo::FetchTownStreet();
    // Copies: binding may load meshes, which leaves the layers as they are but not the view.
    std::vector<std::vector<MAPPOINT>> roads;
    for (int i = 0; i < o.nLines; ++i)
      if (o.lines[i].cType != 20 && o.lines[i].cType != 21)
        roads.emplace_back(o.lines[i].pPntArray, o.lines[i].pPntArray + o.lines[i].nCount);
    const std::vector<ARROWOBJECT> placed(o.arrows, o.arrows + o.nArrows);
    const MAPOBJ view = g_MainMap;
    g_kqNEGlobal.cLanguage = 0;
    auto bind = [&](MAPPOINT at, int32_t angle, ROADINFO** r) {
      int32_t lon = 0, lat = 0;
      PUB_SenToWor(at.x, at.y, &lon, &lat, &view);
      g_CarInfo.lAngle = angle;
      return JVQ_GetBindRoad(r, lon, lat, 1);
    };
    for (const auto& pts : roads) {
      // The middle of the piece's longest segment, driven along it and against it.
      size_t k = 0;
      double longest = -1;
      for (size_t j = 0; j + 1 < pts.size(); ++j) {
        const double d = std::hypot(pts[j + 1].x - pts[j].x, pts[j + 1].y - pts[j].y);
        if (d > longest) longest = d, k = j;
      }
      const MAPPOINT mid{(pts[k].x + pts[k + 1].x) / 2, (pts[k].y + pts[k + 1].y) / 2};
      const int32_t along =
          static_cast<int32_t>(std::lround(
              std::atan2(-(pts[k + 1].y - pts[k].y), pts[k + 1].x - pts[k].x) * 180 / M_PI + 360)) %
          360;
      for (const int32_t angle : {along, (along + 180) % 360}) {
        ROADINFO* r = nullptr;
        ASSERT_GE(bind(mid, angle, &r), 1);
        std::string name = r[0].szRoadName;
        SCOPED_TRACE(name);
        if (endsReverse(name)) name.resize(name.size() - reverse.size());
        EXPECT_EQ(name.find('('), std::string::npos) << "decorated";
        ++streets;
      }
    }
    for (const ARROWOBJECT& a : placed) {
      SCOPED_TRACE(::testing::Message() << "arrow at " << a.ptArrow.x << ", " << a.ptArrow.y);
      // Driven the way the arrow points, the car is on the arrow's road at no cost: not against
      // it, which would cost 120 m.
      ROADINFO* r = nullptr;
      ASSERT_GE(bind(a.ptArrow, a.lAngle, &r), 1);
      EXPECT_FALSE(endsReverse(r[0].szRoadName)) << r[0].szRoadName;
      EXPECT_LE(r[0].lDistance, 10);
      const int32_t mesh = r[0].lMeshNo / 2, road = r[0].lRoadID;
      // The other way that road is one way against the car.
      const int n = bind(a.ptArrow, (a.lAngle + 180) % 360, &r);
      for (int i = 0; i < n; ++i) {
        if (r[i].lMeshNo / 2 == mesh && r[i].lRoadID == road) {
          EXPECT_TRUE(endsReverse(r[i].szRoadName)) << r[i].szRoadName;
        }
      }
      ++arrows;
    }
    kqnav::demo::StopEngine();
  }
  EXPECT_GT(streets, 100);
  EXPECT_GT(arrows, 10);
}

}  // namespace
