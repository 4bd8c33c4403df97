// Layout of the resource pack: header, id tables, info table, entry headers,
// aggregate tables of contents and the meta stream. Every number of the
// pack's own structures is little-endian. Shared by the reader and the pack
// writer tool.
#ifndef VAYLO_BIGRESOURCEPACK_H
#define VAYLO_BIGRESOURCEPACK_H

#include <stdint.h>

namespace BigPack {

// Header: 32 bytes at offset 0.
constexpr uint32_t kHeaderSize = 32;
constexpr uint32_t kHeaderFlagsAt = 6;     // one byte
constexpr uint8_t kFlagRangeTable = 0x80;  // id table is a range table
constexpr uint32_t kIdTableOffsetAt = 8;
constexpr uint32_t kIdTableCountAt = 12;
constexpr uint32_t kInfoTableOffsetAt = 16;
constexpr uint32_t kEntryCountAt = 20;

// Id table: signed 32-bit indexes in ascending order (sorted list), or
// records of first index (32), number (16), entry of the first (16).
constexpr uint32_t kIndexRecordSize = 4;
constexpr uint32_t kRangeRecordSize = 8;
// Info table: entries + 1 records of mime key (32) and file offset (32).
constexpr uint32_t kInfoRecordSize = 8;

// Entry and member header: header size (16, itself included), flags (8), one byte.
constexpr uint32_t kEntryHeaderMin = 4;
constexpr uint8_t kEntryCompressed = 0x80;
// Compressed data starts with the unpacked and the packed size (32 each).
constexpr uint32_t kCompressedSizesSize = 8;
// Deflate cannot expand a byte to more than about 1032; anything claiming
// more is damaged.
constexpr uint64_t kMaxInflateRatio = 1032;

// Aggregate table of contents: flags (16), count (16), [first id (16)],
// records of [id (16)] and offset (16 or 32), end offset (32), [mime keys].
constexpr uint16_t kTocConsecutiveIds = 0x8000;
constexpr uint16_t kTocOffsets32 = 0x4000;
constexpr uint16_t kTocMimeKeys = 0x2000;

// Pack handle of the meta stream (aliases, locales, aggregate ids).
constexpr uint32_t kMetaHandle = 260;

// ResourceHandle fields.
constexpr uint32_t kHandleNameKey = 0x80000000u;
constexpr uint32_t kHandleNoPack = 0x40000000u;
constexpr uint32_t kHandleMember = 0x20000000u;
constexpr uint32_t kCurrentLocale = 0xFF;  // byte 2 of a member of the locale aggregate
constexpr uint32_t kKindText = 1;
constexpr uint32_t kKindMeta = 6;
inline uint32_t HandleIndex(uint32_t handle) { return handle & 0x7FFF; }
inline uint32_t HandleKind(uint32_t handle) { return (handle >> 24) & 0x1F; }
inline uint32_t HandleByte2(uint32_t handle) { return (handle >> 16) & 0xFF; }

}  // namespace BigPack

#endif  // VAYLO_BIGRESOURCEPACK_H
