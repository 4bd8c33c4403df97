// Data roots, the path separator and the small platform services every module uses.
#pragma once
#include <limits.h>

#include <cstddef>
#include <cstdint>

#include "kq/export.h"

// Every engine path lives in a buffer of this size: any path the system accepts, with the
// terminator. Roots come from the caller, so their length is the caller's; a path that does not
// fit is refused, never cut.
constexpr std::size_t KQ_MAX_PATH = PATH_MAX;

// Roots as given to the start-up; each ends with the separator (the engine never adds one).
extern char g_szMapDataPath[KQ_MAX_PATH];
extern char g_szPOIDataPath[KQ_MAX_PATH];
extern char g_szUserDataPath[KQ_MAX_PATH];
// Copy of the map root read by the map data checks.
extern char g_pPubDir[KQ_MAX_PATH];
// Separator used to build every path ('/' or '\').
extern char g_chSlash;

enum KQDATAPATHKIND { KQ_PATH_MAP = 0, KQ_PATH_POI = 1, KQ_PATH_USER = 2 };

extern "C" {
// Root buffer of a kind (KQDATAPATHKIND); null for any other kind.
KQ_EXPORT char* PUB_GetDataPath(int kind);
// First '/' or '\' of the text, scanning from the start; '/' when it holds neither.
KQ_EXPORT char PUB_GetSlash(const char* path);
// Creates one directory level: 0 created, -1 failed.
KQ_EXPORT int PUB_CreateDirectory(const char* path);
// Renames a file: 1 renamed, 0 failed.
KQ_EXPORT int PUB_FileRename(const char* oldPath, const char* newPath);
// zlib uncompress of one block; the zlib result code (0 success).
KQ_EXPORT int PUB_uncompress(unsigned char* dest, unsigned long* destLen, const unsigned char* src,
                             unsigned long srcLen);
}

namespace kqnav {

// snprintf into a path buffer; false (and an empty buffer) when the result does not fit.
bool FormatPath(char* buf, std::size_t cap, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

template <std::size_t N>
inline bool CopyRoot(char (&dst)[N], const char* src) {
  if (src == nullptr) return false;
  std::size_t n = 0;
  while (n < N && src[n] != '\0') ++n;
  if (n >= N) return false;  // does not fit with its terminator
  for (std::size_t i = 0; i < n; ++i) dst[i] = src[i];
  dst[n] = '\0';
  return true;
}

}  // namespace kqnav
