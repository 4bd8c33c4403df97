// Layout of the favourite address files ("%saddress%d.addr"), shared by the store and the
// fixture writer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "poi_search.h"  // POI, the 388-byte place record of search results and favourites

namespace kqnav::often {

constexpr int kClasses = 8;
constexpr int kHistory = 7;
constexpr int kMaxCap = 500;  // classes 0..6, and the slot index length
constexpr int kHistoryDefault = 50;
constexpr int kHistoryMax = 100;
constexpr int kTotalMax = 7 * kMaxCap + kHistoryDefault;  // 3550

constexpr std::size_t kHeadSize = 112;  // FILEHEAD
constexpr std::size_t kOffVersion = 4;
constexpr std::size_t kOffCapacity = 104;   // i32
constexpr std::size_t kOffOne = 108;        // i32 1
constexpr std::size_t kOffClassName = 112;  // char[20]
constexpr std::size_t kClassNameSize = 20;
constexpr std::size_t kOffCount = 132;  // i16
constexpr std::size_t kOffSlots = 134;  // i16 per capacity entry
constexpr std::size_t kRecordSize = 592;
constexpr std::size_t kEmptySize = kHeadSize + 4;
constexpr std::size_t kMaxFileSize = 6000000;
constexpr char kVersion[] = "V 3.00";
constexpr char kVersion1[] = "V 1.00";
constexpr char kVersion2[] = "V 2.00";

// Record fields.
constexpr std::size_t kRecOffName = 20, kRecNameSize = 120;
constexpr std::size_t kRecOffAddr = 140, kRecAddrSize = 120;
constexpr std::size_t kRecOffTel = 260, kRecTelSize = 64;
constexpr std::size_t kRecOffTown = 324, kRecTownSize = 64;
constexpr std::size_t kRecOffNameCopy = 388, kRecNameCopySize = 200;
constexpr std::size_t kRecOffReserved = 588;

namespace le {
inline void Put32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
inline void Put16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
inline int32_t Get32(const unsigned char* p) {
  return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}
inline int16_t Get16(const unsigned char* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }
}  // namespace le

extern const char* const kClassNames[kClasses];

// One stored favourite.
struct Favorite {
  POI poi;                          // texts terminated within their fields
  char nameCopy[kRecNameCopySize];  // terminated
  int16_t reserved;
};

// Record bytes of a favourite, and back (texts are cut at the end of their fields).
void EncodeRecord(const Favorite& f, unsigned char out[kRecordSize]);
void DecodeRecord(const unsigned char in[kRecordSize], Favorite* f);

// "V 3.00" file of a class holding `newestFirst` (slot index 0..capacity-1, position k in
// slot k); a list without favourites gives the 116-byte empty file.
std::vector<unsigned char> ClassImage(int cls, int capacity,
                                      const std::vector<Favorite>& newestFirst);
// Sum of the bytes, modulo 2^32.
uint32_t CheckCode(const unsigned char* p, std::size_t n);

}  // namespace kqnav::often
