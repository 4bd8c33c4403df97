// Camera search for one position fix, its memory between fixes, and the
// warning sentences built from the results.
#pragma once

#include <cstdint>
#include <vector>

#include "camalert/records.h"

struct SpeedMark {
  SafeData point;
  int32_t distance;
  int32_t active;
  int32_t ahead;
};

inline constexpr int kSentenceCount = 10;
inline constexpr int kSentenceSize = 200;
inline constexpr int kSoundMarkCount = 11;

// Search state.
extern std::vector<SafeData> m_gpSafeData;            // result list
extern std::vector<MarkSafeData> m_gpAroundSafeData;  // nearby list
extern MarkSafeData m_stOldAroundSafeData;            // remembered nearest point
extern MarkSafeData m_gMSD;                           // head camera
extern int m_curKind;                                 // 1 when the head camera was passed
extern std::vector<MarkSafeData> m_gpOldSafeData;     // earlier results
extern SpeedMark m_gstmarkspeed;
extern SpeedMark m_gstpremarkspeed;
extern int prevLon;
extern int prevLat;
extern int globalCount;
extern int globalAngle;
// Sound marks: entry 0 is a header (CamXLon = speeding flag, CamYLat = class
// of a head camera just passed); entries 1..10 copy the first results.
extern SafeData m_gSoundMark[kSoundMarkCount];
extern int g_iQWLangType;
extern int g_iQWSpeedingFlag;
// Values of the language and speeding settings (these and the user points' own).
constexpr int kLangChinese = 129;
constexpr int kLangEnglish = 130;
constexpr int kSpeedingOn = 65;
constexpr int kSpeedingOff = 66;
extern int g_iQWClientType;

int InitQWGlobalVar();
// Frees the result, nearby and earlier-result lists.
void ReleaseSearchLists();

// Compass bearing (north 0, east 90) of a course given counter-clockwise from east.
int CourseToBearing(int course);

int GetSafeInfo(int lon, int lat, int f, int s, int* nearbyCount, int mode, SafeData** result,
                MarkSafeData** nearby);

// One fix: search, sentences and sound marks. sentences holds ten buffers of
// kSentenceSize bytes (null entries are skipped). Returns the sentence count.
int QEV_SearchInDataWithString(int lon, int lat, int16_t course, double speed, int* nearbyCount,
                               int mode, char* const* sentences, SafeData** soundMarks,
                               MarkSafeData** nearby);

int QEV_SetClientType(int value);
int QWSetClientType(int value);

namespace camalert {

// Radii of a search by the speed band (integer part of the speed, km/h).
struct SearchBand {
  int a;        // box, nearby and camera result radius
  int bAhead;   // non-camera radius ahead
  int bBehind;  // non-camera radius behind
  int t;        // direction tolerance, degrees
  int f;        // forget distance of a receding earlier result
};
SearchBand BandOf(int s);

// One fix as the candidate filters see it: position, previous position,
// reverse bearing g of travel and the band.
struct FixQuery {
  int lon, lat;
  int prevLon, prevLat;
  int g;
  SearchBand band;
};

// The lists a search builds from the records around one fix, before its
// memory of earlier fixes is applied.
struct FixLists {
  std::vector<MarkSafeData> nearby;  // sorted by distance
  std::vector<SafeData> results;     // repeated places removed, sorted by distance
  std::vector<int> dists;            // distance of each result
};

void ClearFixLists(FixLists* lists);
// Files one record that passed the box test into the nearby and result lists
// by distance, direction, road width and kind. Records come in sheet-list
// order and file order within a sheet: ties keep that order.
void FileCandidate(const SafeData& rec, const FixQuery& q, FixLists* lists);
// Sorts the nearby list and the result list by distance (the search's own
// exchange sort) after dropping results whose place came earlier.
void FinishFixLists(FixLists* lists);
// The records of the sheet list around the fix (f: compass bearing of travel)
// through the box, filed and finished. False when no database is open or
// memory runs out (lists empty).
bool SearchFix(const FixQuery& q, int f, FixLists* lists);

}  // namespace camalert

// Speeding decision, sentences and sound marks for one fix's result list.
int QWMakeSentences(int lon, int lat, double speed, const SafeData* result, int count,
                    char* const* sentences);
