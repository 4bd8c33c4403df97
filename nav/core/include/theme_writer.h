// Writes theme files in the layout read by theme.h: counts, selections, width grid and palettes.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "le_codec.h"
#include "theme.h"

namespace kqnav {

struct ThemeWriter {
  std::vector<unsigned char> bytes = std::vector<unsigned char>(kThemeImageSize, 0);

  void Field(size_t off, int32_t v) { EncodeI32(bytes.data() + off, v); }
  void Counts(int32_t palettes, int32_t day, int32_t night) {
    Field(kThemeOffPaletteCount, palettes);
    Field(kThemeOffDayCount, day);
    Field(kThemeOffNightCount, night);
  }
  void Selection(int32_t mode, int32_t dayIndex, int32_t nightIndex) {
    Field(kThemeOffMode, mode);
    Field(kThemeOffDay, dayIndex);
    Field(kThemeOffNight, nightIndex);
  }
  // Grid cell (level, row): width A, side width A, width B, side width B.
  void Widths(int level, int row, int32_t a, int32_t sideA, int32_t b, int32_t sideB) {
    const size_t off = kThemeOffWidths + kThemeLevelSize * level + kThemeCellSize * row;
    Field(off, a);
    Field(off + 4, sideA);
    Field(off + 8, b);
    Field(off + 12, sideB);
  }
  // Name (cut to 20 bytes, zero-padded) and colours 0xRRGGBB; slots past the image are dropped.
  void Palette(int index, const std::string& name, const std::vector<uint32_t>& rgb) {
    const size_t at = kThemeOffPalettes + kThemePaletteSize * index;
    for (size_t i = 0; i < kThemeNameSize && at + i < bytes.size(); ++i)
      bytes[at + i] = i < name.size() ? static_cast<unsigned char>(name[i]) : 0;
    for (size_t c = 0; c < rgb.size(); ++c) {
      const size_t slot = at + kThemeNameSize + 4 * c;
      if (slot + 3 > bytes.size()) break;
      bytes[slot] = static_cast<unsigned char>(rgb[c] >> 16);
      bytes[slot + 1] = static_cast<unsigned char>(rgb[c] >> 8);
      bytes[slot + 2] = static_cast<unsigned char>(rgb[c]);
    }
  }
  // Palette k with colour c = k << 16 | c (a pattern the reader's tests can predict).
  void NumberedPalettes(int count) {
    for (int k = 0; k < count; ++k) {
      std::vector<uint32_t> rgb(kThemeColours);
      for (int c = 0; c < kThemeColours; ++c)
        rgb[c] = static_cast<uint32_t>(k) << 16 | static_cast<uint32_t>(c);
      Palette(k, "palette" + std::to_string(k), rgb);
    }
  }
  bool Write(const std::string& path, size_t size = kThemeImageSize) const {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const size_t n = size < bytes.size() ? size : bytes.size();
    const bool ok = std::fwrite(bytes.data(), 1, n, f) == n;
    return std::fclose(f) == 0 && ok;
  }
};

}  // namespace kqnav
