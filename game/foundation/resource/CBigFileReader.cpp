/*
 * Finds resources in one big pack file and opens streams on them. Open brings the id and info
 * tables into memory; a handle is then turned into an entry index, and that into a span of bytes
 * in the file. A handle with the member bit names a piece inside an aggregate entry, whose table
 * of contents is read on demand and kept in m_toc until a different aggregate is asked for.
 * Streams handed out run over the reader's one file and its m_fileStream or m_zipStream, so a
 * stream must be used up before the next lookup that reads the file.
 */
#include "CBigFileReader.h"

#include <string.h>

#include "BigResourcePack.h"
#include "CFileMgr_Android.h"
#include "CFileUtil.h"
#include "JNILink.h"
#include "np_mem.h"

namespace {

// Built byte by byte, so neither the host's byte order nor the alignment of p matters.
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Allocation for a table read from the pack; sizes were checked against the file.
void* AllocTable(uint64_t bytes) {
  // np_malloc takes an int, so larger sizes must be stopped before the cast turns them negative.
  if (bytes == 0 || bytes > 0x7FFFFFFFu) return nullptr;
  return np_malloc(static_cast<int>(bytes));
}

}  // namespace

// ---- CAggregateResource ----

void CAggregateResource::Destroy() {
  np_free(m_mimeKeys);
  np_free(m_ids);
  np_free(m_offsets);
  np_free(m_data);
  m_mimeKeys = nullptr;
  m_ids = nullptr;
  m_offsets = nullptr;
  m_data = nullptr;
  m_count = 0;
  m_tocSize = 0;
  m_dataSize = 0;
  // GetStream opens m_stream over m_data, which has just been freed.
  m_stream.Close();
}

// Reads flags, count, an optional first id, one record per member, the end offset and optional
// mime keys, in that order. A failure leaves the object empty, and success leaves the stream just
// after the table, where Load goes on reading.
int CAggregateResource::LoadTOC(CInputStream& in, uint32_t) {
  using namespace BigPack;
  Destroy();
  uint32_t available = in.Available();
  uint16_t flags = in.ReadUInt16();
  uint16_t count = in.ReadUInt16();
  if (in.m_bError) return 0;
  bool consecutive = (flags & kTocConsecutiveIds) != 0;
  bool offsets32 = (flags & kTocOffsets32) != 0;
  bool mimeKeys = (flags & kTocMimeKeys) != 0;
  uint64_t record = (consecutive ? 0 : 2) + (offsets32 ? 4 : 2);
  // Three members with their own ids and 16-bit offsets take 4 + 0 + 3 * 4 + 4 = 20 bytes. With
  // consecutive ids and 32-bit offsets they take 4 + 2 + 3 * 4 + 4 = 22.
  uint64_t tocSize = 4 + (consecutive ? 2 : 0) + count * record + 4 + (mimeKeys ? count * 4ull : 0);
  if (tocSize > available) return 0;

  uint32_t first = consecutive ? in.ReadUInt16() : 0;
  // The extra element holds the end offset in m_offsets, and keeps the size above zero when count
  // is 0.
  m_ids = static_cast<uint32_t*>(np_malloc(static_cast<int>((count + 1) * 4)));
  m_offsets = static_cast<uint32_t*>(np_malloc(static_cast<int>((count + 1) * 4)));
  if (mimeKeys && count > 0) m_mimeKeys = static_cast<uint32_t*>(np_malloc(count * 4));
  if (m_ids == nullptr || m_offsets == nullptr ||
      (mimeKeys && count > 0 && m_mimeKeys == nullptr)) {
    Destroy();
    return 0;
  }
  for (uint32_t i = 0; i < count; ++i) {
    m_ids[i] = consecutive ? first + i : in.ReadUInt16();
    m_offsets[i] = offsets32 ? in.ReadUInt32() : in.ReadUInt16();
  }
  // The end offset is 32 bits wide whichever width the members use.
  m_offsets[count] = in.ReadUInt32();
  for (uint32_t i = 0; mimeKeys && i < count; ++i) m_mimeKeys[i] = in.ReadUInt32();
  if (in.m_bError) {
    Destroy();
    return 0;
  }
  m_count = count;
  m_tocSize = static_cast<uint32_t>(tocSize);
  m_dataSize = in.Available();
  // Members lie after the table, in order, within the bytes that follow it.
  uint64_t end = static_cast<uint64_t>(m_tocSize) + m_dataSize;
  // Later code subtracts neighbouring offsets without checking, so each pair must be in order
  // here. Equal offsets are allowed and mean an empty member.
  for (int32_t i = 0; i < m_count; ++i) {
    if (m_offsets[i] < m_tocSize || m_offsets[i] > m_offsets[i + 1] || m_offsets[i + 1] > end) {
      Destroy();
      return 0;
    }
  }
  return 1;
}

int CAggregateResource::Load(CInputStream& in, uint32_t mime) {
  if (!LoadTOC(in, mime)) return 0;
  // A table with no data after it passes LoadTOC but is refused here.
  if (m_dataSize == 0 || m_dataSize > 0x7FFFFFFFu) {
    Destroy();
    return 0;
  }
  m_data = static_cast<uint8_t*>(np_malloc(static_cast<int>(m_dataSize)));
  if (m_data == nullptr) {
    Destroy();
    return 0;
  }
  in.Read(m_data, m_dataSize);
  if (in.m_bError) {
    Destroy();
    return 0;
  }
  return 1;
}

int CAggregateResource::GetIdx(uint32_t handle) const {
  uint32_t id = BigPack::HandleIndex(handle);
  // Ids need not be sorted, and the first match wins if one occurs twice.
  for (int32_t i = 0; i < m_count; ++i)
    if (m_ids[i] == id) return i;
  return -1;
}

uint32_t CAggregateResource::GetSize(uint32_t handle) const {
  int i = GetIdx(handle);
  // The last member works too, because the end offset follows it.
  return i < 0 ? 0 : m_offsets[i + 1] - m_offsets[i];
}

uint32_t CAggregateResource::GetOffset(uint32_t handle) const {
  int i = GetIdx(handle);
  if (i < 0) return 0;
  // Stored offsets count from the start of the table, while m_data begins after it. With a 20-byte
  // table, stored offset 30 is byte 10 of m_data; when only the table was loaded, 30 is returned
  // as it stands.
  return m_data != nullptr ? m_offsets[i] - m_tocSize : m_offsets[i];
}

uint32_t CAggregateResource::GetMimeKey(uint32_t handle) const {
  int i = GetIdx(handle);
  return i < 0 || m_mimeKeys == nullptr ? 0 : m_mimeKeys[i];
}

// Works only after Load, as LoadTOC alone leaves m_data null. Every stream given out shares
// m_stream, which the next call reopens.
int CAggregateResource::GetStream(uint32_t handle, CInputStream& out) {
  uint32_t size = GetSize(handle);
  if (m_data == nullptr || size == 0) return 0;
  if (!m_stream.Open(m_data + GetOffset(handle), size)) return 0;
  return out.Open(&m_stream, size);
}

// ---- CBigFileReader ----

void CBigFileReader::Close() {
  // The streams were opened on m_pFile, so they are closed before the file goes.
  m_fileStream.Close();
  m_zipStream.Close();
  ClearAggregate();
  if (m_pFile != nullptr) {
    ICFileMgr* manager = ICFileMgr::GetInstance();
    if (manager != nullptr) {
      manager->Close(m_pFile);
    } else {
      delete m_pFile;
    }
  }
  m_pFile = nullptr;
  np_free(m_indexList);
  np_free(m_rangeTable);
  np_free(m_infoTable);
  m_indexList = nullptr;
  m_rangeTable = nullptr;
  m_infoTable = nullptr;
  m_idCount = 0;
  m_entryCount = 0;
  m_fileSize = 0;
}

int CBigFileReader::Open(const wchar_t* path) {
  using namespace BigPack;
  Close();
  if (ZEMRAJNI_DEBUG_ENABLED) {
    char text[CFileMgr_Android::kPathChars];
    CFileMgr_Android::PathToUtf8(path, text);
    ZemraDebugLog("CBigFileReader::Open...1 wcsFileName = %s", text);
  }
  ICFileMgr* manager = ICFileMgr::GetInstance();
  if (manager == nullptr || path == nullptr) return 0;
  m_pFile = manager->Open(path, ICFileMgr::FILE_READ);
  if (m_pFile == nullptr) return 0;

  CFileInputStream in;
  uint8_t header[kHeaderSize];
  if (!in.Open(m_pFile)) {
    Close();
    return 0;
  }
  // Taken as the file size, against which the tables and entries are checked from here on.
  m_fileSize = in.m_nLimit;
  in.Read(header, kHeaderSize);
  if (in.m_bError) {
    Close();
    return 0;
  }
  bool ranges = (header[kHeaderFlagsAt] & kFlagRangeTable) != 0;
  uint32_t idOffset = Le32(header + kIdTableOffsetAt);
  uint32_t idCount = Le32(header + kIdTableCountAt);
  uint32_t infoOffset = Le32(header + kInfoTableOffsetAt);
  uint32_t entries = Le32(header + kEntryCountAt);

  // With no ids both lookup tables stay null, and GetInfoIdx then answers -1 for every handle.
  if (idCount != 0) {
    uint64_t bytes =
        static_cast<uint64_t>(idCount) * (ranges ? kRangeRecordSize : kIndexRecordSize);
    // The sum is 64 bits wide, so a large offset cannot wrap round and pass.
    if (idOffset + bytes > m_fileSize) {
      Close();
      return 0;
    }
    uint8_t* table = static_cast<uint8_t*>(AllocTable(bytes));
    if (table == nullptr || !m_pFile->Seek(static_cast<int32_t>(idOffset), ICFile::FILE_SEEK_SET) ||
        m_pFile->Read(table, static_cast<uint32_t>(bytes)) != bytes) {
      np_free(table);
      Close();
      return 0;
    }
    if (ranges) {
      m_rangeTable = table;
    } else {
      // Stored little-endian; kept as host integers for the search.
      m_indexList = reinterpret_cast<int32_t*>(table);
      // Converting in place works because word i is read whole before the same four bytes are
      // overwritten.
      for (uint32_t i = 0; i < idCount; ++i)
        m_indexList[i] = static_cast<int32_t>(Le32(table + 4 * i));
    }
    m_idCount = idCount;
  }
  if (entries != 0) {
    // One record more than there are entries: its offset marks where the last entry ends.
    uint64_t bytes = (static_cast<uint64_t>(entries) + 1) * kInfoRecordSize;
    if (infoOffset + bytes > m_fileSize) {
      Close();
      return 0;
    }
    uint8_t* table = static_cast<uint8_t*>(AllocTable(bytes));
    if (table == nullptr ||
        !m_pFile->Seek(static_cast<int32_t>(infoOffset), ICFile::FILE_SEEK_SET) ||
        m_pFile->Read(table, static_cast<uint32_t>(bytes)) != bytes) {
      np_free(table);
      Close();
      return 0;
    }
    m_infoTable = reinterpret_cast<uint32_t*>(table);
    // Each record is two words, the mime key at 2 * i and the start offset at 2 * i + 1.
    for (uint64_t i = 0; i < 2 * (static_cast<uint64_t>(entries) + 1); ++i)
      m_infoTable[i] = Le32(table + 4 * i);
    m_entryCount = entries;
  }
  return 1;
}

void CBigFileReader::SetLocaleIdTable(const uint32_t* table, uint32_t count) {
  // The table is borrowed, not copied: the caller must keep it alive until it sets another one.
  // Close leaves it in place.
  m_localeIds = table;
  m_localeCount = table != nullptr ? count : 0;
}

void CBigFileReader::SetAggregateIdTable(const uint32_t* table, uint32_t count) {
  m_aggregateIds = table;
  m_aggregateCount = table != nullptr ? count : 0;
}

// Turns a handle into an entry index, or -1 if the pack lacks it. A range record holds a first id,
// a count and a first entry: with 100, 5 and 20, id 103 is 3 into the range and gives entry 23.
// Without ranges, the position in the sorted id list is itself the entry index.
int32_t CBigFileReader::GetInfoIdx(uint32_t handle) const {
  int32_t index = static_cast<int32_t>(BigPack::HandleIndex(handle));
  if (m_rangeTable != nullptr) {
    for (uint32_t i = 0; i < m_idCount; ++i) {
      const uint8_t* record = m_rangeTable + i * BigPack::kRangeRecordSize;
      int64_t delta = static_cast<int64_t>(index) - static_cast<int32_t>(Le32(record));
      if (delta >= 0 && delta < Le16(record + 4))
        return static_cast<int32_t>(delta + Le16(record + 6));
    }
    return -1;
  }
  if (m_indexList != nullptr)
    return CGenUtil::BinarySearch(m_indexList, static_cast<int32_t>(m_idCount), index);
  return -1;
}

bool CBigFileReader::ValidEntry(int32_t index) const {
  if (index < 0 || static_cast<uint32_t>(index) >= m_entryCount) return false;
  // An entry ends where the next one starts, so entry 2 runs from word 5 to word 7. The extra
  // record makes this hold for the last entry as well.
  uint32_t start = m_infoTable[2 * index + 1];
  uint32_t end = m_infoTable[2 * index + 3];
  return start <= end && end <= m_fileSize;
}

uint32_t CBigFileReader::GetResourceSize(int32_t index) const {
  return ValidEntry(index) ? m_infoTable[2 * index + 3] - m_infoTable[2 * index + 1] : 0;
}

uint32_t CBigFileReader::GetResourceDataOffset(int32_t index) const {
  return ValidEntry(index) ? m_infoTable[2 * index + 1] : 0;
}

// Returns the handle of the aggregate that holds a member, or 0 if the handle is no member or its
// aggregate is unknown.
uint32_t CBigFileReader::GetAggregateId(uint32_t handle) const {
  if ((handle & BigPack::kHandleMember) == 0) return 0;
  uint32_t which = BigPack::HandleByte2(handle);
  // Depends on m_localeIndex at the time of the call, so after a locale change the same handle
  // leads to another aggregate. An index beyond the table gives 0.
  if (which == BigPack::kCurrentLocale)
    return m_localeIndex < m_localeCount ? m_localeIds[m_localeIndex] : 0;
  for (uint32_t i = 0; i < m_aggregateCount; ++i)
    if (BigPack::HandleIndex(m_aggregateIds[i]) == which) return m_aggregateIds[i];
  return 0;
}

// A zero m_tocHandle means nothing is cached, so it must be reset together with m_toc.
void CBigFileReader::ClearAggregate() {
  m_toc.Destroy();
  m_tocHandle = 0;
}

int CBigFileReader::ReadResourceHeader(CInputStream& in, uint16_t& headerSize, uint8_t& flags) {
  headerSize = in.ReadUInt16();
  flags = in.ReadUInt8();
  in.Skip(1);
  // The stored size counts the bytes just read, so only the part above the minimum is skipped. A
  // size below the minimum is let through here and refused by the callers.
  if (!in.m_bError && headerSize > BigPack::kEntryHeaderMin)
    in.Skip(headerSize - BigPack::kEntryHeaderMin);
  return in.m_bError ? 0 : 1;
}

// On success source points at one of the reader's own streams, placed just after the headers, and
// length is what can be read from it: the unpacked size for a compressed entry. The caller must
// not delete the stream.
int CBigFileReader::OpenEntryData(int32_t index, CInputStream** source, uint32_t* length) {
  using namespace BigPack;
  if (m_pFile == nullptr || !ValidEntry(index)) return 0;
  uint32_t entrySize = GetResourceSize(index);
  // m_zipStream reads through m_fileStream, which is about to be reopened elsewhere in the file.
  m_zipStream.Close();
  if (!m_pFile->Seek(static_cast<int32_t>(GetResourceDataOffset(index)), ICFile::FILE_SEEK_SET) ||
      !m_fileStream.Open(m_pFile))
    return 0;
  uint16_t headerSize = 0;
  uint8_t flags = 0;
  if (!ReadResourceHeader(m_fileStream, headerSize, flags)) return 0;
  if (headerSize < kEntryHeaderMin || headerSize > entrySize) return 0;
  if (flags & kEntryCompressed) {
    uint32_t unpacked = m_fileStream.ReadUInt32();
    uint32_t packed = m_fileStream.ReadUInt32();
    if (m_fileStream.m_bError) return 0;
    // Header, size fields and packed bytes must fill the entry exactly; one byte more or less
    // refuses it.
    if (static_cast<uint64_t>(headerSize) + kCompressedSizesSize + packed != entrySize) return 0;
    if (unpacked > 0x7FFFFFFFu || unpacked > packed * kMaxInflateRatio) return 0;
    if (!m_zipStream.Open(&m_fileStream, packed, unpacked)) return 0;
    *source = &m_zipStream;
    *length = unpacked;
  } else {
    *source = &m_fileStream;
    *length = entrySize - headerSize;
  }
  return 1;
}

int CBigFileReader::SetupAggregateForResourceId(uint32_t handle) {
  uint32_t aggregate = GetAggregateId(handle);
  if (aggregate == 0) return 0;
  // Repeated lookups in one aggregate end here without touching the file.
  if (aggregate == m_tocHandle) return 1;
  ClearAggregate();
  CInputStream* source = nullptr;
  uint32_t length = 0;
  if (!OpenEntryData(GetInfoIdx(aggregate), &source, &length) || length == 0) return 0;
  // The view ends with the entry's data, so LoadTOC checks its sizes against this entry and not
  // the whole file.
  CInputStream view;
  if (!view.Open(source, length) || !m_toc.LoadTOC(view, 0)) {
    ClearAggregate();
    return 0;
  }
  // Set only after the table has loaded, so a failed attempt is tried again on the next call.
  m_tocHandle = aggregate;
  return 1;
}

int CBigFileReader::GetResourceDataStream(uint32_t handle, CInputStream& out) {
  out.Close();
  if (m_pFile == nullptr) return 0;
  bool member = (handle & BigPack::kHandleMember) != 0;
  uint32_t entryHandle = handle;
  if (member) {
    if (!SetupAggregateForResourceId(handle) || !m_toc.Exists(handle)) return 0;
    // The aggregate is opened afresh even when its table is cached, because member offsets count
    // from the start of its data.
    entryHandle = m_tocHandle;
  }
  CInputStream* source = nullptr;
  uint32_t length = 0;
  if (!OpenEntryData(GetInfoIdx(entryHandle), &source, &length)) return 0;
  if (member) {
    uint32_t offset = m_toc.GetOffset(handle);
    uint32_t size = m_toc.GetSize(handle);
    if (static_cast<uint64_t>(offset) + size > length) return 0;
    // Skipping serves both kinds of source, as a position in unpacked data has no direct place in
    // the file.
    source->Skip(offset);
    uint16_t headerSize = 0;
    uint8_t flags = 0;
    if (source->m_bError || size < BigPack::kEntryHeaderMin ||
        !ReadResourceHeader(*source, headerSize, flags))
      return 0;
    if (headerSize < BigPack::kEntryHeaderMin || headerSize > size) return 0;
    // A member carries its own header, which is read past and not counted in the stream's length.
    length = size - headerSize;
  }
  if (length == 0 || length > 0x7FFFFFFFu) return 0;
  return out.Open(source, length);
}

int CBigFileReader::GetStream(uint32_t handle, CInputStream& out) {
  return GetResourceDataStream(handle, out);
}

// Gives the stored size, headers included and still packed if compressed, so it can differ from
// the length of the stream for the same handle. Asking about a member may load another aggregate's
// table and move the file position.
uint32_t CBigFileReader::GetSize(uint32_t handle) {
  if (handle & BigPack::kHandleMember)
    return SetupAggregateForResourceId(handle) ? m_toc.GetSize(handle) : 0;
  return GetResourceSize(GetInfoIdx(handle));
}

// A member's key comes from its aggregate's optional key table, and is 0 when that table is
// absent.
uint32_t CBigFileReader::GetMimeKey(uint32_t handle) {
  if (handle & BigPack::kHandleMember)
    return SetupAggregateForResourceId(handle) ? m_toc.GetMimeKey(handle) : 0;
  int32_t index = GetInfoIdx(handle);
  return ValidEntry(index) ? m_infoTable[2 * index] : 0;
}
