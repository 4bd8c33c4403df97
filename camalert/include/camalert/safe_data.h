// Camera database "safedata.pat": opening and closing, sheet codes and
// numbers, sheet lists around a position, the geometric tests of the search
// and the distance function.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "camalert/records.h"

// Database state (one database per process).
extern char* m_gDataDir;
extern FILE* m_gDataFile;
extern char g_szQWEVersion[16];
extern int m_gTuFuNO;  // sheet read last, -1 for none

// Whether a position lies on the globe: longitude within 180 and latitude
// within 90 degrees either way (microdegrees). Positions come from outside
// unchecked; the search refuses others before any arithmetic on them.
bool SafePositionValid(int lon, int lat);

// Rhumb-line distance in whole metres (pi/4 taken as 0.785398).
int Safe_Global_Dist(int lon1, int lat1, int lon2, int lat2);

// Record scrambler for one camera record (direction 0 scrambles).
void QW_Encrypt_Code(uint8_t* buf, int len, int direction);

int QEV_Initialize(const char* dir);
int Initialize(const char* dir);
int QEV_Final();
int FinalRelease();
int QEV_GetEVersion(char* v1, char* v2);
int QWGetEVersion(char* v1, char* v2);

// Sheet code "%c%02dF%03d%03d" of a position into buf (at least 11 bytes).
void SafeGetPicString(int lon, int lat, char* buf);
int SafeGetPicFromNum(char letter, int zone, int row, int col);
int SafeGetIisIdxOff(const char* code);  // -1 for a malformed code
int GetOneSafeDataOffset(int lon, int lat);
// Sheet list of a search (1..4 entries; none for a position off the globe);
// out holds at least 4 ints.
int GetSafeDataOffset(int lon, int lat, int bearing, int out[4]);
// Ring of 8n sheets at distance n; returns 0 when n < 1 or out is too small.
int SafeGetAroundOffset(int lon, int lat, int n, int* out, int outCapacity);

int SafePartlyPtNoInDistance(int plon, int plat, int lon, int lat, int r);
int IsInQianFang(int lon, int lat, int g, int plon, int plat);
int IsInRoadWidth(int lon, int lat, int g, int plon, int plat, int angle);

namespace camalert {

// Offset and record count of sheet n, false when the sheet has no data or
// its index words do not describe records inside the file.
bool SheetRange(int n, int32_t* start, int32_t* count);
// Holds sheet n in memory (the last sixteen sheets read stay there, each
// unscrambled and gridded once); false when it has no records.
bool LoadSheet(int n);
// Appends to out, in file order, the records of sheet n that pass the box
// test of radius r around (lon, lat). False when the sheet has no records.
bool SheetBoxRecords(int n, int lon, int lat, int r, std::vector<SafeData>* out);
// The shared core of the ahead and road-width tests: the compass bearing m
// from the point back to the position and their distance. False when the
// point lies at the position (no bearing; both tests then answer 1).
bool PointBearing(int lon, int lat, int plon, int plat, int* m, int* dist);
int AheadOfBearing(int g, int m);
int WithinRoadWidth(int g, int m, int dist);
// Releases the file, the path copy and the sheets held.
void CloseDatabase();

}  // namespace camalert
