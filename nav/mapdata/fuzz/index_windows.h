// The parts of the map index files that the engine reads around the sample view, shared by the
// index fuzz target and its seed writer. The mesh indexes and the 3D grid indexes are full-size
// sparse files of several megabytes, but a view, a 3D frame and a binding near the sample centre
// read only a few of their records: the windows are the records of the 4 x 4 meshes around the
// centre's mesh (four runs of four records, one per mesh row) and, for the 3D indexes, the file
// head and the sub-block tables those records point to. An input fills the windows in order; the
// rest of the file stays as the fixture writer wrote it.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "block3d_fixture.h"
#include "block3d_format.h"
#include "engine_fuzz.h"
#include "file_head.h"
#include "le_codec.h"
#include "map_mesh_format.h"

namespace navfuzz {

enum IndexFile { kMapIdx0, kMapIdx1, kMapIdx2, k3dIdx, k3dIdx1, kIndexFiles };
inline const char* const kIndexPath[kIndexFiles] = {
    "idx/mapidx0.dat", "idx/mapidx1.dat", "idx/mapidx2.dat", "idx/3didx.dat", "idx/3didx1.dat"};

// The sample roots with the 3D blocks of the sample city (block version 2) around the centre.
inline const fx::Roots& RootsWith3d() {
  static const bool written =
      fx::Write3dData(Roots().map, fx::SampleCity(fx::kCentreLon, fx::kCentreLat, 2));
  if (!written) abort();
  return Roots();
}

struct Window {
  long off = 0;
  long len = 0;
};

inline bool ReadRange(int fd, long off, long len, std::vector<unsigned char>* out) {
  out->assign(static_cast<size_t>(len), 0);
  long done = 0;
  while (done < len) {
    const ssize_t n = pread(fd, out->data() + done, static_cast<size_t>(len - done), off + done);
    if (n < 0) return false;
    if (n == 0) break;  // beyond the end: zeros
    done += n;
  }
  return true;
}

// The windows of index file `f` of the sample map root (its good contents give the 3D tables).
inline std::vector<Window> IndexWindows(int f, const std::string& mapRoot) {
  namespace mf = kqnav::mesh;
  namespace b3 = kqnav::block3d;
  const bool grid3d = f == k3dIdx || f == k3dIdx1;
  const int level = grid3d ? 0 : f;
  const long columns = mf::kColumns[level], rows = mf::kRows[level];
  const long base = grid3d ? b3::kIdxRecordBase : mf::kIndexHeadSize;
  const long record = grid3d ? b3::kIdxRecordSize : mf::kIndexRecordSize;
  const int c0 = mf::ColumnOf(level, fx::kCentreLon);
  const int r0 = mf::RowOf(level, fx::kCentreLat);
  std::vector<Window> w;
  if (grid3d) w.push_back({0, KQ_FILEHEAD_SIZE});
  const long first = std::clamp<long>(c0 - 1, 1, columns - 3);
  for (long r = std::clamp<long>(r0 - 1, 0, rows - 4), n = 0; n < 4; ++r, ++n)
    w.push_back({base + record * (r * columns + first), 4 * record});
  if (grid3d) {
    const int fd = open((mapRoot + kIndexPath[f]).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) abort();
    std::vector<Window> tables;
    for (size_t i = 1; i < w.size(); ++i) {
      std::vector<unsigned char> b;
      if (!ReadRange(fd, w[i].off, w[i].len, &b)) abort();
      for (long k = 0; k < 4; ++k) {
        const uint32_t table = kqnav::DecodeU32(b.data() + record * k + b3::kIdxOffTable);
        if (table != 0) tables.push_back({static_cast<long>(table), 4L * b3::kSubBlocks});
      }
    }
    close(fd);
    w.insert(w.end(), tables.begin(), tables.end());
  }
  std::sort(w.begin(), w.end(), [](const Window& a, const Window& b) { return a.off < b.off; });
  w.erase(std::unique(w.begin(), w.end(),
                      [](const Window& a, const Window& b) { return a.off == b.off; }),
          w.end());
  return w;
}

// The good bytes of the windows, in order.
inline std::vector<unsigned char> WindowBytes(const std::string& path,
                                              const std::vector<Window>& windows) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) abort();
  std::vector<unsigned char> all;
  for (const Window& w : windows) {
    std::vector<unsigned char> b;
    if (!ReadRange(fd, w.off, w.len, &b)) abort();
    all.insert(all.end(), b.begin(), b.end());
  }
  close(fd);
  return all;
}

// A file whose windows inputs replace: its good data (extents of a sparse file) to restore it.
struct WindowedFile {
  std::string path;
  long size = 0;
  std::vector<std::pair<long, std::vector<unsigned char>>> extents;  // its data, holes left out
  std::vector<Window> windows;
};

// The data extents of a (sparse) file.
inline WindowedFile Keep(const std::string& path, std::vector<Window> windows) {
  WindowedFile g;
  g.path = path;
  g.windows = std::move(windows);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) abort();
  g.size = st.st_size;
  for (off_t at = lseek(fd, 0, SEEK_DATA); at >= 0 && at < g.size;) {
    off_t end = lseek(fd, at, SEEK_HOLE);
    if (end < 0) end = g.size;
    std::vector<unsigned char> b;
    if (!ReadRange(fd, at, end - at, &b)) abort();
    g.extents.push_back({at, std::move(b)});
    at = lseek(fd, end, SEEK_DATA);
  }
  close(fd);
  return g;
}

inline void PutAll(int fd, const unsigned char* p, size_t n, long off) {
  if (n > 0 && pwrite(fd, p, n, off) != static_cast<ssize_t>(n)) abort();
}

// Replaces the windows in order with the input's bytes; with `cut`, an input that ends inside a
// window ends the file there.
inline void Patch(const WindowedFile& g, const uint8_t* data, size_t size, bool cut) {
  const int fd = open(g.path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) abort();
  size_t at = 0;
  for (const Window& w : g.windows) {
    const size_t take = std::min(static_cast<size_t>(w.len), size - at);
    PutAll(fd, data + at, take, w.off);
    at += take;
    if (take < static_cast<size_t>(w.len)) {
      if (cut && ftruncate(fd, w.off + static_cast<long>(take)) != 0) abort();
      break;
    }
  }
  close(fd);
}

// The file as the fixture writer left it.
inline void Restore(const WindowedFile& g) {
  const int fd = open(g.path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0 || ftruncate(fd, g.size) != 0) abort();
  for (const auto& [off, bytes] : g.extents) PutAll(fd, bytes.data(), bytes.size(), off);
  close(fd);
}

}  // namespace navfuzz
