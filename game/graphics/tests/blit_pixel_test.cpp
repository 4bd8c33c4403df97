// The per-pixel rules the blit operations share.
#include <gtest/gtest.h>

#include "BlitPixel.h"

namespace blit_pixel_test {

namespace P = BlitPixel;

// Pack takes its channels in the order a, r, g, b. The mix rows expect a shift by 8 rather than a
// division by 255, so even full alpha loses a step: 255 * 255 = 65025, and 65025 >> 8 is 254. At
// alpha 0 the destination is scaled the same way: 255 * 200 = 51000 gives 199.
TEST(BlitPixel, ChannelRules) {
  const struct {
    const char* what;
    uint32_t got, want;
  } kCases[] = {
      {"r5g6b5 green 32 widens to 132, not 130", P::R5G6B5::Unpack(32u << 5).g, 132},
      {"r5g6b5 white red", P::R5G6B5::Unpack(0xFFFF).r, 255},
      {"r5g6b5 white green", P::R5G6B5::Unpack(0xFFFF).g, 255},
      {"r5g6b5 white blue", P::R5G6B5::Unpack(0xFFFF).b, 255},
      {"x14r6g6b6 channel 1 widens to 5", P::X14R6G6B6::Unpack(1).b, 5},
      {"x14r6g6b6 channel 32 widens to 128", P::X14R6G6B6::Unpack(32).b, 128},
      {"x14r6g6b6 channel 63 widens to 255", P::X14R6G6B6::Unpack(63u << 12).r, 255},
      {"4-bit channel times 17", P::A4R4G4B4::Unpack(0x1000).a, 17},
      {"narrowing keeps the top bits", P::R5G6B5::Pack({255, 0x07, 0x03, 0xFF}), 0x001F},
      {"mix: alpha 255, 255 over 0 gives 254", P::BlendInvAdd(255, 255, 0), 254},
      {"mix: alpha 0 keeps 200 as 199", P::BlendInvAdd(0, 0, 200), 199},
      {"source-alpha add: 128, 200 over 100", P::BlendOneAdd(128, 200, 100), 200},
      {"source-alpha add saturates", P::BlendOneAdd(255, 255, 255), 255},
      {"add: 200 and 100 saturate", P::BlendOneOne(200, 100), 255},
      {"add: 20 and 100", P::BlendOneOne(20, 100), 120},
      {"x8r8g8b8 packs X as 0xFF", P::X8R8G8B8::Pack({0, 1, 2, 3}), 0xFF010203},
      {"x14r6g6b6 packs bits 31..18 as 0", P::X14R6G6B6::Pack({255, 255, 255, 255}), 0x3FFFF},
      {"r5g5b5a1 alpha bit from any alpha", P::R5G5B5A1::Pack({1, 0, 0, 0}), 1},
      {"r4g4b4a4 alpha is the top nibble", P::R4G4B4A4::Pack({0x9F, 0, 0, 0}), 9},
  };
  // EXPECT_EQ does not end the test, so one run reports each failing row by its text.
  for (const auto& c : kCases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(BlitPixel, KeysAndAlphaTest) {
  EXPECT_TRUE(P::R5G6B5::KeyGC(0xF81F));
  EXPECT_FALSE(P::R5G6B5::KeyGC(0xF81E));
  EXPECT_TRUE(P::X8R8G8B8::KeyGC(0x00FF00FF));
  EXPECT_TRUE(P::X8R8G8B8::KeyGC(0x7FFF00FF));  // whatever the top byte
  EXPECT_FALSE(P::X8R8G8B8::KeyGC(0xFFFF01FF));
  // Bits 31..18 are set here and must not affect the match; the low 18 bits alone decide.
  EXPECT_TRUE(P::X14R6G6B6::KeyGC(0xFFFFF03F | 0x3F03F));
  EXPECT_FALSE(P::X14R6G6B6::KeyGC(0x3F03E));
  // The palette key is the entry's colour, never the index.
  uint32_t palette[256] = {};
  // The top byte 0x12 must not prevent the match. Entry 0xFF stays 0, so an index of 0xFF is not
  // taken for the key.
  palette[7] = 0x12FF00FF;
  const uint8_t seven = 7, magentaIndex = 0xFF;
  EXPECT_TRUE(P::P256X8R8G8B8::KeyGC(P::P256X8R8G8B8::Load(&seven, palette)));
  EXPECT_FALSE(P::P256X8R8G8B8::KeyGC(P::P256X8R8G8B8::Load(&magentaIndex, palette)));

  // Each pair sits on either side of the smallest non-zero alpha, where a test for zero alpha
  // changes its answer.
  EXPECT_EQ(P::A4R4G4B4::Alpha(0x0FFF), 0u);
  EXPECT_EQ(P::A4R4G4B4::Alpha(0x1000), 17u);
  EXPECT_EQ(P::A1R5G5B5::Alpha(0x7FFF), 0u);
  EXPECT_EQ(P::A1R5G5B5::Alpha(0x8000), 255u);
  EXPECT_EQ(P::A8R8G8B8::Alpha(0x00FFFFFF), 0u);
  EXPECT_EQ(P::A8R8G8B8::Alpha(0x01000000), 1u);
}

}  // namespace blit_pixel_test
