// Address file records and images.
#include <cstring>

#include "often_format.h"

namespace kqnav::often {

// Indexed by class number, so the order must stay as it is: entry 7 is the history class,
// kHistory. The longest name, OFTEN_ENTERTAINMENT, has 19 characters and just fits the 20-byte
// name field with its terminator.
const char* const kClassNames[kClasses] = {"OFTEN_HOME",          "OFTEN_COMPANY", "OFTEN_SIGHT",
                                           "OFTEN_FRIEND",        "OFTEN_CLIENT",  "OFTEN_NONE",
                                           "OFTEN_ENTERTAINMENT", "OFTEN_HISTORY"};

namespace {

// Copies a field text up to its terminator or the end of the field, terminated in `dst`.
void TextIn(char* dst, std::size_t dstSize, const unsigned char* src, std::size_t srcSize) {
  // The scan stops at the field size, so a field filled to its last byte without a terminator is
  // not read past its end.
  std::size_t n = 0;
  while (n < srcSize && src[n] != 0) ++n;
  // Leaves room for the terminator. A 200-byte name copy without one, read into the 200-byte
  // nameCopy, keeps 199 bytes.
  if (n >= dstSize) n = dstSize - 1;
  std::memcpy(dst, src, n);
  std::memset(dst + n, 0, dstSize - n);
}
void TextOut(unsigned char* dst, std::size_t size, const char* src, std::size_t srcSize) {
  // Writes no terminator itself. It relies on EncodeRecord having zeroed the record, and keeps at
  // most size - 1 bytes so that the last byte of the field stays zero.
  std::size_t n = 0;
  while (n < srcSize && src[n] != 0) ++n;
  if (n >= size) n = size - 1;
  std::memcpy(dst, src, n);
}

}  // namespace

uint32_t CheckCode(const unsigned char* p, std::size_t n) {
  uint32_t sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += p[i];
  return sum;
}

// The numbers take bytes 0 to 19, lowest byte first, and the texts follow at their fixed offsets.
// The casts to unsigned keep the bit pattern, so negative values come back unchanged from
// DecodeRecord.
void EncodeRecord(const Favorite& f, unsigned char out[kRecordSize]) {
  std::memset(out, 0, kRecordSize);
  le::Put32(out, static_cast<uint32_t>(f.poi.lLon));
  le::Put32(out + 4, static_cast<uint32_t>(f.poi.lLat));
  le::Put16(out + 8, static_cast<uint16_t>(f.poi.nPOIType));
  le::Put16(out + 10, static_cast<uint16_t>(f.poi.nRoadNo));
  le::Put32(out + 12, static_cast<uint32_t>(f.poi.lDistance));
  le::Put32(out + 16, static_cast<uint32_t>(f.poi.lAdminCode));
  TextOut(out + kRecOffName, kRecNameSize, f.poi.szName, sizeof f.poi.szName);
  TextOut(out + kRecOffAddr, kRecAddrSize, f.poi.szAddr, sizeof f.poi.szAddr);
  TextOut(out + kRecOffTel, kRecTelSize, f.poi.szTel, sizeof f.poi.szTel);
  TextOut(out + kRecOffTown, kRecTownSize, f.poi.szTown, sizeof f.poi.szTown);
  TextOut(out + kRecOffNameCopy, kRecNameCopySize, f.nameCopy, sizeof f.nameCopy);
  le::Put16(out + kRecOffReserved, static_cast<uint16_t>(f.reserved));
}

void DecodeRecord(const unsigned char in[kRecordSize], Favorite* f) {
  // Clears whatever the record does not supply, so equal records decode to equal favourites.
  std::memset(f, 0, sizeof *f);
  f->poi.lLon = le::Get32(in);
  f->poi.lLat = le::Get32(in + 4);
  f->poi.nPOIType = le::Get16(in + 8);
  f->poi.nRoadNo = le::Get16(in + 10);
  f->poi.lDistance = le::Get32(in + 12);
  f->poi.lAdminCode = le::Get32(in + 16);
  TextIn(f->poi.szName, sizeof f->poi.szName, in + kRecOffName, kRecNameSize);
  TextIn(f->poi.szAddr, sizeof f->poi.szAddr, in + kRecOffAddr, kRecAddrSize);
  TextIn(f->poi.szTel, sizeof f->poi.szTel, in + kRecOffTel, kRecTelSize);
  TextIn(f->poi.szTown, sizeof f->poi.szTown, in + kRecOffTown, kRecTownSize);
  TextIn(f->nameCopy, sizeof f->nameCopy, in + kRecOffNameCopy, kRecNameCopySize);
  f->reserved = le::Get16(in + kRecOffReserved);
}

// The list must not be longer than the capacity, since the slot index has one entry per capacity
// place.
std::vector<unsigned char> ClassImage(int cls, int capacity,
                                      const std::vector<Favorite>& newestFirst) {
  const std::size_t n = newestFirst.size();
  // With capacity 50 and two favourites the body is 134 + 100 + 1184 = 1418 bytes, and the file is
  // 1422 with the check code. Without favourites only the head remains, and it still carries the
  // capacity.
  const std::size_t body =
      n == 0 ? kHeadSize : kOffSlots + 2 * static_cast<std::size_t>(capacity) + kRecordSize * n;
  std::vector<unsigned char> b(body + 4, 0);
  std::memcpy(&b[kOffVersion], kVersion, sizeof kVersion);
  le::Put32(&b[kOffCapacity], static_cast<uint32_t>(capacity));
  le::Put32(&b[kOffOne], 1);
  if (n > 0) {
    // Copies at most 19 bytes into the zeroed buffer, so the name stays terminated.
    std::strncpy(reinterpret_cast<char*>(&b[kOffClassName]), kClassNames[cls], kClassNameSize - 1);
    le::Put16(&b[kOffCount], static_cast<uint16_t>(n));
    for (int k = 0; k < capacity; ++k)
      le::Put16(&b[kOffSlots + 2 * static_cast<std::size_t>(k)], static_cast<uint16_t>(k));
    unsigned char* slots = &b[kOffSlots + 2 * static_cast<std::size_t>(capacity)];
    // List index p (0 = newest) is position n-1-p, kept in slot n-1-p.
    for (std::size_t p = 0; p < n; ++p)
      EncodeRecord(newestFirst[p], slots + kRecordSize * (n - 1 - p));
  }
  // Must come last: the sum covers every byte before the code itself, so a later change to the
  // body would make it disagree.
  le::Put32(&b[body], CheckCode(b.data(), body));
  return b;
}

}  // namespace kqnav::often
