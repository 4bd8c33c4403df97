// Natives of the 3D renderer bridge: each frame the 3D objects of the main view, the route path
// and the turn arrow are fetched once, given their colours, textures and building styles, and
// handed to the OpenGL ES renderer; the application's textures are loaded and the renderer is
// set up and down.
#include <jni.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "gl_renderer.h"
#include "gre_frame.h"
#include "guide_facade.h"
#include "jvq_3d_api.h"
#include "jvq_api.h"
#include "kq/export.h"
#include "map_block3d.h"
#include "route_map.h"

namespace {

// Gives Java the steps of one 3D frame: a fetch fills the shared g_stGreFrameData, and the
// list-drawing natives then read it, choose a colour, texture or style for each object's kind and
// call the renderer. GRE_InitGLES has to give 1 before the drawing natives do anything but return
// 0, and GRE_ClearGLES closes that gate again. The fetch has to come before the list draws, which
// otherwise work on the previous frame's lists. Path and arrow are each drawn at most once per
// fetch. Texture loading and clearing do not look at the gate.
constexpr const char* kGreVersion = "1.0.0.9";

bool m_bGreReady = false;  // the renderer started (GRE_InitGLES gave 1)

// A colour table: rows [first, last] of one 0xRRGGBB colour, alpha 0xFF.
struct ColorRun {
  int first, last;
  uint32_t rgb;
};

template <int N>
struct ColorTable {
  uint32_t row[N];
  // Rows that no run covers stay 0, which is transparent black, and a run reaching past N is cut
  // off. `first` must not be negative: in a constexpr table that write would not compile.
  constexpr ColorTable(std::initializer_list<ColorRun> runs) : row{} {
    for (const ColorRun& r : runs)
      for (int k = r.first; k <= r.last && k < N; ++k) row[k] = 0xFF000000u | r.rgb;
  }
  // The index is clamped because kinds come from map data: in an 88-row table kind 200 reads row
  // 87 and kind -3 reads row 0.
  uint32_t operator[](int k) const { return row[k < 0 ? 0 : k >= N ? N - 1 : k]; }
};

// Indexed by an area's cType. The runs cover 0 to 87 without a gap, so each row is opaque.
constexpr ColorTable<88> g_GreAreaColors{
    {0, 0, 0xE0E0E0},   {1, 16, 0xEEAD5E},  {17, 24, 0x0AB445}, {25, 25, 0xC0C0C0},
    {26, 26, 0xC1E0FF}, {27, 27, 0xC0C0C0}, {28, 28, 0xACBBD2}, {29, 29, 0xD5AAAA},
    {30, 30, 0xAAD0E8}, {31, 38, 0xC0C0C0}, {39, 39, 0x004080}, {40, 40, 0x9A9A9A},
    {41, 47, 0x676767}, {48, 48, 0x696969}, {49, 49, 0x585858}, {50, 50, 0x5A5A5A},
    {51, 55, 0x585858}, {56, 56, 0x3E3E3E}, {57, 58, 0x676767}, {59, 59, 0x505050},
    {60, 60, 0xFFFFFF}, {61, 61, 0x585858}, {62, 62, 0xFF00FF}, {63, 63, 0x585858},
    {64, 64, 0xE0E0E0}, {65, 65, 0x0000FF}, {66, 66, 0x000000}, {67, 67, 0x585858},
    {68, 68, 0x00FFFF}, {69, 71, 0x585858}, {72, 75, 0x00FFFF}, {76, 78, 0x0000FF},
    {79, 85, 0x000000}, {86, 86, 0x002346}, {87, 87, 0x000000}};

// Indexed by a line's cType. Rows 68 and 69 are not used for drawing, as GRE_DrawLineES skips
// those kinds.
constexpr ColorTable<85> g_GreLineColors{
    {0, 0, 0xFFFFFF},   {1, 26, 0x000000},  {27, 27, 0x676767}, {28, 41, 0x000000},
    {42, 54, 0xC0C0C0}, {55, 59, 0x000000}, {60, 60, 0xFFFFFF}, {61, 66, 0x000000},
    {67, 67, 0xFFFFFF}, {68, 68, 0x00FFFF}, {69, 69, 0x000000}, {70, 70, 0xFFFFFF},
    {71, 75, 0x00FFFF}, {76, 79, 0x0000FF}, {80, 80, 0xFFFF00}, {81, 84, 0x000000}};

// Three rows for each building kind k: wall at 3k, roof at 3k + 1, edge at 3k + 2. Kind 25 starts
// at row 75 and kind 36 ends at row 110, so a new kind needs its own three rows.
constexpr ColorTable<255> g_GreBuildingColors{
    {0, 74, 0xCDCDCD},    {75, 75, 0xFF8080},   {76, 76, 0xFFC4C4},   {77, 77, 0xC0C0C0},
    {78, 78, 0x2D96FF},   {79, 79, 0x97CBFF},   {80, 80, 0xCDCDCD},   {81, 81, 0xBC683A},
    {82, 82, 0xE7B892},   {83, 83, 0xCDCDCD},   {84, 84, 0x808040},   {85, 85, 0xC2C287},
    {86, 86, 0xCDCDCD},   {87, 87, 0x006AD5},   {88, 88, 0xA4D1FF},   {89, 89, 0xCDCDCD},
    {90, 90, 0x746AA8},   {91, 91, 0xE0CBDF},   {92, 92, 0xCDCDCD},   {93, 93, 0x4080FF},
    {94, 94, 0xAAC6FF},   {95, 95, 0xCDCDCD},   {96, 96, 0xF9F9F9},   {97, 97, 0xFFFFF0},
    {98, 98, 0xAAAAAA},   {99, 99, 0x003366},   {100, 100, 0x0066CC}, {101, 101, 0xCDCDCD},
    {102, 102, 0x3D3D3D}, {103, 103, 0xC0C0C0}, {104, 104, 0xCDCDCD}, {105, 105, 0x1E1E1E},
    {106, 106, 0x9B9B9B}, {107, 107, 0xCDCDCD}, {108, 108, 0x404040}, {109, 109, 0xC0C0C0},
    {110, 110, 0xCDCDCD}, {111, 111, 0x4080FF}, {112, 112, 0x6FB7FF}, {113, 254, 0xCDCDCD}};

// Fixed colours (0xAARRGGBB).
constexpr uint32_t kPathOuter = 0xFF187DDE, kPathInner = 0xFFB3E5FE;
constexpr uint32_t kArrowFirst = 0xFFBA6400, kArrowSecond = 0xFF1B1B00;
constexpr uint32_t kFenceFirst = 0xFFFFFFFF, kFenceSecond = 0xFF00FF00;
constexpr uint32_t kPierFirst = 0xFFD1CEC5, kPierSecond = 0xFF9F9C93;

// Both ends are included. GRE_DrawAreaES skips this range and GRE_DrawBuildingES draws it, so a
// change here moves kinds from one to the other.
constexpr int kBuildingFirst = 25, kBuildingLast = 36;
// The one building kind that can go either way: with no floors it is drawn as an area, with one or
// more as a building.
constexpr int kFlatKind = 27;
constexpr int kMarkFirst = 37, kMarkLast = 74;
constexpr int kParamViewAngle = 5, kParamScale = 8;
constexpr int kMaxTextureSide = 4096;

// Fills the members by position, lowest byte first, so it depends on GRECOLOR being declared blue,
// green, red, alpha: 0xFFBA6400 becomes 00, 64, BA, FF.
GRECOLOR WordColor(uint32_t w) {
  return GRECOLOR{static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8),
                  static_cast<uint8_t>(w >> 16), static_cast<uint8_t>(w >> 24)};
}

// Building texture 1 offsets by kind 26..36 (kinds 25 and 27 go by height).
int BuildingOffset(int kind) {
  // The result is added to the style's first texture id. Values stay below 16, the number of ids
  // per style, so a wall cannot run into the next style's block.
  switch (kind) {
    case 26:
      return 12;
    case 28:
      return 1;
    case 29:
      return 5;
    case 30:
      return 4;
    case 31:
      return 3;
    case 32:
      return 10;
    case 33:
      return 9;
    case 34:
      return 15;
    case 35:
      return 11;
    case 36:
      return 2;
    default:
      return 0;
  }
}

// Route path width and arrow size by the view-angle level (pairs of levels).
int ByViewAngle(const int (&values)[5]) {
  const int level = JVQ_GetParam(kParamViewAngle);
  // Two levels share one value: levels 4 and 5 both read values[2]. A level outside 0 to 9 takes
  // values[0] instead of reading past the array.
  return level >= 0 && level <= 9 ? values[level / 2] : values[0];
}

float LineHeight() {
  const int scale = JVQ_GetParam(kParamScale);
  return scale == 11 ? 26.25f : scale == 12 ? 37.5f : 15.0f;
}

MatrixInfo FrameMatrix() {
  // Starts from zeros, so a member the call leaves alone is 0 rather than indeterminate. Each
  // native that needs the matrix asks for it again; nothing is cached here.
  MatrixInfo m{};
  JVQ_GetMatrixInfo(&m);
  return m;
}

jint LoadTexture(JNIEnv* env, jbyteArray pixels, jint width, jint height, jint id, int bytes) {
  if (env == nullptr || pixels == nullptr || width <= 0 || height <= 0 || width > kMaxTextureSide ||
      height > kMaxTextureSide)
    return 0;
  // Computed in 64 bits. With both sides at most 4096 and 4 bytes per pixel the largest need is
  // 67,108,864 bytes, so the later cast to jsize loses nothing.
  const int64_t need = int64_t{width} * height * bytes;
  // A short array is turned away here, since GetByteArrayRegion would raise a Java exception and
  // leave the copy unfilled. Extra bytes at the end are ignored.
  if (env->GetArrayLength(pixels) < need) return 0;
  void* copy = std::malloc(static_cast<size_t>(need));
  if (copy == nullptr) return 0;
  env->GetByteArrayRegion(pixels, 0, static_cast<jsize>(need), static_cast<jbyte*>(copy));
  // The 2-byte and 4-byte formats have separate renderer calls; any `bytes` other than 2 takes the
  // second.
  const int r = bytes == 2 ? GRE_InitBuildingTextureES(copy, width, height, 0, 0, id)
                           : GRE_InitBuildingTextureES2(copy, width, height, id);
  // The copy lives only until this point, so the renderer must be done with the pixels when its
  // call returns.
  std::free(copy);
  return r;
}

// A native drawing one list of the frame: 0 unless `ready`, else the list's count; `draw` runs on
// a non-empty list only.
template <class T, class Draw>
jint DrawFrameList(bool ready, T* list, int32_t count, Draw draw) {
  if (!ready) return 0;
  // The count goes back unchanged even when nothing is drawn, so Java can receive a negative one,
  // or a positive one when the list is null.
  if (count <= 0 || list == nullptr) return count;
  draw(list, count);
  return count;
}

}  // namespace

// A Java colour 0xRRGGBBAA as the renderer's bytes blue, green, red, alpha.
void write_u32(uint32_t colour, uint8_t* out) {
  // 0x11223344 is written as 33, 22, 11, 44: the alpha sits in the lowest byte of the Java value
  // but goes last in the output.
  out[0] = static_cast<uint8_t>(colour >> 8);
  out[1] = static_cast<uint8_t>(colour >> 16);
  out[2] = static_cast<uint8_t>(colour >> 24);
  out[3] = static_cast<uint8_t>(colour);
}

namespace {
GRECOLOR JavaColor(jint c) {
  GRECOLOR g{};
  // Writes four bytes starting at `b`, so the four members must lie next to each other in the
  // order blue, green, red, alpha.
  write_u32(static_cast<uint32_t>(c), &g.b);
  return g;
}
}  // namespace

extern "C" {

KQ_EXPORT jstring Java_com_quillfen_jvq_Kartova_GRE_1GetVersion(JNIEnv* env, jclass) {
  return env->NewStringUTF(kGreVersion);
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_GRE_1InitGLES(JNIEnv*, jclass, jint width,
                                                           jint height) {
  const int r = GRE_InitGLES(0, width, height, 0);
  // Any result other than 1 closes the gate, even if an earlier start had succeeded. Java still
  // gets the renderer's own result.
  m_bGreReady = r == 1;
  return r;
}

KQ_EXPORT void Java_com_quillfen_jvq_Kartova_GRE_1SetAppPath(JNIEnv* env, jclass, jstring path) {
  if (env == nullptr || path == nullptr) return;
  const char* p = env->GetStringUTFChars(path, nullptr);
  // Null means the VM could not provide the characters and an exception is pending, so there is
  // nothing to release.
  if (p == nullptr) return;
  GRE_SetAppPath(p);
  env->ReleaseStringUTFChars(path, p);
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_GRE_1GetMapData(JNIEnv*, jclass) {
  GreFrameData& f = g_stGreFrameData;
  // The reset drops the last frame's pointers and counts and also the drawn marks of path and
  // arrow, which lets both be drawn again. Nothing here frees the old lists.
  f = GreFrameData{};
  f.lAreaNum = JVQ_Get3DBuildingArea(&f.pArea);
  f.lLineNum = JVQ_Get3DWorldLine(&f.pLine);
  f.lPathNum = GUIDE_GetPathObject(&f.pPath);
  f.lArrowNum = GUIDE_GetGuideArrow(&f.pArrow, 1, 10, 40);
  f.lPointNum = JVQ_GetPoint3DObject(&f.pPoint);
  // Gives 1 even when all lists are empty; the counts reach Java through the drawing natives.
  return 1;
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_GRE_1BeginRend3DES(JNIEnv*, jclass, jint colour) {
  if (!m_bGreReady) return 0;
  const GRECOLOR c = JavaColor(colour);
  const MatrixInfo m = FrameMatrix();
  return GRE_BeginRend3DES(&m, &c);
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_GRE_1DrawSkyES(JNIEnv*, jclass, jint colour,
                                                            jint texture) {
  if (!m_bGreReady) return 0;
  const GRECOLOR c = JavaColor(colour);
  const MatrixInfo m = FrameMatrix();
  return GRE_DrawSkyES(&c, texture, &m);
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_GRE_1DrawGroundES(JNIEnv*, jclass, jint colour,
                                                               jint texture) {
  if (!m_bGreReady) return 0;
  const GRECOLOR c = JavaColor(colour);
  const MatrixInfo m = FrameMatrix();
  return GRE_DrawGroundES(&c, texture, &m);
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_GRE_1DrawAreaES(JNIEnv*, jclass, jint style) {
  const GreFrameData& f = g_stGreFrameData;
  return DrawFrameList(m_bGreReady, f.pArea, f.lAreaNum, [&](auto* list, int32_t n) {
    const MatrixInfo m = FrameMatrix();
    for (int32_t i = 0; i < n; ++i) {
      const BlockAreaObj& a = list[i];
      const int k = a.cType;
      // Buildings are left to GRE_DrawBuildingES. The exception for the flat kind mirrors the test
      // there, so such an object is drawn by exactly one of the two; change both tests together.
      if (k >= kBuildingFirst && k <= kBuildingLast && !(k == kFlatKind && a.lFloors <= 0))
        continue;
      // Each style owns two ids: style 2 gives 504 for kinds 1 to 16 and 505 for kinds 17 to 24.
      // Other kinds pass -1 and their colour.
      int texture = -1;
      if (k >= 1 && k <= 16) texture = 500 + 2 * style;
      if (k >= 17 && k <= 24) texture = 501 + 2 * style;
      const GRECOLOR c = WordColor(g_GreAreaColors[k]);
      GRE_DrawAreaES(&a, &c, texture, m.lUnitY10);
    }
  });
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_GRE_1DrawLineES(JNIEnv*, jclass) {
  const GreFrameData& f = g_stGreFrameData;
  return DrawFrameList(m_bGreReady, f.pLine, f.lLineNum, [&](auto* list, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      // The cast gives a kind from 0 to 255 even if cType is a signed byte, so a high kind takes
      // the last colour row, not the first.
      const int k = static_cast<uint8_t>(list[i].cType);
      // Skipped lines still count in the value returned to Java.
      if (k == 68 || k == 69) continue;
      const GRECOLOR c = WordColor(g_GreLineColors[k]);
      GRE_DrawLineES(&list[i], 1.0f, &c);
    }
  });
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_GRE_1IsolationFenceES(JNIEnv*, jclass) {
  const GreFrameData& f = g_stGreFrameData;
  return DrawFrameList(m_bGreReady, f.pLine, f.lLineNum, [&](auto* list, int32_t n) {
    const GRECOLOR a = WordColor(kFenceFirst), b = WordColor(kFenceSecond);
    // The whole line list goes over in one call, without a choice by kind on this side.
    GRE_IsolationFence(list, n, LineHeight(), &a, &b);
  });
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_GRE_1IsolationPierES(JNIEnv*, jclass) {
  const GreFrameData& f = g_stGreFrameData;
  return DrawFrameList(m_bGreReady, f.pLine, f.lLineNum, [&](auto* list, int32_t n) {
    const GRECOLOR a = WordColor(kPierFirst), b = WordColor(kPierSecond);
    GRE_IsolationPier(list, n, LineHeight(), 1, &a, &b);
  });
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_GRE_1DrawBuildingES(JNIEnv*, jclass, jint textured,
                                                                 jint style) {
  const GreFrameData& f = g_stGreFrameData;
  return DrawFrameList(m_bGreReady, f.pArea, f.lAreaNum, [&](auto* list, int32_t n) {
    const MatrixInfo m = FrameMatrix();
    for (int32_t i = 0; i < n; ++i) {
      const BlockAreaObj& a = list[i];
      const int k = a.cType, h = a.lFloors;
      // A fresh zeroed style for each object, so ground floor settings and colours cannot carry
      // over from the one before.
      BUILDSTYLE s{};
      s.lTextured = textured;
      if (k >= kBuildingFirst && k <= kBuildingLast) {
        if (k == kFlatKind && h < 1) continue;
        s.lAlpha = 210;
        if (textured == 0) {
          GRECOLOR* colours[3] = {&s.stWallColor, &s.stRoofColor, &s.stEdgeColor};
          // Kind 30 reads rows 90, 91 and 92. The colours are set only for untextured drawing;
          // otherwise they stay zero.
          for (int j = 0; j < 3; ++j) {
            *colours[j] = WordColor(g_GreBuildingColors[std::min(3 * k + j, 254)]);
            // Replaces the opaque alpha that came with the table row.
            colours[j]->a = 65;
          }
        }
        // Each style has a block of 16 ids, and its first is the roof: style 2 starts at 132.
        s.lRoofTexId = 100 + 16 * style;
        if (k == 25 || k == kFlatKind) {
          // These two kinds choose the wall by floors: up to 3, 4 to 10, or more. Kind 25 with 7
          // floors in style 1 gets roof 116, wall 123 and ground floor 113. The ground floor ids
          // 113 and 114 do not change with the style.
          if (h <= 3) {
            s.lWallTexId = s.lRoofTexId + 6;
          } else if (h <= 10) {
            s.lWallTexId = s.lRoofTexId + 7;
            s.lGroundFloor = 1;
            s.lGroundTexId = 113;
          } else {
            s.lWallTexId = s.lRoofTexId + 8;
            s.lGroundFloor = 1;
            s.lGroundTexId = 114;
          }
        } else {
          s.lWallTexId = s.lRoofTexId + BuildingOffset(k);
        }
        GRE_DrawBuildingES(&a, &s, m.lUnitY10);
      } else if (k == 67 || k == 70 || k == 71) {
        s.lAlpha = 255;
        // Four ids per style: style 1 starts at 204, with roofs 207, 205 and 206 for kinds 67, 70
        // and 71. GRE_DrawAreaES does not skip these kinds, so it draws them too.
        s.lWallTexId = 200 + 4 * style;
        s.lRoofTexId = s.lWallTexId + (k == 67 ? 3 : k == 70 ? 1 : 2);
        GRE_DrawIsolationBeltES(&a, &s, m.lUnitY10);
      }
    }
  });
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_GRE_1DrawPathES(JNIEnv*, jclass, jint flag) {
  const GreFrameData& f = g_stGreFrameData;
  // After the first drawing in a frame the list counts as not ready, so a repeated call returns 0
  // until the next fetch.
  return DrawFrameList(m_bGreReady && !f.bPathDrawn, f.pPath, f.lPathNum, [&](auto* list, int32_t) {
    static constexpr int kWidths[5] = {6, 8, 10, 15, 30};
    // Set only when there is a path to draw, as the lambda does not run on an empty list.
    g_stGreFrameData.bPathDrawn = true;
    // The colours go over as whole 0xAARRGGBB words, not as GRECOLOR, and the list's count is not
    // passed.
    GRE_PolyPathRE3D2(list, static_cast<float>(ByViewAngle(kWidths)), kPathOuter, kPathInner, flag);
  });
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_GRE_1DrawArrowES(JNIEnv*, jclass) {
  const GreFrameData& f = g_stGreFrameData;
  return DrawFrameList(
      m_bGreReady && !f.bArrowDrawn, f.pArrow, f.lArrowNum, [&](auto* list, int32_t n) {
        static constexpr int kSizes[5] = {15, 23, 30, 45, 65};
        // Works like the path's mark: one drawing per fetch, and an empty list leaves it unset.
        g_stGreFrameData.bArrowDrawn = true;
        const GRECOLOR a = WordColor(kArrowFirst), b = WordColor(kArrowSecond);
        GRE_Arrow2(list, n, 30.0f, static_cast<float>(ByViewAngle(kSizes)), 1, &a, &b);
      });
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_GRE_1DrawPoiES(JNIEnv*, jclass, jint depthTest) {
  const GreFrameData& f = g_stGreFrameData;
  return DrawFrameList(m_bGreReady, f.pPoint, f.lPointNum, [&](auto* list, int32_t n) {
    const MatrixInfo m = FrameMatrix();
    for (int32_t i = 0; i < n; ++i) {
      const int k = list[i].lType;
      if (k < kMarkFirst || k > kMarkLast) continue;
      // The texture id follows from the kind: 37 to 74 give 307 to 344, so those textures have to
      // be loaded under these ids.
      GRE_DrawMarkES(&list[i], 270 + k, m.lUnitY10, depthTest, 2.0f);
    }
  });
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_GRE_1DrawCarES(JNIEnv*, jclass, jint lon, jint lat,
                                                            jint texture, jint spare,
                                                            jint depthTest) {
  if (!m_bGreReady) return 0;
  Point3DObject car{};
  // Writes the position straight into the mark. A failed conversion gives -1, which Java can tell
  // from the 0 of a renderer that is not started.
  if (JVQ_TransfTo3dWor(lon, lat, &car.stPos.x, &car.stPos.y, &car.stPos.z) != 1) return -1;
  // `spare` is not ignored: it goes in where GRE_DrawPoiES passes m.lUnitY10.
  return GRE_DrawMarkES(&car, texture, spare, depthTest, 2.0f);
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_GRE_1EndRend3DES(JNIEnv*, jclass, jint) {
  return GRE_EndRend3DES();
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_GRE_1ClearGLES(JNIEnv*, jclass) {
  // Cleared before the renderer is taken down, so later drawing calls return 0 until GRE_InitGLES
  // gives 1 again.
  m_bGreReady = false;
  return GRE_ClearGLES();
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_GRE_1InitBuildingTextureRGBES(JNIEnv* env, jclass,
                                                                           jbyteArray pixels,
                                                                           jint width, jint height,
                                                                           jint id) {
  // Two bytes per pixel: a 64 by 64 texture needs at least 8192 bytes in the array.
  return LoadTexture(env, pixels, width, height, id, 2);
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_GRE_1InitBuildingTextureRGBAES(JNIEnv* env, jclass,
                                                                            jbyteArray pixels,
                                                                            jint width, jint height,
                                                                            jint id) {
  // Four bytes per pixel: a 64 by 64 texture needs at least 16384 bytes.
  return LoadTexture(env, pixels, width, height, id, 4);
}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_GRE_1ClearBuildingTextureWithIDES(JNIEnv*, jclass,
                                                                               jint id) {
  return GRE_ClearBuildingTextureWithIDES(id);
}

KQ_EXPORT void Java_com_quillfen_jvq_Kartova_GRE_1ClearBuildingTextureES(JNIEnv*, jclass) {
  GRE_ClearBuildingTextureES();
}

// Natives of this family that ignore their arguments and return 0.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_GRE_1LoadCarModelES(JNIEnv*, jclass, jint) {
  return 0;
}
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_GRE_1RendCarModelES(JNIEnv*, jclass, jint) {
  return 0;
}
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_GRE_1DestroyModelES(JNIEnv*, jclass, jint) {
  return 0;
}
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_GRE_1DrawMarkES(JNIEnv*, jclass, jint, jint) {
  return 0;
}

}  // extern "C"
