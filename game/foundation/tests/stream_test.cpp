// Array streams, views over them, byte order and the UTF-8 string forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CInputStream.h"
#include "COutputStream.h"

namespace {

// Reads and writes small byte arrays through the streams and checks values, byte counts and the
// error flag after each step. Views borrow a stretch of another stream, with a limit and byte
// order of their own, and move the underlying stream as they are used. Errors are sticky: once a
// read or write does not fit, later calls fail too until the stream is opened again. Input and
// output differ on a short transfer, as reads give all zeros while array writes keep the part that
// fits.
TEST(InputStream, TypedReadsAndByteOrder) {
  const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80};
  CArrayInputStream s;
  ASSERT_EQ(s.Open(bytes, 4), 1);
  EXPECT_EQ(s.ReadUInt32(), 0x04030201u);
  ASSERT_EQ(s.Open(bytes, 4), 1);
  // Set after Open, because Open on an input stream puts the order back to little-endian.
  s.m_bBigEndian = 1;
  EXPECT_EQ(s.ReadUInt32(), 0x01020304u);
  ASSERT_EQ(s.Open(bytes, sizeof(bytes)), 1);
  EXPECT_EQ(s.m_bBigEndian, 0) << "Open resets the byte order";
  s.Skip(4);
  EXPECT_EQ(s.ReadInt8(), -1);
  EXPECT_EQ(s.ReadUInt8(), 255);
  // The bytes FF 7F read as 0x7FFF and 00 80 as 0x8000, the two ends of the signed range.
  EXPECT_EQ(s.ReadInt16(), 32767);
  EXPECT_EQ(s.ReadInt16(), -32768);
  EXPECT_EQ(s.m_bError, 0);
  EXPECT_EQ(s.Available(), 0u);
}

TEST(InputStream, ShortReadZeroFillsAndTheStreamStaysFailed) {
  const uint8_t bytes[] = {1, 2, 3, 4, 5};
  CArrayInputStream s;
  ASSERT_EQ(s.Open(bytes, 3), 1);
  // Three bytes are there and four are wanted. The result is 0, not a value pieced together from
  // the bytes present.
  EXPECT_EQ(s.ReadUInt32(), 0u);
  EXPECT_EQ(s.m_bError, 1);
  EXPECT_EQ(s.ReadUInt8(), 0) << "fits, but the stream has failed";
  EXPECT_EQ(s.Open(nullptr, 3), 0);
  EXPECT_EQ(s.Open(bytes, 0), 0);
  // A refused Open also leaves the stream closed, although it was open before.
  EXPECT_FALSE(s.IsOpen());
}

TEST(InputStream, ViewsAreLimitedAndDoNotConsumeOnFailure) {
  const uint8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  CArrayInputStream source;
  ASSERT_EQ(source.Open(bytes, sizeof(bytes)), 1);
  CInputStream view;
  EXPECT_EQ(view.Open(nullptr, 4), 0);
  EXPECT_EQ(view.Open(&source, 0), 0);
  ASSERT_EQ(view.Open(&source, 4), 1);
  EXPECT_EQ(view.Available(), 4u);
  // Filled with nines so that the zeros written by the failing read are visible.
  uint8_t out[5] = {9, 9, 9, 9, 9};
  view.Read(out, 5);
  EXPECT_EQ(view.m_bError, 1);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 5), std::vector<uint8_t>(5, 0));
  EXPECT_EQ(source.Available(), 10u) << "the source was not consumed";

  CInputStream fresh;
  ASSERT_EQ(fresh.Open(&source, 4), 1);
  fresh.Read(out, 4);
  EXPECT_EQ(fresh.m_bError, 0);
  EXPECT_EQ(out[3], 3);
  // The source still has six bytes, but this view's limit of four is used up.
  fresh.Read(out, 1);
  EXPECT_EQ(fresh.m_bError, 1);
  // A second view reads the next stretch, in its own byte order.
  CInputStream next;
  ASSERT_EQ(next.Open(&source, 2), 1);
  next.m_bBigEndian = 1;
  // The source now stands at byte 4, so the view reads 04 05, high byte first, while the source
  // keeps its own order.
  EXPECT_EQ(next.ReadUInt16(), 0x0405);
}

TEST(InputStream, JavaLengthPrefixedUtf) {
  const uint8_t abc[] = {0x00, 0x03, 0x41, 0x42, 0x43};
  CArrayInputStream s;
  wchar_t out[8];
  ASSERT_EQ(s.Open(abc, sizeof(abc)), 1);
  // The length word is big-endian whatever the stream's flag says, so 00 03 means three bytes.
  EXPECT_EQ(s.ReadJMUtf(out, 8), 3);
  EXPECT_EQ(std::wstring(out), L"ABC");
  EXPECT_EQ(s.m_bBigEndian, 0) << "the flag is restored";

  ASSERT_EQ(s.Open(abc, sizeof(abc)), 1);
  // The capacity includes the terminator, so two elements hold one character. The rest of the text
  // is still consumed, which leaves the stream at the next item.
  EXPECT_EQ(s.ReadJMUtf(out, 2), 1);
  EXPECT_EQ(std::wstring(out), L"A");
  EXPECT_EQ(s.Available(), 0u) << "all five bytes consumed";

  const uint8_t zero[] = {0x00, 0x02, 0xC0, 0x80};
  ASSERT_EQ(s.Open(zero, sizeof(zero)), 1);
  // C0 80 is the modified UTF-8 form of U+0000. It counts as one character, so the text's length
  // has to come from the result, not from the terminator.
  EXPECT_EQ(s.ReadJMUtf(out, 8), 1);
  EXPECT_EQ(out[0], 0);

  const uint8_t stray[] = {0x80, 0x41};
  ASSERT_EQ(s.Open(stray, sizeof(stray)), 1);
  // A stray continuation byte voids the whole text, including the valid letter after it, yet both
  // bytes are consumed.
  EXPECT_EQ(s.ReadUtf8(2, out, 8), 0);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(s.Available(), 0u);

  const uint8_t tooShort[] = {0x00, 0x09, 0x41};
  ASSERT_EQ(s.Open(tooShort, sizeof(tooShort)), 1);
  EXPECT_EQ(s.ReadJMUtf(out, 8), 0);
  EXPECT_EQ(s.m_bError, 1);
}

TEST(OutputStream, ArrayStreamKeepsWhatFitsAndFlagsTheOverflow) {
  uint8_t buffer[4] = {};
  CArrayOutputStream s;
  s.m_bBigEndian = 1;
  ASSERT_EQ(s.Open(buffer, sizeof(buffer)), 1);
  EXPECT_EQ(s.m_bBigEndian, 1) << "Open keeps the byte order";
  const uint8_t six[] = {1, 2, 3, 4, 5, 6};
  s.Write(six, 6);
  EXPECT_EQ(s.m_bError, 1);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
  // No room is left, and the flag stays set until the stream is opened again.
  s.WriteUInt8(7);
  EXPECT_EQ(s.m_bError, 1);
  s.Close();
  ASSERT_EQ(s.Open(buffer, sizeof(buffer)), 1);
  s.WriteUInt16(0x0A0B);
  EXPECT_EQ(s.m_bError, 0);
  EXPECT_EQ(buffer[0], 0x0B) << "Close reset the byte order to little-endian";
}

TEST(OutputStream, ViewsAndTypedWrites) {
  uint8_t buffer[16] = {};
  CArrayOutputStream target;
  ASSERT_EQ(target.Open(buffer, sizeof(buffer)), 1);
  COutputStream view;
  EXPECT_EQ(view.Open(nullptr, 4), 0);
  ASSERT_EQ(view.Open(&target, 4), 1);
  view.m_bBigEndian = 1;
  view.WriteUInt32(0x01020304);
  // The target has room for twelve more bytes, but the view ends after four, so nothing of this
  // write reaches the target.
  view.WriteUInt8(9);
  EXPECT_EQ(view.m_bError, 1);
  EXPECT_EQ(target.m_nCount, 4u);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 5), (std::vector<uint8_t>{1, 2, 3, 4, 0}));
}

TEST(OutputStream, Utf8Forms) {
  uint8_t buffer[8];
  CArrayOutputStream s;
  ASSERT_EQ(s.Open(buffer, sizeof(buffer)), 1);
  // The length 00 02 counts encoded bytes, not characters, and no terminator is written.
  s.WriteJMUtf(L"\u00E9");
  EXPECT_EQ(s.m_bError, 0);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 4),
            (std::vector<uint8_t>{0x00, 0x02, 0xC3, 0xA9}));

  uint8_t small[4];
  CArrayOutputStream u;
  ASSERT_EQ(u.Open(small, sizeof(small)), 1);
  // The euro sign needs three bytes where two are left. It is not split: the count stays at 2 and
  // a zero follows the letters.
  u.WriteUtf8(L"ab\u20AC");
  EXPECT_EQ(u.m_bError, 1);
  EXPECT_EQ(u.m_nCount, 2u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(small), 3), std::string("ab\0", 3));

  // A text whose UTF-8 form exceeds the 16-bit length word is refused whole.
  std::wstring huge(21846, L'\u20AC');  // 65,538 bytes
  // 21845 such characters would give exactly 65,535 bytes and still fit the length word. The
  // buffer is larger than the text, so only that limit can refuse it, and the 0x55 fill shows that
  // nothing was written.
  std::vector<uint8_t> big(70000, 0x55);
  CArrayOutputStream b;
  ASSERT_EQ(b.Open(big.data(), static_cast<uint32_t>(big.size())), 1);
  b.WriteJMUtf(huge.c_str());
  EXPECT_EQ(b.m_bError, 1);
  EXPECT_EQ(b.m_nCount, 0u);
  EXPECT_EQ(big[0], 0x55);
}

}  // namespace
