// The resource pack reader: keeps the pack's index tables in memory and hands
// out one input stream at a time on the data of an entry or of a member of an
// aggregate entry, inflating compressed entries while they are read.
// Counts, offsets and sizes from the pack are checked against the file and
// the bytes left before anything is allocated or sought; a damaged pack fails
// Open or the one request.
#ifndef VAYLO_CBIGFILEREADER_H
#define VAYLO_CBIGFILEREADER_H

#include <stdint.h>
#include <wchar.h>

#include "CClass.h"
#include "CFileStreams.h"
#include "CInputStream.h"

class ICFile;

// Table of contents of an aggregate entry, and with Load its members' bytes.
class CAggregateResource : public CClass {
 public:
  static constexpr uint32_t kClassId = 0x521B2402;

  CAggregateResource() : CClass(kClassId) {}
  ~CAggregateResource() override { Destroy(); }

  // Reads the table of contents from the stream's position; 1 or 0.
  int LoadTOC(CInputStream& in, uint32_t mime);
  // The table of contents, then every member byte into memory.
  int Load(CInputStream& in, uint32_t mime);
  int GetIdx(uint32_t handle) const;
  bool Exists(uint32_t handle) const { return GetIdx(handle) >= 0; }
  uint32_t GetSize(uint32_t handle) const;
  // From the table of contents' first byte, or into the member bytes when held.
  uint32_t GetOffset(uint32_t handle) const;
  uint32_t GetMimeKey(uint32_t handle) const;
  // Only for members held in memory: out reads the member, header included.
  int GetStream(uint32_t handle, CInputStream& out);
  void Destroy();

  int32_t m_count = 0;
  uint32_t* m_mimeKeys = nullptr;  // count, or none
  uint32_t* m_ids = nullptr;       // count
  uint32_t* m_offsets = nullptr;   // count + 1
  uint8_t* m_data = nullptr;       // members' bytes when loaded whole
  uint32_t m_tocSize = 0;
  uint32_t m_dataSize = 0;
  CArrayInputStream m_stream;

 private:
  CAggregateResource(const CAggregateResource&) = delete;
  CAggregateResource& operator=(const CAggregateResource&) = delete;
};

class CBigFileReader : public CClass {
 public:
  static constexpr uint32_t kClassId = 0xAA37812D;

  CBigFileReader() : CClass(kClassId) {}
  ~CBigFileReader() override { Close(); }

  int Open(const wchar_t* path);
  void Close();
  // out becomes a view of the entry's or member's data; it stays valid until
  // the next request, which repositions the shared streams.
  int GetStream(uint32_t handle, CInputStream& out);
  uint32_t GetSize(uint32_t handle);
  uint32_t GetMimeKey(uint32_t handle);
  // Borrowed from the resource manager, never freed here.
  void SetLocaleIdTable(const uint32_t* table, uint32_t count);
  void SetAggregateIdTable(const uint32_t* table, uint32_t count);

  int32_t GetInfoIdx(uint32_t handle) const;
  uint32_t GetResourceSize(int32_t index) const;
  uint32_t GetResourceDataOffset(int32_t index) const;
  uint32_t GetAggregateId(uint32_t handle) const;
  int SetupAggregateForResourceId(uint32_t handle);
  void ClearAggregate();
  static int ReadResourceHeader(CInputStream& in, uint16_t& headerSize, uint8_t& flags);
  int GetResourceDataStream(uint32_t handle, CInputStream& out);

  uint32_t m_localeIndex = 0;
  const uint32_t* m_aggregateIds = nullptr;
  uint32_t m_aggregateCount = 0;
  const uint32_t* m_localeIds = nullptr;
  uint32_t m_localeCount = 0;
  ICFile* m_pFile = nullptr;
  uint32_t m_idCount = 0;
  uint32_t m_entryCount = 0;
  int32_t* m_indexList = nullptr;   // sorted list form
  uint8_t* m_rangeTable = nullptr;  // range form, raw 8-byte records
  uint32_t* m_infoTable = nullptr;  // (entries + 1) x {mime key, offset}
  CFileInputStream m_fileStream;
  CZipInputStream m_zipStream;
  uint32_t m_tocHandle = 0;
  CAggregateResource m_toc;
  uint32_t m_fileSize = 0;

 private:
  CBigFileReader(const CBigFileReader&) = delete;
  CBigFileReader& operator=(const CBigFileReader&) = delete;

  bool ValidEntry(int32_t index) const;
  // Positions the shared streams at the data of entry index; *source and
  // *length describe what the caller may read.
  int OpenEntryData(int32_t index, CInputStream** source, uint32_t* length);
};

#endif  // VAYLO_CBIGFILEREADER_H
