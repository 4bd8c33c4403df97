// Opening library files beneath their library folder and bounded reads.
#include "poi_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "kq/user_file.h"
#include "pub_path.h"

namespace kqnav::poi {

FILE* OpenBeneath(const char* root, const char* rel) {
  if (root == nullptr || rel == nullptr) return nullptr;
  int dir = open(root[0] != '\0' ? root : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return nullptr;
  std::string part;
  const char* p = rel;
  for (;;) {
    const char* q = p;
    while (*q != '\0' && *q != '/' && *q != g_chSlash) ++q;
    part.assign(p, q);
    const bool last = *q == '\0';
    if (part.empty() || part == "." || part == "..") {
      close(dir);
      return nullptr;
    }
    // The file itself: a regular file only, never a link, never waiting on a FIFO.
    const int fd = last
                       ? kq::userfile::OpenReadAt(dir, part.c_str())
                       : openat(dir, part.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_DIRECTORY);
    close(dir);
    if (fd < 0) return nullptr;
    if (last) {
      FILE* fp = fdopen(fd, "rb");
      if (fp == nullptr) close(fd);
      return fp;
    }
    dir = fd;
    p = q + 1;
  }
}

int64_t FileSize(FILE* fp) {
  struct stat st;
  if (fp == nullptr || fstat(fileno(fp), &st) != 0) return -1;
  return st.st_size;
}

bool ReadAt(FILE* fp, uint64_t off, void* buf, std::size_t n) {
  if (fp == nullptr) return false;
  const int64_t size = FileSize(fp);
  if (size < 0 || off > static_cast<uint64_t>(size) || n > static_cast<uint64_t>(size) - off)
    return false;
  if (n == 0) return true;
  if (fseeko(fp, static_cast<off_t>(off), SEEK_SET) != 0) return false;
  return std::fread(buf, 1, n, fp) == n;
}

int FileExists(const char* root, const char* rel) {
  FILE* fp = OpenBeneath(root, rel);
  if (fp == nullptr) return 0;
  std::fclose(fp);
  return 1;
}

}  // namespace kqnav::poi
