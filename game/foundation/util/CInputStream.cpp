/*
 * The base stream works in two modes. With a source set, it is a window of limited length over
 * another stream, and each read advances both; without one, calls go to the Internal hooks, which
 * the base answers with failure and derived streams override. The typed readers are built on Read
 * and adjust byte order afterwards. The array stream implements the hooks over a block of memory
 * that it borrows.
 */
#include "CInputStream.h"

#include <string.h>

#include "CUtf.h"

// Byte order is reset as well, so m_bBigEndian has to be set after Open, not before.
void CInputStream::Close() {
  m_pSource = nullptr;
  m_bBigEndian = 0;
  m_bError = 0;
  m_nLimit = 0;
  m_nCount = 0;
}

bool CInputStream::IsOpenInternal() { return false; }
uint32_t CInputStream::AvailableInternal() { return 0; }

void CInputStream::SkipInternal(uint32_t count) {
  if (count != 0) m_bError = 1;
}

void CInputStream::ReadInternal(void* buffer, uint32_t count) {
  if (buffer == nullptr || count == 0) return;
  memset(buffer, 0, count);
  m_bError = 1;
}

// The source is borrowed and must outlive its use here.
int CInputStream::Open(CInputStream* source, uint32_t length) {
  Close();
  if (source == nullptr || length == 0) return 0;
  m_pSource = source;
  m_nLimit = length;
  return 1;
}

bool CInputStream::IsOpen() {
  return m_pSource != nullptr ? m_pSource->IsOpen() : IsOpenInternal();
}

// The smaller of what the source has and what the window still allows: with a limit of 100, 90
// bytes consumed and 500 left in the source, the answer is 10.
uint32_t CInputStream::Available() {
  if (m_pSource == nullptr) return AvailableInternal();
  if (m_bError) return 0;
  int32_t fromSource = static_cast<int32_t>(m_pSource->Available());
  int32_t left = static_cast<int32_t>(m_nLimit - m_nCount);
  return static_cast<uint32_t>(fromSource < left ? fromSource : left);
}

void CInputStream::Skip(uint32_t count) {
  if (m_pSource == nullptr) {
    SkipInternal(count);
    return;
  }
  if (count == 0) return;
  // A request that is too large is refused whole: neither the source nor m_nCount moves.
  if (count > Available()) {
    m_bError = 1;
    return;
  }
  m_pSource->Skip(count);
  m_bError = m_pSource->m_bError;
  m_nCount += count;
}

void CInputStream::Read(void* buffer, uint32_t count) {
  if (m_pSource == nullptr) {
    ReadInternal(buffer, count);
    return;
  }
  if (count == 0) return;
  if (count > Available()) {
    m_bError = 1;
    if (buffer != nullptr) memset(buffer, 0, count);
    return;
  }
  m_pSource->Read(buffer, count);
  m_bError = m_pSource->m_bError;
  m_nCount += count;
  if (m_bError && buffer != nullptr) memset(buffer, 0, count);
}

// Returns a pointer into the underlying stream's own memory, without copying. Null means that the
// count is zero, too large, or that the stream cannot do this; it does not set m_bError, and the
// position stays put, so the caller can still use Read.
const uint8_t* CInputStream::ReadInPlace(uint32_t count) {
  if (m_pSource == nullptr) return ReadInPlaceInternal(count);
  if (count == 0 || count > Available()) return nullptr;
  const uint8_t* bytes = m_pSource->ReadInPlace(count);
  if (bytes != nullptr) m_nCount += count;
  return bytes;
}

const uint8_t* CInputStream::ReadInPlaceInternal(uint32_t) { return nullptr; }

// Reverses the bytes in place and returns the number of exchanges: 01 02 03 04 becomes 04 03 02 01
// with a result of 2. The middle byte of an odd count stays.
int CInputStream::Swap(uint8_t* bytes, int count) {
  for (int i = 0, j = count - 1; i < j; ++i, --j) {
    uint8_t t = bytes[i];
    bytes[i] = bytes[j];
    bytes[j] = t;
  }
  return count / 2;
}

// Swapping only for big-endian data presumes a little-endian host.
void CInputStream::FixByteOrderToHost(uint8_t* bytes, int count) const {
  if (m_bBigEndian) Swap(bytes, count);
}

namespace {

// A failed read yields 0, which looks like a real value; only m_bError tells them apart. The bytes
// 00 00 01 02 read as a 32-bit value give 258 when m_bBigEndian is set. Copying with memcpy avoids
// any alignment demand.
template <class T>
T ReadTyped(CInputStream& s) {
  uint8_t bytes[sizeof(T)] = {};
  s.Read(bytes, sizeof(T));
  if (sizeof(T) > 1) s.FixByteOrderToHost(bytes, sizeof(T));
  T value;
  memcpy(&value, bytes, sizeof(T));
  return value;
}

}  // namespace

int8_t CInputStream::ReadInt8() { return ReadTyped<int8_t>(*this); }
uint8_t CInputStream::ReadUInt8() { return ReadTyped<uint8_t>(*this); }
int16_t CInputStream::ReadInt16() { return ReadTyped<int16_t>(*this); }
uint16_t CInputStream::ReadUInt16() { return ReadTyped<uint16_t>(*this); }
int32_t CInputStream::ReadInt32() { return ReadTyped<int32_t>(*this); }
uint32_t CInputStream::ReadUInt32() { return ReadTyped<uint32_t>(*this); }
int64_t CInputStream::ReadInt64() { return ReadTyped<int64_t>(*this); }
uint64_t CInputStream::ReadUInt64() { return ReadTyped<uint64_t>(*this); }

void CArrayInputStream::Close() {
  CInputStream::Close();
  // Only forgotten, not freed: the memory belongs to the caller and must stay valid while the
  // stream is in use.
  m_pData = nullptr;
}

int CArrayInputStream::Open(const void* data, uint32_t length) {
  Close();
  m_bError = 1;
  if (data != nullptr && length != 0) {
    m_pData = static_cast<const uint8_t*>(data);
    m_nLimit = length;
    m_bError = 0;
  }
  return m_bError ? 0 : 1;
}

bool CArrayInputStream::IsOpenInternal() { return m_pData != nullptr && m_nLimit != 0; }

uint32_t CArrayInputStream::AvailableInternal() {
  if (m_pData == nullptr || m_bError) return 0;
  // Cannot wrap, because the methods of this class check a count against Available before
  // advancing m_nCount.
  return m_nLimit - m_nCount;
}

void CArrayInputStream::SkipInternal(uint32_t count) {
  if (count == 0) return;
  if (count > Available()) {
    m_bError = 1;
    return;
  }
  m_nCount += count;
}

void CArrayInputStream::ReadInternal(void* buffer, uint32_t count) {
  if (buffer == nullptr || count == 0) return;
  if (count > Available()) {
    m_bError = 1;
    memset(buffer, 0, count);
    return;
  }
  memcpy(buffer, m_pData + m_nCount, count);
  m_nCount += count;
}

const uint8_t* CArrayInputStream::ReadInPlaceInternal(uint32_t count) {
  if (count == 0 || count > Available()) return nullptr;
  const uint8_t* bytes = m_pData + m_nCount;
  m_nCount += count;
  return bytes;
}

// The output is emptied first, so too few remaining bytes leave an empty string. On success the
// position moves by the full byteCount, however many characters fit in the output, which keeps
// later reads aligned.
int CArrayInputStream::ReadUtf8(uint32_t byteCount, wchar_t* out, int capacity) {
  if (out == nullptr || capacity <= 0) return 0;
  out[0] = 0;
  if (Available() < byteCount) {
    m_bError = 1;
    return 0;
  }
  // Byte counts here come from 16-bit words or the caller; the decoder takes an int.
  int count = byteCount > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(byteCount);
  int decoded = CUtf::Utf8ToWcs(m_pData + m_nCount, count, out, capacity);
  m_nCount += byteCount;
  return decoded;
}

int CArrayInputStream::ReadJMUtf(wchar_t* out, int capacity) {
  uint8_t saved = m_bBigEndian;
  // The length prefix is big-endian whatever the stream's own order is, so 00 05 means five bytes.
  // The saved order is put back before anything else is read.
  m_bBigEndian = 1;
  uint16_t length = ReadUInt16();
  m_bBigEndian = saved;
  return ReadUtf8(length, out, capacity);
}
