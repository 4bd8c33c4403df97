// Label placement of the 2D map: the frame's label array, the point placers and their
// dispatchers, the copy-out into the view's point layer, and the road-name placers.
#pragma once
#include <vector>
#include <cstdint>

#include "display_records.h"
#include "map_object.h"

// One placed label: a POI (icon and name) or one character of a road name.
struct POINTTEXT {
  int16_t nClass;  // POI class; the line kind of the road for road-name characters
  int16_t nImage;  // image id; -1 marks a must-show POI while a point pass runs
  int32_t lIconX;
  int32_t lIconY;
  int32_t lTextX;  // where the text starts
  int32_t lTextY;
  RECT rcBox;  // screen box of the label (and, in automatic placement, the icon); bounds included
  int32_t lNameLen;  // text bytes; 0 when the label carries no text
  int32_t lFlag;
  int32_t lShown;  // shown mark handed to automatic placement
  int32_t lSlot;   // mesh cache slot and POI index of a point pass record
  int32_t lObject;
  int32_t lAngle;  // road-name character rotation
  char szText[40];
  int32_t lPoi;  // 1 when a point pass placed it (lSlot and lObject name its POI)
};

inline constexpr int kPointTextSlots = 500;
// Counted records; a placement beyond them is refused.
inline constexpr int kPointTextMax = kPointTextSlots - 1;
inline constexpr int kRoadTextSlots = 30;
inline constexpr int kRoadTextMax = kRoadTextSlots - 1;
inline constexpr int kRoadTextLen = 40;

extern POINTTEXT g_stPointText[kPointTextSlots];
extern int16_t g_siPointTextCnt;
extern int16_t g_siRoadTextCnt;
extern char g_szRoadText[kRoadTextSlots][kRoadTextLen];

extern "C" {
// Chinese and English-style placers (x, y: icon; kind: class; a: image id; len: text bytes;
// b: flag; scratch: receives the count after an append). 1 when a record was appended.
int Maptext_AllPoint(int32_t x, int32_t y, const char* text, int32_t kind, int32_t a, int32_t len,
                     int32_t b, int32_t* scratch, int32_t scaleLevel);
int MapEntext_AllPoint(int32_t x, int32_t y, const char* text, int32_t kind, int32_t a, int32_t len,
                       int32_t b, int32_t* scratch, int32_t scaleLevel);
// The dispatchers of the 13-level and stepless scales (c: the POI's shown mark).
int Maptext_Point(const MAPOBJ& view, MAPPOINT pt, const char* text, int32_t kind, int32_t a,
                  int32_t len, int32_t b, int32_t c, int32_t* scratch);
int Maptext_PointWJ(const MAPOBJ& view, MAPPOINT pt, const char* text, int32_t kind, int32_t a,
                    int32_t len, int32_t b, int32_t c, int32_t* scratch);
// Copies the frame's placed labels into the point layer: 1 when at least one was copied.
int Maptext_GetPoint(POINTLAYER* layer);
}

// Automatic placement with margins and precedence of shown and image POIs.
int Maptext_AutoPoint(const MAPOBJ& view, int32_t x, int32_t y, const char* text, int32_t cls,
                      int32_t image, int32_t len, int32_t flag, int32_t shown, int32_t* count);
int Maptext_AutoPointWJ(const MAPOBJ& view, int32_t x, int32_t y, const char* text, int32_t cls,
                        int32_t image, int32_t len, int32_t flag, int32_t shown, int32_t* count);
// Fine overlap of a candidate (label right of its icon: side 0, left: 1) with a placed record.
int Maptext_PosEnCode(POINTTEXT candidate, POINTTEXT placed, int32_t side, int32_t margin);

// Road-name placers: one name along a screen polyline (which they may reverse in place).
void Maptext_Line(MAPPOINT* pts, int count, const char* text, int16_t kind, const MAPOBJ& view);
void MapEntext_Line(MAPPOINT* pts, int count, const char* text, int16_t kind, const MAPOBJ& view);
void Maptext_MidLine(MAPPOINT* pts, int count, const char* text, int16_t kind, const MAPOBJ& view);

namespace kqnav::draw {
// Shared by the placers.
struct TextBox {
  int32_t w, h;
};
// Box of an n-byte text (one line up to 13 bytes, else two); `autoPad` adds the automatic
// placement's extra pixels.
TextBox LabelBox(int32_t n, bool autoPad);
// True when the boxes share a pixel (bounds included). Inline and without a branch: the placers
// test every candidate against the placed labels near it, and whether two near boxes meet is a
// toss-up.
inline bool BoxesMeet(const RECT& a, const RECT& b) {
  return (b.right >= a.left) & (b.left <= a.right) & (b.bottom >= a.top) & (b.top <= a.bottom);
}
// True when `box` meets none of the counted records.
bool BoxFree(const RECT& box);
// True when the box `shape` (offsets from an anchor point) set at `anchor` meets a counted
// record: !BoxFree of that box. The placers ask it for the same shape at many points of a frame,
// which a map of the points each placed box reaches answers with one bit.
bool PlacedBoxMeets(MAPPOINT anchor, const RECT& shape);
// True when test(i, context) holds for a counted record i whose box meets `box`. The records are
// tried in no set order (some more than once) until one passes, so the answer must not depend on
// the order.
bool AnyLabelMeets(const RECT& box, bool (*test)(int16_t, const void*), const void* context);
// The counted records whose boxes meet `box` widened by `margin` on every side, in array order;
// valid until the next look-up. Found through an index of the placed boxes by bands of screen
// columns and rows, so a frame's placement stays linear in its labels.
const std::vector<int16_t>& LabelsNear(const RECT& box, int32_t margin);
// Record i of the array went and the later ones moved down one place (the count dropped by one).
void LabelRemoved(int16_t i);
// A number that changes at each frame start (Maptext_Init).
uint32_t LabelFrame();
// Stores the text of a record: lNameLen bytes when 1..39; a 40-byte text is cut at whole
// characters within 39 bytes; longer texts are not stored.
void PutLabelText(POINTTEXT* rec, const char* text);
// Appends a record: 1 and the new count in *count, or 0 when the array is full.
int AppendLabel(const POINTTEXT& rec, int32_t* count);
// Length of the longest whole-character GBK prefix of text[0..n) (n bytes).
int32_t WholeChars(const char* text, int32_t n);
// True in WJ (58-level) mode.
bool StepLess();
// The far limit of the far-level placers: below it they place by fixed boxes and forced places.
int32_t FarLimit();
// The gap a far-level placer leaves for the icon of a POI of class `cls`.
int32_t FarIconGap(int32_t cls, bool english);
// True when Maptext_Point (Maptext_PointWJ) hands a POI of `view` to a far-level placer rather
// than to automatic placement.
bool FarPlacerServes(const MAPOBJ& view, bool wj);
// The placer a point pass calls: Maptext_Point, Maptext_PointWJ or Maptext_AutoPointWJ.
enum class PlacerKind { kPoint, kPointWJ, kAutoWJ };
// True when that placer surely refuses the POI at screen point `pt`, whatever its text: a POI
// not shown before whose label, at any text length and also without text, would meet a placed
// label or come too near the screen edge. False when that is not sure (the placer decides). For
// the many POIs of one pass: what it reads of the view and the settings is taken once (they stay
// as they are through the pass).
class AnyTextRefusal {
 public:
  AnyTextRefusal(const MAPOBJ& view, PlacerKind kind);
  bool operator()(MAPPOINT pt, int32_t cls, int32_t image, int32_t shown) const {
    return shown == 0 && m_serves && Refuses(pt, cls, image);
  }

 private:
  bool Refuses(MAPPOINT pt, int32_t cls, int32_t image) const;

  // How an image's mark moves the label: no mark, a mark above the point, a mark that leaves no
  // room for text above the screen's top.
  enum { kPlain, kMarked, kTextRefused };
  bool m_serves = false;   // automatic placement serves, with label sizes that are not negative
  bool m_marks = false;    // image POIs have marks
  int32_t m_markRise = 0;  // how much higher than its point a mark is set
  bool m_edges = false;    // the screen edge refuses (the junction view is closed)
  RECT m_shapes[2][3]{};   // by wide icon (class 53) and mark: the box held by every label
};
// For the many POIs of one pass: true when the placer `kind` names surely refuses a POI shown
// before (`shown` not 0) with an image (`image` not 0, -1 for must-show) at `pt` with every text of
// 1 .. textCap bytes, and changes no placed label in doing so: the label it would place meets a
// shown image record whose icon box meets the POI's, and the records near it are all ones the
// placer passes over without changing them. False when that is not sure (the placer decides), and
// whenever a far-level placer serves. It asks maps of the screen's anchors where that holds,
// which follow the label array as the pass places and removes labels and are made again after a
// frame start. At most one lives at a time: the maps are the engine's, and each one made starts
// them afresh.
class ShownRefusal {
 public:
  ShownRefusal(const MAPOBJ& view, PlacerKind kind, int32_t textCap);
  ShownRefusal(const ShownRefusal&) = delete;
  ShownRefusal& operator=(const ShownRefusal&) = delete;
  // Asked for every POI of a pass, so what a pass of the far-level placers sees first.
  bool operator()(MAPPOINT pt, int32_t image, int32_t shown) const {
    return m_serves && shown != 0 && image != 0 && Refuses(pt, image);
  }

 private:
  bool Refuses(MAPPOINT pt, int32_t image) const;
  static void Reset();
  void Sync() const;

  enum { kImage, kMustShow };
  struct Kind {
    int32_t gap = 0;  // between a left text and the icon
    RECT icon{};      // the icon box, from the point
    RECT held{};      // the part that every label box holds, from the point
    RECT reach{};     // the box that holds every label box, from the point
  };
  bool m_serves = false;
  bool m_marks = false;
  int32_t m_markRise = 0;
  Kind m_kinds[2];
};
// True when the far-level placer that `kind` hands a POI at `pt` of `view` to surely refuses
// its label with every text of at least one byte (a text-less POI it always takes): a box that
// every candidate of every such text holds meets a placed label. False when that is not sure,
// and whenever automatic placement serves.
bool FarPlacerRefusesText(const MAPOBJ& view, MAPPOINT pt, int32_t cls, PlacerKind kind);
}  // namespace kqnav::draw
