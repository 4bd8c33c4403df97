// Opening and closing the POI libraries, the index file's tables, data directories and flags.
#include <cstdio>
#include <cstring>

#include "le_codec.h"
#include "poi_env.h"
#include "poi_file_format.h"

namespace {

using poitest::PoiLib;
namespace pf = kqnav::poifixture;

TEST_F(PoiLib, SystemThenUserLibraryOpenAndCloseInOrder) {
  ASSERT_GT(Open(pf::SampleLibrary(0)), 0);
  EXPECT_EQ(g_stPoiParams.iLibState, 1);
  EXPECT_EQ(g_stPoiParams.iSpareFlag, 11);
  EXPECT_EQ(g_stPoiParams.iAreaListFlag, 7);
  EXPECT_NE(g_stPoiParams.fpPdtFile, nullptr);
  ASSERT_TRUE(pf::WriteUserLibrary(user_, pf::SampleLibrary(0)));
  EXPECT_GT(PUSER_InitLibPOI(user_.c_str()), 0);
  EXPECT_EQ(g_stUserParams.iUserMode, 4);
  EXPECT_EQ(g_stUserParams.iLibState, 1);
  EXPECT_EQ(std::string(g_stUserParams.szPoiPath), user_ + "userpoi/");

  VERSIONDATA v{};
  ASSERT_EQ(PUSER_GetDataVersion(&v), 1);
  EXPECT_EQ(v.nData1, 1);
  EXPECT_EQ(v.nData4, 4);
  EXPECT_STREQ(v.szVersion, "V 1.2.0003.0004");
  EXPECT_EQ(PUSER_GetDataVersion(nullptr), 0);
  // A new user path closes the library and opens the one found there.
  EXPECT_EQ(PUSER_ResetPoiPath((dir_.path() + "/nowhere/").c_str()), 0);
  EXPECT_EQ(g_stUserParams.iLibState, 0);
  EXPECT_GT(PUSER_ResetPoiPath(user_.c_str()), 0);
  EXPECT_EQ(g_stUserParams.iLibState, 1);

  EXPECT_EQ(KQPF_RelLibPOI(), 1);
  EXPECT_EQ(g_stPoiParams.iLibState, 0);
  EXPECT_EQ(g_stPoiParams.fpIdxFile, nullptr);
  EXPECT_EQ(g_stPoiParams.pusSimpChars, nullptr);
  // The user library opens only beside an open system library.
  EXPECT_EQ(PUSER_InitLibPOI(user_.c_str()), 0);
  EXPECT_EQ(g_stUserParams.iUserMode, 0);
  EXPECT_EQ(g_stUserParams.iLibState, 0);
  EXPECT_EQ(PUSER_GetDataVersion(&v), 0);
}

TEST_F(PoiLib, MissingIndexFailsTheOpenerWithFileError) {
  ASSERT_TRUE(Write(pf::SampleLibrary(0)));
  ASSERT_EQ(std::remove((root_ + "idx/allidx.pdt").c_str()), 0);
  EXPECT_EQ(KQPF_InitLibPOI(root_.c_str()), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x6020001u);
  EXPECT_EQ(g_stPoiParams.iLibState, 0);
  EXPECT_EQ(KQPF_GetMemBufSize(), 0);
  EXPECT_EQ(KQPF_InitLibPOI(nullptr), 0);
}

TEST_F(PoiLib, MissingUserLibraryLeavesItClosedWithoutErrorWord) {
  ASSERT_GT(Open(pf::SampleLibrary(0)), 0);
  g_ul32ErrorCode = 0;
  EXPECT_EQ(PUSER_InitLibPOI(user_.c_str()), 0);
  EXPECT_EQ(g_stUserParams.iLibState, 0);
  EXPECT_EQ(g_ul32ErrorCode, 0u);
  EXPECT_EQ(PUSER_GetMemBufSize(), 0);
}

TEST_F(PoiLib, DictionaryTablesAndEquivalentPairs) {
  ASSERT_GT(Open(pf::SampleLibrary(0)), 0);
  const POIPARAMS& p = g_stPoiParams;
  ASSERT_EQ(p.siCharNum, 10);
  EXPECT_EQ(p.pusCurChars, p.pusSimpChars);
  EXPECT_EQ(p.pusSimpChars[0], 0xB1B1);
  EXPECT_EQ(p.pusTradChars[5], 0xF8C7 ^ 0x0101);
  EXPECT_EQ(p.pusCharSpell[1], 2);
  // Syllable 1 is stored as 1, 4, 8.
  EXPECT_EQ(p.pstSpellList[1].ucLen, 3);
  EXPECT_EQ(std::string(p.pstSpellList[1].szLetters, 3), "BEI");
  EXPECT_EQ(p.pstSpellList[0].ucLen, 0);
  EXPECT_EQ(p.pstWordList[1].ucLen, 4);
  EXPECT_EQ(p.pstWordList[1].ausChars[0], 7);
  EXPECT_EQ(p.pstWordList[1].ausSpells[1], 8);
  // Pairs (6, 5), (0, 3), (11, 2) with C = 10: character 0 and 11 become code 0.
  const uint16_t want[] = {p.pusSimpChars[5], p.pusSimpChars[4], 0, p.pusSimpChars[2], 0,
                           p.pusSimpChars[1]};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(p.pusEqChars[i], want[i]) << i;
  // The facade's merge appends 512 entries: the list holds at least that many.
  EXPECT_GE(KQPF_LWORD_MIN, 512);
}

TEST_F(PoiLib, TraditionalLanguagePicksTheSecondTable) {
  g_kqNEGlobal.cLanguage = 2;
  ASSERT_GT(Open(pf::SampleLibrary(0)), 0);
  EXPECT_EQ(g_stPoiParams.pusCurChars, g_stPoiParams.pusTradChars);
  // Pairs are coded in the table of the language.
  EXPECT_EQ(g_stPoiParams.pusEqChars[0], g_stPoiParams.pusTradChars[5]);
}

TEST_F(PoiLib, ClassAndAreaLists) {
  ASSERT_GT(Open(pf::SampleLibrary(0)), 0);
  const POIPARAMS& p = g_stPoiParams;
  ASSERT_EQ(p.iTopClassNum, 2);
  ASSERT_EQ(p.siClassNum, 3);
  EXPECT_EQ(p.pstClsList[0].ucCode, 1);
  EXPECT_EQ(p.pstClsList[0].ucCount, 1);
  EXPECT_EQ(p.pstClsList[0].ucNameLen, 2);
  EXPECT_EQ(std::string(p.pstClsList[0].szEnName, p.pstClsList[0].ucEnNameLen), "Food");
  EXPECT_EQ(p.pstClsList[1].ucCode, 8);
  EXPECT_EQ(p.pstClsList[2].ucCode, 1) << "sub-class records follow the top-level ones";
  EXPECT_EQ(std::string(p.pstClsList[2].szEnName, 4), "Shop");

  // Two provinces with 2 and 1 cities; city record 2 has the districts.
  ASSERT_EQ(p.iProvNum, 2);
  ASSERT_EQ(p.siAreaNum, 7);
  EXPECT_EQ(p.pstAreaList[0].iFirstChild, 2);
  EXPECT_EQ(p.pstAreaList[1].iFirstChild, 4);
  EXPECT_EQ(p.pstAreaList[2].iFirstChild, 5);
  EXPECT_EQ(p.pstAreaList[2].ucChildNum, 2);
  EXPECT_EQ(p.pstAreaList[6].ucCode, 5);
  EXPECT_EQ(std::string(p.pstAreaList[0].szSpell, 4), "BEIJ");
  for (int i = 0; i < 7; ++i) EXPECT_EQ(p.pstAreaList[i].ucDataFlag, 1) << i;
}

TEST_F(PoiLib, DataDirectoryPathsByMode) {
  struct Case {
    uint8_t mode;
    int32_t code;
    const char* dir;  // nullptr: no directory
  };
  const Case cases[] = {
      {0, 0, "china/"},         {0, 10000, "china/"},     {0, 110100, nullptr},
      {2, 5000, "china/"},      {2, 110105, "BEIJ11/"},   {2, 110000, "BEIJ11/"},
      {2, 130000, nullptr},     {3, 10000, "china/"},     {3, 110000, nullptr},
      {3, 110100, "BEIJ1101/"}, {3, 120100, "TIAN1201/"}, {3, 110300, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.code));
    ASSERT_TRUE(Write(pf::SampleLibrary(c.mode)));
    ASSERT_GT(KQPF_InitLibPOI(root_.c_str()), 0);
    char path[KQ_MAX_PATH] = "untouched";
    const int r = KQPF_GetAreaDataPath(c.code, path);
    if (c.dir == nullptr) {
      EXPECT_EQ(r, 0);
      EXPECT_STREQ(path, "untouched");
    } else {
      EXPECT_EQ(r, 1);
      EXPECT_EQ(std::string(path), root_ + c.dir);
    }
    KQPF_RelLibPOI();
  }
}

TEST_F(PoiLib, AreaWithoutNameUsesTheNumberAlone) {
  pf::Library lib = pf::SampleLibrary(3);
  lib.provinces[1].children[0].name.clear();
  ASSERT_GT(Open(lib), 0);
  char path[KQ_MAX_PATH];
  ASSERT_EQ(KQPF_GetAreaDataPath(120100, path), 1);
  EXPECT_EQ(std::string(path), root_ + "1201/");
  EXPECT_EQ(KQPF_GetAreaDataFlag(120100), 1);
}

TEST_F(PoiLib, DataFlags) {
  // Mode 2 without Tianjin's data: its province has no directory, its city keeps flag 1.
  pf::Library lib = pf::SampleLibrary(2);
  lib.provinces[1].children[0].noData = true;
  ASSERT_GT(Open(lib), 0);
  EXPECT_EQ(KQPF_GetAreaDataFlag(0), 1);
  EXPECT_EQ(KQPF_GetAreaDataFlag(110000), 1);
  EXPECT_EQ(KQPF_GetAreaDataFlag(120000), 0);
  EXPECT_EQ(KQPF_GetAreaDataFlag(120100), 1);
  EXPECT_EQ(KQPF_GetAreaDataFlag(130000), 0);
  g_ul32ErrorCode = 0;
  EXPECT_EQ(KQPF_GetAreaDataFlag(1000000), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x6030006u);
  KQPF_RelLibPOI();

  // Mode 3 with keyword indexes: flag 2 in the record, answered as 1; no data anywhere gives 0.
  lib = pf::SampleLibrary(3);
  lib.withKeyIndex = true;
  lib.provinces[0].children[1].noData = true;
  ASSERT_GT(Open(lib), 0);
  EXPECT_EQ(g_stPoiParams.pstAreaList[2].ucDataFlag, 2);
  EXPECT_EQ(g_stPoiParams.pstAreaList[3].ucDataFlag, 0);
  EXPECT_EQ(g_stPoiParams.pstAreaList[5].ucDataFlag, 1) << "district flags stay 1";
  EXPECT_EQ(KQPF_GetAreaDataFlag(110100), 1);
  EXPECT_EQ(KQPF_GetAreaDataFlag(110200), 0);
  KQPF_RelLibPOI();
  for (auto& prov : lib.provinces) {
    for (auto& city : prov.children) city.noData = true;
  }
  root_ = dir_.path() + "/empty/";
  ASSERT_GT(Open(lib), 0);
  EXPECT_EQ(KQPF_GetAreaDataFlag(0), 0);
  KQPF_RelLibPOI();
  EXPECT_EQ(KQPF_GetAreaDataFlag(0), 0) << "closed library";
}

TEST_F(PoiLib, PathsThatDoNotFitAreRefused) {
  ASSERT_TRUE(Write(pf::SampleLibrary(0)));
  const std::string longRoot = std::string(255, 'a') + "/";
  EXPECT_EQ(KQPF_InitLibPOI(longRoot.c_str()), 0);
  EXPECT_EQ(g_stPoiParams.iLibState, 0);
  ASSERT_GT(KQPF_InitLibPOI(root_.c_str()), 0);
  const std::string longUser = std::string(250, 'u') + "/";
  EXPECT_EQ(PUSER_InitLibPOI(longUser.c_str()), 0);
  EXPECT_EQ(g_stUserParams.iLibState, 0);
}

TEST_F(PoiLib, DirectoryLettersOfTheFileCannotLeaveTheLibrary) {
  pf::Library lib = pf::SampleLibrary(2);
  lib.provinces[0].spell = "../x";
  ASSERT_GT(Open(lib), 0);
  char path[KQ_MAX_PATH];
  EXPECT_EQ(KQPF_GetAreaDataPath(110000, path), 0);
  EXPECT_EQ(KQPF_GetAreaDataFlag(110000), 0);
  EXPECT_EQ(KQPF_CheckAdminCode(110100, 1), 0);
}

TEST_F(PoiLib, StoredLengthsBeyondTheirRecordsRefuseTheIndex) {
  struct Case {
    const char* name;
    void (*edit)(pf::Library&);
  };
  const Case cases[] = {
      {"word of 7 characters",
       [](pf::Library& l) { l.words[0].chars.assign(7, 1), l.words[0].spells.assign(7, 1); }},
      {"syllable of 12 letters", [](pf::Library& l) { l.syllables[0] = "ABCDEFGHIJKL"; }},
      {"area name of 17 characters", [](pf::Library& l) { l.provinces[0].name.assign(17, 1); }},
      {"class name of 33 characters", [](pf::Library& l) { l.classes[0].name.assign(33, 1); }},
      {"English class name of 65 bytes",
       [](pf::Library& l) { l.classes[1].english.assign(65, 'e'); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pf::Library lib = pf::SampleLibrary(0);
    c.edit(lib);
    g_ul32ErrorCode = 0;
    EXPECT_EQ(Open(lib), 0);
    EXPECT_EQ(g_ul32ErrorCode, 0x6020006u);
    EXPECT_EQ(g_stPoiParams.iLibState, 0);
    KQPF_RelLibPOI();
  }
}

TEST_F(PoiLib, CountBlockBeyondItsBoundsOrTheFile) {
  ASSERT_TRUE(Write(pf::SampleLibrary(0)));
  const std::string idx = root_ + "idx/allidx.pdt";
  // Without the mesh index, which the opening does not read: the counts can reach past the file.
  std::vector<uint8_t> good = kq::testing::ReadFile(idx);
  good.resize(kqnav::DecodeU32(&good[120]));
  ASSERT_TRUE(kq::testing::WriteFile(idx, good));
  ASSERT_GT(KQPF_InitLibPOI(root_.c_str()), 0);
  KQPF_RelLibPOI();
  struct Case {
    const char* name;
    int at;  // offset in the count block
    int16_t value;
    uint32_t error;  // 0: refused without error word
  };
  const Case cases[] = {
      {"areas above 6000", 20, 6001, 0},
      {"classes above 1000", 22, 1001, 0},
      {"negative characters", 24, -1, 0},
      {"characters beyond the file", 24, 32000, 0x6020006},
      {"words beyond the file", 26, 30000, 0x6020006},
      {"syllables beyond the file", 28, 30000, 0x6020006},
      {"pairs beyond the file", 30, 30000, 0x6020006},
      {"negative syllables", 28, -2, 0},
      {"fewer classes than the list", 22, 2, 0x6020006},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> b = good;
    b[128 + c.at] = static_cast<uint8_t>(c.value);
    b[128 + c.at + 1] = static_cast<uint8_t>(static_cast<uint16_t>(c.value) >> 8);
    ASSERT_TRUE(kq::testing::WriteFile(idx, b));
    g_ul32ErrorCode = 0;
    EXPECT_EQ(KQPF_InitLibPOI(root_.c_str()), 0);
    EXPECT_EQ(g_stPoiParams.iLibState, 0);
    EXPECT_EQ(g_ul32ErrorCode, c.error);
    KQPF_RelLibPOI();
  }
}

// A province claiming more cities than the area list holds fails the opening; the path lookups
// that still reach the list stay inside it.
TEST_F(PoiLib, ChildCountsPastTheAreaListStayInsideIt) {
  auto damage = [](const std::string& idx) {
    std::vector<uint8_t> b = kq::testing::ReadFile(idx);
    const uint32_t area = kqnav::DecodeU32(&b[kqnav::poifmt::kOffAreaOff]);
    b[area + 1 + 1] = 200;  // child count of the first province (after the province count)
    return kq::testing::WriteFile(idx, b);
  };
  ASSERT_TRUE(Write(pf::SampleLibrary(3)));
  ASSERT_TRUE(damage(root_ + "idx/allidx.pdt"));
  EXPECT_EQ(KQPF_InitLibPOI(root_.c_str()), 0);
  EXPECT_EQ(g_stPoiParams.iLibState, 0);
  char path[KQ_MAX_PATH] = "untouched";
  EXPECT_EQ(KQPF_GetAreaDataPath(119900, path), 0);
  EXPECT_STREQ(path, "untouched");
  KQPF_RelLibPOI();

  ASSERT_GT(Open(pf::SampleLibrary(0)), 0);
  ASSERT_TRUE(pf::WriteUserLibrary(user_, pf::SampleLibrary(3)));
  ASSERT_TRUE(damage(user_ + "userpoi/idx/allidx.pdt"));
  EXPECT_EQ(PUSER_InitLibPOI(user_.c_str()), 0);
  EXPECT_EQ(PUSER_GetAreaDataPath(119900, path), 0);
  EXPECT_STREQ(path, "untouched");
}

TEST_F(PoiLib, DamagedIndexFilesFailCleanly) {
  ASSERT_TRUE(Write(pf::SampleLibrary(0)));
  const std::string idx = root_ + "idx/allidx.pdt";
  // Everything before the mesh index: head, offsets, counts, dictionary, class and area lists.
  std::vector<uint8_t> good = kq::testing::ReadFile(idx);
  const uint32_t meshIdx = kqnav::DecodeU32(&good[120]);
  good.resize(meshIdx);
  auto tryOpen = [&](const std::vector<uint8_t>& b) {
    ASSERT_TRUE(kq::testing::WriteFile(idx, b));
    g_ul32ErrorCode = 0;
    const int r = KQPF_InitLibPOI(root_.c_str());
    if (r > 0) {
      EXPECT_EQ(g_stPoiParams.iLibState, 1);
      KQPF_CheckAdminCode(110100, 1);
      KQPF_CheckAdminCode(120100, 2);
    } else {
      EXPECT_EQ(g_stPoiParams.iLibState, 0);
    }
    KQPF_RelLibPOI();
  };
  for (uint32_t len = 0; len < meshIdx; len += 7) {
    std::vector<uint8_t> b(good.begin(), good.begin() + len);
    tryOpen(b);
    EXPECT_NE(g_ul32ErrorCode, 0u) << "truncated at " << len;
  }
  for (uint32_t at = 0; at < meshIdx; ++at) {
    for (uint8_t mask : {0x01, 0x80}) {
      std::vector<uint8_t> b = good;
      b[at] ^= mask;
      tryOpen(b);
    }
  }
}

}  // namespace
