// Keyword search over one generated city of 500,000 places (name block within the 5,242,880 bytes
// an area may hold, so that the city also loads without its keyword index), through the engine's
// name scan (no allpoi.idx), through its keyword index, and against the peer a developer would
// pick for "names containing this text": SQLite FTS5 with the trigram tokenizer over the same
// names in UTF-8 (LIKE on the plain table for keywords under three characters, which a trigram
// index cannot answer).
//
// The engine matches the keyword's characters in order with gaps allowed; SQLite matches them as
// one run. Before timing, every keyword is checked: the engine's hits whose names hold the keyword
// as one run are exactly SQLite's hits (keywords with fewer than 512 engine hits, where the
// engine's batch is complete), and the name scan and the index find the same places. Rounds then
// interleave the three; queries per second, hits found, the median index / SQLite ratio with its
// spread, and the index sizes are printed.
//
// Usage: nav_poi_keyword_bench [rounds (>= 5, default 5)] [places (default 500000)]
#include <iconv.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "kq/testing.h"
#include "poi_fixture.h"
#include "poi_idx_writer.h"
#include "poi_params.h"
#include "poi_search.h"
#include "pub_error.h"
#include "pub_path.h"
#include "sys_param.h"

namespace {

namespace pf = kqnav::poifixture;

constexpr int kChars = 3000;  // GB2312 level-1 characters from B0A1 on
constexpr int kWords = 300;   // two- and three-character words
constexpr int kPerClass = 6;  // keywords per length and frequency

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "nav_poi_keyword_bench: %s\n", what);
  std::exit(1);
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// GBK code of character number c (1-based), lead byte in the low half.
uint16_t Gbk(int c) {
  const int i = c - 1;
  return static_cast<uint16_t>((0xA1 + i % 94) << 8 | (0xB0 + i / 94));
}

std::string GbkText(const std::vector<uint16_t>& chars) {
  std::string s;
  for (uint16_t c : chars) {
    const uint16_t g = Gbk(c);
    s += static_cast<char>(g & 0xFF);
    s += static_cast<char>(g >> 8);
  }
  return s;
}

std::string Utf8(const std::string& gbk) {
  static iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) Fail("iconv cannot convert GBK");
  std::string out(gbk.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(gbk.data());
  size_t inLeft = gbk.size(), outLeft = out.size();
  char* o = out.data();
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<size_t>(-1)) Fail("bad GBK text");
  out.resize(out.size() - outLeft);
  return out;
}

struct City {
  pf::Library lib;
  std::vector<std::vector<uint16_t>> expanded;  // names as character numbers, place order
  std::vector<std::pair<int32_t, int32_t>> where;
};

City Generate(int places) {
  City c;
  c.lib = pf::SearchLibrary();
  pf::Library& lib = c.lib;
  lib.chars.clear();
  lib.syllables.clear();
  for (int i = 0; i < 26; ++i) lib.syllables.push_back(std::string(1, static_cast<char>('A' + i)));
  for (int i = 1; i <= kChars; ++i) {
    lib.chars.push_back({Gbk(i), Gbk(i), static_cast<uint16_t>(1 + i % 26)});
  }
  std::mt19937 rng(2024);
  // Character frequencies fall with rank, as in place names.
  std::vector<double> weights(kChars);
  for (int i = 0; i < kChars; ++i) weights[i] = 1.0 / (i + 1);
  std::discrete_distribution<int> pick(weights.begin(), weights.end());
  lib.words.clear();
  for (int w = 0; w < kWords; ++w) {
    pf::Word word;
    const int len = 2 + w % 2;
    for (int j = 0; j < len; ++j) {
      word.chars.push_back(static_cast<uint16_t>(1 + pick(rng)));
      word.spells.push_back(lib.chars[word.chars.back() - 1].spell);
    }
    lib.words.push_back(word);
  }
  std::uniform_int_distribution<int> length(2, 6), wordPick(0, kWords - 1), chance(0, 9);
  pf::Area& city = pf::SearchCity(lib);
  city.places.reserve(static_cast<size_t>(places));
  for (int i = 0; i < places; ++i) {
    pf::Units name;
    const int len = length(rng);
    for (int j = 0; j < len; ++j) {
      if (chance(rng) == 0) {
        name.push_back(static_cast<uint16_t>(kChars + 1 + wordPick(rng)));
      } else {
        name.push_back(static_cast<uint16_t>(1 + pick(rng)));
      }
    }
    const int mesh = i / 400;  // 1,250 meshes of 400 places
    city.places.push_back(pf::PlaceAt(101, mesh % 40, mesh / 40, 4 * (i % 400) * 50,
                                      3 * ((i / 400) % 7), std::move(name)));
  }
  for (size_t k : pf::PlaceOrder(city)) {
    const pf::Place& p = city.places[k];
    std::vector<uint16_t> chars;
    for (uint16_t u : p.name) {
      if (u <= kChars) {
        chars.push_back(u);
      } else {
        const pf::Word& w = lib.words[u - kChars - 1];
        chars.insert(chars.end(), w.chars.begin(), w.chars.end());
      }
    }
    c.expanded.push_back(chars);
    c.where.push_back({p.lon, p.lat});
  }
  return c;
}

// ---- engine ----

std::vector<POI>& Hits() {
  static std::vector<POI> h;
  return h;
}
int Keep(POI* list, int n) {
  Hits().insert(Hits().end(), list, list + n);
  return 0;
}
int Drop(POI*, int) { return 0; }

int EngineSearch(const std::string& key, PoiSearchCallbackFn cb) {
  SEARCHCONDITION c{};
  c.lAdminCode = pf::kSearchCityCode;
  c.szKeyWord = key.c_str();
  return KQPF_SearchKeyWord(c, cb);
}

void OpenEngine(const std::string& root) {
  KQPF_RelLibPOI();
  if (KQPF_InitLibPOI(root.c_str()) <= 0) Fail("the engine does not open the library");
  if (KQPF_CheckAdminCode(pf::kSearchCityCode, 1) <= 0) Fail("the city does not load");
}

// Places (as positions) among the engine's hits whose names hold the keyword as one run.
std::set<std::pair<int32_t, int32_t>> RunHits(const std::string& key) {
  std::set<std::pair<int32_t, int32_t>> s;
  for (const POI& p : Hits()) {
    const std::string name(p.szName, strnlen(p.szName, sizeof p.szName));
    for (size_t at = name.find(key); at != std::string::npos; at = name.find(key, at + 1)) {
      if (at % 2 == 0) {
        s.insert({p.lLon, p.lLat});
        break;
      }
    }
  }
  return s;
}

// ---- SQLite ----

struct Peer {
  sqlite3* db = nullptr;
  sqlite3_stmt* fts = nullptr;
  sqlite3_stmt* like = nullptr;

  explicit Peer(const std::string& path, const City& c) {
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) Fail("SQLite cannot open its database");
    Exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    Exec("CREATE TABLE place(id INTEGER PRIMARY KEY, name TEXT);");
    Exec(
        "CREATE VIRTUAL TABLE fts USING fts5(name, content='place', content_rowid='id', "
        "tokenize='trigram');");
    Exec("BEGIN;");
    sqlite3_stmt* ins = Prepare("INSERT INTO place(id, name) VALUES(?, ?);");
    for (size_t i = 0; i < c.expanded.size(); ++i) {
      const std::string u = Utf8(GbkText(c.expanded[i]));
      sqlite3_bind_int64(ins, 1, static_cast<sqlite3_int64>(i));
      sqlite3_bind_text(ins, 2, u.c_str(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
      if (sqlite3_step(ins) != SQLITE_DONE) Fail("SQLite insert failed");
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    Exec("INSERT INTO fts(fts) VALUES('rebuild');");
    Exec("COMMIT;");
    fts = Prepare("SELECT rowid FROM fts WHERE fts MATCH ?;");
    like = Prepare("SELECT id FROM place WHERE name LIKE ?;");
  }
  ~Peer() {
    sqlite3_finalize(fts);
    sqlite3_finalize(like);
    sqlite3_close(db);
  }
  void Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      std::fprintf(stderr, "%s: %s\n", sql, err != nullptr ? err : "?");
      Fail("SQLite statement failed");
    }
  }
  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) Fail("SQLite prepare failed");
    return s;
  }
  // Rows whose name holds the UTF-8 text of `chars` characters as one run.
  std::vector<int64_t> Find(const std::string& utf8, int chars) {
    sqlite3_stmt* s = chars >= 3 ? fts : like;
    const std::string arg = chars >= 3 ? "\"" + utf8 + "\"" : "%" + utf8 + "%";
    sqlite3_bind_text(s, 1, arg.c_str(), static_cast<int>(arg.size()), SQLITE_TRANSIENT);
    std::vector<int64_t> rows;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) rows.push_back(sqlite3_column_int64(s, 0));
    if (rc != SQLITE_DONE) Fail("SQLite query failed");
    sqlite3_reset(s);
    return rows;
  }
};

struct Keyword {
  std::vector<uint16_t> chars;
  std::string gbk, utf8;
  size_t peerHits = 0;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 5;
  const int places = argc > 2 ? std::clamp(std::atoi(argv[2]), 1000, 500000) : 500000;
  g_chSlash = '/';
  g_kqNEGlobal.cLanguage = 0;
  g_kqNEGlobal.cMemMode = 0;

  kq::testing::TempDir dir;
  const std::string scanRoot = dir.path() + "/scan/", idxRoot = dir.path() + "/idx/";
  City city = Generate(places);
  std::vector<pf::CityLayout> layout;
  if (!pf::WriteLibrary(scanRoot, city.lib) || !pf::WriteLibrary(idxRoot, city.lib, &layout))
    Fail("cannot write the libraries");
  const std::string idxFile =
      layout.at(0).file.substr(0, layout.at(0).file.rfind('/') + 1) + "allpoi.idx";
  if (!pf::WriteKeyIndex(idxFile,
                         {pf::IndexCity(city.lib, pf::SearchCity(city.lib), pf::kSearchCityCode)}))
    Fail("cannot write the keyword index");
  const std::string dbPath = dir.path() + "/peer.db";
  Peer peer(dbPath, city);

  // Keywords: runs of 1..4 characters sampled from the names, sorted by the number of places
  // holding them into frequent (512 or more) and rare.
  std::mt19937 rng(99);
  auto pack = [](const uint16_t* c, int len) {
    uint64_t v = static_cast<uint64_t>(len);
    for (int i = 0; i < len; ++i) v = v << 12 | c[i];
    return v;
  };
  std::map<uint64_t, std::vector<uint16_t>> candidates;
  for (int len = 1; len <= 4; ++len) {
    for (int got = 0, tries = 0; got < 200 && tries < 100000; ++tries) {
      const auto& name = city.expanded[rng() % city.expanded.size()];
      if (static_cast<int>(name.size()) < len) continue;
      const size_t at = rng() % (name.size() - len + 1);
      if (candidates
              .emplace(pack(&name[at], len),
                       std::vector<uint16_t>(name.begin() + static_cast<long>(at),
                                             name.begin() + static_cast<long>(at) + len))
              .second)
        ++got;
    }
  }
  std::map<uint64_t, long> holders;  // places holding each candidate as one run
  for (const auto& name : city.expanded) {
    std::set<uint64_t> inName;
    for (int len = 1; len <= 4; ++len) {
      for (size_t at = 0; at + len <= name.size(); ++at) {
        const uint64_t v = pack(&name[at], len);
        if (candidates.count(v) != 0) inName.insert(v);
      }
    }
    for (uint64_t v : inName) ++holders[v];
  }
  std::map<std::pair<int, bool>, std::vector<Keyword>> classes;
  for (const auto& [v, chars] : candidates) {
    auto& cls = classes[{static_cast<int>(chars.size()), holders[v] >= 512}];
    if (cls.size() >= kPerClass) continue;
    Keyword k;
    k.chars = chars;
    k.gbk = GbkText(chars);
    k.utf8 = Utf8(k.gbk);
    k.peerHits = static_cast<size_t>(holders[v]);
    cls.push_back(k);
  }

  // Same answers first.
  std::map<std::string, std::set<std::pair<int32_t, int32_t>>> scanRuns;
  std::map<std::string, int> scanCount;
  OpenEngine(scanRoot);
  if (g_stPoiParams.iDataBufSize <= 0) Fail("the scan library has no name block");
  for (auto& [cls, keys] : classes) {
    for (const Keyword& k : keys) {
      Hits().clear();
      scanCount[k.gbk] = EngineSearch(k.gbk, Keep);
      scanRuns[k.gbk] = RunHits(k.gbk);
    }
  }
  OpenEngine(idxRoot);
  if (g_stPoiParams.iDataBufSize != 0) Fail("the indexed city loaded its name block");
  for (auto& [cls, keys] : classes) {
    for (const Keyword& k : keys) {
      Hits().clear();
      const int n = EngineSearch(k.gbk, Keep);
      if (n >= 512) continue;
      const auto runs = RunHits(k.gbk);
      std::set<std::pair<int32_t, int32_t>> want;
      for (int64_t row : peer.Find(k.utf8, static_cast<int>(k.chars.size())))
        want.insert(city.where[static_cast<size_t>(row)]);
      if (runs != want || scanRuns[k.gbk] != want || scanCount[k.gbk] != n) {
        std::fprintf(stderr,
                     "keyword of %zu characters: index %d (%zu in one run), scan %d (%zu), "
                     "SQLite %zu\n",
                     k.chars.size(), n, runs.size(), scanCount[k.gbk], scanRuns[k.gbk].size(),
                     want.size());
        Fail("the engine and SQLite disagree");
      }
    }
  }

  // Timed rounds.
  struct Times {
    std::vector<double> scan, index, peer, ratio;
    long engineHits = 0, peerHits = 0;
  };
  std::map<std::pair<int, bool>, Times> times;
  for (int r = 0; r < rounds; ++r) {
    OpenEngine(scanRoot);
    for (auto& [cls, keys] : classes) {
      const auto t0 = std::chrono::steady_clock::now();
      for (const Keyword& k : keys) EngineSearch(k.gbk, Drop);
      times[cls].scan.push_back(keys.size() / Seconds(std::chrono::steady_clock::now() - t0));
    }
    OpenEngine(idxRoot);
    for (auto& [cls, keys] : classes) {
      long hits = 0;
      const auto t0 = std::chrono::steady_clock::now();
      for (const Keyword& k : keys) hits += EngineSearch(k.gbk, Drop);
      times[cls].index.push_back(keys.size() / Seconds(std::chrono::steady_clock::now() - t0));
      times[cls].engineHits = hits;
    }
    for (auto& [cls, keys] : classes) {
      long hits = 0;
      const auto t0 = std::chrono::steady_clock::now();
      for (const Keyword& k : keys) hits += static_cast<long>(peer.Find(k.utf8, cls.first).size());
      Times& t = times[cls];
      t.peer.push_back(keys.size() / Seconds(std::chrono::steady_clock::now() - t0));
      t.peerHits = hits;
      t.ratio.push_back(t.index.back() / t.peer.back());
    }
  }
  KQPF_RelLibPOI();

  struct stat st {};
  const long idxBytes = stat(idxFile.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
  const long dbBytes = stat(dbPath.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
  std::printf("POI keyword search, %d places, %d rounds (queries per second, median)\n", places,
              rounds);
  std::printf("index sizes: allpoi.idx %ld bytes; SQLite names + FTS5 trigram %ld bytes\n",
              idxBytes, dbBytes);
  std::printf("%-5s %-9s %4s %10s %10s %10s %12s %12s  %s\n", "chars", "kind", "keys", "scan",
              "index", "sqlite", "index hits", "sqlite hits", "index/sqlite (min..max)");
  for (auto& [cls, t] : times) {
    const auto& keys = classes[cls];
    std::printf("%-5d %-9s %4zu %10.1f %10.1f %10.1f %12ld %12ld  %.2f (%.2f..%.2f)\n", cls.first,
                cls.second ? "frequent" : "rare", keys.size(), Median(t.scan), Median(t.index),
                Median(t.peer), t.engineHits, t.peerHits, Median(t.ratio),
                *std::min_element(t.ratio.begin(), t.ratio.end()),
                *std::max_element(t.ratio.begin(), t.ratio.end()));
  }
  std::printf(
      "index hits count places with the characters in order (at most 512 a search); "
      "SQLite's count places holding them as one run\n");
  return 0;
}
