// The record files hs.dat, prefs.dat and savegame.dat in the application data
// folder: layout and CRC, highscore placement, defaults for damaged files, and
// writes that fail without harming the old record.
#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "AppScope.h"
#include "CApplet.h"
#include "CGameRecords.h"
#include "CResourceManager.h"
#include "CStdUtil_Android.h"
#include "ICCore.h"
#include "JNILink.h"
#include "PackWriter.h"
#include "kq/testing.h"

namespace game_records_test {

// CRC-32/BZIP2 bit by bit, independent of the engine's table.
uint32_t Bzip2Crc(const uint8_t* p, size_t n) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    crc ^= static_cast<uint32_t>(p[i]) << 24;
    for (int b = 0; b < 8; ++b) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return ~crc;
}

uint32_t Le32(const std::vector<uint8_t>& v, size_t at) {
  return v[at] | v[at + 1] << 8 | v[at + 2] << 16 | static_cast<uint32_t>(v[at + 3]) << 24;
}

// The data folder is the store path the link layer was given.
class Records : public ::testing::Test {
 protected:
  Records() {
    JNILink_initStoreDirPath(dir.path().c_str(), static_cast<int>(dir.path().size()));
    scope = new AppScope();
  }
  ~Records() override {
    delete scope;
    JNILink_initStoreDirPath(nullptr, 0);
  }
  std::vector<uint8_t> File(const char* name) const {
    return kq::testing::ReadFile(dir.file(name));
  }
  bool CrcHolds(const char* name) const {
    std::vector<uint8_t> v = File(name);
    return v.size() >= 4 && Le32(v, 0) == Bzip2Crc(v.data() + 4, v.size() - 4);
  }
  bool NoTemporary() const { return !kq::testing::FileExists(dir.file("temp.dat")); }

  kq::testing::TempDir dir;
  AppScope* scope = nullptr;
};

TEST_F(Records, HighscoreFileLayoutAndPlacement) {
  CHighscoreMgr* hs = CHighscoreMgr::GetInstance();
  EXPECT_EQ(CHighscoreMgr::GetInstance(), hs);
  EXPECT_EQ(hs->Read(), 0);  // no file: defaults written at once
  std::vector<uint8_t> v = File("hs.dat");
  ASSERT_EQ(v.size(), 168u);
  EXPECT_TRUE(CrcHolds("hs.dat"));
  EXPECT_TRUE(NoTemporary());

  for (int s : {500, 400, 300, 200, 100}) ASSERT_EQ(hs->StoreScore(L"ann", 0, s), 1);
  // Equal to place 1: above the old first place.
  ASSERT_EQ(hs->StoreScore(L"Bertrand", 0, 500), 1);
  EXPECT_STREQ(hs->GetName(0, 0), L"Bertr");
  EXPECT_STREQ(hs->GetLastEnteredNamePtr(), L"Bertr");
  EXPECT_EQ(hs->GetScore(0, 1), 500);
  EXPECT_STREQ(hs->GetName(0, 1), L"ann");
  EXPECT_EQ(hs->GetScore(0, 4), 200);  // 100 dropped out
  // An empty name is "xxx".
  ASSERT_EQ(hs->StoreScore(L"", 0, 250), 1);
  EXPECT_STREQ(hs->GetName(0, 4), L"xxx");
  EXPECT_STREQ(hs->GetLastEnteredNamePtr(), L"");
  // Below place 5: the table stays, the last name is still written.
  EXPECT_FALSE(hs->IsNewHighScore(0, 249));
  EXPECT_TRUE(hs->IsNewHighScore(0, 250));
  EXPECT_EQ(hs->StoreScore(L"low", 0, 10), 1);
  EXPECT_EQ(hs->GetScore(0, 4), 250);
  EXPECT_EQ(hs->StoreScore(L"other", 1, 9999), 0);
  EXPECT_EQ(hs->GetName(1, 0), nullptr);
  EXPECT_EQ(hs->GetName(0, 5), nullptr);
  EXPECT_EQ(hs->GetScore(0, -1), 0);

  v = File("hs.dat");
  ASSERT_EQ(v.size(), 168u);
  EXPECT_TRUE(CrcHolds("hs.dat"));
  // Last name "other" at 4, place 1 "Bertr" at 28, scores from 148.
  EXPECT_EQ(Le32(v, 4), static_cast<uint32_t>('o'));
  EXPECT_EQ(Le32(v, 4 + 4 * 4), static_cast<uint32_t>('r'));
  EXPECT_EQ(Le32(v, 4 + 5 * 4), 0u);
  EXPECT_EQ(Le32(v, 28), static_cast<uint32_t>('B'));
  EXPECT_EQ(Le32(v, 28 + 20), 0u);
  EXPECT_EQ(Le32(v, 148), 500u);
  EXPECT_EQ(Le32(v, 148 + 16), 250u);

  // A second manager reads it back whole.
  CHighscoreMgr copy;
  EXPECT_EQ(copy.Read(), 1);
  EXPECT_STREQ(copy.GetName(0, 0), L"Bertr");
  EXPECT_EQ(copy.GetScore(0, 4), 250);
  EXPECT_TRUE(NoTemporary());
}

TEST_F(Records, DamagedRecordsAreReplacedByDefaults) {
  CHighscoreMgr* hs = CHighscoreMgr::GetInstance();
  hs->StoreScore(L"ann", 0, 70);
  std::vector<uint8_t> v = File("hs.dat");
  v[150] ^= 0x01;
  ASSERT_TRUE(kq::testing::WriteFile(dir.file("hs.dat"), std::string(v.begin(), v.end())));
  EXPECT_EQ(hs->Read(), 0);
  EXPECT_EQ(hs->GetScore(0, 0), 0);
  EXPECT_STREQ(hs->GetName(0, 0), L"");
  EXPECT_TRUE(CrcHolds("hs.dat"));

  // A name without its terminator in a record whose CRC holds ends in its field.
  v = File("hs.dat");
  for (int i = 0; i < 6; ++i) v[28 + 4 * i] = 'z';
  uint32_t crc = Bzip2Crc(v.data() + 4, 164);
  for (int i = 0; i < 4; ++i) v[i] = static_cast<uint8_t>(crc >> (8 * i));
  ASSERT_TRUE(kq::testing::WriteFile(dir.file("hs.dat"), std::string(v.begin(), v.end())));
  EXPECT_EQ(hs->Read(), 1);
  EXPECT_STREQ(hs->GetName(0, 0), L"zzzzz");

  // A zero-length saved game counts as missing.
  ASSERT_TRUE(kq::testing::WriteFile(dir.file("savegame.dat"), std::string()));
  CSaveGameMgr* save = CSaveGameMgr::GetInstance();
  save->m_payload[0] = 1;
  EXPECT_EQ(save->Read(), 0);
  EXPECT_EQ(save->m_payload[0], 0);
  EXPECT_EQ(File("savegame.dat").size(), 8u);
  EXPECT_TRUE(CrcHolds("savegame.dat"));
  save->m_payload[0] = 1;
  EXPECT_EQ(save->Write(), 1);
  save->m_payload[0] = 0;
  EXPECT_EQ(save->Read(), 1);
  EXPECT_EQ(save->m_payload[0], 1);
  EXPECT_TRUE(NoTemporary());
}

TEST_F(Records, PreferencesWithAWrongCrcStartFromTheDefaults) {
  // A core that reports the device language, and a pack with en, de and fr.
  ICCore* savedCore = CApplet::m_pCore;
  char savedLanguage[sizeof CApplet::sm_deviceLanguage];
  memcpy(savedLanguage, CApplet::sm_deviceLanguage, sizeof savedLanguage);
  ICCore* core = ICCore::CreateInstance();
  ASSERT_NE(core, nullptr);
  CApplet::m_pCore = core;
  strcpy(CApplet::sm_deviceLanguage, "DE");
  std::string pack = dir.file("pack.big");
  ASSERT_TRUE(packwriter::WriteFile(pack, packwriter::BuildPack(packwriter::SamplePack())));
  CBigFileReader reader;
  CResourceManager_v1 manager;
  std::wstring wide(pack.begin(), pack.end());
  ASSERT_TRUE(reader.Open(wide.c_str()));
  ASSERT_EQ(manager.Init(&reader, CResourceManager::DefaultTableSize,
                         CResourceManager::DefaultNumOfElementsInInitialAlloc, 1),
            1);
  scope->app->m_resourceManager = &manager;

  std::string bad(20, '\0');
  bad[8] = 1;
  bad[9] = 1;
  bad[10] = 9;
  bad[11] = 2;
  ASSERT_TRUE(kq::testing::WriteFile(dir.file("prefs.dat"), bad));
  COptionsMgr* options = COptionsMgr::GetInstance();
  EXPECT_EQ(options->Read(), 0);
  EXPECT_EQ(options->m_sound, 0);
  EXPECT_EQ(options->m_vibration, 0);
  EXPECT_EQ(options->m_volume, 3);
  EXPECT_EQ(options->m_orientation, 5);
  EXPECT_EQ(options->m_locale, 1);
  std::vector<uint8_t> v = File("prefs.dat");
  ASSERT_EQ(v.size(), 20u);
  EXPECT_TRUE(CrcHolds("prefs.dat"));
  EXPECT_EQ(v[10], 3);
  EXPECT_EQ(Le32(v, 12), 1u);

  // A good record is kept, except the sound byte.
  options->m_sound = 1;
  options->m_volume = 7;
  options->m_locale = 2;
  ASSERT_EQ(options->Write(), 1);
  EXPECT_EQ(File("prefs.dat")[8], 1);
  COptionsMgr copy;
  EXPECT_EQ(copy.Read(), 1);
  EXPECT_EQ(copy.m_sound, 0);
  EXPECT_EQ(copy.m_volume, 7);
  EXPECT_EQ(copy.m_locale, 2);

  // A language the pack lacks gives locale 0.
  strcpy(CApplet::sm_deviceLanguage, "xx");
  copy.m_locale = 2;
  copy.Reset();
  EXPECT_EQ(copy.m_locale, 0);

  scope->app->m_resourceManager = nullptr;
  manager.Destroy();
  CApplet::m_pCore = savedCore;
  memcpy(CApplet::sm_deviceLanguage, savedLanguage, sizeof savedLanguage);
  delete core;
  EXPECT_TRUE(NoTemporary());
}

TEST_F(Records, AFailedWriteKeepsTheOldRecord) {
  CHighscoreMgr* hs = CHighscoreMgr::GetInstance();
  ASSERT_EQ(hs->StoreScore(L"ann", 0, 70), 1);
  const std::vector<uint8_t> before = File("hs.dat");

  // The temporary cannot be made (its name is taken by a folder).
  ASSERT_EQ(mkdir(dir.file("temp.dat").c_str(), 0700), 0);
  EXPECT_EQ(hs->StoreScore(L"bob", 0, 90), 0);
  EXPECT_EQ(File("hs.dat"), before);
  EXPECT_EQ(hs->GetScore(0, 0), 90);  // memory keeps the new values
  ASSERT_EQ(rmdir(dir.file("temp.dat").c_str()), 0);

  // The folder made read-only (only binding for an unprivileged user).
  if (geteuid() != 0) {
    ASSERT_EQ(chmod(dir.path().c_str(), 0500), 0);
    EXPECT_EQ(hs->StoreScore(L"cy", 0, 95), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0700), 0);
    EXPECT_EQ(File("hs.dat"), before);
  }
  EXPECT_TRUE(NoTemporary());
  CHighscoreMgr copy;
  EXPECT_EQ(copy.Read(), 1);
  EXPECT_EQ(copy.GetScore(0, 0), 70);
}

TEST(WcsLCpy, CopiesAtMostNMinusOneCharacters) {
  struct Case {
    const wchar_t* src;
    size_t n;
    const wchar_t* out;
    int length;
  } cases[] = {
      {L"abcdefg", 6, L"abcde", 5}, {L"abc", 6, L"abc", 3}, {L"abc", 1, L"", 0}, {L"", 4, L"", 0}};
  for (const Case& c : cases) {
    wchar_t dst[8];
    wmemset(dst, L'#', 8);
    EXPECT_EQ(ICStdUtil::WcsLCpy(dst, c.src, c.n), c.length) << c.src << " " << c.n;
    EXPECT_STREQ(dst, c.out);
    EXPECT_EQ(dst[7], L'#');  // nothing past n
  }
  // n = 0 touches nothing, before or in the buffer.
  wchar_t guard[3] = {L'x', L'y', L'z'};
  EXPECT_EQ(ICStdUtil::WcsLCpy(guard + 1, L"abc", 0), 0);
  EXPECT_EQ(guard[0], L'x');
  EXPECT_EQ(guard[1], L'y');
}

TEST(GameData, OneSharedInstance) {
  AppScope scope;
  CGameData* data = CGameData::GetInstance();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(CGameData::GetInstance(), data);
  EXPECT_EQ(data->m_bLoadSavedGame, 0);
  EXPECT_EQ(data->m_pResBank, nullptr);
}

}  // namespace game_records_test
