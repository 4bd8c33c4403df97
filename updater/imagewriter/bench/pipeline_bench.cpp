// Throughput of the deciphering and sparse-expanding pipeline on a generated 512 MiB image,
// next to `openssl enc -d -aes-128-ecb` piped into `simg2img`. One run each; prints figures.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fixture_writers.h"
#include "fstab_config.h"
#include "pipeline.h"
#include "recovery_pipe.h"

namespace {

using clock_type = std::chrono::steady_clock;

std::string random_bytes(size_t n, uint64_t seed) {
  std::string s(n, '\0');
  uint64_t x = seed | 1;
  for (size_t i = 0; i + 8 <= n; i += 8) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    memcpy(&s[i], &x, 8);
  }
  return s;
}

bool save(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

double seconds(clock_type::time_point start) {
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

}  // namespace

int main() {
  const uint8_t key[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                           0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};
  const uint64_t expanded = 512ull << 20;
  char tmpl[] = "/tmp/tolvu4img-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string dir = tmpl;
  const std::string enc = dir + "/image.enc", ours = dir + "/ours.img", theirs = dir + "/theirs.img";

  // 256 MiB raw, 128 MiB don't care, 128 MiB raw: three chunks keep the image a whole number of
  // AES blocks (28 + 3 * 12 = 64 header bytes).
  {
    tolvu::fixtures::sparse_writer w(4096);
    w.raw(random_bytes(256u << 20, 1)).dont_care(32768).raw(random_bytes(128u << 20, 2));
    std::string image = w.image();
    if (!save(enc, tolvu::fixtures::aes_encipher(image, key))) return 1;
  }
  struct stat st;
  stat(enc.c_str(), &st);
  const uint64_t entry = static_cast<uint64_t>(st.st_size);

  tolvu::volume_entry v;
  v.image = v.tag = "bench.img";
  v.policy_record.flags = tolvu::kKeyChiper | tolvu::kKeyExt4;
  tolvu::progress().total = expanded;
  int src = open(enc.c_str(), O_RDONLY);
  int dst = open(ours.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  FILE* quiet = freopen("/dev/null", "w", stderr);  // the stages' trace lines
  auto start = clock_type::now();
  int result = tolvu::write_image2ext4(src, dst, &v, 1, key, entry);
  fsync(dst);
  double ours_s = seconds(start);
  close(src);
  close(dst);
  (void)quiet;

  std::string hex = tolvu::fixtures::key_hex(key);
  std::string piped = "openssl enc -d -aes-128-ecb -nopad -K " + hex + " -in " + enc +
                      " | simg2img /dev/stdin " + theirs + " 2>/dev/null && sync " + theirs;
  start = clock_type::now();
  int piped_rc = system(piped.c_str());
  double theirs_s = seconds(start);
  const char* how = "openssl | simg2img";
  if (piped_rc != 0) {
    // simg2img may need a seekable input: decipher to a file first.
    std::string two_step = "openssl enc -d -aes-128-ecb -nopad -K " + hex + " -in " + enc + " -out " +
                           dir + "/plain.img && simg2img " + dir + "/plain.img " + theirs +
                           " && sync " + theirs;
    start = clock_type::now();
    piped_rc = system(two_step.c_str());
    theirs_s = seconds(start);
    how = "openssl > file; simg2img";
  }
  bool same = system(("cmp -s " + ours + " " + theirs).c_str()) == 0;

  const double mib = static_cast<double>(expanded) / 1048576.0;
  printf("decipher + sparse expand of a %.0f MiB image (%.1f MiB enciphered sparse input)\n", mib,
         static_cast<double>(entry) / 1048576.0);
  printf("  tolvu4img pipeline : %7.3f s  %8.1f MiB/s  (result %d)\n", ours_s, mib / ours_s, result);
  printf("  %-19s: %7.3f s  %8.1f MiB/s  (status %d)\n", how, theirs_s, mib / theirs_s, piped_rc);
  printf("  ratio (pipeline speed / reference speed): %.2f; outputs %s\n", theirs_s / ours_s,
         same ? "identical" : "DIFFER");
  system(("rm -rf " + dir).c_str());
  return result == 0 && same ? 0 : 1;
}
