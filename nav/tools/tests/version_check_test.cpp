// Map data version record and directory checks on generated map roots.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kq/testing.h"
#include "nav_fixture.h"
#include "pub_path.h"
#include "pub_startup.h"
#include "sys_param.h"
#include "version_check.h"

namespace {

using kq::testing::TempDir;
namespace fx = kqnav::fixture;

TEST(MapVersion, RecordOfTheSampleData) {
  TempDir dir;
  fx::Roots r;
  fx::MapRootOptions opt;
  // Written without padding, to show that the record is rebuilt from the parsed numbers: 812
  // becomes 0812 and 1 becomes 0001, with a space after the V.
  opt.versionText = "V12.3.812.1";
  ASSERT_TRUE(fx::WriteSampleRoots(dir.path(), &r, opt));
  NAVIVERSION v;
  ASSERT_EQ(PUB_GetVersion(r.map.c_str(), &v), 1);
  EXPECT_STREQ(v.Engine.szVersion, "V 4.6.0812.0211");
  EXPECT_EQ(v.Engine.nData3, 812);
  EXPECT_STREQ(v.Map.szVersion, "V 12.3.0812.0001");
  EXPECT_EQ(v.Map.nData1, 12);
  EXPECT_STREQ(v.szClientId, "KQ-SAMPLE");
  EXPECT_STREQ(v.szDataFormat, "KQMAP 4.6");
  EXPECT_STREQ(v.szProductDate, "2010-08-12");
  EXPECT_STREQ(v.szISBN, "ISBN 978-7-80000-000-0");
  EXPECT_STREQ(v.szShenTu, "GS(2010)0812");
}

TEST(MapVersion, UnreadableDataGivesAZeroRecord) {
  TempDir dir;
  NAVIVERSION zero;
  std::memset(&zero, 0, sizeof zero);
  // The first root is an existing folder with no map data in it, the second a 300-character name
  // without a closing separator.
  const std::string roots[] = {dir.path() + "/", std::string(300, 'x')};
  for (const std::string& root : roots) {
    NAVIVERSION v;
    // Filled with a non-zero pattern so that the zeros must come from the call. The comparison
    // covers the whole record, so a failed read has to clear all of it, not just the texts.
    std::memset(&v, 0xAA, sizeof v);
    EXPECT_EQ(PUB_GetVersion(root.c_str(), &v), 0);
    EXPECT_EQ(std::memcmp(&v, &zero, sizeof v), 0);
  }
  // A map.dat cut short of its version block counts as unreadable.
  ASSERT_TRUE(kq::testing::WriteFile(dir.file("china/map.dat"), std::string(200, 'v')));
  NAVIVERSION v;
  EXPECT_EQ(PUB_GetVersion((dir.path() + "/").c_str(), &v), 0);
}

TEST(MapVersion, DirectoryCheckSetsThe3DFlagOnlyWhenBlocksExist) {
  for (bool with3D : {false, true}) {
    TempDir dir;
    fx::MapRootOptions opt;
    opt.with3D = with3D;
    const std::string root = dir.path() + "/";
    ASSERT_TRUE(fx::WriteMapRoot(root, opt));
    PUB_InitGlobalVar();
    ASSERT_TRUE(kqnav::CopyRoot(g_pPubDir, root.c_str()));
    g_chSlash = '/';
    // The marker 7 is neither off nor on. Without 3D blocks it must survive, which shows that the
    // check leaves the field alone instead of clearing it; with them it becomes 1.
    g_kqNEGlobal.c3DData = 7;
    EXPECT_EQ(Version_DirCheck(), 1);
    EXPECT_EQ(g_kqNEGlobal.c3DData, with3D ? 1 : 7);
    EXPECT_EQ(Version_VerCheck(), 1);
    EXPECT_EQ(g_kqNEGlobal.cDataKind, 1) << "data kind byte copied into the settings";
  }
}

}  // namespace
