// Favourite address files written byte by byte from their layout.
#include <cstdio>
#include <cstring>
#include <string>

#include "favorite_fixture.h"

namespace kqnav::udfx {
namespace {

using namespace kqnav::often;

// Starts the image as zeros, so bytes not set here stay 0. The version is copied with its
// terminator.
Bytes FavHead(const char* version, int capacity) {
  Bytes b(kHeadSize, 0);
  std::memcpy(&b[kOffVersion], version, std::strlen(version) + 1);
  le::Put32(&b[kOffCapacity], static_cast<uint32_t>(capacity));
  le::Put32(&b[kOffOne], 1);
  return b;
}

// Grows the image to where the slot index or the records begin, so it has to run after FavHead and
// before both. The new bytes are zero, which leaves the class name terminated even when strncpy
// fills its limit.
void ClassHead(Bytes* b, int cls, int count) {
  b->resize(kOffSlots, 0);
  std::strncpy(reinterpret_cast<char*>(&(*b)[kOffClassName]), kClassNames[cls], kClassNameSize - 1);
  le::Put16(&(*b)[kOffCount], static_cast<uint16_t>(count));
}

// Slot index of `capacity` entries: the given slots, then the free ones in order.
void SlotIndex(Bytes* b, int capacity, const std::vector<int16_t>& slots) {
  std::vector<bool> used(static_cast<std::size_t>(capacity), false);
  std::vector<int16_t> all(slots);
  for (int16_t s : slots) {
    // A slot outside the capacity still goes into the index but must not be used to address the
    // flags.
    if (s >= 0 && s < capacity) used[static_cast<std::size_t>(s)] = true;
  }
  for (int s = 0; s < capacity; ++s) {
    if (!used[static_cast<std::size_t>(s)]) all.push_back(static_cast<int16_t>(s));
  }
  // Exactly `capacity` entries are written. Duplicate or out-of-range slots make the list longer
  // than that, and the surplus free slots at its end are dropped: capacity 4 with {1, 1} gives 1,
  // 1, 0, 2.
  for (int k = 0; k < capacity; ++k) {
    unsigned char e[2];
    le::Put16(e, static_cast<uint16_t>(all[static_cast<std::size_t>(k)]));
    b->insert(b->end(), e, e + 2);
  }
}

// Records lie by slot, not by age, counted from the current end of the image, so the index must
// already be in place. `slots` needs a non-negative entry for every favourite.
void Records(Bytes* b, const std::vector<Favorite>& favs, const std::vector<int16_t>& slots) {
  const std::size_t first = b->size();
  for (std::size_t k = 0; k < favs.size(); ++k) {
    const std::size_t off = first + kRecordSize * static_cast<std::size_t>(slots[k]);
    // The image grows as far as the highest slot used; slots skipped on the way stay zero. With
    // {4, 0, 2} the first record already makes room for five.
    if (b->size() < off + kRecordSize) b->resize(off + kRecordSize, 0);
    EncodeRecord(favs[k], &(*b)[off]);
  }
}

}  // namespace

Favorite Place(int cls, int32_t lon, int32_t lat, const std::string& name, int kind) {
  Favorite f{};
  f.poi.lLon = lon;
  f.poi.lLat = lat;
  // The class goes into the high byte and the kind into the low one: class 2 with kind 0 gives
  // 0x0200.
  f.poi.nPOIType = static_cast<int16_t>(cls << 8 | (kind & 0xFF));
  f.poi.lAdminCode = 110108;
  std::snprintf(f.poi.szName, sizeof f.poi.szName, "%s", name.c_str());
  std::snprintf(f.poi.szAddr, sizeof f.poi.szAddr, "%s street", name.c_str());
  std::snprintf(f.poi.szTel, sizeof f.poi.szTel, "010-%d", lat % 10000);
  std::snprintf(f.poi.szTown, sizeof f.poi.szTown, "town");
  std::snprintf(f.nameCopy, sizeof f.nameCopy, "%s", name.c_str());
  return f;
}

Bytes FavoriteFile(int cls, int capacity, const std::vector<Favorite>& oldestFirst,
                   const std::vector<int16_t>& slots) {
  Bytes b = FavHead(kVersion, capacity);
  // An empty list gets neither class head nor index, just the head and the check code.
  if (!oldestFirst.empty()) {
    std::vector<int16_t> s(slots);
    // Favourites beyond the given slots take the slot of their own position: slots {3} with three
    // favourites gives 3, 1, 2.
    for (std::size_t k = s.size(); k < oldestFirst.size(); ++k)
      s.push_back(static_cast<int16_t>(k));
    ClassHead(&b, cls, static_cast<int>(oldestFirst.size()));
    SlotIndex(&b, capacity, s);
    Records(&b, oldestFirst, s);
  }
  // Room for the check code. Reseal overwrites the last four bytes, which would otherwise belong
  // to a record.
  b.resize(b.size() + 4, 0);
  return Reseal(b);
}

Bytes OldFavoriteFile(const char* version, int cls, int capacity,
                      const std::vector<Favorite>& oldestFirst, int count) {
  Bytes b = FavHead(version, capacity);
  // A `count` of 0 or more is stored as it is, so the head can be made to disagree with the
  // records that follow.
  ClassHead(&b, cls, count < 0 ? static_cast<int>(oldestFirst.size()) : count);
  std::vector<int16_t> s;
  for (std::size_t k = 0; k < oldestFirst.size(); ++k) s.push_back(static_cast<int16_t>(k));
  if (capacity != 0) SlotIndex(&b, capacity, s);
  Records(&b, oldestFirst, s);
  return b;
}

Bytes OldEmptyFavoriteFile(const char* version) { return FavHead(version, 0); }

// `user` must end in a separator, as none is added.
std::string AddressFile(const std::string& user, int cls) {
  return user + "address/address" + std::to_string(cls) + ".addr";
}
std::string AddressBackup(const std::string& user, int cls) {
  return user + "address/backup/address" + std::to_string(cls) + ".addr";
}

}  // namespace kqnav::udfx
