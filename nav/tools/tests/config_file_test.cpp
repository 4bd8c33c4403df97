// Configuration file load and save.
#include <gtest/gtest.h>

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
    if (width == 4) kqnav::EncodeI32(&b[offset], value);
    else b[offset] = static_cast<uint8_t>(value);
    uint32_t code = 0;
    Global_GetCheckCodeBuf(b.data() + 4, static_cast<int>(kSize - 4), 0, &code);
    kqnav::EncodeU32(b.data(), code);
    ASSERT_TRUE(WriteFile(Path(name), b));
  }

  TempDir dir_;
  std::string root_;
};

TEST_F(ConfigFile, NoFilesGiveDefaultsAndAnEmptyConfigUntilSaved) {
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
  EXPECT_TRUE(FileExists(Path("config")));
  EXPECT_TRUE(ReadFile(Path("config")).empty());
  EXPECT_FALSE(FileExists(Path("config_bak")));

  ASSERT_EQ(Config_Save(), 1);
  std::vector<uint8_t> cfg = ReadFile(Path("config"));
  ASSERT_EQ(cfg.size(), kSize);
  EXPECT_EQ(std::string(cfg.begin() + 4, cfg.begin() + 10), "V 1.06");
  EXPECT_EQ(cfg, ReadFile(Path("config_bak")));
  EXPECT_EQ(Global_CheckOutFile(Path("config").c_str()), 1);
  EXPECT_FALSE(FileExists(Path("config_bak.tmp")));
}

TEST_F(ConfigFile, SavedStateComesBackWithRunFlagsCleared) {
  Load();
  g_kqNEGlobal.nSpeedLimit1 = 100;
  g_kqNEGlobal.ulFlags |= KQFLAG_GUIDING | KQFLAG_RECORDING | KQFLAG_DEMO;
  g_kqNEGlobal.ulFlags &= ~KQFLAG_APP_8000;
  g_CarInfo.lLon = 121000000;
  g_CarInfo.lLat = 31000000;
  g_MainMap.lMapAngle = 30;
  ASSERT_EQ(Config_Save(), 1);
  Config_Close();

  Load();
  EXPECT_EQ(g_kqNEGlobal.nSpeedLimit1, 100);
  EXPECT_EQ(g_kqNEGlobal.ulFlags & (KQFLAG_GUIDING | KQFLAG_RECORDING | KQFLAG_DEMO), 0u);
  EXPECT_NE(g_kqNEGlobal.ulFlags & KQFLAG_APP_8000, 0u);
  EXPECT_EQ(g_MainMap.lCenterLon, 121000000) << "the view is centred on the stored car";
  EXPECT_EQ(g_MainMap.lMapAngle, 30);
  EXPECT_EQ(g_CarInfo.lAngle, 60);
  EXPECT_EQ(g_CarInfo.lCarID, 5) << "icon of heading 60 among 32";
  EXPECT_EQ(g_MainMap.rcScreen.right, 800) << "screen from the loaded settings";
}

TEST_F(ConfigFile, DamagedConfigFallsBackToTheCopy) {
  Load();
  g_kqNEGlobal.nSpeedLimit1 = 100;
  ASSERT_EQ(Config_Save(), 1);
  std::vector<uint8_t> saved = ReadFile(Path("config_bak"));
  g_kqNEGlobal.nSpeedLimit1 = 110;
  ASSERT_EQ(Config_Save(), 1);
  Config_Close();
  ASSERT_TRUE(WriteFile(Path("config_bak"), saved));
  std::vector<uint8_t> cfg = ReadFile(Path("config"));
  cfg[100] ^= 0x40;
  ASSERT_TRUE(WriteFile(Path("config"), cfg));

  Load();
  EXPECT_EQ(g_kqNEGlobal.nSpeedLimit1, 100);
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

TEST_F(ConfigFile, SaveWithoutStreamTouchesNothing) {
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
