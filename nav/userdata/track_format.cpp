// Field codecs of the track and avoided-road files.
#include <cstdio>
#include <cstring>

#include "avoid_format.h"
#include "le_codec.h"
#include "track_format.h"

namespace kqnav::track {
namespace {

// Converts track heads, GPS fixes and avoided-road entries between structs and fixed-size byte
// records, field by field at set offsets, so the stored layout does not depend on struct padding.
// A decoder reads back the offsets its encoder writes, so a layout change must be made in both.
// MakeFileHead, ByteSum and TimeText supply the file head, the additive check sum and the time
// stamps that Track_Save puts into a track file. Doubles travel as two 32-bit words, low word
// first.
void EncodeF64(unsigned char* p, double v) {
  uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  EncodeU32(p, static_cast<uint32_t>(u));
  EncodeU32(p + 4, static_cast<uint32_t>(u >> 32));
}
double DecodeF64(const unsigned char* p) {
  const uint64_t u = DecodeU32(p) | static_cast<uint64_t>(DecodeU32(p + 4)) << 32;
  double v;
  std::memcpy(&v, &u, sizeof v);
  return v;
}

}  // namespace

void EncodeHead(const TRACKHEAD& h, unsigned char out[kTrackHeadSize]) {
  // Clearing first gives the bytes that no field covers a fixed value, which matters because the
  // file's check code sums the whole head.
  std::memset(out, 0, kTrackHeadSize);
  std::memcpy(out + kHeadOffName, h.szName, kHeadNameSize);
  std::memcpy(out + kHeadOffStart, h.szStartTime, kHeadTimeSize);
  std::memcpy(out + kHeadOffEnd, h.szEndTime, kHeadTimeSize);
  EncodeI32(out + kHeadOffStartLon, h.lStartLon);
  EncodeI32(out + kHeadOffStartLat, h.lStartLat);
  EncodeI32(out + kHeadOffEndLon, h.lEndLon);
  EncodeI32(out + kHeadOffEndLat, h.lEndLat);
  EncodeI16(out + kHeadOffColor, h.siColorIndex);
  EncodeI16(out + kHeadOffShow, h.siShow);
  EncodeI32(out + kHeadOffPointNum, h.lPointNum);
  // The reserved bytes directly follow the four-byte point count and are carried through
  // unchanged, so encoding a decoded head again keeps them.
  std::memcpy(out + kHeadOffPointNum + 4, h.reserved, sizeof h.reserved);
}

void DecodeHead(const unsigned char in[kTrackHeadSize], TRACKHEAD* h) {
  std::memcpy(h->szName, in + kHeadOffName, kHeadNameSize);
  std::memcpy(h->szStartTime, in + kHeadOffStart, kHeadTimeSize);
  std::memcpy(h->szEndTime, in + kHeadOffEnd, kHeadTimeSize);
  // Texts from a file end inside their fields.
  h->szName[kHeadNameSize - 1] = '\0';
  h->szStartTime[kHeadTimeSize - 1] = '\0';
  h->szEndTime[kHeadTimeSize - 1] = '\0';
  h->lStartLon = DecodeI32(in + kHeadOffStartLon);
  h->lStartLat = DecodeI32(in + kHeadOffStartLat);
  h->lEndLon = DecodeI32(in + kHeadOffEndLon);
  h->lEndLat = DecodeI32(in + kHeadOffEndLat);
  h->siColorIndex = DecodeI16(in + kHeadOffColor);
  h->siShow = DecodeI16(in + kHeadOffShow);
  h->lPointNum = DecodeI32(in + kHeadOffPointNum);
  std::memcpy(h->reserved, in + kHeadOffPointNum + 4, sizeof h->reserved);
}

void EncodeFix(const TRACKFIX& f, unsigned char out[kTrackFixSize]) {
  std::memset(out, 0, kTrackFixSize);
  const GPSINFO& g = f.Gps;
  EncodeI32(out + 0, g.lLon);
  EncodeI32(out + 4, g.lLat);
  const uint8_t bytes[10] = {g.cStatus, g.cLongitude, g.cLatitude, g.cYear,   g.cMonth,
                             g.cDay,    g.cHour,      g.cMinute,   g.cSecond, g.cSatelliteNum};
  // Ten single bytes fill 8 to 17; bytes 18 to 23 stay zero from the memset, and the doubles start
  // at 24.
  std::memcpy(out + 8, bytes, sizeof bytes);
  EncodeF64(out + 24, g.dSpeed);
  EncodeF64(out + 32, g.dAzimuth);
  EncodeF64(out + 40, g.dHDOP);
  EncodeF64(out + 48, g.dAltitude);
  EncodeI32(out + 56, f.lExtra1);
  EncodeI32(out + 60, f.lExtra2);
}

void DecodeFix(const unsigned char in[kTrackFixSize], TRACKFIX* f) {
  GPSINFO& g = f->Gps;
  // Starts from an empty GPSINFO so that members without a place in the record do not keep values
  // from an earlier use of *f.
  g = GPSINFO{};
  g.lLon = DecodeI32(in + 0);
  g.lLat = DecodeI32(in + 4);
  g.cStatus = in[8];
  g.cLongitude = in[9];
  g.cLatitude = in[10];
  g.cYear = in[11];
  g.cMonth = in[12];
  g.cDay = in[13];
  g.cHour = in[14];
  g.cMinute = in[15];
  g.cSecond = in[16];
  g.cSatelliteNum = in[17];
  g.dSpeed = DecodeF64(in + 24);
  g.dAzimuth = DecodeF64(in + 32);
  g.dHDOP = DecodeF64(in + 40);
  g.dAltitude = DecodeF64(in + 48);
  f->lExtra1 = DecodeI32(in + 56);
  f->lExtra2 = DecodeI32(in + 60);
}

// Bytes 0 to 3 stay zero, the version text starts at byte 4 and word2 takes the last four bytes.
// The text with its terminator must fit in the 104 bytes between, so it may have at most 103
// characters.
void MakeFileHead(unsigned char out[112], const char* version, int32_t word2) {
  std::memset(out, 0, 112);
  std::memcpy(out + 4, version, std::strlen(version) + 1);
  EncodeI32(out + 108, word2);
}

// Sums modulo 2^32; bytes 1, 2 and 255 give 258. The sum of joined blocks is the sum of their
// sums, so Track_Save can add the new records' sum to the one it has kept.
uint32_t ByteSum(const unsigned char* p, std::size_t n) {
  uint32_t s = 0;
  for (std::size_t i = 0; i < n; ++i) s += p[i];
  return s;
}

void TimeText(const GPSINFO& g, char out[kHeadTimeSize]) {
  std::memset(out, 0, kHeadTimeSize);
  // The remainders hold each field to two digits, so the text is twelve characters: year 124,
  // month 3, day 5 at 09:07:00 gives 240305090700.
  std::snprintf(out, kHeadTimeSize, "%02d%02d%02d%02d%02d%02d", g.cYear % 100, g.cMonth % 100,
                g.cDay % 100, g.cHour % 100, g.cMinute % 100, g.cSecond % 100);
}

}  // namespace kqnav::track

namespace kqnav::avoid {

void EncodeRecord(const AVOIDINFO& a, unsigned char out[kAvoidRecordSize]) {
  std::memset(out, 0, kAvoidRecordSize);
  EncodeI32(out + kAvdOffMesh, a.lMeshNo);
  EncodeI32(out + kAvdOffRoad, a.lRoadID);
  EncodeI32(out + kAvdOffLink, a.lChinaRoadID);
  EncodeI32(out + kAvdOffRoadType, a.lRoadType);
  EncodeI32(out + kAvdOffLon, a.lLon);
  EncodeI32(out + kAvdOffLat, a.lLat);
  EncodeI32(out + kAvdOffKind, a.lAvdType);
  const AVOIDTIME* t[2] = {&a.lStime, &a.lEtime};
  for (int i = 0; i < 2; ++i) {
    unsigned char* p = out + (i == 0 ? kAvdOffStart : kAvdOffEnd);
    p[0] = t[i]->year;
    p[1] = t[i]->month;
    p[2] = t[i]->day;
    p[3] = t[i]->hour;
    p[4] = t[i]->minute;
    p[5] = t[i]->second;
  }
  std::memcpy(out + kAvdOffName, a.szRoadName, sizeof a.szRoadName);
}

void DecodeRecord(const unsigned char in[kAvoidRecordSize], AVOIDINFO* a) {
  a->lMeshNo = DecodeI32(in + kAvdOffMesh);
  a->lRoadID = DecodeI32(in + kAvdOffRoad);
  a->lChinaRoadID = DecodeI32(in + kAvdOffLink);
  a->lRoadType = DecodeI32(in + kAvdOffRoadType);
  a->lLon = DecodeI32(in + kAvdOffLon);
  a->lLat = DecodeI32(in + kAvdOffLat);
  a->lAvdType = DecodeI32(in + kAvdOffKind);
  AVOIDTIME* t[2] = {&a->lStime, &a->lEtime};
  for (int i = 0; i < 2; ++i) {
    const unsigned char* p = in + (i == 0 ? kAvdOffStart : kAvdOffEnd);
    *t[i] = AVOIDTIME{p[0], p[1], p[2], p[3], p[4], p[5]};
  }
  std::memcpy(a->szRoadName, in + kAvdOffName, sizeof a->szRoadName);
  // Forces a terminator into the last byte, since the stored name may fill the whole field.
  a->szRoadName[sizeof a->szRoadName - 1] = '\0';
}

}  // namespace kqnav::avoid
