// Deciphering and sparse expansion of one generated image: tolvu4img's pipeline against what a
// user would do by hand, `openssl enc -d` into a file and then `simg2img` of that file (simg2img
// cannot read a pipe), the intermediate on the same file system. Both outputs are checked equal
// first; then the two run interleaved and the median ratio of their times is printed. Last, the
// memory of one run of each: the pipeline's resident peak in a child process, each reference
// command's through a fresh start of this program (--peak-of, below).
//
//   tolvu4img_pipeline_bench [--quick] [MiB [runs]]    expanded image size (default 512), runs
//   (at least 5); --quick: a 16 MiB image, two runs
//   tolvu4img_pipeline_bench --peak-of COMMAND    runs the shell command and prints the resident
//   peak in KiB of the processes it started (getrusage RUSAGE_CHILDREN ru_maxrss)
//
// Files (about three times the image size) go to a fresh folder under $TMPDIR, else under the build
// folder of this benchmark, and are removed at the end.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "crc32.h"
#include "kq/bench_memory.h"
#include "fixture_writers.h"
#include "fstab_config.h"
#include "pipeline.h"
#include "recovery_pipe.h"
#include "sparse_format.h"

namespace {

using clock_type = std::chrono::steady_clock;

constexpr uint32_t kBlockSize = 4096;
constexpr size_t kPiece = 1 << 20;
const uint8_t kKey[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                          0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};

double seconds_since(clock_type::time_point start) {
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

int fail(const char* what) {
  fprintf(stderr, "tolvu4img_pipeline_bench: %s\n", what);
  return 1;
}

// Pseudo-random raw data, the same for the same seed.
struct xorshift {
  uint64_t x;
  void fill(uint8_t* p, size_t n) {
    for (size_t i = 0; i + 8 <= n; i += 8) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      memcpy(p + i, &x, 8);
    }
  }
};

// Writes the sparse image enciphered with AES-128-ECB as it is generated: raw (half the size),
// don't care (a quarter), raw (a quarter). 28 + 3 * 12 header bytes keep it whole AES blocks.
// The checksum field is known only at the end: its block is enciphered again and rewritten.
bool write_enciphered_sparse(const std::string& path, uint64_t expanded, uint64_t* entry_size) {
  const uint32_t blocks = static_cast<uint32_t>(expanded / kBlockSize);
  const uint32_t parts[3] = {blocks / 2, blocks / 4, blocks - blocks / 2 - blocks / 4};
  const uint16_t types[3] = {tolvu::sparse::kChunkRaw, tolvu::sparse::kChunkDontCare,
                             tolvu::sparse::kChunkRaw};
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      &EVP_CIPHER_CTX_free);
  bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, kKey, nullptr) == 1 &&
            EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1;
  std::vector<uint8_t> out(kPiece + 32);
  uint64_t written = 0;
  auto put = [&](const uint8_t* p, size_t n) {
    int got = 0;
    ok = ok && EVP_EncryptUpdate(ctx.get(), out.data(), &got, p, static_cast<int>(n)) == 1 &&
         write(fd, out.data(), static_cast<size_t>(got)) == got;
    written += static_cast<uint64_t>(got);
  };
  uint8_t head[tolvu::sparse::kFileHeaderSize] = {};
  tolvu::sparse::file_header h{};
  h.magic = tolvu::sparse::kMagic;
  h.major_version = tolvu::sparse::kMajorVersion;
  h.file_hdr_sz = tolvu::sparse::kFileHeaderSize;
  h.chunk_hdr_sz = tolvu::sparse::kChunkHeaderSize;
  h.blk_sz = kBlockSize;
  h.total_blks = blocks;
  h.total_chunks = 3;
  tolvu::sparse::encode_file_header(h, head);
  put(head, sizeof head);

  std::vector<uint8_t> data(kPiece), zeros(kBlockSize, 0);
  xorshift rng{0x9e3779b97f4a7c15ull};
  uint32_t crc = 0;
  for (int c = 0; c < 3 && ok; ++c) {
    uint64_t bytes = static_cast<uint64_t>(parts[c]) * kBlockSize;
    uint8_t chunk[tolvu::sparse::kChunkHeaderSize];
    tolvu::sparse::chunk_header ch{};
    ch.chunk_type = types[c];
    ch.chunk_sz = parts[c];
    ch.total_sz = static_cast<uint32_t>(tolvu::sparse::kChunkHeaderSize +
                                        (types[c] == tolvu::sparse::kChunkRaw ? bytes : 0));
    tolvu::sparse::encode_chunk_header(ch, chunk);
    put(chunk, sizeof chunk);
    for (uint64_t done = 0; done < bytes && ok;) {
      size_t n = static_cast<size_t>(std::min<uint64_t>(bytes - done, kPiece));
      if (types[c] == tolvu::sparse::kChunkRaw) {
        rng.fill(data.data(), n);
        crc = tolvu::crc32_update(crc, data.data(), n);
        put(data.data(), n);
      } else {
        for (size_t i = 0; i < n; i += kBlockSize)
          crc = tolvu::crc32_update(crc, zeros.data(), kBlockSize);
      }
      done += n;
    }
  }
  // The checksum lies in the second AES block (bytes 16..31).
  h.image_checksum = crc;
  tolvu::sparse::encode_file_header(h, head);
  uint8_t first[32] = {}, first_enc[32];
  memcpy(first, head, sizeof head);
  if (ok) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> again(EVP_CIPHER_CTX_new(),
                                                                          &EVP_CIPHER_CTX_free);
    // Bytes 28..31 are the first chunk header's type and reserved field.
    tolvu::sparse::chunk_header ch{};
    ch.chunk_type = types[0];
    uint8_t chunk[tolvu::sparse::kChunkHeaderSize];
    tolvu::sparse::encode_chunk_header(ch, chunk);
    memcpy(first + 28, chunk, 4);
    int got = 0;
    ok = again && EVP_EncryptInit_ex(again.get(), EVP_aes_128_ecb(), nullptr, kKey, nullptr) == 1 &&
         EVP_CIPHER_CTX_set_padding(again.get(), 0) == 1 &&
         EVP_EncryptUpdate(again.get(), first_enc, &got, first, 32) == 1 && got == 32 &&
         pwrite(fd, first_enc + 16, 16, 16) == 16;
  }
  ok = close(fd) == 0 && ok && written % 16 == 0;
  *entry_size = written;
  return ok;
}

// The pipeline as the installation runs it for an enciphered ext4 image.
bool run_pipeline(const std::string& in, const std::string& out, uint64_t entry, uint64_t expanded,
                  double* seconds) {
  tolvu::volume_entry v;
  v.image = v.tag = "bench.img";
  v.policy_record.flags = tolvu::kKeyChiper | tolvu::kKeyExt4;
  tolvu::progress() = tolvu::progress_state();
  tolvu::progress().total = expanded;
  int src = open(in.c_str(), O_RDONLY | O_CLOEXEC);
  int dst = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int saved = dup(STDERR_FILENO);  // the stages' trace lines
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (src < 0 || dst < 0 || saved < 0 || null < 0) return false;
  dup2(null, STDERR_FILENO);
  auto start = clock_type::now();
  int result = tolvu::write_image2ext4(src, dst, &v, 1, kKey, entry);
  bool ok = result == 0 && fsync(dst) == 0;
  *seconds = seconds_since(start);
  dup2(saved, STDERR_FILENO);
  close(saved);
  close(null);
  close(src);
  return close(dst) == 0 && ok;
}

// One shell command; false unless it exits with 0.
bool run_command(const std::string& command, double* seconds) {
  auto start = clock_type::now();
  int rc = system(command.c_str());
  *seconds = seconds_since(start);
  return rc != -1 && WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
}

// --peak-of: runs the shell command; prints the resident peak of the processes it started.
int peak_of(const char* command) {
  const pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0 || getrusage(RUSAGE_CHILDREN, &usage) != 0)
    return 1;
  printf("%ld\n", usage.ru_maxrss);
  return 0;
}

// The resident peak in KiB of one shell command's processes, or -1. A process keeps as its own
// peak what its parent had resident when it forked it, so the command is started by this
// program started afresh, whose resident set is small, and not by this process.
long command_peak_kib(const std::string& command) {
  int fd[2];
  if (pipe(fd) != 0) return -1;
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fd[0]);
    dup2(fd[1], STDOUT_FILENO);
    execl("/proc/self/exe", "tolvu4img_pipeline_bench", "--peak-of", command.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fd[1]);
  char text[32] = {};
  const ssize_t n = pid < 0 ? -1 : read(fd[0], text, sizeof text - 1);
  close(fd[0]);
  int status = 0;
  const bool ok = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
                  WEXITSTATUS(status) == 0 && n > 0;
  return ok ? strtol(text, nullptr, 10) : -1;
}

bool same_files(const std::string& a, const std::string& b) {
  FILE* fa = fopen(a.c_str(), "rb");
  FILE* fb = fopen(b.c_str(), "rb");
  bool same = fa && fb;
  std::vector<char> x(kPiece), y(kPiece);
  while (same) {
    size_t na = fread(x.data(), 1, x.size(), fa), nb = fread(y.data(), 1, y.size(), fb);
    same = na == nb && memcmp(x.data(), y.data(), na) == 0;
    if (na == 0) break;
  }
  if (fa) fclose(fa);
  if (fb) fclose(fb);
  return same;
}

struct work_folder {
  std::string path;
  ~work_folder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "--peak-of") == 0) return peak_of(argv[2]);
  const bool quick = argc > 1 && strcmp(argv[1], "--quick") == 0;
  const uint64_t mib = quick ? 16 : argc > 1 ? strtoull(argv[1], nullptr, 10) : 512;
  const int runs = quick ? 2 : std::max(5, argc > 2 ? atoi(argv[2]) : 5);
  const char* skew = getenv("KQ_BENCH_SKEW");
  printf(
      "timed: tolvu4img's pipeline deciphering and expanding a generated enciphered sparse image "
      "(%llu MiB expanded) into a file, then fsync; wall time\n"
      "peer: openssl enc -d to a file, then simg2img of that file and sync (the output identical "
      "first)\n"
      "machine: dependent on the storage, the AES unit and the cores: both sides end in fsync (the "
      "storage's time; two unswitched runs gave 1.18 and 1.75), the peer is two child processes "
      "(openssl, simg2img), and both decipher with OpenSSL, which picks AES-NI at run time: "
      "without it (OPENSSL_ia32cap=~0x200000000000000) both took about 3x as long and the ratio "
      "was 1.11; pinned to one core here, the pipeline's four stage threads share it, so more free "
      "cores favour ours; wall time; glibc cut to SSE2 (GLIBC_TUNABLES glibc.cpu.hwcaps) left it "
      "within its spread\n",
      static_cast<unsigned long long>(mib));
  if (mib < 4 || mib > (1u << 20)) return fail("size in MiB must be 4 or more");
  const uint64_t expanded = mib << 20;

  const char* tmp = getenv("TMPDIR");
  std::string tmpl =
      std::string(tmp && *tmp ? tmp : TOLVU4IMG_BENCH_DIR) + "/tolvu4img-bench-XXXXXX";
  work_folder dir;
  if (!mkdtemp(tmpl.data())) return fail("cannot create the work folder");
  dir.path = tmpl;
  const std::string enc = dir.path + "/image.enc", plain = dir.path + "/plain.img",
                    ours = dir.path + "/pipeline.img", theirs = dir.path + "/reference.img";

  if (system("command -v openssl >/dev/null 2>&1 && command -v simg2img >/dev/null 2>&1") != 0)
    return fail("the reference cannot run: openssl and simg2img are both needed");
  uint64_t entry = 0;
  if (!write_enciphered_sparse(enc, expanded, &entry)) return fail("cannot write the image");

  const std::string decipher = "openssl enc -d -aes-128-ecb -nopad -K " +
                               tolvu::fixtures::key_hex(kKey) + " -in " + enc + " -out " + plain;
  const std::string expand = "simg2img " + plain + " " + theirs + " && sync " + theirs;
  printf(
      "decipher + sparse expansion of a %llu MiB image (%.1f MiB enciphered sparse input) in %s\n",
      static_cast<unsigned long long>(mib), static_cast<double>(entry) / 1048576.0,
      dir.path.c_str());
  printf("pipeline : tolvu4img write_image2ext4 (input -> AES -> sparse -> output), then fsync\n");
  printf(
      "reference: openssl enc -d -aes-128-ecb -nopad -K <key> -in image.enc -out plain.img; "
      "simg2img plain.img reference.img; sync reference.img (intermediate in the same folder)\n");

  auto reference = [&](double* total, double* first, double* second) {
    std::error_code ec;
    std::filesystem::remove(plain, ec);
    std::filesystem::remove(theirs, ec);
    bool ok = run_command(decipher, first) && run_command(expand, second);
    *total = *first + *second;
    return ok;
  };

  // Both must give the same bytes before any time counts.
  double p = 0, r = 0, r1 = 0, r2 = 0;
  if (!run_pipeline(enc, ours, entry, expanded, &p)) return fail("the pipeline failed");
  if (!reference(&r, &r1, &r2)) return fail("the reference failed (openssl or simg2img)");
  if (skew != nullptr && strcmp(skew, "1") == 0) {
    // One byte of the reference's output altered: the check below must see it.
    FILE* f = fopen(theirs.c_str(), "r+b");
    const int c = f != nullptr ? fgetc(f) : EOF;
    if (c != EOF && fseek(f, 0, SEEK_SET) == 0) fputc(c ^ 1, f);
    if (f != nullptr) fclose(f);
  }
  if (!same_files(ours, theirs)) return fail("the pipeline and the reference outputs DIFFER");
  printf("outputs identical (%llu bytes)\n", static_cast<unsigned long long>(expanded));

  std::vector<double> ratios;
  for (int i = 0; i < runs; ++i) {
    // Alternate which side goes first, so neither always finds a warmer cache.
    bool ours_first = i % 2 == 0;
    bool ok = true;
    if (ours_first) ok = run_pipeline(enc, ours, entry, expanded, &p);
    ok = ok && reference(&r, &r1, &r2);
    if (!ours_first) ok = ok && run_pipeline(enc, ours, entry, expanded, &p);
    if (!ok) return fail("a timed run failed");
    ratios.push_back(p / r);
    printf(
        "run %d: pipeline %7.3f s (%7.1f MiB/s), reference %7.3f s (openssl %.3f + simg2img %.3f), "
        "time ratio %.2f\n",
        i + 1, p, static_cast<double>(mib) / p, r, r1, r2, p / r);
  }
  std::vector<double> sorted = ratios;
  std::sort(sorted.begin(), sorted.end());
  double median = sorted.size() % 2
                      ? sorted[sorted.size() / 2]
                      : (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]) / 2;
  printf(
      "pipeline time / reference time: ratio median %.2f (%.2f..%.2f) over %d interleaved runs "
      "(below 1 the pipeline is faster)\n",
      median, sorted.front(), sorted.back(), runs);

  // One run of each side again, for its memory.
  const long ours_kib = kq::bench::ChildKiB([] {},
                                            [&] {
                                              double s = 0;
                                              if (!run_pipeline(enc, ours, entry, expanded, &s))
                                                _exit(1);
                                            });
  std::error_code ec;
  std::filesystem::remove(plain, ec);
  std::filesystem::remove(theirs, ec);
  const long openssl_kib = command_peak_kib(decipher);
  const long simg2img_kib = command_peak_kib(expand);
  printf(
      "memory: one run, resident peak: pipeline %ld KiB over what was resident before (child "
      "process); reference: openssl %ld KiB, simg2img and sync %ld KiB (each command's processes "
      "whole, getrusage RUSAGE_CHILDREN ru_maxrss)\n",
      ours_kib, openssl_kib, simg2img_kib);
  return 0;
}
