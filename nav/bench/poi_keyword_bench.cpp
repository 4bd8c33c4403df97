// Keyword search over the generated city of the POI benchmark (500,000 places named with 2..6
// units of 3,000 characters and 300 words), against the peer a developer would pick for "places
// whose names contain this text": SQLite FTS5 with the trigram tokenizer over the same names in
// UTF-8, asked for the first 512 places in place order with their name and position
// (`... WHERE fts MATCH ? LIMIT 512`, the place table joined), both with their files mapped
// (SQLite's mmap_size).
//
// The engine searches the city through its keyword index (allpoi.idx; the name scan of a city
// without one is timed as well). Its answer is the first 512 places, in place order, whose names
// hold the keyword's characters in order, next to each other or apart; SQLite's is the first 512
// whose names hold them next to each other. Before anything is timed every keyword is checked: the
// engine's places whose names hold the keyword as one run are exactly SQLite's places, up to the
// last place either side reached (the engine also hands out places with the characters apart,
// counted beside). The name scan's answer to a keyword met more than 512 times is its 512
// best-scored places, which SQLite is not asked for; its other answers are compared the same way.
// Keywords of 3 and 4 characters taken from the names, sorted by how many places
// hold them into frequent (512 or more) and rare.
//
// Beside it, SQLite is asked for the engine's exact answer the way a developer would index for it:
// the first 512 places, in place order, whose names hold the keyword's characters in order with
// anything between them, from a second FTS5 table holding every name one character a token
// (`chars MATCH '"a" AND "b" AND "c"'`, the places of all the characters, filtered by
// `name GLOB '*[a]*[b]*[c]*'` for their order, `ORDER BY rowid LIMIT 512`). (A GLOB on the trigram
// table alone could use no index and read every name.) Each character stands in brackets because
// SQLite 3.40 takes the three bytes of one character of a plain pattern for a trigram. Before
// anything is timed the engine's whole batch of every keyword is checked equal to it, place by
// place and name by name.
//
// Rounds interleave the sides (the order turns with the round); each side runs its keywords once
// untimed and then timed (warm: the engine reopens its library every round, one library open at a
// time, while SQLite keeps its database open); times are the thread's CPU time; the ratio is ours
// over SQLite's. Memory: the resident peak of the searches in a child process,
// and what each side keeps between searches.
//
// Usage: nav_poi_keyword_bench [--quick] [rounds (>= 5, default 9)] [places (default 500000)]
//   --quick: two rounds in a city of 20,000 places, answers checked, no goal judged.
#include <iconv.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench_common.h"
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

constexpr const char* kBench = "nav_poi_keyword_bench";
constexpr int kPerClass = 8;  // keywords per length and frequency

std::string GbkText(const std::vector<uint16_t>& chars) {
  std::string s;
  for (uint16_t c : chars) {
    const uint16_t g = pf::KeywordGbk(c);
    s += static_cast<char>(g & 0xFF);
    s += static_cast<char>(g >> 8);
  }
  return s;
}

std::string Utf8(const std::string& gbk) {
  static iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) kqbench::Fail(kBench, "iconv cannot convert GBK");
  std::string out(gbk.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(gbk.data());
  size_t inLeft = gbk.size(), outLeft = out.size();
  char* o = out.data();
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<size_t>(-1))
    kqbench::Fail(kBench, "bad GBK text");
  out.resize(out.size() - outLeft);
  return out;
}

// ---- the engine ----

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
  return KQPF_SearchPOI(c, cb);
}

void OpenEngine(const std::string& root) {
  KQPF_RelLibPOI();
  if (KQPF_InitLibPOI(root.c_str()) <= 0)
    kqbench::Fail(kBench, "the engine does not open the library");
  if (KQPF_CheckAdminCode(pf::kSearchCityCode, 1) <= 0)
    kqbench::Fail(kBench, "the city does not load");
}

// ---- SQLite ----

struct Peer {
  sqlite3* db = nullptr;
  sqlite3_stmt* query = nullptr;
  sqlite3_stmt* inOrder = nullptr;
  struct Row {
    int64_t place;
    int32_t lon, lat;
    std::string name;
  };
  std::vector<Row> rows;

  Peer(const std::string& path, const pf::KeywordData& c) {
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
      kqbench::Fail(kBench, "SQLite cannot open its database");
    Exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA mmap_size=1073741824;");
    Exec("CREATE TABLE place(id INTEGER PRIMARY KEY, name TEXT, lon INTEGER, lat INTEGER);");
    Exec(
        "CREATE VIRTUAL TABLE fts USING fts5(name, content='place', content_rowid='id', "
        "tokenize='trigram');");
    Exec("BEGIN;");
    sqlite3_stmt* ins = Prepare("INSERT INTO place(id, name, lon, lat) VALUES(?, ?, ?, ?);");
    for (size_t i = 0; i < c.expanded.size(); ++i) {
      const std::string u = Utf8(GbkText(c.expanded[i]));
      sqlite3_bind_int64(ins, 1, static_cast<sqlite3_int64>(i));
      sqlite3_bind_text(ins, 2, u.c_str(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int(ins, 3, c.where[i].first);
      sqlite3_bind_int(ins, 4, c.where[i].second);
      if (sqlite3_step(ins) != SQLITE_DONE) kqbench::Fail(kBench, "SQLite insert failed");
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    Exec("INSERT INTO fts(fts) VALUES('rebuild');");
    // Every name again, one character a token (characters apart by spaces), for the places that
    // hold all of a keyword's characters; no content of its own, no positions.
    Exec(
        "CREATE VIRTUAL TABLE chars USING fts5(spaced, content='', detail='none', "
        "tokenize=\"unicode61 categories 'L* N* M* P* S* Co'\");");
    sqlite3_stmt* spaced = Prepare("INSERT INTO chars(rowid, spaced) VALUES(?, ?);");
    for (size_t i = 0; i < c.expanded.size(); ++i) {
      std::string text;
      for (uint16_t ch : c.expanded[i]) text += (text.empty() ? "" : " ") + Utf8(GbkText({ch}));
      sqlite3_bind_int64(spaced, 1, static_cast<sqlite3_int64>(i));
      sqlite3_bind_text(spaced, 2, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      if (sqlite3_step(spaced) != SQLITE_DONE) kqbench::Fail(kBench, "SQLite insert failed");
      sqlite3_reset(spaced);
    }
    sqlite3_finalize(spaced);
    Exec("COMMIT;");
    query = Prepare(
        "SELECT place.id, place.name, place.lon, place.lat FROM (SELECT rowid AS hit FROM fts "
        "WHERE fts MATCH ? LIMIT 512) JOIN place ON place.id = hit ORDER BY hit;");
    inOrder = Prepare(
        "SELECT place.id, place.name, place.lon, place.lat FROM chars JOIN place ON place.id = "
        "chars.rowid WHERE chars MATCH ?1 AND place.name GLOB ?2 ORDER BY chars.rowid LIMIT 512;");
  }
  ~Peer() {
    sqlite3_finalize(query);
    sqlite3_finalize(inOrder);
    sqlite3_close(db);
  }
  void Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK)
      kqbench::Fail(kBench, "SQLite statement failed: %s: %s", sql, err != nullptr ? err : "?");
  }
  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
      kqbench::Fail(kBench, "SQLite prepare failed: %s", sqlite3_errmsg(db));
    return s;
  }
  // The first 512 places whose name holds the text as one run, with name and position.
  size_t Find(const std::string& utf8) { return Run(query, "\"" + utf8 + "\""); }
  // The first 512 places whose name holds all the characters of `match` ("a" AND "b" ...) in the
  // order of `pattern` (a GLOB pattern).
  size_t FindInOrder(const std::string& match, const std::string& pattern) {
    sqlite3_bind_text(inOrder, 2, pattern.c_str(), static_cast<int>(pattern.size()),
                      SQLITE_TRANSIENT);
    return Run(inOrder, match);
  }
  size_t Run(sqlite3_stmt* s, const std::string& arg) {
    sqlite3_bind_text(s, 1, arg.c_str(), static_cast<int>(arg.size()), SQLITE_TRANSIENT);
    rows.clear();
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      const unsigned char* n = sqlite3_column_text(s, 1);
      rows.push_back(Row{sqlite3_column_int64(s, 0), sqlite3_column_int(s, 2),
                         sqlite3_column_int(s, 3),
                         std::string(reinterpret_cast<const char*>(n),
                                     static_cast<size_t>(sqlite3_column_bytes(s, 1)))});
    }
    if (rc != SQLITE_DONE) kqbench::Fail(kBench, "SQLite query failed: %s", sqlite3_errmsg(db));
    sqlite3_reset(s);
    return rows.size();
  }
};

struct Keyword {
  std::vector<uint16_t> chars;
  std::string gbk, utf8;
  std::string inOrder;   // GLOB pattern: the characters in order, anything between them
  std::string allChars;  // FTS5 query of the one-character table: "a" AND "b" AND ...
  long holders = 0;      // places holding it as one run
};

bool HoldsRun(const std::vector<uint16_t>& name, const std::vector<uint16_t>& key) {
  return std::search(name.begin(), name.end(), key.begin(), key.end()) != name.end();
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = kqbench::QuickMode(argc, argv);
  const int rounds = kqbench::RoundsOf(quick, argc, argv, 9);
  const int places = quick      ? 20000
                     : argc > 2 ? std::clamp(std::atoi(argv[2]), 1000, 500000)
                                : 500000;
  std::printf(
      "timed: keyword search of 8 keywords a class (3 and 4 characters, rare and frequent) in a "
      "generated city of %d places through the keyword index (and the name scan of a city "
      "without one); both sides warm; thread CPU time\n"
      "peer: SQLite FTS5: (1) trigram MATCH with LIMIT 512, the engine's places holding the "
      "keyword as one run equal first; (2) the engine's exact answer from a one-character-a-token "
      "FTS5 table (MATCH of every character, then GLOB for their order, rowid order, LIMIT 512), "
      "equal to the engine's whole batch first; both sides return records\n"
      "machine: independent of the vector units: SQLite has no run-time choice of code, and glibc "
      "cut to SSE2 or without AVX-512 (GLIBC_TUNABLES glibc.cpu.hwcaps) and a second unswitched "
      "run left every ratio within its spread; both sides warm on 500,000 places, more than the "
      "second-level cache, so cache size weighs on both; thread CPU time\n",
      places);
  const int core = kqbench::PinToOneCore();
  g_chSlash = '/';
  g_kqNEGlobal.cLanguage = 0;
  g_kqNEGlobal.cMemMode = 0;

  kq::testing::TempDir dir;
  const std::string scanRoot = dir.path() + "/scan/", idxRoot = dir.path() + "/idx/";
  pf::KeywordData city = pf::KeywordCity(places);
  std::vector<pf::CityLayout> layout;
  if (!pf::WriteLibrary(scanRoot, city.lib) || !pf::WriteLibrary(idxRoot, city.lib, &layout))
    kqbench::Fail(kBench, "cannot write the libraries");
  const std::string idxFile =
      layout.at(0).file.substr(0, layout.at(0).file.rfind('/') + 1) + "allpoi.idx";
  if (!pf::WriteKeyIndex(idxFile,
                         {pf::IndexCity(city.lib, pf::SearchCity(city.lib), pf::kSearchCityCode)}))
    kqbench::Fail(kBench, "cannot write the keyword index");
  const std::string dbPath = dir.path() + "/peer.db";
  Peer peer(dbPath, city);
  std::map<std::pair<int32_t, int32_t>, int64_t> placeAt;
  for (size_t i = 0; i < city.where.size(); ++i) placeAt[city.where[i]] = static_cast<int64_t>(i);

  // Keywords: runs of 3 and 4 characters taken from the names, and how many places hold each.
  std::mt19937 rng(99);
  auto pack = [](const uint16_t* c, int len) {
    uint64_t v = static_cast<uint64_t>(len);
    for (int i = 0; i < len; ++i) v = v << 12 | c[i];
    return v;
  };
  std::map<uint64_t, std::vector<uint16_t>> candidates;
  for (int len = 3; len <= 4; ++len) {
    for (int got = 0, tries = 0; got < 300 && tries < 100000; ++tries) {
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
  std::map<uint64_t, long> holders;
  for (const auto& name : city.expanded) {
    std::set<uint64_t> inName;
    for (int len = 3; len <= 4; ++len)
      for (size_t at = 0; at + len <= name.size(); ++at) {
        const uint64_t v = pack(&name[at], len);
        if (candidates.count(v) != 0) inName.insert(v);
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
    k.inOrder = "*";
    for (uint16_t ch : chars) {
      k.inOrder += "[" + Utf8(GbkText({ch})) + "]*";
      k.allChars += (k.allChars.empty() ? "\"" : " AND \"") + Utf8(GbkText({ch})) + "\"";
    }
    k.holders = holders[v];
    cls.push_back(k);
  }

  // Same answers first, on both engine roots.
  long gapped = 0;
  for (const std::string& root : {idxRoot, scanRoot}) {
    OpenEngine(root);
    for (auto& [cls, keys] : classes) {
      for (const Keyword& k : keys) {
        Hits().clear();
        EngineSearch(k.gbk, Keep);
        const bool engineFull = Hits().size() >= 512;
        std::set<int64_t> runs;
        int64_t last = -1;
        for (const POI& h : Hits()) {
          const auto it = placeAt.find({h.lLon, h.lLat});
          if (it == placeAt.end()) kqbench::Fail(kBench, "the engine hands out an unknown place");
          last = std::max(last, it->second);
          if (HoldsRun(city.expanded[static_cast<size_t>(it->second)], k.chars))
            runs.insert(it->second);
          else
            ++gapped;
        }
        const size_t n = peer.Find(k.utf8);
        std::set<int64_t> rows;
        int64_t peerLast = -1;
        for (const Peer::Row& r : peer.rows) {
          rows.insert(r.place);
          peerLast = std::max(peerLast, r.place);
          if (r.lon != city.where[static_cast<size_t>(r.place)].first ||
              r.name != Utf8(GbkText(city.expanded[static_cast<size_t>(r.place)])))
            kqbench::Fail(kBench, "SQLite hands out a wrong row");
        }
        // Up to the last place both sides reached.
        int64_t bound = INT64_MAX;
        if (engineFull) bound = std::min(bound, last);
        if (n >= 512) bound = std::min(bound, peerLast);
        std::set<int64_t> a, b;
        for (int64_t x : runs)
          if (x <= bound) a.insert(x);
        for (int64_t x : rows)
          if (x <= bound) b.insert(x);
        // The name scan's batch of a keyword met more than 512 times holds its 512 best-scored
        // places, not the first ones: only its whole answers are compared.
        if (root == scanRoot && engineFull) continue;
        if (a != b || Hits().size() > 512)
          kqbench::Fail(kBench,
                        "keyword of %zu characters (%ld places): engine %zu places (%zu in one "
                        "run), SQLite %zu",
                        k.chars.size(), k.holders, Hits().size(), runs.size(), n);
      }
    }
  }

  // The engine's whole batch against SQLite asked for the same answer.
  OpenEngine(idxRoot);
  for (auto& [cls, keys] : classes) {
    for (const Keyword& k : keys) {
      Hits().clear();
      EngineSearch(k.gbk, Keep);
      const size_t n = peer.FindInOrder(k.allChars, k.inOrder);
      if (kqbench::Skewed() && n > 0) peer.rows[0].name += "x";
      bool same = n == Hits().size();
      for (size_t i = 0; same && i < n; ++i) {
        const Peer::Row& r = peer.rows[i];
        const POI& h = Hits()[i];
        same = city.where[static_cast<size_t>(r.place)] == std::make_pair(h.lLon, h.lLat) &&
               r.name == Utf8(h.szName) &&
               r.name == Utf8(GbkText(city.expanded[static_cast<size_t>(r.place)]));
      }
      if (!same)
        kqbench::Fail(kBench,
                      "keyword of %zu characters: the engine's batch (%zu places) is not SQLite's "
                      "places with the characters in order (%zu)",
                      k.chars.size(), Hits().size(), n);
    }
  }

  std::printf(
      "POI keyword search: %d places in one city, %d rounds; pinned to core %d, thread CPU time; "
      "the engine also handed out %ld places with the characters apart while checking\n",
      places, rounds, core, gapped);
  bool goal = true, sameGoal = true;
  for (auto& [cls, keys] : classes) {
    enum Side { kIndex, kScan, kPeer, kPeerInOrder, kSides };
    std::vector<double> t[kSides];
    for (int round = 0; round < rounds; ++round) {
      for (int s = 0; s < kSides; ++s) {
        const int side = (s + round) % kSides;
        const bool engine = side == kIndex || side == kScan;
        if (engine) OpenEngine(side == kIndex ? idxRoot : scanRoot);
        // One untimed pass first, on both sides: the engine has just opened its library again
        // (one library open at a time), while SQLite's database stays open; both are timed warm.
        auto pass = [&] {
          for (const Keyword& k : keys) {
            if (engine)
              EngineSearch(k.gbk, Drop);
            else if (side == kPeer)
              peer.Find(k.utf8);
            else
              peer.FindInOrder(k.allChars, k.inOrder);
          }
        };
        pass();
        const double t0 = kqbench::CpuMicros();
        pass();
        t[side].push_back(kqbench::CpuMicros() - t0);
      }
    }
    char what[128];
    std::snprintf(what, sizeof what, "%d characters, %s (%zu keywords), keyword index", cls.first,
                  cls.second ? "frequent" : "rare", keys.size());
    goal = kqbench::PrintRatio(what, t[kIndex], t[kPeer]).median <= 1.0 && goal;
    std::snprintf(what, sizeof what, "%d characters, %s, name scan", cls.first,
                  cls.second ? "frequent" : "rare");
    kqbench::PrintRatio(what, t[kScan], t[kPeer]);
    std::snprintf(what, sizeof what,
                  "%d characters, %s, keyword index against SQLite asked for the same answer "
                  "(one character a token, then GLOB)",
                  cls.first, cls.second ? "frequent" : "rare");
    sameGoal = kqbench::PrintRatio(what, t[kIndex], t[kPeerInOrder]).median <= 1.0 && sameGoal;
  }
  // Memory: one pass over the keywords in a child; what each side keeps.
  std::vector<const Keyword*> all;
  for (auto& [cls, keys] : classes)
    for (const Keyword& k : keys) all.push_back(&k);
  OpenEngine(idxRoot);
  const long oursPeak = kqbench::ChildKiB([] {},
                                          [&] {
                                            for (const Keyword* k : all) EngineSearch(k->gbk, Drop);
                                          });
  const long peerPeak = kqbench::ChildKiB([] {},
                                          [&] {
                                            for (const Keyword* k : all) peer.Find(k->utf8);
                                          });
  KQPF_RelLibPOI();
  const long oursKept = kqbench::ChildKiB([] {},
                                          [&] {
                                            OpenEngine(idxRoot);
                                            for (const Keyword* k : all) EngineSearch(k->gbk, Drop);
                                          },
                                          true);
  struct stat st {};
  const long idxBytes = stat(idxFile.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
  const long dbBytes = stat(dbPath.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
  std::printf(
      "memory: resident peak of the searches over what was resident before (child process): "
      "ours %ld KiB, SQLite %ld KiB; ours kept between searches (the city loaded, child "
      "process) %ld KiB; files: allpoi.idx %ld bytes, SQLite names, trigram and one-character "
      "indexes %ld bytes\n",
      oursPeak, peerPeak, oursKept, idxBytes, dbBytes);
  if (!quick) {
    std::printf("goal (keyword index at most 1.0x SQLite's one-run places for every class): %s\n",
                goal ? "met" : "NOT met");
    std::printf(
        "same answers (keyword index at most 1.0x SQLite's places with the characters in "
        "order for every class): %s\n",
        sameGoal ? "met" : "NOT met");
  }
  return 0;
}
