// Class, telephone and address searches over the places of one area: whole area held in memory,
// mesh by mesh in small-memory mode, and the user library. Keywords longer than the search's
// buffer are refused before anything is copied.
#include <cstdio>
#include <cstring>
#include <vector>

#include "poi_search_walk.h"

namespace kqnav::poi {
namespace {

constexpr int kKeyBytes = 128;   // class and address keywords: 64 characters or 128 letters
constexpr int kTelLetters = 32;  // telephone digits
constexpr int kUnits = 64;       // decoded names and addresses

// A keyword held as letters or as two-byte characters, depending on initials. Neither array is
// terminated when full, so len must go with it. An empty key and a refused one differ: the class
// search runs without a keyword but returns 0 for a refused one.
struct Key {
  bool initials = false;
  bool refused = false;
  int len = 0;  // letters, or characters of GBK text
  char letters[kKeyBytes] = {};
  uint16_t chars[kKeyBytes / 2] = {};
};

Key ReadKey(const char* sz, bool initials) {
  Key k;
  k.initials = initials;
  if (sz == nullptr) return k;
  // Looking one byte past the limit tells a keyword of exactly 128 bytes, which is taken, from a
  // longer one, which is refused.
  const size_t n = strnlen(sz, kKeyBytes + 1);
  if (n > kKeyBytes) {
    k.refused = true;
    return k;
  }
  if (initials) {
    std::memcpy(k.letters, sz, n);
    k.len = static_cast<int>(n);
  } else {
    // Counts whole characters; an odd last byte is dropped.
    k.len = static_cast<int>(n / 2);
    std::memcpy(k.chars, sz, 2u * static_cast<size_t>(k.len));
  }
  return k;
}

// Score of a name against the keyword, as text or as initials.
template <class L>
int NameScore(const Key& key, int64_t off, int len) {
  uint16_t u[32];
  // Units that can't be had give 0, the same as no match, so callers just pass over the place.
  if (!NameUnits(L::P(), off, len, u)) return 0;
  int32_t pos = 0, matched = 0;
  if (key.initials) {
    char s[kUnits];
    const int n = L::Spell(u, len, s, kUnits);
    return KQPF_KeySpellMatch(s, n, key.letters, key.len, &pos, &matched);
  }
  uint16_t t[kUnits];
  const int n = L::Txt(u, len, t, kUnits);
  return KQPF_KeyWordMatch(t, n, key.chars, key.len, &pos, &matched);
}

// ---- class ----

// Walks one mesh for the class; false when the search ends (512 entries or stop).
template <class L>
bool ClassMesh(const MeshScope& m, const Key& key, int16_t cls, int major, int minor, int* n) {
  // Index words hold name lengths but no name offsets, so the offset is carried along by adding up
  // the lengths of the places passed. Skipping a place without adding its length would shift the
  // names of those after it.
  auto& p = L::P();
  const int64_t count = m.w[pfmt::kMwCount];
  int64_t q0 = 0, q1 = count;
  // Places are grouped by major class, and ends[g] closes group g + 1: major 1 runs from 0 to
  // ends[0], major 3 from ends[1] to ends[2]. Callers must keep major within 0 to 17, as the array
  // has 17 entries. Major 0 takes the whole mesh.
  if (major > 0) {
    int64_t ends[17];
    GroupEnds(m.w, ends);
    q0 = major > 1 ? ends[major - 2] : 0;
    q1 = ends[major - 1] < count ? ends[major - 1] : count;
  }
  // Adds up the names of the groups before the wanted one, so that off points to the first name of
  // the range.
  int64_t off = m.name0;
  for (int64_t q = 0; q < q0 && q < count && m.rec0 + q < m.limit; ++q)
    off += 2 * (p.pusIndex[m.rec0 + q] & 0x1F);
  // The group range settles the major class alone; a minor class needs the full code, which is
  // read from the file for each place.
  const bool full = major > 0 && minor != 0;
  for (int64_t q = q0; q < q1 && m.rec0 + q < m.limit; ++q) {
    const int64_t rec = m.rec0 + q;
    const uint16_t w = p.pusIndex[rec];
    const int len = w & pfmt::kIwNameMask;
    const int64_t here = off;
    off += 2 * len;
    if (full) {
      unsigned char loc[pfmt::kLocSize];
      const POIAREAHEAD& a = p.stAreaHead;
      // The location records, 8 bytes each, follow the area's two-byte index words. loc0 is used
      // here and rec0 for the index words, as the two positions may differ.
      const bool read =
          ReadAt(p.fpPdtFile, uint64_t{a.ulIndexOff} + 2ull * a.iPoiCount + 8ull * (m.loc0 + q),
                 loc, sizeof loc);
      const uint16_t code = read ? kqnav::DecodeU16(loc + 2) : 0;
      // Class 101 also takes in 102 and 103. A record that can't be read does not qualify.
      const bool qualifies = read && (code == static_cast<uint16_t>(cls) ||
                                      (cls == 101 && (code == 102 || code == 103)));
      if (qualifies && PassesDistrict(p, w)) {
        const int score = key.len > 0 ? NameScore<L>(key, here, len) : 64;
        if (score > 0 &&
            !StoreEntry(n, score, static_cast<int32_t>(rec), static_cast<int32_t>(here)))
          return false;
      }
      // Checked at each place here because each costs a file read; the branch below leaves the
      // check to the end of the mesh.
      if (Stopped(p.iStopFlag)) return false;
      continue;
    }
    if (!PassesDistrict(p, w)) continue;
    // With major class 0 the keyword is not applied. Places not scored by a keyword get a flat 64,
    // which is above 0 and so is stored.
    const int score = major > 0 && key.len > 0 ? NameScore<L>(key, here, len) : 64;
    if (score > 0 && !StoreEntry(n, score, static_cast<int32_t>(rec), static_cast<int32_t>(here)))
      return false;
  }
  return !Stopped(p.iStopFlag);
}

// Checks the request, gathers entries mesh by mesh into one shared list, then builds and delivers
// them together. It returns what Deliver gives, not the number of entries found.
template <class L>
int SubClass(SEARCHCONDITION c, PoiSearchCallbackFn cb, bool system) {
  auto& p = L::P();
  const Key key = ReadKey(c.szKeyWord, c.lRoadId == 2);
  if (key.refused) return 0;
  // Class 1204 splits into major 12 and minor 4; 1200 has minor 0 and means the whole group.
  const int major = c.nClassType / 100, minor = c.nClassType - 100 * major;
  if (p.iLibState <= 0 || L::Check(c.lAdminCode, 1) <= 0 || Stopped(p.iStopFlag)) return 0;
  // A keyword needs the names, and without pDataBuf they are not in memory, so the mesh-by-mesh
  // search takes over. lCurAdmin is cleared after it returns, not before, because the record
  // builder takes the city code from it.
  if (system && key.len > 0 && p.pDataBuf == nullptr) {
    const int r = KQPF_MIN_SearchSubClass(c, cb);
    p.lCurAdmin = 0;
    return r;
  }
  int n = 0;
  if (major >= 0 && major <= 17) {
    for (const MeshScope& m : AreaMeshes(p)) {
      // Skips meshes whose count for this class is zero before any of their places are walked.
      if (major > 0 && m.w[pfmt::kMwClass1 + major - 1] <= 0) continue;
      if (!ClassMesh<L>(m, key, c.nClassType, major, minor, &n)) break;
    }
  }
  int result = 0;
  if (n > 0 && !Stopped(p.iStopFlag))
    result = Deliver(n, key.len > 0 && major > 0, L::Build, cb, p.iStopFlag);
  // Remembered even when nothing was found, but not when the request was turned down above.
  p.siPrevClass = c.nClassType;
  p.siPrevSearchType = c.nSearchType;
  return result;
}

// ---- telephone ----

// Walks one mesh's telephone numbers; false when the search ends. `cap` > 0 ends it once the
// matches exceed it (small-memory mode), checked after each class group.
template <class L>
bool TelMesh(const MeshScope& m, const char* key, int kl, Collector& col, int32_t cap) {
  auto& p = L::P();
  const int64_t count = m.w[pfmt::kMwCount];
  // Counts the numbers first so that the mesh's telephone block can be read in one go. Only places
  // with the telephone bit have an entry in it.
  int64_t tels = 0;
  for (int64_t q = 0; q < count && m.rec0 + q < m.limit; ++q)
    tels += (p.pusIndex[m.rec0 + q] & pfmt::kIwTelBit) ? 1 : 0;
  std::vector<unsigned char> nums(static_cast<size_t>(4 * tels));
  // If there are no numbers or the read fails, the walk still runs but matches nothing.
  const bool have =
      tels > 0 && m.w[pfmt::kMwTelOff] >= 0 &&
      ReadAt(p.fpPdtFile, static_cast<uint32_t>(m.w[pfmt::kMwTelOff]), nums.data(), nums.size());
  int64_t ends[17];
  GroupEnds(m.w, ends);
  int g = 0;
  auto ended = [&] { return col.full || Stopped(p.iStopFlag) || (cap > 0 && col.matches > cap); };
  int64_t off = m.name0, t = 0;
  for (int64_t q = 0; q < count && m.rec0 + q < m.limit; ++q) {
    const int64_t rec = m.rec0 + q;
    const uint16_t w = p.pusIndex[rec];
    const int64_t here = off;
    off += 2 * (w & pfmt::kIwNameMask);
    if ((w & pfmt::kIwTelBit) != 0 && have) {
      const uint32_t number = kqnav::DecodeU32(&nums[static_cast<size_t>(4 * t)]);
      if (PassesDistrict(p, w)) {
        char digits[16];
        // A 32-bit number has at most 10 digits, so it fits with its terminator. It is printed
        // without leading zeros, so a key beginning with 0 can't match at the front.
        const int dl = std::snprintf(digits, sizeof digits, "%u", number);
        int32_t pos = 0, matched = 0;
        // Digits are matched like letters, so the key may lie anywhere in the number: 55 in
        // 5551234 scores 2000 - 7 = 1993.
        const int score = KQPF_KeySpellMatch(digits, dl, key, kl, &pos, &matched);
        if (score > 0 && !col.Add(score, static_cast<int32_t>(rec), static_cast<int32_t>(here), dl))
          return false;
      }
    }
    // Counts places of other districts as well; otherwise later places would be given the wrong
    // numbers.
    if ((w & pfmt::kIwTelBit) != 0) ++t;
    // Moves past the groups that end here. The end conditions are tested at a group's last place,
    // so a search over its cap still finishes the group. Empty groups before the first place are
    // passed without a test.
    while (g < 17 && q + 1 >= ends[g]) {
      if (q + 1 == ends[g] && ended()) return false;
      ++g;
    }
  }
  return !ended();
}

// The typed digits, refused when empty or longer than the buffer.
int TelKey(const char* sz, char* key) {
  // Copies without a terminator; the caller's buffer must hold kTelLetters bytes and the returned
  // length goes with it.
  if (sz == nullptr) return 0;
  const size_t n = strnlen(sz, kTelLetters + 1);
  if (n == 0 || n > kTelLetters) return 0;
  std::memcpy(key, sz, n);
  return static_cast<int>(n);
}

template <class L>
int Telno(SEARCHCONDITION c, PoiSearchCallbackFn cb) {
  auto& p = L::P();
  char key[kTelLetters];
  const int kl = TelKey(c.szKeyWord, key);
  if (kl == 0 || p.iLibState <= 0 || L::Check(c.lAdminCode, 1) <= 0 || Stopped(p.iStopFlag))
    return 0;
  Collector col;
  col.keyLen = kl;
  // Cap 0 sets no limit on matches. After a break, what has been collected is still delivered.
  for (const MeshScope& m : AreaMeshes(p)) {
    if (!TelMesh<L>(m, key, kl, col, 0)) break;
  }
  const int delivered = Deliver(col, L::Build, cb, p.iStopFlag);
  p.siPrevSearchType = c.nSearchType;
  // Falls back to the number of matches when nothing was delivered.
  return delivered > 0 ? delivered : col.matches;
}

// ---- address ----

// Chinese numerals 0..9, then the full-width digits 0..9 (GBK, lead byte low).
constexpr uint16_t kNumerals[20] = {0xE3C1, 0xBBD2, 0xFEB6, 0xFDC8, 0xC4CB, 0xE5CE, 0xF9C1,
                                    0xDFC6, 0xCBB0, 0xC5BE, 0xB0A3, 0xB1A3, 0xB2A3, 0xB3A3,
                                    0xB4A3, 0xB5A3, 0xB6A3, 0xB7A3, 0xB8A3, 0xB9A3};

// The keyword in up to three forms, as character numbers: as typed, with Chinese numerals turned
// into full-width digits, and the reverse. The has flags tell which numerals were typed, the Ok
// flags which converted forms can be used.
struct AddrKey {
  Key key;
  int digits = 0;  // ASCII digits among initials
  bool hasChinese = false, hasFull = false;
  uint16_t idx[kKeyBytes / 2] = {}, fullIdx[kKeyBytes / 2] = {}, chineseIdx[kKeyBytes / 2] = {};
  bool fullOk = false, chineseOk = false;
};

template <class L>
int AddrScore(const AddrKey& k, const uint16_t* units, int alen, int* decoded) {
  int32_t pos = 0, matched = 0;
  // Initials containing digits are compared with the AddrSpell form of the address, others with
  // the Spell form.
  if (k.key.initials) {
    char a[kUnits];
    const int an =
        k.digits > 0 ? L::AddrSpell(units, alen, a, kUnits) : L::Spell(units, alen, a, kUnits);
    *decoded = an;
    return KQPF_KeySpellMatch(a, an, k.key.letters, k.key.len, &pos, &matched);
  }
  uint16_t a[kUnits];
  const int an = L::TxtIdx(units, alen, a, kUnits);
  *decoded = an;
  const int n = k.key.len;
  // The typed form goes first; a form with swapped numerals is tried only while the score is 0,
  // and only if the key holds numerals to swap.
  int s = KQPF_KeyWordMatch(a, an, k.idx, n, &pos, &matched);
  if (s == 0 && k.hasFull && k.chineseOk)
    s = KQPF_KeyWordMatch(a, an, k.chineseIdx, n, &pos, &matched);
  if (s == 0 && k.hasChinese && k.fullOk)
    s = KQPF_KeyWordMatch(a, an, k.fullIdx, n, &pos, &matched);
  // Near match: all but the last character was found, in a key of at least 4. Matching stops at
  // the first missing character, so matched == n - 1 means just the last one failed. matched comes
  // from the comparison run last.
  if (s == 0 && matched == n - 1 && n - 1 > 2) s = 64;
  return s;
}

// Walks one mesh's addresses; false when the search ends.
template <class L>
bool AddrMesh(const MeshScope& m, const AddrKey& k, Collector& col) {
  auto& p = L::P();
  const int64_t count = m.w[pfmt::kMwCount];
  // Adds up the address lengths so that the block can be read at once. Addresses lie back to back
  // in place order, so a place's address is found by summing those before it.
  int64_t total = 0;
  for (int64_t q = 0; q < count && m.rec0 + q < m.limit; ++q)
    total += (p.pusIndex[m.rec0 + q] >> pfmt::kIwAddrShift) & 0x1F;
  std::vector<uint16_t> block(static_cast<size_t>(total));
  const bool have = total > 0 && m.w[pfmt::kMwAddrOff] >= 0 &&
                    ReadAt(p.fpPdtFile, static_cast<uint32_t>(m.w[pfmt::kMwAddrOff]), block.data(),
                           2 * block.size());
  int64_t off = m.name0, at = 0;
  for (int64_t q = 0; q < count && m.rec0 + q < m.limit; ++q) {
    const int64_t rec = m.rec0 + q;
    const uint16_t w = p.pusIndex[rec];
    const int64_t here = off;
    off += 2 * (w & pfmt::kIwNameMask);
    const int alen = (w >> pfmt::kIwAddrShift) & 0x1F;
    // Such a place takes no room in the block, so at stays; its name length has already been added
    // to off.
    if (alen == 0) continue;
    const uint16_t* units = block.data() + at;
    // Must move on before the district test, or the addresses after a filtered place would be
    // misread.
    at += alen;
    if (have && PassesDistrict(p, w)) {
      int an = 0;
      // The address length counts twice, once in the match score and once in the value stored: a
      // full match in a 10-character address scores 1990 and is stored as 1980. Short addresses
      // thus rank higher.
      const int score = AddrScore<L>(k, units, alen, &an);
      if (score > 0 &&
          !col.Add(score - an, static_cast<int32_t>(rec), static_cast<int32_t>(here), an))
        return false;
    }
    if (Stopped(p.iStopFlag)) return false;
  }
  return true;
}

// Prepares the keyword forms; false when the keyword is refused or empty.
bool ReadAddrKey(const char* sz, bool initials, AddrKey* k) {
  // Unlike the class search, an address search needs a keyword, so an empty one is turned down
  // too.
  k->key = ReadKey(sz, initials);
  if (k->key.refused || k->key.len <= 0) return false;
  if (initials) {
    for (int i = 0; i < k->key.len; ++i)
      k->digits += k->key.letters[i] >= '0' && k->key.letters[i] <= '9' ? 1 : 0;
  }
  return true;
}

// Converts the text forms to character numbers; false unless the keyword itself converts whole.
template <class L>
bool ConvertAddrKey(AddrKey* k) {
  if (k->key.initials) return true;
  const int n = k->key.len;
  uint16_t full[kKeyBytes / 2], chinese[kKeyBytes / 2];
  for (int i = 0; i < n; ++i) {
    const uint16_t ch = k->key.chars[i];
    full[i] = chinese[i] = ch;
    // The two halves of the table are 10 apart, so entry 3 becomes entry 13 in full, and entry 13
    // becomes entry 3 in chinese. Other characters stay the same in both.
    for (int t = 0; t < 20; ++t) {
      if (kNumerals[t] != ch) continue;
      if (t < 10) {
        k->hasChinese = true;
        full[i] = kNumerals[t + 10];
      } else {
        k->hasFull = true;
        chinese[i] = kNumerals[t - 10];
      }
      break;
    }
  }
  // A typed character without a number ends the search. If a swapped form fails to convert, that
  // form alone is left out.
  if (L::IndexByTxt(k->key.chars, n, k->idx) != n) return false;
  k->fullOk = L::IndexByTxt(full, n, k->fullIdx) == n;
  k->chineseOk = L::IndexByTxt(chinese, n, k->chineseIdx) == n;
  return true;
}

template <class L>
int Address(SEARCHCONDITION c, PoiSearchCallbackFn cb) {
  auto& p = L::P();
  AddrKey k;
  if (!ReadAddrKey(c.szKeyWord, c.lRoadId == 2, &k)) return 0;
  if (p.iLibState <= 0 || L::Check(c.lAdminCode, 1) <= 0 || Stopped(p.iStopFlag)) return 0;
  if (!ConvertAddrKey<L>(&k)) return 0;
  Collector col;
  col.keyLen = k.key.len;
  for (const MeshScope& m : AreaMeshes(p)) {
    if (!AddrMesh<L>(m, k, col)) break;
  }
  // The result of Deliver is not used: the caller gets the number of matches, even if fewer were
  // delivered.
  Deliver(col, L::Build, cb, p.iStopFlag);
  p.siPrevSearchType = c.nSearchType;
  return col.matches;
}

}  // namespace
}  // namespace kqnav::poi

using namespace kqnav::poi;

int KQPF_SearchSubClass(SEARCHCONDITION c, PoiSearchCallbackFn cb) {
  // The flag lets a keyword search move to the mesh-by-mesh version when no names are in memory.
  return SubClass<SysLib>(c, cb, true);
}
int PUSER_SearchSubClass(SEARCHCONDITION c, PoiSearchCallbackFn cb) {
  return SubClass<UserLib>(c, cb, false);
}
int KQPF_SearchTelno(SEARCHCONDITION c, PoiSearchCallbackFn cb) { return Telno<SysLib>(c, cb); }
int PUSER_SearchTelno(SEARCHCONDITION c, PoiSearchCallbackFn cb) { return Telno<UserLib>(c, cb); }
int KQPF_SearchAddress(SEARCHCONDITION c, PoiSearchCallbackFn cb) { return Address<SysLib>(c, cb); }
int PUSER_SearchAddress(SEARCHCONDITION c, PoiSearchCallbackFn cb) {
  return Address<UserLib>(c, cb);
}

int KQPF_MIN_SearchSubClass(SEARCHCONDITION c, PoiSearchCallbackFn cb) {
  POIPARAMS& p = g_stPoiParams;
  const Key key = ReadKey(c.szKeyWord, c.lRoadId == 2);
  if (key.refused) return 0;
  const int major = c.nClassType / 100, minor = c.nClassType - 100 * major;
  if (p.iLibState <= 0 || KQPF_CheckAdminCode(c.lAdminCode, 3) <= 0 || Stopped(p.iStopFlag))
    return 0;
  if (major < 0 || major > 17) return 0;
  int total = 0;
  // Each mesh is searched and delivered before the next, and meshes without places of the wanted
  // major class are turned down by the first function.
  EachMesh(
      c.lAdminCode,
      [&](const int32_t* w) { return major == 0 || w[pfmt::kMwClass1 + major - 1] > 0; },
      [&](const MeshScope& m) {
        // Starts from 0 for each mesh because KQPF_GetMeshPoiByOff reads the entries against the
        // mesh now loaded; entries of an earlier mesh would name wrong places.
        int n = 0;
        ClassMesh<SysLib>(m, key, c.nClassType, major, minor, &n);
        total += n;
        if (n > 0 && !Stopped(p.iStopFlag))
          Deliver(n, key.len > 0 && major > 0, KQPF_GetMeshPoiByOff, cb, p.iStopFlag);
        // The limit is tested between meshes, so the one that crosses it is still delivered: 300
        // and then 250 entries make 550, and no third mesh is searched.
        return total <= 511 && !Stopped(p.iStopFlag);
      });
  p.siPrevClass = c.nClassType;
  p.siPrevSearchType = c.nSearchType;
  return total;
}

int KQPF_MIN_SearchTelno(SEARCHCONDITION c, PoiSearchCallbackFn cb) {
  POIPARAMS& p = g_stPoiParams;
  // Must hold as many bytes as TelKey may copy, which is kTelLetters.
  char key[32];
  const int kl = TelKey(c.szKeyWord, key);
  if (kl == 0 || p.iLibState <= 0 || KQPF_CheckAdminCode(c.lAdminCode, 3) <= 0 ||
      Stopped(p.iStopFlag))
    return 0;
  Collector col;
  col.keyLen = kl;
  EachMesh(
      c.lAdminCode, [](const int32_t*) { return true; },
      [&](const MeshScope& m) {
        col.NewBatch();
        // The result is kept until after the delivery, so matches found before the walk ended
        // still reach the callback.
        const bool go = TelMesh<SysLib>(m, key, kl, col, 1023);
        Deliver(col, KQPF_GetMeshPoiByOff, cb, p.iStopFlag);
        return go && col.matches <= 1023 && !Stopped(p.iStopFlag);
      });
  p.siPrevSearchType = c.nSearchType;
  return col.matches;
}

int KQPF_MIN_SearchAddress(SEARCHCONDITION c, PoiSearchCallbackFn cb) {
  POIPARAMS& p = g_stPoiParams;
  AddrKey k;
  if (!ReadAddrKey(c.szKeyWord, c.lRoadId == 2, &k)) return 0;
  if (p.iLibState <= 0 || KQPF_CheckAdminCode(c.lAdminCode, 3) <= 0 || Stopped(p.iStopFlag))
    return 0;
  if (!ConvertAddrKey<SysLib>(&k)) return 0;
  Collector col;
  col.keyLen = k.key.len;
  EachMesh(
      c.lAdminCode, [](const int32_t*) { return true; },
      [&](const MeshScope& m) {
        col.NewBatch();
        // The result is ignored on purpose of the test below: a mesh that ended early doesn't end
        // the search, only the stop flag does.
        AddrMesh<SysLib>(m, k, col);
        Deliver(col, KQPF_GetMeshPoiByOff, cb, p.iStopFlag);
        return !Stopped(p.iStopFlag);
      });
  p.siPrevSearchType = c.nSearchType;
  return col.matches;
}
