// Track file layout ("V 2.00", and the older "V 1.00" read only to be converted), shared by the
// recorder, the readers and the fixture writer.
#pragma once
#include <cstddef>
#include <cstdint>

#include "gps_record.h"

// Track file: FILEHEAD, TRACKHEAD, n TRACKFIX records, 4-byte byte-sum check code.
constexpr std::size_t kTrackOffHead = 112;  // TRACKHEAD
constexpr std::size_t kTrackHeadSize = 260;
constexpr std::size_t kTrackOffFix = 372;  // first TRACKFIX
constexpr std::size_t kTrackFixSize = 64;
constexpr int32_t kTrackMaxFix = 2000;  // fixes per file and points per track in memory
constexpr std::size_t kTrackMinFileSize = kTrackOffFix + 4;
constexpr std::size_t kTrackMaxFileSize = kTrackOffFix + kTrackFixSize * kTrackMaxFix + 4;
constexpr char kTrackVersion[] = "V 2.00";

// TRACKHEAD field offsets (within the head).
constexpr std::size_t kHeadOffName = 0;  // char[200], GBK, terminated
constexpr std::size_t kHeadNameSize = 200;
constexpr std::size_t kHeadOffStart = 200;  // char[14] "yymmddhhmmss"
constexpr std::size_t kHeadOffEnd = 214;    // char[14]
constexpr std::size_t kHeadTimeSize = 14;
constexpr std::size_t kHeadOffStartLon = 228;  // i32 each
constexpr std::size_t kHeadOffStartLat = 232;
constexpr std::size_t kHeadOffEndLon = 236;
constexpr std::size_t kHeadOffEndLat = 240;
constexpr std::size_t kHeadOffColor = 244;     // i16
constexpr std::size_t kHeadOffShow = 246;      // i16, 1 shown, 0 hidden
constexpr std::size_t kHeadOffPointNum = 248;  // i32, 0..2000
// 252: 8 reserved zero bytes.

// Older layout: head, then name, times, colour, one unused i16, count, records; no check code.
constexpr char kTrackOldVersion[] = "V 1.00";
constexpr std::size_t kOldOffName = 112;
constexpr std::size_t kOldOffStart = 312;
constexpr std::size_t kOldOffEnd = 326;
constexpr std::size_t kOldOffColor = 340;
constexpr std::size_t kOldOffCount = 344;
constexpr std::size_t kOldOffFix = 348;

struct TRACKHEAD {
  char szName[kHeadNameSize];
  char szStartTime[kHeadTimeSize];
  char szEndTime[kHeadTimeSize];
  int32_t lStartLon;
  int32_t lStartLat;
  int32_t lEndLon;
  int32_t lEndLat;
  int16_t siColorIndex;
  int16_t siShow;
  int32_t lPointNum;
  uint8_t reserved[8];
};
static_assert(sizeof(TRACKHEAD) == kTrackHeadSize, "track head is 260 bytes");

// One accepted fix: the GPS part of the sample and the two integers that came with it.
struct TRACKFIX {
  GPSINFO Gps;
  int32_t lExtra1;
  int32_t lExtra2;
};

namespace kqnav::track {

void EncodeHead(const TRACKHEAD& h, unsigned char out[kTrackHeadSize]);
void DecodeHead(const unsigned char in[kTrackHeadSize], TRACKHEAD* h);
void EncodeFix(const TRACKFIX& f, unsigned char out[kTrackFixSize]);
void DecodeFix(const unsigned char in[kTrackFixSize], TRACKFIX* f);
// The 112-byte file head of a track or avoided-road file with that version text.
void MakeFileHead(unsigned char out[112], const char* version, int32_t word2);
// Byte sum of the buffer (32-bit wrap).
uint32_t ByteSum(const unsigned char* p, std::size_t n);
// The 14-byte time text of a fix: twelve digits yymmddhhmmss, each byte printed modulo 100.
void TimeText(const GPSINFO& g, char out[kHeadTimeSize]);

}  // namespace kqnav::track
