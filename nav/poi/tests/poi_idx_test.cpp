// Keyword index: city records, keyword and initials index searches, candidates from initials
// hits, and damaged index files.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kq/testing.h"
#include "le_codec.h"
#include "poi_idx_format.h"
#include "poi_idx_writer.h"
#include "poi_io.h"
#include "poi_search_env.h"

namespace {

namespace pf = kqnav::poifixture;

namespace ix = kqnav::poiidx;
using poitest::AllHits;
using poitest::Batches;
using poitest::Collect;
using poitest::Cond;

constexpr uint16_t kWordABC = 48;  // word 0: characters 1, 2, 3

class PoiIndex : public poitest::PoiSearch {
 protected:
  std::string IdxPath() {
    const std::string f = City(pf::kSearchCityCode).file;
    return f.substr(0, f.rfind('/') + 1) + "allpoi.idx";
  }
  // Writes the library and an index of the search city (plus `extra` records after it), opens
  // the library and loads the city.
  int OpenIndexed(std::vector<pf::IdxCity> before = {}, std::vector<pf::IdxCity> after = {}) {
    if (!Write(lib_)) return -1;
    before.push_back(pf::IndexCity(lib_, SCity(), pf::kSearchCityCode));
    before.insert(before.end(), after.begin(), after.end());
    if (!pf::WriteKeyIndex(IdxPath(), before)) return -1;
    if (KQPF_InitLibPOI(root_.c_str()) <= 0) return -1;
    return KQPF_LoadCurAreaBuf(pf::kSearchCityCode);
  }
  void Add(uint16_t cls, pf::Units name) {
    const int i = static_cast<int>(SCity().places.size());
    SCity().places.push_back(pf::PlaceAt(cls, 0, 0, 4 * (i % 500), 3 * (i / 500), std::move(name)));
  }
  int Key(const pf::Units& chars, int16_t cls = 0) {
    key_ = Text(chars);
    Batches().clear();
    g_stPoiParams.iPoiNum = 0;
    return KQPF_IDX_SearchOneKeyWord(Cond(0, cls, key_.c_str()), Collect);
  }
  int Spell(const char* letters, int16_t cls = 0) {
    Batches().clear();
    return KQPF_IDX_SearchSpell(Cond(2, cls, letters), Collect);
  }
  struct Ask {
    pf::Units key;
    int16_t cls;
  };
  // Each keyword's result and batches (name, score, class and position of every record), from the
  // walk over the mapped index when `mapped`, else from the whole-list reads.
  std::vector<std::string> Answers(const std::vector<Ask>& asks, bool mapped) {
    std::vector<std::string> out;
    for (const Ask& a : asks) {
      std::optional<kqnav::poi::MappedScope> scope;
      if (mapped) scope.emplace();
      std::string s = std::to_string(Key(a.key, a.cls)) + ":";
      for (const auto& b : Batches()) {
        s += "|";
        for (const POI& h : b)
          s += std::string(h.szName) + "," + std::to_string(h.lDistance) + "," +
               std::to_string(h.nPOIType) + "," + std::to_string(h.lLon) + "," +
               std::to_string(h.lLat) + ";";
      }
      out.push_back(s);
    }
    return out;
  }
  // The bytes of the index file, and the offset and entry count of the posting list of character
  // `c` of the search city.
  std::vector<uint8_t> ListOf(uint16_t c, size_t* off, size_t* count) {
    const int dir = KQPF_IDX_CheckAdminArea(pf::kSearchCityCode);
    std::vector<uint8_t> file = kq::testing::ReadFile(IdxPath());
    const size_t at = static_cast<size_t>(dir) + 8u * (c - 1u);
    if (dir <= 0 || file.size() < at + 8) return {};
    *count = kqnav::DecodeU32(&file[at]);
    *off = kqnav::DecodeU32(&file[at + 4]);
    if (*off + 6 * *count > file.size()) return {};
    return file;
  }
  // Appends 2 to 6 characters from 1..6 to `name`, drawn from the generator state `r`.
  static void AddCommonChars(pf::Units& name, uint32_t& r) {
    r = r * 1103515245u + 12345u;
    const int len = 2 + static_cast<int>((r >> 16) % 5);
    for (int c = 0; c < len; ++c) {
      r = r * 1103515245u + 12345u;
      name.push_back(static_cast<uint16_t>(1 + (r >> 16) % 6));
    }
  }
  // Writes the index file back and opens the library on it again.
  bool Reopen(const std::vector<uint8_t>& file) {
    KQPF_RelLibPOI();
    return kq::testing::WriteFile(IdxPath(), file) && KQPF_InitLibPOI(root_.c_str()) > 0 &&
           KQPF_LoadCurAreaBuf(pf::kSearchCityCode) > 0;
  }
  std::string key_;
};

TEST_F(PoiIndex, CityRecordsFirst512AndFirstOfEqualKeys) {
  Add(101, {1});
  std::vector<pf::IdxCity> before(511), after(100);
  for (int i = 0; i < 511; ++i) before[i].key = static_cast<int16_t>(1000 + i);
  for (int i = 0; i < 100; ++i) after[i].key = static_cast<int16_t>(2000 + i);
  after[0].key = static_cast<int16_t>(pf::kSearchCityCode / 100);  // same key as record 511
  ASSERT_GT(OpenIndexed(before, after), 0);
  EXPECT_EQ(g_stPoiParams.iKeyIdxNum, 512);
  EXPECT_EQ(g_stPoiParams.iDataBufSize, 0) << "an indexed city leaves its names in the file";
  const int dir = KQPF_IDX_CheckAdminArea(pf::kSearchCityCode);
  EXPECT_GT(dir, 0);
  EXPECT_EQ(KQPF_IDX_CheckAdminArea(pf::kSearchCityCode + 2), dir)
      << "a district code finds its city";
  EXPECT_GT(KQPF_IDX_CheckAdminArea(100000), 0) << "record 0";
  EXPECT_EQ(KQPF_IDX_CheckAdminArea(200100), 0) << "record 513 is not read";
  // The record 512 (same key) has an empty directory: the first record's list answers.
  EXPECT_EQ(Key({1}), 1);
}

TEST_F(PoiIndex, MissingIndexSetsTheErrorWordAndKeepsNames) {
  Add(101, {1});
  ASSERT_GT(Open(lib_), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x6020001u);
  ASSERT_GT(KQPF_LoadCurAreaBuf(pf::kSearchCityCode), 0);
  EXPECT_GT(g_stPoiParams.iDataBufSize, 0);
  EXPECT_EQ(KQPF_IDX_CheckAdminArea(pf::kSearchCityCode), 0);
}

TEST_F(PoiIndex, KeywordScoresAdjacentGappedAndOrder) {
  // Place 0 is a valid place: X Y side by side.
  Add(101, {24, 25});             // 0: XY       -> 2000
  Add(101, {24, 3, 25});          // 1: X C Y    -> 1000
  Add(101, {25, 24});             // 2: Y X      -> none
  Add(101, {24, 3, 25, 24, 25});  // 3: both forms -> 2000
  Add(1201, {24, 1, 25});         // 4: class 12, gapped
  ASSERT_GT(OpenIndexed(), 0);
  EXPECT_EQ(Key({24, 25}), 4);
  std::vector<POI> hits = AllHits();
  ASSERT_EQ(Batches().size(), 1u);
  ASSERT_EQ(hits.size(), 4u);
  // Place order; lDistance = score - name length in bytes.
  const std::vector<std::pair<int32_t, int16_t>> want = {
      {2000 - 2 - 4, 101}, {1000 - 3 - 6, 101}, {2000 - 5 - 10, 101}, {1000 - 3 - 6, 1201}};
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(hits[i].lDistance, want[i].first) << i;
    EXPECT_EQ(hits[i].nPOIType, want[i].second) << i;
  }
  EXPECT_EQ(Key({24, 25}, 1200), 1);
  ASSERT_EQ(AllHits().size(), 1u);
  EXPECT_EQ(AllHits()[0].nPOIType, 1201);
  // A character missing from the table: no hits, no callback.
  key_ = Text({24}) + "\x81\x40";
  Batches().clear();
  EXPECT_EQ(KQPF_IDX_SearchOneKeyWord(Cond(0, 0, key_.c_str()), Collect), 0);
  EXPECT_TRUE(Batches().empty());
}

// A search of the engine maps the index and walks its posting lists in place; a direct call reads
// whole lists. Both must hand out the same batches, over more than a batch of matches, with the
// class filter, and when a list is out of place order (which the walk cannot leap through).
TEST_F(PoiIndex, MappedWalkGivesTheWholeListAnswers) {
  uint32_t r = 7;
  for (int i = 0; i < 3000; ++i) {
    pf::Units name;
    AddCommonChars(name, r);
    // Characters 7 and 8 are rare (a list the walk leaps through; that of 7 longer than the runs
    // of entries it tests at a time), 1..6 are in most names (lists whose places it meets a word
    // of places at a time).
    if (i % 37 == 5) name.push_back(7);
    if (i % 53 == 2) name.insert(name.begin(), 8);
    Add(i % 3 == 0 ? 1201 : 101, name);
  }
  ASSERT_GT(OpenIndexed(), 0);
  const std::vector<Ask> asks = {{{1, 2}, 0},       {{1, 2, 3}, 0},    {{2, 2}, 0},
                                 {{3, 1, 3}, 0},    {{6, 5, 4, 3}, 0}, {{1, 2}, 1200},
                                 {{4, 4, 4, 4}, 0}, {{5}, 0},          {{1, 1, 1, 1, 1, 1}, 0},
                                 {{1}, 0},          {{7}, 0},          {{2, 7}, 0},
                                 {{7, 2}, 0},       {{8, 3, 7}, 0},    {{2, 7}, 1200},
                                 {{8, 7}, 0},       {{3, 8}, 0},       {{1, 8, 2, 7}, 0},
                                 {{3, 8, 3}, 0},    {{2, 2, 7}, 0}};
  const std::vector<std::string> whole = Answers(asks, false);
  EXPECT_EQ(Answers(asks, true), whole);
  size_t full = 0;
  for (const std::string& a : whole) full += a.rfind("512:", 0) == 0 ? 1 : 0;
  EXPECT_GT(full, 0u) << "a keyword with more places than a batch";

  // The list of character 1 with its last entry (and next unit) moved to the third place: a leap
  // through it would pass over that entry, where the whole-list reads meet it.
  size_t off = 0, count = 0;
  std::vector<uint8_t> file = ListOf(1, &off, &count);
  ASSERT_GT(count, 4u);
  const auto at = [&](size_t i) { return file.begin() + static_cast<long>(i); };
  std::rotate(at(off + 8), at(off + 4 * (count - 1)), at(off + 4 * count));
  const size_t next = off + 4 * count;
  std::rotate(at(next + 4), at(next + 2 * (count - 1)), at(next + 2 * count));
  ASSERT_TRUE(Reopen(file));
  const std::vector<std::string> shuffled = Answers(asks, false);
  EXPECT_NE(shuffled, whole) << "the swap changes the whole-list answers";
  EXPECT_EQ(Answers(asks, true), shuffled);
}

// The walk makes a place's entries of a dense list from the positions it keeps for it, and so
// must read the file wherever those cannot say all: entries at positions 15 and beyond, gap marks
// in the file, a place's entries out of position order.
TEST_F(PoiIndex, MappedWalkReadsTheFileWhereKeptPositionsCannotTell) {
  uint32_t r = 11;
  for (int i = 0; i < 3000; ++i) {
    pf::Units name;
    // Every fourth name starts with 12 to 15 units of character 9, so that its later characters
    // stand at positions about 15.
    if (i % 4 == 0) name.assign(12 + i / 4 % 4, 9);
    AddCommonChars(name, r);
    if (i % 41 == 3) name.push_back(7);
    Add(i % 3 == 0 ? 1201 : 101, name);
  }
  ASSERT_GT(OpenIndexed(), 0);
  const std::vector<Ask> asks = {{{1, 2}, 0},    {{1, 2, 3}, 0}, {{3, 1, 3}, 0}, {{9, 1, 2}, 0},
                                 {{9, 9, 4}, 0}, {{2, 2}, 0},    {{2, 7}, 0},    {{1, 2}, 1200},
                                 {{6, 5}, 0},    {{4, 4, 4}, 0}};
  const std::vector<std::string> whole = Answers(asks, false);
  EXPECT_EQ(Answers(asks, true), whole);

  size_t off = 0, count = 0;
  // Gap marks on every third entry of character 2's list.
  std::vector<uint8_t> file = ListOf(2, &off, &count);
  ASSERT_GT(count, 100u);
  for (size_t i = 0; i < count; i += 3) file[off + 4 * i + 3] |= 0x01;  // bit 24
  ASSERT_TRUE(Reopen(file));
  const std::vector<std::string> gapped = Answers(asks, false);
  EXPECT_NE(gapped, whole) << "the marks change the whole-list scores";
  EXPECT_EQ(Answers(asks, true), gapped);

  // In character 1's list, the two entries of every place named twice swapped (place order kept).
  file = ListOf(1, &off, &count);
  ASSERT_GT(count, 100u);
  int swapped = 0;
  for (size_t i = 0; i + 1 < count; ++i) {
    const uint32_t a = kqnav::DecodeU32(&file[off + 4 * i]);
    const uint32_t b = kqnav::DecodeU32(&file[off + 4 * i + 4]);
    if (ix::KwPlace(a) != ix::KwPlace(b)) continue;
    std::swap_ranges(file.begin() + static_cast<long>(off + 4 * i),
                     file.begin() + static_cast<long>(off + 4 * i + 4),
                     file.begin() + static_cast<long>(off + 4 * i + 4));
    ++swapped;
    ++i;
  }
  ASSERT_GT(swapped, 10);
  ASSERT_TRUE(Reopen(file));
  const std::vector<std::string> unordered = Answers(asks, false);
  EXPECT_NE(unordered, gapped) << "the swaps change the whole-list answers";
  EXPECT_EQ(Answers(asks, true), unordered);
}

TEST_F(PoiIndex, WordNamesAndLatePositions) {
  // 23 words (69 characters), then D at position 69 and E at 70.
  pf::Units late(23, kWordABC);
  late.push_back(4);
  late.push_back(5);
  Add(101, late);
  Add(101, {kWordABC});
  ASSERT_GT(OpenIndexed(), 0);
  EXPECT_EQ(Key({4, 5}), 1) << "positions 64..127 are valid";
  ASSERT_EQ(AllHits().size(), 1u);
  EXPECT_GT(AllHits()[0].lDistance, 1500) << "side by side";
  EXPECT_EQ(Key({1, 2, 3}), 2) << "characters find names stored with words";
  EXPECT_EQ(Key({3, 4}), 1);
  std::string longKey = Text(pf::Units(65, 1));
  EXPECT_EQ(KQPF_IDX_SearchOneKeyWord(Cond(0, 0, longKey.c_str()), Collect), 0);
}

TEST_F(PoiIndex, InitialsSearch) {
  Add(101, {1, 2, 3});     // ABC
  Add(101, {1, 2, 4, 3});  // ABDC
  Add(101, {2, 3, 1});     // BCA
  ASSERT_GT(OpenIndexed(), 0);
  EXPECT_EQ(Spell("abc"), 1);
  ASSERT_EQ(AllHits().size(), 1u);
  EXPECT_EQ(AllHits()[0].lDistance, 2000 - 3 - 6);
  EXPECT_EQ(Spell("ABC"), 1);
  EXPECT_EQ(Spell("A1"), 0);
  EXPECT_TRUE(Batches().empty());
  EXPECT_EQ(Spell("AB"), 2);
  EXPECT_EQ(Spell("BC"), 2);
  EXPECT_EQ(Spell("B"), 3) << "pairs beginning with B: BC, BD, BC";
  EXPECT_EQ(Spell(std::string(65, 'A').c_str()), 0);
}

TEST_F(PoiIndex, InitialsCandidatesUseFirstOrBest512) {
  for (int i = 0; i < 1100; ++i) Add(101, pf::Units(1 + (i * 7) % 20, 1));
  ASSERT_GT(OpenIndexed(), 0);
  for (const int count : {1023, 1024}) {
    std::vector<uint32_t> list;
    for (int i = 0; i < count; ++i) list.push_back(ix::SpEntry(static_cast<uint32_t>(i), 0, 0));
    ASSERT_EQ(KQPF_IDX_GetPoiOffByIndexs(list.data(), count), 512);
    const POICANDIDATE* c = g_stPoiParams.pstCandList;
    if (count == 1023) {
      for (int i = 0; i < 512; ++i) EXPECT_EQ(c[i].lPoiNo, i);
    } else {
      for (int i = 0; i < 512; ++i) EXPECT_GE(c[i].lKey, 2000 - 10) << "best by score";
    }
  }
  // Place 0 is a candidate; equal places give one.
  const uint32_t rep[] = {ix::SpEntry(0, 0, 0), ix::SpEntry(0, 0, 3), ix::SpEntry(2, 0, 0)};
  EXPECT_EQ(KQPF_IDX_GetPoiOffByIndexs(rep, 3), 2);
}

TEST_F(PoiIndex, IntersectionMarksEntriesThatDidNotEnter) {
  uint32_t a[] = {ix::KwEntry(0, 0), ix::KwEntry(0, 70), ix::KwEntry(5, 3)};
  uint32_t b[] = {ix::KwEntry(0, 71), ix::KwEntry(5, 1), ix::KwEntry(5, 9)};
  ASSERT_EQ(KQPF_IDX_GetKeyOffAnd(a, 3, b, 3), 3);
  EXPECT_EQ(a[0], ix::KwEntry(0, 71, true)) << "after position 0 with a gap";
  EXPECT_EQ(a[1], ix::KwEntry(0, 71)) << "right after position 70";
  EXPECT_EQ(a[2], ix::KwEntry(5, 9, true));
  EXPECT_EQ(b[0], ix::KwEntry(0, 71));
  EXPECT_EQ(b[1], ix::kNoEntry) << "place 5 position 1 is before 3";
  EXPECT_EQ(b[2], ix::KwEntry(5, 9));
}

TEST_F(PoiIndex, DamagedIndexGivesNoHitsAndNoCrash) {
  for (int i = 0; i < 40; ++i) Add(i % 2 ? 101 : 1201, {static_cast<uint16_t>(1 + i % 5), 2, 3});
  ASSERT_GT(OpenIndexed(), 0);
  const std::vector<uint8_t> good = kq::testing::ReadFile(IdxPath());
  ASSERT_FALSE(good.empty());
  const std::string path = IdxPath();
  auto probe = [&](const std::vector<uint8_t>& bytes) {
    KQPF_RelLibPOI();
    ASSERT_TRUE(kq::testing::WriteFile(path, bytes));
    ASSERT_GT(KQPF_InitLibPOI(root_.c_str()), 0);
    KQPF_LoadCurAreaBuf(pf::kSearchCityCode);
    Key({2, 3});
    Key({1}, 1200);
    Spell("BC");
    Spell("B", 100);
    key_ = Text({2, 3});
    KQPF_IDX_SearchKeyWord(Cond(0, 0, key_.c_str()), Collect);
    int32_t n = 0;
    LWORD* l = nullptr;
    for (auto* f : {KQPF_IDX_GetOneKeyLWord, KQPF_IDX_GetKeyLWord}) {
      g_stPoiParams.iPrevKeyLen = 0;
      f(TARVISHCONDITION{0, 0, pf::kSearchCityCode, key_.c_str()}, &n, &l);
    }
    KQPF_IDX_GetSpellLWord(TARVISHCONDITION{2, 0, pf::kSearchCityCode, "BC"}, &n, &l);
    for (const POI& p : AllHits()) EXPECT_LT(p.nPOIType, 1300);
  };
  for (size_t cut = 0; cut < good.size(); cut += 1 + good.size() / 97) {
    probe(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cut)));
  }
  for (size_t at = 112; at < good.size(); at += 1 + good.size() / 211) {
    std::vector<uint8_t> bad = good;
    bad[at] ^= 0xA5;
    if (at + 3 < bad.size()) bad[at + 3] ^= 0x80;
    probe(bad);
  }
}

TEST_F(PoiIndex, FrequentSingleLetterWithClassGoesToTheClassSearch) {
  // Class-12 names end in A: no pair of the index begins with their A, the class search finds them.
  for (int i = 0; i < 2800; ++i) {
    const uint16_t other = static_cast<uint16_t>(2 + i % 24);
    if (i % 4 != 0)
      Add(101, {1, other});
    else
      Add(1201, {other, 1});
  }
  ASSERT_GT(OpenIndexed(), 0);
  EXPECT_EQ(Spell("A"), 512) << "no filter: the first 512 places";
  ASSERT_EQ(AllHits().size(), 512u);
  Batches().clear();
  const int byClass = KQPF_SearchSubClass(Cond(1, 1200, "A", 2), Collect);
  const std::vector<POI> classHits = AllHits();
  ASSERT_GT(byClass, 0);
  EXPECT_EQ(Spell("A", 1200), byClass);
  EXPECT_FALSE(AllHits().empty());
  EXPECT_EQ(AllHits().size(), classHits.size());
  for (const POI& p : AllHits()) EXPECT_EQ(p.nPOIType, 1201);
}

// Predictive words of an indexed city.
class PoiIndexWords : public PoiIndex {
 protected:
  int Words(const pf::Units& chars, int16_t cls = 0) {
    key_ = Text(chars);
    return Predict(KQPF_IDX_GetOneKeyLWord, 0, cls, key_.c_str());
  }
  int Letters(const char* letters, int16_t cls = 0) {
    return Predict(KQPF_IDX_GetSpellLWord, 2, cls, letters);
  }
  int Predict(int (*f)(TARVISHCONDITION, int32_t*, LWORD**), int16_t type, int16_t cls,
              const char* key) {
    TARVISHCONDITION c{type, cls, pf::kSearchCityCode, key};
    count_ = -1;
    list_ = nullptr;
    return f(c, &count_, &list_);
  }
  uint16_t Gbk(uint16_t ch) const { return lib_.chars[ch - 1].gbk; }
  std::vector<std::pair<uint16_t, uint32_t>> List() const {
    std::vector<std::pair<uint16_t, uint32_t>> v;
    for (int i = 0; list_ != nullptr && i < count_; ++i)
      v.push_back({list_[i].wCode, list_[i].lCount});
    return v;
  }
  int32_t count_ = -1;
  LWORD* list_ = nullptr;
};

TEST_F(PoiIndexWords, KeywordCountsTheNextCharacters) {
  Add(101, {24, 1});         // X A
  Add(101, {24, 2, 24, 1});  // X B X A
  Add(101, {3, 24});         // X ends the name: counts nothing
  Add(101, {24, kWordABC});  // the next unit is a word: its first character A
  Add(1201, {24, 25, 5});    // X Y E, class 12
  Add(101, {24, 9, 25, 6});  // X I Y F
  Add(101, {25, 24});        // Y only before X
  ASSERT_GT(OpenIndexed(), 0);
  EXPECT_EQ(Words({24}), 6);
  using V = std::vector<std::pair<uint16_t, uint32_t>>;
  EXPECT_EQ(List(), (V{{Gbk(1), 3}, {Gbk(2), 1}, {Gbk(9), 1}, {Gbk(25), 1}}));
  EXPECT_EQ(g_stPoiParams.iPrevKeyHits, 6);
  EXPECT_EQ(Words({24, 25}), 2);
  EXPECT_EQ(List(), (V{{Gbk(5), 1}, {Gbk(6), 1}}));
  EXPECT_EQ(Words({24, 25}, 1200), 2) << "the same keyword: the stored list, class not compared";
  g_stPoiParams.iPrevKeyLen = 0;
  EXPECT_EQ(Words({24, 25}, 1200), 1);
  EXPECT_EQ(List(), (V{{Gbk(5), 1}}));
  g_stPoiParams.iPrevKeyLen = 0;
  EXPECT_EQ(Words({24}, 1200), 1) << "one character with a class: failing entries count nothing";
  EXPECT_EQ(List(), (V{{Gbk(25), 1}}));
  // The last character ends every matching name: an empty list, total 0.
  EXPECT_EQ(Words({24, 25, 6}), 0);
  EXPECT_EQ(count_, 0);
  EXPECT_NE(list_, nullptr);
  // A first character missing from the table: an empty list; the cache holds the keyword.
  key_ = "\x81\x40";
  EXPECT_EQ(Predict(KQPF_IDX_GetOneKeyLWord, 0, 0, key_.c_str()), 0);
  EXPECT_EQ(g_stPoiParams.iPrevKeyLen, 1);
  // 65 characters are refused.
  EXPECT_EQ(Words(pf::Units(65, 24)), 0);
  EXPECT_EQ(list_, nullptr);
}

TEST_F(PoiIndexWords, RepeatedKeywordDoesNotReadTheFile) {
  Add(101, {24, 1});
  Add(101, {24, 2});
  ASSERT_GT(OpenIndexed(), 0);
  ASSERT_EQ(Words({24}), 2);
  const auto first = List();
  ASSERT_TRUE(
      kq::testing::WriteFile(IdxPath(), std::vector<uint8_t>{}));  // the open file is now empty
  EXPECT_EQ(Words({24}), 2);
  EXPECT_EQ(List(), first);
  g_stPoiParams.iPrevKeyLen = 0;
  EXPECT_EQ(Words({24}), 0) << "a fresh request finds nothing in the empty file";
}

TEST_F(PoiIndexWords, MoreThan512NextCharactersAreSortedInFull) {
  const uint16_t base = static_cast<uint16_t>(lib_.chars.size() + 1);
  for (int k = 0; k < 600; ++k) {
    const uint16_t g = static_cast<uint16_t>((0x40 + k % 190) << 8 | (0x81 + k / 190));
    lib_.chars.push_back({g, g, 0});
  }
  lib_.words.clear();
  for (int k = 0; k < 600; ++k) Add(101, {24, static_cast<uint16_t>(base + k)});
  Add(101, {24, static_cast<uint16_t>(base + 599)});  // the last character twice
  ASSERT_GT(OpenIndexed(), 0);
  EXPECT_EQ(Words({24}), 601);
  ASSERT_EQ(count_, 512);
  EXPECT_EQ(list_[0].wCode, Gbk(static_cast<uint16_t>(base + 599)));
  EXPECT_EQ(list_[0].lCount, 2u);
  for (int i = 1; i < 512; ++i) EXPECT_EQ(list_[i].lCount, 1u);
}

TEST_F(PoiIndexWords, InitialsGiveTheTwentySixLetters) {
  Add(101, {2, 3});       // BC
  Add(101, {2, 4, 10});   // BDJ
  Add(101, {2, 3, 1});    // BCA
  Add(101, {2, 10, 11});  // BJK
  Add(101, {2, 10});      // BJ
  ASSERT_GT(OpenIndexed(), 0);
  EXPECT_EQ(Letters("B"), 5);
  ASSERT_EQ(count_, 26);
  for (int i = 0; i < 26; ++i) EXPECT_EQ(list_[i].wCode, 'A' + i);
  EXPECT_EQ(list_[2].lCount, 2u);  // BC
  EXPECT_EQ(list_[3].lCount, 1u);  // BD
  EXPECT_EQ(list_[9].lCount, 2u);  // BJ
  EXPECT_EQ(Letters("bj"), 2);
  ASSERT_EQ(count_, 26);
  for (int i = 0; i < 26; ++i) EXPECT_EQ(list_[i].lCount, i == 10 ? 1u : 0u) << i;
  const auto bj = List();
  EXPECT_EQ(Letters("BJ"), 2);
  EXPECT_EQ(List(), bj);
  EXPECT_EQ(Letters("BDJ"), 1) << "odd length: the last pair overlaps";
  EXPECT_EQ(Letters("ZZ"), 0) << "no list for the first pair";
  EXPECT_EQ(count_, -1) << "outputs untouched";
  EXPECT_EQ(Letters("B1"), 0);
  EXPECT_EQ(Letters(std::string(65, 'B').c_str()), 0);
}

// Word-split search and predictive words over the index.
class PoiIndexSplit : public PoiIndexWords {
 protected:
  // Adds a word of the given characters; its text unit.
  uint16_t AddWord(pf::Units chars) {
    pf::Units spells;
    for (uint16_t c : chars) spells.push_back(lib_.chars[c - 1].spell);
    lib_.words.push_back({chars, spells});
    return static_cast<uint16_t>(lib_.chars.size() + lib_.words.size());
  }
  uint16_t Term(uint16_t unit) const { return static_cast<uint16_t>(unit - 1); }
  int Search(const pf::Units& chars) {
    key_ = Text(chars);
    Batches().clear();
    g_stPoiParams.iPoiNum = 0;
    return KQPF_IDX_SearchKeyWord(Cond(0, 0, key_.c_str()), Collect);
  }
};

TEST_F(PoiIndexSplit, WordListHelpers) {
  const uint16_t xy = AddWord({24, 25}), yz = AddWord({25, 26}), xyz1 = AddWord({24, 25, 26, 1});
  Add(101, {1});
  ASSERT_GT(OpenIndexed(), 0);
  const uint16_t k[] = {24, 25, 26};
  uint16_t out[64];
  ASSERT_EQ(KQPF_IDX_SplitKeyWords(k, 3, out), 2);
  EXPECT_EQ(out[0], Term(xy));
  EXPECT_EQ(out[1], 25) << "Z alone: character number - 1";
  ASSERT_EQ(KQPF_IDX_RevSplitKeyWords(k, 3, out), 2);
  EXPECT_EQ(out[0], Term(yz)) << "last piece first";
  EXPECT_EQ(out[1], 23);
  const uint16_t one[] = {9};
  ASSERT_EQ(KQPF_IDX_SplitKeyWords(one, 1, out), 1);
  EXPECT_EQ(out[0], 8);
  // Words holding the characters in order, in word-list order.
  ASSERT_EQ(KQPF_IDX_GetTextWords(k, 2, out, 64), 2);
  EXPECT_EQ(out[0], Term(xy));
  EXPECT_EQ(out[1], Term(xyz1));
  EXPECT_EQ(KQPF_IDX_GetTextWords(k, 2, out, 1), 1) << "the maximum";
  // Words holding a character, or a word as one run and longer.
  EXPECT_EQ(KQPF_IDX_GetIdxWords(24, out, 64), 3) << "character Y (term 24)";
  ASSERT_EQ(KQPF_IDX_GetIdxWords(Term(xy), out, 64), 1);
  EXPECT_EQ(out[0], Term(xyz1));
  // The rest after the first piece: Y Z -> words holding Y then Z.
  const uint16_t split[] = {23, Term(yz)};
  ASSERT_EQ(KQPF_IDX_CombinWord(split, 2, out, 64), 2);
  EXPECT_EQ(out[0], Term(yz));
  // Following character inside a word, arguments as index terms.
  struct Case {
    uint16_t a, b;
    int16_t want;
  } cases[] = {{23, Term(xyz1), 24},       {25, Term(xyz1), 0},       {0, Term(xyz1), 0},
               {Term(xy), Term(xyz1), 25}, {Term(yz), Term(xyz1), 0}, {23, 5, 0},
               {Term(yz), Term(yz), 0}};
  for (const Case& c : cases)
    EXPECT_EQ(KQPF_IDX_GetIdxByWord(c.a, c.b), c.want) << c.a << " in " << c.b;
  // Ordering by posting count.
  std::vector<int32_t> dir(2 * (lib_.chars.size() + lib_.words.size()), 0);
  dir[2 * Term(xy)] = 1;
  dir[2 * Term(yz)] = 5;
  dir[2 * Term(xyz1)] = 3;
  uint16_t list[] = {Term(xy), Term(yz), Term(xyz1), 60000};
  KQPF_IDX_GetIdxOrder(dir.data(), list, 4);
  EXPECT_EQ(list[0], Term(yz));
  EXPECT_EQ(list[1], Term(xyz1));
  EXPECT_EQ(list[2], Term(xy));
}

TEST_F(PoiIndexSplit, ForwardAndReverseSplitsAreBothSearched) {
  const uint16_t xy = AddWord({24, 25}), yz = AddWord({25, 26});
  Add(101, {xy, 26, 1});  // found through XY + Z
  Add(101, {24, yz, 2});  // found through X + YZ
  Add(101, {24, 26});     // not a hit
  ASSERT_GT(OpenIndexed(), 0);
  EXPECT_EQ(Search({24, 25, 26}), 2);
  ASSERT_EQ(Batches().size(), 1u);
  EXPECT_EQ(AllHits().size(), 2u);
  for (const POI& h : AllHits())
    EXPECT_EQ(h.lDistance, 1000 - static_cast<int>(strnlen(h.szName, 120))) << "score 1000";
  // Nothing found still calls back; characters outside the table find nothing.
  EXPECT_EQ(Search({9, 10}), 0);
  EXPECT_EQ(Batches().size(), 1u);
  EXPECT_EQ(Search(pf::Units(65, 24)), 0);
}

TEST_F(PoiIndexSplit, Only20AlternativesWithTheMostPostingsAreTried) {
  const uint16_t ab = AddWord({1, 2});
  std::vector<uint16_t> longer;
  for (int k = 0; k < 25; ++k) longer.push_back(AddWord({1, 2, static_cast<uint16_t>(4 + k)}));
  // Word k is in k + 1 names, after X.
  for (int k = 0; k < 25; ++k) {
    for (int i = 0; i <= k; ++i) Add(101, {24, longer[k], static_cast<uint16_t>(1 + i % 20)});
  }
  ASSERT_GT(OpenIndexed(), 0);
  (void)ab;
  EXPECT_EQ(Search({24, 1, 2}), 6 + 7 + 8 + 9 + 10 + 11 + 12 + 13 + 14 + 15 + 16 + 17 + 18 + 19 +
                                    20 + 21 + 22 + 23 + 24 + 25);
}

TEST_F(PoiIndexSplit, PredictiveWordsCountTheCharacterInsideTheWord) {
  const uint16_t abc = kWordABC;
  Add(101, {abc, 9});   // A B C I: after "A B" comes C, inside the word
  Add(101, {1, 2, 5});  // A B E
  Add(101, {24, abc});
  ASSERT_GT(OpenIndexed(), 0);
  key_ = Text({1, 2});
  EXPECT_GT(Predict(KQPF_IDX_GetKeyLWord, 0, 0, key_.c_str()), 0);
  std::map<uint16_t, uint32_t> got;
  for (const auto& [code, n] : List()) got[code] = n;
  EXPECT_GE(got[Gbk(3)], 2u) << "C follows A B inside the word in two names";
  EXPECT_GE(got[Gbk(5)], 1u);
  EXPECT_EQ(got.count(Gbk(9)), 0u);
  const auto first = List();
  const int total = g_stPoiParams.iPrevKeyHits;
  EXPECT_EQ(Predict(KQPF_IDX_GetKeyLWord, 0, 0, key_.c_str()), total) << "the stored list";
  EXPECT_EQ(List(), first);
}

}  // namespace
