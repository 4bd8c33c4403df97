// Playback: step tables and the player, appearance frames, page-turn frames and drivers, zoom
// writing, through messages edited with the C++ fakes of the Java-side services.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "zqv_animation.h"
#include "zqv_data_mm.h"
#include "zqv_message.h"
#include "zqv_object_draw.h"
#include "message_fakes.h"

namespace {

using namespace zqvtest;

ZQV_OBJECT* PbAdd(Message& m, ZQV_OBJECT* o) {
  EXPECT_EQ(QorZQV_DataMM_Add(m.ctx->m_TPageData.m_pDataMM, o), 1);
  return o;
}

ZQV_OBJECT* PbPen(Message& m, std::vector<std::pair<int, int>> pts, int page = 0) {
  ZQV_OBJECT* o = QorZQV_ObjectData_Alloc(nullptr);
  o->m_eType = ZQV_OBJECT_PEN;
  o->m_cSize = 1;
  o->m_cPage = static_cast<uint8_t>(page);
  std::vector<int16_t> xs, ys;
  for (auto [x, y] : pts)
    xs.push_back(static_cast<int16_t>(x)), ys.push_back(static_cast<int16_t>(y));
  EXPECT_EQ(
      QorZQV_ObjectData_SetPoint(o, xs.data(), ys.data(), nullptr, static_cast<int>(xs.size()), 0),
      1);
  qorZQV_UpdateStrokeObjectRect(o);
  return PbAdd(m, o);
}

// A pen of n points along a diagonal.
ZQV_OBJECT* PbLine(Message& m, int n, int page = 0) {
  std::vector<std::pair<int, int>> pts;
  for (int i = 0; i < n; ++i) pts.push_back({10 + i * 3, 10 + i * 2});
  return PbPen(m, pts, page);
}

ZQV_OBJECT* PbStamp(Message& m, int page = 0, int duration = 0, int inSteps = 0) {
  ZQV_OBJECT* o = QorZQV_ObjectData_Alloc(nullptr);
  o->m_eType = ZQV_OBJECT_STAMP;
  o->m_cPage = static_cast<uint8_t>(page);
  o->m_TRect = ZQV_RECT{30, 40, 30, 40};
  o->m_nAniDuration = static_cast<uint16_t>(duration);
  o->m_cAniDurationInSteps = static_cast<uint8_t>(inSteps);
  o->m_cAniEffect = 2;
  return PbAdd(m, o);
}

ZQV_OBJECT* PbText(Message& m, int duration) {
  ZQV_OBJECT* o = QorZQV_ObjectData_Alloc(nullptr);
  o->m_eType = ZQV_OBJECT_TEXT;
  o->m_TRect = ZQV_RECT{60, 80, 60, 70};
  const uint16_t t[] = {'h', 'i', 0};
  QorZQV_ObjectData_SetText(o, t, 2, t, 0);
  o->m_nAniDuration = static_cast<uint16_t>(duration);
  o->m_cAniEffect = 1;
  return PbAdd(m, o);
}

// One stamp on each of two pages; page 0 current.
void PbTwoPages(Message& m) {
  PbStamp(m, 0);
  ASSERT_EQ(QorZQV_AddFrame(m.ctx, App(), 0), 1);
  PbStamp(m, 1);
  ASSERT_EQ(QorZQV_SetCurrentFrame(m.ctx, 0), 1);
}

// Plays to the end; the number of calls that drew a step.
int PbPlayAll(Message& m) {
  int calls = 0;
  while (calls < 10000) {
    ++calls;
    if (QorZQV_AnimationNext(m.ctx, App()) == 0) break;
  }
  return calls;
}

TEST(PlaybackTable, StepCountsPageEntriesAndLifetimes) {
  {
    Message m;
    PbLine(m, 7), PbLine(m, 12), PbLine(m, 9);
    ASSERT_EQ(QorZQV_AnimationStart(m.ctx, App()), 1);
    EXPECT_EQ(QorZQV_GetTotalAnimationIndex(m.ctx), 39);
    EXPECT_EQ(QorZQV_GetMaxPageAnimationIndex(m.ctx, 0), 38);
    EXPECT_EQ(QorZQV_GetMaxPageAnimationIndex(m.ctx, 1), 0);
    EXPECT_EQ(PbPlayAll(m), 39);
    EXPECT_EQ(QorZQV_GetErrorCode(m.ctx), 39u);
    EXPECT_EQ(QorZQV_AnimationNext(m.ctx, App()), 0);
    EXPECT_EQ(QorZQV_AnimationEnd(m.ctx), 1);
  }
  struct Case {
    int option, total;
  };
  for (Case c : {Case{2, 56}, Case{0, 41}, Case{3, 56}, Case{7, 56}}) {
    Message m;
    PbTwoPages(m);
    QorZQV_SetTurnPageOption(m.ctx, c.option);
    ASSERT_EQ(QorZQV_AnimationStart(m.ctx, App()), 1);
    EXPECT_EQ(QorZQV_GetTotalAnimationIndex(m.ctx), c.total) << c.option;
    EXPECT_EQ(QorZQV_GetMaxPageAnimationIndex(m.ctx, 0), 19);
    EXPECT_EQ(QorZQV_GetMaxPageAnimationIndex(m.ctx, 1), c.total - 1);
    // The whole playback runs, through the page turn, to error 39 on the last step.
    EXPECT_EQ(PbPlayAll(m), c.total) << c.option;
    EXPECT_EQ(QorZQV_GetErrorCode(m.ctx), 39u);
    EXPECT_EQ(QorZQV_GetCurrentFrame(m.ctx), 1);
    QorZQV_AnimationEnd(m.ctx);
  }
  {
    Message m;
    ZQV_OBJECT* s = PbStamp(m, 0, 35, 1);
    ZQV_OBJECT* t = PbText(m, 2);
    ZQV_OBJECT* after = PbStamp(m);
    ASSERT_EQ(QorZQV_AnimationStart(m.ctx, App()), 1);
    EXPECT_EQ(s->m_nAniStepCount, 20);
    EXPECT_EQ(s->m_nAniLifeTime, 35);
    EXPECT_EQ(t->m_nAniLifeTime, 40);
    EXPECT_EQ(after->m_nAniLifeTime, 0);
    // The text appears at step 20 and is erased at the step where 40 steps have passed.
    for (int i = 0; i < 59; ++i) ASSERT_EQ(QorZQV_AnimationNext(m.ctx, App()), 1) << i;
    EXPECT_NE(t->m_nAniState, -1);
    EXPECT_EQ(t->m_nAniStartIndex, 20);
    EXPECT_EQ(QorZQV_AnimationNext(m.ctx, App()), 0);  // step 59 is the last
    EXPECT_EQ(t->m_nAniState, -1);
    QorZQV_AnimationEnd(m.ctx);
    EXPECT_EQ(t->m_TImage.m_pImage, nullptr);
  }
}

TEST(PlaybackTable, VersionRandomModeDamagedPagesAndPageEnd) {
  {
    Message m;
    PbStamp(m);
    m.ctx->m_THeader.m_cAppVersion = 1;
    ASSERT_EQ(QorZQV_AnimationStart(m.ctx, App()), 1);
    EXPECT_EQ(QorZQV_AnimationNext(m.ctx, App()), 0);
    EXPECT_EQ(QorZQV_GetErrorCode(m.ctx), 2u);
    QorZQV_AnimationEnd(m.ctx);
  }
  for (int mode : {0, 1}) {
    Message m;
    ZQV_OBJECT* o = PbLine(m, 5);
    QorZQV_SetAnimationMode(m.ctx, App(), mode);
    ASSERT_EQ(QorZQV_AnimationStart(m.ctx, App()), 1);
    EXPECT_EQ(QorZQV_GetTotalAnimationIndex(m.ctx), 20);
    const auto* table = static_cast<const ZQV_ANI_STEP*>(m.ctx->m_pAniStepTable);
    for (int i = 0; i < 20; ++i) {
      EXPECT_EQ(table[i].m_nKind, 1);
      EXPECT_EQ(table[i].m_pObject, o);
      EXPECT_EQ(table[i].m_nSubStep, i);
    }
    QorZQV_AnimationEnd(m.ctx);
  }
  {
    // An object whose page byte lies past the last page takes no part.
    Message m;
    PbStamp(m);
    ZQV_OBJECT* bad = PbStamp(m);
    bad->m_cPage = 200;
    ASSERT_EQ(QorZQV_AnimationStart(m.ctx, App()), 1);
    EXPECT_EQ(QorZQV_GetTotalAnimationIndex(m.ctx), 20);
    EXPECT_EQ(QorZQV_GetMaxPageAnimationIndex(m.ctx, 200), 0);
    EXPECT_EQ(PbPlayAll(m), 20);
    QorZQV_AnimationEnd(m.ctx);
  }
  {
    Message m;
    PbTwoPages(m);
    ASSERT_EQ(QorZQV_AnimationStart(m.ctx, App()), 1);
    ASSERT_EQ(QorZQV_AnimationNext(m.ctx, App()), 1);
    EXPECT_EQ(QorZQV_AnimationCurPageEnd(m.ctx), 1);
    EXPECT_EQ(QorZQV_GetCurrentAnimationIndex(m.ctx), 20);
    EXPECT_EQ(QorZQV_AnimationCurPageEnd(m.ctx), -1);
    for (int i = 0; i < 16; ++i) ASSERT_EQ(QorZQV_AnimationNext(m.ctx, App()), 1);
    EXPECT_EQ(QorZQV_GetCurrentFrame(m.ctx), 1);
    EXPECT_EQ(QorZQV_AnimationCurPageEnd(m.ctx), 0);
    EXPECT_EQ(QorZQV_GetErrorCode(m.ctx), 39u);
    QorZQV_AnimationEnd(m.ctx);
    EXPECT_EQ(QorZQV_AnimationCurPageEnd(m.ctx), 0);
  }
  EXPECT_EQ(QorZQV_GetCurrentAnimationIndex(nullptr), 0);
  EXPECT_EQ(QorZQV_GetTurnPageOption(nullptr), 100);
}

// After every step each object before the current one is shown (2) or, once its lifetime has run
// out, gone (-1), whether it was played, looped or skipped with the rest of its page: a message of
// looping and short-lived stamps and texts over three pages, played with page skips.
TEST(PlaybackTable, EarlierObjectsTakeTheirStateAtEveryStep) {
  for (int round = 0; round < 3; ++round) {
    Message m;
    for (int p = 1; p < 3; ++p) ASSERT_EQ(QorZQV_AddFrame(m.ctx, App(), 0), 1);
    ASSERT_EQ(QorZQV_SetCurrentFrame(m.ctx, 0), 1);
    for (int i = 0; i < 24; ++i) {
      ZQV_OBJECT* o = i % 3 == 2 ? PbText(m, i % 5) : PbStamp(m, 0, (i * 7) % 45, i % 4 == 0);
      o->m_cPage = static_cast<uint8_t>(i / 8);
      o->m_cAniRepeat = static_cast<uint8_t>((i + round) % 3 == 0);
    }
    ASSERT_EQ(QorZQV_AnimationStart(m.ctx, App()), 1);
    const auto* ordered = static_cast<ZQV_OBJECT* const*>(m.ctx->m_pAniOrderedObjects);
    for (int call = 0; call < 2000; ++call) {
      const auto* step = static_cast<const ZQV_ANI_STEP*>(m.ctx->m_pAniCurrentStep);
      ASSERT_NE(step, nullptr);
      const int index = QorZQV_GetCurrentAnimationIndex(m.ctx);
      const bool skip = step->m_nKind == 1 && (call + round) % 97 == 50;
      const ZQV_OBJECT* cur = step->m_pObject;
      const int result =
          skip ? QorZQV_AnimationCurPageEnd(m.ctx) : QorZQV_AnimationNext(m.ctx, App());
      if (!skip && cur != nullptr)
        for (int i = 0; ordered[i] != cur; ++i) {
          const ZQV_OBJECT* o = ordered[i];
          const bool gone =
              o->m_nAniLifeTime != 0 && index + 1 - o->m_nAniStartIndex >= o->m_nAniLifeTime;
          ASSERT_EQ(o->m_nAniState, gone ? -1 : 2)
              << "round " << round << " step " << index << " object " << i;
        }
      if (result == 0) break;
    }
    EXPECT_EQ(QorZQV_GetErrorCode(m.ctx), 39u);
    QorZQV_AnimationEnd(m.ctx);
  }
}

// A received message may hold any number of objects: hundreds of stamps, a few of them looping
// or short-lived. Each step visits only the earlier objects that have work at that step, so the
// whole playback costs the objects' own steps, not their number squared.
TEST(PlaybackTable, ManyObjectsPlayAtTheCostOfTheirOwnSteps) {
  Message m;
  constexpr int kStamps = 400, kLooping = 3;
  for (int i = 0; i < kStamps; ++i) {
    ZQV_OBJECT* o = PbStamp(m, 0, i % 50 == 0 ? 30 : 0, 1);
    o->m_cAniRepeat = static_cast<uint8_t>(i < kLooping);
  }
  ASSERT_EQ(QorZQV_AnimationStart(m.ctx, App()), 1);
  const int steps = QorZQV_GetTotalAnimationIndex(m.ctx);
  const uint64_t before = qorZQV_AnimationVisits();
  EXPECT_EQ(PbPlayAll(m), steps);
  EXPECT_EQ(QorZQV_GetErrorCode(m.ctx), 39u);
  // Every object once, the loops at every step, each lifetime once more when it runs out.
  EXPECT_LE(qorZQV_AnimationVisits() - before,
            static_cast<uint64_t>(kStamps + kLooping * steps + kStamps / 50));
  QorZQV_AnimationEnd(m.ctx);
}

// Looping texts stacked on one place, a received message's way of keeping every one of them busy
// at every step: each step writes the pixels its frames changed (a wipe's new columns, a
// dissolve's new pixels, the whole picture once at half-way, the erase when an effect starts
// again) and the tiles restored under them, not every frame whole at every step.
TEST(PlaybackTable, LoopingObjectsWriteWhatTheirFramesChange) {
  for (int effect : {2, 1, 3, 4, 5}) {
    Message m;
    constexpr int kTexts = 24;
    for (int i = 0; i < kTexts; ++i) {
      ZQV_OBJECT* o = PbText(m, 0);
      o->m_cAniEffect = static_cast<uint8_t>(effect);
      o->m_cAniRepeat = 1;
    }
    ASSERT_EQ(QorZQV_AnimationStart(m.ctx, App()), 1);
    const int steps = QorZQV_GetTotalAnimationIndex(m.ctx);
    const uint64_t before = qorZQV_ObjectPixelTests();
    EXPECT_EQ(PbPlayAll(m), steps);
    EXPECT_EQ(QorZQV_GetErrorCode(m.ctx), 39u);
    // Object i loops through (kTexts - i) cycles of 20 steps; each cycle reveals its 20 x 10
    // pixels once, erases them once and restores the one below once.
    const uint64_t cycles = kTexts * (kTexts + 1) / 2;
    EXPECT_LE(qorZQV_ObjectPixelTests() - before, cycles * 3 * 200 + 200u * kTexts) << effect;
    QorZQV_AnimationEnd(m.ctx);
  }
}

// A page redrawn in the step that starts an object's appearance, before its first frame is
// built (an earlier object's lifetime runs out at that step and its erase redraws the page in
// full), shows the object as nothing yet instead of failing the playback.
TEST(PlaybackTable, APageRedrawnAsAnObjectStartsKeepsPlaying) {
  Message m;
  // Twenty-two texts stacked make the overlap list long enough for a full redraw; the next one
  // lives for its own twenty steps and is erased as the last one starts.
  for (int i = 0; i < 24; ++i) PbText(m, i == 22 ? 1 : 0);
  ASSERT_EQ(QorZQV_AnimationStart(m.ctx, App()), 1);
  const int steps = QorZQV_GetTotalAnimationIndex(m.ctx);
  EXPECT_EQ(PbPlayAll(m), steps);
  EXPECT_EQ(QorZQV_GetErrorCode(m.ctx), 39u);
  QorZQV_AnimationEnd(m.ctx);
}

// An object with a source picture of w x h distinct pixels, ready for frame building.
struct PbFrameObject {
  ZQV_OBJECT obj{};
  std::vector<uint8_t> src;
  PbFrameObject(int w, int h, int effect, int steps) {
    obj.m_eType = ZQV_OBJECT_STAMP;
    obj.m_TRect = ZQV_RECT{0, static_cast<int16_t>(w), 0, static_cast<int16_t>(h)};
    obj.m_TAniRect = obj.m_TRect;
    obj.m_cAniEffect = static_cast<uint8_t>(effect);
    obj.m_nAniStepCount = steps;
    src.resize(static_cast<size_t>(w) * h * 3);
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i % 3 == 1 ? 1 : 7);
    obj.m_TImage.m_pImage = src.data();
  }
  ~PbFrameObject() {
    QorPF_MemFreeRelease(obj.m_pAniFrame);
    QorPF_MemFreeRelease(obj.m_pAniOrderTable);
  }
  // Frame of step s, as the player asks for it at index start + s.
  void Step(ZQV_CONTEXT* ctx, int s) {
    ctx->m_nAniStepIndex = 1 + s;
    obj.m_nAniStartIndex = 1;
    ASSERT_EQ(qorZQV_GetObjectAnimationImage(ctx, App(), &obj, s), 1);
  }
  bool Shown(int x, int y) const {
    const int w = obj.m_TRect.nRight;
    const uint8_t* p =
        static_cast<const uint8_t*>(obj.m_pAniFrame) + (static_cast<size_t>(y) * w + x) * 3;
    return !(p[0] == 255 && p[1] == 0 && p[2] == 255);
  }
  int Count() const {
    int n = 0;
    for (int y = 0; y < obj.m_TRect.nBottom; ++y)
      for (int x = 0; x < obj.m_TRect.nRight; ++x) n += Shown(x, y);
    return n;
  }
};

TEST(PlaybackAppearance, WipesDissolveHalfWayAndShortEffects) {
  Message m;
  const int w = 37, h = 11;
  for (int effect : {1, 2}) {
    PbFrameObject f(w, h, effect, 21);
    for (int s = 1; s <= 20; ++s) {
      f.Step(m.ctx, s);
      const int cut = (effect == 2 ? w : h) * s / 20;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          ASSERT_EQ(f.Shown(x, y), (effect == 2 ? x : y) < cut)
              << effect << " " << s << " " << x << "," << y;
      EXPECT_EQ(effect == 2 ? f.obj.m_TAniRect.nRight : f.obj.m_TAniRect.nBottom, cut);
    }
  }
  {
    PbFrameObject f(w, h, 4, 7);
    const int n = w * h;
    for (int s = 1; s <= 6; ++s) {
      f.Step(m.ctx, s);
      ASSERT_EQ(f.Count(), n * s / 6) << s;  // a pixel revealed twice would leave the count short
    }
    // A second cycle starts from nothing and again reveals every pixel once.
    f.obj.m_nAniStartIndex = 0;
    m.ctx->m_nAniStepIndex = 9;
    ASSERT_EQ(qorZQV_GetObjectAnimationImage(m.ctx, App(), &f.obj, 1), 1);
    EXPECT_EQ(f.Count(), n / 6);
  }
  {
    PbFrameObject f(w, h, 9, 20);
    for (int s = 1; s < 20; ++s) {
      f.Step(m.ctx, s);
      EXPECT_EQ(f.Count(), s < 10 ? 0 : w * h) << s;
    }
  }
  {
    PbFrameObject f(w, h, 3, 13);
    int last = 0;
    for (int s = 1; s <= 12; ++s) {
      f.Step(m.ctx, s);
      EXPECT_GE(f.Count(), last);
      last = f.Count();
    }
    EXPECT_EQ(last, w * h);
  }
  for (int steps : {0, 1}) {
    // Fewer than two steps: the whole picture at once.
    PbFrameObject f(w, h, 2, steps);
    f.Step(m.ctx, 1);
    EXPECT_EQ(f.Count(), w * h);
  }
}

// Every effect on a diagram, a text and a stamp of a 16-bit drawing, played to the end: the
// diagram's frames keep RGB565 words and the whole diagram shows at its last step.
TEST(PlaybackAppearance, SixteenBitDrawingsPlayEveryEffect) {
  Services::Install();
  for (int effect : {1, 2, 3, 4, 0}) {
    ZQV_OPTION o{16, 0, 5, 1.0f, 0, 2, 3, 60, 8, 3.0f};
    ZQV_CONTEXT* ctx = QorZQV_Open(&o);
    const ZQV_RECT r{0, 240, 0, 240};
    ASSERT_EQ(QorZQV_TotalNewEncoding(ctx, App(), &r, nullptr), 1);
    ASSERT_EQ(QorZQV_SetCurObjectColor(ctx, App(), 255, 0, 0), 1);
    ASSERT_EQ(QorZQV_SetCurObjectType(ctx, App(), ZQV_OBJECT_TEXT), 1);
    const uint16_t text[] = {'a'}, font[] = {'f'};
    const ZQV_RECT tr{50, 70, 10, 20};
    ASSERT_EQ(QorZQV_EncodeNewText(ctx, App(), &tr, 1, text, 1, font, 1, effect, 0), 1);
    ASSERT_EQ(QorZQV_SetCurObjectType(ctx, App(), ZQV_OBJECT_STAMP), 1);
    const ZQV_RECT sr{100, 110, 100, 110};
    ASSERT_EQ(QorZQV_EncodeNewStamp(ctx, App(), &sr, 0, 2, 4, effect, 0), 1);
    ASSERT_EQ(QorZQV_SetCurObjectType(ctx, App(), ZQV_OBJECT_DIAGRAM), 1);
    const ZQV_RECT dr{20, 80, 120, 170};
    ASSERT_EQ(QorZQV_EncodeNewDiagram(ctx, App(), &dr, 0, effect, 0), 1);
    ASSERT_EQ(QorZQV_AnimationStart(ctx, App()), 1);
    EXPECT_EQ(QorZQV_GetTotalAnimationIndex(ctx), 60);
    int calls = 1;
    while (QorZQV_AnimationNext(ctx, App()) == 1 && calls < 100) ++calls;
    EXPECT_EQ(calls, 60);
    EXPECT_EQ(QorZQV_GetErrorCode(ctx), 39u) << effect;
    const uint8_t* fg = ctx->m_TPageData.m_TDrawing.m_pForeground;
    auto word = [&](int x, int y) {
      return fg[(y * 240 + x) * 2] | fg[(y * 240 + x) * 2 + 1] << 8;
    };
    EXPECT_EQ(word(21, 121), 0xF800) << effect;  // the outline of the diagram
    EXPECT_EQ(word(5, 5), 0xF81F);
    EXPECT_EQ(QorZQV_AnimationEnd(ctx), 1);
    QorZQV_Close(ctx, App());
  }
}

TEST(PlaybackAppearance, StrokeStepsDrawFromTheSecondPoint) {
  Message m;
  ZQV_OBJECT* o = PbLine(m, 6);
  const std::vector<uint8_t> before(
      m.ctx->m_TPageData.m_TDrawing.m_pForeground,
      m.ctx->m_TPageData.m_TDrawing.m_pForeground + m.ctx->m_TPageData.m_TDrawing.m_nBufferSize);
  auto same = [&] {
    return std::memcmp(before.data(), m.ctx->m_TPageData.m_TDrawing.m_pForeground, before.size()) ==
           0;
  };
  m.ctx->m_nAniSubStep = 0;
  EXPECT_EQ(qorZQV_DrawStrokeOnAnimation(m.ctx, App(), o), 1);
  EXPECT_TRUE(same());
  m.ctx->m_nAniSubStep = 6;
  EXPECT_EQ(qorZQV_DrawStrokeOnAnimation(m.ctx, App(), o), 1);
  EXPECT_TRUE(same());
  m.ctx->m_nAniSubStep = 1;
  EXPECT_EQ(qorZQV_DrawStrokeOnAnimation(m.ctx, App(), o), 1);
  EXPECT_FALSE(m.IsKey(10, 10));
  EXPECT_EQ(qorZQV_DrawStrokeOnAnimation(nullptr, App(), o), 0);
}

// Reference frames from the formulas, one pixel at a time.
struct PbImages {
  int w, h, px;
  std::vector<uint8_t> a, b;
  PbImages(int w_, int h_, int bpp) : w(w_), h(h_), px(bpp / 8) {
    a.resize(static_cast<size_t>(w) * h * px);
    b.resize(a.size());
    for (size_t i = 0; i < a.size(); ++i) {
      a[i] = static_cast<uint8_t>(i * 7 + 3);
      b[i] = static_cast<uint8_t>(i * 13 + 100);
    }
  }
  const uint8_t* A(int x, int y) const { return a.data() + (static_cast<size_t>(y) * w + x) * px; }
  const uint8_t* B(int x, int y) const { return b.data() + (static_cast<size_t>(y) * w + x) * px; }
};

int PbCh(uint16_t v, int k) {
  const int r5 = v >> 11, g6 = (v >> 5) & 63, b5 = v & 31;
  return k == 0 ? r5 * 8 + r5 / 4 : k == 1 ? g6 * 4 + g6 / 16 : b5 * 8 + b5 / 4;
}

TEST(PageTurnFrames, TablesSlideAndCrossFade) {
  struct Entry {
    const int32_t* table;
    int deg, value;
  };
  for (Entry e : {Entry{QorSin, 30, 64}, Entry{QorSin, 90, 128}, Entry{QorSin, 270, -127},
                  Entry{QorCos, 0, 128}, Entry{QorTan, 45, 128}, Entry{QorTan, 89, 7333},
                  Entry{QorTan, 91, -7332}, Entry{QorTan, 90, 15000}, Entry{QorTan, 270, 15000},
                  Entry{QorTan, 271, -7333}, Entry{QorTan, 272, -3665}, Entry{QorTan, 274, -1830}})
    EXPECT_EQ(e.table[e.deg], e.value) << e.deg;

  for (int bpp : {24, 16}) {
    PbImages im(480, 3, bpp);
    std::vector<uint8_t> o(im.a.size());
    for (int s = 0; s < 15; ++s) {
      ASSERT_EQ(
          qorZQV_GetTurnPageFrame_SlideMovement(im.a.data(), im.b.data(), 480, 3, s, o.data(), bpp),
          1);
      const int off = (s + 1) * 480 / 15, x0 = 480 - off;
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 480; ++x)
          ASSERT_EQ(std::memcmp(o.data() + (static_cast<size_t>(y) * 480 + x) * im.px,
                                x < x0 ? im.B(x + off, y) : im.A(x - x0, y), im.px),
                    0)
              << bpp << " " << s << " " << x;
      if (s == 0) {
        EXPECT_EQ(std::memcmp(o.data(), im.B(32, 0), im.px), 0);
        EXPECT_EQ(std::memcmp(o.data() + 448 * im.px, im.A(0, 0), im.px), 0);
      }
    }
    EXPECT_EQ(o, im.a);  // frame 14 shows only A

    for (int s = 0; s < 15; ++s) {
      ASSERT_EQ(qorZQV_GetTurnPageFrame_BrightVariation(im.a.data(), im.b.data(), 480, 3, s,
                                                        o.data(), bpp),
                1);
      const int al = (s + 1) * 1024 / 15, be = 1024 - al;
      if (s == 0) {
        EXPECT_EQ(al, 68);
      }
      for (size_t i = 0; i < 480 * 3; ++i) {
        if (bpp == 24) {
          for (int k = 0; k < 3; ++k)
            ASSERT_EQ(o[3 * i + k], (be * im.b[3 * i + k] + al * im.a[3 * i + k]) >> 10);
        } else {
          const auto wa = static_cast<uint16_t>(im.a[2 * i] | im.a[2 * i + 1] << 8);
          const auto wb = static_cast<uint16_t>(im.b[2 * i] | im.b[2 * i + 1] << 8);
          int c[3];
          for (int k = 0; k < 3; ++k) c[k] = (be * PbCh(wb, k) + al * PbCh(wa, k)) >> 10;
          const int want = (c[0] * 31 + 127) / 255 << 11 | (c[1] * 63 + 127) / 255 << 5 |
                           (c[2] * 31 + 127) / 255;
          ASSERT_EQ(o[2 * i] | o[2 * i + 1] << 8, want) << i;
        }
      }
    }
    EXPECT_EQ(o, im.a);
    EXPECT_EQ(qorZQV_GetTurnPageFrame_SlideMovement(im.a.data(), nullptr, 480, 3, 0, o.data(), bpp),
              0);
    EXPECT_EQ(
        qorZQV_GetTurnPageFrame_BrightVariation(im.a.data(), im.b.data(), 0, 3, 0, o.data(), bpp),
        0);
    EXPECT_EQ(qorZQV_GetTurnPageFrame_SideCurl(im.a.data(), im.b.data(), 480, 3, 0, o.data(), 8),
              0);
  }
}

// The 16-bit cross-fade, mixed in blocks, against the per-pixel formulas at every step: every
// pair of channel values, a picture of the benchmark's size, and sizes that leave a partial block.
TEST(PageTurnFrames, CrossFade16MatchesPerPixelMix) {
  struct Case {
    int w, h;
    bool pairs;  // pixel i pairs channel values i % 64 and i / 64 (red and blue modulo 32)
  };
  for (const Case c : {Case{64, 64, true}, Case{480, 480, false}, Case{17, 3, false},
                       Case{1, 1, false}, Case{31, 1, true}}) {
    const size_t n = static_cast<size_t>(c.w) * c.h;
    std::vector<uint8_t> a(2 * n), b(2 * n), o(2 * n);
    uint32_t seed = 91;
    for (size_t i = 0; i < n; ++i) {
      uint16_t va, vb;
      if (c.pairs) {
        const unsigned x = i % 64, y = i / 64 % 64;
        va = static_cast<uint16_t>((x & 31) << 11 | x << 5 | (31 - (x & 31)));
        vb = static_cast<uint16_t>((y & 31) << 11 | y << 5 | (y >> 1));
      } else {
        seed = seed * 1103515245u + 12345u;
        va = static_cast<uint16_t>(seed >> 8);
        vb = static_cast<uint16_t>(i * 0x9E37u + (seed >> 24));
      }
      a[2 * i] = static_cast<uint8_t>(va);
      a[2 * i + 1] = static_cast<uint8_t>(va >> 8);
      b[2 * i] = static_cast<uint8_t>(vb);
      b[2 * i + 1] = static_cast<uint8_t>(vb >> 8);
    }
    for (int s = 0; s < 15; ++s) {
      ASSERT_EQ(
          qorZQV_GetTurnPageFrame_BrightVariation(a.data(), b.data(), c.w, c.h, s, o.data(), 16),
          1);
      const int al = (s + 1) * 1024 / 15, be = 1024 - al;
      for (size_t i = 0; i < n; ++i) {
        const auto wa = static_cast<uint16_t>(a[2 * i] | a[2 * i + 1] << 8);
        const auto wb = static_cast<uint16_t>(b[2 * i] | b[2 * i + 1] << 8);
        int ch[3];
        for (int k = 0; k < 3; ++k) ch[k] = (be * PbCh(wb, k) + al * PbCh(wa, k)) >> 10;
        const int want = (ch[0] * 31 + 127) / 255 << 11 | (ch[1] * 63 + 127) / 255 << 5 |
                         (ch[2] * 31 + 127) / 255;
        ASSERT_EQ(o[2 * i] | o[2 * i + 1] << 8, want)
            << c.w << "x" << c.h << " step " << s << " pixel " << i;
      }
    }
  }
}

TEST(PageTurnFrames, CurlParametersAndFrame) {
  int d, x0, t1, t2, t3, r, sn, cs;
  ASSERT_EQ(qorZQV_GetParamForTurnPage_SideCurl(0, 480, 480, &d, &x0, &t1, &t2, &t3, &r, &sn, &cs),
            1);
  EXPECT_EQ(d, 32);
  EXPECT_EQ(x0, 448);
  EXPECT_EQ(t1, QorTan[48]);
  EXPECT_EQ(t2, QorTan[96]);
  EXPECT_EQ(t3, QorTan[6]);
  EXPECT_EQ(r, 4096 / QorSin[6]);
  EXPECT_EQ(sn, QorSin[276]);
  EXPECT_EQ(cs, QorCos[276]);

  for (int bpp : {24, 16}) {
    const int w = 90, h = 70;
    PbImages im(w, h, bpp);
    for (int s : {0, 5, 14}) {
      ASSERT_EQ(qorZQV_GetParamForTurnPage_SideCurl(s, w, h, &d, &x0, &t1, &t2, &t3, &r, &sn, &cs),
                1);
      std::vector<uint8_t> o = im.b, want = im.b;
      ASSERT_EQ(qorZQV_GetTurnPageFrame_SideCurl(im.a.data(), im.b.data(), w, h, s, o.data(), bpp),
                1);
      int flap = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          uint8_t* p = want.data() + (static_cast<size_t>(y) * w + x) * im.px;
          const long long lim = static_cast<long long>(h - y) * 128 / t1;
          if (x > x0 + lim) std::memcpy(p, im.A(x, y), im.px);
          const long long X = x - x0, Y = static_cast<long long>(y) * 128 - h * 128, v = y - h;
          if (X * t1 + Y < 0 && X * t2 + Y < 0 && t3 * (X + r) + Y > 0) {
            const long long sx = x0 - ((X * cs + 64 - sn * v) >> 7);
            const long long sy = ((v * cs + 64 + sn * X) >> 7) + h;
            if (sx >= 0 && sx < w - 1 && sy >= 0 && sy < h - 1) {
              ++flap;
              const uint8_t* q = im.B(static_cast<int>(sx), static_cast<int>(sy));
              if (bpp == 24) {
                for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>((q[k] >> 2) + 191);
              } else {
                const auto wv = static_cast<uint16_t>(q[0] | q[1] << 8);
                int c[3];
                for (int k = 0; k < 3; ++k) c[k] = (PbCh(wv, k) >> 2) + 191;
                const int out = (c[0] * 31 + 127) / 255 << 11 | (c[1] * 63 + 127) / 255 << 5 |
                                (c[2] * 31 + 127) / 255;
                p[0] = static_cast<uint8_t>(out), p[1] = static_cast<uint8_t>(out >> 8);
              }
            }
          }
        }
      EXPECT_GT(flap, 0) << s;
      EXPECT_EQ(o, want) << bpp << " " << s;
    }
  }
  // Too narrow for a curl radius: the arriving image.
  PbImages narrow(10, 4, 24);
  std::vector<uint8_t> o = narrow.b;
  EXPECT_EQ(qorZQV_GetParamForTurnPage_SideCurl(0, 10, 4, &d, &x0, &t1, &t2, &t3, &r, &sn, &cs), 0);
  ASSERT_EQ(
      qorZQV_GetTurnPageFrame_SideCurl(narrow.a.data(), narrow.b.data(), 10, 4, 0, o.data(), 24),
      1);
  EXPECT_EQ(o, narrow.a);
}

TEST(PageTurnDrivers, StepwiseWholeAndPageChange) {
  for (int option : {2, 3, 5}) {
    Message m;
    PbStamp(m, 0);
    ASSERT_EQ(QorZQV_AddFrame(m.ctx, App(), 0), 1);
    PbStamp(m, 1);
    ASSERT_EQ(QorZQV_SetCurrentFrame(m.ctx, 0), 1);
    ASSERT_EQ(QorZQV_SetTurnPageOption(m.ctx, option), 1);
    EXPECT_EQ(QorZQV_GetTurnPageOption(m.ctx), option);
    ASSERT_EQ(QorZQV_PageTurnAnimationStart(m.ctx, App(), 0), 1);
    EXPECT_EQ(QorZQV_GetCurrentFrame(m.ctx), 0);
    int calls = 1;
    while (QorZQV_PageTurnAnimationDrawNext(m.ctx, App()) == 1 && calls < 100) ++calls;
    EXPECT_EQ(calls, 16);
    ASSERT_EQ(QorZQV_PageTurnAnimationStart(m.ctx, App(), 0), 1);
    calls = 1;
    while (QorZQV_PageTurnAnimationDrawPrev(m.ctx, App()) == 1 && calls < 100) ++calls;
    EXPECT_EQ(calls, 16);
    EXPECT_EQ(QorZQV_PageTurnAnimationStart(m.ctx, App(), 1), 0);  // no page before page 0
    EXPECT_EQ(QorZQV_PageTurnAnimationStart(m.ctx, App(), 2), 0);

    const int before = Services::updates;
    ASSERT_EQ(QorZQV_SetNextFrame_ForWM(m.ctx, App(), 1), 1);
    EXPECT_EQ(QorZQV_GetCurrentFrame(m.ctx), 1);
    EXPECT_EQ(Services::updates - before, 1 + 15 + 1);  // page change, 15 frames, final image
    ASSERT_EQ(QorZQV_SetPrevFrame_ForWM(m.ctx, App(), 1), 1);
    EXPECT_EQ(QorZQV_GetCurrentFrame(m.ctx), 0);
    EXPECT_EQ(QorZQV_SetPrevFrame_ForWM(m.ctx, App(), 1), 0);
  }
  // Without the option the page-change drivers are the plain page changes.
  for (bool forWm : {false, true}) {
    Message m;
    PbStamp(m, 0);
    ASSERT_EQ(QorZQV_AddFrame(m.ctx, App(), 0), 1);
    ASSERT_EQ(QorZQV_SetCurrentFrame(m.ctx, 0), 1);
    QorZQV_SetTurnPageOption(m.ctx, 0);
    const int before = Services::updates;
    EXPECT_EQ(
        forWm ? QorZQV_SetNextFrame_ForWM(m.ctx, App(), 1) : QorZQV_SetNextFrame(m.ctx, App(), 1),
        1);
    EXPECT_EQ(Services::updates - before, 1);
    EXPECT_EQ(QorZQV_GetCurrentFrame(m.ctx), 1);
    EXPECT_EQ(
        forWm ? QorZQV_SetNextFrame_ForWM(m.ctx, App(), 1) : QorZQV_SetNextFrame(m.ctx, App(), 1),
        0);
    EXPECT_EQ(QorZQV_PageTurnAnimationStart(m.ctx, App(), 0), 1);
    EXPECT_EQ(QorZQV_PageTurnAnimationDrawNext(m.ctx, App()), 1);
  }
}

TEST(ZoomWriting, LevelsAndBoxSizes) {
  const int lines[] = {7, 6, 5, 4, 3};
  const float ratios[] = {0.9f, 1.2f, 1.5f, 1.8f, 2.1f};
  for (int level = -1; level <= 9; ++level) {
    const bool known = level >= 0 && level <= 4;
    EXPECT_EQ(QorZQV_Zoom_GetRealBlockNum(level), known ? lines[level] : 5);
    EXPECT_FLOAT_EQ(QorZQV_Zoom_GetRealLineSpaceRatio(level), known ? ratios[level] : 1.5f);
  }
  EXPECT_EQ(QorZQV_Zoom_GetDestBlockSize(480, 5, 0.1f, 1.5f), 82);
  EXPECT_EQ(QorZQV_Zoom_GetDestBlockSize(480, 0, 0.0f, 1.0f), 0);  // zero denominator
  EXPECT_EQ(QorZQV_Zoom_GetDestBlockSize(480, 1, 0.0f, 1.0f), 480);

  // Next box on the line, and at the right edge a new line.
  ZQV_RECT next{};
  const ZQV_RECT cur{10, 60, 20, 70};
  ASSERT_EQ(qorZQV_GetNextZoomInRect(&cur, 5, 50, 8, 0.1f, 0.2f, 1.5f, 240, &next), 1);
  EXPECT_EQ(next.nLeft, 60 + 8);  // inner height 40, advance 8
  EXPECT_EQ(next.nRight, 68 + 50);
  EXPECT_EQ(next.nTop, 20);
  ASSERT_EQ(qorZQV_GetNextZoomInRect(&cur, 5, 50, 8, 0.1f, 0.2f, 1.5f, 70, &next), 1);
  EXPECT_EQ(next.nLeft, 8);
  EXPECT_EQ(next.nRight, 58);
  EXPECT_EQ(next.nTop, 80);
  EXPECT_EQ(next.nBottom, 130);
}

TEST(ZoomWriting, PlacingStrokesWrapRollBackAndSecondContext) {
  {
    Message m;
    Message pad;
    ZQV_OBJECT* a = PbPen(pad, {{0, 0}, {99, 49}});
    ZQV_OBJECT* b = PbPen(pad, {{20, 10}, {40, 30}});
    ZQV_OBJECT* objs[] = {a, b};
    ZQV_RECT box{20, 80, 40, 100}, next{};
    const ZQV_RECT given{0, 0, 0, 0};
    ASSERT_EQ(QorZQV_Zoom_AddObjectArray(m.ctx, App(), &box, &next, objs, 2, &given, 1, 1, 0, 0,
                                         0.1f, 0.2f, 1.5f, 0, 1, 0),
              1);
    const auto placed = m.Objects();
    ASSERT_EQ(placed.size(), 2u);
    // Scale 0.6: 60 x 30, 15 below the box top.
    EXPECT_EQ(placed[0]->m_TRect.nLeft, 20);
    EXPECT_EQ(placed[0]->m_TRect.nRight, 80);
    EXPECT_EQ(placed[0]->m_TRect.nTop, 55);
    EXPECT_EQ(placed[0]->m_TRect.nBottom, 85);
    EXPECT_EQ(placed[1]->m_TRect.nLeft, 20 + 12);
    EXPECT_EQ(box.nTop, 55);  // without flow the box becomes the placed strokes' union
    EXPECT_EQ(QorZQV_IsMsgModified(m.ctx), 1);
    EXPECT_EQ(QorZQV_IsEnableUndo(m.ctx), 1);

    // With flow a box at the right edge wraps before placing.
    ZQV_RECT edge{200, 240, 10, 50};
    ASSERT_EQ(QorZQV_Zoom_AddObjectArray(m.ctx, App(), &edge, &next, objs, 1, &given, 1, 1, 1, 4,
                                         0.1f, 0.2f, 1.5f, 0, 0, 0),
              1);
    EXPECT_EQ(edge.nLeft, 4);
    EXPECT_EQ(edge.nTop, 10 + 48);  // inner height 32 x 1.5
    EXPECT_EQ(m.Objects().back()->m_TRect.nTop, 58);

    // A wrap that reaches the drawing height: 37, nothing placed, next box = the box.
    ZQV_RECT low{200, 240, 180, 220}, low0 = low;
    const size_t count = m.Objects().size();
    EXPECT_EQ(QorZQV_Zoom_AddObjectArray(m.ctx, App(), &low, &next, objs, 2, &given, 1, 1, 1, 4,
                                         0.1f, 0.2f, 1.5f, 0, 0, 0),
              0);
    EXPECT_EQ(QorZQV_GetErrorCode(m.ctx), 37u);
    EXPECT_EQ(m.Objects().size(), count);
    EXPECT_EQ(std::memcmp(&next, &low0, sizeof next), 0);
    EXPECT_EQ(std::memcmp(&low, &low0, sizeof low), 0);

    // A source message with a text first and two strokes places both strokes.
    PbText(pad, 0);
    ZQV_RECT box2{20, 80, 120, 180}, next2{};
    qorZQV_ClearErrorCode(m.ctx);
    ASSERT_EQ(QorZQV_Zoom_AddPageObject(m.ctx, App(), &box2, &next2, pad.ctx, 0, 0, &given, 1, 1, 1,
                                        4, 0.1f, 0.2f, 1.5f, 0, 0, 0),
              1);
    EXPECT_EQ(m.Objects().size(), count + 2);
    EXPECT_EQ(QorZQV_Zoom_AddPageObject(m.ctx, App(), &box2, &next2, nullptr, 0, 0, &given, 1, 1, 1,
                                        4, 0.1f, 0.2f, 1.5f, 0, 0, 0),
              0);
  }
  {
    // Zero-width strokes scale by their height; no strokes leave the box as it is.
    Message m;
    Message pad;
    ZQV_OBJECT* v = PbPen(pad, {{5, 0}, {5, 0}});
    v->m_TPoint.m_pY[1] = 99;
    ZQV_OBJECT* objs[] = {v};
    ZQV_RECT box{20, 80, 40, 100}, next{1, 2, 3, 4};
    const ZQV_RECT given{0, 0, 0, 0};
    ASSERT_EQ(QorZQV_Zoom_AddObjectArray(m.ctx, App(), &box, &next, objs, 1, &given, 1, 1, 0, 0,
                                         0.1f, 0.2f, 1.5f, 1, 0, 0),
              1);
    ASSERT_EQ(m.Objects().size(), 1u);
    EXPECT_EQ(m.Objects()[0]->m_TRect.nBottom - m.Objects()[0]->m_TRect.nTop, 60);
    ZQV_RECT box2 = box;
    EXPECT_EQ(QorZQV_Zoom_AddObjectArray(m.ctx, App(), &box2, &next, objs, 0, &given, 1, 1, 0, 0,
                                         0.1f, 0.2f, 1.5f, 0, 0, 0),
              1);
    EXPECT_EQ(std::memcmp(&box2, &box, sizeof box), 0);
    EXPECT_EQ(next.nLeft, 1);
    EXPECT_EQ(QorZQV_Zoom_AddObjectArray(m.ctx, App(), &box2, &next, nullptr, 0, &given, 1, 1, 1, 0,
                                         0.1f, 0.2f, 1.5f, 0, 0, 0),
              1);
    EXPECT_EQ(std::memcmp(&box2, &box, sizeof box), 0);
    EXPECT_EQ(box2.nBottom - box2.nTop, 60);
    EXPECT_EQ(next.nLeft,
              box2.nRight + 9);  // with flow the next box follows the box: inner height 48 x 0.2
    ZQV_OBJECT* holes[] = {v, nullptr};
    EXPECT_EQ(QorZQV_Zoom_AddObjectArray(m.ctx, App(), &box2, &next, holes, 2, &given, 1, 1, 0, 0,
                                         0.1f, 0.2f, 1.5f, 0, 0, 0),
              0);
    EXPECT_EQ(QorZQV_GetErrorCode(m.ctx), 25u);
  }
}

TEST(ZoomWriting, BlankAndRedundantPoints) {
  Message m;
  ZQV_RECT box{10, 60, 20, 70}, next{};
  ASSERT_EQ(QorZQV_Zoom_MoveBlank(m.ctx, 0, &box, &next, 4, 0.1f, 0.2f, 1.5f, 0.5f), 1);
  EXPECT_EQ(box.nRight, 30);  // inner height 40 x 0.5
  EXPECT_EQ(next.nLeft, 30 + 8);
  ZQV_RECT bottom{10, 60, 190, 240};
  ASSERT_EQ(QorZQV_Zoom_MoveBlank(m.ctx, 0, &bottom, &next, 4, 0.1f, 0.2f, 1.5f, 5.0f), 1);
  EXPECT_EQ(std::memcmp(&next, &bottom, sizeof next), 0);
  EXPECT_EQ(QorZQV_Zoom_MoveBlank(nullptr, 0, &box, &next, 4, 0.1f, 0.2f, 1.5f, 0.5f), 0);

  int16_t xs[] = {0, 1, 5, 5, 9}, ys[] = {0, 1, 0, 1, 9};
  int n = 5;
  ASSERT_EQ(qorZQV_RemoveRedundantPoint(xs, ys, &n, 2), 1);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(xs[1], 5);
  EXPECT_EQ(ys[2], 9);
  EXPECT_EQ(xs[3], 0);
  EXPECT_EQ(xs[4], 0);
}

TEST(BackScreen, TheContextKeepsItsOwnCopy) {
  Message m;
  ZQV_DRAWING_DATA& d = m.ctx->m_TPageData.m_TDrawing;
  std::vector<uint8_t> image(d.m_nBufferSize, 200);
  ASSERT_EQ(QorZQV_SetBackScreenBuf(m.ctx, App(), image.data(), 0), 1);
  std::fill(image.begin(), image.end(), 0);
  image.clear();
  image.shrink_to_fit();
  ASSERT_EQ(QorZQV_Redrawing(m.ctx, App(), 0), 1);
  EXPECT_EQ(d.m_pScreen[0], 100);  // the copy, halved behind an empty foreground
  ASSERT_EQ(QorZQV_SetBackgroundColor(m.ctx, App(), 1, 2, 3, 0), 1);
  EXPECT_EQ(d.m_pBackScreen, nullptr);
  EXPECT_EQ(QorZQV_SetBackScreenBuf(m.ctx, App(), nullptr, 0), 0);
}

}  // namespace
