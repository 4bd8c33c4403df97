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
extern std::vector<SafeData> m_gpSafeData;              // result list
extern std::vector<MarkSafeData> m_gpAroundSafeData;    // nearby list
extern MarkSafeData m_stOldAroundSafeData;              // remembered nearest point
extern MarkSafeData m_gMSD;                             // head camera
extern int m_curKind;                                   // 1 when the head camera was passed
extern std::vector<MarkSafeData> m_gpOldSafeData;       // earlier results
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
extern int g_iQWClientType;

int InitQWGlobalVar();
// Frees the result, nearby and earlier-result lists.
void ReleaseSearchLists();

// Compass bearing (north 0, east 90) of a course given counter-clockwise from east.
int CourseToBearing(int course);

int GetSafeInfo(int lon, int lat, int f, int s, int* nearbyCount, int mode,
                SafeData** result, MarkSafeData** nearby);

// One fix: search, sentences and sound marks. sentences holds ten buffers of
// kSentenceSize bytes (null entries are skipped). Returns the sentence count.
int QEV_SearchInDataWithString(int lon, int lat, int16_t course, double speed,
                               int* nearbyCount, int mode, char* const* sentences,
                               SafeData** soundMarks, MarkSafeData** nearby);

int QEV_SetClientType(int value);
int QWSetClientType(int value);

// Speeding decision, sentences and sound marks for one fix's result list.
int QWMakeSentences(int lon, int lat, double speed, const SafeData* result, int count,
                    char* const* sentences);
