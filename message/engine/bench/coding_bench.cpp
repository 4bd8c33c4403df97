// Cost of the coding-size estimate that runs on every kept pen point (a 9,000-point stroke drawn
// over a message of 200 strokes) and of a full coding pass with compression, next to zlib's
// compress2 (level 9) on the same coded bytes. Both round trips must give back the coded bytes
// first. Each side's memory is the resident peak of one run's timed work, in a child process.
//
//   zqv_coding_bench [--quick]   (--quick: two runs)
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "bench_mode.h"
#include "zqv_coding.h"
#include "zqv_context.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "coding benchmark: %s\n", what);
  std::exit(1);
}

// Handwriting-like strokes: short random walks with varied pens and colours.
ZQV_CONTEXT* Message(uint32_t seed, int strokes) {
  // The generator is seeded by the caller, so equal arguments give the same message. With 0
  // strokes the result is a context with its page and buffers ready but no objects, which the
  // round trip in main decodes into. The caller has to close it.
  ZQV_CONTEXT* ctx = QorZQV_Open(nullptr);
  ZQV_CODING_DATA* c = &ctx->m_TPageData.m_TCoding;
  if (!qorZQV_CreatePage(ctx, nullptr) ||
      !qorZQV_AllocPageCodingData(c, &ctx->m_TOption, &ctx->m_THeader) ||
      !qorZQV_AllocPageCfgData(&ctx->m_TPageCfg, 480, 480, 1))
    Fail("context");
  c->m_pSummary->m_nDrawingWidth = c->m_pSummary->m_nDrawingHeight = 480;
  std::mt19937 rng(seed);
  for (int s = 0; s < strokes; ++s) {
    // Gives 15 to 44 points a stroke, so 200 strokes hold between 3,000 and 8,800 points.
    const int n = 15 + static_cast<int>(rng() % 30);
    std::vector<int16_t> xs(n), ys(n);
    int x = static_cast<int>(rng() % 480), y = static_cast<int>(rng() % 480);
    for (int i = 0; i < n; ++i) {
      // A step of -4 to +4 on each axis, held within 0 to 479 to stay on the 480 by 480 page.
      x = std::clamp(x + static_cast<int>(rng() % 9) - 4, 0, 479);
      y = std::clamp(y + static_cast<int>(rng() % 9) - 4, 0, 479);
      xs[i] = static_cast<int16_t>(x), ys[i] = static_cast<int16_t>(y);
    }
    ZQV_OBJECT* o = QorZQV_ObjectData_Alloc(nullptr);
    // Pens change in blocks: the style every 50 strokes, the size every 20, the red value every
    // 10. Stroke 130 gets style 2, size 2 and red 13 * 23 = 299, which wraps to 43 in 8 bits.
    o->m_cStyle = static_cast<uint8_t>(s / 50 % 4);
    o->m_cSize = static_cast<int8_t>(1 + s / 20 % 5);
    o->m_nColorR = static_cast<uint8_t>(s / 10 * 23);
    if (!QorZQV_ObjectData_SetPoint(o, xs.data(), ys.data(), nullptr, n, 0) ||
        !QorZQV_DataMM_Add(ctx->m_TPageData.m_pDataMM, o))
      Fail("object");
  }
  return ctx;
}

double Median(std::vector<double> v) {
  // Sorts its own copy, so the caller's order is kept. For an even count it takes the upper of the
  // two middle values: with the two runs of quick mode that is the larger one.
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

// Builds one message, proves both round trips, then times the two sides in turn and prints times,
// sizes and memory. The checks come first, so a coder that loses data ends the program through
// Fail before any figure is printed for it.
int main(int argc, char** argv) {
  const int kRuns = zqvbench::Quick(argc, argv) ? 2 : 7;
  zqvbench::Describe(
      "the message's coding-size estimate on every kept pen point of a 9,000-point stroke over a "
      "message of 200 strokes, and a full coding pass with compression; wall time",
      "zlib compress2 (level 9) on the same coded bytes (compression alone)",
      "dependent on the core's state: ours and zlib (no run-time choice, no switch) are scalar "
      "code in one thread, yet two unswitched runs gave 0.209 and 0.133, each outside the other's "
      "spread; glibc cut to SSE2 or without AVX-512 (GLIBC_TUNABLES glibc.cpu.hwcaps) moved "
      "nothing beyond that; wall time over a pass of about a millisecond, which the VM's changing "
      "speed reaches");
  constexpr int kStrokes = 200;
  constexpr int kLongStroke = 9000;
  ZQV_CONTEXT* ctx = Message(7, kStrokes);
  ZQV_CODING_DATA* c = &ctx->m_TPageData.m_TCoding;

  // The coded bytes of the message, uncompressed, for both coders.
  if (!qorZQV_DataConverting_Encoding_All(ctx)) Fail("coding pass");
  // Copied out because the compressed pass below writes its result to the same m_pCode buffer.
  // This copy is the reference for both round trips and the input for zlib.
  const std::vector<uint8_t> raw(c->m_pCode, c->m_pCode + c->m_nCodePosition);

  // Both round trips must give back the coded bytes before anything is timed.
  if (!qorZQV_ZQVData_Encoding_All(ctx)) Fail("compressed coding pass");
  // Rounds bits up to whole bytes: 17 bits give (17 + 7) / 8 = 3.
  const uint32_t ourBytes = (c->m_pSummary->m_nCodeBitSize + 7) / 8;
  {
    // Decodes into a separate context with no strokes, so the objects coded again can't be left
    // over from the original. The coding header goes along with the buffer, as the decoder gets
    // nothing else of the first context.
    ZQV_CONTEXT* back = Message(7, 0);
    ZQV_CODING_DATA* bc = &back->m_TPageData.m_TCoding;
    std::memcpy(bc->m_pCode, c->m_pCode, kZqvCodeBufferSize);
    back->m_THeader.m_TCoding = ctx->m_THeader.m_TCoding;
    if (!qorZQV_ZQVData_Decoding_All(back, nullptr)) Fail("decoding");
    if (!qorZQV_DataConverting_Encoding_All(back)) Fail("re-coding");
    // The objects are not compared directly: the decoded message is coded again without
    // compression and has to give the same bytes as raw.
    if (std::vector<uint8_t>(bc->m_pCode, bc->m_pCode + bc->m_nCodePosition) != raw)
      Fail("our round trip differs");
    QorZQV_Close(back, nullptr);
  }
  // compressBound is zlib's upper limit for the compressed size, so compress2 can't run out of
  // room, whatever the data.
  std::vector<uint8_t> packed(compressBound(raw.size())), unpacked(raw.size());
  uLongf zBytes = packed.size();
  if (compress2(packed.data(), &zBytes, raw.data(), raw.size(), 9) != Z_OK) Fail("zlib compress2");
  uLongf n = unpacked.size();
  const bool inflated = uncompress(unpacked.data(), &n, packed.data(), zBytes) == Z_OK;
  // Done after the unpacking and before the comparison, so a skewed run must stop at the next
  // line.
  if (zqvbench::Skewed()) unpacked[0] ^= 1;
  if (!inflated || unpacked != raw) Fail("zlib round trip");

  // A long stroke in progress: one estimate per kept point.
  std::vector<int16_t> lx(kLongStroke), ly(kLongStroke);
  std::mt19937 rng(99);
  for (int i = 0, x = 240, y = 240; i < kLongStroke; ++i) {
    x = std::clamp(x + static_cast<int>(rng() % 5) - 2, 0, 479);
    y = std::clamp(y + static_cast<int>(rng() % 5) - 2, 0, 479);
    lx[i] = static_cast<int16_t>(x), ly[i] = static_cast<int16_t>(y);
  }
  ZQV_OBJECT* pen = QorZQV_ObjectData_Alloc(nullptr);

  // The timed work of each side: ours the estimate on every point and a coding pass, zlib its
  // compression of the same coded bytes.
  const auto estimates = [&] {
    uint32_t bits = 0;
    // i is the number of points so far, so the 9,000 calls see the stroke grow by one point at a
    // time. The i == 1 argument is true for the first call alone.
    for (int i = 1; i <= kLongStroke; ++i)
      if (!qorZQV_DataConverting_GetTempCodingBitSize(ctx, pen, lx.data(), ly.data(), i, i == 1,
                                                      &bits))
        Fail("point estimate");
  };
  const auto pass = [&] {
    if (!qorZQV_ZQVData_Encoding_All(ctx)) Fail("coding pass");
  };
  const auto startEstimates = [&] {
    uint32_t bits = 0;
    if (!qorZQV_DataConverting_GetUpdateCodingBitSize(ctx, nullptr, nullptr, &bits))
      Fail("full estimate");
  };
  const auto zlib = [&] {
    // compress2 reads this as the room available and overwrites it with the size used, so it is
    // set anew for each run; otherwise the next run would see a smaller buffer.
    uLongf zn = packed.size();
    if (compress2(packed.data(), &zn, raw.data(), raw.size(), 9) != Z_OK) Fail("zlib compress2");
  };

  std::vector<double> estimateUs, passRatio, passUs, zlibUs;
  for (int run = 0; run < kRuns; ++run) {
    // Runs before the clock starts, so the full estimate is not part of the time per point.
    startEstimates();
    const auto e0 = Clock::now();
    estimates();
    const auto e1 = Clock::now();
    // Seconds to microseconds, shared among the points: 0.018 s for the 9,000 points is 2 us each.
    estimateUs.push_back(Seconds(e1 - e0) * 1e6 / kLongStroke);

    const auto p0 = Clock::now();
    pass();
    const auto p1 = Clock::now();
    const auto z0 = Clock::now();
    zlib();
    const auto z1 = Clock::now();
    passUs.push_back(Seconds(p1 - p0) * 1e6);
    zlibUs.push_back(Seconds(z1 - z0) * 1e6);
    // Divides two times taken one right after the other in the same run. Below 1 means our pass
    // was faster, though it also codes the objects while zlib only compresses.
    passRatio.push_back(Seconds(p1 - p0) / Seconds(z1 - z0));
  }
  // Sorting is what makes the middle, first and last elements the median, minimum and maximum
  // printed below. passUs and zlibUs can stay unsorted, as Median sorts its copy.
  std::sort(passRatio.begin(), passRatio.end());
  std::sort(estimateUs.begin(), estimateUs.end());
  std::printf("message: %d strokes, %zu coded bytes; %d interleaved runs\n", kStrokes, raw.size(),
              kRuns);
  std::printf(
      "size estimate per kept point (%d-point stroke): median %.2f us, spread %.2f .. %.2f us\n",
      kLongStroke, estimateUs[kRuns / 2], estimateUs.front(), estimateUs.back());
  std::printf("compressed size   ours %u bytes   zlib-9 %lu bytes\n", ourBytes,
              static_cast<unsigned long>(zBytes));
  std::printf(
      "full coding pass  ours %.1f us (coding + compression)   zlib-9 %.1f us (compression alone), "
      "medians\n",
      Median(passUs), Median(zlibUs));
  std::printf("time ratio ours/zlib: median %.3f, spread %.3f .. %.3f\n", passRatio[kRuns / 2],
              passRatio.front(), passRatio.back());
  // Uses the same lambdas as the timed loop, with the full estimate as the uncounted preparation
  // of our side. They refer to the context, the pen and the buffers, so those may be freed only
  // after this call.
  zqvbench::PrintMemory("a run's timed work",
                        {{"ours (the estimates and a coding pass)",
                          [&] {
                            estimates();
                            pass();
                          },
                          startEstimates},
                         {"zlib-9", zlib}},
                        "the message and the buffers, made before, not counted");
  QorZQV_ObjectData_Free(pen);
  QorZQV_Close(ctx, nullptr);
  return 0;
}
