// libTolvuEngine against a generated /proc and sysfs tree and a stand-in getprop program.
#include "tolvu_engine.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <map>
#include <string>

#include "device_machine.h"
#include "kq/testing.h"

namespace {

using kq::testing::FileExists;
using kq::testing::ReadFile;
using kq::testing::TempDir;
using kq::testing::WriteFile;

// getprop stand-in: prints the value of "$1" from the props file beside it and records each
// argument it received, one per line.
constexpr char kFakeGetprop[] =
    "#!/bin/sh\n"
    "dir=$(dirname \"$0\")\n"
    "printf '%s\\n' \"$1\" >> \"$dir/calls\"\n"
    "while IFS= read -r line; do\n"
    "  case \"$line\" in \"$1=\"*) printf '%s\\n' \"${line#*=}\";; esac\n"
    "done < \"$dir/props\"\n";

class DeviceInfo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_dir = new TempDir();
    ASSERT_TRUE(WriteFile(s_dir->file("bin/getprop"), std::string(kFakeGetprop)));
    chmod(s_dir->file("bin/getprop").c_str(), 0755);
    std::string path =
        s_dir->file("bin") + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
    setenv("PATH", path.c_str(), 1);
    tolvu_engine::SetRootForTesting(s_dir->file("root").c_str());
  }
  static void TearDownTestSuite() {
    delete s_dir;
    s_dir = nullptr;
  }
  void SetUp() override {
    SetProps({});
    remove(s_dir->file("bin/calls").c_str());
  }

  // Replaces the whole props file, so a property left out of the map prints nothing. A value must
  // not contain a line end, because the script matches line by line.
  static void SetProps(const std::map<std::string, std::string>& props) {
    std::string text;
    for (const auto& [k, v] : props) text += k + "=" + v + "\n";
    ASSERT_TRUE(WriteFile(s_dir->file("bin/props"), text));
  }
  static void SetRootFile(const std::string& path, const std::string& content) {
    ASSERT_TRUE(WriteFile(s_dir->file("root") + path, content));
  }
  // The script appends one name per run, so this text shows both which properties were asked for
  // and whether getprop was started at all.
  static std::string Calls() {
    auto b = ReadFile(s_dir->file("bin/calls"));
    return std::string(b.begin(), b.end());
  }

  // The PDA has 11 characters so that a buyer code can be taken from it (GH, its seventh and
  // eighth characters), and the product code "Not Active" is expected to come out as XXX.
  static std::map<std::string, std::string> FullProps() {
    return {{"ro.product.model", "QT-100"},  {"ro.build.PDA", "ABCDEFGHIJK"},
            {"ril.official_kzqver", "OFF1"}, {"ril.sw_ver", "SW2"},
            {"ro.build.hidden_ver", "HID3"}, {"ril.product_code", "Not Active"},
            {"ril.IMEI", "356938035643809"}, {"gsm.sim.msisdn", "5550100"}};
  }

  static TempDir* s_dir;
};
TempDir* DeviceInfo::s_dir = nullptr;

TEST_F(DeviceInfo, DeviceInfoTextFromProperties) {
  SetProps(FullProps());
  char buffer[1024];
  // length goes in as the buffer's capacity and comes back as the length of the text without its
  // terminator.
  int length = sizeof buffer;
  testing::internal::CaptureStdout();
  EXPECT_EQ(selfGetDeviceInfo(buffer, &length), 0);
  std::string log = testing::internal::GetCapturedStdout();
  const std::string expected =
      "MN(QT-100);VER(ABCDEFGHIJK/OFF1/SW2/ABCDEFGHIJK);HIDVER(HID3/OFF1/SW2/HID3);PRD(XXX);SN();"
      "IMEI(356938035643809);PN(5550100);BUYER(GH);PLATFORM(QOLVE);"
      "DISPVER(ABCDEFGHIJK/OFF1/SW2/);";
  EXPECT_EQ(std::string(buffer), expected);
  EXPECT_EQ(length, static_cast<int>(expected.size()));
  // The subscriber's identifiers stay out of the debug lines.
  EXPECT_EQ(log.find("356938035643809"), std::string::npos);
  EXPECT_EQ(log.find("5550100"), std::string::npos);
  // Finding the model shows that the debug lines really were captured, so the two checks above do
  // not pass merely on an empty log.
  EXPECT_NE(log.find("QT-100"), std::string::npos);
}

// Each case empties one property of an otherwise complete set, and the result number tells which
// item was missing: 1, 2 or 3.
TEST_F(DeviceInfo, FirstMissingItemIsTheResult) {
  const struct {
    const char* what;
    const char* drop;
    int result;
  } cases[] = {
      {"model name", "ro.product.model", 1},
      {"SW version (empty ril.sw_ver)", "ril.sw_ver", 2},
      {"HID version", "ro.build.hidden_ver", 3},
  };
  for (const auto& c : cases) {
    auto props = FullProps();
    props[c.drop] = "";
    SetProps(props);
    char buffer[1024];
    int length = sizeof buffer;
    EXPECT_EQ(selfGetDeviceInfo(buffer, &length), c.result) << c.what;
    // With the SW version missing, the text keeps the model read before it and leaves each later
    // field empty, although properties such as ril.IMEI still have values.
    if (c.result == 2) {
      EXPECT_EQ(std::string(buffer),
                "MN(QT-100);VER();HIDVER();PRD();SN();IMEI();PN();BUYER();PLATFORM();DISPVER();");
    }
  }
}

TEST_F(DeviceInfo, ItemRules) {
  // Each reader returns the length of what it writes. A 5-character PDA is too short to give a
  // buyer code, and a 2-character product code becomes XXX while the 3-character KTC passes
  // unchanged.
  const struct {
    const char* what;
    const char* prop;
    const char* value;
    int (*reader)(char*);
    const char* expected;
  } cases[] = {
      {"buyer of an 11-character PDA", "ro.build.PDA", "ABCDEFGHIJK", _tolvuGetBuyerCode, "GH"},
      {"buyer of a 5-character PDA", "ro.build.PDA", "ABCDE", _tolvuGetBuyerCode, ""},
      {"product code Not Active", "ril.product_code", "Not Active", _tolvuGetProductCode, "XXX"},
      {"short product code", "ril.product_code", "AB", _tolvuGetProductCode, "XXX"},
      {"product code", "ril.product_code", "KTC", _tolvuGetProductCode, "KTC"},
      {"first line only", "ro.product.model", "M1", _tolvuGetModelName, "M1"},
  };
  for (const auto& c : cases) {
    SetProps({{c.prop, c.value}});
    // The starting text proves that an empty result is really written: the 5-character PDA must
    // leave "" here, not "untouched".
    char out[kTolvuItemCapacity] = "untouched";
    EXPECT_EQ(c.reader(out), static_cast<int>(strlen(c.expected))) << c.what;
    EXPECT_STREQ(out, c.expected) << c.what;
  }
}

TEST_F(DeviceInfo, LongValuesAndBuffersAreBounded) {
  std::string huge(3000, 'v');
  SetProps({{"ro.product.model", huge},
            {"ro.build.PDA", huge},
            {"ril.official_kzqver", huge},
            {"ril.sw_ver", huge},
            {"ro.build.hidden_ver", huge},
            {"ril.product_code", huge}});
  char item[kTolvuItemCapacity];
  EXPECT_EQ(GetPropData("ro.product.model", item), kTolvuItemCapacity - 1);
  // The SW version joins several values, so the limit must hold for the joined text and not just
  // for each part.
  EXPECT_EQ(_tolvuGetSWVersion(item), kTolvuItemCapacity - 1);

  char small[40];
  memset(small, '#', sizeof small);
  // Only 16 of the 40 bytes are offered, so the text is cut to 15 characters and a terminator:
  // "MN(" and twelve of the v's. The cut is not an error, and the result stays 0.
  int length = 16;
  EXPECT_EQ(selfGetDeviceInfo(small, &length), 0);
  EXPECT_EQ(length, 15);
  EXPECT_EQ(std::string(small), "MN(vvvvvvvvvvvv");
  EXPECT_EQ(small[16], '#');  // nothing beyond the given capacity
}

TEST_F(DeviceInfo, PropertyNamesReachGetpropAsOneArgument) {
  std::string marker = s_dir->file("touched");
  // Through a shell this name would run touch and create the marker. Passed as a single argument,
  // it reaches the script whole and is recorded as one line.
  std::string name = "ro.x; touch " + marker + " #";
  char out[kTolvuItemCapacity] = "";
  GetPropData(name.c_str(), out);
  EXPECT_FALSE(FileExists(marker));
  EXPECT_EQ(Calls(), name + "\n");

  char keep[kTolvuItemCapacity] = "keep";
  // A two-character name and a null name are refused with -1 before getprop starts: the buffer
  // keeps its text and the calls file gains no line.
  EXPECT_EQ(GetPropData("ab", keep), -1);
  EXPECT_EQ(GetPropData(nullptr, keep), -1);
  EXPECT_STREQ(keep, "keep");
  EXPECT_EQ(Calls(), name + "\n");
}

TEST_F(DeviceInfo, Battery) {
  // Full counts as charging, while "Not charging" does not, although it contains the word. An
  // empty status file gives 0.
  const struct {
    const char* status;
    int charging;
  } cases[] = {{"Charging\n", 1},     {"Full\n", 1},  {"Discharging\n", 0},
               {"Not charging\n", 0}, {"Empty\n", 0}, {"", 0}};
  SetRootFile("/sys/class/power_supply/battery/capacity", "87\n");
  for (const auto& c : cases) {
    SetRootFile("/sys/class/power_supply/battery/status", c.status);
    int level = -1, charging = -1;
    EXPECT_EQ(tolvuGetBattery(&level, &charging), 0);
    EXPECT_EQ(level, 87);
    EXPECT_EQ(charging, c.charging) << c.status;
  }
  // A number too large for int must stop at INT_MAX instead of wrapping.
  SetRootFile("/sys/class/power_supply/battery/capacity", "99999999999999999999");
  int level = 0, charging = 0;
  tolvuGetBattery(&level, &charging);
  EXPECT_EQ(level, INT_MAX);
  remove((s_dir->file("root") + "/sys/class/power_supply/battery/capacity").c_str());
  remove((s_dir->file("root") + "/sys/class/power_supply/battery/status").c_str());
  // Starting from -1 shows that missing files set both outputs to 0 rather than leaving them
  // alone.
  level = charging = -1;
  tolvuGetBattery(&level, &charging);
  EXPECT_EQ(level, 0);
  EXPECT_EQ(charging, 0);
}

TEST_F(DeviceInfo, MemoryCardDirectories) {
  // With both states mounted, /mnt/sdcard is the internal storage and external_sd the card. With
  // only the first state set, /mnt/sdcard is itself the external card. The last case has the path
  // in the device column, which counts as mounted too.
  const struct {
    const char* what;
    bool bothStates;
    const char* mounts;
    const char* internal;
    const char* external;
  } cases[] = {
      {"internal storage, both mounted", true,
       "/dev/block/vold/179:1 /mnt/sdcard vfat rw 0 0\n/dev/block/vold/179:9 "
       "/mnt/sdcard/external_sd vfat rw 0 0\n",
       "/mnt/sdcard/", "/mnt/sdcard/external_sd/"},
      {"internal storage, card only", true, "/dev/x /mnt/sdcard vfat rw 0 0\n", "/mnt/sdcard/",
       "-"},
      {"no internal storage", false, "/dev/x /mnt/sdcard vfat rw 0 0\n", "-", "/mnt/sdcard/"},
      {"nothing mounted", true, "rootfs / rootfs ro 0 0\n", "-", "-"},
      {"device name matches", false, "/mnt/sdcard /data ext4 rw 0 0\n", "-", "/mnt/sdcard/"},
  };
  for (const auto& c : cases) {
    if (c.bothStates) {
      SetProps({{"EXTERNAL_STORAGE_STATE", "mounted"}, {"EXTERNAL_STORAGE_STATE_SD", "mounted"}});
    } else {
      SetProps({{"EXTERNAL_STORAGE_STATE", "mounted"}});
    }
    SetRootFile("/proc/mounts", c.mounts);
    // The "-" marks a buffer the call did not write: with nothing mounted both must still hold it,
    // and the result is 0 all the same.
    char internal[kTolvuItemCapacity] = "-", external[kTolvuItemCapacity] = "-";
    EXPECT_EQ(tolvuLocation(internal, external), 0);
    EXPECT_STREQ(internal, c.internal) << c.what;
    EXPECT_STREQ(external, c.external) << c.what;
  }
  remove((s_dir->file("root") + "/proc/mounts").c_str());
  // A mount table that cannot be read counts as nothing mounted.
  EXPECT_EQ(IsMountPath("/mnt/sdcard"), 0);
}

TEST_F(DeviceInfo, MountTableEscapesAreDecoded) {
  // The table writes a blank, tab, line end or backslash inside a device name or mount point as
  // an octal escape; a path is found as the name it stands for, never as its escaped text.
  SetRootFile("/proc/mounts",
              "rootfs / rootfs ro 0 0\n"
              "/dev/block/vold/179:9 /mnt/ext\\040sd vfat rw 0 0\n"
              "/dev/block/vold/179:10 /mnt/tab\\011card vfat rw 0 0\n"
              "/dev/block/vold/179:11 /mnt/line\\012end vfat rw 0 0\n"
              "/dev/block/vold/179:12 /mnt/back\\134slash vfat rw 0 0\n"
              "/dev/loop\\0400 /mnt/loop vfat rw 0 0\n"
              "/dev/block/vold/179:13 /mnt/not\\9escape vfat rw 0 0\n"
              "/dev/block/vold/179:14 /mnt/zero\\000 vfat rw 0 0\n");
  // A path must equal the whole decoded name, so /mnt/ext does not match "/mnt/ext sd". Sequences
  // that are not decoded stay as text: \9 is not octal, and \000 would put a zero byte into the
  // name.
  const struct {
    const char* path;
    int mounted;
  } cases[] = {
      {"/mnt/ext sd", 1},         {"/mnt/ext\\040sd", 0}, {"/mnt/ext", 0},
      {"/mnt/tab\tcard", 1},      {"/mnt/line\nend", 1},  {"/mnt/back\\slash", 1},
      {"/mnt/back\\134slash", 0}, {"/dev/loop 0", 1},     {"/mnt/loop", 1},
      {"/mnt/not\\9escape", 1},   {"/mnt/zero\\000", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(IsMountPath(c.path), c.mounted) << c.path;
}

TEST_F(DeviceInfo, VersionAndInstalledCheckIsCached) {
  char version[kTolvuItemCapacity] = "";
  EXPECT_EQ(tolvuGetVersion(nullptr), 1);
  // The answer is cached across calls, so it must be forgotten before the file is removed, or an
  // earlier result could hide the change.
  tolvu_engine::ForgetInstallCheckForTesting();
  remove((s_dir->file("root") + "/sbin/tolvu").c_str());
  EXPECT_EQ(tolvuGetVersion(version), 5);
  // An empty file is enough, since only its presence decides between 0 and 5.
  SetRootFile("/sbin/tolvu", "");
  EXPECT_EQ(tolvuGetVersion(version), 5);  // the first answer stays
  tolvu_engine::ForgetInstallCheckForTesting();
  EXPECT_EQ(tolvuGetVersion(version), 0);
  EXPECT_STREQ(version, "1.0");
  EXPECT_EQ(IsExistFile(""), 1);
  EXPECT_EQ(IsExistFile(nullptr), 1);
  EXPECT_EQ(tolvuStart(nullptr, nullptr, nullptr), 0);
}

}  // namespace
