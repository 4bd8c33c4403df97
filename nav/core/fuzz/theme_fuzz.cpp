// Fuzz target of the theme file: the input is loaded as "Theme.dat" over an image cleared by a
// zero file, then every palette, name, selection and width query runs on it.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "theme.h"

namespace {

// An empty input still creates the file, without calling fwrite. The result of fclose counts
// because buffered bytes may fail only when they are flushed.
bool PutFile(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

std::string g_themeFuzzRoot;

// rmdir removes only an empty folder, so a new file name used by this target has to join the list.
// The path comes from the global, as the static in FuzzDir is destroyed before this handler runs.
void RemoveFuzzDir() {
  for (const char* f : {"zero.dat", kThemeFileName, "Theme.dat.tmp"})
    unlink((g_themeFuzzRoot + f).c_str());
  rmdir(g_themeFuzzRoot.c_str());
}

const std::string& FuzzDir() {
  static const std::string dir = [] {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") +
                       "/kartova_theme_fuzz_XXXXXX";
    // mkdtemp replaces the six X characters in place, so it needs the string's own writable
    // buffer.
    const char* d = mkdtemp(tmpl.data());
    if (d == nullptr) std::abort();
    const std::string root = std::string(d) + "/";
    static const uint8_t zeros[kThemeImageSize] = {};
    g_themeFuzzRoot = root;
    std::atexit(RemoveFuzzDir);
    if (!PutFile(root + "zero.dat", zeros, sizeof zeros)) std::abort();
    return root;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = FuzzDir();
  // Loading a full-size image of zeros first keeps a short input from showing bytes of the
  // previous one.
  if (KQ_LoadPalette(dir.c_str(), "zero.dat") != 1) std::abort();
  if (!PutFile(dir + kThemeFileName, data, size)) return 0;
  // Any content must load, an empty or cut file included.
  if (KQ_LoadPalette(dir.c_str(), kThemeFileName) != 1) std::abort();
  int32_t colours[kThemeColours];
  char name[kThemeNameSize];
  // Indexes at and past the ends, then the two selections the loaded file itself names.
  const int indexes[] = {-1, 0, 1, 9, 19, 49, 50, KQ_GetPaletteDay(), KQ_GetPaletteNight()};
  for (int kind = -1; kind <= 2; ++kind) {
    for (int index : indexes) {
      KQ_GetPalette(kind, index, colours);
      KQ_GetPelorinPaletteName(kind, index, name);
    }
    int32_t last = 0;
    KQ_GetLastPaletteIndex(kind, &last);
    KQ_GetPaletteNum(kind);
  }
  KQ_GetLastPalette(colours);
  GetPaletteMode();
  static ROADWIDTH table[kThemeTableRows][kThemeLevels];
  KQ_SetLineWidth(table);
  return 0;
}
