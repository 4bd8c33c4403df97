// The renderer bridge against a recording double of the renderer and of the engine getters it
// fetches from: what reaches the renderer for each kind of object.
#include <gtest/gtest.h>
#include <jni.h>

#include <cstring>
#include <string>
#include <vector>

#include "gl_renderer.h"
#include "guide_facade.h"
#include "jvq_3d_api.h"
#include "map_block3d.h"
#include "route_map.h"

namespace {

// One renderer call as recorded.
struct Call {
  // Name of the function without its GRE_ prefix, the form CallsOf looks up.
  std::string fn;
  // Some doubles store a count here instead, and GUIDE_GetGuideArrow stores its three packed
  // arguments.
  int kind = -1;       // record kind, when the call has a record
  // -999 means the call had no texture argument. It differs from -1, which the bridge does pass
  // for areas without a texture.
  int texture = -999;  // texture id argument
  GRECOLOR colour{};   // first colour argument
  BUILDSTYLE style{};  // building and belt calls
  float size = 0;      // width or size argument
};
// Holds the calls in the order they arrive, so tests can check both the order and, by the size,
// that nothing else was sent.
std::vector<Call> g_calls;

// What the getters hand out.
std::vector<BlockAreaObj> g_areas;
std::vector<BlockWorldLine> g_lines;
std::vector<Point3DObject> g_marks;
PATHOBJECT g_path{};
GuideArrow g_arrow{};
int g_pathCount = 0, g_arrowCount = 0;
// Served by JVQ_GetParam as parameters 5 and 8.
int g_viewAngleLevel = 0, g_scaleLevel = 10;
// What GRE_InitGLES answers; set it before the start that is meant to fail.
int g_initResult = 1;

// Copies the colour, since the bridge's pointer need not outlive the call. Styles have no argument
// here: the building and belt doubles write theirs into g_calls.back() right after.
void Record(const char* fn, int kind = -1, int texture = -999, const GRECOLOR* c = nullptr,
            float size = 0) {
  Call call;
  call.fn = fn;
  call.kind = kind;
  call.texture = texture;
  if (c != nullptr) call.colour = *c;
  call.size = size;
  g_calls.push_back(call);
}

}  // namespace

extern "C" {
// ---- The engine side ----
int JVQ_Get3DBuildingArea(BlockAreaObj** out) {
  *out = g_areas.empty() ? nullptr : g_areas.data();
  // The pointer leads straight into the vector, and assigning g_areas may move or overwrite that
  // storage. A test therefore has to fetch again after changing the list and before drawing from
  // it.
  return static_cast<int>(g_areas.size());
}
int JVQ_Get3DWorldLine(BlockWorldLine** out) {
  *out = g_lines.empty() ? nullptr : g_lines.data();
  return static_cast<int>(g_lines.size());
}
int JVQ_GetPoint3DObject(Point3DObject** out) {
  *out = g_marks.empty() ? nullptr : g_marks.data();
  return static_cast<int>(g_marks.size());
}
void JVQ_GetMatrixInfo(MatrixInfo* out) {
  *out = MatrixInfo{};
  out->lUnitY10 = 70;
}
// Success depends on the sign of x alone, which lets a test pick a point that converts (5) or one
// that does not (-5).
int32_t JVQ_TransfTo3dWor(int32_t x, int32_t, int32_t* ox, int32_t* oy, int32_t* oz) {
  *ox = *oy = *oz = 0;
  return x > 0 ? 1 : 0;
}
// Parameter 5 is the view angle level and 8 the scale level; other ids read as 0.
int JVQ_GetParam(int id) { return id == 5 ? g_viewAngleLevel : id == 8 ? g_scaleLevel : 0; }
// The pointer is set even when the count is 0, so the count alone tells whether there is a path.
int GUIDE_GetPathObject(PATHOBJECT** path) {
  *path = &g_path;
  return g_pathCount;
}
int GUIDE_GetGuideArrow(GuideArrow** arrows, int count, int before, int after) {
  // Packs the three arguments into one int: 1, 10 and 40 give 10000 + 1000 + 40 = 11040. They can
  // be told apart while before and after stay below 100.
  Record("GetGuideArrow", count * 10000 + before * 100 + after);
  *arrows = &g_arrow;
  return g_arrowCount;
}

// ---- The renderer ----
int GRE_InitGLES(int, int, int, int) { return g_initResult; }
// Returns success without recording, as do the texture loaders and GRE_EndRend3DES, so these calls
// do not add to the call counts the tests compare.
int GRE_ClearGLES(void) { return 1; }
int GRE_BeginRend3DES(const MatrixInfo*, const GRECOLOR* c) {
  Record("BeginRend3DES", -1, -999, c);
  return 1;
}
int GRE_EndRend3DES(void) { return 1; }
char* GRE_SetAppPath(const char*) { return nullptr; }
int GRE_InitBuildingTextureES(const void*, int, int, int, int, int id) { return id; }
int GRE_InitBuildingTextureES2(const void*, int, int, int id) { return id; }
int GRE_ClearBuildingTextureWithIDES(int) { return 1; }
void GRE_ClearBuildingTextureES(void) {}
int GRE_DrawSkyES(const GRECOLOR* c, int tex, const MatrixInfo*) {
  Record("DrawSkyES", -1, tex, c);
  return 1;
}
int GRE_DrawGroundES(const GRECOLOR* c, int tex, const MatrixInfo*) {
  Record("DrawGroundES", -1, tex, c);
  return 1;
}
void GRE_DrawAreaES(const BlockAreaObj* a, const GRECOLOR* c, int tex, int) {
  Record("DrawAreaES", a->cType, tex, c);
}
int GRE_DrawBuildingES(const BlockAreaObj* a, const BUILDSTYLE* s, int) {
  Record("DrawBuildingES", a->cType);
  // The style is copied because the test reads it after the draw has returned.
  g_calls.back().style = *s;
  return 1;
}
int GRE_DrawIsolationBeltES(const BlockAreaObj* a, const BUILDSTYLE* s, int) {
  Record("DrawIsolationBeltES", a->cType);
  g_calls.back().style = *s;
  return 1;
}
int GRE_DrawLineES(const BlockWorldLine* l, float w, const GRECOLOR* c) {
  // The cast keeps the kind within 0 to 255 whatever the signedness of cType.
  Record("DrawLineES", static_cast<uint8_t>(l->cType), -999, c, w);
  return 1;
}
int GRE_IsolationFence(const BlockWorldLine*, int count, float h, const GRECOLOR* a,
                       const GRECOLOR*) {
  // Kind holds the number of lines here, size the height, and of the two colours only the first is
  // kept.
  Record("IsolationFence", count, -999, a, h);
  return 1;
}
int GRE_IsolationPier(const BlockWorldLine*, int count, float h, int, const GRECOLOR* a,
                      const GRECOLOR*) {
  Record("IsolationPier", count, -999, a, h);
  return 1;
}
int GRE_PolyPathRE3D2(PATHOBJECT*, float w, uint32_t, uint32_t, int) {
  Record("PolyPathRE3D2", -1, -999, nullptr, w);
  return 1;
}
int GRE_Arrow2(GuideArrow*, int count, float, float size, int, const GRECOLOR* a, const GRECOLOR*) {
  // Of the two floats, the second is the one recorded as the size.
  Record("Arrow2", count, -999, a, size);
  return 1;
}
int GRE_DrawMarkES(const Point3DObject* m, int tex, int, int, float size) {
  Record("DrawMarkES", m->lType, tex, nullptr, size);
  return 1;
}

// The natives under test.
jint Java_com_quillfen_jvq_Kartova_GRE_1InitGLES(JNIEnv*, jclass, jint, jint);
jint Java_com_quillfen_jvq_Kartova_GRE_1ClearGLES(JNIEnv*, jclass);
jint Java_com_quillfen_jvq_Kartova_GRE_1GetMapData(JNIEnv*, jclass);
jint Java_com_quillfen_jvq_Kartova_GRE_1BeginRend3DES(JNIEnv*, jclass, jint);
jint Java_com_quillfen_jvq_Kartova_GRE_1DrawSkyES(JNIEnv*, jclass, jint, jint);
jint Java_com_quillfen_jvq_Kartova_GRE_1DrawAreaES(JNIEnv*, jclass, jint);
jint Java_com_quillfen_jvq_Kartova_GRE_1DrawLineES(JNIEnv*, jclass);
jint Java_com_quillfen_jvq_Kartova_GRE_1IsolationFenceES(JNIEnv*, jclass);
jint Java_com_quillfen_jvq_Kartova_GRE_1IsolationPierES(JNIEnv*, jclass);
jint Java_com_quillfen_jvq_Kartova_GRE_1DrawBuildingES(JNIEnv*, jclass, jint, jint);
jint Java_com_quillfen_jvq_Kartova_GRE_1DrawPathES(JNIEnv*, jclass, jint);
jint Java_com_quillfen_jvq_Kartova_GRE_1DrawArrowES(JNIEnv*, jclass);
jint Java_com_quillfen_jvq_Kartova_GRE_1DrawPoiES(JNIEnv*, jclass, jint);
jint Java_com_quillfen_jvq_Kartova_GRE_1DrawCarES(JNIEnv*, jclass, jint, jint, jint, jint, jint);
}

namespace {

// Kind and height are what the tests vary; the other fields stay value-initialised.
BlockAreaObj Area(int kind, int height) {
  BlockAreaObj a{};
  a.cType = static_cast<uint8_t>(kind);
  a.lFloors = height;
  return a;
}

class GreBridge : public ::testing::Test {
 protected:
  // The globals outlive a single test, so lists, counts and levels are put back before each one.
  // The init result has to be 1 again before the start below, because the last test sets it to 0.
  void SetUp() override {
    g_calls.clear();
    g_areas.clear();
    g_lines.clear();
    g_marks.clear();
    g_pathCount = g_arrowCount = 0;
    g_viewAngleLevel = 0;
    g_scaleLevel = 10;
    g_initResult = 1;
    ASSERT_EQ(Java_com_quillfen_jvq_Kartova_GRE_1InitGLES(nullptr, nullptr, 480, 800), 1);
  }
  // The bridge keeps its state between calls, so it is cleared here to keep one test's fetch from
  // reaching the next.
  void TearDown() override { Java_com_quillfen_jvq_Kartova_GRE_1ClearGLES(nullptr, nullptr); }
  // Clears the log after fetching, because the fetch itself records GetGuideArrow and would upset
  // the counts of draw calls. The fetch is expected to answer 1 even with empty lists or after a
  // failed start.
  void Fetch() {
    ASSERT_EQ(Java_com_quillfen_jvq_Kartova_GRE_1GetMapData(nullptr, nullptr), 1);
    g_calls.clear();
  }
  // Returns copies, so the result stays usable after g_calls is cleared.
  static std::vector<Call> CallsOf(const char* fn) {
    std::vector<Call> out;
    for (const Call& c : g_calls)
      if (c.fn == fn) out.push_back(c);
    return out;
  }
};

TEST_F(GreBridge, JavaColourReachesTheRendererAsBlueGreenRedAlpha) {
  // Red is the top byte and alpha the lowest: 0x11223344 must arrive as r 11, g 22, b 33, a 44 in
  // hex.
  Java_com_quillfen_jvq_Kartova_GRE_1BeginRend3DES(nullptr, nullptr, 0x11223344);
  // The literal does not fit a positive jint, hence the cast; the colour arrives as a negative
  // number whose bytes must still come out as they are.
  Java_com_quillfen_jvq_Kartova_GRE_1DrawSkyES(nullptr, nullptr, static_cast<jint>(0xA0B0C0D0), 9);
  ASSERT_EQ(g_calls.size(), 2u);
  const GRECOLOR c = g_calls[0].colour;
  EXPECT_EQ(c.b, 0x33);
  EXPECT_EQ(c.g, 0x22);
  EXPECT_EQ(c.r, 0x11);
  EXPECT_EQ(c.a, 0x44);
  EXPECT_EQ(g_calls[1].colour.b, 0xC0);
  EXPECT_EQ(g_calls[1].colour.a, 0xD0);
  EXPECT_EQ(g_calls[1].texture, 9);
}

TEST_F(GreBridge, BuildingTexturesByKindAndHeight) {
  struct Case {
    const char* name;
    int kind, height, style;
    int wall, roofFlag, roof;
  };
  // Expected walls are built from 100 plus 16 per style plus an offset. For kinds 25 and 27 the
  // offset grows with height: 6 at 3, 7 from 4 to 10, 8 at 11. So height 3 in style 2 gives 106 +
  // 32 = 138. Kinds 26 and 34 have fixed offsets, 12 and 15, whence 100 + 16 + 12 = 128. The
  // heights 3, 4, 10 and 11 sit on either side of the limits.
  const Case cases[] = {
      {"kind 25, height 3: no roof", 25, 3, 2, 106 + 32, 0, 0},
      {"kind 25, height 4: roof 113", 25, 4, 2, 107 + 32, 1, 113},
      {"kind 25, height 10: roof 113", 25, 10, 0, 107, 1, 113},
      {"kind 25, height 11: roof 114", 25, 11, 1, 108 + 16, 1, 114},
      {"kind 27, height 5: as kind 25", 27, 5, 0, 107, 1, 113},
      {"kind 26: offset 12", 26, 5, 1, 100 + 16 + 12, 0, 0},
      {"kind 34: offset 15", 34, 5, 0, 115, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_areas = {Area(c.kind, c.height)};
    Fetch();
    EXPECT_EQ(Java_com_quillfen_jvq_Kartova_GRE_1DrawBuildingES(nullptr, nullptr, 1, c.style), 1);
    const std::vector<Call> b = CallsOf("DrawBuildingES");
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].style.lAlpha, 210);
    EXPECT_EQ(b[0].style.lTextured, 1);
    EXPECT_EQ(b[0].style.lWallTexId, c.wall);
    // Holds the first texture of the style, 132 for style 2, and does not depend on height. The
    // roof number from the table is expected in lGroundTexId, with lGroundFloor telling whether it
    // applies.
    EXPECT_EQ(b[0].style.lRoofTexId, 100 + 16 * c.style);
    EXPECT_EQ(b[0].style.lGroundFloor, c.roofFlag);
    EXPECT_EQ(b[0].style.lGroundTexId, c.roof);
  }
}

TEST_F(GreBridge, UntexturedBuildingsTakeTheirColoursAndBeltsTheirTextures) {
  g_areas = {Area(25, 5), Area(67, 0), Area(70, 0), Area(71, 0), Area(60, 0)};
  Fetch();
  // The answer is 5, the number of fetched areas, although one building and three belts are drawn:
  // the area of kind 60 is counted but yields no call here.
  EXPECT_EQ(Java_com_quillfen_jvq_Kartova_GRE_1DrawBuildingES(nullptr, nullptr, 0, 1), 5);
  const std::vector<Call> b = CallsOf("DrawBuildingES");
  ASSERT_EQ(b.size(), 1u);
  // Rows 75, 76, 77 of the building colours (FF8080, FFC4C4, C0C0C0) with alpha 65.
  EXPECT_EQ(b[0].style.stWallColor.r, 0xFF);
  EXPECT_EQ(b[0].style.stWallColor.g, 0x80);
  EXPECT_EQ(b[0].style.stWallColor.a, 65);
  EXPECT_EQ(b[0].style.stRoofColor.b, 0xC4);
  EXPECT_EQ(b[0].style.stEdgeColor.r, 0xC0);
  const std::vector<Call> belts = CallsOf("DrawIsolationBeltES");
  ASSERT_EQ(belts.size(), 3u);
  // In the order the areas were listed: kind 67 takes 207, kind 70 takes 205 and kind 71 takes
  // 206.
  const int second[3] = {204 + 3, 204 + 1, 204 + 2};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(belts[i].style.lAlpha, 255);
    EXPECT_EQ(belts[i].style.lWallTexId, 204);
    EXPECT_EQ(belts[i].style.lRoofTexId, second[i]);
  }
}

TEST_F(GreBridge, Kind27IsFlatAtHeight0AndABuildingAbove) {
  // Kind 27 changes sides with its height, while 3, 20 and 40 stay flat and 30 stays a building,
  // so an area must show up in exactly one of the two passes.
  for (int height : {0, 5}) {
    SCOPED_TRACE(height);
    g_areas = {Area(27, height), Area(3, 0), Area(20, 0), Area(30, 4), Area(40, 0)};
    Fetch();
    Java_com_quillfen_jvq_Kartova_GRE_1DrawAreaES(nullptr, nullptr, 2);
    Java_com_quillfen_jvq_Kartova_GRE_1DrawBuildingES(nullptr, nullptr, 1, 0);
    std::vector<int> flat, tall;
    for (const Call& c : CallsOf("DrawAreaES")) flat.push_back(c.kind);
    for (const Call& c : CallsOf("DrawBuildingES")) tall.push_back(c.kind);
    if (height == 0) {
      // The comparison includes order: areas reach the renderer in the order they were fetched.
      EXPECT_EQ(flat, (std::vector<int>{27, 3, 20, 40}));
      EXPECT_EQ(tall, (std::vector<int>{30}));
    } else {
      EXPECT_EQ(flat, (std::vector<int>{3, 20, 40}));
      EXPECT_EQ(tall, (std::vector<int>{27, 30}));
    }
    const std::vector<Call> a = CallsOf("DrawAreaES");
    for (const Call& c : a) {
      // Kinds 3 and 20 have ground textures of their own; the others must be sent with an explicit
      // -1.
      const int want = c.kind == 3 ? 504 : c.kind == 20 ? 505 : -1;
      EXPECT_EQ(c.texture, want) << c.kind;
    }
  }
}

TEST_F(GreBridge, LinesFencesAndPiers) {
  g_lines = {BlockWorldLine{68, 2, nullptr}, BlockWorldLine{69, 2, nullptr},
             BlockWorldLine{60, 2, nullptr}, BlockWorldLine{27, 2, nullptr}};
  Fetch();
  // 4 is again the number fetched. Kinds 68 and 69 are counted but not drawn as lines, which
  // leaves the two calls checked below.
  EXPECT_EQ(Java_com_quillfen_jvq_Kartova_GRE_1DrawLineES(nullptr, nullptr), 4);
  const std::vector<Call> l = CallsOf("DrawLineES");
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0].kind, 60);
  EXPECT_EQ(l[0].colour.r, 0xFF);  // white
  EXPECT_EQ(l[1].kind, 27);
  EXPECT_EQ(l[1].colour.r, 0x67);
  EXPECT_EQ(l[0].size, 1.0f);
  for (int scale : {10, 11, 12}) {
    // The level changes without a new fetch, so the bridge has to read it at the time of drawing.
    g_scaleLevel = scale;
    g_calls.clear();
    Java_com_quillfen_jvq_Kartova_GRE_1IsolationFenceES(nullptr, nullptr);
    Java_com_quillfen_jvq_Kartova_GRE_1IsolationPierES(nullptr, nullptr);
    // The height is 15 at scale level 10, 1.75 times that at 11 and 2.5 times at 12.
    const float want = scale == 11 ? 26.25f : scale == 12 ? 37.5f : 15.0f;
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].size, want);
    EXPECT_EQ(g_calls[1].size, want);
    EXPECT_EQ(g_calls[1].colour.r, 0xD1);
  }
}

TEST_F(GreBridge, PathWidthAndArrowSizeByViewAngleLevel) {
  g_pathCount = 1;
  g_arrowCount = 1;
  struct Case {
    int level;
    float width, size;
  };
  // Widths and sizes grow up to level 9, while level 12 falls back to the pair of level 0, 6 and
  // 15.
  const Case cases[] = {{0, 6, 15}, {3, 8, 23}, {5, 10, 30}, {6, 15, 45}, {9, 30, 65}, {12, 6, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    g_viewAngleLevel = c.level;
    // Calls the native directly, not through Fetch(), which would wipe the GetGuideArrow record
    // checked next. Each round needs its own fetch, because drawing uses up the path and the
    // arrow.
    ASSERT_EQ(Java_com_quillfen_jvq_Kartova_GRE_1GetMapData(nullptr, nullptr), 1);
    // One arrow with the parameters 10 and 40.
    ASSERT_EQ(CallsOf("GetGuideArrow").size(), 1u);
    EXPECT_EQ(CallsOf("GetGuideArrow")[0].kind, 1 * 10000 + 10 * 100 + 40);
    g_calls.clear();
    EXPECT_EQ(Java_com_quillfen_jvq_Kartova_GRE_1DrawPathES(nullptr, nullptr, 0), 1);
    EXPECT_EQ(Java_com_quillfen_jvq_Kartova_GRE_1DrawArrowES(nullptr, nullptr), 1);
    // The renderer rewrites their points: a second draw of the same fetch draws nothing.
    EXPECT_EQ(Java_com_quillfen_jvq_Kartova_GRE_1DrawPathES(nullptr, nullptr, 0), 0);
    EXPECT_EQ(Java_com_quillfen_jvq_Kartova_GRE_1DrawArrowES(nullptr, nullptr), 0);
    // Two calls in all, one path and one arrow: the repeated draws above must have sent nothing.
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].size, c.width);
    EXPECT_EQ(g_calls[1].size, c.size);
    EXPECT_EQ(g_calls[1].colour.r, 0xBA);
  }
}

TEST_F(GreBridge, MarksOfKinds37To74WithTheirTextures) {
  // 36 and 75 lie just outside the drawn range and 37 and 74 are its ends, so a limit that is off
  // by one shows up.
  for (int k : {36, 37, 53, 74, 75}) g_marks.push_back(Point3DObject{k, {0, 0}, {}});
  Fetch();
  // Counts the five fetched marks, including the two that are left out of the drawing.
  EXPECT_EQ(Java_com_quillfen_jvq_Kartova_GRE_1DrawPoiES(nullptr, nullptr, 1), 5);
  std::vector<int> kinds, textures;
  for (const Call& c : CallsOf("DrawMarkES")) {
    kinds.push_back(c.kind);
    textures.push_back(c.texture);
    EXPECT_EQ(c.size, 2.0f);
  }
  EXPECT_EQ(kinds, (std::vector<int>{37, 53, 74}));
  // The texture is the kind plus 270: 37 gives 307 and 74 gives 344.
  EXPECT_EQ(textures, (std::vector<int>{307, 323, 344}));
  // The car: -1 where the point cannot be converted.
  EXPECT_EQ(Java_com_quillfen_jvq_Kartova_GRE_1DrawCarES(nullptr, nullptr, -5, 0, 3, 0, 1), -1);
  EXPECT_EQ(Java_com_quillfen_jvq_Kartova_GRE_1DrawCarES(nullptr, nullptr, 5, 0, 3, 0, 1), 1);
}

TEST_F(GreBridge, NothingIsDrawnAfterAFailedStartOrWithEmptyLists) {
  // With a working start but empty lists, the draw calls answer 0 and send nothing.
  Fetch();
  EXPECT_EQ(Java_com_quillfen_jvq_Kartova_GRE_1DrawBuildingES(nullptr, nullptr, 1, 0), 0);
  EXPECT_EQ(Java_com_quillfen_jvq_Kartova_GRE_1DrawPoiES(nullptr, nullptr, 1), 0);
  EXPECT_TRUE(g_calls.empty());
  // Starts the bridge a second time, now failing, while the earlier start is still in place; the
  // new failure must win.
  g_initResult = 0;
  ASSERT_EQ(Java_com_quillfen_jvq_Kartova_GRE_1InitGLES(nullptr, nullptr, 480, 800), 0);
  // The lists are filled on purpose, so that the silence below comes from the failed start and not
  // from having nothing to draw.
  g_areas = {Area(25, 5), Area(3, 0)};
  g_lines = {BlockWorldLine{60, 2, nullptr}};
  g_marks = {Point3DObject{40, {0, 0}, {}}};
  g_pathCount = g_arrowCount = 1;
  Fetch();
  EXPECT_EQ(Java_com_quillfen_jvq_Kartova_GRE_1BeginRend3DES(nullptr, nullptr, 1), 0);
  EXPECT_EQ(Java_com_quillfen_jvq_Kartova_GRE_1DrawAreaES(nullptr, nullptr, 0), 0);
  EXPECT_EQ(Java_com_quillfen_jvq_Kartova_GRE_1DrawBuildingES(nullptr, nullptr, 1, 0), 0);
  EXPECT_EQ(Java_com_quillfen_jvq_Kartova_GRE_1DrawLineES(nullptr, nullptr), 0);
  EXPECT_EQ(Java_com_quillfen_jvq_Kartova_GRE_1DrawPathES(nullptr, nullptr, 0), 0);
  EXPECT_EQ(Java_com_quillfen_jvq_Kartova_GRE_1DrawPoiES(nullptr, nullptr, 0), 0);
  // Covers the start of the frame too: BeginRend3DES would have been recorded had it reached the
  // renderer.
  EXPECT_TRUE(g_calls.empty());
}

}  // namespace
