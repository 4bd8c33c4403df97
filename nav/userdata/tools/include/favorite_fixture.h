// Fixture writers of the favourite address files: every layout, damaged variants and backups.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "often_format.h"
#include "userdata_fixture.h"

namespace kqnav::udfx {

using kqnav::often::Favorite;

// A favourite of class `cls` with type low byte `kind`, its texts made from the name.
Favorite Place(int cls, int32_t lon, int32_t lat, const std::string& name, int kind = 0);

// "V 3.00" file with slot index and check code; position k (oldest first) in slot slots[k], or in
// slot k when no slots are given. A list without favourites gives the 116-byte empty file.
Bytes FavoriteFile(int cls, int capacity, const std::vector<Favorite>& oldestFirst,
                   const std::vector<int16_t>& slots = {});
// Older file without check code: "V 1.00" or "V 2.00", with slot index when `capacity` is not 0,
// else the records back to back from the class head; `count` is stored as nCount (-1: the number
// of favourites).
Bytes OldFavoriteFile(const char* version, int cls, int capacity,
                      const std::vector<Favorite>& oldestFirst, int count = -1);
// 112-byte head of an older version, without anything after it.
Bytes OldEmptyFavoriteFile(const char* version);

// "<user>address/address<cls>.addr" and "<user>address/backup/address<cls>.addr".
std::string AddressFile(const std::string& user, int cls);
std::string AddressBackup(const std::string& user, int cls);

}  // namespace kqnav::udfx
