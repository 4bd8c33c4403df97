// Images larger than their partition, of every kind the writer handles, plain and enciphered, run
// through the real program under the fault-injection shim as recovery starts it: each is refused
// before the run writes anything (no write, flush, rename or removal under the machine), so the
// partitions, both boot-loader copies and the status file are byte for byte as found, also when
// the other image of the update fits and comes first; an image of exactly its partition's size is
// written whole.
#include <gtest/gtest.h>

#include <filesystem>

#include "install.h"
#include "kq/fault.h"
#include "test_support.h"

namespace tolvu {
namespace {

using testsupport::boot_copy;
using testsupport::is_signed;
using testsupport::program_machine;
using testsupport::slurp;
using testsupport::spit;

constexpr uint64_t kSystemSize = 65536;

enum class kind { raw, sparse, boot_loader };

const char* name_of(kind k) {
  return k == kind::raw ? "raw" : k == kind::sparse ? "sparse" : "boot loader";
}

// Critical boot loader (copy A signed and started, copy B older) and critical system partition,
// status "COMP": the phone after an earlier update.
struct fit_machine : program_machine {
  const std::string old_a = boot_copy('a', true);
  const std::string old_b = boot_copy('b', false);
  const std::string old_system;

  static std::vector<fixtures::section_volume> volumes(kind k, bool deciphered) {
    const std::string chiper = deciphered ? ",chiper" : "";
    fixtures::section_volume boot = testsupport::boot_volume();
    boot.image_keys = {"action_command=vemo3" + chiper, "buffer_size=512K"};
    fixtures::section_volume system = testsupport::system_volume(
        "action_command=" + std::string(k == kind::sparse ? "ext4" : "tar") + chiper);
    return {boot, system};
  }

  // `deciphered`: the volumes' data passes through the decipher stage.
  fit_machine(kind k, bool deciphered, uint64_t system_size, const std::string& order)
      : program_machine(volumes(k, deciphered), order),
        old_system(static_cast<size_t>(system_size), 'o') {
    device("/dev/block/bootA", 0, old_a);
    device("/dev/block/bootB", 0, old_b);
    device("/dev/block/system", 0, old_system);
    spit(at("/param/wqz_status"), "COMP");
  }
  std::string a() const { return slurp(at("/dev/block/bootA")); }
  std::string b() const { return slurp(at("/dev/block/bootB")); }
  std::string system() const { return slurp(at("/dev/block/system")); }
  std::string status() const { return slurp(at("/param/wqz_status")); }
  // The program as the shim runs it, its recovery pipe on standard output.
  kq::testing::Outcome run(const std::string& key) const {
    std::vector<std::string> argv = args(key);
    argv[1] = "1";
    argv.insert(argv.begin(), TOLVU4IMG_DYNAMIC_PROGRAM);
    return kq::testing::RunWithFault(argv, {"TOLVU4IMG_ROOT=" + root()},
                                     kq::testing::Fault{root()});
  }
};

// A sparse image expanding to `bytes` (a multiple of 1024): a raw chunk, then don't-care blocks.
// The expanded bytes (and the checksum) only for an image that is to be written.
std::string sparse_image(uint64_t bytes, std::string* expanded) {
  fixtures::sparse_writer w(1024);
  w.raw(testsupport::image_bytes(2048));
  if (bytes > 2048) w.dont_care(static_cast<uint32_t>((bytes - 2048) / 1024));
  if (!expanded) return w.checksum(0).image();
  *expanded = w.expanded();
  return w.image();
}

// A boot-loader image of `bytes`, signed at the signature's place.
std::string boot_image(uint64_t bytes) {
  std::string s = testsupport::image_bytes(static_cast<size_t>(bytes));
  s.replace(kSignatureOffset, 4, "QRTX");
  return s;
}

// A refused run: status 2, no counted call under the machine, the user told, every partition,
// both copies and the status file as found.
void expect_refused_untouched(const fit_machine& m, const kq::testing::Outcome& o,
                              const std::string& error, const std::string& user_message) {
  EXPECT_TRUE(o.exited && o.code == 2) << o.output;
  EXPECT_EQ(o.steps, 0) << "the run wrote under the machine\n" << o.output;
  EXPECT_NE(o.output.find(error), std::string::npos) << o.output;
  EXPECT_NE(o.output.find(user_message), std::string::npos) << o.output;
  EXPECT_EQ(o.output.find("Installing image"), std::string::npos) << o.output;
  EXPECT_TRUE(m.a() == m.old_a) << "copy A changed";
  EXPECT_TRUE(m.b() == m.old_b) << "copy B changed";
  EXPECT_TRUE(m.system() == m.old_system) << "the system changed";
  EXPECT_EQ(m.status(), "COMP");
  EXPECT_FALSE(std::filesystem::exists(m.at("/param/wqz_status.tmp")));
}

TEST(ImageFit, LargerThanItsPartitionIsRefusedBeforeTheRunWritesAnything) {
  struct row {
    kind k;
    const char* size_name;
    uint64_t image_size;   // the bytes the image puts on its partition
    uint64_t system_size;  // the system partition's size
    bool fits;
  };
  const row rows[] = {
      {kind::raw, "exactly the partition", kSystemSize, kSystemSize, true},
      {kind::raw, "one byte over", kSystemSize + 1, kSystemSize, false},
      {kind::raw, "far over", 16 * kSystemSize, kSystemSize, false},
      // Sparse images expand in whole blocks: one byte over is a partition one byte short.
      {kind::sparse, "exactly the partition", kSystemSize, kSystemSize, true},
      {kind::sparse, "one byte over", kSystemSize, kSystemSize - 1, false},
      {kind::sparse, "far over", uint64_t{1} << 30, kSystemSize, false},
      {kind::boot_loader, "exactly a copy", kBootCopySize, kSystemSize, true},
      {kind::boot_loader, "one byte over", kBootCopySize + 1, kSystemSize, false},
      {kind::boot_loader, "far over", 4 * kBootCopySize, kSystemSize, false},
  };
  for (const row& r : rows) {
    for (bool enciphered : {false, true}) {
      SCOPED_TRACE(std::string(name_of(r.k)) + (enciphered ? ", enciphered, " : ", plain, ") +
                   r.size_name);
      // The image under test comes after the other one, which fits: nothing of that one may be
      // written either.
      const bool boot_tested = r.k == kind::boot_loader;
      fit_machine m(r.k, enciphered, r.system_size,
                    boot_tested ? "system.img,boot.img" : "boot.img,system.img");
      std::string boot = boot_copy('N', true);
      std::string system, system_written;
      switch (r.k) {
        case kind::raw:
          system = system_written = testsupport::image_bytes(r.image_size);
          break;
        case kind::sparse:
          system = sparse_image(r.image_size, r.fits ? &system_written : nullptr);
          break;
        case kind::boot_loader:
          system = system_written = testsupport::image_bytes(r.system_size);
          boot = boot_image(r.image_size);
          break;
      }
      std::string tar = fixtures::make_tar({{"boot.img", boot}, {"system.img", system}});
      spit(m.archive, enciphered ? fixtures::aes_encipher(tar, testsupport::kKey) : tar);
      const std::string key = enciphered ? fixtures::key_text(testsupport::kKey) : "";

      kq::testing::Outcome o = m.run(key);
      if (r.fits) {
        EXPECT_TRUE(o.exited && o.code == 0) << o.output;
        EXPECT_TRUE(m.system() == system_written) << "system not written whole";
        EXPECT_TRUE(m.b() == boot) << "copy B does not hold the new boot loader";
        EXPECT_FALSE(is_signed(m.a()));
        EXPECT_EQ(m.status(), "COMP");
        continue;
      }
      for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first run" : "run again");
        if (run == 1) o = m.run(key);
        expect_refused_untouched(m, o, "does not fit",
                                 "ui_print Image '" +
                                     std::string(boot_tested ? "boot.img" : "system.img") +
                                     "' is larger than its partition: nothing was written.\n");
      }
    }
  }
}

// A sparse image whose size cannot be read from its header would be refused when its expansion
// starts, after the boot loader before it was written: it is refused before that too.
TEST(ImageFit, SparseImageWithoutAReadableHeaderIsRefusedBeforeTheRunWritesAnything) {
  const std::string good = fixtures::sparse_writer(1024).raw("data").image();
  const struct {
    const char* name;
    std::string image;
    bool enciphered;
    bool deciphered;
    const char* error;
  } cases[] = {
      {"bad magic", std::string(64, 'x'), false, false, "Bad magic"},
      {"major version 2", fixtures::sparse_writer(1024).major_version(2).raw("data").image(), false,
       false, "Unknown major version number"},
      {"entry shorter than a header", good.substr(0, 20), false, false, "no sparse header"},
      {"enciphered archive, volume that does not decipher", good, true, false, "Bad magic"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fit_machine m(kind::sparse, c.deciphered, kSystemSize, "boot.img,system.img");
    std::string tar =
        fixtures::make_tar({{"boot.img", boot_copy('N', true)}, {"system.img", c.image}});
    spit(m.archive, c.enciphered ? fixtures::aes_encipher(tar, testsupport::kKey) : tar);
    kq::testing::Outcome o = m.run(c.enciphered ? fixtures::key_text(testsupport::kKey) : "");
    expect_refused_untouched(
        m, o, c.error, "ui_print Image 'system.img' has no sparse header: nothing was written.\n");
  }
}

}  // namespace
}  // namespace tolvu
