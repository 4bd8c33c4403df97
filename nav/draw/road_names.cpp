// Road names of the level-0 line pass: the pieces of one name are gathered, joined where they
// follow one another and touch on screen, and each joined run is handed to a road-name placer.
#include <cstring>
#include <utility>

#include "line_names.h"
#include "map_object.h"
#include "point_labels.h"
#include "pub_buffers.h"
#include "neighbours.h"
#include "sys_param.h"

namespace {

constexpr int32_t kJoinGap = 20;
constexpr uint8_t kLanguageEnglish = 1;
constexpr uint32_t kLineIndexMask = 0x7FFF;

// Joined polyline of one group (the placers may reverse it in place).
MAPPOINT m_stNamePts[KQ_PT_BUF_SIZE];

// The entries of the list of the running pass by their names (open addressing on a hash of the
// name bytes): a pass that clears its list and enters its pieces with rising line indexes makes
// one entry a name, at the first piece of the name, so the entry a scan would find is that one.
constexpr uint32_t kNameSlots = 16384;               // a power of two
constexpr uint32_t kNameSlotsUsed = kNameSlots / 2;  // more names: the pass scans again
struct NameIndex {
  int32_t slot[kNameSlots];  // entry + 1; 0 free
  uint32_t filled[kNameSlotsUsed];
  uint32_t nFilled = 0;
  bool on = false;
};
NameIndex m_stNameIndex;

uint32_t NameHash(const uint8_t* name, int32_t len) {
  uint32_t h = 2166136261u;
  for (int32_t i = 0; i < len; ++i) h = (h ^ name[i]) * 16777619u;
  return h & (kNameSlots - 1);
}
bool SameName(const LINENAMEITEM& e, const uint8_t* name, int32_t len) {
  return e.lUsed != 0 && e.lNameLen == len &&
         std::memcmp(e.wNameIdx, name, static_cast<size_t>(len)) == 0;
}

// Entry index of the pieces' name before `L`, -1 when none: by the scan, or the pass's index.
int32_t FindName(const LINENAMEITEM* list, uint32_t L, const uint8_t* name, int32_t len,
                 bool indexed) {
  if (!indexed) {
    for (uint32_t i = 0; i < L; ++i)
      if (SameName(list[i], name, len)) return static_cast<int32_t>(i);
    return -1;
  }
  for (uint32_t s = NameHash(name, len);; s = (s + 1) & (kNameSlots - 1)) {
    const int32_t e = m_stNameIndex.slot[s];
    if (e == 0) return -1;
    if (static_cast<uint32_t>(e - 1) < L && SameName(list[e - 1], name, len)) return e - 1;
  }
}

// Records the new entry `L` of a name in the pass's index; past its room the pass scans again.
void IndexName(uint32_t L, const uint8_t* name, int32_t len) {
  NameIndex& x = m_stNameIndex;
  if (!x.on) return;
  if (x.nFilled >= kNameSlotsUsed) {
    Maplay0_LineNamesEnd();
    return;
  }
  uint32_t s = NameHash(name, len);
  while (x.slot[s] != 0) s = (s + 1) & (kNameSlots - 1);
  x.slot[s] = static_cast<int32_t>(L) + 1;
  x.filled[x.nFilled++] = s;
}

uint16_t SeqOf(uint32_t key) { return static_cast<uint16_t>(key & 0xFFFF); }
uint32_t LineOf(uint32_t key) { return (key >> 16) & kLineIndexMask; }
bool ReversedOf(uint32_t key) { return ((key >> 16) & kLineNoReversed) != 0; }

// Appends the points of a line (reversed when asked) at `at`; false when they would not fit.
bool Copy(const LINEOBJECT& l, bool reversed, int32_t at) {
  if (l.pPntArray == nullptr || l.nCount <= 0 || l.nCount > KQ_PT_BUF_SIZE - at) return false;
  for (int32_t i = 0; i < l.nCount; ++i)
    m_stNamePts[at + i] = l.pPntArray[reversed ? l.nCount - 1 - i : i];
  return true;
}

}  // namespace

void Maplay0_LineNamesStart() {
  Maplay0_LineNamesEnd();
  m_stNameIndex.on = true;
}

void Maplay0_LineNamesEnd() {
  NameIndex& x = m_stNameIndex;
  for (uint32_t k = 0; k < x.nFilled; ++k) x.slot[x.filled[k]] = 0;
  x.nFilled = 0;
  x.on = false;
}

int Maplay0_AddLineName(LINENAMEPIECE piece, LINENAMEITEM* list) {
  if (list == nullptr) return 0;
  const uint32_t L = piece.wLineNo & kLineIndexMask;
  const int32_t nameLen =
      piece.wNameLen > sizeof piece.wNameIdx ? sizeof piece.wNameIdx : piece.wNameLen;
  const uint32_t key = piece.wSeqNo | static_cast<uint32_t>(piece.wLineNo) << 16;
  list[L].lUsed = 0;
  const int32_t found = FindName(list, L, piece.wNameIdx, nameLen, m_stNameIndex.on);
  if (found >= 0) {
    LINENAMEITEM& e = list[found];
    if (piece.nCurLine != 0 && e.nCurFlag != 1) {
      e.nCurLine = piece.nCurLine;
      e.nCurFlag = 1;
    }
    if (e.lPieceNum >= kNamePiecesMax || e.lPieceNum < 0) return 0;
    e.lPieces[e.lPieceNum++] = key;
    for (int b = 0; b < e.lPieceNum; ++b) {
      const uint16_t k = SeqOf(e.lPieces[b]);
      for (int x = b + 1; x < e.lPieceNum; ++x) {
        if (SeqOf(e.lPieces[x]) < k) std::swap(e.lPieces[b], e.lPieces[x]);
      }
    }
    return 1;
  }
  LINENAMEITEM& e = list[L];
  e = LINENAMEITEM{};
  e.lUsed = 1;
  e.lNameLen = nameLen;
  std::memcpy(e.wNameIdx, piece.wNameIdx, static_cast<size_t>(nameLen));
  IndexName(L, piece.wNameIdx, nameLen);
  e.lPieceNum = 1;
  e.lPieces[0] = key;
  if (piece.nCurLine != 0) {
    e.nCurLine = piece.nCurLine;
    e.nCurFlag = 1;
  }
  return 1;
}

int Maplay0_LineName(LINELAYER* layer, LINENAMEITEM* list, int count, const MAPOBJ& view) {
  if (layer == nullptr || list == nullptr || layer->pObj == nullptr) return 1;
  if (count > layer->lCount) count = layer->lCount;
  const bool following = g_MainMap.cViewMode != 0 && (g_kqNEGlobal.ulFlags & KQFLAG_MAP_MOVED) == 0;
  const bool english = g_kqNEGlobal.cLanguage == kLanguageEnglish;
  for (int p = 0; p < count; ++p) {
    const LINENAMEITEM& e = list[p];
    if (e.lUsed == 0) continue;
    const int pieces = e.lPieceNum < 0                ? 0
                       : e.lPieceNum > kNamePiecesMax ? kNamePiecesMax
                                                      : e.lPieceNum;
    int j = 0;
    while (j < pieces) {
      const uint32_t first = LineOf(e.lPieces[j]);
      int i = j + 1;
      if (first >= static_cast<uint32_t>(layer->lCount) ||
          !Copy(layer->pObj[first], ReversedOf(e.lPieces[j]), 0)) {
        j = i;
        continue;
      }
      int32_t n = layer->pObj[first].nCount;
      bool carRoad = e.nCurFlag == 1 && static_cast<int32_t>(first) == e.nCurLine;
      uint16_t last = SeqOf(e.lPieces[j]);
      for (; i < pieces; ++i) {
        const uint32_t key = e.lPieces[i];
        if (SeqOf(key) != static_cast<uint16_t>(last + 1)) break;
        const uint32_t li = LineOf(key);
        if (e.nCurFlag == 1 && static_cast<int32_t>(li) == e.nCurLine) carRoad = true;
        if (li >= static_cast<uint32_t>(layer->lCount)) break;
        const LINEOBJECT& l = layer->pObj[li];
        if (l.pPntArray == nullptr || l.nCount <= 0) break;
        const MAPPOINT touch = ReversedOf(key) ? l.pPntArray[l.nCount - 1] : l.pPntArray[0];
        const MAPPOINT end = m_stNamePts[n - 1];
        const int64_t dx = int64_t{touch.x} - end.x, dy = int64_t{touch.y} - end.y;
        if (dx > kJoinGap || dx < -kJoinGap || dy > kJoinGap || dy < -kJoinGap) break;
        if (!Copy(l, ReversedOf(key), n)) break;  // the group ends before it would overflow
        n += l.nCount;
        last = SeqOf(key);
      }
      const int16_t kind = static_cast<uint8_t>(layer->pObj[first].cType);
      char text[kRoadTextLen] = {};
      const int len = POI_GetTextByIndex(e.wNameIdx, e.lNameLen / 2, text, kRoadTextLen);
      if (e.nCurFlag == 1) {
        if (following) {
          if (carRoad && len > 0 && !english) Maptext_MidLine(m_stNamePts, n, text, kind, view);
        } else if (len > 0) {
          (english ? MapEntext_Line : Maptext_Line)(m_stNamePts, n, text, kind, view);
        }
      } else if (len > 0) {
        (english ? MapEntext_Line : Maptext_Line)(m_stNamePts, n, text, kind, view);
      }
      j = i;
    }
  }
  return 1;
}
