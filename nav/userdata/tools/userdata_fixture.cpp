/*
 * Builds track and avoided-road files as byte images in memory and moves such images to and from
 * disk. Line makes a run of fixes through Fix, and the file builders size a zeroed buffer, write
 * the head and then encode the records at fixed offsets. In the layouts with a check code, the
 * code fills the last four bytes and sums everything before them, so it has to be written last.
 * The damage helpers take an image by value and return the changed copy: FlipBit leaves the old
 * code standing, while Resealed computes it anew so that the changed value itself gets examined.
 */
#include "userdata_fixture.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "le_codec.h"

namespace kqnav::udfx {

GPSINFO Fix(int32_t lon, int32_t lat, const uint8_t t[6]) {
  GPSINFO g{};
  g.lLon = lon;
  g.lLat = lat;
  g.cStatus = 'A';
  g.cYear = t[0];
  g.cMonth = t[1];
  g.cDay = t[2];
  g.cHour = t[3];
  g.cMinute = t[4];
  g.cSecond = t[5];
  g.cSatelliteNum = 7;
  g.dSpeed = 36.0;
  g.dAzimuth = 90.0;
  return g;
}

std::vector<TRACKFIX> Line(int n, int32_t lon, int32_t lat, int32_t dLon, int32_t dLat) {
  std::vector<TRACKFIX> out;
  for (int i = 0; i < n; ++i) {
    // Seconds counted from 08:30:00, so fix 0 is at 08:30:05 and fix 55, with s = 60, at 08:31:00.
    const int s = 5 + i;
    const uint8_t t[6] = {10,
                          7,
                          14,
                          static_cast<uint8_t>(8 + s / 3600 % 16),
                          static_cast<uint8_t>(30 + s / 60 % 30),
                          static_cast<uint8_t>(s % 60)};
    // The trailing i and -i differ from fix to fix, so swapped or lost extra values show up.
    out.push_back(TRACKFIX{Fix(lon + dLon * i, lat + dLat * i, t), i, -i});
  }
  return out;
}

std::vector<TRACKFIX> BenchDrive(int n) {
  std::vector<TRACKFIX> fixes = Line(n, 116300000, 39900000, 400, 300);
  for (int i = 0; i < n; ++i) {
    // The jitter is computed from i, so repeated runs get the same drive. It stays within -11 to
    // 11: i = 1 gives 14 - 11 = 3, i = 2 gives 5 - 11 = -6.
    fixes[i].Gps.lLon += (i * 37) % 23 - 11;
    fixes[i].Gps.dSpeed = 50.0 + (i % 40);
    fixes[i].Gps.dAzimuth = 53.0 + (i % 7);
  }
  return fixes;
}

Bytes TrackFile(TRACKHEAD head, const std::vector<TRACKFIX>& fixes) {
  Bytes b(kTrackOffFix + kTrackFixSize * fixes.size() + 4);
  track::MakeFileHead(b.data(), kTrackVersion, 1);
  // Set on the by-value copy before encoding, since the loader's check compares this count with
  // the file length.
  head.lPointNum = static_cast<int32_t>(fixes.size());
  track::EncodeHead(head, b.data() + kTrackOffHead);
  for (std::size_t i = 0; i < fixes.size(); ++i)
    track::EncodeFix(fixes[i], b.data() + kTrackOffFix + kTrackFixSize * i);
  return Reseal(b);
}

Bytes OldTrackFile(const char* name, const char* start, const char* end, int16_t color,
                   const std::vector<TRACKFIX>& fixes) {
  Bytes b(kOldOffFix + kTrackFixSize * fixes.size());
  track::MakeFileHead(b.data(), kTrackOldVersion, 1);
  // The texts are copied without terminator; the zeroed buffer supplies it as long as each text is
  // shorter than its field.
  std::memcpy(b.data() + kOldOffName, name, std::strlen(name));
  std::memcpy(b.data() + kOldOffStart, start, std::strlen(start));
  std::memcpy(b.data() + kOldOffEnd, end, std::strlen(end));
  EncodeI16(b.data() + kOldOffColor, color);
  // A nonzero value beside the colour. Track_UpdateFile does not decode it and sets siShow to 0 in
  // the converted head.
  EncodeI16(b.data() + kOldOffColor + 2, 7);
  EncodeI32(b.data() + kOldOffCount, static_cast<int32_t>(fixes.size()));
  for (std::size_t i = 0; i < fixes.size(); ++i)
    track::EncodeFix(fixes[i], b.data() + kOldOffFix + kTrackFixSize * i);
  return b;
}

Bytes AvoidFile(const std::vector<AVOIDINFO>& records, bool current) {
  // The older version has no check code, so its image is four bytes shorter.
  Bytes b(kAvoidOffRecords + kAvoidRecordSize * records.size() + (current ? 4 : 0));
  track::MakeFileHead(b.data(), current ? kAvoidVersion : "V 1.00", 1);
  EncodeI32(b.data() + kAvoidOffCount, static_cast<int32_t>(records.size()));
  for (std::size_t i = 0; i < records.size(); ++i)
    avoid::EncodeRecord(records[i], b.data() + kAvoidOffRecords + kAvoidRecordSize * i);
  if (current) EncodeU32(b.data() + b.size() - 4, track::ByteSum(b.data(), b.size() - 4));
  return b;
}

AVOIDINFO Road(int32_t link, int32_t kind, const char* name) {
  AVOIDINFO a{};
  // Mesh, ids and position all follow from the link, so different links give different records;
  // link 9 lies in mesh 595002.
  a.lMeshNo = 595000 + link % 7;
  a.lRoadID = link;
  a.lChinaRoadID = link;
  a.lRoadType = 2;
  a.lLon = 116000000 + link;
  a.lLat = 40000000 + link;
  a.lAvdType = kind;
  std::strncpy(a.szRoadName, name, sizeof a.szRoadName - 1);
  return a;
}

// Bits count from the lowest bit of byte 0: bit 35 is mask 0x08 in byte 4. A bit past the end
// changes nothing.
Bytes FlipBit(Bytes b, std::size_t bit) {
  if (bit / 8 < b.size()) b[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
  return b;
}

Bytes Reseal(Bytes b) {
  if (b.size() < 4) return b;
  EncodeU32(b.data() + b.size() - 4, track::ByteSum(b.data(), b.size() - 4));
  return b;
}

// A value that does not fit inside the image is skipped, but the code is still renewed. An offset
// within the last four bytes has no lasting effect there, because Reseal writes over them.
Bytes Resealed(Bytes b, std::size_t offset, int32_t value) {
  if (offset + 4 <= b.size()) EncodeI32(b.data() + offset, value);
  return Reseal(std::move(b));
}

bool Write(const std::string& path, const Bytes& b) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  return static_cast<bool>(f);
}

// A file that cannot be opened gives an empty result, the same as an empty file.
Bytes ReadBack(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace kqnav::udfx
