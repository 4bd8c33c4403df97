// Opening library files beneath their library folder and bounded reads.
#include "poi_io.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "kq/user_file.h"
#include "poi_params.h"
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

namespace {

// The system library's files mapped in the current search: each with its mapping (null when it
// could not be mapped) and the length and identity it was mapped at.
struct Mapping {
  FILE* fp = nullptr;
  const unsigned char* data = nullptr;
  int64_t size = -1;
  dev_t dev = 0;
  ino_t ino = 0;
};
constexpr int kMappings = 8;
Mapping m_mapped[kMappings];
int m_scopes = 0;  // MappedScope nesting

void Unmap(Mapping& m) {
  if (m.data != nullptr)
    munmap(const_cast<unsigned char*>(m.data), static_cast<std::size_t>(m.size));
  m = Mapping{};
}

bool SystemFile(FILE* fp) {
  const POIPARAMS& p = g_stPoiParams;
  return fp == p.fpPdtFile || fp == p.fpKeyIdxFile || fp == p.fpIdxFile;
}

Mapping* MappingOf(FILE* fp) {
  if (m_scopes == 0 || !SystemFile(fp)) return nullptr;
  Mapping* free = nullptr;
  for (Mapping& m : m_mapped) {
    if (m.fp == fp) return &m;
    if (m.fp == nullptr && free == nullptr) free = &m;
  }
  if (free == nullptr) return nullptr;  // more files than kept: read them as they are
  struct stat st;
  if (fstat(fileno(fp), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return nullptr;
  *free = Mapping{fp, nullptr, st.st_size, st.st_dev, st.st_ino};
  if (st.st_size > 0 && static_cast<uint64_t>(st.st_size) <= SIZE_MAX) {
    void* at =
        mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fileno(fp), 0);
    if (at != MAP_FAILED) {
      // Searches read these files at scattered places: large pages, where the system can give
      // them, spare most of the address-translation misses.
      madvise(at, static_cast<std::size_t>(st.st_size), MADV_HUGEPAGE);
      free->data = static_cast<const unsigned char*>(at);
    }
  }
  return free;
}

}  // namespace

MappedScope::MappedScope() {
  if (m_scopes++ > 0) return;
  // A file changed since it was mapped is mapped again when next read.
  for (Mapping& m : m_mapped) {
    if (m.fp == nullptr) continue;
    struct stat st;
    if (fstat(fileno(m.fp), &st) != 0 || st.st_size != m.size || st.st_dev != m.dev ||
        st.st_ino != m.ino || !SystemFile(m.fp))
      Unmap(m);
  }
}

MappedScope::~MappedScope() { --m_scopes; }

int64_t FileSize(FILE* fp) {
  if (fp == nullptr) return -1;
  if (const Mapping* m = MappingOf(fp)) return m->size;
  struct stat st;
  if (fstat(fileno(fp), &st) != 0) return -1;
  return st.st_size;
}

bool ReadAt(FILE* fp, uint64_t off, void* buf, std::size_t n) {
  if (fp == nullptr) return false;
  const Mapping* m = MappingOf(fp);
  const int64_t size = m != nullptr ? m->size : FileSize(fp);
  if (size < 0 || off > static_cast<uint64_t>(size) || n > static_cast<uint64_t>(size) - off)
    return false;
  if (n == 0) return true;
  if (m != nullptr && m->data != nullptr) {
    std::memcpy(buf, m->data + off, n);
    return true;
  }
  if (fseeko(fp, static_cast<off_t>(off), SEEK_SET) != 0) return false;
  return std::fread(buf, 1, n, fp) == n;
}

const unsigned char* MappedBytes(FILE* fp, std::size_t* size) {
  const Mapping* m = fp != nullptr ? MappingOf(fp) : nullptr;
  if (m == nullptr || m->data == nullptr) return nullptr;
  *size = static_cast<std::size_t>(m->size);
  return m->data;
}

void CloseLibFile(FILE*& fp) {
  if (fp == nullptr) return;
  for (Mapping& m : m_mapped)
    if (m.fp == fp) Unmap(m);
  std::fclose(fp);
  fp = nullptr;
}

int FileExists(const char* root, const char* rel) {
  FILE* fp = OpenBeneath(root, rel);
  if (fp == nullptr) return 0;
  CloseLibFile(fp);
  return 1;
}

}  // namespace kqnav::poi
