// Configuration file load and save.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "car_info.h"
#include "config_file.h"
#include "file_head.h"
#include "kq/testing.h"
#include "le_codec.h"
#include "map_object.h"
#include "pub_startup.h"
#include "sys_param.h"

namespace {

using kq::testing::FileExists;
using kq::testing::ReadFile;
using kq::testing::TempDir;
using kq::testing::WriteFile;

constexpr size_t kSize = 217;

class ConfigFile : public ::testing::Test {
 protected:
  void SetUp() override {
    PUB_InitGlobalVar();
    root_ = dir_.path() + "/";
  }
  void TearDown() override { Config_Close(); }

  void Load() {
    PUB_InitGlobalVar();
    g_kqNEGlobal.rcScreen = {0, 0, 800, 480};
    ASSERT_EQ(Config_Load(root_.c_str()), 1);
  }
  std::string Path(const char* name) const { return root_ + name; }
  // Rewrites a saved file with one 32-bit field changed and its check code recomputed.
  void Patch(const char* name, int offset, int32_t value, int width = 4) {
    std::vector<uint8_t> b = ReadFile(Path(name));
    ASSERT_EQ(b.size(), kSize);
    if (width == 4)
      kqnav::EncodeI32(&b[offset], value);
    else
      b[offset] = static_cast<uint8_t>(value);
    uint32_t code = 0;
    Global_GetCheckCodeBuf(b.data() + 4, static_cast<int>(kSize - 4), 0, &code);
    kqnav::EncodeU32(b.data(), code);
    ASSERT_TRUE(WriteFile(Path(name), b));
  }

  TempDir dir_;
  std::string root_;
};

TEST_F(ConfigFile, NoFilesGiveDefaultsAndASaveWritesBoth) {
  Load();
  EXPECT_EQ(g_MainMap.lCenterLon, 116319100);
  EXPECT_EQ(g_MainMap.lCenterLat, 39952600);
  EXPECT_EQ(g_MainMap.nScaleLevel, 7);
  EXPECT_EQ(g_MainMap.cViewAngleLevel, 5);
  EXPECT_EQ(g_kqNEGlobal.ulFlags, 0x8190u);
  EXPECT_EQ(g_kqNEGlobal.cCarIconNum, 32);
  EXPECT_EQ(g_kqNEGlobal.lScrCenterX, 400);
  EXPECT_EQ(g_CarInfo.lLon, 116319100);
  EXPECT_EQ(g_CarInfo.nScrX, 400);
  EXPECT_FALSE(FileExists(Path("config"))) << "the load creates nothing";
  EXPECT_FALSE(FileExists(Path("config_bak")));

  ASSERT_EQ(Config_Save(), 1);
  std::vector<uint8_t> cfg = ReadFile(Path("config"));
  ASSERT_EQ(cfg.size(), kSize);
  EXPECT_EQ(std::string(cfg.begin() + 4, cfg.begin() + 10), "V 1.06");
  EXPECT_EQ(cfg, ReadFile(Path("config_bak")));
  EXPECT_EQ(Global_CheckOutFile(Path("config").c_str()), 1);
  EXPECT_FALSE(FileExists(Path("config.tmp")));
  EXPECT_FALSE(FileExists(Path("config_bak.tmp")));
}

// A run that ends without a save (a crash) finds the last saved state whole at the next load.
TEST_F(ConfigFile, LoadLeavesTheSavedFilesAsTheyAre) {
  Load();
  g_kqNEGlobal.nSpeedLimit1 = 100;
  ASSERT_EQ(Config_Save(), 1);
  const std::vector<uint8_t> saved = ReadFile(Path("config"));
  Config_Close();

  Load();
  EXPECT_EQ(ReadFile(Path("config")), saved);
  EXPECT_EQ(ReadFile(Path("config_bak")), saved);
  g_kqNEGlobal.nSpeedLimit1 = 110;
  Config_Close();  // no save

  Load();
  EXPECT_EQ(g_kqNEGlobal.nSpeedLimit1, 100);
  EXPECT_EQ(ReadFile(Path("config")), saved);
}

TEST_F(ConfigFile, SavedStateComesBackWithRunFlagsCleared) {
  Load();
  g_kqNEGlobal.nSpeedLimit1 = 100;
  g_kqNEGlobal.ulFlags |= KQFLAG_GUIDING | KQFLAG_RECORDING | KQFLAG_DEMO;
  g_kqNEGlobal.ulFlags &= ~KQFLAG_APP_8000;
  g_CarInfo.lLon = 121000000;
  g_CarInfo.lLat = 31000000;
  g_MainMap.lMapAngle = 30;
  g_MainMap.cViewAngleLevel = 9;
  ASSERT_EQ(Config_Save(), 1);
  Config_Close();

  Load();
  EXPECT_EQ(g_kqNEGlobal.nSpeedLimit1, 100);
  EXPECT_EQ(g_MainMap.cViewAngleLevel, 9) << "the last entry of the view-angle tables";
  EXPECT_EQ(g_kqNEGlobal.ulFlags & (KQFLAG_GUIDING | KQFLAG_RECORDING | KQFLAG_DEMO), 0u);
  EXPECT_NE(g_kqNEGlobal.ulFlags & KQFLAG_APP_8000, 0u);
  EXPECT_EQ(g_MainMap.lCenterLon, 121000000) << "the view is centred on the stored car";
  EXPECT_EQ(g_MainMap.lMapAngle, 30);
  EXPECT_EQ(g_CarInfo.lAngle, 60);
  EXPECT_EQ(g_CarInfo.lCarID, 5) << "icon of heading 60 among 32";
  EXPECT_EQ(g_MainMap.rcScreen.right, 800) << "screen from the loaded settings";
}

TEST_F(ConfigFile, EachFileIsUsedOnlyWithItsRightSizeAndCheckCode) {
  // The two files differ (speed limit 100 in "config", 90 in the copy) so the test sees which
  // one the load took.
  Load();
  g_kqNEGlobal.nSpeedLimit1 = 90;
  ASSERT_EQ(Config_Save(), 1);
  const std::vector<uint8_t> bak = ReadFile(Path("config_bak"));
  g_kqNEGlobal.nSpeedLimit1 = 100;
  ASSERT_EQ(Config_Save(), 1);
  const std::vector<uint8_t> cfg = ReadFile(Path("config"));
  Config_Close();

  auto flipped = [](std::vector<uint8_t> b) {
    b[100] ^= 0x40;
    return b;
  };
  auto cut = [](std::vector<uint8_t> b, size_t n) {
    b.resize(n);
    return b;
  };
  auto longer = [](std::vector<uint8_t> b) {
    b.push_back(0);  // a zero byte keeps the sum: only the size is wrong
    return b;
  };
  const std::optional<std::vector<uint8_t>> none;
  struct Case {
    const char* name;
    std::optional<std::vector<uint8_t>> config, backup;  // none: no such file
    int expected;  // speed limit after the load; 120 is the default
  };
  const Case cases[] = {
      {"both good", cfg, bak, 100},
      {"one byte of config changed", flipped(cfg), bak, 90},
      {"config cut short", cut(cfg, 100), bak, 90},
      {"config one byte longer", longer(cfg), bak, 90},
      {"config empty", cut(cfg, 0), bak, 90},
      {"config missing", none, bak, 90},
      {"both damaged", flipped(cfg), flipped(bak), 120},
      {"config missing, copy damaged", none, flipped(bak), 120},
      {"config missing, copy cut short", none, cut(bak, 216), 120},
      {"neither", none, none, 120},
  };
  for (const Case& c : cases) {
    std::remove(Path("config").c_str());
    std::remove(Path("config_bak").c_str());
    if (c.config) {
      ASSERT_TRUE(WriteFile(Path("config"), *c.config));
    }
    if (c.backup) {
      ASSERT_TRUE(WriteFile(Path("config_bak"), *c.backup));
    }
    Load();
    EXPECT_EQ(g_kqNEGlobal.nSpeedLimit1, c.expected) << c.name;
    Config_Close();
  }
}

// A FIFO or a link under the configuration's name is neither waited on nor followed: the load takes
// the copy and leaves the entry as it is. The load runs in a child that an alarm ends, so that an
// open blocking on the FIFO fails the test instead of hanging it.
TEST_F(ConfigFile, AFifoOrLinkInPlaceOfTheConfigurationIsPassedOver) {
  // The link points at a sound file of speed limit 90; the copy says 100.
  Load();
  g_kqNEGlobal.nSpeedLimit1 = 90;
  ASSERT_EQ(Config_Save(), 1);
  const std::string elsewhere = Path("elsewhere");
  ASSERT_EQ(std::rename(Path("config").c_str(), elsewhere.c_str()), 0);
  g_kqNEGlobal.nSpeedLimit1 = 100;
  ASSERT_EQ(Config_Save(), 1);
  Config_Close();
  struct Row {
    const char* name;
    bool fifo;
  } rows[] = {{"a FIFO", true}, {"a link to a sound file", false}};
  for (const Row& r : rows) {
    std::remove(Path("config").c_str());
    ASSERT_EQ(r.fifo ? mkfifo(Path("config").c_str(), 0600)
                     : symlink(elsewhere.c_str(), Path("config").c_str()),
              0)
        << r.name;
    const pid_t pid = fork();
    if (pid == 0) {
      alarm(20);
      PUB_InitGlobalVar();
      g_kqNEGlobal.rcScreen = {0, 0, 800, 480};
      _exit(Config_Load(root_.c_str()) == 1 ? g_kqNEGlobal.nSpeedLimit1 : 1);
    }
    int ws = 0;
    ASSERT_EQ(waitpid(pid, &ws, 0), pid);
    ASSERT_TRUE(WIFEXITED(ws)) << r.name << ": the load did not return";
    EXPECT_EQ(WEXITSTATUS(ws), 100) << r.name << ": the copy is taken";
    struct stat st {};
    ASSERT_EQ(lstat(Path("config").c_str(), &st), 0);
    EXPECT_EQ(r.fifo ? S_ISFIFO(st.st_mode) : S_ISLNK(st.st_mode), true) << r.name;
  }
}

// A save stopped between writing a temporary and renaming it loses nothing.
TEST_F(ConfigFile, LeftoverTemporariesAreIgnoredAndRemoved) {
  Load();
  g_kqNEGlobal.nSpeedLimit1 = 100;
  ASSERT_EQ(Config_Save(), 1);
  Config_Close();
  std::vector<uint8_t> half = ReadFile(Path("config"));
  half.resize(60);
  ASSERT_TRUE(WriteFile(Path("config.tmp"), half));
  ASSERT_TRUE(WriteFile(Path("config_bak.tmp"), std::string("partial")));

  Load();
  EXPECT_EQ(g_kqNEGlobal.nSpeedLimit1, 100);
  EXPECT_FALSE(FileExists(Path("config.tmp")));
  EXPECT_FALSE(FileExists(Path("config_bak.tmp")));
  ASSERT_EQ(Config_Save(), 1);
  EXPECT_EQ(ReadFile(Path("config")).size(), kSize);
}

// The temporary is always a fresh file: a link planted under its name is replaced, not followed.
TEST_F(ConfigFile, SaveDoesNotWriteThroughALinkAtTheTemporaryName) {
  Load();
  const std::string victim = dir_.file("victim");
  ASSERT_TRUE(WriteFile(victim, std::string("keep")));
  ASSERT_EQ(symlink(victim.c_str(), Path("config.tmp").c_str()), 0);
  ASSERT_EQ(Config_Save(), 1);
  EXPECT_EQ(ReadFile(victim), std::vector<uint8_t>({'k', 'e', 'e', 'p'}));
  EXPECT_EQ(ReadFile(Path("config")).size(), kSize);
}

TEST_F(ConfigFile, FailedWriteIsReportedAndKeepsTheOldCopy) {
  Load();
  ASSERT_EQ(Config_Save(), 1);
  const std::vector<uint8_t> bak = ReadFile(Path("config_bak"));
  ASSERT_EQ(std::remove(Path("config").c_str()), 0);
  ASSERT_EQ(mkdir(Path("config").c_str(), 0755), 0);  // nothing can be renamed over a folder
  g_kqNEGlobal.nSpeedLimit1 = 100;
  EXPECT_EQ(Config_Save(), 0);
  EXPECT_EQ(ReadFile(Path("config_bak")), bak) << "the copy is refreshed only after a good save";
  EXPECT_FALSE(FileExists(Path("config.tmp")));
  ASSERT_EQ(rmdir(Path("config").c_str()), 0);
}

TEST_F(ConfigFile, RefusedContentGivesDefaults) {
  struct Case {
    const char* name;
    int offset;
    int32_t value;
    int width;
  };
  const Case cases[] = {
      {"stored car longitude outside the map", 18, 150000000, 4},
      {"older version text", 9, '5', 1},
      {"car icon count below 16", 41 + 107, 8, 1},
      {"negative map angle", 34, -1, 4},
      {"view-angle level 10 of a 10-entry table", 39, 10, 1},
  };
  for (const Case& c : cases) {
    Load();
    g_kqNEGlobal.nSpeedLimit1 = 100;
    ASSERT_EQ(Config_Save(), 1);
    Config_Close();
    Patch("config", c.offset, c.value, c.width);
    Patch("config_bak", c.offset, c.value, c.width);
    Load();
    EXPECT_EQ(g_kqNEGlobal.nSpeedLimit1, 120) << c.name;
    EXPECT_EQ(g_MainMap.lCenterLon, 116319100) << c.name;
    Config_Close();
  }
}

TEST_F(ConfigFile, GuidanceModeTwoKeepsNorthUp) {
  Load();
  g_kqNEGlobal.cGuideMode = 2;
  g_MainMap.lMapAngle = 30;
  ASSERT_EQ(Config_Save(), 1);
  Config_Close();
  Load();
  EXPECT_EQ(g_MainMap.lMapAngle, 0);
  EXPECT_EQ(g_CarInfo.lAngle, 90);
}

TEST_F(ConfigFile, SaveWithoutLoadTouchesNothing) {
  EXPECT_EQ(Config_Save(), 0);
  EXPECT_FALSE(FileExists(Path("config")));
  EXPECT_FALSE(FileExists(Path("config_bak")));
  // An unwritable user root: the load still succeeds on defaults, the save reports 0.
  PUB_InitGlobalVar();
  EXPECT_EQ(Config_Load((root_ + "missing/").c_str()), 1);
  EXPECT_EQ(g_MainMap.nScaleLevel, 7);
  EXPECT_EQ(Config_Save(), 0);
}

}  // namespace
