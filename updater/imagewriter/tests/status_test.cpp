// The boot status file after a run that changed nothing the phone starts or uses: every refusal
// before a partition or the active boot-loader copy is written leaves the status as the run found
// it, so the phone starts its old firmware; a run that did change something leaves "STAR".
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <sstream>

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

// A boot loader (copy A signed and started, copy B older) and a system partition, both critical,
// in that order; a third volume, a boot loader without a second copy, for the order to name.
struct status_machine : program_machine {
  const std::string old_a = boot_copy('a', true);
  const std::string old_b = boot_copy('b', false);
  const std::string old_system = std::string(12 << 10, 'o');

  explicit status_machine(const std::string& order, const std::string& system_action = "")
      : program_machine({testsupport::boot_volume(),
                         testsupport::system_volume(system_action),
                         {"/dev/block/lone",
                          "crital",
                          "/lone",
                          "emmc",
                          "lone.img",
                          "lone",
                          "",
                          {"action_command=vemo3"}}},
                        order) {
    device("/dev/block/bootA", 0, old_a);
    device("/dev/block/bootB", 0, old_b);
    device("/dev/block/system", 0, old_system);
    device("/dev/block/lone", 0, boot_copy('l', true));
  }
  // The status file: its bytes, or nothing when there is none.
  std::optional<std::string> status() const {
    if (!std::filesystem::exists(at("/param/wqz_status"))) return std::nullopt;
    return slurp(at("/param/wqz_status"));
  }
  void set_status(const std::optional<std::string>& s) const {
    std::filesystem::remove(at("/param/wqz_status"));
    if (s) spit(at("/param/wqz_status"), *s);
  }
  std::string a() const { return slurp(at("/dev/block/bootA")); }
  std::string system() const { return slurp(at("/dev/block/system")); }
  // The program as the fault-injection shim runs it, its recovery pipe on standard output.
  std::vector<std::string> shim_argv() const {
    std::vector<std::string> v = args("");
    v[1] = "1";
    v.insert(v.begin(), TOLVU4IMG_DYNAMIC_PROGRAM);
    return v;
  }
};

std::string show(const std::optional<std::string>& s) { return s ? "'" + *s + "'" : "none"; }

const std::string kNewSystem = testsupport::image_bytes(12 << 10);

// Every early refusal of the writer, from each status a phone may hold before the run.
TEST(BootStatus, RefusalsThatWriteNothingLeaveTheStatusAsFound) {
  const struct {
    const char* name;
    std::string order;
    std::vector<fixtures::tar_member> images;
    int exit;
    const char* message;
    std::string system_action = "";
    bool system_unopenable = false;
  } cases[] = {
      {"boot image without a signature",
       "boot.img,system.img",
       {{"boot.img", boot_copy('N', false)}, {"system.img", kNewSystem}},
       2,
       "can't find signature code"},
      {"boot image larger than a copy",
       "boot.img,system.img",
       {{"boot.img", boot_copy('N', true, 4096)}, {"system.img", kNewSystem}},
       2,
       "does not fit '/dev/block/bootB'"},
      {"boot loader without a second copy",
       "lone.img",
       {{"lone.img", boot_copy('N', true)}},
       255,
       ""},
      {"system partition that cannot be opened",
       "system.img",
       {{"system.img", kNewSystem}},
       2,
       "failed the open '/dev/block/system'",
       "",
       true},
      {"sparse image refused before its first write",
       "system.img",
       {{"system.img", fixtures::sparse_writer().dont_care(0xFFFFFFFF).checksum(0).image()}},
       2,
       "does not fit",
       "action_command=ext4"},
  };
  const std::optional<std::string> before[] = {std::string("COMP"), std::nullopt,
                                               std::string("STAR"), std::string("other\n")};
  for (const auto& c : cases) {
    for (const auto& found : before) {
      SCOPED_TRACE(std::string(c.name) + ", status before " + show(found));
      status_machine m(c.order, c.system_action);
      m.set_status(found);
      if (c.system_unopenable) {
        std::filesystem::remove(m.at("/dev/block/system"));
        std::filesystem::create_directory(m.at("/dev/block/system"));
      }
      fixtures::write_tar(m.archive, c.images);
      auto r = testsupport::run_program(m.root(), m.args(""));
      EXPECT_EQ(r.status, c.exit) << r.err;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
      EXPECT_TRUE(m.a() == m.old_a) << "the active boot-loader copy was written";
      if (!c.system_unopenable) {
        EXPECT_TRUE(m.system() == m.old_system) << "the system changed";
      }
      EXPECT_EQ(m.status(), found) << show(m.status());
      EXPECT_FALSE(std::filesystem::exists(m.at("/param/wqz_status.tmp")));
      // The same refusal the next time, from the same status.
      auto again = testsupport::run_program(m.root(), m.args(""));
      EXPECT_EQ(again.status, c.exit);
      EXPECT_EQ(m.status(), found) << show(m.status());
    }
  }
}

// Under the fault-injection shim: a write of the inactive copy that fails changes nothing the
// phone starts, and the status goes back; one of the system partition may have changed it, and
// "STAR" stays. A status that cannot be put back stays "STAR" too.
TEST(BootStatus, FailedWritesUnderTheShimLeaveTheStatusTrue) {
  // The calls of a whole update, by kind and path under the machine's root.
  status_machine counting("boot.img,system.img");
  counting.set_status(std::string("COMP"));
  fixtures::write_tar(counting.archive,
                      {{"boot.img", boot_copy('N', true)}, {"system.img", kNewSystem}});
  kq::testing::TempDir scratch;
  const std::string trace = scratch.file("trace");
  kq::testing::Outcome whole = kq::testing::RunWithFault(
      counting.shim_argv(), {"TOLVU4IMG_ROOT=" + counting.root(), "KQ_FAULT_TRACE=" + trace},
      kq::testing::Fault{counting.root()});
  ASSERT_TRUE(whole.exited && whole.code == 0) << whole.output;
  std::vector<std::string> calls;
  {
    std::istringstream lines(slurp(trace));
    std::string n, call, path;
    while (lines >> n >> call >> path)
      calls.push_back(call + " " + path.substr(counting.root().size()));
  }
  auto first = [&](const std::string& call) -> long {
    for (size_t i = 0; i < calls.size(); ++i)
      if (calls[i] == call) return static_cast<long>(i) + 1;
    return 0;
  };
  const long boot_write = first("write /dev/block/bootB");
  const long system_write = first("write /dev/block/system");
  ASSERT_GT(boot_write, 0);
  ASSERT_GT(system_write, 0);

  const struct {
    const char* name;
    long step;
    std::string status;
    bool system_old;
  } cases[] = {
      {"the first write of copy B", boot_write, "COMP", true},
      {"the first write of the system", system_write, "STAR", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    status_machine m("boot.img,system.img");
    m.set_status(std::string("COMP"));
    fixtures::write_tar(m.archive,
                        {{"boot.img", boot_copy('N', true)}, {"system.img", kNewSystem}});
    kq::testing::Outcome o = kq::testing::RunWithFault(
        m.shim_argv(), {"TOLVU4IMG_ROOT=" + m.root()},
        kq::testing::Fault{m.root(), kq::testing::FaultAction::kFail, c.step, EIO});
    EXPECT_TRUE(o.exited && o.code != 0) << o.output;
    EXPECT_EQ(m.status(), c.status) << o.output;
    if (c.system_old) {
      EXPECT_TRUE(m.a() == m.old_a && is_signed(m.a()));
      EXPECT_TRUE(m.system() == m.old_system);
    }
  }
  // The write that would put the status back fails: "STAR" stays, as after any failed update.
  status_machine m("boot.img,system.img");
  m.set_status(std::string("COMP"));
  fixtures::write_tar(m.archive, {{"boot.img", boot_copy('N', false)}, {"system.img", kNewSystem}});
  kq::testing::TempDir scratch2;
  const std::string trace2 = scratch2.file("trace");
  kq::testing::Outcome counted = kq::testing::RunWithFault(
      m.shim_argv(), {"TOLVU4IMG_ROOT=" + m.root(), "KQ_FAULT_TRACE=" + trace2},
      kq::testing::Fault{m.root()});
  ASSERT_EQ(m.status(), "COMP") << counted.output;
  // The status's last write of the run is the one that puts it back.
  long put_back = 0;
  {
    std::istringstream lines(slurp(trace2));
    std::string n, call, path;
    long i = 0;
    while (lines >> n >> call >> path)
      if (++i, call == "write" && path == m.at("/param/wqz_status.tmp")) put_back = i;
  }
  ASSERT_GT(put_back, 0);
  m.set_status(std::string("COMP"));
  m.device("/dev/block/bootB", 0, m.old_b);
  kq::testing::Outcome o = kq::testing::RunWithFault(
      m.shim_argv(), {"TOLVU4IMG_ROOT=" + m.root()},
      kq::testing::Fault{m.root(), kq::testing::FaultAction::kFail, put_back, EIO});
  EXPECT_TRUE(o.exited && o.code == 2) << o.output;
  EXPECT_EQ(m.status(), "STAR") << o.output;
  EXPECT_NE(o.output.find("failed to put back the boot status"), std::string::npos) << o.output;
}

}  // namespace
}  // namespace tolvu
