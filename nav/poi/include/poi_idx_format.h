// Byte layout of the keyword index file allpoi.idx beside a place file. Shared by the reader and
// our index writer.
#pragma once
#include <cstdint>

namespace kqnav::poiidx {

// FILEHEAD (112 bytes, not interpreted), i32 city record count, then the city records.
constexpr int kHeadSize = 112;
constexpr int kOffCityCount = 112;
constexpr int kOffCityRecords = 116;
constexpr int kMaxCities = 512;  // records read; later ones are ignored

// City record (16 bytes): u16 unused, i16 city key (admin code / 100), i32 keyword directory
// offset (0: no index), i32 unused, i32 initials table offset.
constexpr int kCitySize = 16;
constexpr int kCityKey = 2;
constexpr int kCityDirOff = 4;
constexpr int kCitySpellOff = 12;

// Keyword directory: one entry per index term (text unit - 1: the characters, then the words):
// i32 posting count, i32 posting list offset.
constexpr int kDirEntrySize = 8;

// Keyword posting entry: place (bits 0-23), gap mark (bit 24), position (bits 25-31). Each list is
// sorted by place, then position, and followed by one u16 next unit per entry.
constexpr uint32_t kKwPlaceMask = 0xFFFFFF;
constexpr uint32_t kKwGapBit = 1u << 24;
constexpr int kKwPosShift = 25;
constexpr int kKwMaxPos = 127;

// Initials table: 26 blocks of 27 entries of 8 bytes (entry 0 unused), i32 count and i32 offset of
// the list of letter pair (block letter, entry letter); a block's lists follow one another.
constexpr int kSpellLetters = 26;
constexpr int kSpellBlockEntries = 27;
constexpr int kSpellBlockSize = kSpellBlockEntries * 8;
constexpr int kSpellTableSize = kSpellLetters * kSpellBlockSize;

// Initials posting entry: place (bits 0-20), next letter 1..26 or 0 (bits 21-25), position of the
// pair's first letter (bits 26-31).
constexpr uint32_t kSpPlaceMask = 0x1FFFFF;
constexpr int kSpNextShift = 21;
constexpr uint32_t kSpNextMask = 0x1F;
constexpr int kSpPosShift = 26;
constexpr int kSpMaxPos = 63;

inline uint32_t KwPlace(uint32_t e) { return e & kKwPlaceMask; }
inline uint32_t KwPos(uint32_t e) { return e >> kKwPosShift; }
inline uint32_t KwEntry(uint32_t place, uint32_t pos, bool gap = false) {
  return (place & kKwPlaceMask) | (gap ? kKwGapBit : 0u) | (pos << kKwPosShift);
}
inline uint32_t SpPlace(uint32_t e) { return e & kSpPlaceMask; }
inline uint32_t SpPos(uint32_t e) { return e >> kSpPosShift; }
inline uint32_t SpEntry(uint32_t place, uint32_t next, uint32_t pos) {
  return (place & kSpPlaceMask) | ((next & kSpNextMask) << kSpNextShift) | (pos << kSpPosShift);
}

// Mark of an intersection slot that holds no entry: no valid entry has all bits set (place
// 0xFFFFFF lies beyond the 500,000 places an area may hold).
constexpr uint32_t kNoEntry = 0xFFFFFFFFu;

}  // namespace kqnav::poiidx
