// Palettes and road line widths: the theme image, its selections and its save.
#include "theme.h"

#include <android/log.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "kq/user_file.h"
#include "le_codec.h"
#include "pub_path.h"

namespace {

unsigned char m_ThemeImage[kThemeImageSize];
// Directory of the last load ("" before any); the save writes "<dir>Theme.dat".
char m_szThemeDir[KQ_MAX_PATH];

constexpr const char* kThemeTmpSuffix = ".tmp";

int32_t ThemeField(size_t off) { return kqnav::DecodeI32(m_ThemeImage + off); }
void SetThemeField(size_t off, int32_t v) { kqnav::EncodeI32(m_ThemeImage + off, v); }

// 0 <= i < n, with n taken from the image (64-bit, so a doubled count cannot overflow).
bool ThemeIndexBelow(int64_t i, int64_t n) { return i >= 0 && i < n; }

const unsigned char* ThemePalette(int index) {
  return m_ThemeImage + kThemeOffPalettes + kThemePaletteSize * static_cast<size_t>(index);
}

void ThemeColours(int index, int32_t* out) {
  const unsigned char* slot = ThemePalette(index) + kThemeNameSize;
  for (int c = 0; c < kThemeColours; ++c, slot += 4) {
    out[c] = static_cast<int32_t>(0xFF000000u | static_cast<uint32_t>(slot[0]) << 16 |
                                  static_cast<uint32_t>(slot[1]) << 8 | slot[2]);
  }
}

// The folder part of `path` (through its last '/') opened as a directory, and the rest. The folder
// is the application's own; the rest never climbs out of it nor follows a link.
struct ThemeSplit {
  int dirfd = -1;
  std::string rest;
};

bool SplitThemePath(const char* path, size_t dirLen, ThemeSplit* out) {
  size_t cut = 0;  // the folder ends at the last '/' inside the directory text
  for (size_t i = 0; i < dirLen; ++i)
    if (path[i] == '/') cut = i + 1;
  const std::string folder = cut == 0 ? std::string(".") : std::string(path, cut);
  out->rest = path + cut;
  out->dirfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return out->dirfd >= 0;
}

// Opens `rest` beneath `dirfd` component by component without following links; -1 on failure.
int OpenThemeBeneath(int dirfd, const std::string& rest) {
  int dir = dup(dirfd);
  if (dir < 0) return -1;
  size_t p = 0;
  for (;;) {
    const size_t q = rest.find('/', p);
    const std::string part = rest.substr(p, q == std::string::npos ? std::string::npos : q - p);
    const bool last = q == std::string::npos;
    if (part.empty() || part == "." || part == "..") {
      close(dir);
      return -1;
    }
    // The file itself: a regular file only, never a link, never waiting on a FIFO.
    const int fd = last
                       ? kq::userfile::OpenReadAt(dir, part.c_str())
                       : openat(dir, part.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_DIRECTORY);
    close(dir);
    if (fd < 0 || last) return fd;
    dir = fd;
    p = q + 1;
  }
}

// The image into a fresh temporary beside the file, flushed, renamed over it, the folder flushed.
bool SaveThemeImage(const char* path) {
  ThemeSplit s;
  if (!SplitThemePath(path, std::strlen(m_szThemeDir), &s)) return false;
  // One name inside the folder: the directory's last component ends in it.
  const std::string tmp = s.rest + kThemeTmpSuffix;
  const bool ok =
      kq::userfile::ReplaceAt(s.dirfd, s.rest.c_str(), m_ThemeImage, kThemeImageSize, tmp.c_str());
  close(s.dirfd);
  return ok;
}

}  // namespace

int KQ_LoadPalette(const char* dir, const char* name) {
  if (dir == nullptr || name == nullptr) return 0;
  if (!kqnav::CopyRoot(m_szThemeDir, dir)) return 0;
  char path[KQ_MAX_PATH];
  if (!kqnav::FormatPath(path, sizeof path, "%s%s", dir, name)) return 0;
  ThemeSplit s;
  if (!SplitThemePath(path, std::strlen(dir), &s)) return 0;
  const int fd = OpenThemeBeneath(s.dirfd, s.rest);
  close(s.dirfd);
  if (fd < 0) return 0;
  // Straight into the image: a short file leaves the rest of it as it was.
  size_t got = 0;
  while (got < kThemeImageSize) {
    const ssize_t n = read(fd, m_ThemeImage + got, kThemeImageSize - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  return 1;
}

void KQ_SavePalette(void) {
  if (m_szThemeDir[0] == '\0') return;
  char path[KQ_MAX_PATH];
  if (!kqnav::FormatPath(path, sizeof path, "%s%s", m_szThemeDir, kThemeFileName) ||
      !SaveThemeImage(path)) {
    __android_log_print(ANDROID_LOG_ERROR, "Kartova", "palettes not saved to %s%s", m_szThemeDir,
                        kThemeFileName);
  }
}

int KQ_GetPaletteNum(int kind) {
  if (kind == 0) return ThemeField(kThemeOffDayCount);
  if (kind == 1) return ThemeField(kThemeOffNightCount);
  return -1;
}

int KQ_GetPalette(int kind, int index, int32_t* colours) {
  if (colours == nullptr || index > kThemeLastPalette) return 0;
  int64_t count = 0;
  if (kind == 0)
    count = ThemeField(kThemeOffDayCount);
  else if (kind == 1)
    count = ThemeField(kThemeOffNightCount);
  else
    return 0;
  if (!ThemeIndexBelow(index, 2 * count)) return 0;
  ThemeColours(index, colours);
  return 1;
}

int KQ_GetPaletteDay(void) { return ThemeField(kThemeOffDay); }

int KQ_GetPaletteNight(void) { return ThemeField(kThemeOffNight); }

int KQ_SetPaletteDay(int index) {
  if (index < 0 || index > ThemeField(kThemeOffPaletteCount)) return 0;
  SetThemeField(kThemeOffMode, 0);
  SetThemeField(kThemeOffDay, index);
  return 1;
}

int KQ_SetPaletteNight(int index) {
  if (index < 0 || index > ThemeField(kThemeOffPaletteCount)) return 0;
  SetThemeField(kThemeOffMode, 1);
  SetThemeField(kThemeOffNight, index);
  return 1;
}

int KQ_GetLastPalette(int32_t* colours) {
  if (colours == nullptr) return 0;
  const int64_t bound = 2 * static_cast<int64_t>(ThemeField(kThemeOffPaletteCount));
  const int32_t day = ThemeField(kThemeOffDay);
  const int32_t night = ThemeField(kThemeOffNight);
  if (!ThemeIndexBelow(day, bound) || !ThemeIndexBelow(night, bound)) return 0;
  const int32_t index = ThemeField(kThemeOffMode) != 0 ? night : day;
  if (index > kThemeLastPalette) return 0;
  ThemeColours(index, colours);
  return 1;
}

int KQ_GetLastPaletteIndex(int kind, int32_t* index) {
  if (index == nullptr) return 0;
  if (kind == 0) {
    *index = ThemeField(kThemeOffDay);
    return 1;
  }
  if (kind == 1) {
    // Night indexes handed out count from the night count (wrapping as the stored words do).
    *index = static_cast<int32_t>(static_cast<uint32_t>(ThemeField(kThemeOffNight)) -
                                  static_cast<uint32_t>(ThemeField(kThemeOffNightCount)));
    return 1;
  }
  return 0;
}

int KQ_GetPelorinPaletteName(int kind, int index, char* name) {
  if (name == nullptr || index > kThemeLastPalette) return 0;
  int64_t count = 0;
  if (kind == 0)
    count = ThemeField(kThemeOffDayCount);
  else if (kind == 1)
    count = ThemeField(kThemeOffPaletteCount);
  else
    return 0;
  if (!ThemeIndexBelow(index, count)) return 0;
  std::memcpy(name, ThemePalette(index), kThemeNameSize);
  return 1;
}

int GetPaletteMode(void) { return ThemeField(kThemeOffMode); }

int KQ_SetLineWidth(ROADWIDTH table[kThemeTableRows][kThemeLevels]) {
  std::memset(table, 0, sizeof(ROADWIDTH) * kThemeTableRows * kThemeLevels);
  auto fill = [](ROADWIDTH* cell, size_t off) {
    cell->nWidth = ThemeField(off);
    cell->nWidSide = ThemeField(off + 4);
    cell->bSide = cell->nWidSide != 0 ? 1 : 0;
  };
  for (int L = 0; L < kThemeLevels; ++L) {
    const size_t level = kThemeOffWidths + kThemeLevelSize * static_cast<size_t>(L);
    for (int r = 0; r < kThemeFirstPairRows; ++r)
      fill(&table[r][L], level + kThemeCellSize * static_cast<size_t>(r));
    for (int r = 0; r < kThemeSecondPairRows; ++r)
      fill(&table[kThemeSecondPairRow + r][L], level + kThemeCellSize * static_cast<size_t>(r) + 8);
  }
  return 1;
}
