// Output streams: the base class, which used directly is a length-limited view
// over another stream, and the stream into a caller's buffer. The error flag
// reports the last write.
#ifndef VAYLO_COUTPUTSTREAM_H
#define VAYLO_COUTPUTSTREAM_H

#include <stdint.h>
#include <wchar.h>

class COutputStream {
 public:
  COutputStream() = default;
  virtual ~COutputStream() {}

  virtual void Close();

  // A view passing at most length bytes to target; 0 for no target or length 0.
  int Open(COutputStream* target, uint32_t length);
  bool IsOpen();
  void Write(const void* bytes, uint32_t count);

  void WriteInt8(int8_t value);
  void WriteUInt8(uint8_t value);
  void WriteInt16(int16_t value);
  void WriteUInt16(uint16_t value);
  void WriteInt32(int32_t value);
  void WriteUInt32(uint32_t value);
  void WriteInt64(int64_t value);
  void WriteUInt64(uint64_t value);

  static int Swap(uint8_t* bytes, int count);
  void FixByteOrderToHost(uint8_t* bytes, int count) const;

  COutputStream* m_pTarget = nullptr;
  uint8_t m_bBigEndian = 0;
  uint8_t m_bError = 0;
  uint32_t m_nLimit = 0;
  uint32_t m_nCount = 0;

 protected:
  virtual bool IsOpenInternal();
  virtual void WriteInternal(const void* bytes, uint32_t count);

 private:
  COutputStream(const COutputStream&) = delete;
  COutputStream& operator=(const COutputStream&) = delete;
};

// Writes into a caller's buffer of fixed capacity; what does not fit is dropped
// and sets the error flag.
class CArrayOutputStream : public COutputStream {
 public:
  ~CArrayOutputStream() override {}
  void Close() override;
  // Keeps position and byte order: open once after construction or Close.
  int Open(void* buffer, uint32_t capacity);

  // UTF-8 of whole characters and a zero byte the position does not count.
  void WriteUtf8(const wchar_t* text);
  // A big-endian 16-bit byte count, then the UTF-8 bytes. Text whose UTF-8
  // form exceeds 65,535 bytes is refused: error flag, nothing written.
  void WriteJMUtf(const wchar_t* text);

  uint8_t* m_pData = nullptr;

 protected:
  bool IsOpenInternal() override;
  void WriteInternal(const void* bytes, uint32_t count) override;
};

#endif  // VAYLO_COUTPUTSTREAM_H
