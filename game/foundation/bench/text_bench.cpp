// The engine's formatter against glibc snprintf on the same formats, and its
// UTF-8 to wide conversion against iconv, after checking equal output.
// Prints the median ratio (engine time / peer time) of interleaved runs.
//
//   game_text_bench [--quick]   (--quick: less data, two runs, outputs checked)
#include <iconv.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "BenchRounds.h"
#include "CUtf.h"
#include "Formatter.h"

namespace {

// Seconds of CPU time used by the whole process, so time spent waiting for a processor stays out
// of the ratios; callers subtract two readings.
double Now() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// Turns the va_list function bvsnprintf into a variadic one with the shape of snprintf, so
// FormatAll can take either as its f and run the same calls through both.
int Engine(char* out, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = bvsnprintf(out, size, format, args);
  va_end(args);
  return n;
}

// The formats the game uses: setting keys, counts, handles, padded numbers.
template <class F>
size_t FormatAll(F f, const std::vector<int>& values, char* out) {
  // Every result fits the 64-byte limit: the longest comes from the second format, 31 characters
  // for -2147483648. The summed lengths give the caller a value that depends on each call.
  size_t total = 0;
  for (int v : values) {
    // The mask keeps the level in 0..63 for negative values too; -1 gives 63.
    total += static_cast<size_t>(f(out, 64, "level%d_timed_challenge", v & 63));
    total += static_cast<size_t>(f(out, 64, "%05d/%-6u|%x", v, static_cast<unsigned>(v), v));
    total += static_cast<size_t>(f(out, 64, "0x%.8x %s", v, "handle"));
    total += static_cast<size_t>(f(out, 64, "%+d%% %c", v % 1000, 'a' + (v & 15)));
  }
  return total;
}

struct Result {
  std::vector<double> ratios;
  // Sorts the ratios in place and needs at least one of them. The median is the element at size /
  // 2: index 3 of seven runs, but the larger of the two in quick mode.
  void Print(const char* what) {
    std::sort(ratios.begin(), ratios.end());
    printf(
        "%s: ratio median %.2f (%.2f..%.2f) over %zu interleaved runs (engine time / peer time)\n",
        what, ratios[ratios.size() / 2], ratios.front(), ratios.back(), ratios.size());
  }
};

}  // namespace

int main(int argc, char** argv) {
  const bool quick = bench::QuickMode(argc, argv);
  const int runs = quick ? 2 : 7;
  bench::Describe(
      "the game's formatter on 200,000 values in four formats of the game's, and its UTF-8 to "
      "wide conversion of 1 MB of mixed-width text; process CPU time",
      "glibc snprintf on the same formats; iconv UTF-8 to WCHAR_T",
      "dependent: snprintf and iconv are glibc's, whose string routines (strchrnul, memcpy) it "
      "picks by processor at run time, and the formatter ratio moved 0.67 -> 0.77 between two "
      "unswitched runs here (glibc cut to SSE2 or without AVX-512, GLIBC_TUNABLES "
      "glibc.cpu.hwcaps, stayed within those runs: 0.66, 0.77; the UTF-8 ratio 1.64, 1.60 -> 1.53, "
      "1.61); process CPU time (one thread)");
  // The fixed seed gives the same values and the same text on every run. Converted to int, about
  // half of the values are negative.
  std::mt19937 rng(7);
  std::vector<int> values(quick ? 20000 : 200000);
  for (int& v : values) v = static_cast<int>(rng());

  // Equal output first.
  char a[64], b[64];
  for (int i = 0; i < 1000; ++i) {
    int v = values[static_cast<size_t>(i)];
    Engine(a, 64, "%05d/%-6u|%x 0x%.8x %+d%% %c", v, static_cast<unsigned>(v), v, v, v % 1000,
           'a' + (v & 15));
    snprintf(b, 64, "%05d/%-6u|%x 0x%.8x %+d%% %c", v, static_cast<unsigned>(v), v, v, v % 1000,
             'a' + (v & 15));
    // Flipping the lowest bit of the first character makes the comparison fail on purpose, which
    // shows that a mismatch is noticed and ends the program with 1.
    if (bench::Skewed()) b[0] ^= 1;
    if (strcmp(a, b) != 0) {
      fprintf(stderr, "formatter output differs: [%s] vs [%s]\n", a, b);
      return 1;
    }
  }

  // UTF-8 text of mixed widths.
  std::string utf8;
  // The pieces mix characters of one, two and three bytes. The third literal is split because the
  // digit 5 would otherwise be read as part of the hex escape before it. Whole pieces are
  // appended, so the text never ends inside a character.
  const char* pieces[] = {"Score ", "\xC3\xA9t\xC3\xA9 ",
                          "\xE2\x82\xAC"
                          "5 ",
                          "\xE4\xB8\xAD\xE6\x96\x87 "};
  while (utf8.size() < 1 << 20) utf8 += pieces[rng() % 4];
  // A UTF-8 character takes at least one byte, so one wide character per input byte is enough
  // room, with one to spare.
  std::vector<wchar_t> mine(utf8.size() + 1), theirs(utf8.size() + 1);
  iconv_t cd = iconv_open("WCHAR_T", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    fprintf(stderr, "iconv cannot convert UTF-8 to WCHAR_T\n");
    return 1;
  }
  auto viaIconv = [&]() {
    char* in = utf8.data();
    size_t inLeft = utf8.size();
    char* out = reinterpret_cast<char*>(theirs.data());
    size_t outLeft = theirs.size() * sizeof(wchar_t);
    // Null buffers put the descriptor back into its initial state, since the same cd serves every
    // call.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) return -1;
    return static_cast<int>((theirs.size() * sizeof(wchar_t) - outLeft) / sizeof(wchar_t));
  };
  auto viaEngine = [&]() {
    return CUtf::Utf8ToWcs(reinterpret_cast<const uint8_t*>(utf8.data()),
                           static_cast<int>(utf8.size()), mine.data(),
                           static_cast<int>(mine.size()));
  };
  int n1 = viaEngine();
  int n2 = viaIconv();
  if (n1 != n2 || !std::equal(mine.begin(), mine.begin() + n1, theirs.begin())) {
    fprintf(stderr, "UTF-8 conversion differs (%d vs %d characters)\n", n1, n2);
    return 1;
  }

  Result fmt, utf;
  size_t sink = 0;
  for (int run = 0; run < runs; ++run) {
    // Both sides are timed back to back within a run, so a slow change in processor speed touches
    // both. A ratio below 1 means the engine was faster: 0.5 s against 1 s gives 0.50.
    double t0 = Now();
    sink += FormatAll(Engine, values, a);
    double t1 = Now();
    sink += FormatAll(snprintf, values, b);
    double t2 = Now();
    fmt.ratios.push_back((t1 - t0) / (t2 - t1));

    double u0 = Now();
    for (int i = 0; i < 20; ++i) sink += static_cast<size_t>(viaEngine());
    double u1 = Now();
    for (int i = 0; i < 20; ++i) sink += static_cast<size_t>(viaIconv());
    double u2 = Now();
    utf.ratios.push_back((u1 - u0) / (u2 - u1));
  }
  // Keeps the measured work from being optimised away.
  asm volatile("" : : "r"(sink));
  printf("formatter: %zu formats of four kinds, peer glibc snprintf\n", values.size() * 4);
  fmt.Print("formatter");
  bench::PrintMemory(
      "formatter", [&] { sink += FormatAll(Engine, values, a); }, "snprintf",
      [&] { sink += FormatAll(snprintf, values, b); });
  printf("UTF-8 to wide: %zu bytes x 20, peer iconv UTF-8 -> WCHAR_T\n", utf8.size());
  utf.Print("CUtf::Utf8ToWcs");
  bench::PrintMemory(
      "CUtf::Utf8ToWcs", [&] { sink += static_cast<size_t>(viaEngine()); }, "iconv",
      [&] { sink += static_cast<size_t>(viaIconv()); });
  iconv_close(cd);
  return sink == 0 ? 1 : 0;
}
