// The user's avoided roads: a ring of 20 slots kept in "AvoidInfo.ai", validity windows, the
// listings for route planning and for the map, and the temporary re-plan roads.
#include <cstring>
#include <vector>

#include "avoid.h"
#include "kq/user_file.h"
#include "le_codec.h"
#include "misce_errors.h"
#include "pub_error.h"
#include "pub_path.h"
#include "track.h"

using kqnav::SetError;
namespace uf = kq::userfile;

namespace {

// Keeps the avoided roads in a ring in memory and mirrors that ring in a file, which is rewritten
// whole after a change. Start-up checks the file, converts an older one and fills the ring;
// adding, changing and deleting go through Queue_Update and then Avoid_SaveAvoidInfo. A removed
// road is first blanked in its slot, and m_bInit makes the next successful save read the file back
// so that the gaps close. Listings copy roads into one shared array, and a route listing also uses
// up the next-route and re-plan roads. The state is file-level and unlocked, so calls must not
// overlap.
constexpr int32_t kKindNextRoute = 0;
constexpr int32_t kKindAlways = 5;
constexpr int32_t kKindDaily = 6;
// Largest file read: a consistent file of more than 20 records is recognised, not loaded.
constexpr std::size_t kAvoidMaxRead = 1 << 20;

AVOIDQUEUE m_stAvoidInfo;
AVOIDQUEUE m_stRePlanAvoid;  // survives start-ups: only a route listing clears it
// Shared by the listings: the next call that fills it overwrites what an earlier caller was given.
AVOIDINFO m_pstAvoidInfo[kAvoidOutMax];
// Switches Queue_Update from replacing a matching road to blanking it.
int32_t m_bDel = 0;
// Set when a slot was blanked: the ring then has gaps that a save closes by reloading.
int32_t m_bInit = 0;

bool AvoidPath(char out[KQ_MAX_PATH]) {
  return kqnav::FormatPath(out, KQ_MAX_PATH, "%s%s", m_pcTrackPath, kAvoidFileName);
}

bool TimeIsZero(const TIMEINFO& t) {
  return t.year == 0 && t.month == 0 && t.day == 0 && t.hour == 0 && t.minute == 0 && t.second == 0;
}

// Orders dates as one number: year 10, month 7, day 14 gives 100714, and a later date gives a
// larger key.
int DateKey(const AVOIDTIME& t) { return t.year * 10000 + t.month * 100 + t.day; }
int MinuteKey(const AVOIDTIME& t) { return t.hour * 100 + t.minute; }

// A date-window road whose end date has passed: it can never become active again.
bool Expired(const AVOIDINFO& a) {
  // While the clock reads all zeros the date is unknown, so no road is dropped.
  if (TimeIsZero(m_stTime)) return false;
  if (a.lAvdType == kKindNextRoute || a.lAvdType == kKindAlways || a.lAvdType == kKindDaily)
    return false;
  // Strictly less, so a road is kept through its end date: one ending on 100714 expires from
  // 100715 on.
  return DateKey(a.lEtime) < DateKey(m_stTime);
}

void Blank(AVOIDINFO* a) { std::memset(a, 0, sizeof *a); }

// Builds the whole file in memory. The byte sum covers everything before it, so it has to be
// written last. Two records give 116 + 280 + 4 = 400 bytes.
std::vector<unsigned char> FileImage(const AVOIDINFO* recs, int32_t n, int32_t word2) {
  std::vector<unsigned char> b(kAvoidOffRecords + kAvoidRecordSize * n + 4);
  kqnav::track::MakeFileHead(b.data(), kAvoidVersion, word2);
  kqnav::EncodeI32(b.data() + kAvoidOffCount, n);
  for (int32_t i = 0; i < n; ++i)
    kqnav::avoid::EncodeRecord(recs[i], b.data() + kAvoidOffRecords + kAvoidRecordSize * i);
  kqnav::EncodeU32(b.data() + b.size() - 4, kqnav::track::ByteSum(b.data(), b.size() - 4));
  return b;
}

}  // namespace

namespace kqnav::avoid {
const AVOIDQUEUE& Ring() { return m_stAvoidInfo; }
const AVOIDQUEUE& RePlan() { return m_stRePlanAvoid; }
// Leaves iFront at 0 although Queue_Enter would write slot 1 first, so Queue_MakeEmpty, which
// Avoid_InitAvoidInfo calls, has to run before roads are entered.
void Reset() {
  m_bDel = 0;
  m_bInit = 0;
  std::memset(&m_stAvoidInfo, 0, sizeof m_stAvoidInfo);
  std::memset(m_pstAvoidInfo, 0, sizeof m_pstAvoidInfo);
}
}  // namespace kqnav::avoid

int Queue_MakeEmpty(void) {
  m_stAvoidInfo.iCount = 0;
  // Queue_Enter steps iRear before it writes, so the first road lands in slot 1, where iFront
  // already points; the twentieth wraps round to slot 0.
  m_stAvoidInfo.iFront = 1;
  m_stAvoidInfo.iRear = 0;
  return 1;
}
int Queue_IsEmpty(void) { return m_stAvoidInfo.iCount == 0 ? 1 : 0; }
int Queue_IsFull(void) { return m_stAvoidInfo.iCount == kAvoidMax ? 1 : 0; }
int Queue_Succ(int32_t slot) { return (slot + 1) % kAvoidMax; }

int Queue_Enter(AVOIDINFO info) {
  if (m_stAvoidInfo.iCount >= kAvoidMax) return 0;
  ++m_stAvoidInfo.iCount;
  m_stAvoidInfo.iRear = Queue_Succ(m_stAvoidInfo.iRear);
  m_stAvoidInfo.stItem[m_stAvoidInfo.iRear] = info;
  return 1;
}

int Queue_Del(void) {
  if (m_stAvoidInfo.iCount == 0) return 0;
  --m_stAvoidInfo.iCount;
  m_stAvoidInfo.iFront = Queue_Succ(m_stAvoidInfo.iFront);
  return 1;
}

// Returns 1 if a road with the same lChinaRoadID was found. Expired roads met on the way are
// blanked even when the result is 0, and blanked slots still count in iCount until the reload.
int Queue_Update(AVOIDINFO info) {
  int found = 0;
  int32_t slot = m_stAvoidInfo.iFront;
  for (int32_t i = 0; i < m_stAvoidInfo.iCount && i < kAvoidMax; ++i, slot = Queue_Succ(slot)) {
    AVOIDINFO& e = m_stAvoidInfo.stItem[slot];
    if (Expired(e)) {
      m_bInit = 1;
      Blank(&e);
    }
    if (e.lChinaRoadID == info.lChinaRoadID) {
      if (m_bDel != 0) {
        Blank(&e);
        m_bDel = 0;
        m_bInit = 1;
      } else {
        e = info;
      }
      found = 1;
    }
  }
  return found;
}

int Avoid_IsBetween(uint8_t value, uint8_t low, uint8_t high) {
  return low <= value && value <= high ? 1 : 0;
}

int Avoid_IsValid(AVOIDINFO a) {
  const TIMEINFO& now = m_stTime;
  if (TimeIsZero(now)) return 1;
  if (a.lAvdType == kKindNextRoute || a.lAvdType == kKindAlways) return 1;
  if (a.lAvdType == kKindDaily) {
    const int s = MinuteKey(a.lStime), e = MinuteKey(a.lEtime), n = MinuteKey(now);
    // A window from 08:00 to 09:30 becomes 800 and 930: 915 is inside, 800 and 930 themselves are
    // not.
    if (a.lStime.hour <= a.lEtime.hour) return s < n && n < e ? 1 : 0;
    // From 22:00 to 06:00, 2330 passes the first test and 500 the second, while 1200 fails both.
    return n >= s || n <= e ? 1 : 0;  // the window spans midnight
  }
  const int s = DateKey(a.lStime), e = DateKey(a.lEtime), n = DateKey(now);
  return s <= n && n <= e ? 1 : 0;
}

int Avoid_SaveAvoidInfo(void) {
  char path[KQ_MAX_PATH];
  AVOIDINFO recs[kAvoidMax];
  int32_t n = 0;
  int32_t slot = m_stAvoidInfo.iFront;
  for (int32_t i = 0; i < m_stAvoidInfo.iCount && i < kAvoidMax; ++i, slot = Queue_Succ(slot)) {
    // An id of 0 marks a blanked slot; skipping it here is what takes the road out of the file.
    if (m_stAvoidInfo.stItem[slot].lChinaRoadID != 0) recs[n++] = m_stAvoidInfo.stItem[slot];
  }
  const std::vector<unsigned char> b = FileImage(recs, n, 1);
  if (!AvoidPath(path) || !kqnav::track::ReplaceTrackFile(path, b.data(), b.size())) {
    SetError(kqnav::kErrMisFileFailed);
    return 0;
  }
  // Reached only once the file is replaced: after a failed write the flag stays set, and a later
  // save does the reload.
  if (m_bInit != 0) {
    m_bInit = 0;
    Avoid_InitAvoidInfo();  // reads the ring back: the blanks are gone
  }
  return 1;
}

int Avoid_DelAllAvoidInfo(void) {
  char path[KQ_MAX_PATH];
  // Emptied before the write, so the ring stays empty even if the file cannot be replaced and 0 is
  // returned.
  Queue_MakeEmpty();
  const std::vector<unsigned char> b = FileImage(nullptr, 0, 0);
  if (!AvoidPath(path) || !kqnav::track::ReplaceTrackFile(path, b.data(), b.size())) {
    SetError(kqnav::kErrMisFileFailed);
    return 0;
  }
  return 1;
}

// Converts a file that has no byte sum yet: three records make 536 bytes, which become 540. A size
// that does not match the count is refused and the file is left as it was.
int Avoid_UpdateFile(void) {
  char path[KQ_MAX_PATH];
  std::vector<unsigned char> b;
  if (!AvoidPath(path) || uf::ReadAll(path, kAvoidMaxRead, &b) != uf::Status::kOk) {
    SetError(kqnav::kErrMisFileFailed);
    return 0;
  }
  if (b.size() < kAvoidOffRecords) return 0;
  const int32_t n = kqnav::DecodeI32(b.data() + kAvoidOffCount);
  if (n < 0 || n > kAvoidMax ||
      b.size() != kAvoidOffRecords + kAvoidRecordSize * static_cast<std::size_t>(n))
    return 0;
  std::memset(b.data() + 4, 0, 7);
  std::memcpy(b.data() + 4, kAvoidVersion, sizeof kAvoidVersion);
  b.resize(b.size() + 4);
  kqnav::EncodeU32(b.data() + b.size() - 4, kqnav::track::ByteSum(b.data(), b.size() - 4));
  return kqnav::track::ReplaceTrackFile(path, b.data(), b.size()) ? 1 : 0;
}

// May rewrite the file: one without the current version goes to Avoid_UpdateFile, whose result
// becomes the answer.
int Avoid_CheckOut(void) {
  char path[KQ_MAX_PATH];
  std::vector<unsigned char> b;
  const uf::Status r = AvoidPath(path) ? uf::ReadAll(path, kAvoidMaxRead, &b) : uf::Status::kFailed;
  if (r == uf::Status::kTooLarge) return 0;
  if (r != uf::Status::kOk) {
    SetError(kqnav::kErrMisFileFailed);
    return 0;
  }
  if (b.size() < kAvoidEmptySize) return 0;
  if (!kqnav::track::HasVersion(b, kAvoidVersion)) return Avoid_UpdateFile();
  return kqnav::track::ByteSum(b.data(), b.size() - 4) == kqnav::DecodeU32(b.data() + b.size() - 4)
             ? 1
             : 0;
}

int Avoid_InitAvoidInfo(void) {
  char path[KQ_MAX_PATH];
  Queue_MakeEmpty();
  if (!AvoidPath(path)) return 0;
  const uf::Status entry = uf::Probe(path);
  if (entry == uf::Status::kMissing) return 1;
  if (entry != uf::Status::kOk) {
    // A link, FIFO or folder under the file's name is never read nor replaced here: the list
    // starts empty, as for a damaged file, and the first change of the list writes a file.
    SetError(kqnav::kErrMisFileFailed);
    return 1;
  }
  if (Avoid_CheckOut() != 1) {
    uf::KeepAside(path);  // what the user had stays recoverable
    return Avoid_DelAllAvoidInfo();
  }
  std::vector<unsigned char> b;
  // Read only after the check, which may have converted the file and lengthened it by its sum.
  if (uf::ReadAll(path, kAvoidMaxRead, &b) != uf::Status::kOk) {
    SetError(kqnav::kErrMisFileFailed);
    return 0;
  }
  const int32_t n = kqnav::DecodeI32(b.data() + kAvoidOffCount);
  // The sign is tested first because the cast would turn a negative count into a huge size.
  if (n < 0 || b.size() != kAvoidEmptySize + kAvoidRecordSize * static_cast<std::size_t>(n)) {
    uf::KeepAside(path);  // the count does not match the file: damaged
    return Avoid_DelAllAvoidInfo();
  }
  // More roads than the list holds: start with an empty list and leave the file alone.
  if (n > kAvoidMax) return 1;
  for (int32_t i = 0; i < n; ++i) {
    AVOIDINFO a;
    kqnav::avoid::DecodeRecord(b.data() + kAvoidOffRecords + kAvoidRecordSize * i, &a);
    Queue_Enter(a);
  }
  return 1;
}

// Returns 1 when saved, 2 when the ring is full and 0 otherwise. A road already listed is replaced
// in its slot, so it needs no free one.
int Avoid_AddAvoidInfo(AVOIDINFO info) {
  m_bDel = 0;
  if (info.lChinaRoadID == 0)
    info.lChinaRoadID = static_cast<int32_t>(ROUTE_GetLinkID(info.lMeshNo, info.lRoadID));
  // A road the route data does not know could never be written to the file.
  if (info.lChinaRoadID == 0) return 0;
  if (Queue_Update(info) == 1) return Avoid_SaveAvoidInfo();
  if (m_stAvoidInfo.iCount > kAvoidMax - 1) {
    SetError(kqnav::kErrMisAvoidFull);
    return 2;
  }
  Queue_Enter(info);
  return Avoid_SaveAvoidInfo();
}

// A road that is not listed yet is therefore added.
int Avoid_ChgAvoidInfo(AVOIDINFO info) { return Avoid_AddAvoidInfo(info); }

int Avoid_DelAvoidInfo(AVOIDINFO info) {
  m_bDel = 1;
  const int found = Queue_Update(info);
  // Queue_Update clears the flag only on a match; without this line a search that finds nothing
  // would leave delete mode on.
  m_bDel = 0;
  return found == 1 ? Avoid_SaveAvoidInfo() : 0;
}

int Avoid_DelRePlanAvoid(void) {
  std::memset(&m_stRePlanAvoid, 0, sizeof m_stRePlanAvoid);
  return 1;
}

// Held in memory only, as a plain array from slot 0 in which iFront and iRear play no part.
int Avoid_AddReplanAvoid(AVOIDINFO info) {
  if (info.lAvdType != kKindNextRoute) return 0;
  if (info.lChinaRoadID == 0)
    info.lChinaRoadID = static_cast<int32_t>(ROUTE_GetLinkID(info.lMeshNo, info.lRoadID));
  if (m_stRePlanAvoid.iCount >= kAvoidMax) return 0;
  for (int32_t i = 0; i < m_stRePlanAvoid.iCount; ++i) {
    const AVOIDINFO& e = m_stRePlanAvoid.stItem[i];
    if (e.lMeshNo == info.lMeshNo && e.lRoadID == info.lRoadID) return 1;
  }
  m_stRePlanAvoid.stItem[m_stRePlanAvoid.iCount++] = info;
  return 1;
}

// With routeFlag 1 next-route roads are handed out once and then blanked; with 0 daily roads
// outside their hours are listed too. The result is the number of records.
int Avoid_GetAllAvoidInfo(AVOIDINFO** list, int32_t routeFlag) {
  if (list == nullptr) return 0;
  int32_t n = 0;
  if (m_stAvoidInfo.iCount > 0) {
    std::memset(m_pstAvoidInfo, 0, sizeof(AVOIDINFO) * kAvoidMax);
    bool changed = false;
    int32_t slot = m_stAvoidInfo.iFront;
    for (int32_t i = 0; i < m_stAvoidInfo.iCount && i < kAvoidMax; ++i, slot = Queue_Succ(slot)) {
      AVOIDINFO& e = m_stAvoidInfo.stItem[slot];
      if (Avoid_IsValid(e) == 1) {
        m_pstAvoidInfo[n++] = e;
        if (e.lAvdType == kKindNextRoute && routeFlag == 1) {
          Blank(&e);  // for this route only
          changed = true;
        }
      } else if (e.lAvdType == kKindDaily) {
        if (routeFlag == 0) m_pstAvoidInfo[n++] = e;
      } else if (Expired(e)) {
        Blank(&e);
        changed = true;
      }
      // A date window that has not begun yet stays listed without being handed out.
    }
    if (changed) {
      // The save waits for the end of the loop because its reload moves roads to other slots; the
      // copies already listed are not affected.
      m_bInit = 1;
      Avoid_SaveAvoidInfo();
    }
  } else if (routeFlag != 1) {
    return 0;
  }
  if (routeFlag == 1) {
    // At most 20 ring roads come first, so the 20 re-plan roads still fit into the 40 records.
    for (int32_t i = 0; i < m_stRePlanAvoid.iCount && n < kAvoidOutMax; ++i)
      m_pstAvoidInfo[n++] = m_stRePlanAvoid.stItem[i];
    Avoid_DelRePlanAvoid();
  }
  *list = m_pstAvoidInfo;
  return n;
}
