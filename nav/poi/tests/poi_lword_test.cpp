// Predictive words of places: counting, the keyword cache and marks, initials, class groups, and
// the facade's merge of both libraries.
#include <map>
#include <string>
#include <vector>

#include "poi_facade.h"
#include "poi_search_env.h"

namespace {

namespace pf = kqnav::poifixture;
using poitest::AllHits;
using poitest::Batches;
using poitest::Collect;
using poitest::Cond;

class PoiWords : public poitest::PoiSearch {
 protected:
  void Add(pf::Library& lib, uint16_t cls, pf::Units name) {
    pf::Area& c = pf::SearchCity(lib);
    const int i = static_cast<int>(c.places.size());
    c.places.push_back(pf::PlaceAt(cls, 0, 0, 40 * i, 30, std::move(name)));
  }
  int Words(const pf::Units& chars, int16_t cls = 0,
            int (*f)(TARVISHCONDITION, int32_t*, LWORD**) = KQPF_GetTarvishWord) {
    key_ = Text(chars);
    TARVISHCONDITION t{0, cls, pf::kSearchCityCode, key_.c_str()};
    count_ = -1;
    list_ = nullptr;
    return f(t, &count_, &list_);
  }
  int Letters(const char* letters, int16_t cls = 0) {
    TARVISHCONDITION t{2, cls, pf::kSearchCityCode, letters};
    count_ = -1;
    list_ = nullptr;
    return KQPF_GetTarvishWord(t, &count_, &list_);
  }
  std::map<uint16_t, uint32_t> Got() const {
    std::map<uint16_t, uint32_t> m;
    for (int i = 0; list_ != nullptr && i < count_; ++i) m[list_[i].wCode] = list_[i].lCount;
    return m;
  }
  uint16_t Gbk(uint16_t ch) const { return lib_.chars[ch - 1].gbk; }
  std::string key_;
  int32_t count_ = -1;
  LWORD* list_ = nullptr;
};

using M = std::map<uint16_t, uint32_t>;

TEST_F(PoiWords, CountsTheCharacterAfterTheTypedText) {
  Add(lib_, 101, {1, 2, 3});     // A B C
  Add(lib_, 101, {4, 1, 2, 5});  // D A B E
  Add(lib_, 501, {1, 9, 2});     // A I B (class 5)
  Add(lib_, 101, {7, 1, 2});     // ends with A B: counted, offers nothing
  Add(lib_, 101, {2, 1, 1});     // B A A: first A only
  ASSERT_GT(OpenLib(), 0);
  EXPECT_EQ(Words({1}), 5);
  EXPECT_EQ(Got(), (M{{Gbk(2), 3}, {Gbk(9), 1}, {Gbk(1), 1}}));
  EXPECT_EQ(list_[0].wCode, Gbk(2)) << "highest count first";
  // One character more: only the names that matched, continued where they ended.
  EXPECT_EQ(Words({1, 2}), 4);
  EXPECT_EQ(Got(), (M{{Gbk(3), 1}, {Gbk(5), 1}}));
  const M ab = Got();
  // One less: the same as typing the first afresh.
  EXPECT_EQ(Words({1}), 5);
  EXPECT_EQ(Got(), (M{{Gbk(2), 3}, {Gbk(9), 1}, {Gbk(1), 1}}));
  g_stPoiParams.iPrevKeyLen = 0;
  EXPECT_EQ(Words({1, 2}), 4) << "afresh";
  EXPECT_EQ(Got(), ab);
  // Class 500: a new computation over group 5 only.
  EXPECT_EQ(Words({1}, 500), 1);
  EXPECT_EQ(Got(), (M{{Gbk(9), 1}}));
  // Characters outside the table: nothing.
  key_ = "\x81\x40";
  TARVISHCONDITION t{0, 0, pf::kSearchCityCode, key_.c_str()};
  EXPECT_EQ(KQPF_GetTarvishWord(t, &count_, &list_), 0);
  EXPECT_EQ(count_, 0);
  // Refused: 65 characters, a province code, another type.
  EXPECT_EQ(Words(pf::Units(65, 1)), 0);
  EXPECT_EQ(list_, nullptr);
  TARVISHCONDITION prov{0, 0, 310000, "\xB0\xA1"};
  EXPECT_EQ(KQPF_GetTarvishWord(prov, &count_, &list_), 0);
  TARVISHCONDITION other{3, 0, pf::kSearchCityCode, "\xB0\xA1"};
  EXPECT_EQ(KQPF_GetTarvishWord(other, &count_, &list_), 0);
}

TEST_F(PoiWords, RepeatedTextReturnsTheStoredListAndSearchesTestTheMarks) {
  Add(lib_, 101, {1, 2, 3});
  Add(lib_, 501, {1, 2, 4});
  Add(lib_, 101, {5, 6});
  ASSERT_GT(OpenLib(), 0);
  EXPECT_EQ(Words({5, 6}), 1);
  EXPECT_EQ(count_, 0) << "the name ends with the text";
  EXPECT_EQ(Words({1, 2}), 2);
  const M first = Got();
  // The names are no longer readable: the repeat answers from the cache.
  POIPARAMS& p = g_stPoiParams;
  std::vector<unsigned char> saved(p.pDataBuf, p.pDataBuf + p.iDataBufSize);
  std::memset(p.pDataBuf, 0, static_cast<size_t>(p.iDataBufSize));
  EXPECT_EQ(Words({1, 2}), 2);
  EXPECT_EQ(Got(), first);
  std::memcpy(p.pDataBuf, saved.data(), saved.size());
  // A keyword search right after, with the same text and type: only the marked names; with a
  // class the cached keyword keeps it a keyword search.
  p.pucMark[0] = 0;  // the first place (class 101) loses its mark
  EXPECT_EQ(KQPF_SearchCityPOI(Cond(0, 0, key_.c_str()), Collect), 1);
  EXPECT_EQ(AllHits().at(0).nPOIType, 501);
  // Zero totals are cached too.
  EXPECT_EQ(Words({9}), 0);
  std::memset(p.pDataBuf, 0, static_cast<size_t>(p.iDataBufSize));
  EXPECT_EQ(Words({9}), 0);
  std::memcpy(p.pDataBuf, saved.data(), saved.size());
}

TEST_F(PoiWords, InitialsGiveTheTwentySixLettersInOrder) {
  Add(lib_, 101, {1, 2, 3});  // ABC
  Add(lib_, 101, {1, 2, 4});  // ABD
  Add(lib_, 101, {2, 1});     // BA
  ASSERT_GT(OpenLib(), 0);
  EXPECT_EQ(Letters("A"), 3);
  ASSERT_EQ(count_, 26);
  for (int i = 0; i < 26; ++i) EXPECT_EQ(list_[i].wCode, 'A' + i);
  EXPECT_EQ(list_[1].lCount, 2u);  // B after A
  EXPECT_EQ(Letters("AB"), 2);
  EXPECT_EQ(list_[2].lCount, 1u);
  EXPECT_EQ(list_[3].lCount, 1u);
  EXPECT_EQ(Letters("ab"), 0) << "no case folding";
  EXPECT_EQ(count_, 26);
  EXPECT_EQ(Letters(std::string(65, 'A').c_str()), 0);
}

TEST_F(PoiWords, FacadeMergesTheUserWords) {
  Add(lib_, 101, {1, 2});
  Add(lib_, 101, {1, 3});
  ASSERT_GT(OpenLib(), 0);
  pf::Library user = pf::SearchLibrary();
  Add(user, 101, {1, 2});
  Add(user, 101, {1, 7});
  ASSERT_TRUE(pf::WriteUserLibrary(user_, user));
  ASSERT_GT(PUSER_InitLibPOI(user_.c_str()), 0);
  EXPECT_EQ(Words({1}, 0, POI_GetTarvishWord), 4);
  EXPECT_EQ(Got(), (M{{Gbk(2), 2}, {Gbk(3), 1}, {Gbk(7), 1}}));
  EXPECT_EQ(list_, g_stPoiParams.pstLWordList);
  EXPECT_EQ(Words({1}, 0, POI_GetTarvishUserWord), 2);
  POI_SetSearchFlag(5);
  EXPECT_EQ(Words({1}, 0, POI_GetTarvishWord), 2) << "user library off";
  POI_SetSearchFlag(4);
  g_kqNEGlobal.cMemMode = 1;
  EXPECT_EQ(Words({1}, 0, POI_GetTarvishWord), 0);
  g_kqNEGlobal.cMemMode = 0;
}

TEST_F(PoiWords, MergedListNeverExceeds512) {
  const uint16_t base = static_cast<uint16_t>(lib_.chars.size() + 1);
  for (int k = 0; k < 520; ++k) {
    const uint16_t g = static_cast<uint16_t>((0x40 + k % 190) << 8 | (0x81 + k / 190));
    lib_.chars.push_back({g, g, 0});
  }
  lib_.words.clear();
  pf::Library user = lib_;
  for (int k = 0; k < 520; ++k) Add(lib_, 101, {1, static_cast<uint16_t>(base + k)});
  Add(user, 101, {1, 2});
  ASSERT_GT(OpenLib(), 0);
  ASSERT_TRUE(pf::WriteUserLibrary(user_, user));
  ASSERT_GT(PUSER_InitLibPOI(user_.c_str()), 0);
  EXPECT_EQ(Words({1}, 0, POI_GetTarvishWord), 521);
  EXPECT_EQ(count_, 512);
  EXPECT_EQ(Got().count(Gbk(2)), 0u) << "the new user word is dropped";
}

}  // namespace
