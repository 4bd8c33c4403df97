/*
 * Holds the root path buffers and the slash character, and wraps a few file, zlib and formatting
 * calls. PUB_GetDataPath returns pointers into the live buffers, so a later start-up changes what
 * its callers see. Success values differ: 0 for creating a directory or decompressing, 1 for a
 * rename, true for formatting.
 */
#include "pub_path.h"

#include <sys/stat.h>
#include <zlib.h>

#include <cstdarg>
#include <cstdio>

char g_szMapDataPath[KQ_MAX_PATH];
char g_szPOIDataPath[KQ_MAX_PATH];
char g_szUserDataPath[KQ_MAX_PATH];
char g_pPubDir[KQ_MAX_PATH];
char g_chSlash = 0;

char* PUB_GetDataPath(int kind) {
  switch (kind) {
    case KQ_PATH_MAP:
      return g_szMapDataPath;
    case KQ_PATH_POI:
      return g_szPOIDataPath;
    case KQ_PATH_USER:
      return g_szUserDataPath;
    default:
      return nullptr;
  }
}

// The first separator in the path decides, so mixed styles follow the leftmost one; a null path or
// one without separators gives '/'.
char PUB_GetSlash(const char* path) {
  if (path != nullptr) {
    for (const char* p = path; *p != '\0'; ++p) {
      if (*p == '/' || *p == '\\') return *p;
    }
  }
  return '/';
}

int PUB_CreateDirectory(const char* path) {
  if (path == nullptr || *path == '\0') return -1;
  return mkdir(path, 0755) == 0 ? 0 : -1;
}

int PUB_FileRename(const char* oldPath, const char* newPath) {
  if (oldPath == nullptr || newPath == nullptr) return 0;
  return std::rename(oldPath, newPath) == 0 ? 1 : 0;
}

int PUB_uncompress(unsigned char* dest, unsigned long* destLen, const unsigned char* src,
                   unsigned long srcLen) {
  if (dest == nullptr || destLen == nullptr || src == nullptr) return Z_STREAM_ERROR;
  uLongf out = *destLen;
  int rc = uncompress(dest, &out, src, srcLen);
  *destLen = out;
  return rc;
}

namespace kqnav {

bool FormatPath(char* buf, std::size_t cap, const char* fmt, ...) {
  if (buf == nullptr || cap == 0) return false;
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(buf, cap, fmt, ap);
  va_end(ap);
  // vsnprintf returns the length it needed without the terminator, so n equal to cap already means
  // a cut text.
  if (n < 0 || static_cast<std::size_t>(n) >= cap) {
    buf[0] = '\0';
    return false;
  }
  return true;
}

}  // namespace kqnav
