/*
 * Three streams sit behind the shared stream interface: one reads a file, one writes a file, and
 * one inflates zlib data pulled from another input stream. The base class routes its public calls
 * to the Internal methods here, which first check a request against what is still available. Open
 * begins by calling Close, so one object can serve several inputs in turn. Failures are kept in
 * m_bError, and a failed read hands back a zeroed buffer rather than partial data.
 */
#include "CFileStreams.h"

#include <string.h>

#include "CFileMgr_Android.h"

// ---- CFileInputStream ----

CFileInputStream::~CFileInputStream() {
  if (m_bOwnsFile && m_pFile != nullptr) delete m_pFile;
  m_pFile = nullptr;
}

// Clearing m_bOwnsFile matters as much as the delete: a later Open on a caller's file leaves the
// flag alone, and a stale 1 would delete a file that is only borrowed.
void CFileInputStream::Close() {
  CInputStream::Close();
  if (m_bOwnsFile && m_pFile != nullptr) delete m_pFile;
  m_pFile = nullptr;
  m_bOwnsFile = 0;
}

// The file stays the caller's. Seeking to the end and back measures it, and reading starts where
// the caller left it. m_nLimit is therefore an end position, not a length: a 100-byte file handed
// over at position 40 gives a limit of 100 and 60 bytes available.
int CFileInputStream::Open(ICFile* file) {
  Close();
  m_bError = 1;
  if (file == nullptr) return 0;
  m_pFile = file;
  int32_t start = file->Tell();
  if (file->Seek(0, ICFile::FILE_SEEK_END)) {
    m_nLimit = static_cast<uint32_t>(file->Tell());
    if (file->Seek(start, ICFile::FILE_SEEK_SET)) m_bError = 0;
  }
  return m_bError ? 0 : 1;
}

int CFileInputStream::Open(const wchar_t* path) {
  Close();
  m_bError = 1;
  ICFileMgr* manager = ICFileMgr::GetInstance();
  if (path == nullptr || manager == nullptr) return 0;
  m_nLimit = manager->Size(path);
  // An empty file counts as a failed open, just like a size that could not be found.
  if (m_nLimit == 0) return 0;
  m_bOwnsFile = 1;
  m_pFile = manager->Open(path, ICFileMgr::FILE_READ);
  if (m_pFile != nullptr) m_bError = 0;
  return m_bError ? 0 : 1;
}

bool CFileInputStream::IsOpenInternal() { return m_pFile != nullptr; }

uint32_t CFileInputStream::AvailableInternal() {
  if (m_pFile == nullptr || m_bError) return 0;
  // The subtraction is done in 64 bits so that a position past the limit turns negative and is
  // reported as 0 instead of wrapping to a huge count.
  int64_t left = static_cast<int64_t>(m_nLimit) - m_pFile->Tell();
  return left > 0 ? static_cast<uint32_t>(left) : 0;
}

void CFileInputStream::SkipInternal(uint32_t count) {
  if (count == 0) return;
  // Also covers a closed stream: Available is then 0, so m_pFile is not touched below.
  if (count > Available()) {
    m_bError = 1;
    return;
  }
  if (!m_pFile->Seek(static_cast<int32_t>(count), ICFile::FILE_SEEK_CUR)) m_bError = 1;
}

void CFileInputStream::ReadInternal(void* buffer, uint32_t count) {
  if (buffer == nullptr || count == 0) return;
  if (count > Available()) {
    m_bError = 1;
    memset(buffer, 0, count);
    return;
  }
  // A short read is a complete failure; the bytes that did arrive are wiped too.
  if (m_pFile->Read(buffer, count) < count) {
    m_bError = 1;
    memset(buffer, 0, count);
  }
}

// ---- CFileOutputStream ----

CFileOutputStream::~CFileOutputStream() {
  delete m_pFile;
  m_pFile = nullptr;
}

void CFileOutputStream::Close() {
  COutputStream::Close();
  delete m_pFile;
  m_pFile = nullptr;
}

int CFileOutputStream::Open(const wchar_t* path) {
  Close();
  ICFileMgr* manager = ICFileMgr::GetInstance();
  if (path != nullptr && manager != nullptr) m_pFile = manager->Open(path, ICFileMgr::FILE_WRITE);
  m_bError = m_pFile == nullptr ? 1 : 0;
  return m_bError ? 0 : 1;
}

bool CFileOutputStream::IsOpenInternal() { return m_pFile != nullptr; }

void CFileOutputStream::WriteInternal(const void* bytes, uint32_t count) {
  // Assume failure, and clear it only once the file has taken the full count.
  m_bError = 1;
  if (m_pFile != nullptr && m_pFile->Write(bytes, count) >= count) m_bError = 0;
}

// ---- CZipInputStream ----

CZipInputStream::~CZipInputStream() { EndInflate(); }

// m_bOpen pairs one inflateEnd with each successful inflateInit, so this may be called repeatedly.
void CZipInputStream::EndInflate() {
  if (m_bOpen) inflateEnd(&m_zStream);
  m_bOpen = 0;
}

void CZipInputStream::Close() {
  CInputStream::Close();
  EndInflate();
  m_pPacked = nullptr;
  m_nInLen = m_nInPos = m_nOutLen = m_nOutPos = 0;
  m_nPackedSize = m_nPackedRead = m_nUnpackedSize = m_nUnpackedRead = 0;
}

int CZipInputStream::Open(CInputStream* packed, uint32_t packedSize, uint32_t unpackedSize) {
  Close();
  m_pPacked = packed;
  m_nPackedSize = packedSize;
  m_nUnpackedSize = unpackedSize;
  m_nLimit = unpackedSize;
  // zlib reads the allocator and input fields during inflateInit; zeros select its default
  // allocator and mean no input yet.
  memset(&m_zStream, 0, sizeof(m_zStream));
  m_bOpen = inflateInit(&m_zStream) == Z_OK ? 1 : 0;
  m_bError = m_bOpen ? 0 : 1;
  return m_bError ? 0 : 1;
}

bool CZipInputStream::IsOpenInternal() { return m_bOpen != 0; }

uint32_t CZipInputStream::AvailableInternal() {
  return m_bError ? 0 : m_nUnpackedSize - m_nUnpackedRead;
}

void CZipInputStream::ZipReadChunk() {
  m_nOutLen = m_nOutPos = 0;
  if (!m_bOpen || m_pPacked == nullptr) {
    m_bError = 1;
    return;
  }
  // Input that inflate has not consumed moves to the front before topping up. With m_nInLen 10 and
  // m_nInPos 7, three bytes are kept and the next read lands behind them.
  if (m_nInPos < m_nInLen) {
    memmove(m_inBuffer, m_inBuffer + m_nInPos, m_nInLen - m_nInPos);
    m_nInLen -= m_nInPos;
  } else {
    m_nInLen = 0;
  }
  m_nInPos = 0;
  if (m_nInLen < kInSize && m_nPackedRead < m_nPackedSize) {
    uint32_t want = kInSize - m_nInLen;
    // Stay inside the packed size, so whatever follows it in the source stream is left unread.
    if (want > m_nPackedSize - m_nPackedRead) want = m_nPackedSize - m_nPackedRead;
    m_pPacked->Read(m_inBuffer + m_nInLen, want);
    m_nPackedRead += want;
    m_nInLen += want;
    m_bError = m_pPacked->m_bError;
  }
  if (m_bError) return;
  m_zStream.next_in = m_inBuffer;
  m_zStream.avail_in = m_nInLen;
  m_zStream.next_out = m_outBuffer;
  m_zStream.avail_out = kOutSize;
  int result = inflate(&m_zStream, Z_NO_FLUSH);
  if (result == Z_OK || result == Z_STREAM_END) {
    m_nOutLen = kOutSize - m_zStream.avail_out;
    m_nInPos = m_nInLen - m_zStream.avail_in;
  } else {
    m_bError = 1;
  }
  // At the end of the stream the inflater goes, but the output just produced stays readable. A
  // further refill finds m_bOpen at 0 and reports an error.
  if (result != Z_OK) EndInflate();
}

void CZipInputStream::ReadInternal(void* buffer, uint32_t count) {
  if (buffer == nullptr || count == 0) return;
  if (count > Available()) {
    m_bError = 1;
    memset(buffer, 0, count);
    return;
  }
  uint8_t* out = static_cast<uint8_t*>(buffer);
  uint32_t done = 0;
  while (done < count && !m_bError) {
    if (m_nOutPos >= m_nOutLen) {
      ZipReadChunk();
      // A refill that brings nothing cannot bring more next time.
      if (!m_bError && m_nOutLen == 0) m_bError = 1;
      continue;
    }
    uint32_t n = m_nOutLen - m_nOutPos;
    if (n > count - done) n = count - done;
    memcpy(out + done, m_outBuffer + m_nOutPos, n);
    m_nOutPos += n;
    m_nUnpackedRead += n;
    done += n;
  }
  // An error midway also wipes the pieces already copied.
  if (m_bError) memset(buffer, 0, count);
}

// Compressed data cannot be seeked, so skipping inflates just as reading does and merely omits the
// copy.
void CZipInputStream::SkipInternal(uint32_t count) {
  if (count == 0) return;
  if (count > Available()) {
    m_bError = 1;
    return;
  }
  uint32_t done = 0;
  while (done < count && !m_bError) {
    if (m_nOutPos >= m_nOutLen) {
      ZipReadChunk();
      if (!m_bError && m_nOutLen == 0) m_bError = 1;
      continue;
    }
    uint32_t n = m_nOutLen - m_nOutPos;
    if (n > count - done) n = count - done;
    m_nOutPos += n;
    m_nUnpackedRead += n;
    done += n;
  }
}
