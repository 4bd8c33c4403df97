// The game's record files in the application data folder, each a fixed-size
// little-endian record led by the CRC-32 of the bytes after it: the highscore
// table "hs.dat", the preferences "prefs.dat" and the saved-game marker
// "savegame.dat"; and CGameData, the values the scenes share while running.
#ifndef VAYLO_CGAMERECORDS_H
#define VAYLO_CGAMERECORDS_H

#include <stdint.h>
#include <wchar.h>

#include "CSingleton.h"

class CResBank;

class CGameData : public CSingleton {
 public:
  static constexpr uint32_t kClassId = 0x17B126F6;

  CGameData() : CSingleton(kClassId) {}
  ~CGameData() override {}
  static CGameData* GetInstance();

  CResBank* m_pResBank = nullptr;  // the root node's bank, not owned
  uint8_t m_bOptionsScreenOpen = 0;
  uint8_t m_bLoadSavedGame = 0;
  int32_t m_lastScore = 0;
};

// Shared by the three managers: the CRC-32 of a record's payload (bytes 4 on).
uint32_t RecordCrc(const uint8_t* record, uint32_t size);

class CHighscoreMgr : public CSingleton {
 public:
  static constexpr uint32_t kClassId = 0x5513F41D;
  static constexpr uint32_t kRecordSize = 168;
  static constexpr int kPlaces = 5;
  static constexpr int kNameChars = 6;  // at most 5 characters and a 0

  CHighscoreMgr() : CSingleton(kClassId) { Reset(); }
  ~CHighscoreMgr() override {}
  static CHighscoreMgr* GetInstance();

  // 1 when the whole file was read and its CRC matches; else the defaults
  // are written at once and the answer is 0.
  int Read();
  // 1 when the record replaced the file.
  int Write();
  void Reset();

  const wchar_t* GetName(int table, int place) const;
  int GetScore(int table, int place) const;
  bool IsNewHighScore(int table, int score) const;
  wchar_t* GetLastEnteredNamePtr() { return m_lastName; }
  int SetLastEnteredName(const wchar_t* name);
  // Places the score (an equal one above the old), the name ("xxx" when
  // empty) cut to 5 characters; a score below place 5 stores nothing but
  // the last entered name and answers 1.
  int StoreScore(const wchar_t* name, int table, int score);

  // Record image to and from the file bytes.
  void ToBytes(uint8_t out[kRecordSize]) const;
  void FromBytes(const uint8_t in[kRecordSize]);

  uint32_t m_crc = 0;
  wchar_t m_lastName[kNameChars];
  wchar_t m_names[kPlaces][kNameChars];
  int32_t m_scores[kPlaces];
};

class COptionsMgr : public CSingleton {
 public:
  static constexpr uint32_t kClassId = 0x2F998C85;
  static constexpr uint32_t kRecordSize = 20;

  COptionsMgr() : CSingleton(kClassId) {}
  ~COptionsMgr() override {}
  static COptionsMgr* GetInstance();

  // As CHighscoreMgr::Read; the sound byte is cleared in every case.
  int Read();
  int Write();
  // Sound off, vibration and volume from the core, orientation 5, and the
  // pack locale matching the device language when it can be detected.
  void Reset();

  void ToBytes(uint8_t out[kRecordSize]) const;
  void FromBytes(const uint8_t in[kRecordSize]);

  uint32_t m_crc = 0;
  uint32_t m_reserved0 = 0;
  uint8_t m_sound = 0;
  uint8_t m_vibration = 0;
  uint8_t m_volume = 0;
  uint8_t m_orientation = 0;
  int32_t m_locale = 0;
  uint32_t m_reserved1 = 0;
};

class CSaveGameMgr : public CSingleton {
 public:
  static constexpr uint32_t kClassId = 0x11737E62;
  static constexpr uint32_t kRecordSize = 8;

  CSaveGameMgr() : CSingleton(kClassId) {}
  ~CSaveGameMgr() override {}
  static CSaveGameMgr* GetInstance();

  int Read();
  int Write();
  void Reset();

  uint32_t m_crc = 0;
  uint8_t m_payload[4] = {};  // [0]: game saved
};

#endif  // VAYLO_CGAMERECORDS_H
