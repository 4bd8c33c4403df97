// Guide-data access: the index of a search result's roads, the route-network record loader and
// the up-level block loader. Offsets in the guide index are stored plus g_lDataoff.
#include <zlib.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "guide_errors.h"
#include "guide_format.h"
#include "guide_route.h"
#include "kq/user_file.h"
#include "pub_error.h"
#include "pub_path.h"
#include "search/route_search.h"
#include "version_check.h"

namespace {

using namespace kqroute::guidefmt;

// Bounds of the work one search result can cause.
constexpr size_t kMaxChainElements = 1000000;
// Counts roads after the runs are expanded, so a short chain of very long runs is bounded too.
constexpr size_t kMaxIndexEntries = 2000000;
// The run length is later narrowed to the int16_t nRunLen, and 0x7FFF is the largest value that
// survives the cast.
constexpr int32_t kMaxRunLength = 0x7FFF;

// Returns a stream the caller must close, or null. When a size is asked for, the stream is left at
// its end, so a reader has to seek first, as ReadAt does.
FILE* OpenGuideFile(const MeshDataObject* o, const char* dir, const char* name, long* size) {
  char path[KQ_MAX_PATH];
  if (!kqnav::FormatPath(path, sizeof path, "%s%s%c%s", o->szPath, dir, g_chSlash, name))
    return nullptr;
  FILE* f = kq::userfile::OpenReadStream(path);
  if (f == nullptr) return nullptr;
  if (size != nullptr) {
    if (std::fseek(f, 0, SEEK_END) != 0 || (*size = std::ftell(f)) < 0) {
      std::fclose(f);
      return nullptr;
    }
  }
  return f;
}

bool ReadAt(FILE* f, long off, void* buf, size_t n) {
  return std::fseek(f, off, SEEK_SET) == 0 && std::fread(buf, 1, n, f) == n;
}

// The stored word of road `number`, if the index holds it.
bool IndexWord(FILE* f, long idxSize, uint32_t number, uint32_t* word) {
  // Worked out in 64 bits, so a large road number gives an offset past idxSize and is refused
  // instead of wrapping round to a valid one.
  const long long at = kIdxWordBase + 4LL * number;
  if (at + 4 > idxSize) return false;
  uint8_t b[4];
  if (!ReadAt(f, static_cast<long>(at), b, 4)) return false;
  *word = Reader(b, 4).U32();
  return true;
}

}  // namespace

int DATA_CreateMeshDataObject(const char* mapPath, MeshDataObject** object) {
  if (object == nullptr) return 0;
  *object = nullptr;
  // Zeroed memory leaves both stream pointers null, which is how the loaders know that they must
  // open the file on first use.
  auto* o = static_cast<MeshDataObject*>(std::calloc(1, sizeof(MeshDataObject)));
  if (o == nullptr) return 0;
  o->pBuf = static_cast<uint8_t*>(std::malloc(kGuideRecordBufSize));
  if (o->pBuf == nullptr) {
    std::free(o);
    return 0;
  }
  if (mapPath != nullptr) std::snprintf(o->szPath, sizeof o->szPath, "%s", mapPath);
  *object = o;
  return 1;
}

void DATA_DestroyMeshDataObject(MeshDataObject* o) {
  if (o == nullptr) return;
  if (o->pIdxFp != nullptr) std::fclose(o->pIdxFp);
  if (o->pDataFp != nullptr) std::fclose(o->pDataFp);
  std::free(o->pBuf);
  std::free(o->pGuideBlock);
  std::free(o->pGeomBlock);
  std::free(o);
}

// Turns a chain of runs into one entry per road, in travel order, and returns the number of
// entries. On success the caller owns *out, which comes from calloc. A road whose record can't be
// located still gets an entry, so positions keep matching the route.
int DATA_GetGuideRoadIndexEx2(MeshDataObject* o, const RouteLinkNode* chain,
                              GuideRoadIndexEntry** out) {
  if (out != nullptr) *out = nullptr;
  if (o == nullptr || out == nullptr) return 0;
  long idxSize = 0;
  if (o->pIdxFp == nullptr) {
    o->pIdxFp = OpenGuideFile(o, "idx", "guideidx0.dat", &idxSize);
    if (o->pIdxFp == nullptr) {
      kqnav::SetError(kqnav::kErrGuideOpenFailed);
      return 0;
    }
  } else if (std::fseek(o->pIdxFp, 0, SEEK_END) != 0 || (idxSize = std::ftell(o->pIdxFp)) < 0) {
    return 0;
  }
  // Count the roads first: the whole result, bounded.
  size_t total = 0, elements = 0;
  for (const RouteLinkNode* n = chain; n != nullptr; n = n->pNext) {
    if (++elements > kMaxChainElements || n->lFurther < 0 || n->lFurther > kMaxRunLength) return 0;
    // lFurther counts the roads after the first, so a run of one road stores 0.
    total += static_cast<size_t>(n->lFurther) + 1;
    if (total > kMaxIndexEntries) return 0;
  }
  if (total == 0) return 0;
  auto* e = static_cast<GuideRoadIndexEntry*>(std::calloc(total, sizeof(GuideRoadIndexEntry)));
  if (e == nullptr) return 0;
  size_t k = 0;
  for (const RouteLinkNode* n = chain; n != nullptr; n = n->pNext) {
    // For example, ulCode 0x321 with lFurther 2 gives first 50 and reverse 1, so the entries are
    // numbered 52, 51, 50 and their nRunLen values are 2, 0, 0.
    const uint32_t first = n->ulCode >> 4;
    const auto further = static_cast<uint32_t>(n->lFurther);
    const uint8_t reverse = n->ulCode & 1;
    for (uint32_t j = 0; j <= further; ++j, ++k) {
      GuideRoadIndexEntry& x = e[k];
      const uint32_t number = reverse ? first + further - j : first + j;
      x.lGuideNo = static_cast<int32_t>(number);
      x.nRunLen = static_cast<int16_t>(j == 0 ? further : 0);
      x.cReverse = reverse;
      std::memcpy(x.szDir, "china", 6);
      // Set before the index reads, so that each early continue below leaves a size that
      // DATA_GetGuideMeshData2 refuses.
      x.lSize = -1;
      uint32_t w = 0, w2 = 0;
      if (!IndexWord(o->pIdxFp, idxSize, number, &w)) continue;
      x.cNoManeuver = w & 1;
      if (!IndexWord(o->pIdxFp, idxSize, number + 1, &w2)) continue;
      // A record ends where the next road's record begins. Bit 0 is the cNoManeuver flag and is
      // shifted out: words 2001 and 2100 give 1000 and 1050 before g_lDataoff is taken off, hence
      // a size of 50.
      const int64_t off = static_cast<int64_t>(w >> 1) - g_lDataoff;
      const int64_t end = static_cast<int64_t>(w2 >> 1) - g_lDataoff;
      // A record before the data, running backwards or larger than the record buffer is unreadable.
      if (off < 0 || end <= off || end - off > kGuideRecordBufSize || end > INT32_MAX) continue;
      x.lOffset = static_cast<int32_t>(off);
      x.lSize = static_cast<int32_t>(end - off);
    }
  }
  *out = e;
  return static_cast<int>(total);
}

int DATA_GetGuideMeshData2(MeshDataObject* o, const GuideRoadIndexEntry* entry) {
  if (o == nullptr || entry == nullptr) return 0;
  // Cleared before anything can fail, so a failed load doesn't leave the previous record to be
  // decoded as this road's.
  o->lBufLen = 0;
  if (o->pDataFp == nullptr) {
    o->pDataFp = OpenGuideFile(o, "china", "guide0.dat", &o->lDataSize);
    if (o->pDataFp == nullptr) {
      kqnav::SetError(kqnav::kErrGuideOpenFailed);
      return 0;
    }
  }
  if (entry->lSize <= 0 || entry->lSize > kGuideRecordBufSize || entry->lOffset < 0 ||
      static_cast<int64_t>(entry->lOffset) + entry->lSize > o->lDataSize)
    return 0;
  if (!ReadAt(o->pDataFp, entry->lOffset, o->pBuf, static_cast<size_t>(entry->lSize))) return 0;
  o->lBufLen = entry->lSize;
  return 1;
}

int DATA_GetUpRoadGuideData(MeshDataObject* o, const GuideRoadIndexEntry* entry, int level) {
  if (o == nullptr || entry == nullptr || level < 1 || level > 7 || entry->lOffset < 0) return 0;
  o->lBufLen = 0;
  char name[32];
  std::snprintf(name, sizeof name, "guide%d.dat", level);
  // One byte longer than szDir, so the name is terminated even when szDir is completely filled.
  char dir[sizeof entry->szDir + 1] = {};
  std::memcpy(dir, entry->szDir, sizeof entry->szDir);
  if (std::strchr(dir, '/') != nullptr || std::strchr(dir, '\\') != nullptr ||
      std::strstr(dir, "..") != nullptr)
    return 0;
  long size = 0;
  FILE* f = OpenGuideFile(o, dir, name, &size);
  if (f == nullptr) {
    kqnav::SetError(kqnav::kErrGuideOpenFailed);
    return 0;
  }
  int result = 0;
  uint8_t head[8];
  if (static_cast<int64_t>(entry->lOffset) + 8 <= size && ReadAt(f, entry->lOffset, head, 8)) {
    Reader r(head, 8);
    const uint32_t clen = r.U32(), isize = r.U32();
    // The block starts with its compressed and its inflated length. Both are bounded before the
    // vector is allocated or pBuf is written.
    if (clen > 0 && clen < kGuideRecordBufSize + 1 && isize > 0 && isize <= kGuideRecordBufSize &&
        static_cast<int64_t>(entry->lOffset) + 8 + clen <= size) {
      std::vector<uint8_t> z(clen);
      // Holds the capacity of pBuf on entry to uncompress and the produced length afterwards,
      // which must equal the length stored in the block.
      uLongf dest = kGuideRecordBufSize;
      if (std::fread(z.data(), 1, clen, f) == clen &&
          uncompress(o->pBuf, &dest, z.data(), clen) == Z_OK && dest == isize) {
        o->lBufLen = static_cast<int32_t>(isize);
        result = 1;
      }
    }
  }
  std::fclose(f);
  return result;
}

// The older layout has no file that maps a road number to its mesh and record: no entries.
int DATA_GetGuideRoadIndex(MeshDataObject* /*object*/, const int32_t* /*chain*/,
                           GuideRoadIndexEntry** out) {
  if (out != nullptr) *out = nullptr;
  return 0;
}

int DATA_GetGuideMeshData(MeshDataObject* /*object*/, const GuideRoadIndexEntry* /*entry*/) {
  return 0;
}
