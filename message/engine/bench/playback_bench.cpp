// Playback of received messages of 100 to 2,000 texts stacked over one another, each with an
// appearance effect (the wipes, the clock sweep, the dissolve, the half-way appearance): the
// message file is opened for viewing, redrawn and played to its end. No other player plays this
// format, so there is no peer to time: the figure is our time per object, which stays flat as
// the message grows when the playback costs what it plays. Before the timed runs, the frames are
// checked against a plain rendering of the same texts, each painted whole over the ones before
// it: at the end of every eighth object's steps and at the end, the drawing must equal it. The
// memory of each size is the resident peak of one playback, in a child process.
//
//   zqv_playback_bench [--quick]   (--quick: 100 and 200 texts, two rounds)
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_mode.h"
#include "kq/bench_memory.h"
#include "kq/fuzz_dir.h"
#include "playback_services.h"
#include "zqv_animation.h"
#include "zqv_context.h"
#include "zqv_data_mm.h"
#include "zqv_message.h"

namespace {

constexpr int kSide = 240, kTextW = 20, kTextH = 10;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "playback benchmark: %s\n", what.c_str());
  std::exit(1);
}

using zqvbench::CpuSeconds;
using zqvbench::Median;

// Where text i lies and its colour: a stack that drifts down and right, so that each text covers
// most of the one before it.
ZQV_RECT Place(int i) {
  const int x = (i * 3) % (kSide - kTextW), y = (i / 7) % (kSide - kTextH);
  return ZQV_RECT{static_cast<int16_t>(x), static_cast<int16_t>(x + kTextW),
                  static_cast<int16_t>(y), static_cast<int16_t>(y + kTextH)};
}
uint8_t Red(int i) { return static_cast<uint8_t>(i / 16 * 37); }

// Saves a message of n stacked texts at path.
void Write(const std::string& path, int n) {
  ZQV_CONTEXT* ctx = QorZQV_Open(nullptr);
  int app = 0;
  const ZQV_RECT region{0, kSide, 0, kSide};
  if (ctx == nullptr || QorZQV_TotalNewEncoding(ctx, &app, &region, nullptr) != 1)
    Fail("new message");
  ctx->m_THeader.m_TCoding.m_cCompressMethod = 1;
  ctx->m_TPageData.m_TCoding.m_nCodingByteBudget = kZqvCodeBufferSize;
  const uint16_t text[] = {'h', 'i'}, font[] = {'s'};
  const ZQV_RECT first = Place(0);
  if (QorZQV_SetCurObjectType(ctx, &app, ZQV_OBJECT_TEXT) != 1 ||
      QorZQV_SetCurObjectColor(ctx, &app, Red(0), 0, 0) != 1 ||
      QorZQV_EncodeNewText(ctx, &app, &first, 1, text, 2, font, 1, 2, 0) != 1)
    Fail("first text");
  ZQV_DATA_MM* mm = ctx->m_TPageData.m_pDataMM;
  const ZQV_OBJECT* model =
      QorZQV_DataMM_DataList_GetNodeData(QorZQV_DataMM_DataList_GetHeadNode(mm->m_pList));
  // The editor stops at twenty texts; a received message may hold any number.
  for (int i = 1; i < n; ++i) {
    ZQV_DATA_NODE* node = QorZQV_DataMM_DataList_CreateNode();
    ZQV_OBJECT* o = node != nullptr ? qorZQV_AllocCopyObject(model) : nullptr;
    if (o == nullptr) Fail("object");
    o->m_TRect = Place(i);
    o->m_nColorR = Red(i);
    o->m_cAniEffect = static_cast<uint8_t>(1 + i % 5);
    node->m_pData = o;
    QorZQV_DataMM_DataList_AddTailNode(mm->m_pList, node);
    ++mm->m_nCount;
  }
  const CodingFileInfo info{0, const_cast<char*>(path.c_str())};
  if (QorZQV_TotalSaveEncoding(ctx, &app, &info) != 1)
    Fail("save of " + std::to_string(n) + " texts (error " + std::to_string(ctx->m_nErrorCode) +
         ")");
  QorZQV_Close(ctx, &app);
}

// The drawing of texts 0 ... k - 1, each painted whole over the ones before it.
std::vector<uint8_t> Reference(int k) {
  std::vector<uint8_t> px(static_cast<size_t>(kSide) * kSide * 3);
  for (size_t i = 0; i < px.size(); i += 3) px[i] = 255, px[i + 1] = 0, px[i + 2] = 255;
  for (int i = 0; i < k; ++i) {
    const ZQV_RECT r = Place(i);
    for (int y = r.nTop; y < r.nBottom; ++y)
      for (int x = r.nLeft; x < r.nRight; ++x) {
        uint8_t* p = &px[(static_cast<size_t>(y) * kSide + x) * 3];
        p[0] = Red(i), p[1] = 0, p[2] = 0;
      }
  }
  return px;
}

// Opens, redraws and plays the message at path; with check, compares the drawing with the
// reference along the way. The steps played.
int Play(const std::string& path, int n, bool check) {
  ZQV_CONTEXT* ctx = QorZQV_Open(nullptr);
  int app = 0;
  const CodingFileInfo info{0, const_cast<char*>(path.c_str())};
  const ZQV_RECT region{0, kSide, 0, kSide};
  if (ctx == nullptr || QorZQV_TotalDecodingJPEGFile(ctx, &app, &info, &region) != 1 ||
      QorZQV_Redrawing(ctx, &app, 1) != 1 || QorZQV_AnimationStart(ctx, &app) != 1)
    Fail("open");
  const ZQV_DRAWING_DATA& d = ctx->m_TPageData.m_TDrawing;
  int steps = 0, result = 1;
  while (result == 1) {
    result = QorZQV_AnimationNext(ctx, &app);
    ++steps;
    // Each text takes twenty steps.
    const int shown = steps / kZqvAniObjectSteps;
    if (check && steps % kZqvAniObjectSteps == 0 && (shown % 8 == 0 || shown == n)) {
      std::vector<uint8_t> want = Reference(shown);
      if (zqvbench::Skewed()) want[0] ^= 1;
      if (!std::equal(want.begin(), want.end(), d.m_pForeground))
        Fail("the drawing after " + std::to_string(shown) + " of " + std::to_string(n) +
             " texts is not the texts painted in order");
    }
  }
  if (QorZQV_GetErrorCode(ctx) != 39)
    Fail("playback stopped with error " + std::to_string(QorZQV_GetErrorCode(ctx)));
  QorZQV_AnimationEnd(ctx);
  QorZQV_Close(ctx, &app);
  return steps;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = zqvbench::Quick(argc, argv);
  const int rounds = quick ? 2 : 5;
  const std::vector<int> sizes =
      quick ? std::vector<int>{100, 200} : std::vector<int>{100, 250, 500, 1000, 2000};
  zqvplay::Install();
  const std::string dir = kq::fuzz::WorkDir("zqv_playback_bench") + "/";
  QorZQV_SetTempFilePath(dir.c_str(), static_cast<int>(dir.size()));
  zqvbench::Describe(
      "a received message of n stacked texts with appearance effects opened for viewing, "
      "redrawn and played to its end (thread CPU time), per text",
      "none: no other player plays this format; the frames are checked against the texts "
      "painted whole in order",
      "dependent on the core's state and its caches: no peer, the ratio is our own largest message "
      "over our smallest (2,000 texts against 100), scalar code; two unswitched runs gave 0.91 and "
      "0.66; glibc cut to SSE2 or without AVX-512 (GLIBC_TUNABLES glibc.cpu.hwcaps) 0.96 and 0.91; "
      "thread CPU time");
  std::vector<std::string> paths;
  for (int n : sizes) {
    paths.push_back(dir + "stacked-" + std::to_string(n) + ".jpg");
    Write(paths.back(), n);
    if (Play(paths.back(), n, true) != n * kZqvAniObjectSteps) Fail("step count");
  }
  // Sizes interleaved round by round.
  std::vector<std::vector<double>> perText(sizes.size());
  for (int r = 0; r < rounds; ++r)
    for (size_t k = 0; k < sizes.size(); ++k) {
      const double t0 = CpuSeconds();
      Play(paths[k], sizes[k], false);
      perText[k].push_back((CpuSeconds() - t0) / sizes[k] * 1e6);
    }
  for (size_t k = 0; k < sizes.size(); ++k)
    std::printf("%5d texts: %.1f us a text, median (%.1f..%.1f) over %d interleaved rounds\n",
                sizes[k], Median(perText[k]),
                *std::min_element(perText[k].begin(), perText[k].end()),
                *std::max_element(perText[k].begin(), perText[k].end()), rounds);
  std::printf("largest over smallest message, per text: ratio median %.2f over %d rounds\n",
              Median(perText.back()) / Median(perText.front()), rounds);
  std::printf(
      "memory: one message opened, redrawn and played to its end, resident peak over what was "
      "resident before (child process):");
  for (size_t k = 0; k < sizes.size(); ++k)
    std::printf("%s %d texts %ld KiB", k == 0 ? "" : ",", sizes[k],
                kq::bench::ChildKiB([] {}, [&] { Play(paths[k], sizes[k], false); }));
  std::printf("\n");
  for (const std::string& p : paths) std::remove(p.c_str());
  return 0;
}
