// Writes seed inputs of the image writer's fuzz targets into a folder, from the fixture writers.
// Usage: tolvu4img_fuzz_seeds tar|sparse|section <folder>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "fixture_writers.h"

namespace {

using namespace tolvu::fixtures;

bool put(const std::string& folder, const std::string& name, const std::string& bytes) {
  std::ofstream out(folder + "/" + name, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

std::string pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + 3);
  return s;
}

section_volume volume(const std::string& tag, const std::string& policy, const std::string& fs,
                      const std::string& second, const std::vector<std::string>& keys) {
  section_volume v;
  v.device = "/dev/block/" + tag;
  v.policy = policy;
  v.mount_point = "/" + tag;
  v.fs_type = fs;
  v.image = tag + ".img";
  v.tag = tag;
  v.second_device = second;
  v.image_keys = keys;
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s tar|sparse|section <folder>\n", argv[0]);
    return 2;
  }
  const std::string kind = argv[1], dir = argv[2];
  bool ok = true;
  if (kind == "tar") {
    ok = put(dir, "images",
             make_tar(
                 {{"boot.img", pattern(700)}, {"dir", "", '5'}, {"system.img", pattern(1024)}})) &&
         put(dir, "old-format", make_tar({{"a.img", "abc", '\0', false}, {"b", "x", '2'}})) &&
         put(dir, "unterminated", make_tar({{"u.img", pattern(513)}}, false)) &&
         put(dir, "bad-checksum", make_tar({{"c.img", "c", '0', true, 0, true}}));
  } else if (kind == "sparse") {
    const std::string data = pattern(4096);
    ok = put(dir, "raw", sparse_writer().raw(data).image()) &&
         put(dir, "mixed", sparse_writer().raw(data).dont_care(3).raw(pattern(5000)).image()) &&
         put(dir, "fill-crc", sparse_writer().fill(0xdeadbeef, 2).crc(0).image()) &&
         put(dir, "small-blocks", sparse_writer(1024).raw(pattern(2048)).dont_care(1).image()) &&
         put(dir, "with-checksum", sparse_writer().raw(data).checksum(0).image());
  } else if (kind == "section") {
    const section_volume boot = volume("boot", "crital", "emmc", "", {});
    const section_volume system =
        volume("system", "retry", "ext4", "", {"buffer_size=512K", "policy=retry"});
    const section_volume loader =
        volume("loader", "crital", "emmc", "/dev/block/loader2", {"action_command=vemo3"});
    const section_volume param = volume("param", "retry", "emmc", "", {"action_command=param"});
    ok = put(dir, "all",
             section_file({boot, system, loader, param},
                          {"retry=5", "order=boot,system,loader,param", "watchdog_timeout=30",
                           "stream_command=tar,chiper"})) &&
         put(dir, "one", section_file({boot}, {"order=boot"}));
  } else {
    std::fprintf(stderr, "unknown seed kind %s\n", kind.c_str());
    return 2;
  }
  if (!ok) std::fprintf(stderr, "cannot write the seeds into %s\n", dir.c_str());
  return ok ? 0 : 1;
}
