/*
 * Keeps the high scores, the options and the saved game in application files, each a fixed-size
 * record that begins with a CRC of the rest. Read takes over a record only if its CRC matches;
 * otherwise it resets the members to defaults and writes a new file at once. Write puts out the
 * whole record from memory, so the members must be loaded or reset before anything is changed and
 * stored. Scores and options share the record helpers below, while the saved game uses the
 * separate save-game file functions of CFileUtil.
 */
#include "CGameRecords.h"

#include <string.h>

#include "CApp.h"
#include "CApplet.h"
#include "CFileUtil.h"
#include "CResourceManager.h"
#include "CStdUtil_Android.h"
#include "CStrChar.h"
#include "ICCore.h"

namespace {

const wchar_t kHighscoreFile[] = L"hs.dat";
const wchar_t kOptionsFile[] = L"prefs.dat";
const wchar_t kSaveGameFile[] = L"savegame.dat";

// The new object is not stored here. Later calls find it only if its constructor enters it in the
// singleton table, so T must do that.
template <class T>
T* RegisteredOrNew() {
  CSingleton* found = CSingleton::GetFromSingletonTable(T::kClassId);
  return found != nullptr ? static_cast<T*>(found) : new T();
}

// Building the value byte by byte keeps the files independent of the machine's byte order and
// alignment: 01 02 00 00 gives 513.
uint32_t GetLE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void PutLE32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// Names are stored as 32-bit code points; one read from a file is cut at its
// sixth character, so every name in memory ends within its field.
void ReadRecordName(const uint8_t* p, wchar_t* name) {
  for (int i = 0; i < CHighscoreMgr::kNameChars; ++i)
    name[i] = static_cast<wchar_t>(GetLE32(p + 4 * i));
  name[CHighscoreMgr::kNameChars - 1] = 0;
}

void WriteRecordName(uint8_t* p, const wchar_t* name) {
  for (int i = 0; i < CHighscoreMgr::kNameChars; ++i)
    PutLE32(p + 4 * i, static_cast<uint32_t>(name[i]));
}

// 1 when the whole record was read and its stored CRC matches.
int ReadRecord(const wchar_t* name, uint8_t* record, uint32_t size) {
  if (!CFileUtil::ReadApplicationDataFile(name, record, size)) return 0;
  return GetLE32(record) == RecordCrc(record, size) ? 1 : 0;
}

// Stamps the CRC into the caller's buffer, which is where the Write methods pick it up for m_crc.
int WriteRecord(const wchar_t* name, uint8_t* record, uint32_t size) {
  PutLE32(record, RecordCrc(record, size));
  return CFileUtil::SafeWriteApplicationDataFile(name, record, size);
}

}  // namespace

// Leaves out the first 4 bytes, which hold the CRC itself, so the result is the same before and
// after it is stored. The size test also keeps size - 4 from wrapping around.
uint32_t RecordCrc(const uint8_t* record, uint32_t size) {
  CCrc32* crc = RegisteredOrNew<CCrc32>();
  if (crc == nullptr || size <= 4) return 0;
  return crc->Crc32(record + 4, size - 4);
}

CGameData* CGameData::GetInstance() { return RegisteredOrNew<CGameData>(); }

// ---- CHighscoreMgr ----

CHighscoreMgr* CHighscoreMgr::GetInstance() { return RegisteredOrNew<CHighscoreMgr>(); }

void CHighscoreMgr::Reset() {
  m_crc = 0;
  memset(m_lastName, 0, sizeof m_lastName);
  memset(m_names, 0, sizeof m_names);
  memset(m_scores, 0, sizeof m_scores);
}

// Layout: CRC at 0, last entered name at 4, the place names from 28 at 24 bytes each, the scores
// from 148. The fixed offsets fit five places (28 + 5 * 24 = 148), so a change to kPlaces or
// kNameChars needs new offsets here and in FromBytes.
void CHighscoreMgr::ToBytes(uint8_t out[kRecordSize]) const {
  PutLE32(out, m_crc);
  WriteRecordName(out + 4, m_lastName);
  for (int i = 0; i < kPlaces; ++i) WriteRecordName(out + 28 + 24 * i, m_names[i]);
  for (int i = 0; i < kPlaces; ++i) PutLE32(out + 148 + 4 * i, static_cast<uint32_t>(m_scores[i]));
}

void CHighscoreMgr::FromBytes(const uint8_t in[kRecordSize]) {
  m_crc = GetLE32(in);
  ReadRecordName(in + 4, m_lastName);
  for (int i = 0; i < kPlaces; ++i) ReadRecordName(in + 28 + 24 * i, m_names[i]);
  for (int i = 0; i < kPlaces; ++i) m_scores[i] = static_cast<int32_t>(GetLE32(in + 148 + 4 * i));
}

// Returns 1 when the stored table was loaded, and 0 when it was missing or damaged and an empty
// one has replaced it, both in memory and on file.
int CHighscoreMgr::Read() {
  uint8_t record[kRecordSize];
  if (ReadRecord(kHighscoreFile, record, kRecordSize)) {
    FromBytes(record);
    return 1;
  }
  Reset();
  Write();
  return 0;
}

int CHighscoreMgr::Write() {
  uint8_t record[kRecordSize];
  ToBytes(record);
  int result = WriteRecord(kHighscoreFile, record, kRecordSize);
  // ToBytes put the old CRC into the record and WriteRecord replaced it, so the new one is fetched
  // back. This happens even if the file could not be written.
  m_crc = GetLE32(record);
  return result;
}

const wchar_t* CHighscoreMgr::GetName(int table, int place) const {
  return table == 0 && place >= 0 && place < kPlaces ? m_names[place] : nullptr;
}

int CHighscoreMgr::GetScore(int table, int place) const {
  return table == 0 && place >= 0 && place < kPlaces ? m_scores[place] : 0;
}

// Comparing with the last place is enough because the scores are kept in descending order. A score
// equal to the last one counts, in line with StoreScore.
bool CHighscoreMgr::IsNewHighScore(int table, int score) const {
  return table == 0 && score >= m_scores[kPlaces - 1];
}

int CHighscoreMgr::SetLastEnteredName(const wchar_t* name) {
  // Clearing the whole field first matters because all of its characters go into the record and
  // its CRC, including those after the terminator.
  memset(m_lastName, 0, sizeof m_lastName);
  if (name != nullptr) wcsncpy(m_lastName, name, kNameChars);
  m_lastName[kNameChars - 1] = 0;
  return Write();
}

// The name is remembered and saved even when the score does not make the table. Returns 0 for a
// table other than 0, 1 when the score is too low, and otherwise the result of the write.
int CHighscoreMgr::StoreScore(const wchar_t* name, int table, int score) {
  SetLastEnteredName(name);
  if (table != 0) return 0;
  // Stops at the first score that is not higher, so a new score goes above an equal older one.
  // Storing 30 into 50 40 30 20 10 gives place 2 and the table 50 40 30 30 20.
  int place = 0;
  while (place < kPlaces && m_scores[place] > score) ++place;
  if (place == kPlaces) return 1;
  // Moves from the bottom up so that each row is copied before it is overwritten; the last row
  // drops out.
  for (int i = kPlaces - 1; i > place; --i) {
    memcpy(m_names[i], m_names[i - 1], sizeof m_names[i]);
    m_scores[i] = m_scores[i - 1];
  }
  m_scores[place] = score;
  // A null or empty name appears as "xxx" in the table, while the last entered name stays empty.
  ICStdUtil::WcsLCpy(m_names[place], name != nullptr && name[0] != 0 ? name : L"xxx", kNameChars);
  return Write();
}

// ---- COptionsMgr ----

COptionsMgr* COptionsMgr::GetInstance() { return RegisteredOrNew<COptionsMgr>(); }

void COptionsMgr::ToBytes(uint8_t out[kRecordSize]) const {
  PutLE32(out, m_crc);
  // The two reserved words are carried from file to file unchanged, so loading and saving does not
  // lose them.
  PutLE32(out + 4, m_reserved0);
  out[8] = m_sound;
  out[9] = m_vibration;
  out[10] = m_volume;
  out[11] = m_orientation;
  PutLE32(out + 12, static_cast<uint32_t>(m_locale));
  PutLE32(out + 16, m_reserved1);
}

void COptionsMgr::FromBytes(const uint8_t in[kRecordSize]) {
  m_crc = GetLE32(in);
  m_reserved0 = GetLE32(in + 4);
  m_sound = in[8];
  m_vibration = in[9];
  m_volume = in[10];
  m_orientation = in[11];
  m_locale = static_cast<int32_t>(GetLE32(in + 12));
  m_reserved1 = GetLE32(in + 16);
}

// Without a core, vibration is 0 and volume is 3. The locale changes only when a language was
// detected: it becomes the index of the matching code, compared without regard to case, or 0 if
// none matches. Otherwise the earlier value stays.
void COptionsMgr::Reset() {
  ICCore* core = CApplet::m_pCore;
  m_sound = 0;
  m_vibration = core != nullptr ? core->m_vibrationSwitchable : 0;
  m_volume = core != nullptr ? core->m_defaultVolume : 3;
  CStrChar language;
  if (core != nullptr && core->CanDetectLanguage() && core->DetectLanguage(language)) {
    m_locale = 0;
    CApp* app = CApp::Running();
    auto* manager =
        app != nullptr ? static_cast<CResourceManager*>(app->m_resourceManager) : nullptr;
    if (manager != nullptr && language.m_pData != nullptr) {
      for (uint32_t i = 0; i < manager->m_localeCount; ++i) {
        const char* code = manager->GetLocaleCode(i);
        if (code != nullptr && CStdUtil_Android::StrICmp(code, language.m_pData) == 0) {
          m_locale = static_cast<int32_t>(i);
          break;
        }
      }
    }
  }
  m_orientation = ICCore::kOrientationDefault;
}

int COptionsMgr::Read() {
  uint8_t record[kRecordSize];
  int result = ReadRecord(kOptionsFile, record, kRecordSize);
  if (result) {
    FromBytes(record);
  } else {
    Reset();
    Write();
  }
  // The stored sound value is dropped after every load, so it is 0 until something sets it again,
  // and a Write before that stores 0.
  m_sound = 0;
  return result;
}

int COptionsMgr::Write() {
  uint8_t record[kRecordSize];
  ToBytes(record);
  int result = WriteRecord(kOptionsFile, record, kRecordSize);
  m_crc = GetLE32(record);
  return result;
}

// ---- CSaveGameMgr ----

CSaveGameMgr* CSaveGameMgr::GetInstance() { return RegisteredOrNew<CSaveGameMgr>(); }

// m_crc is left as it is, because the Write that follows in Read computes a new one.
void CSaveGameMgr::Reset() { memset(m_payload, 0, sizeof m_payload); }

int CSaveGameMgr::Read() {
  uint8_t record[kRecordSize];
  // Makes the same check as ReadRecord, repeated here because that helper reads through the other
  // file function.
  if (CFileUtil::ReadApplicationSaveGameFile(kSaveGameFile, record, kRecordSize) &&
      GetLE32(record) == RecordCrc(record, kRecordSize)) {
    m_crc = GetLE32(record);
    memcpy(m_payload, record + 4, sizeof m_payload);
    return 1;
  }
  Reset();
  Write();
  return 0;
}

int CSaveGameMgr::Write() {
  uint8_t record[kRecordSize];
  memcpy(record + 4, m_payload, sizeof m_payload);
  // The first 4 bytes of record are not set until this line, which is fine because RecordCrc does
  // not read them.
  PutLE32(record, RecordCrc(record, kRecordSize));
  m_crc = GetLE32(record);
  return CFileUtil::SafeWriteApplicationSaveGameFile(kSaveGameFile, record, kRecordSize);
}
