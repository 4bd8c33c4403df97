// A small set of well-formed images of every kind the readers take: the
// seeds of the image fuzz target and the base of the damaged-fixture test.
#ifndef VAYLO_TOOLS_IMAGEFIXTURES_H
#define VAYLO_TOOLS_IMAGEFIXTURES_H

#include <string>
#include <utility>
#include <vector>

#include "ImageWriters.h"

namespace imagewriters {

// Builds small images in memory with the writers in ImageWriters.h and returns them as name and
// byte pairs, in a fixed order: BMP, TGA, a raw texture, PNG, then a stored surface description.
// Pixels come from formulas, so the content does not vary between calls. image_seeds_main.cpp uses
// each name as a file name, so a duplicate would overwrite an earlier seed.
inline std::vector<std::pair<std::string, Bytes>> Fixtures() {
  std::vector<std::pair<std::string, Bytes>> out;
  auto grey = [](int x, int y) {
    return static_cast<uint32_t>((x * 37 + y * 11) & 0xFF) * 0x010101u;
  };
  for (int bits : {4, 8, 24}) {
    Bmp b;
    b.width = 7;
    b.height = 5;
    b.bits = static_cast<uint16_t>(bits);
    // The 4-bit palette is full at 16 entries; the 8-bit one stops at 40 of 256, so Build writes
    // 40 as its used-colour count. Pixel indices stay below 16, inside both.
    if (bits <= 8)
      for (int i = 0; i < (bits == 4 ? 16 : 40); ++i) b.palette.push_back(0x00010203u * i);
    b.pixel = [bits, grey](int x, int y) {
      return bits == 24 ? grey(x, y) : static_cast<uint32_t>(x + y) % 16;
    };
    out.emplace_back("bmp" + std::to_string(bits), b.Build());
  }
  Bytes rgb, rgba, lum, rgb565;
  for (int i = 0; i < 6 * 4; ++i) {
    rgb.insert(rgb.end(),
               {static_cast<uint8_t>(i), static_cast<uint8_t>(2 * i), static_cast<uint8_t>(3 * i)});
    rgba.insert(rgba.end(), {static_cast<uint8_t>(i), 1, 2, static_cast<uint8_t>(i * 10)});
    lum.insert(lum.end(), {static_cast<uint8_t>(i), 0});
    rgb565.insert(rgb565.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i)});
  }
  out.emplace_back("tga2_24", Tga(2, 6, 4, 24, rgb));
  out.emplace_back("tga2_32", Tga(2, 6, 4, 32, rgba));
  out.emplace_back("tga2_16", Tga(2, 6, 4, 16, rgb565));
  out.emplace_back("tga3_16", Tga(3, 6, 4, 16, lum));
  out.emplace_back("tga2_24_id", Tga(2, 6, 4, 24, rgb, 0, Bytes{'s', 'e', 'e', 'd'}));
  // The last field is the pixel byte count and must match rgb: 6 * 4 pixels * 3 bytes = 72.
  CTexture::Description d = {kGL_RGB, kGL_UNSIGNED_BYTE, 24, kGL_RGB, 0, 0, 6, 4, 72};
  out.emplace_back("raw24", RawTexture(d, rgb));

  std::vector<png_color> pal;
  for (int i = 0; i < 16; ++i)
    pal.push_back(png_color{static_cast<uint8_t>(i * 16), 0, static_cast<uint8_t>(255 - i)});
  Png p8 = PalettePng(9, 5, 8, pal, [](int x, int y) { return (x + y) % 16; });
  // Entries 0 and 3 become fully transparent; palette entries past the fourth get no alpha here
  // and so stay opaque.
  p8.transAlpha = {0, 255, 255, 0};
  out.emplace_back("png_pal8_trns", p8.Build());
  Png p4 = PalettePng(9, 5, 4, pal, [](int x, int y) { return (x * y) % 16; });
  out.emplace_back("png_pal4", p4.Build());
  Png rgbPng =
      TrueColorPng(8, 6, false, [](int x, int y) { return 0xFF000000u | x * 0x101010u | y; });
  // Only pixel (1, 1) has this colour: 0x101010 | 1 = 0x101011.
  rgbPng.hasTransColor = true;
  rgbPng.transColor.red = 0x10;
  rgbPng.transColor.green = 0x10;
  rgbPng.transColor.blue = 0x11;
  out.emplace_back("png_rgb_trns", rgbPng.Build());
  Png rgbaPng = TrueColorPng(
      8, 6, true, [](int x, int y) { return static_cast<uint32_t>(x * 30) << 24 | y * 0x20304u; });
  rgbaPng.interlaced = true;
  out.emplace_back("png_rgba_interlaced", rgbaPng.Build());
  Png greyPng;
  greyPng.width = 5;
  greyPng.height = 3;
  greyPng.colorType = PNG_COLOR_TYPE_GRAY;
  greyPng.bitDepth = 16;
  // Each sample is two bytes, high byte first: x = 2, y = 1 gives 100 then 1, which is 0x6401.
  for (int y = 0; y < 3; ++y) {
    Bytes row;
    for (int x = 0; x < 5; ++x)
      row.insert(row.end(), {static_cast<uint8_t>(x * 50), static_cast<uint8_t>(y)});
    greyPng.rows.push_back(row);
  }
  out.emplace_back("png_grey16", greyPng.Build());
  out.emplace_back("surface_desc", StoredDescription({{1, 16}, {2, 8}, {6, 0}, {4, 1}, {17, 3}}));
  return out;
}

}  // namespace imagewriters

#endif  // VAYLO_TOOLS_IMAGEFIXTURES_H
