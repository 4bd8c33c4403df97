/*
 * Writes bytes and fixed-size integers, either on into another stream up to a byte limit or into
 * memory supplied by the caller. The typed writers put the value in the chosen byte order and end
 * in Write, which forwards to the target if there is one and otherwise calls WriteInternal, where
 * the array stream stores the bytes. Both kinds measure their room by m_nLimit and m_nCount.
 */
#include "COutputStream.h"

#include <string.h>

#include "CUtf.h"
#include "np_mem.h"

void COutputStream::Close() {
  m_pTarget = nullptr;
  m_bBigEndian = 0;
  m_bError = 0;
  m_nLimit = 0;
  m_nCount = 0;
}

bool COutputStream::IsOpenInternal() { return false; }

void COutputStream::WriteInternal(const void* bytes, uint32_t count) {
  if (bytes != nullptr && count != 0) m_bError = 1;
}

int COutputStream::Open(COutputStream* target, uint32_t length) {
  // Close also clears m_bBigEndian, so the byte order has to be chosen after this call.
  Close();
  if (target == nullptr || length == 0) return 0;
  m_pTarget = target;
  m_nLimit = length;
  return 1;
}

bool COutputStream::IsOpen() {
  return m_pTarget != nullptr ? m_pTarget->IsOpen() : IsOpenInternal();
}

void COutputStream::Write(const void* bytes, uint32_t count) {
  if (m_pTarget == nullptr) {
    WriteInternal(bytes, count);
    return;
  }
  if (count == 0) return;
  // In this mode m_nCount never passes m_nLimit, so the subtraction cannot wrap. A write that does
  // not fit is refused whole: with 2 bytes left, a 3-byte write forwards nothing.
  if (count > m_nLimit - m_nCount) {
    m_bError = 1;
    return;
  }
  m_pTarget->Write(bytes, count);
  m_bError = m_pTarget->m_bError;
  m_nCount += count;
}

int COutputStream::Swap(uint8_t* bytes, int count) {
  for (int i = 0, j = count - 1; i < j; ++i, --j) {
    uint8_t t = bytes[i];
    bytes[i] = bytes[j];
    bytes[j] = t;
  }
  return count / 2;
}

// Goes by the flag alone and does not test the host's order. On a little-endian host 0x0102 lies
// as 02 01 and becomes 01 02 when the flag is set.
void COutputStream::FixByteOrderToHost(uint8_t* bytes, int count) const {
  if (m_bBigEndian) Swap(bytes, count);
}

namespace {

template <class T>
void WriteTyped(COutputStream& s, T value) {
  uint8_t bytes[sizeof(T)];
  memcpy(bytes, &value, sizeof(T));
  if (sizeof(T) > 1) s.FixByteOrderToHost(bytes, sizeof(T));
  s.Write(bytes, sizeof(T));
}

}  // namespace

void COutputStream::WriteInt8(int8_t value) { WriteTyped(*this, value); }
void COutputStream::WriteUInt8(uint8_t value) { WriteTyped(*this, value); }
void COutputStream::WriteInt16(int16_t value) { WriteTyped(*this, value); }
void COutputStream::WriteUInt16(uint16_t value) { WriteTyped(*this, value); }
void COutputStream::WriteInt32(int32_t value) { WriteTyped(*this, value); }
void COutputStream::WriteUInt32(uint32_t value) { WriteTyped(*this, value); }
void COutputStream::WriteInt64(int64_t value) { WriteTyped(*this, value); }
void COutputStream::WriteUInt64(uint64_t value) { WriteTyped(*this, value); }

void CArrayOutputStream::Close() {
  COutputStream::Close();
  m_pData = nullptr;
}

int CArrayOutputStream::Open(void* buffer, uint32_t capacity) {
  m_bError = 1;
  if (buffer != nullptr && capacity != 0) {
    m_pData = static_cast<uint8_t*>(buffer);
    m_nLimit = capacity;
    m_bError = 0;
  }
  return m_bError ? 0 : 1;
}

bool CArrayOutputStream::IsOpenInternal() { return m_pData != nullptr && m_nLimit != 0; }

// Stores as much as fits, unlike the forwarding path: with 1 byte of room, a 2-byte write stores
// one byte and sets the error. A later write that fits clears the flag again.
void CArrayOutputStream::WriteInternal(const void* bytes, uint32_t count) {
  m_bError = 1;
  if (m_pData == nullptr || bytes == nullptr) return;
  uint32_t room = m_nLimit > m_nCount ? m_nLimit - m_nCount : 0;
  m_bError = count <= room ? 0 : 1;
  const uint8_t* src = static_cast<const uint8_t*>(bytes);
  for (uint32_t i = 0; i < count && m_nCount < m_nLimit; ++i) m_pData[m_nCount++] = src[i];
}

void CArrayOutputStream::WriteUtf8(const wchar_t* text) {
  if (text == nullptr) return;
  if (m_pData == nullptr || m_nCount >= m_nLimit) {
    m_bError = 1;
    return;
  }
  uint32_t room = m_nLimit - m_nCount;
  int size = room > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(room);
  int whole = CUtf::GetUtfLen(text, 0x7FFFFFFF);
  // WcsToUtf8 keeps one byte of the room for its terminator, so a 4-byte text needs 5 bytes free.
  // m_nCount stops before the terminator, and the next write covers it.
  int written = CUtf::WcsToUtf8(text, 0x7FFFFFFF, m_pData + m_nCount, size);
  m_nCount += static_cast<uint32_t>(written);
  m_bError = written == whole ? 0 : 1;
}

void CArrayOutputStream::WriteJMUtf(const wchar_t* text) {
  if (text == nullptr) return;
  int length = CUtf::GetUtfLen(text, 0x7FFFFFFF);
  if (length > 0xFFFF) {  // the length word cannot say it
    m_bError = 1;
    return;
  }
  uint8_t* scratch = static_cast<uint8_t*>(np_malloc(length + 1));
  if (scratch == nullptr) {
    m_bError = 1;
    return;
  }
  uint8_t saved = m_bBigEndian;
  // The length word is big-endian whatever the stream's own order, which is put back straight
  // after.
  m_bBigEndian = 1;
  WriteUInt16(static_cast<uint16_t>(length));
  m_bBigEndian = saved;
  CUtf::WcsToUtf8(text, 0x7FFFFFFF, scratch, length + 1);
  Write(scratch, static_cast<uint32_t>(length));
  np_free(scratch);
}
