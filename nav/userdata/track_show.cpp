// Shown tracks: slots of loaded track files, the screen polylines of the main view, and replay
// of a track fix by fix.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "geometry.h"
#include "kq/user_file.h"
#include "le_codec.h"
#include "map_object.h"
#include "misce_errors.h"
#include "pub_error.h"
#include "sys_param.h"
#include "track.h"

using kqnav::SetError;
namespace uf = kq::userfile;

namespace {

// Keeps decoded tracks in a fixed array of slots, turns them into clipped screen polylines, and
// plays a track file back one fix at a time. Loading in mode 0 decodes a whole file into a slot,
// while any other mode opens the file as a stream and leaves the slots alone. Drawing gathers the
// recorder's current and history tracks and then the slots. While a stream is open, the replay
// position splits the line of the current slot, whichever track it holds, so that track has to be
// loaded for show as well.
constexpr int kDefaultMaxTrack = 5;
constexpr int kClipPieces = 20;  // pieces a clip yields at most
constexpr int kCentreFix = 4;    // loading centres the view on the fifth point

// A slot is in use exactly when pPoint is non-null, even with zero points; it owns that array.
TRACKSHOW m_pstTrackShow[kTrackShowSlots];
int32_t m_iMaxTrackNum = kDefaultMaxTrack;
int32_t m_iCurNo = 0;
int32_t m_iNo = 0;  // next slot to evict; kept across start-ups

// Owns the array and also each object's pPntArray.
struct TrackObjList {
  int32_t count;
  TRACKOBJECT* objs;
};
TrackObjList m_stTrackObj{0, nullptr};

// Replay: the open file, its fixes left to read, and the fixes replayed so far.
FILE* m_fpRel = nullptr;
int32_t m_iReplayLeft = 0;
int32_t m_iTrackReplayPos = 0;

// Clamps the limit to the array, so loops over the slots stay in bounds whatever limit is stored.
int UsableSlots() {
  return m_iMaxTrackNum < 0 ? 0
                            : (m_iMaxTrackNum > kTrackShowSlots ? kTrackShowSlots : m_iMaxTrackNum);
}

void FreeSlot(TRACKSHOW* s) {
  delete[] s->pPoint;
  *s = TRACKSHOW{};
}

// Leaves the replay flag and the replay position as they are; callers that need them cleared do it
// themselves.
void CloseReplay() {
  if (m_fpRel != nullptr) std::fclose(m_fpRel);
  m_fpRel = nullptr;
  m_iReplayLeft = 0;
}

void CentreOn(const MAPPOINT& p) {
  g_MainMap.lCenterLon = p.x;
  g_MainMap.lCenterLat = p.y;
}

// Appends the visible pieces of a world polyline as objects of one kind and colour.
bool AppendClipped(const MAPPOINT* pts, int32_t n, int8_t type, int16_t color,
                   std::vector<TRACKOBJECT>* out) {
  std::vector<MAPPOINT> screen(static_cast<std::size_t>(n) + kClipPieces);
  int32_t parts[kClipPieces] = {};
  // The pieces lie back to back in screen, with their lengths in parts: lengths 3 and 2 mean
  // points 0 to 2, then points 3 and 4.
  const int32_t pieces = PUB_LineClip(pts, n, screen.data(), parts, &g_MainMap);
  std::size_t at = 0;
  for (int32_t i = 0; i < pieces && i < kClipPieces; ++i) {
    const int32_t c = parts[i];
    if (c <= 0 || at + static_cast<std::size_t>(c) > screen.size()) break;
    MAPPOINT* copy = new (std::nothrow) MAPPOINT[c];
    // Pieces appended earlier stay in out, so the caller must release them with FreeObjects.
    if (copy == nullptr) return false;
    std::memcpy(copy, screen.data() + at, sizeof(MAPPOINT) * c);
    out->push_back(TRACKOBJECT{type, color, c, copy});
    at += static_cast<std::size_t>(c);
  }
  return true;
}

// A point outside the view counts as success with nothing appended; false means only that memory
// ran out.
bool AppendPoint(const MAPPOINT& p, std::vector<TRACKOBJECT>* out) {
  MAPPOINT clipped{};
  if (PUB_PointClip(p.x, p.y, &clipped, &g_MainMap, 1) != 1) return true;
  MAPPOINT* one = new (std::nothrow) MAPPOINT[1];
  if (one == nullptr) return false;
  PUB_WorToSen(p.x, p.y, &one->x, &one->y, &g_MainMap);
  out->push_back(TRACKOBJECT{0, 0, 1, one});
  return true;
}

void FreeObjects(std::vector<TRACKOBJECT>* v) {
  for (TRACKOBJECT& o : *v) delete[] o.pPntArray;
  v->clear();
}

int LoadForShow(const char* name) {
  using namespace kqnav::track;
  char path[KQ_MAX_PATH];
  std::vector<unsigned char> b;
  // A file that fails its check is left as it is.
  if (!ReadChecked(name, path, &b)) return 0;
  // A negative result also covers a track that is already shown: it has been made current and
  // centred by then, and its slot is not decoded again.
  const int slotNo = Track_GetRecordNo(name);
  if (slotNo < 0) return 1;
  m_iCurNo = slotNo;
  TRACKSHOW& s = m_pstTrackShow[slotNo];
  FreeSlot(&s);
  if (!HasVersion(b, kTrackVersion)) return 0;
  TRACKHEAD h;
  DecodeHead(b.data() + kTrackOffHead, &h);
  // Checked before the count sizes the allocation and bounds the decoding loop.
  if (h.lPointNum < 0 || h.lPointNum > kTrackMaxFix) {
    SetError(kqnav::kErrMisBadFixCount);
    return 0;
  }
  // A track without fixes still gets one element, because a null pPoint would mark the slot as
  // free.
  s.pPoint = new (std::nothrow) MAPPOINT[h.lPointNum > 0 ? h.lPointNum : 1]();
  if (s.pPoint == nullptr) {
    FreeSlot(&s);
    return 0;
  }
  s.lPointNum = h.lPointNum;
  s.lColorIndex = static_cast<uint16_t>(h.siColorIndex);
  std::memcpy(s.szName, name, std::strlen(name) + 1);
  for (int32_t k = 0; k < h.lPointNum; ++k) {
    TRACKFIX f;
    DecodeFix(b.data() + kTrackOffFix + kTrackFixSize * k, &f);
    // Stored before the validity check, but not counted if that fails: with fix 3 invalid,
    // lPointNum becomes 3 and only points 0 to 2 are shown.
    s.pPoint[k] = MAPPOINT{f.Gps.lLon, f.Gps.lLat};
    if (Track_GpsIsValid(f.Gps) != 1) {
      s.lPointNum = k;  // the points before it stay shown
      return 0;
    }
    // Moves the view for each of the first five fixes, so a track of three ends centred on its
    // third and a track of ten on its fifth.
    if (k <= kCentreFix) CentreOn(s.pPoint[k]);
  }
  return 1;
}

int StartReplay(const char* name) {
  using namespace kqnav::track;
  char path[KQ_MAX_PATH];
  std::vector<unsigned char> b;
  // Comes before CloseReplay, so a file that fails its check leaves a running replay untouched;
  // later failures have already ended it.
  if (!ReadChecked(name, path, &b)) return 0;
  CloseReplay();
  m_iTrackReplayPos = 0;
  g_kqNEGlobal.ulFlags &= ~KQFLAG_REPLAY;
  FILE* fp = uf::OpenReadStream(path);
  if (fp == nullptr) {
    SetError(kqnav::kErrMisFileFailed);
    return 0;
  }
  // Covers everything before the first fix, so after this read the stream stands where
  // Track_GetGpsReplay starts reading.
  unsigned char head[kTrackOffFix];
  if (std::fread(head, 1, sizeof head, fp) != sizeof head) {
    std::fclose(fp);
    SetError(kqnav::kErrMisTrackHeadCut);
    return 0;
  }
  std::vector<unsigned char> fileHead(head, head + kTrackOffHead);
  if (!HasVersion(fileHead, kTrackVersion)) {
    std::fclose(fp);
    SetError(kqnav::kErrMisFileFailed);
    return 0;
  }
  const int32_t n = kqnav::DecodeI32(head + kTrackOffHead + kHeadOffPointNum);
  m_fpRel = fp;
  // A negative count becomes 0, and the first call for a fix then ends the replay.
  m_iReplayLeft = n < 0 ? 0 : (n > kTrackMaxFix ? kTrackMaxFix : n);
  g_kqNEGlobal.ulFlags |= KQFLAG_REPLAY;
  return 1;
}

}  // namespace

namespace kqnav::track {

TRACKSHOW* ShowSlots() { return m_pstTrackShow; }
int32_t CurrentSlot() { return m_iCurNo; }

void RenameSlots(const char* oldName, const char* newName) {
  for (int i = 0; i < UsableSlots(); ++i) {
    TRACKSHOW& s = m_pstTrackShow[i];
    if (s.pPoint != nullptr && std::strcmp(s.szName, oldName) == 0) {
      // The copy below leaves out the terminator, so this clearing supplies it; newName must be
      // shorter than szName.
      std::memset(s.szName, 0, sizeof s.szName);
      std::memcpy(s.szName, newName, std::strlen(newName));
    }
  }
}

void SetSlotColor(const char* name, int16_t color) {
  for (int i = 0; i < UsableSlots(); ++i) {
    TRACKSHOW& s = m_pstTrackShow[i];
    if (s.pPoint != nullptr && std::strcmp(s.szName, name) == 0)
      s.lColorIndex = static_cast<uint16_t>(color);
  }
}

// Restores the default limit but not m_iNo, so eviction carries on from where it stood.
void ResetDisplay() {
  CloseReplay();
  Track_FreeTrackShow();
  Track_FreeTrackObj();
  m_iCurNo = 0;
  m_iTrackReplayPos = 0;
  m_iMaxTrackNum = kDefaultMaxTrack;
}

void QuitDisplay() {
  CloseReplay();
  Track_FreeTrackShow();
  Track_FreeTrackObj();
}

}  // namespace kqnav::track

// Returns -1 if the track is already in a slot, otherwise the first free slot, otherwise one
// emptied in rotation. With five usable slots and m_iNo at 4, slot 4 is emptied and slot 0 is
// next.
int Track_GetRecordNo(const char* name) {
  const int usable = UsableSlots();
  for (int i = 0; i < usable; ++i) {
    TRACKSHOW& s = m_pstTrackShow[i];
    if (s.pPoint == nullptr || std::strcmp(s.szName, name) != 0) continue;
    m_iCurNo = i;
    if (s.lPointNum > 0)
      CentreOn(s.pPoint[s.lPointNum > kCentreFix ? kCentreFix : s.lPointNum - 1]);
    return -1;
  }
  for (int i = 0; i < usable; ++i) {
    if (m_pstTrackShow[i].pPoint == nullptr) return i;
  }
  if (usable == 0) return -1;
  // The limit may have been lowered since the last eviction: m_iNo 4 with a limit of 3 starts
  // again at 0.
  if (m_iNo >= usable || m_iNo < 0) m_iNo = 0;
  const int slot = m_iNo;
  FreeSlot(&m_pstTrackShow[slot]);
  if (++m_iNo >= usable) m_iNo = 0;
  return slot;
}

int Track_LoadTrack(const char* name, int32_t mode) {
  return mode == 0 ? LoadForShow(name) : StartReplay(name);
}

// A null name empties all usable slots and succeeds even if none was in use.
int Track_UnloadTrack(const char* name) {
  const int usable = UsableSlots();
  for (int i = 0; i < usable; ++i) {
    TRACKSHOW& s = m_pstTrackShow[i];
    if (s.pPoint == nullptr) continue;
    if (name == nullptr) {
      FreeSlot(&s);
    } else if (std::strcmp(s.szName, name) == 0) {
      FreeSlot(&s);
      return 1;
    }
  }
  if (name == nullptr) return 1;
  SetError(kqnav::kErrMisTrackNotShown);
  return 0;
}

int Track_FreeTrackShow(void) {
  for (TRACKSHOW& s : m_pstTrackShow) FreeSlot(&s);
  return 1;
}

int Track_FreeTrackObj(void) {
  for (int32_t i = 0; i < m_stTrackObj.count; ++i) delete[] m_stTrackObj.objs[i].pPntArray;
  delete[] m_stTrackObj.objs;
  m_stTrackObj = TrackObjList{0, nullptr};
  return 1;
}

// Rebuilds the object list and returns its length. The list stays owned here: callers must not
// free it, and it is valid only until the next rebuild or Track_FreeTrackObj. A result of 0 can
// mean nothing to draw as well as failure.
int Track_GetTrack(TRACKOBJECT** list) {
  using kqnav::track::Rec;
  if (list == nullptr) return 0;
  if ((g_kqNEGlobal.ulFlags & 0x20) == 0 || g_kqNEGlobal.nScaleLevel <= 2) return 0;
  Track_FreeTrackObj();
  const kqnav::track::Recorder& rec = Rec();
  const int usable = UsableSlots();
  int sources = (rec.histTrack != nullptr ? 1 : 0) + (rec.curCount > 0 ? 1 : 0) +
                (m_fpRel != nullptr ? 1 : 0);
  for (int i = 0; i < usable; ++i) {
    if (m_pstTrackShow[i].pPoint != nullptr && m_pstTrackShow[i].lPointNum != 0) ++sources;
  }
  if (sources == 0) return 0;

  std::vector<TRACKOBJECT> objs;
  // Room for the most pieces each source can yield, so three sources reserve 60 entries.
  objs.reserve(static_cast<std::size_t>(sources) * kClipPieces);
  bool ok = true;
  if (rec.curCount >= 2) {
    ok = AppendClipped(rec.curTrack, rec.curCount, 0, rec.colorIndex, &objs);
  } else if (rec.curCount == 1) {
    ok = AppendPoint(rec.curTrack[0], &objs);
  }
  if (ok && rec.histTrack != nullptr)
    ok = AppendClipped(rec.histTrack, kTrackMaxFix, 1, rec.hisColorIndex, &objs);
  for (int i = 0; ok && i < usable; ++i) {
    const TRACKSHOW& s = m_pstTrackShow[i];
    if (s.pPoint == nullptr || s.lPointNum < 1) continue;
    const int16_t color = static_cast<int16_t>(s.lColorIndex);
    if (i == m_iCurNo && m_fpRel != nullptr) {
      const int32_t p = m_iTrackReplayPos;
      const int32_t r = s.lPointNum - p;
      // Both parts include point p, so the line has no gap: with 10 points and p at 4, the
      // replayed part takes points 0 to 4 and the rest takes points 4 to 9.
      if (p > 0)
        ok = AppendClipped(s.pPoint, p + 1 < s.lPointNum ? p + 1 : s.lPointNum, 2, color, &objs);
      if (ok && r >= 3) {
        ok = AppendClipped(s.pPoint + p, r, 1, color, &objs);
      } else if (ok && r >= 1) {
        ok = AppendPoint(s.pPoint[p], &objs);
      }
    } else if (s.lPointNum >= 2) {
      ok = AppendClipped(s.pPoint, s.lPointNum, 1, color, &objs);
    } else {
      ok = AppendPoint(s.pPoint[0], &objs);
    }
  }
  // A failed append skips this allocation, so both kinds of failure share the clean-up below.
  TRACKOBJECT* arr = ok ? new (std::nothrow) TRACKOBJECT[objs.empty() ? 1 : objs.size()] : nullptr;
  if (arr == nullptr) {
    FreeObjects(&objs);
    SetError(kqnav::kErrMisNoMemory);
    return 0;
  }
  // Copies the structs only; the point arrays now belong to the stored list, so FreeObjects must
  // not run on objs after this.
  std::copy(objs.begin(), objs.end(), arr);
  m_stTrackObj = TrackObjList{static_cast<int32_t>(objs.size()), arr};
  *list = arr;
  return m_stTrackObj.count;
}

int Track_GetGpsReplay(GPSINFO* fix) {
  if (m_fpRel == nullptr || fix == nullptr) return 0;
  unsigned char raw[kTrackFixSize];
  TRACKFIX f{};
  bool ok = m_iReplayLeft > 0 && std::fread(raw, 1, sizeof raw, m_fpRel) == sizeof raw;
  if (ok) {
    kqnav::track::DecodeFix(raw, &f);
    ok = Track_GpsIsValid(f.Gps) == 1;
  }
  // The end of the track, a short read and an invalid fix all end the replay alike. The position
  // is kept until the next start or Track_EndTrackReplay.
  if (!ok) {
    CloseReplay();
    g_kqNEGlobal.ulFlags &= ~KQFLAG_REPLAY;
    return 0;
  }
  --m_iReplayLeft;
  ++m_iTrackReplayPos;
  *fix = f.Gps;
  return 1;
}

int Track_EndTrackReplay(void) {
  g_kqNEGlobal.ulFlags &= ~KQFLAG_REPLAY;
  CloseReplay();
  m_iTrackReplayPos = 0;
  return 1;
}

int Track_GetMaxTrackNum(void) { return m_iMaxTrackNum; }

// Lowering the limit frees nothing: slots beyond it are no longer searched, drawn or unloaded by
// name, but keep their points until Track_FreeTrackShow.
int Track_SetMaxTrackNum(int32_t number) {
  if (number < 1 || number > kTrackShowSlots) return 0;
  m_iMaxTrackNum = number;
  return 1;
}

int Track_SetDefaultColor(int16_t current, int16_t history) {
  kqnav::track::Rec().colorIndex = current;
  kqnav::track::Rec().hisColorIndex = history;
  return 1;
}

namespace {

// Reads a sound file, lets `edit` change its head, writes it back.
template <typename Edit>
int EditHead(const char* name, Edit edit) {
  using namespace kqnav::track;
  char path[KQ_MAX_PATH];
  std::vector<unsigned char> b;
  if (!ReadChecked(name, path, &b)) return 0;
  TRACKHEAD h;
  DecodeHead(b.data() + kTrackOffHead, &h);
  edit(&h);
  if (!RewriteHead(path, &b, h)) {
    SetError(kqnav::kErrMisFileFailed);
    return 0;
  }
  return 1;
}

}  // namespace

int Track_SetColorIndex(const char* name, int16_t color) {
  // The file is changed first, so a failed write leaves the colour of the shown slots as it was.
  if (EditHead(name, [color](TRACKHEAD* h) { h->siColorIndex = color; }) != 1) return 0;
  kqnav::track::SetSlotColor(name, color);
  return 1;
}

// Changes only the file's head, not the slots; a flag other than 1, such as 2, is stored as 0.
int Track_SetTrackShow(const char* name, int32_t flag) {
  return EditHead(name, [flag](TRACKHEAD* h) { h->siShow = flag == 1 ? 1 : 0; });
}
