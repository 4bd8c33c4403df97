// The track module: recording, track files, display and replay, track navigation.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gps_record.h"
#include "nav_modules.h"
#include "nav_types.h"
#include "pub_path.h"
#include "track_format.h"

// Avoided-road validity windows test against the latest GPS date and time (m_stTime).
extern TIMEINFO m_stTime;
// "<user path>trc<separator>": the tracks' folder, which also holds the avoided-road file.
extern char m_pcTrackPath[KQ_MAX_PATH];
// User path in use (ends with the separator).
extern char g_pcMapDir[KQ_MAX_PATH];

// One screen polyline handed to the display.
struct TRACKOBJECT {
  int8_t cType;  // 0 track being recorded, 1 stored track / part ahead, 2 part replayed
  int16_t siColorIndex;
  int32_t nCount;
  MAPPOINT* pPntArray;  // screen points, owned by the module
};

// One shown slot.
struct TRACKSHOW {
  int32_t lPointNum;
  int32_t lColorIndex;
  char szName[kHeadNameSize];
  MAPPOINT* pPoint;  // world points, owned; null when the slot is free
};
constexpr int kTrackShowSlots = 20;

struct TRACKNAVIINFO {
  int16_t siState;  // 0 on, 1 off, 2 against the direction, 3 arrived / idle, -1 no track
  int16_t siTurn;   // -1 left, 1 right, 2 destination, 0 nothing
  int32_t lGoalDis;
  int32_t lTurnDis;
  int32_t lDir;  // 1 from the first point, 0 from the last
  MAPPOINT stTurnPoint;
  MAPPOINT stGoalPoint;
  char* pSound;  // GBK text of this check, or null; owned by the module
};

struct TRACKTURN {
  int16_t siPos;   // track point of the turn
  int16_t siSide;  // +1 right, -1 left, seen from the first point towards the last
};

// Recording and track files.
int Track_Init(void);
int Track_Quit(void);
int Track_RecodeGPSData(GPSINFO fix, int32_t lExtra1, int32_t lExtra2);
int Track_Stop(void);
int Track_SetRecodeState(int32_t state);
int Track_Save(const TRACKFIX* fixes, int16_t count);
int Track_GpsIsValid(GPSINFO fix);
int Track_SetGpsTime(TIMEINFO time);
int Track_CheckOut(const char* name);
int Track_UpdateFile(const char* name);
int Track_DeleteFile(const char* name);
int Track_ReName(const char* oldName, const char* newName);
int Track_GetTrackInfo(const char* name, TRACKHEAD* head);
int Track_Detail(const char* name, TRACKHEAD* head);

// Display and replay.
int Track_LoadTrack(const char* name, int32_t mode);
int Track_GetRecordNo(const char* name);
int Track_UnloadTrack(const char* name);
int Track_GetTrack(TRACKOBJECT** list);
int Track_FreeTrackObj(void);
int Track_FreeTrackShow(void);
int Track_GetGpsReplay(GPSINFO* fix);
int Track_EndTrackReplay(void);
int Track_GetMaxTrackNum(void);
int Track_SetMaxTrackNum(int32_t number);
int Track_SetDefaultColor(int16_t current, int16_t history);
int Track_SetColorIndex(const char* name, int16_t color);
int Track_SetTrackShow(const char* name, int32_t flag);

// Track navigation.
int Track_StartTrackNavi(int32_t dir);
int Track_StopTrackNavi(void);
int Track_IsDeviation(TRACKNAVIINFO* info);
int Track_GetAllTurnInfo(void);
int Track_GetTurnInfo(int32_t nearest, TRACKNAVIINFO* info);
int Track_GetTurnSound(void);
int Track_GetGoalSound(void);
int Track_GetDepartInfo(int32_t nearest, int32_t distance, int32_t remaining);
int16_t Track_GetAngleDir(int32_t nearest);

namespace kqnav::track {

// Path of a track name: "<m_pcTrackPath><name>" when the name holds ".dat", else with ".dat"
// added. False for a null or empty name, one of 200 bytes or more, one holding a separator or
// "..", and a path over 259 bytes.
bool TrackPath(const char* name, char out[KQ_MAX_PATH]);
// Checks the file of a track name (an older layout is converted first) and reads it whole: true
// when it is a sound track file (length, fix count and check code agree).
bool ReadChecked(const char* name, char path[KQ_MAX_PATH], std::vector<unsigned char>* bytes);
// True when the file image carries the version text at offset 4.
bool HasVersion(const std::vector<unsigned char>& bytes, const char* version);
// Temporary of a track file ("<path>..tmp"), and the replacement of a file in the track folder
// through it (kq/user_file.h); the length of the regular file under a path, or -1.
std::string TrackTemporary(const char* path);
bool ReplaceTrackFile(const char* path, const void* data, std::size_t size);
long long SizeOf(const char* path);
// Replaces the head of a sound file image and writes it back with a fresh check code.
bool RewriteHead(const char* path, std::vector<unsigned char>* bytes, const TRACKHEAD& head);

// State the modules share.
struct Recorder {
  MAPPOINT* curTrack;     // m_pstCurTrack, 2000 points
  int32_t curCount;       // m_iCurTrack
  MAPPOINT* histTrack;    // m_pstHistTrack, 2000 points or null
  int16_t colorIndex;     // m_siColorIndex
  int16_t hisColorIndex;  // m_siHisColorIndex
};
Recorder& Rec();

// Display state read by navigation.
TRACKSHOW* ShowSlots();
int32_t CurrentSlot();
// Shown slots named `oldName` take `newName`.
void RenameSlots(const char* oldName, const char* newName);
void SetSlotColor(const char* name, int16_t color);
// Resets of the start-up.
void ResetDisplay();
void ResetNavigation(int32_t validDistance);
void QuitDisplay();
void QuitNavigation();

}  // namespace kqnav::track
