// Decoding stored names through the system library's dictionary, and freeing the area buffers.
#include <cstring>
#include <string>
#include <vector>

#include "nav_modules.h"
#include "poi_env.h"

namespace {

using poitest::PoiLib;
namespace pf = kqnav::poifixture;

// Units as the map data stores them: little-endian byte pairs, here at an odd address.
std::string Decode(const std::vector<uint16_t>& units, int cap, int* result = nullptr) {
  // The spare first byte puts the units at an odd address, so the decoder cannot count on 16-bit
  // alignment.
  std::vector<unsigned char> bytes(1 + 2 * units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    bytes[1 + 2 * i] = static_cast<unsigned char>(units[i]);
    bytes[2 + 2 * i] = static_cast<unsigned char>(units[i] >> 8);
  }
  // 16 bytes beyond cap carry the fill value too, so a write past the stated capacity shows up.
  // The check below also means that the decoder adds no terminating zero.
  std::vector<char> out(static_cast<size_t>(cap) + 16, '\x7f');
  const int n =
      POI_GetTextByIndex(bytes.data() + 1, static_cast<int>(units.size()), out.data(), cap);
  if (result != nullptr) *result = n;
  // Nothing is written past the returned length.
  for (size_t i = static_cast<size_t>(n); i < out.size(); ++i)
    EXPECT_EQ(out[i], '\x7f') << "byte " << i;
  return std::string(out.data(), static_cast<size_t>(n));
}

TEST_F(PoiLib, NamesDecodeInTheScriptOfTheLanguage) {
  const std::vector<uint16_t> beijingRoad = {11, 9};  // word 北京, then 路
  EXPECT_EQ(Decode(beijingRoad, 40), "") << "no library open";
  ASSERT_GT(Open(pf::SampleLibrary(0)), 0);

  struct Case {
    uint8_t language;
    std::vector<uint16_t> units;
    int cap;
    std::string text;
  };
  // Cap 6 leaves 5 usable bytes, so two characters fit and the third is dropped. A later syllable
  // that does not fit is dropped whole: {1, 2} with cap 5 gives BEI, not BEIJ. A first one is cut
  // instead: JING with cap 3 gives JI.
  const Case cases[] = {
      {0, beijingRoad, 40, "\xB1\xB1\xBE\xA9\xC2\xB7"},
      {0, {6}, 40, "\xC7\xF8"},  // simplified 区
      {2, {6}, 40, "\xC6\xF9"},  // its traditional form
      {2, {1, 6}, 40, "\xB1\xB1\xC6\xF9"},
      {1, beijingRoad, 40, "BEIJINGLU"},  // syllables run together
      {1, {7, 8, 10}, 40, "HAIDIANDIAN"},
      // Capacity less one byte, whole characters only.
      {0, beijingRoad, 7, "\xB1\xB1\xBE\xA9\xC2\xB7"},
      {0, beijingRoad, 6, "\xB1\xB1\xBE\xA9"},
      {0, {1, 2, 9}, 4, "\xB1\xB1"},
      {0, {1, 2, 9}, 2, ""},
      {1, beijingRoad, 8, "BEIJING"},
      {1, {1, 2}, 5, "BEI"},
      {1, {2}, 3, "JI"},
      // Units outside the dictionary are passed over.
      {0, {0, 1, 999, 2}, 40, "\xB1\xB1\xBE\xA9"},
      {1, {0xFFFF, 9}, 40, "LU"},
  };
  for (const Case& c : cases) {
    g_kqNEGlobal.cLanguage = c.language;
    int n = -1;
    EXPECT_EQ(Decode(c.units, c.cap, &n), c.text)
        << "language " << int(c.language) << " cap " << c.cap;
    EXPECT_LE(n, c.cap - 1);
  }
}

TEST_F(PoiLib, DecodersWriteUnitsAndSyllablesOfWords) {
  ASSERT_GT(Open(pf::SampleLibrary(0)), 0);
  // Two units give three characters, because word 12 expands to two. Each comes out with its first
  // GBK byte in the low half: bytes BA A3 read as 0xA3BA.
  const uint16_t units[] = {12, 3};  // word 海淀, 天
  uint16_t chars[16] = {};
  ASSERT_EQ(KQPF_GetTxtByBuf(units, 2, chars, 16), 3);
  EXPECT_EQ(chars[0], 0xA3BA);
  EXPECT_EQ(chars[2], 0xECCC);
  unsigned char english[64] = {};
  ASSERT_EQ(KQPF_GetEnglishByBuf(units, 2, english, 60), 11);
  // The string ends at the zero fill of the array, right after the 11 letters.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(english)), "HAIDIANTIAN");
}

TEST_F(PoiLib, LongNamesStayWithinCapacity) {
  ASSERT_GT(Open(pf::SampleLibrary(0)), 0);
  // 300 two-character words need 1200 bytes of GBK or 2100 letters, far more than any cap below.
  std::vector<uint16_t> many(300, 11);
  for (uint8_t language : {0, 1, 2}) {
    g_kqNEGlobal.cLanguage = language;
    for (int cap : {40, 41, 60}) {
      int n = 0;
      Decode(many, cap, &n);
      EXPECT_GT(n, 0);
      EXPECT_LE(n, cap - 1);
      // A GBK character takes two bytes, so an odd length would mean a split one; letters take one
      // byte each.
      if (language != 1) {
        EXPECT_EQ(n % 2, 0);
      }
    }
  }
}

TEST_F(PoiLib, FreeAllPoiReleasesTheAreaBuffers) {
  ASSERT_GT(Open(pf::SampleLibrary(0)), 0);
  KQPF_CheckAdminCode(110100, 1);
  ASSERT_NE(g_stPoiParams.lCurAdmin, 0);
  // Argument 0 returns 0 and leaves the area loaded; 1 releases it, which resets both the area
  // code and the buffer pointer.
  EXPECT_EQ(POI_FreeAllPOI(0), 0);
  EXPECT_NE(g_stPoiParams.lCurAdmin, 0);
  EXPECT_EQ(POI_FreeAllPOI(1), 1);
  EXPECT_EQ(g_stPoiParams.lCurAdmin, 0);
  EXPECT_EQ(g_stPoiParams.pDataBuf, nullptr);
}

}  // namespace
