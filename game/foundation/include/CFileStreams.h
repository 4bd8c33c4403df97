// Streams over files and over zlib data pulled from another input stream.
// They keep the contract of the base classes: failed reads zero-fill and set
// m_bError, which an input stream keeps until Close or the next Open.
#ifndef VAYLO_CFILESTREAMS_H
#define VAYLO_CFILESTREAMS_H

#include <stdint.h>
#include <wchar.h>
#include <zlib.h>

#include "CInputStream.h"
#include "COutputStream.h"

class ICFile;

// Reads an ICFile it is handed (not owned) or one it opens by path (owned).
// m_nLimit holds the file's end offset.
class CFileInputStream : public CInputStream {
 public:
  CFileInputStream() = default;
  ~CFileInputStream() override;
  void Close() override;
  // Keeps the file's position; 1 when both seeks to find the end worked.
  int Open(ICFile* file);
  // Through the file manager; an empty or missing file fails.
  int Open(const wchar_t* path);

  ICFile* m_pFile = nullptr;
  uint8_t m_bOwnsFile = 0;

 protected:
  bool IsOpenInternal() override;
  uint32_t AvailableInternal() override;
  void SkipInternal(uint32_t count) override;
  void ReadInternal(void* buffer, uint32_t count) override;
};

// Writes a file it opens by path ("wb"); the error flag reports the last write.
class CFileOutputStream : public COutputStream {
 public:
  CFileOutputStream() = default;
  ~CFileOutputStream() override;
  void Close() override;
  int Open(const wchar_t* path);

  ICFile* m_pFile = nullptr;

 protected:
  bool IsOpenInternal() override;
  void WriteInternal(const void* bytes, uint32_t count) override;
};

// Inflates one zlib-wrapped stream pulled from m_pPacked through two fixed
// buffers, delivering at most the declared inflated size.
class CZipInputStream : public CInputStream {
 public:
  static constexpr uint32_t kInSize = 512;
  static constexpr uint32_t kOutSize = 1024;

  CZipInputStream() = default;
  ~CZipInputStream() override;
  void Close() override;
  // packed must be open and positioned at the compressed data.
  int Open(CInputStream* packed, uint32_t packedSize, uint32_t unpackedSize);

  uint8_t m_bOpen = 0;  // inflate state live
  z_stream m_zStream{};
  uint8_t m_inBuffer[kInSize];
  uint32_t m_nInLen = 0;
  uint32_t m_nInPos = 0;
  uint8_t m_outBuffer[kOutSize];
  uint32_t m_nOutLen = 0;
  uint32_t m_nOutPos = 0;
  CInputStream* m_pPacked = nullptr;
  uint32_t m_nPackedSize = 0;
  uint32_t m_nPackedRead = 0;
  uint32_t m_nUnpackedSize = 0;
  uint32_t m_nUnpackedRead = 0;

 protected:
  bool IsOpenInternal() override;
  uint32_t AvailableInternal() override;
  void SkipInternal(uint32_t count) override;
  void ReadInternal(void* buffer, uint32_t count) override;

 private:
  // Empties the output buffer and inflates the next piece into it.
  void ZipReadChunk();
  void EndInflate();
};

#endif  // VAYLO_CFILESTREAMS_H
