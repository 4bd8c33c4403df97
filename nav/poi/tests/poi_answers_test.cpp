// The searches around a point and the keyword and initials searches on the libraries of the POI
// benchmarks (a province of 200,000 places; a city of 500,000 places with and without its keyword
// index): every answer (result, error word, every batch handed to the callback, record by record)
// must stay what the tables below recorded. The tables were written by the searches as they were
// before their speed work, so a faster search that changes any hit, its order, a batch or a count
// fails here.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "answers_table.h"
#include "kq/testing.h"
#include "poi_bench_data.h"
#include "poi_idx_writer.h"
#include "poi_params.h"
#include "poi_search.h"
#include "pub_error.h"
#include "pub_path.h"
#include "sys_param.h"

namespace {

namespace pf = kqnav::poifixture;
namespace answers = kqnav::answers;

struct Answer {
  int group;
  int results;  // sum of the results
  int batches;
  uint64_t hash;
  bool operator==(const Answer&) const = default;
};

std::string Line(const Answer& a) {
  return answers::Row("{%d, %d, %d, 0x%016" PRIx64 "},", a.group, a.results, a.batches, a.hash);
}

using answers::Fnv, answers::kFnvStart;
uint64_t Fnv(uint64_t h, int32_t v) { return Fnv(h, &v, sizeof v); }

// Every batch of the current query goes into the answer of its group.
Answer* g_answer = nullptr;
int Hash(POI* list, int n) {
  ++g_answer->batches;
  g_answer->hash = Fnv(g_answer->hash, n);
  g_answer->hash = Fnv(g_answer->hash, list, sizeof(POI) * static_cast<size_t>(n));
  return 0;
}

int Ask(Answer* a, const SEARCHCONDITION& c) {
  g_answer = a;
  g_ul32ErrorCode = 0;
  const int n = KQPF_SearchPOI(c, Hash);
  a->results += n;
  a->hash = Fnv(Fnv(a->hash, n), static_cast<int32_t>(g_ul32ErrorCode));
  return n;
}

void Compare(const char* what, const std::vector<Answer>& got,
             const std::vector<Answer>& expected) {
  answers::ExpectAsRecorded(what, got, expected, Line);
}

class PoiAnswers : public ::testing::Test {
 protected:
  void SetUp() override {
    g_chSlash = '/';
    g_kqNEGlobal.cLanguage = 0;
    g_kqNEGlobal.cMemMode = 0;
  }
  void TearDown() override {
    KQPF_RelLibPOI();
    g_kqNEGlobal.cLanguage = 0;
    g_kqNEGlobal.cMemMode = 0;
  }
  kq::testing::TempDir dir_;
};

extern const std::vector<Answer> kAround, kKeyword;

TEST_F(PoiAnswers, AroundAPointAsRecorded) {
  const pf::AroundData d = pf::AroundProvince();
  const std::string root = dir_.path() + "/poi/";
  ASSERT_TRUE(pf::WriteLibrary(root, d.lib));
  ASSERT_GT(KQPF_InitLibPOI(root.c_str()), 0);
  std::mt19937 rng(77);
  auto inRange = [&](int32_t lo, int32_t hi) {
    return lo + static_cast<int32_t>(rng() % static_cast<uint32_t>(hi - lo + 1));
  };
  constexpr int32_t kRadius[] = {1500, 6000, 4999, 20000, 300, 60000};
  constexpr int16_t kClass[] = {0, 101, 200, 301, 500, 0, 0};
  std::vector<Answer> got;
  for (int g = 0; g < 12; ++g) {
    Answer a{g, 0, 0, kFnvStart};
    for (int k = 0; k < 10; ++k) {
      const int i = g * 10 + k;
      SEARCHCONDITION c{};
      c.nSearchType = 4;
      c.nClassType = kClass[i % 7];
      c.lAdminCode = i % 9 == 8 ? 310100 : 0;
      c.lAroundRange = kRadius[i % 6];
      // Mostly inside the province; some points beyond its edges.
      c.lLon = i % 11 == 10 ? d.west - inRange(0, 300000)
                            : inRange(d.west + 20000, d.west + 20 * 125000 - 20000);
      c.lLat = inRange(d.north - 20 * 83333 + 20000, d.north - 20000);
      // A keyword now and then: one character, or its initial as letters.
      std::string key;
      if (i % 4 == 3) {
        const uint16_t ch = d.lib.chars[rng() % 26].gbk;
        key = std::string{static_cast<char>(ch & 0xFF), static_cast<char>(ch >> 8)};
      } else if (i % 8 == 5) {
        key = std::string(1, static_cast<char>('A' + rng() % 26));
        c.lRoadId = 2;
      }
      c.szKeyWord = key.empty() ? nullptr : key.c_str();
      g_kqNEGlobal.cMemMode = i % 5 == 4 ? 1 : 0;
      Ask(&a, c);
    }
    got.push_back(a);
  }
  Compare("around a point", got, kAround);
}

// Runs of 1..4 characters taken from the names (as typed keywords), and characters taken from a
// name in order with gaps.
std::vector<std::vector<uint16_t>> Keywords(const pf::KeywordData& c, int perLength) {
  std::mt19937 rng(99);
  std::vector<std::vector<uint16_t>> out;
  for (int len = 1; len <= 4; ++len) {
    for (int got = 0, gapped = 0; got < perLength;) {
      const auto& name = c.expanded[rng() % c.expanded.size()];
      if (static_cast<int>(name.size()) < len) continue;
      std::vector<uint16_t> k;
      if (len >= 2 && gapped < perLength / 3 && static_cast<int>(name.size()) > len) {
        // Every character of the name but one, cut to len.
        const size_t skip = 1 + rng() % (name.size() - 1);
        for (size_t j = 0; j < name.size() && static_cast<int>(k.size()) < len; ++j)
          if (j != skip) k.push_back(name[j]);
        ++gapped;
      } else {
        const size_t at = rng() % (name.size() - len + 1);
        k.assign(name.begin() + static_cast<long>(at), name.begin() + static_cast<long>(at) + len);
      }
      out.push_back(k);
      ++got;
    }
  }
  return out;
}

std::string GbkOf(const std::vector<uint16_t>& chars) {
  std::string s;
  for (uint16_t ch : chars) {
    const uint16_t g = pf::KeywordGbk(ch);
    s += static_cast<char>(g & 0xFF);
    s += static_cast<char>(g >> 8);
  }
  return s;
}

TEST_F(PoiAnswers, KeywordsAndInitialsAsRecorded) {
  pf::KeywordData city = pf::KeywordCity(500000);
  const std::string scanRoot = dir_.path() + "/scan/", idxRoot = dir_.path() + "/idx/";
  std::vector<pf::CityLayout> layout;
  ASSERT_TRUE(pf::WriteLibrary(scanRoot, city.lib));
  ASSERT_TRUE(pf::WriteLibrary(idxRoot, city.lib, &layout));
  const std::string idxFile =
      layout.at(0).file.substr(0, layout.at(0).file.rfind('/') + 1) + "allpoi.idx";
  ASSERT_TRUE(pf::WriteKeyIndex(
      idxFile, {pf::IndexCity(city.lib, pf::SearchCity(city.lib), pf::kSearchCityCode)}));
  const std::vector<std::vector<uint16_t>> keys = Keywords(city, 24);
  constexpr int16_t kClass[] = {0, 0, 101, 100, 0, 1700};
  std::vector<Answer> got;
  for (int root = 0; root < 2; ++root) {
    KQPF_RelLibPOI();
    ASSERT_GT(KQPF_InitLibPOI((root == 0 ? idxRoot : scanRoot).c_str()), 0);
    // The name scan reads every name of the city: fewer keywords there.
    const size_t step = root == 0 ? 1 : 4;
    for (size_t g = 0; g * 8 < keys.size(); ++g) {
      Answer a{root * 100 + static_cast<int>(g), 0, 0, kFnvStart};
      for (size_t i = g * 8; i < keys.size() && i < g * 8 + 8; i += step) {
        const std::string key = GbkOf(keys[i]);
        SEARCHCONDITION c{};
        c.nSearchType = 0;
        c.nClassType = kClass[i % 6];
        c.lAdminCode = i % 7 == 6 ? 310101 : pf::kSearchCityCode;
        c.szKeyWord = key.c_str();
        Ask(&a, c);
        // The same keyword as initials, raised to letters by the names' syllables.
        std::string letters;
        for (uint16_t ch : keys[i]) letters += static_cast<char>('A' + (ch % 26));
        c.nSearchType = 2;
        c.szKeyWord = letters.c_str();
        Ask(&a, c);
      }
      got.push_back(a);
    }
  }
  Compare("keywords", got, kKeyword);
}

// clang-format off
const std::vector<Answer> kAround = {
  {0, 2290, 83, 0xfbfd0b6961d58e9c},
  {1, 1534, 48, 0xb1e23e63887e8955},
  {2, 2505, 161, 0x528a8debd1cc92b3},
  {3, 1854, 43, 0xdf6eb994c5d405dd},
  {4, 2854, 70, 0x5cfff3a318ac1493},
  {5, 2001, 82, 0x368c3f9f310b3365},
  {6, 2686, 70, 0xddc1a38fac291cd2},
  {7, 1905, 146, 0x35e2179dbd6b8ba0},
  {8, 2090, 44, 0xd6232ee8781cce37},
  {9, 1676, 63, 0xf23636cc82c9eb26},
  {10, 2384, 128, 0x87e6ffe253ef5341},
  {11, 2807, 114, 0x95bccdffd19fc86e},
};
const std::vector<Answer> kKeyword = {
  {0, 5887, 20, 0x9a29c18905bd57c8},
  {1, 5801, 53, 0x4bd43839d727afc6},
  {2, 5166, 21, 0xa901dfffa5df8de5},
  {3, 39060, 12, 0x36b6ad07da6ef0bb},
  {4, 35681, 12, 0x500000375e8d281e},
  {5, 37281, 12, 0xcb91b8446a511f23},
  {6, 412, 10, 0xcd654c70caa55e68},
  {7, 514, 12, 0x17bdbd7a284ba2a8},
  {8, 2788, 10, 0xc3385ee9c4bb6287},
  {9, 53, 11, 0x08baa2ca520c5f0a},
  {10, 326, 14, 0x40ba089d1bbf0794},
  {11, 201, 10, 0x6cf700645a9893fd},
  {100, 26243, 4, 0x5a9eaf6e145ada85},
  {101, 16748, 4, 0xf6bf932afd430ace},
  {102, 16517, 2, 0x743482dc4fb04bd1},
  {103, 10386, 4, 0x65cf1c3a39bcbfd4},
  {104, 6767, 4, 0x8f6856a1204134d6},
  {105, 6180, 4, 0x1cb44de4237afcae},
  {106, 472, 2, 0x339d288dfec438e5},
  {107, 829, 4, 0x7e39cd2258c014dc},
  {108, 835, 4, 0x7710ae4361976bf0},
  {109, 5, 2, 0x5d3cb7363a8d80b9},
  {110, 607, 4, 0xef5d9399240a8696},
  {111, 46, 4, 0xbaac2abba41809c7},
};
// clang-format on

}  // namespace
