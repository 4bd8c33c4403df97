// Allocation throughput of the memory pool against glibc malloc/free on one generated trace:
// a live set of up to 2000 blocks of mostly small sizes, random releases, realistic for an
// engine's record buffers. Both must serve every request and give the same checksum. Each side's
// memory is the resident peak of serving the trace once, in a child process.
//
//   nav_pool_bench [--quick]   (--quick: a tenth of the trace, two runs)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "kq/bench_memory.h"
#include "mem_pool.h"

namespace {

// The size counts only for an allocation; a release carries 0 and finds its block through the
// slot.
struct Op {
  bool alloc;
  uint32_t slot;
  uint32_t size;
};

// Each step picks a random slot and flips its state, so a release can only follow an allocation in
// the same slot. The trace may end with slots still live. The fixed seed makes repeated runs of
// one build replay the same operations.
std::vector<Op> MakeTrace(size_t count) {
  std::mt19937 rng(75);
  std::vector<Op> ops;
  std::vector<bool> live(2000, false);
  // Weights for the four size ranges below, out of 100: about 60 allocations take 1 to 64 bytes
  // and about one takes 4097 to 32768.
  std::discrete_distribution<int> cls({60, 30, 9, 1});
  const uint32_t lo[] = {1, 65, 513, 4097}, hi[] = {64, 512, 4096, 32768};
  for (size_t i = 0; i < count; ++i) {
    const uint32_t slot = rng() % live.size();
    if (live[slot]) {
      ops.push_back({false, slot, 0});
    } else {
      const int c = cls(rng);
      // The + 1 makes both ends reachable: class 0 gives 1 + 0..63. No size is 0, which Run needs
      // because it writes to p[size - 1].
      ops.push_back({true, slot, static_cast<uint32_t>(lo[c] + rng() % (hi[c] - lo[c] + 1))});
    }
    live[slot] = !live[slot];
  }
  return ops;
}

// Replays the trace and returns the sum of the first bytes read back at each release. It writes ok
// only on failure, so the caller must set it to true beforehand.
template <class Alloc, class Free>
uint64_t Run(const std::vector<Op>& ops, Alloc alloc, Free release, bool* ok) {
  std::vector<uint8_t*> slots(2000, nullptr);
  uint64_t sum = 0;
  for (const Op& op : ops) {
    if (op.alloc) {
      auto* p = static_cast<uint8_t*>(alloc(op.size));
      if (p == nullptr) {
        *ok = false;
        return 0;
      }
      // The low byte of the size goes in front, so 300 stores 44, and is read back at release. A
      // one-byte block has both writes on the same byte, so there the slot number is what gets
      // summed.
      p[0] = static_cast<uint8_t>(op.size);
      p[op.size - 1] = static_cast<uint8_t>(op.slot);
      slots[op.slot] = p;
    } else {
      sum += slots[op.slot][0];
      release(slots[op.slot]);
      slots[op.slot] = nullptr;
    }
  }
  // Blocks still live at the end go back without entering the sum. The free-size test in main
  // depends on this.
  for (uint8_t* p : slots)
    if (p != nullptr) release(p);
  return sum;
}

// Sorts its own copy, so the caller's run order stays. An even count gives the upper middle value,
// which with two quick runs is the larger one; the vector must not be empty.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const char* skew = std::getenv("KQ_BENCH_SKEW");
  std::printf(
      "timed: the engine's memory pool serving a generated trace of 2,000,000 allocations and "
      "releases (a live set of up to 2,000 mostly small blocks); wall time\n"
      "peer: glibc malloc and free on the same trace (the same checksum first)\n"
      "machine: independent of the vector units: glibc's malloc and free pick no code by "
      "processor, and glibc cut to SSE2 or without AVX-512 (GLIBC_TUNABLES glibc.cpu.hwcaps) left "
      "the ratio at 1.72..1.75, a second unswitched run at 1.80 (just outside the first's spread); "
      "wall time in one thread\n");
  constexpr uint32_t kPoolBytes = 64u << 20;
  std::vector<uint64_t> pool(kPoolBytes / 8);
  const std::vector<Op> ops = MakeTrace(quick ? 200'000 : 2'000'000);
  auto poolAlloc = [](uint32_t n) { return MEM_pelorin_malloc(n); };
  auto poolFree = [](void* p) { MEM_pelorin_free(p); };
  auto libcAlloc = [](uint32_t n) { return std::malloc(n); };
  auto libcFree = [](void* p) { std::free(p); };

  bool okPool = true, okLibc = true;
  MEM_pelorin_init_memory(pool.data(), kPoolBytes);
  const uint64_t a = Run(ops, poolAlloc, poolFree, &okPool);
  // With KQ_BENCH_SKEW set to 1 this adds one to the malloc checksum, so the comparison below must
  // fail and the program returns 1.
  const uint64_t b =
      Run(ops, libcAlloc, libcFree, &okLibc) + (skew != nullptr && std::strcmp(skew, "1") == 0);
  if (!okPool || !okLibc || a != b) {
    std::fprintf(stderr, "FAIL: pool %s, malloc %s, checksums %llu / %llu\n",
                 okPool ? "ok" : "ran out", okLibc ? "ok" : "ran out",
                 static_cast<unsigned long long>(a), static_cast<unsigned long long>(b));
    return 1;
  }
  if (MEM_pelorin_GetFreeMemSize() != static_cast<int32_t>(g_uimalloc_pool_size)) {
    std::fprintf(stderr, "FAIL: the pool did not get every byte back\n");
    return 1;
  }

  const int kRuns = quick ? 2 : 7;
  std::vector<double> ours, peer, ratio;
  for (int i = 0; i < kRuns; ++i) {
    // Runs before the clock starts, so setting up the pool is not timed and each run begins with
    // an empty pool.
    MEM_pelorin_init_memory(pool.data(), kPoolBytes);
    auto t0 = std::chrono::steady_clock::now();
    Run(ops, poolAlloc, poolFree, &okPool);
    auto t1 = std::chrono::steady_clock::now();
    Run(ops, libcAlloc, libcFree, &okLibc);
    auto t2 = std::chrono::steady_clock::now();
    ours.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    peer.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    // The ratio is taken within one run, where both sides ran back to back. Its median can
    // therefore differ from the quotient of the two medians.
    ratio.push_back(ours.back() / peer.back());
  }
  // Millions of operations, divided below by seconds: 2,000,000 operations in 50 ms print as 40 M
  // ops/s.
  const double opsM = static_cast<double>(ops.size()) / 1e6;
  std::printf("%zu operations (allocations and releases), %d interleaved runs\n", ops.size(),
              kRuns);
  std::printf("  pool:   median %.1f ms, %.1f M ops/s\n", Median(ours),
              opsM / (Median(ours) / 1000));
  std::printf("  malloc: median %.1f ms, %.1f M ops/s\n", Median(peer),
              opsM / (Median(peer) / 1000));
  std::printf("  time ratio pool / malloc: median %.2f (min %.2f, max %.2f)\n", Median(ratio),
              *std::min_element(ratio.begin(), ratio.end()),
              *std::max_element(ratio.begin(), ratio.end()));
  // The pool's arena is allocated and zeroed up front, so it is resident before the trace.
  const long poolKiB =
      kq::bench::ChildKiB([&] { MEM_pelorin_init_memory(pool.data(), kPoolBytes); },
                          [&] { Run(ops, poolAlloc, poolFree, &okPool); });
  const long mallocKiB =
      kq::bench::ChildKiB([] {}, [&] { Run(ops, libcAlloc, libcFree, &okLibc); });
  std::printf(
      "memory: serving the trace once, resident peak over what was resident before (child "
      "process): pool %ld KiB (its %u MiB arena resident before, taken up front), malloc %ld KiB\n",
      poolKiB, kPoolBytes >> 20, mallocKiB);
  return 0;
}
