// Reading the keyword index allpoi.idx of the current city: directory entries and posting lists
// checked against the file size, the class and district filters, the initials letters and the
// walk over their letter pairs. Shared by the index searches and predictive words.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "le_codec.h"
#include "poi_file_format.h"
#include "poi_idx_format.h"
#include "poi_io.h"
#include "poi_params.h"
#include "poi_search.h"

namespace kqnav::poi::idx {

namespace ix = kqnav::poiidx;
namespace pf = kqnav::poifmt;

constexpr int kMaxKeyChars = 64;     // keyword characters and initials letters
constexpr int kOneLetterCap = 2048;  // entries read by the single-letter initials search

// Places addressable through the loaded index words.
inline int64_t IndexedPlaces(const POIPARAMS& p) {
  if (p.pusIndex == nullptr) return 0;
  const int64_t n = p.stAreaHead.iPoiCount;
  return n < p.iIndexCap ? (n < 0 ? 0 : n) : p.iIndexCap;
}

// Reads `count` u32 entries at `off`, both checked against the file size first.
inline bool ReadList(FILE* fp, int64_t size, int64_t off, int64_t count,
                     std::vector<uint32_t>& out) {
  out.clear();
  if (count <= 0 || off < 0 || count > size / 4 || off > size - 4 * count) return false;
  std::vector<unsigned char> raw(static_cast<size_t>(4 * count));
  if (!ReadAt(fp, static_cast<uint64_t>(off), raw.data(), raw.size())) return false;
  out.resize(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) out[static_cast<size_t>(i)] = DecodeU32(raw.data() + 4 * i);
  return true;
}

// The next-unit list after a posting list of `count` entries at `off`.
inline bool ReadNextUnits(FILE* fp, int64_t size, int64_t off, int64_t count,
                          std::vector<uint16_t>& out) {
  out.clear();
  if (count <= 0 || off < 0 || count > size / 6 || off > size - 6 * count) return false;
  std::vector<unsigned char> raw(static_cast<size_t>(2 * count));
  if (!ReadAt(fp, static_cast<uint64_t>(off + 4 * count), raw.data(), raw.size())) return false;
  out.resize(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) out[static_cast<size_t>(i)] = DecodeU16(raw.data() + 2 * i);
  return true;
}

// Directory entry: posting count and offset.
inline bool ReadEntry(FILE* fp, int64_t size, int64_t at, int32_t* count, int32_t* off) {
  unsigned char b[8];
  if (at < 0 || at > size - 8 || !ReadAt(fp, static_cast<uint64_t>(at), b, 8)) return false;
  *count = DecodeI32(b);
  *off = DecodeI32(b + 4);
  return true;
}

inline bool InDistrict(const POIPARAMS& p, uint32_t place) {
  return p.iCurDistrict == 0 ||
         ((p.pusIndex[place] >> pf::kIwDistrictShift) & 0x1F) == p.iCurDistrict;
}

inline bool Passes(const POIPARAMS& p, uint32_t place, int major) {
  if (place >= IndexedPlaces(p)) return false;
  if (major >= 1 && major <= 17 && KQPF_IDX_FilterClass(static_cast<int>(place), major) == 0)
    return false;
  return InDistrict(p, place);
}

// Keeps the entries whose place exists and passes the class and district filters: closed up, or
// with the others set to kNoEntry so that the list stays aligned with its next units. Returns the
// entries kept.
inline size_t Filter(const POIPARAMS& p, std::vector<uint32_t>& list, uint32_t mask, int major,
                     bool closeUp = true) {
  size_t k = 0;
  for (uint32_t& e : list) {
    const bool keep = e != ix::kNoEntry && Passes(p, e & mask, major);
    if (closeUp) {
      if (keep) list[k++] = e;
    } else {
      if (keep)
        ++k;
      else
        e = ix::kNoEntry;
    }
  }
  if (closeUp) list.resize(k);
  return k;
}

inline int NameLen(const POIPARAMS& p, uint32_t place) {
  return p.pusIndex[place] & pf::kIwNameMask;
}

// Directory entry of index term `t` of the directory at `dir`.
inline bool TermEntry(const POIPARAMS& p, int64_t size, int64_t dir, int64_t t, int32_t* count,
                      int32_t* off) {
  *count = *off = 0;
  return t >= 0 &&
         ReadEntry(p.fpKeyIdxFile, size, dir + int64_t{ix::kDirEntrySize} * t, count, off);
}

// Posting list of index term `t`, filtered; false when it has none or nothing passes.
inline bool TermList(const POIPARAMS& p, int64_t size, int64_t dir, int64_t t, int major,
                     std::vector<uint32_t>& out, bool closeUp = true, int32_t* at = nullptr) {
  int32_t count = 0, off = 0;
  out.clear();
  if (!TermEntry(p, size, dir, t, &count, &off) || count <= 0) return false;
  if (!ReadList(p.fpKeyIdxFile, size, off, count, out)) return false;
  if (at != nullptr) *at = off;
  return Filter(p, out, ix::kKwPlaceMask, major, closeUp) > 0;
}

// Initials letters of a keyword, raised to upper case; 0 letters when anything but letters is
// typed, -1 when the keyword is longer than the buffer.
inline int SpellLetters(const char* sz, char* letters) {
  if (sz == nullptr) return 0;
  const size_t raw = strnlen(sz, kMaxKeyChars + 1);
  if (raw > kMaxKeyChars) return -1;
  int n = KQPF_ConvToAscii(letters, sz, static_cast<int>(raw));
  if (n < 0 || n > kMaxKeyChars) return 0;
  for (int i = 0; i < n; ++i) {
    char& ch = letters[i];
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (ch < 'A' || ch > 'Z') return 0;
  }
  return n;
}

// Initials table entry of the letter pair l1 l2 of the table at `table`.
inline bool PairEntry(const POIPARAMS& p, int64_t size, int64_t table, char l1, char l2,
                      int32_t* count, int32_t* off) {
  return ReadEntry(p.fpKeyIdxFile, size,
                   table + int64_t{ix::kSpellBlockSize} * (l1 - 'A') + 8 * (l2 - 'A' + 1), count,
                   off);
}

// Walks the letter pairs of two or more letters (steps of two, the last pair of an odd count
// overlapping by one) and leaves in `cur` the entries of the last pair that continue the earlier
// ones in place and position. False when the first pair has no list.
inline bool WalkPairs(const POIPARAMS& p, int64_t size, int64_t table, const char* letters, int n,
                      int major, std::vector<uint32_t>& cur) {
  cur.clear();
  std::vector<uint32_t> nw;
  bool first = true;
  for (int pos = 0; pos < n;) {
    const bool last = pos == n - 1;
    const char l1 = last ? letters[pos - 1] : letters[pos],
               l2 = last ? letters[pos] : letters[pos + 1];
    const uint32_t step = last ? 1 : 2;
    int32_t count = 0, off = 0;
    if (!PairEntry(p, size, table, l1, l2, &count, &off) || count <= 0 ||
        !ReadList(p.fpKeyIdxFile, size, off, count, nw)) {
      cur.clear();
      return !first;
    }
    Filter(p, nw, ix::kSpPlaceMask, major);
    if (first) {
      cur.swap(nw);
      first = false;
    } else {
      size_t k = 0, j = 0;
      for (uint32_t e : nw) {
        const uint32_t pn = ix::SpPlace(e), qn = ix::SpPos(e);
        while (j < cur.size() && pn >= ix::SpPlace(cur[j])) {
          if (pn == ix::SpPlace(cur[j])) {
            const uint32_t qc = ix::SpPos(cur[j]);
            if (qn <= qc) break;
            if (qn == qc + step) {
              cur[k++] = e;
            } else if (qn < qc + step) {
              break;
            }
          }
          ++j;
        }
      }
      cur.resize(k);
    }
    if (cur.empty()) break;
    pos += last ? 1 : 2;
  }
  return true;
}

}  // namespace kqnav::poi::idx

namespace kqnav::poi {
// Predictive list of the system library: compacts the non-zero character counters, sorts them by
// count, hands out at most 512 and stores the total.
void HandOutCounters(POIPARAMS& p, int total);
// Caches a keyword request: type, class, length and the GBK text (the rest zeroed).
void CacheKeyword(POIPARAMS& p, TARVISHCONDITION c, const char* key, int n);
// True when the typed keyword of n characters equals the cached one.
bool SameKeyword(const POIPARAMS& p, const char* key, int n);
}  // namespace kqnav::poi
