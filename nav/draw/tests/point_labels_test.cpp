// Point label placement: the far-level placers, automatic placement, the fine test, the copy-out.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "label_env.h"

namespace {

using kqnav::draw::BoxesMeet;
using kqnav::draw::BoxFree;
using kqnav::draw::LabelsNear;
using labeltest::kBeijing;
using labeltest::kHaidian;
using labeltest::Labels;
using labeltest::Occupy;
using labeltest::SameBox;

int Chinese(int32_t x, int32_t y, const std::string& t, int level, int cls = 40) {
  int32_t count = -1;
  return Maptext_AllPoint(x, y, t.c_str(), cls, 0, static_cast<int32_t>(t.size()), 0, &count,
                          level);
}
int English(int32_t x, int32_t y, const std::string& t, int level) {
  int32_t count = -1;
  return MapEntext_AllPoint(x, y, t.c_str(), 40, 0, static_cast<int32_t>(t.size()), 0, &count,
                            level);
}
int Auto(int32_t x, int32_t y, const std::string& t, int32_t shown, int16_t image = 0, int cls = 40,
         int level = 10) {
  int32_t count = -1;
  return Maptext_AutoPoint(labeltest::FlatView(static_cast<int16_t>(level)), x, y, t.c_str(), cls,
                           image, static_cast<int32_t>(t.size()), 0, shown, &count);
}

// A crowd of n placed labels up to 60 x 20 pixels over the screen and 20 pixels around it, each
// of class 3 or 40 when `classes`, else of the default class; then a point drawn over the same
// area.
void Crowd(std::mt19937& rng, int n, bool classes) {
  for (int k = 0; k < n; ++k) {
    const int32_t x = static_cast<int32_t>(rng() % 840) - 20;
    const int32_t y = static_cast<int32_t>(rng() % 520) - 20;
    if (classes)
      Occupy(RECT{x, y, x + static_cast<int32_t>(rng() % 60), y + static_cast<int32_t>(rng() % 20)},
             static_cast<int16_t>(rng() % 2 ? 3 : 40));
    else
      Occupy(
          RECT{x, y, x + static_cast<int32_t>(rng() % 60), y + static_cast<int32_t>(rng() % 20)});
  }
}
// A POI placed with n bytes of text that the early refusal had refused.
testing::AssertionResult NotRefusedEarly(bool early, int round, MAPPOINT pt, int32_t n) {
  if (!early) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "round " << round << ": refused early at (" << pt.x << ", "
                                     << pt.y << ") but placed with " << n << " bytes of text";
}
// An open file for the mark bitmaps while it lives (the placers ask only whether there is one);
// the engine's own is put back after.
class MarkFile {
 public:
  MarkFile() : saved_(g_pbmpfp), file_(std::tmpfile()) {}
  MarkFile(const MarkFile&) = delete;
  MarkFile& operator=(const MarkFile&) = delete;
  ~MarkFile() {
    g_pbmpfp = saved_;
    if (file_ != nullptr) std::fclose(file_);
  }
  FILE* file() const { return file_; }

 private:
  FILE* saved_;
  FILE* file_;
};
MAPPOINT CrowdPoint(std::mt19937& rng) {
  return MAPPOINT{static_cast<int32_t>(rng() % 840) - 20, static_cast<int32_t>(rng() % 520) - 20};
}

TEST_F(Labels, ForcedPlacesAndTextBoxes) {
  // A forced kind-4 place at a far level: the label right of the point, one cell high.
  ASSERT_EQ(Chinese(100, 200, kBeijing, 1), 1);
  EXPECT_TRUE(SameBox(Last().rcBox, RECT{100, 191, 136, 209}));
  EXPECT_EQ(Last().lTextX, 100);
  EXPECT_EQ(Last().lTextY, 191);
  EXPECT_EQ(Last().lNameLen, 4);
  EXPECT_EQ(std::string(Last().szText), kBeijing);
  // From the far limit up no forced kind: the right candidate of the computed box.
  ASSERT_EQ(Chinese(300, 200, kBeijing, 5), 1);
  EXPECT_TRUE(SameBox(Last().rcBox, RECT{300, 191, 300 + 36 + 7, 209}));
  EXPECT_EQ(Last().lTextX, 307);
  // More than 13 bytes: two lines, half the width rounded, twice the height.
  const std::string longName = kBeijing + kHaidian + kBeijing + "\xC2\xB7";  // 14 bytes
  ASSERT_EQ(Chinese(500, 300, longName, 5), 1);
  EXPECT_TRUE(SameBox(Last().rcBox, RECT{500, 300 - 18, 500 + 63 + 7, 300 + 18}));
  EXPECT_EQ(g_siPointTextCnt, 3);
}

TEST_F(Labels, LastCandidateAtTheNearestFarLevel) {
  Occupy(RECT{-1000, -1000, 1000, 1000});
  // Chinese placer at level 1: below the icon although every candidate overlaps.
  ASSERT_EQ(Chinese(100, 100, kHaidian, 1), 1);
  EXPECT_TRUE(SameBox(Last().rcBox, RECT{90, 93, 110, 100 + 18 + 7}));
  EXPECT_EQ(Last().lTextX, 90);
  EXPECT_EQ(Last().lTextY, 107);
  // Not at level 0, and never for the English-style placer.
  EXPECT_EQ(Chinese(100, 100, kHaidian, 0), 0);
  EXPECT_EQ(English(100, 100, "Haidian", 1), 0);
  EXPECT_EQ(g_siPointTextCnt, 2);
}

TEST_F(Labels, FarPlacerTakesTheNextFreeCandidate) {
  // kBeijing at (300, 200): right box (300, 191, 343, 209), left (264, 191, 307, 209), above
  // (282, 175, 318, 207), below (282, 193, 318, 225). A record meeting only the right box turns
  // the label to the left.
  Occupy(RECT{320, 195, 330, 205});
  ASSERT_EQ(Chinese(300, 200, kBeijing, 5), 1);
  EXPECT_TRUE(SameBox(Last().rcBox, RECT{264, 191, 307, 209}));
  // Records meeting only the right and only the left box: above.
  Occupy(RECT{630, 195, 640, 205});
  Occupy(RECT{566, 199, 570, 201});
  ASSERT_EQ(Chinese(600, 200, kBeijing, 5), 1);
  EXPECT_TRUE(SameBox(Last().rcBox, RECT{582, 175, 618, 207}));
  // One beside the icon, inside all four: refused.
  Occupy(RECT{102, 199, 104, 201});
  EXPECT_EQ(Chinese(100, 200, kBeijing, 5), 0);
  EXPECT_EQ(g_siPointTextCnt, 6);
}

TEST_F(Labels, AutomaticPlacementPrecedence) {
  // An unshown POI is refused when its first-choice box meets any record, though its left side is
  // free.
  ASSERT_EQ(Auto(400, 200, kBeijing, 1), 1);
  EXPECT_EQ(Auto(380, 200, kHaidian, 0), 0);
  // A shown POI without image is refused against a shown record.
  EXPECT_EQ(Auto(380, 200, kHaidian, 1), 0);
  EXPECT_EQ(g_siPointTextCnt, 1);

  // A shown POI displaces earlier unshown POI labels of class 30 and up, but not road characters.
  Maptext_Init();
  ASSERT_EQ(Auto(400, 200, kBeijing, 0), 1);
  ASSERT_EQ(Auto(380, 200, kHaidian, 1), 1);
  ASSERT_EQ(g_siPointTextCnt, 1);
  EXPECT_EQ(std::string(g_stPointText[0].szText), kHaidian);
  Maptext_Init();
  Occupy(RECT{400, 190, 420, 210}, 29);
  EXPECT_EQ(Auto(380, 200, kHaidian, 1), 0);

  // Two shown image POIs whose icon boxes are apart both stay, both without text.
  Maptext_Init();
  ASSERT_EQ(Auto(400, 200, kBeijing, 1, 5), 1);
  ASSERT_EQ(Auto(440, 200, kHaidian, 1, 6), 1);
  ASSERT_EQ(g_siPointTextCnt, 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(g_stPointText[i].lNameLen, 0) << i;
    EXPECT_EQ(g_stPointText[i].szText[0], '\0') << i;
  }
  // Icon boxes that meet: the newcomer is refused.
  EXPECT_EQ(Auto(420, 205, kHaidian, 1, 7), 0);
}

TEST_F(Labels, AutomaticPlacementKeepsOffTheEdges) {
  // Unshown: refused within 20 pixels of the screen edge, unless the junction view is open.
  EXPECT_EQ(Auto(30, 20, kBeijing, 0), 0);
  EXPECT_EQ(Auto(30, 20, kBeijing, 1), 1);
  Maptext_Init();
  g_kqNEGlobal.ulFlags = KQFLAG_ZOOM;
  g_kqNEGlobal.rcZoomView = RECT{0, 0, 200, 200};
  EXPECT_EQ(Auto(300, 20, kBeijing, 0), 1);
}

TEST_F(Labels, FineTestIsAlwaysAnOverlapIn3D) {
  POINTTEXT a{}, b{};
  a.rcBox = RECT{0, 0, 20, 20};
  b.rcBox = RECT{100, 100, 120, 120};
  EXPECT_EQ(Maptext_PosEnCode(a, b, 0, 5), 0);
  g_MainMap.cViewMode = 2;
  EXPECT_EQ(Maptext_PosEnCode(a, b, 0, 5), 1);
  g_MainMap.cViewMode = 0;
  // The inset on the label side: side 0 moves the candidate's left edge in by margin + 7.
  a.rcBox = RECT{0, 0, 100, 20};
  b.rcBox = RECT{0, 0, 11, 20};
  b.nClass = 3;
  EXPECT_EQ(Maptext_PosEnCode(a, b, 0, 5), 0);
  EXPECT_EQ(Maptext_PosEnCode(a, b, 1, 5), 1);

  // In the 3D view a shown image POI turns to its other side only for a record that its first
  // box meets: one beside the other side stays, and the label keeps the first side.
  g_MainMap.cViewMode = 2;
  Occupy(RECT{220, 235, 240, 245}, 40, 0, 5);  // meets the right box of a POI at (200, 240) only
  int32_t count = 0;
  ASSERT_EQ(Maptext_AutoPoint(labeltest::FlatView(10, 2), 200, 240, kHaidian.c_str(), 40, 5, 4, 0,
                              1, &count),
            1);
  ASSERT_EQ(count, 2);
  EXPECT_TRUE(SameBox(g_stPointText[0].rcBox, RECT{220, 235, 240, 245}));
  EXPECT_TRUE(SameBox(Last().rcBox, RECT{158, 226, 212, 252}));  // left of the icon
}

TEST_F(Labels, DispatchByScaleAndLanguage) {
  const MAPOBJ far = labeltest::FlatView(3);
  int32_t count = 0;
  // Far levels with Chinese text: the Chinese placer (no margins).
  ASSERT_EQ(Maptext_Point(far, MAPPOINT{100, 200}, kBeijing.c_str(), 40, 0, 4, 0, 0, &count), 1);
  EXPECT_TRUE(SameBox(Last().rcBox, RECT{100, 191, 143, 209}));
  // English at the same level: automatic placement (one pixel wider box, margin 2).
  g_kqNEGlobal.cLanguage = 1;
  ASSERT_EQ(Maptext_Point(far, MAPPOINT{400, 200}, "Beijing", 40, 0, 7, 0, 1, &count), 1);
  EXPECT_EQ(Last().rcBox.left, 398);
  EXPECT_EQ(Last().lShown, 1);
  EXPECT_EQ(count, 2);
}

TEST_F(Labels, FullArrayRefusesFurtherLabels) {
  for (int i = 0; i < kPointTextMax; ++i) Occupy(RECT{-100, -100, -90, -90});
  g_stPointText[kPointTextMax] = POINTTEXT{};
  EXPECT_EQ(Chinese(300, 300, kBeijing, 5), 0);
  EXPECT_EQ(Auto(300, 300, kBeijing, 1), 0);
  EXPECT_EQ(g_siPointTextCnt, kPointTextMax);
  EXPECT_EQ(g_stPointText[kPointTextMax].lNameLen, 0);
}

TEST_F(Labels, FortyByteTextIsCutAtWholeCharacters) {
  std::string t;
  for (int i = 0; i < 20; ++i) t += kBeijing.substr(0, 2);
  ASSERT_EQ(t.size(), 40u);
  ASSERT_EQ(Chinese(300, 300, t, 5), 1);
  EXPECT_EQ(Last().lNameLen, 38);
  EXPECT_EQ(std::string(Last().szText), t.substr(0, 38));
  // More than 40 bytes: no text at all.
  ASSERT_EQ(Chinese(300, 100, t + "AB", 5), 1);
  EXPECT_EQ(Last().lNameLen, 0);
  EXPECT_EQ(Last().szText[0], '\0');
}

// The index of placed boxes answers as a scan of the array would, through appends, removals by
// shown POIs, frame starts, a count lowered by hand, boxes off the screen or over many cells, and
// a crowd of more records in one cell than a cell holds.
TEST_F(Labels, PlacedBoxIndexAnswersAsAScanWould) {
  std::mt19937 rng(9);
  auto box = [&](int spread) {
    const int32_t x = static_cast<int32_t>(rng() % (2 * spread)) - spread / 2;
    const int32_t y = static_cast<int32_t>(rng() % (2 * spread)) - spread / 2;
    const int32_t w = rng() % 10 == 0 ? static_cast<int32_t>(rng() % 900) : rng() % 40;
    const int32_t h = rng() % 10 == 0 ? static_cast<int32_t>(rng() % 600) : rng() % 30;
    return RECT{x, y, x + w, y + h};
  };
  int probes = 0;
  for (int frame = 0; frame < 3; ++frame) {
    Maptext_Init();
    for (int k = 0; k < 400 && g_siPointTextCnt < kPointTextMax; ++k) {
      switch (rng() % 5) {
        case 0:
          Occupy(box(frame == 2 ? 6000 : 1200), static_cast<int16_t>(rng() % 2 ? 3 : 40));
          break;
        case 1:
          Auto(static_cast<int32_t>(rng() % 800), static_cast<int32_t>(rng() % 480), kHaidian,
               static_cast<int32_t>(rng() % 2));
          break;
        case 2:
          Chinese(static_cast<int32_t>(rng() % 800), static_cast<int32_t>(rng() % 480), kBeijing,
                  static_cast<int>(1 + rng() % 6));
          break;
        case 3:
          if (rng() % 8 == 0 && g_siPointTextCnt > 0) --g_siPointTextCnt;
          break;
        default:
          // A crowd in one cell of the index, more records than a cell holds.
          if (frame == 1) Occupy(RECT{200 + k % 7, 200 + k % 5, 210 + k % 7, 208 + k % 5});
          break;
      }
      for (int q = 0; q < 4; ++q, ++probes) {
        const int32_t at = 180 + static_cast<int32_t>(rng() % 40);
        const RECT p = frame == 1 && q % 2 == 0 ? RECT{at, at, at + 12, at + 6} : box(1600);
        const int32_t m = static_cast<int32_t>(rng() % 6);
        bool free = true;
        std::vector<int16_t> meets;
        for (int i = 0; i < g_siPointTextCnt; ++i) {
          const RECT& r = g_stPointText[i].rcBox;
          free = free && !BoxesMeet(p, r);
          if (p.left <= r.right + m && r.left - m <= p.right && p.top <= r.bottom + m &&
              r.top - m <= p.bottom)
            meets.push_back(static_cast<int16_t>(i));
        }
        ASSERT_EQ(BoxFree(p), free) << "frame " << frame << " step " << k;
        bool road = false;
        for (int i = 0; i < g_siPointTextCnt; ++i)
          road = road || (BoxesMeet(p, g_stPointText[i].rcBox) && g_stPointText[i].nClass < 10);
        auto isRoad = [](int16_t i, const void*) { return g_stPointText[i].nClass < 10; };
        ASSERT_EQ(kqnav::draw::AnyLabelMeets(p, isRoad, nullptr), road)
            << "frame " << frame << " step " << k;
        const std::vector<int16_t>& near = LabelsNear(p, m);
        ASSERT_EQ(near, meets) << "frame " << frame << " step " << k;
      }
    }
  }
  EXPECT_GT(probes, 4000);
}

// The reach of the placed boxes for a shape answers as the index does for the shape set at the
// anchor, through appends, removals by shown POIs (and the many asks after them that make it
// again), frame starts, a count lowered by hand, boxes off the screen or inverted, anchors on
// and past the edges of the region it maps, and shapes other than the frame's first.
TEST_F(Labels, PlacedBoxReachAnswersAsTheIndex) {
  struct Shape {
    RECT offsets;
    const char* what;
  };
  const Shape shapes[] = {
      {{-5, -7, 7, 7}, "icon core"}, {{0, -7, 4, 7}, "strip right of the icon"},
      {{3, -2, -3, 2}, "inverted"},  {{-40, -30, 60, 20}, "wide"},
      {{0, 0, 0, 0}, "one pixel"},
  };
  const int nShapes = static_cast<int>(sizeof shapes / sizeof shapes[0]);
  std::mt19937 rng(17);
  auto box = [&] {
    const int32_t x = static_cast<int32_t>(rng() % 1300) - 150;
    const int32_t y = static_cast<int32_t>(rng() % 1000) - 150;
    const int32_t w = rng() % 10 == 0 ? static_cast<int32_t>(rng() % 700) : rng() % 40;
    const int32_t h = rng() % 10 == 0 ? static_cast<int32_t>(rng() % 500) : rng() % 30;
    return rng() % 20 == 0 ? RECT{x + w, y, x, y + h} : RECT{x, y, x + w, y + h};
  };
  auto anchor = [&] {
    constexpr int32_t kEdges[] = {-1, 0, 1, 1022, 1023, 1024, 766, 767, 768};
    if (rng() % 8 == 0) return MAPPOINT{kEdges[rng() % 9], kEdges[rng() % 9]};
    return MAPPOINT{static_cast<int32_t>(rng() % 1200) - 60,
                    static_cast<int32_t>(rng() % 900) - 60};
  };
  int asked = 0, met = 0;
  for (int frame = 0; frame < 2 * nShapes; ++frame) {
    Maptext_Init();
    const Shape& first = shapes[frame % nShapes];
    for (int k = 0; k < 450 && g_siPointTextCnt < kPointTextMax; ++k) {
      switch (rng() % 6) {
        case 0:
        case 1:
          Occupy(box(), static_cast<int16_t>(rng() % 2 ? 3 : 40));
          break;
        case 2:
          Auto(static_cast<int32_t>(rng() % 800), static_cast<int32_t>(rng() % 480), kHaidian,
               static_cast<int32_t>(rng() % 2));
          break;
        case 3:
          if (rng() % 8 == 0 && g_siPointTextCnt > 0) --g_siPointTextCnt;
          break;
        default:
          Chinese(static_cast<int32_t>(rng() % 800), static_cast<int32_t>(rng() % 480), kBeijing,
                  static_cast<int>(3 + rng() % 3));
          break;
      }
      for (int q = 0; q < 12; ++q, ++asked) {
        const Shape& s = q == 11 ? shapes[rng() % nShapes] : first;
        const MAPPOINT a = anchor();
        const RECT at{a.x + s.offsets.left, a.y + s.offsets.top, a.x + s.offsets.right,
                      a.y + s.offsets.bottom};
        const bool meets = !BoxFree(at);
        met += meets ? 1 : 0;
        ASSERT_EQ(kqnav::draw::PlacedBoxMeets(a, s.offsets), meets)
            << s.what << " at (" << a.x << ", " << a.y << "), frame " << frame << " step " << k;
      }
    }
  }
  EXPECT_GT(met, asked / 5);
  EXPECT_LT(met, asked * 4 / 5);
}

// A POI not shown before that the point passes refuse before reading its name is one that the
// placer refuses with every text, also without one (by the screen edge, the junction view, the
// marks of image POIs, the margins and the wide icons); many are refused so in a crowd where
// many others are placed.
TEST_F(Labels, RefusalBeforeTheNameHoldsForEveryText) {
  using kqnav::draw::PlacerKind;
  std::mt19937 rng(21);
  const MarkFile marks;
  ASSERT_NE(marks.file(), nullptr);
  const std::string letters(39, 'a');
  int refusedEarly = 0, placedSome = 0;
  for (int round = 0; round < 48; ++round) {
    Maptext_Init();
    g_kqNEGlobal.cMapDetail = static_cast<uint8_t>(round % 3);
    g_kqNEGlobal.ulFlags = round % 4 == 3 ? uint32_t{KQFLAG_ZOOM} : 0u;
    g_kqNEGlobal.rcZoomView = RECT{0, 0, 240, 480};
    g_pbmpfp = round % 2 == 0 ? marks.file() : nullptr;
    const PlacerKind kind = static_cast<PlacerKind>(round % 3);
    g_kqNEGlobal.lSteplessZoom = kind == PlacerKind::kPoint ? 0 : 1;
    const int16_t level = kind == PlacerKind::kPoint ? static_cast<int16_t>(5 + round % 6)
                                                     : static_cast<int16_t>(22 + round % 13);
    const MAPOBJ view = labeltest::FlatView(level, static_cast<uint8_t>(round % 5 == 4 ? 2 : 0));
    Crowd(rng, 60, true);
    for (int q = 0; q < 400; ++q) {
      const MAPPOINT pt = CrowdPoint(rng);
      const int32_t cls = rng() % 4 == 0 ? 53 : 40;
      const int16_t image = rng() % 3 == 0 ? 5 : 0;
      const bool early = kqnav::draw::AnyTextRefusal(view, kind)(pt, cls, image, 0);
      bool placedOnce = false;
      for (int32_t n : {0, 1, 2, 5, 13, 14, 20, 39}) {
        const int16_t before = g_siPointTextCnt;
        int32_t count = 0;
        const char* text = letters.c_str() + (39 - n);
        int placed = 0;
        if (kind == PlacerKind::kPoint)
          placed = Maptext_Point(view, pt, text, cls, image, n, 0, 0, &count);
        else if (kind == PlacerKind::kPointWJ)
          placed = Maptext_PointWJ(view, pt, text, cls, image, n, 0, 0, &count);
        else
          placed = Maptext_AutoPointWJ(view, pt.x, pt.y, text, cls, image, n, 0, 0, &count);
        if (placed == 1) {
          placedOnce = true;
          ASSERT_TRUE(NotRefusedEarly(early, round, pt, n));
          g_siPointTextCnt = before;  // only the refusal is judged
        }
      }
      if (early) ++refusedEarly;
      if (placedOnce) ++placedSome;
    }
  }
  EXPECT_GT(refusedEarly, 2000);
  EXPECT_GT(placedSome, 2000);
}

// A POI that the point passes refuse before reading its name at the far levels is one that the
// far placer refuses with every text of at least one byte (Chinese and English-style placers,
// narrow icons of class 30, one and two lines, the right side skipped at the far limit), while a
// text-less one is still taken; many are refused so in a crowd where many others are placed.
TEST_F(Labels, FarRefusalBeforeTheNameHoldsForEveryText) {
  using kqnav::draw::PlacerKind;
  std::mt19937 rng(33);
  const std::string letters(39, 'a');
  const std::string zhangzhou = "\xD5\xC4\xD6\xDD\xCA\xD0";
  int refusedEarly = 0, placedSome = 0;
  for (int round = 0; round < 48; ++round) {
    Maptext_Init();
    const PlacerKind kind = round % 2 == 0 ? PlacerKind::kPoint : PlacerKind::kPointWJ;
    g_kqNEGlobal.lSteplessZoom = kind == PlacerKind::kPoint ? 0 : 1;
    g_kqNEGlobal.cLanguage = round % 3 == 2 ? 2 : 0;
    g_kqNEGlobal.lLabelW = round % 4 == 3 ? 13 : 18;
    g_kqNEGlobal.lLabelH2 = round % 5 == 4 ? 12 : 7;
    const int16_t level = kind == PlacerKind::kPoint ? static_cast<int16_t>(1 + round % 4)
                                                     : static_cast<int16_t>(6 + round % 16);
    const MAPOBJ view = labeltest::FlatView(level);
    Crowd(rng, 150, false);
    for (int q = 0; q < 400; ++q) {
      const MAPPOINT pt = CrowdPoint(rng);
      const int32_t cls = rng() % 3 == 0 ? 30 : 40;
      const bool early = kqnav::draw::FarPlacerRefusesText(view, pt, cls, kind);
      bool placedOnce = false;
      for (int32_t n : {0, 1, 2, 5, 6, 13, 14, 20, 39}) {
        const std::string text = n == 6 ? zhangzhou : letters.substr(0, static_cast<size_t>(n));
        const int16_t before = g_siPointTextCnt;
        int32_t count = 0;
        const int placed = kind == PlacerKind::kPoint
                               ? Maptext_Point(view, pt, text.c_str(), cls, 0, n, 0, 0, &count)
                               : Maptext_PointWJ(view, pt, text.c_str(), cls, 0, n, 0, 0, &count);
        if (n == 0) {
          EXPECT_EQ(placed, 1) << "round " << round << ": a text-less POI is always taken";
        } else if (placed == 1) {
          placedOnce = true;
          ASSERT_TRUE(NotRefusedEarly(early, round, pt, n));
        }
        g_siPointTextCnt = before;  // only the refusal is judged
      }
      if (early) ++refusedEarly;
      if (placedOnce) ++placedSome;
    }
  }
  EXPECT_GT(refusedEarly, 1500);
  EXPECT_GT(placedSome, 5000);
}

// A shown POI with an image or a must-show mark that the point passes refuse before reading its
// name is one the automatic placer refuses with every text, without changing any placed label,
// though placed labels near it may be ones it would displace or take the text of. The refusal
// follows the array as the pass places labels, takes texts away and removes labels, and a frame
// start; many are refused so while others are placed, take texts or displace labels.
TEST_F(Labels, ShownRefusalHoldsForEveryTextAndChangesNothing) {
  using kqnav::draw::PlacerKind;
  std::mt19937 rng(45);
  const MarkFile marks;
  ASSERT_NE(marks.file(), nullptr);
  const std::string letters(39, 'a');
  // Shown image labels with and without text, fixed-class ones and unshown ones of class 40.
  auto crowd = [&](int n) {
    for (int k = 0; k < n; ++k) {
      const MAPPOINT at = CrowdPoint(rng);
      const RECT box{
          at.x - static_cast<int32_t>(rng() % 40), at.y - static_cast<int32_t>(rng() % 15),
          at.x + static_cast<int32_t>(rng() % 80), at.y + static_cast<int32_t>(rng() % 25)};
      const unsigned kind = rng() % 8;
      if (kind < 5) {
        Occupy(box, 40, 1, rng() % 2 ? 5 : -1);
        if (rng() % 8 != 0) {
          g_stPointText[g_siPointTextCnt - 1].lNameLen = 0;
          std::memset(g_stPointText[g_siPointTextCnt - 1].szText, 0, sizeof(POINTTEXT::szText));
        }
      } else {
        Occupy(box, kind < 7 ? static_cast<int16_t>(rng() % 2 ? 3 : 29) : 40);
      }
      g_stPointText[g_siPointTextCnt - 1].lIconX = at.x;
      g_stPointText[g_siPointTextCnt - 1].lIconY = at.y;
    }
  };
  int refusedEarly = 0, changedOthers = 0;
  for (int round = 0; round < 48; ++round) {
    Maptext_Init();
    g_kqNEGlobal.cMapDetail = static_cast<uint8_t>(round % 3);
    g_pbmpfp = round % 2 == 0 ? marks.file() : nullptr;
    const PlacerKind kind = round % 3 == 0 ? PlacerKind::kAutoWJ : PlacerKind::kPoint;
    g_kqNEGlobal.lSteplessZoom = kind == PlacerKind::kPoint ? 0 : 1;
    const int16_t level = kind == PlacerKind::kPoint ? static_cast<int16_t>(5 + round % 6)
                                                     : static_cast<int16_t>(22 + round % 13);
    const MAPOBJ view = labeltest::FlatView(level, static_cast<uint8_t>(round % 5 == 4 ? 2 : 0));
    crowd(120);
    const kqnav::draw::ShownRefusal refuses(view, kind, 40);
    for (int q = 0; q < 400; ++q) {
      if (q == 200) {  // a new frame with more labels than the last one had
        const int16_t had = g_siPointTextCnt;
        Maptext_Init();
        crowd(had + 10);
      }
      // Half of the points near the label placed last.
      MAPPOINT pt = CrowdPoint(rng);
      if (g_siPointTextCnt > 0 && rng() % 2 == 0) {
        const POINTTEXT& last = g_stPointText[g_siPointTextCnt - 1];
        pt = MAPPOINT{last.lIconX + static_cast<int32_t>(rng() % 81) - 40,
                      last.lIconY + static_cast<int32_t>(rng() % 41) - 20};
      }
      const int16_t image = rng() % 2 ? 5 : -1;
      auto place = [&](int32_t n, int32_t shown, int16_t img) {
        int32_t count = 0;
        const char* text = letters.c_str() + (39 - n);
        return kind == PlacerKind::kPoint
                   ? Maptext_Point(view, pt, text, 40, img, n, 0, shown, &count)
                   : Maptext_AutoPointWJ(view, pt.x, pt.y, text, 40, img, n, 0, shown, &count);
      };
      const int16_t before = g_siPointTextCnt;
      std::vector<POINTTEXT> records(g_stPointText, g_stPointText + before);
      auto unchanged = [&] {
        return g_siPointTextCnt == before &&
               std::memcmp(g_stPointText, records.data(), sizeof(POINTTEXT) * records.size()) == 0;
      };
      if (refuses(pt, image, 1)) {
        ++refusedEarly;
        for (int32_t n : {1, 2, 5, 13, 14, 20, 39}) {
          ASSERT_EQ(place(n, 1, image), 0) << "round " << round << " at (" << pt.x << ", " << pt.y
                                           << ") with " << n << " bytes of text";
          ASSERT_TRUE(unchanged()) << "round " << round << " at (" << pt.x << ", " << pt.y
                                   << ") with " << n << " bytes of text";
        }
        continue;
      }
      // Else the array grows and changes as a pass has it: a shown or an unshown POI placed.
      const int32_t shown = rng() % 3 == 0 ? 0 : 1;
      place(static_cast<int32_t>(1 + rng() % 20), shown, shown != 0 ? image : 0);
      const bool grewOnly =
          g_siPointTextCnt == before + 1 &&
          std::memcmp(g_stPointText, records.data(), sizeof(POINTTEXT) * records.size()) == 0;
      if (!unchanged() && !grewOnly) ++changedOthers;
    }
  }
  EXPECT_GT(refusedEarly, 1000) << changedOthers;
  EXPECT_GT(changedOthers, 1000) << refusedEarly;
}

TEST_F(Labels, CopyOut) {
  POINTLAYER layer{7, nullptr};
  EXPECT_EQ(Maptext_GetPoint(&layer), 0);
  EXPECT_EQ(layer.lCount, 7);
  ASSERT_EQ(Chinese(100, 200, kBeijing, 1, 300), 1);
  g_stPointText[0].lAngle = 0x12345;
  g_stPointText[0].nImage = 9;
  ASSERT_EQ(Maptext_GetPoint(&layer), 1);
  ASSERT_EQ(layer.lCount, 1);
  const POINTOBJECT& o = layer.pObj[0];
  EXPECT_EQ(o.cType, static_cast<int8_t>(300 & 0xFF));
  EXPECT_EQ(o.nImageID, 9);
  EXPECT_EQ(o.wAngle, 0x2345);
  EXPECT_EQ(o.ptPnt.x, 100);
  EXPECT_EQ(o.ptName.y, 191);
  EXPECT_EQ(std::string(o.szName), kBeijing);
  std::free(layer.pObj);
}

}  // namespace
