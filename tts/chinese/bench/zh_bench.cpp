// Chinese lexicon and segmentation speed.
//   1. Lexicon lookups per second over every span of 1 to 12 characters of a generated text (the
//      segmenter's query pattern), next to std::unordered_map<std::string, int> holding the same
//      words: both must answer alike for every span; seven interleaved runs, median ratio.
//   2. Segmentation throughput on the same generated sentences next to the word list's own
//      segmenter (jieba from python3-jieba, dictionary mode without its HMM, in a Python process of
//      its own that loads its dictionary and the sentences once and times each pass it is asked
//      for, interleaved with ours); both must give back the text they were given.
//   3. Normalisation throughput on the same sentences with numbers, decimals, percentages, clock
//      times and ASCII words mixed in, and segmentation of its result: seven runs, median and
//      spread. No packaged program reads Chinese numbers, so these figures stand alone; each run
//      checks that both texts hold the same delimiters.
// Usage: zh_bench [--quick] [characters of text, default 200000]   (--quick: 20,000 characters, two
// runs)
#include <iconv.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "kq/bench_memory.h"
#include "kq/bench_peer_process.h"
#include "chinese.h"
#include "zh_lexicon_data.h"

namespace {

int g_runs = 7;

[[noreturn]] void Fail(const std::string& why) {
  fprintf(stderr, "zh_bench: %s\n", why.c_str());
  exit(1);
}

double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::string Convert(const std::string& in, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == (iconv_t)-1) Fail("iconv_open");
  std::string out(in.size() * 2 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  size_t left = in.size(), room = out.size();
  char* dst = out.data();
  if (iconv(cd, &src, &left, &dst, &room) == size_t(-1)) Fail("iconv");
  iconv_close(cd);
  out.resize(out.size() - room);
  return out;
}

void AppendWord(std::string& out, uint32_t w, bool last) {
  int bytes = 4;
  if (last) bytes = w <= 0xFFFF ? 2 : w <= 0xFFFFFF ? 3 : 4;
  for (int b = bytes - 1; b >= 0; --b) out += char((w >> (8 * b)) & 0xFF);
}

// Every word of the tables as GBK text with its tag.
std::vector<std::pair<std::string, int>> TableWords() {
  std::vector<std::pair<std::string, int>> words;
  for (int i = 0; i < zh::kShortCount; ++i) {
    std::string s;
    AppendWord(s, zh::kShortKeys[i], true);
    if (s.size() % 2 == 0) words.emplace_back(s, (unsigned char)zh::kShortTags[i]);
  }
  auto add = [&](const auto* rows, const char* tags, int count, int n) {
    for (int i = 0; i < count; ++i) {
      std::string s;
      for (int w = 0; w < n; ++w) AppendWord(s, rows[i][w], w + 1 == n);
      words.emplace_back(s, (unsigned char)tags[i]);
    }
  };
  add(zh::kPos2Keys, zh::kPos2Tags, zh::kPos2Count, 2);
  add(zh::kPos3Keys, zh::kPos3Tags, zh::kPos3Count, 3);
  add(zh::kPos4Keys, zh::kPos4Tags, zh::kPos4Count, 4);
  return words;
}

// Sentences of 10 to 60 characters drawn from the lexicon words with a Zipf-like weight, so that
// frequent short words dominate as in running text; every sentence is GBK hanzi only.
std::vector<std::string> Sentences(const std::vector<std::pair<std::string, int>>& words,
                                   size_t chars) {
  std::vector<const std::string*> hanzi;
  for (const auto& w : words)
    if ((unsigned char)w.first[0] >= 0xB0) hanzi.push_back(&w.first);
  std::mt19937 rng(2026);
  std::vector<double> weight(hanzi.size());
  for (size_t i = 0; i < weight.size(); ++i)
    weight[i] = 1.0 / double(1 + (i * 7919) % weight.size());
  std::discrete_distribution<size_t> pick(weight.begin(), weight.end());
  std::vector<std::string> out;
  size_t total = 0;
  while (total < chars) {
    std::string s;
    const size_t len = 10 + rng() % 51;
    while (s.size() / 2 < len) s += *hanzi[pick(rng)];
    total += s.size() / 2;
    out.push_back(s);
  }
  return out;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The peer map: every word of the tables and the long words the lookup holds itself.
std::unordered_map<std::string, int> WordMap(
    const std::vector<std::pair<std::string, int>>& words) {
  std::unordered_map<std::string, int> map;
  for (const auto& w : words) map.emplace(w.first, w.second);
  for (const char* extra : {"朝鲜民主主义人民共和国", "亚历山大·彼得罗夫", "弗朗西斯科·德·桑托斯",
                            "约翰·塞巴斯蒂安·米勒", "玛丽亚·何塞·罗德里格斯"})
    map.emplace(Convert(extra, "GBK", "UTF-8"), 'n');
  return map;
}

void LookupBench(const std::vector<std::pair<std::string, int>>& words,
                 const std::vector<std::string>& sentences) {
  const std::unordered_map<std::string, int> map = WordMap(words);
  std::vector<std::string> queries;
  for (const std::string& s : sentences)
    for (size_t a = 0; a < s.size(); a += 2)
      for (size_t l = 2; l <= 24 && a + l <= s.size(); l += 2) queries.push_back(s.substr(a, l));
  size_t hits = 0;
  for (const std::string& q : queries) {
    auto it = map.find(q);
    const int want = it == map.end() ? 0 : it->second;
    const char* skew = getenv("KQ_BENCH_SKEW");
    if (CHINESE__LookupLexiconPos(q.c_str()) != want + (skew != nullptr && strcmp(skew, "1") == 0))
      Fail("lexicon and map disagree");
    hits += want != 0;
  }
  printf("lexicon: %zu words, %zu spans queried, %zu words found (answers identical)\n", map.size(),
         queries.size(), hits);
  std::vector<double> ours, peer, ratio;
  volatile long sink = 0;
  for (int run = 0; run < g_runs; ++run) {
    auto t0 = std::chrono::steady_clock::now();
    long s = 0;
    for (const std::string& q : queries) s += CHINESE__LookupLexiconPos(q.c_str());
    ours.push_back(Seconds(t0));
    t0 = std::chrono::steady_clock::now();
    for (const std::string& q : queries) {
      auto it = map.find(q);
      s += it == map.end() ? 0 : it->second;
    }
    peer.push_back(Seconds(t0));
    sink = sink + s;
    ratio.push_back(ours.back() / peer.back());
  }
  const double n = double(queries.size());
  printf(
      "lookups/s: lexicon %.3g, std::unordered_map %.3g; lexicon time / map time: ratio median "
      "%.2f (%.2f..%.2f) over %d runs\n",
      n / Median(ours), n / Median(peer), Median(ratio),
      *std::min_element(ratio.begin(), ratio.end()), *std::max_element(ratio.begin(), ratio.end()),
      g_runs);
  // Each side querying every span once in a child process: the lexicon's tables are paged in as
  // they are read, the map is built there (its load).
  const auto none = [] {};
  const long oursKiB = kq::bench::ChildKiB(none, [&] {
    long s = 0;
    for (const std::string& q : queries) s += CHINESE__LookupLexiconPos(q.c_str());
    sink = sink + s;
  });
  const long mapKiB = kq::bench::ChildKiB(none, [&] {
    const std::unordered_map<std::string, int> built = WordMap(words);
    long s = 0;
    for (const std::string& q : queries) {
      auto it = built.find(q);
      s += it == built.end() ? 0 : it->second;
    }
    sink = sink + s;
  });
  printf(
      "memory: lookups of every span once, the map's build included, resident peak over what was "
      "resident before (child process): lexicon %ld KiB, std::unordered_map %ld KiB\n",
      oursKiB, mapKiB);
}

// jieba as a peer process: it reads the sentences once, then answers "cut" by writing its words
// (one sentence a line, words between slashes) to its output file and "time" with the seconds of
// one pass of segmenting every sentence.
constexpr const char* kJiebaPeer = R"(
import sys, time, logging
import jieba
jieba.setLogLevel(logging.ERROR)
jieba.initialize()
lines = open(sys.argv[1], encoding='utf-8').read().split('\n')[:-1]
for command in sys.stdin:
    if command.strip() == 'cut':
        with open(sys.argv[2], 'w', encoding='utf-8') as f:
            for l in lines:
                f.write('/'.join(jieba.cut(l, HMM=False)) + '\n')
        print('done')
    else:
        t0 = time.perf_counter()
        cut = [list(jieba.cut(l, HMM=False)) for l in lines]
        print(time.perf_counter() - t0)
    sys.stdout.flush()
)";

// jieba's memory, in a Python process of its own: its resident peak while it loads its dictionary
// and segments every sentence once, over what was resident before (the interpreter, the module
// and the sentences), from its /proc/self/status.
constexpr const char* kJiebaMemory = R"(
import sys, logging
import jieba
jieba.setLogLevel(logging.ERROR)
lines = open(sys.argv[1], encoding='utf-8').read().split('\n')[:-1]
def kib(key):
    for l in open('/proc/self/status'):
        if l.startswith(key):
            return int(l.split()[1])
with open('/proc/self/clear_refs', 'w') as f:
    f.write('5')
before = kib('VmRSS:')
jieba.initialize()
cut = [list(jieba.cut(l, HMM=False)) for l in lines]
print(kib('VmHWM:') - before)
)";

void SegmentBench(const std::vector<std::string>& sentences) {
  size_t chars = 0;
  for (const std::string& s : sentences) chars += s.size() / 2;
  MyVector words;
  CHINESE_InitSent(&words);
  size_t count = 0;
  // One pass of our segmentation; the first checks that every sentence comes back whole.
  auto ours = [&](bool check) {
    const auto t0 = std::chrono::steady_clock::now();
    for (const std::string& s : sentences) {
      CHINESE_FillSent(&words, s.c_str(), s.c_str());
      if (!check) continue;
      std::string back;
      for (int i = 0; i < words.count; ++i)
        back += static_cast<const ChineseWord*>(GetValueMyVector(&words, i))->spoken;
      if (back != s) Fail("segmentation does not give back its sentence");
      count += size_t(words.count);
    }
    return Seconds(t0);
  };
  ours(true);

  // The work files go under TMPDIR, as every benchmark's do.
  const char* tmp = getenv("TMPDIR");
  std::string base = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/zh_benchXXXXXX";
  char* dir = mkdtemp(base.data());
  if (dir == nullptr) Fail("mkdtemp under " + base);
  const std::string in = std::string(dir) + "/text.txt", out = std::string(dir) + "/words.txt",
                    script = std::string(dir) + "/cut.py";
  {
    std::ofstream f(in, std::ios::binary);
    for (const std::string& s : sentences) f << Convert(s, "UTF-8", "GBK") << '\n';
    std::ofstream(script) << kJiebaPeer;
  }
  kq::bench::PeerProcess peer;
  std::string answer;
  if (!peer.Start({"/usr/bin/python3", script, in, out}) || !peer.Send("cut") ||
      !peer.ReadLine(&answer) || answer != "done")
    Fail("jieba (python3-jieba) did not run: /usr/bin/python3 " + script);
  std::ifstream result(out);
  std::string line;
  size_t i = 0, peerCount = 0;
  while (std::getline(result, line)) {
    std::string joined;
    std::stringstream ss(line);
    for (std::string w; std::getline(ss, w, '/');) {
      joined += w;
      ++peerCount;
    }
    if (i >= sentences.size() || Convert(joined, "GBK", "UTF-8") != sentences[i])
      Fail("jieba changed a sentence");
    ++i;
  }
  if (i != sentences.size()) Fail("jieba gave fewer sentences");
  // Interleaved rounds, the side that goes first turning with the round.
  std::vector<double> ourTimes, peerTimes, ratio;
  for (int run = 0; run < g_runs; ++run) {
    double a = 0, b = -1;
    for (int side = 0; side < 2; ++side) {
      if ((side + run) % 2 == 0) {
        a = ours(false);
      } else {
        if (!peer.Send("time") || !peer.ReadLine(&answer)) Fail("jieba gave no time");
        b = std::atof(answer.c_str());
      }
    }
    if (b <= 0) Fail("jieba gave no time");
    ourTimes.push_back(a);
    peerTimes.push_back(b);
    ratio.push_back(a / b);
  }
  CHINESE_ClearSent(&words);
  // Each side segmenting every sentence once: ours in a child process (the lexicon's tables paged
  // in as they are read), jieba in a fresh Python process of its own.
  const auto segmentOnce = [&] {
    MyVector once;
    CHINESE_InitSent(&once);
    for (const std::string& s : sentences) CHINESE_FillSent(&once, s.c_str(), s.c_str());
    CHINESE_ClearSent(&once);
  };
  const long oursKiB = kq::bench::ChildKiB([] {}, segmentOnce);
  const std::string memoryScript = std::string(dir) + "/memory.py";
  std::ofstream(memoryScript) << kJiebaMemory;
  long jiebaKiB = -1;
  {
    kq::bench::PeerProcess measured;
    if (!measured.Start({"/usr/bin/python3", memoryScript, in}) || !measured.ReadLine(&answer))
      Fail("jieba's memory run did not answer: /usr/bin/python3 " + memoryScript);
    jiebaKiB = std::atol(answer.c_str());
  }
  unlink(in.c_str());
  unlink(out.c_str());
  unlink(script.c_str());
  unlink(memoryScript.c_str());
  rmdir(dir);
  printf("segmentation: %zu sentences, %zu characters; words: ours %zu, jieba %zu\n",
         sentences.size(), chars, count, peerCount);
  printf(
      "characters/s: ours %.3g, jieba %.3g (medians); our time / jieba time: ratio median %.2f "
      "(%.2f..%.2f) over %d interleaved runs\n",
      double(chars) / Median(ourTimes), double(chars) / Median(peerTimes), Median(ratio),
      *std::min_element(ratio.begin(), ratio.end()), *std::max_element(ratio.begin(), ratio.end()),
      g_runs);
  printf(
      "memory: segmenting every sentence once, the dictionary's load included, resident peak over "
      "what was resident before (child process; jieba: a Python process of its own, VmHWM over "
      "VmRSS before its dictionary loads): ours %ld KiB, jieba %ld KiB\n",
      oursKiB, jiebaKiB);
}

// Sentences with symbol tokens and ASCII runs mixed into the hanzi, as GBK.
std::vector<std::string> MixedSentences(const std::vector<std::string>& sentences) {
  const char* const inserts[] = {"12.5", "2012", "50%", "10:30am", "3/4",
                                 "1+2",  "ABC",  "，",  "。",      "１２３４５",
                                 "５‰",  "Mr.",  " ",   "0815",    "500BC"};
  std::mt19937 rng(7);
  std::vector<std::string> out;
  for (const std::string& s : sentences) {
    std::string m;
    for (size_t i = 0; i < s.size(); i += 2) {
      m.append(s, i, 2);
      if (rng() % 8 == 0)
        m += Convert(inserts[rng() % (sizeof inserts / sizeof inserts[0])], "GBK", "UTF-8");
    }
    out.push_back(m);
  }
  return out;
}

void NormaliseBench(const std::vector<std::string>& sentences) {
  const std::vector<std::string> mixed = MixedSentences(sentences);
  size_t chars = 0;
  for (const std::string& s : mixed)
    for (size_t i = 0; i < s.size(); i += (unsigned char)s[i] >= 0x81 ? 2 : 1) ++chars;
  std::vector<char> written(CHINESE_NORMAL_TEXT_SIZE), spoken(CHINESE_NORMAL_TEXT_SIZE);
  auto delimiters = [](const char* t) { return std::count(t, t + strlen(t), '\xFF'); };
  MyVector words;
  CHINESE_InitSent(&words);
  std::vector<double> normalise, segment;
  size_t wordCount = 0;
  for (int run = 0; run < g_runs; ++run) {
    double tn = 0, ts = 0;
    wordCount = 0;
    for (const std::string& s : mixed) {
      auto t0 = std::chrono::steady_clock::now();
      ChinesePreprocess_Do(spoken.data(), written.data(), s.c_str());
      tn += Seconds(t0);
      if (delimiters(spoken.data()) != delimiters(written.data()))
        Fail("normalised texts out of step");
      t0 = std::chrono::steady_clock::now();
      CHINESE_FillSent(&words, spoken.data(), written.data());
      ts += Seconds(t0);
      wordCount += size_t(words.count);
    }
    normalise.push_back(double(chars) / tn);
    segment.push_back(double(chars) / ts);
  }
  CHINESE_ClearSent(&words);
  auto spread = [](const std::vector<double>& v) {
    return std::make_pair(*std::min_element(v.begin(), v.end()),
                          *std::max_element(v.begin(), v.end()));
  };
  // Normalising and segmenting every sentence once in a child process, buffers included.
  const auto normaliseOnce = [&] {
    std::vector<char> w(CHINESE_NORMAL_TEXT_SIZE), sp(CHINESE_NORMAL_TEXT_SIZE);
    MyVector once;
    CHINESE_InitSent(&once);
    for (const std::string& s : mixed) {
      ChinesePreprocess_Do(sp.data(), w.data(), s.c_str());
      CHINESE_FillSent(&once, sp.data(), w.data());
    }
    CHINESE_ClearSent(&once);
  };
  const long oursKiB = kq::bench::ChildKiB([] {}, normaliseOnce);
  printf("normalisation: %zu sentences, %zu characters, %zu words after segmentation\n",
         mixed.size(), chars, wordCount);
  printf(
      "characters/s: normalisation median %.3g (min %.3g, max %.3g); segmentation of its result "
      "median %.3g (min %.3g, max %.3g); %d runs\n",
      Median(normalise), spread(normalise).first, spread(normalise).second, Median(segment),
      spread(segment).first, spread(segment).second, g_runs);
  printf(
      "memory: normalising and segmenting every sentence once, resident peak over what was "
      "resident before (child process): ours %ld KiB (no outside peer)\n",
      oursKiB);
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && strcmp(argv[1], "--quick") == 0;
  if (quick) g_runs = 2;
  const size_t chars = quick ? 20000 : argc > 1 ? size_t(atol(argv[1])) : 200000;
  printf(
      "timed: the Chinese lexicon's lookups of every span of 1 to 12 characters of generated text; "
      "segmentation of the same sentences; normalisation (no outside peer); wall time\n"
      "peer: std::unordered_map holding the same words (the same answers first); jieba "
      "(python3-jieba, dictionary mode without its HMM) segmenting the same sentences, which must "
      "give back the text\n"
      "machine: dependent for the lexicon against the map and for normalisation: both call glibc's "
      "string and memory routines, which it picks by processor at run time; glibc cut to SSE2 "
      "(GLIBC_TUNABLES glibc.cpu.hwcaps) moved lexicon / map 1.76 -> 1.86 and cut normalisation "
      "from 2.9e+07 to 2.0e+07 characters a second, without AVX-512 neither; against jieba it "
      "depends on the installed Python (its own process); wall time\n");
  const auto words = TableWords();
  const auto sentences = Sentences(words, chars);
  LookupBench(words, sentences);
  SegmentBench(sentences);
  NormaliseBench(sentences);
  return 0;
}
