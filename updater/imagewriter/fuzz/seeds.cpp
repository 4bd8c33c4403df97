// Writes seed inputs of the image writer's fuzz targets into a folder, from the fixture writers.
// Usage: tolvu4img_fuzz_seeds tar|sparse|section|proc <folder>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "fixture_writers.h"
#include "proc_fuzz.h"

namespace {

using namespace tolvu::fixtures;

// A file of the same name is overwritten. The stream is flushed before its state is tested,
// because a short write can sit in the buffer and fail only on its way to the disk. A failed open,
// as with a missing folder, also ends as false here.
bool put(const std::string& folder, const std::string& name, const std::string& bytes) {
  std::ofstream out(folder + "/" + name, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

// Byte i is i * 7 + 3 cut to 8 bits: 3, 10, 17, and after 255 at i = 36 comes 6. As 7 is odd, a
// value returns only after 256 bytes, so shifted or dropped data shows.
std::string pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + 3);
  return s;
}

// The tag gives the device, mount point and image name: "boot" becomes /dev/block/boot, /boot and
// boot.img.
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
    std::fprintf(stderr, "usage: %s tar|sparse|section|proc <folder>\n", argv[0]);
    return 2;
  }
  const std::string kind = argv[1], dir = argv[2];
  bool ok = true;
  if (kind == "tar") {
    // The sizes sit around the 512-byte tar block: 700 ends inside its second block, 1024 fills
    // two exactly and 513 spills one byte over. The && chain stops at the first file that cannot
    // be written.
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
         put(dir, "with-checksum", sparse_writer().raw(data).checksum(0).image()) &&
         // 40 bytes that ask for 16 TiB: one don't-care chunk far past the header's total.
         put(dir, "runaway-dont-care",
             sparse_writer().dont_care(0xFFFFFFFF).total_blocks(1).checksum(0).image());
  } else if (kind == "section") {
    const section_volume boot = volume("boot", "crital", "emmc", "", {});
    // The key list repeats the policy already given as a field, so the reader meets both.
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
  } else if (kind == "proc") {
    // The machine of the writer's tests and demo: the system volume mounted (and the parameter
    // volume, or not), a process holding a file under it by its working folder, an open file or
    // a mapping, or init doing so; a long mount line; a table the writer does not know.
    namespace pf = tolvu::procfuzz;
    // The second mount line carries a two-part option list, "rw,relatime", where the others have a
    // single option.
    const std::string both =
        "rootfs / rootfs rw 0 0\n/dev/block/system /system ext4 rw 0 0\n"
        "/dev/block/param /param ext4 rw,relatime 0 0\n";
    const std::string system = "rootfs / rootfs rw 0 0\n/dev/block/system /system ext4 rw 0 0\n";
    // The explicit length keeps the NULs that separate the arguments, where a plain literal would
    // end at the first: 21 characters, NUL, 7 characters, NUL make 30.
    const std::string logwriter = std::string("/system/bin/logwriter\0--quiet\0", 30);
    const std::string maps =
        "7f00-7f10 r-xp 0 08:01 12 /system/lib/libm.so \n7f10-7f20 rw-p 0 00:00 0 [heap]\n";
    // This line is 5031 bytes long. The "long-line" seed puts it before the normal table, so the
    // system volume is found only by a reader that gets past it.
    const std::string deep = "/dev/block/system " + std::string(5000, 'x') + " ext4 rw 0 0\n";
    // Each name becomes a file name. In "maps" the holder byte is 0, so the mapping alone ties the
    // process to the volume; in "init" it is 1 | 4 = 5.
    const struct {
      const char* name;
      pf::Parts parts;
    } seeds[] = {
        {"cwd", {pf::kHolderCwd, both, logwriter, ""}},
        {"fd", {pf::kHolderFd, system, logwriter, ""}},
        {"maps", {0, both, std::string("/system/bin/mediaserver\0", 24), maps}},
        {"init", {pf::kHolderIsInit | pf::kHolderFd, system, std::string("/init\0", 6), ""}},
        {"long-line", {pf::kHolderCwd, deep + system, logwriter, maps}},
        {"unmounted", {0, "rootfs / rootfs rw 0 0\n", "", ""}},
    };
    // join() stores the mounts and cmdline lengths in 16 bits, so each must stay below 65536 bytes
    // or split() would cut the parts at the wrong places. The longest table here has 5092 bytes,
    // stored as E4 13.
    for (const auto& seed : seeds) ok = ok && put(dir, seed.name, pf::join(seed.parts));
  } else {
    std::fprintf(stderr, "unknown seed kind %s\n", kind.c_str());
    return 2;
  }
  if (!ok) std::fprintf(stderr, "cannot write the seeds into %s\n", dir.c_str());
  return ok ? 0 : 1;
}
