// Input streams: the base class, which used directly is a length-limited view
// over another stream, and the stream over a caller's byte array.
// Multi-byte values are little-endian unless m_bBigEndian is set. A read that
// cannot be met whole zero-fills and sets m_bError, which callers test after a
// sequence of operations; an input stream stays failed until Close or Open.
#ifndef VAYLO_CINPUTSTREAM_H
#define VAYLO_CINPUTSTREAM_H

#include <stdint.h>
#include <wchar.h>

class CInputStream {
 public:
  CInputStream() = default;
  virtual ~CInputStream() {}

  virtual void Close();

  // A view of the next length bytes of source; 0 (closed) for no source or length 0.
  int Open(CInputStream* source, uint32_t length);
  bool IsOpen();
  uint32_t Available();
  void Skip(uint32_t count);
  void Read(void* buffer, uint32_t count);
  // When the next count bytes (count > 0) are all available and lie in
  // memory (an array stream, or a view of one), consumes them and answers
  // where they are; otherwise answers null and consumes nothing. Lets bulk
  // readers skip a copy; they fall back to Read.
  const uint8_t* ReadInPlace(uint32_t count);

  int8_t ReadInt8();
  uint8_t ReadUInt8();
  int16_t ReadInt16();
  uint16_t ReadUInt16();
  int32_t ReadInt32();
  uint32_t ReadUInt32();
  int64_t ReadInt64();
  uint64_t ReadUInt64();

  // Reverses count bytes in place; answers count / 2.
  static int Swap(uint8_t* bytes, int count);
  void FixByteOrderToHost(uint8_t* bytes, int count) const;

  CInputStream* m_pSource = nullptr;
  uint8_t m_bBigEndian = 0;
  uint8_t m_bError = 0;
  uint32_t m_nLimit = 0;
  uint32_t m_nCount = 0;

 protected:
  virtual bool IsOpenInternal();
  virtual uint32_t AvailableInternal();
  virtual void SkipInternal(uint32_t count);
  virtual void ReadInternal(void* buffer, uint32_t count);
  virtual const uint8_t* ReadInPlaceInternal(uint32_t count);

 private:
  CInputStream(const CInputStream&) = delete;
  CInputStream& operator=(const CInputStream&) = delete;
};

// Reads a caller's bytes in place (neither copied nor freed).
class CArrayInputStream : public CInputStream {
 public:
  ~CArrayInputStream() override {}
  void Close() override;
  int Open(const void* data, uint32_t length);

  // Decodes byteCount UTF-8 bytes into out (at most capacity - 1 characters
  // and a terminator); the bytes are consumed even when they did not fit.
  int ReadUtf8(uint32_t byteCount, wchar_t* out, int capacity);
  // A big-endian 16-bit byte count, then ReadUtf8 of that many bytes.
  int ReadJMUtf(wchar_t* out, int capacity);

  const uint8_t* m_pData = nullptr;

 protected:
  bool IsOpenInternal() override;
  uint32_t AvailableInternal() override;
  void SkipInternal(uint32_t count) override;
  void ReadInternal(void* buffer, uint32_t count) override;
  const uint8_t* ReadInPlaceInternal(uint32_t count) override;
};

#endif  // VAYLO_CINPUTSTREAM_H
