// LoadBMP on generated 8-, 16- and 24-bit images.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "bmp_loader.h"
#include "traffic_fixture.h"

namespace kqnav::bmp_tests {

namespace fx = kqnav::fixture;

// Owns the pixels through std::free, the release that LoadBMP's result needs. The sizes start at
// -7, so a test that expects a real width or height passes only if the loader wrote it.
struct Decoded {
  std::unique_ptr<int32_t, decltype(&std::free)> px{nullptr, &std::free};
  int32_t w = -7, h = -7;
};

// The key has two special values in these tests: 0 takes the colour of the top-left pixel and 1
// turns keying off. Another value, such as 0x00FF00, is itself the colour to clear. A refused
// image shows as null px.
Decoded Decode(const fx::TmcBytes& b, int32_t key) {
  Decoded d;
  d.px.reset(LoadBMP(b.data(), static_cast<int32_t>(b.size()), key, &d.w, &d.h));
  return d;
}

constexpr uint32_t kMagenta = 0xFF00FF;

TEST(LoadBmp, TwentyFourBitsWithTheKeyFromTheTopLeftPixelOrNone) {
  // Top row: magenta, green; bottom row: blue, magenta.
  const fx::TmcBytes img = fx::Bmp24(2, 2, {kMagenta, 0x00FF00, 0x0000FF, kMagenta});
  // Two pixels take 6 bytes, and each stored row is padded to a multiple of 4, hence 8.
  ASSERT_EQ(img.size(), 54u + 2 * 8);
  Decoded d = Decode(img, 0);
  ASSERT_NE(d.px, nullptr);
  EXPECT_EQ(d.w, 2);
  EXPECT_EQ(d.h, 2);
  const int32_t* p = d.px.get();
  // A keyed pixel becomes 0 in full, alpha included, while the others get alpha 0xFF.
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(static_cast<uint32_t>(p[1]), 0xFF00FF00u);
  EXPECT_EQ(static_cast<uint32_t>(p[2]), 0xFF0000FFu);
  EXPECT_EQ(p[3], 0);
  Decoded all = Decode(img, 1);
  ASSERT_NE(all.px, nullptr);
  EXPECT_EQ(static_cast<uint32_t>(all.px.get()[0]), 0xFFFF00FFu);
  EXPECT_EQ(static_cast<uint32_t>(all.px.get()[3]), 0xFFFF00FFu);
  // An explicit key.
  Decoded green = Decode(img, 0x00FF00);
  EXPECT_EQ(green.px.get()[1], 0);
  EXPECT_EQ(static_cast<uint32_t>(green.px.get()[0]), 0xFFFF00FFu);
}

TEST(LoadBmp, FirstStoredRowIsTheLastOutputRow) {
  const fx::TmcBytes img = fx::Bmp24(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  // The first stored row (after the headers) holds the bottom row 7, 8, 9.
  ASSERT_EQ(img[54], 7);
  // Key 1 must not act as a colour here: the first pixel is 0x000001 and still has to come out
  // opaque.
  Decoded d = Decode(img, 1);
  ASSERT_NE(d.px, nullptr);
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(static_cast<uint32_t>(d.px.get()[i]), 0xFF000000u | (i + 1)) << i;
}

TEST(LoadBmp, EightBitsReadTheirTable) {
  const std::vector<uint32_t> palette = {0x102030, 0x405060, 0x708090};
  // colours used 0: a 1,024-byte table before the pixels.
  const fx::TmcBytes full = fx::Bmp8(3, 2, palette, {0, 1, 2, 2, 1, 0}, 0);
  ASSERT_EQ(full.size(), 54u + 1024 + 2 * 4);
  Decoded d = Decode(full, 0);
  ASSERT_NE(d.px, nullptr);
  EXPECT_EQ(d.px.get()[0], 0);  // key: the top-left colour
  EXPECT_EQ(static_cast<uint32_t>(d.px.get()[1]), 0xFF405060u);
  EXPECT_EQ(static_cast<uint32_t>(d.px.get()[2]), 0xFF708090u);
  EXPECT_EQ(d.px.get()[5], 0);
  // Colours used 3 shortens the table to three entries, so the pixels start earlier than in the
  // full image. Pixel 3 has index 2, which gives 0x708090.
  const fx::TmcBytes small = fx::Bmp8(3, 2, palette, {0, 1, 2, 2, 1, 0}, 3);
  Decoded s = Decode(small, 1);
  ASSERT_NE(s.px, nullptr);
  EXPECT_EQ(static_cast<uint32_t>(s.px.get()[3]), 0xFF708090u);
  // More than 256 entries.
  fx::TmcBytes many = small;
  // Colours used is a little-endian field at offset 32 of the info header, after the 14-byte file
  // header. Bytes 01 01 make 0x0101, or 257.
  many[14 + 32] = 0x01;
  many[14 + 33] = 0x01;  // 257
  EXPECT_EQ(Decode(many, 1).px, nullptr);
}

TEST(LoadBmp, SixteenBitsDecodeFiveFiveFiveWithOrWithoutMasks) {
  // The low three bits of each channel are zero, so five bits hold it exactly: 0xF8 is 31 << 3.
  // The expected 0xF8, not 0xFF, also pins that the loader shifts without filling the low bits.
  const std::vector<uint32_t> rgb = {0xF80000, 0x00F800, 0x0000F8, 0x808080};
  for (uint32_t compression : {0u, 3u}) {
    SCOPED_TRACE(compression);
    const fx::TmcBytes img = fx::Bmp16(2, 2, rgb, compression);
    ASSERT_EQ(img.size(), 54u + (compression != 0 ? 16 : 0) + 2 * 4);
    Decoded d = Decode(img, 1);
    ASSERT_NE(d.px, nullptr);
    EXPECT_EQ(static_cast<uint32_t>(d.px.get()[0]), 0xFFF80000u);
    EXPECT_EQ(static_cast<uint32_t>(d.px.get()[1]), 0xFF00F800u);
    EXPECT_EQ(static_cast<uint32_t>(d.px.get()[2]), 0xFF0000F8u);
    EXPECT_EQ(static_cast<uint32_t>(d.px.get()[3]), 0xFF808080u);
  }
}

TEST(LoadBmp, RefusedImages) {
  const fx::TmcBytes good = fx::Bmp24(2, 2, {1, 2, 3, 4});
  // Patches a little-endian header field in a copy: width is at 18, height at 22, bits per pixel
  // at 28.
  auto with = [&](size_t at, uint32_t v, int bytes) {
    fx::TmcBytes b = good;
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
    return b;
  };
  // With width 2, height 0x40000000 gives 2^31 pixels, one more than int32_t holds. The short-rows
  // case loses just one padding byte, so padding counts as required data.
  const std::vector<std::pair<const char*, fx::TmcBytes>> cases = {
      {"32 bits", with(28, 32, 2)},
      {"1 bit", with(28, 1, 2)},
      {"negative width", with(18, static_cast<uint32_t>(-2), 4)},
      {"negative height", with(22, static_cast<uint32_t>(-2), 4)},
      {"stride overflow", with(18, 0x7FFFFFFF, 4)},
      {"pixel count overflow", with(22, 0x40000000, 4)},
      {"pixel bytes beyond 64 bits",
       [&] {
         // Three bytes per pixel times this width and height is about 1.3e19, above the signed
         // 64-bit limit of about 9.2e18.
         fx::TmcBytes b = with(18, 0x7F000000, 4);
         for (int i = 0; i < 4; ++i) b[22 + i] = static_cast<unsigned char>(0x79303FFFu >> (8 * i));
         return b;
       }()},
      {"short rows", fx::TmcBytes(good.begin(), good.end() - 1)},
      {"headers only", fx::TmcBytes(good.begin(), good.begin() + 53)},
  };
  for (const auto& [name, b] : cases) EXPECT_EQ(Decode(b, 0).px, nullptr) << name;
  // Zero width and a huge height: no pixels, and no walk over the rows.
  fx::TmcBytes tall = with(18, 0, 4);
  for (int i = 0; i < 4; ++i) tall[22 + i] = static_cast<unsigned char>(0x7FFFFFF0u >> (8 * i));
  Decoded none = Decode(tall, 0);
  // An empty image is a success, so it must differ from the null of a refusal.
  EXPECT_NE(none.px, nullptr);
  EXPECT_EQ(none.w, 0);
  EXPECT_EQ(none.h, 0x7FFFFFF0);
  int32_t w = 0, h = 0;
  EXPECT_EQ(LoadBMP(nullptr, 10, 0, &w, &h), nullptr);
  EXPECT_EQ(LoadBMP(good.data(), 0, 0, &w, &h), nullptr);
  // Every truncation and bit flip: null or a decoded image, never a read beyond the data.
  for (size_t n = 0; n < good.size(); ++n) {
    std::unique_ptr<int32_t, decltype(&std::free)> p(
        LoadBMP(good.data(), static_cast<int32_t>(n), 0, &w, &h), &std::free);
    EXPECT_EQ(p, nullptr) << n;
  }
  for (size_t bit = 0; bit < good.size() * 8; ++bit) {
    fx::TmcBytes b = good;
    b[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
    // The result is not compared, since a flipped pixel bit still leaves a valid image; std::free
    // accepts null as well.
    std::free(LoadBMP(b.data(), static_cast<int32_t>(b.size()), 0, &w, &h));
  }
}

}  // namespace kqnav::bmp_tests
