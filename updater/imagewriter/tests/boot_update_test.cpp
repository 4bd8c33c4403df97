// The doubled boot loader updated by the real program on a simulated machine: the active copy is
// never the one written, the new copy is signed only once it is verified, and a power loss after
// any write step leaves a good signed copy.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "install.h"
#include "test_support.h"

namespace tolvu {
namespace {

using testsupport::program_machine;
using testsupport::run_program;
using testsupport::slurp;
using testsupport::spit;

using testsupport::boot_copy;

using testsupport::is_signed;

// Copy A (the volume's device) old and signed, copy B older and unsigned, the boot loader
// critical so the status file is written around it.
struct boot_machine : program_machine {
  std::string old_a = boot_copy('a', true);
  std::string old_b = boot_copy('b', false);

  explicit boot_machine(const std::string& image)
      : program_machine({testsupport::boot_volume()}, "boot.img") {
    device("/dev/block/bootA", 0, old_a);
    device("/dev/block/bootB", 0, old_b);
    spit(at("/param/wqz_status"), "COMP");
    fixtures::write_tar(archive, {{"boot.img", image}});
  }
  std::string a() const { return slurp(at("/dev/block/bootA")); }
  std::string b() const { return slurp(at("/dev/block/bootB")); }
};

TEST(BootUpdate, ImageLargerThanACopyIsRefusedBeforeAnythingIsWritten) {
  boot_machine m(boot_copy('N', true, 4096));
  auto r = run_program(m.root(), m.args(""));
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("does not fit '/dev/block/bootB'"), std::string::npos) << r.err;
  EXPECT_TRUE(m.a() == m.old_a) << "the active copy was written";
  EXPECT_TRUE(m.b() == m.old_b) << "the inactive copy was written";
  EXPECT_NE(
      r.pipe.find("ui_print Image 'boot.img' is larger than its partition: nothing was written."),
      std::string::npos)
      << r.pipe;
  EXPECT_EQ(slurp(m.at("/param/wqz_status")), "COMP");
}

TEST(BootUpdate, CopyThatDoesNotReadBackAsWrittenIsNeverSigned) {
  boot_machine m(boot_copy('N', true));
  spit(m.at("/sim/bad-blocks"), "/dev/block/bootB\n");
  auto r = run_program(m.root(), m.args(""));
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("read back of '/dev/block/bootB' differs"), std::string::npos) << r.err;
  EXPECT_TRUE(m.a() == m.old_a);
  EXPECT_FALSE(is_signed(m.b()));
  // A is still the copy started and the only one signed: the status is as it was.
  EXPECT_EQ(slurp(m.at("/param/wqz_status")), "COMP");
}

// Neither copy signed, and the image fails its own checks on the first copy written: the same
// image would fail on the second copy too, so that copy keeps what it holds.
TEST(BootUpdate, ImageThatFailsItsOwnChecksIsNotTriedOnTheOtherCopy) {
  const struct {
    const char* name;
    std::string image;
  } cases[] = {
      {"no signature", boot_copy('N', false)},
      {"shorter than the signature's place", std::string(4096, 'N')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boot_machine m(c.image);
    const std::string old_a = boot_copy('a', false);
    m.device("/dev/block/bootA", 0, old_a);
    auto r = run_program(m.root(), m.args(""));
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("can't find signature code"), std::string::npos) << r.err;
    EXPECT_TRUE(m.b() == m.old_b) << "the second copy was written";
    EXPECT_FALSE(is_signed(m.a()));
    EXPECT_NE(r.pipe.find("ui_print 'boot.img' may be corrupted."), std::string::npos);
    EXPECT_EQ(slurp(m.at("/param/wqz_status")), "STAR");
  }
}

using testsupport::active_copy;

TEST(BootUpdate, PowerLossAfterEveryWriteStepLeavesAGoodSignedCopy) {
  const std::string image = boot_copy('N', true);
  std::set<std::string> steps_seen;
  int both_signed = 0;
  int step = 1;
  for (;; ++step) {
    SCOPED_TRACE("power lost after write step " + std::to_string(step));
    boot_machine m(image);
    testsupport::run_result r;
    {
      testsupport::scoped_env stop("TOLVU4IMG_STOP_AFTER", std::to_string(step));
      r = run_program(m.root(), m.args(""));
    }
    bool stopped =
        r.err.find("power lost after write step " + std::to_string(step)) != std::string::npos;
    if (!stopped) {
      EXPECT_EQ(r.status, 0) << r.err;
      break;
    }
    EXPECT_EQ(r.status, 2);
    std::string mark = "write step " + std::to_string(step) + ": ";
    size_t at = r.err.find(mark);
    if (at != std::string::npos) {
      at += mark.size();
      steps_seen.insert(r.err.substr(at, r.err.find('\n', at) - at));
    }

    // Every signed copy is a whole loader, old or new, and the reader finds one.
    std::string a = m.a(), b = m.b();
    const std::string* active = active_copy(a, b);
    ASSERT_NE(active, nullptr) << "no signed copy";
    for (const std::string* copy : {&a, &b}) {
      if (is_signed(*copy)) {
        EXPECT_TRUE(*copy == m.old_a || *copy == image) << "a signed copy is damaged";
      }
    }
    if (is_signed(a) && is_signed(b)) ++both_signed;
    std::string status = slurp(m.at("/param/wqz_status"));
    EXPECT_TRUE(status == "COMP" || status == "STAR") << "status '" << status << "'";

    // A later run finishes the update: exactly one signed copy, the new loader.
    auto later = run_program(m.root(), m.args(""));
    EXPECT_EQ(later.status, 0) << later.err;
    a = m.a();
    b = m.b();
    EXPECT_NE(is_signed(a), is_signed(b));
    ASSERT_NE(active_copy(a, b), nullptr);
    EXPECT_TRUE(*active_copy(a, b) == image);
    EXPECT_EQ(slurp(m.at("/param/wqz_status")), "COMP");
    EXPECT_FALSE(std::filesystem::exists(m.at("/param/wqz_status.tmp")));
    ASSERT_LT(step, 64) << "the run never ends";
  }
  // Status written (three steps) around: unsigned, three data writes, flush, signed, old unsigned.
  EXPECT_GE(step, 13) << "too few write steps";
  // Only between signing the new copy and clearing the old one are both signed (both whole).
  EXPECT_LE(both_signed, 1);
  for (const char* s :
       {"status written beside the old one", "status renamed", "status folder flushed",
        "boot loader copy unsigned", "boot loader data written", "boot loader data flushed",
        "boot loader copy signed", "boot loader old copy unsigned"})
    EXPECT_EQ(steps_seen.count(s), 1u) << s;
}

TEST(BootUpdate, StatusFileIsReplacedNeverRewrittenInPlace) {
  boot_machine m(boot_copy('N', true));
  spit(m.at("/param/wqz_status"), "STAR");
  ASSERT_EQ(link(m.at("/param/wqz_status").c_str(), m.at("/param/earlier").c_str()), 0);
  auto r = run_program(m.root(), m.args(""));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(slurp(m.at("/param/wqz_status")), "COMP");
  EXPECT_EQ(slurp(m.at("/param/earlier")), "STAR");  // the old file was never truncated
  struct stat st;
  ASSERT_EQ(stat(m.at("/param/wqz_status").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(std::filesystem::exists(m.at("/param/wqz_status.tmp")));
}

}  // namespace
}  // namespace tolvu
