// Both string classes share these templates; they differ only in the
// character type, the 8-bit forms of the wide class and Load.
#include "CStrChar.h"

#include <string.h>

#include <type_traits>

#include "CInputStream.h"
#include "CUtf.h"
#include "WideString.h"

namespace {

// Stream contents larger than this are not taken into a string.
constexpr uint32_t kMaxLoadBytes = 16u << 20;

// Characters of a zero-terminated text, or -1 when it has none within the
// engine's wide-string limit (or is too long for a 32-bit length).
int TextLength(const char* text) {
  size_t n = strlen(text);
  return n > 0x3FFFFFFF ? -1 : static_cast<int>(n);
}
int TextLength(const wchar_t* text) {
  uint32_t n = _wcslen(text);
  return n == 0xFFFFFFFFu ? -1 : static_cast<int>(n);
}

// Room for the given number of characters, terminator included. The count is 64-bit so that a
// caller's length sums cannot overflow, and null comes back for a count below 1 or a byte size
// beyond np_malloc's int argument.
template <class Char>
Char* Allocate(int64_t chars) {
  if (chars <= 0 || chars > 0x7FFFFFFF / static_cast<int64_t>(sizeof(Char))) return nullptr;
  return static_cast<Char*>(
      np_malloc(static_cast<int>(chars * static_cast<int64_t>(sizeof(Char)))));
}

// No buffer and length 0 is one form of the empty string; appending an empty text to it gives the
// other, a buffer holding just the terminator.
template <class S>
void Release(S& s) {
  np_free(s.m_pData);
  s.m_pData = nullptr;
  s.m_nLength = 0;
}

// Takes over data, which must come from np_malloc and end in a zero. The old buffer is freed here,
// so whatever is still needed from it has to be copied before the call.
template <class S>
void Install(S& s, decltype(S::m_pData) data, int length) {
  np_free(s.m_pData);
  s.m_pData = data;
  s.m_nLength = length;
}

// Adds text at the end; null adds nothing and counts as success. A failure returns 0 with the
// string unchanged, as the new buffer is complete before the old one goes. For the same reason
// text may point into the string itself.
template <class S, class Char>
int Append(S& s, const Char* text) {
  if (text == nullptr) return 1;
  int add = TextLength(text);
  if (add < 0) return 0;
  Char* data = Allocate<Char>(static_cast<int64_t>(s.m_nLength) + add + 1);
  if (data == nullptr) return 0;
  if (s.m_nLength > 0) memcpy(data, s.m_pData, sizeof(Char) * static_cast<size_t>(s.m_nLength));
  // One more than add, to bring the terminator along: "ab" plus "cd" allocates 5 characters,
  // copies 2 and then 3.
  memcpy(data + s.m_nLength, text, sizeof(Char) * (static_cast<size_t>(add) + 1));
  Install(s, data, s.m_nLength + add);
  return 1;
}

// Occurrences count from 1, and 0 asks for the last one. In "banana", 'a' with 2 gives 3, with 0
// gives 5 and with 4 gives -1.
template <class S, class Char>
int CharIndex(const S& s, int occurrence, Char c) {
  if (occurrence < 0 || s.m_nLength <= 0) return -1;
  int found = -1;
  int seen = 0;
  for (int i = 0; i < s.m_nLength; ++i) {
    if (s.m_pData[i] != c) continue;
    found = i;
    if (occurrence != 0 && ++seen == occurrence) return i;
  }
  return occurrence == 0 ? found : -1;
}

template <class S, class Char>
int IndexNotOf(const S& s, int start, Char c) {
  if (start < 0) start = 0;
  for (int i = start; i < s.m_nLength; ++i)
    if (s.m_pData[i] != c) return i;
  return -1;
}

// Copies the half-open range from start to end, clamped to the source. An empty range leaves dst
// without a buffer, while a failed allocation leaves dst as it was. dst and src may be the same
// string, since the copy is finished before Install frees anything.
template <class S>
void Substring(S& dst, const S& src, int start, int end) {
  using Char = typename std::remove_pointer<decltype(S::m_pData)>::type;
  if (start < 0) start = 0;
  if (end > src.m_nLength) end = src.m_nLength;
  if (end - start < 1) {
    Release(dst);
    return;
  }
  Char* data = Allocate<Char>(end - start + 1);
  if (data == nullptr) return;
  memcpy(data, src.m_pData + start, sizeof(Char) * static_cast<size_t>(end - start));
  data[end - start] = 0;
  Install(dst, data, end - start);
}

// Both ends are inclusive and are clamped to the text, so (9, 9) on "abc" gives "c". With a
// greater than b the characters come back reversed: (3, 1) on "hello" takes "ell" and returns
// "lle".
template <class S>
S SubString(const S& s, int a, int b) {
  S result;
  if (s.m_nLength <= 0) return result;
  const int last = s.m_nLength - 1;
  a = a < 0 ? 0 : (a > last ? last : a);
  b = b < 0 ? 0 : (b > last ? last : b);
  if (a <= b) {
    S::DoGetSubstring(result, s, a, b + 1);
    return result;
  }
  S::DoGetSubstring(result, s, b, a + 1);
  for (int i = 0, j = result.m_nLength - 1; i < j; ++i, --j) {
    auto t = result.m_pData[i];
    result.m_pData[i] = result.m_pData[j];
    result.m_pData[j] = t;
  }
  return result;
}

// Tab, line feed, form feed, carriage return and space; vertical tab (11) is not among them.
inline bool IsBlank(uint32_t c) { return c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

template <class S>
S Trimmed(const S& s) {
  S result;
  int start = 0;
  int end = s.m_nLength;
  while (start < end && IsBlank(static_cast<uint32_t>(s.m_pData[start]))) ++start;
  while (end > start && IsBlank(static_cast<uint32_t>(s.m_pData[end - 1]))) --end;
  // Text made up of blanks alone arrives here with start equal to end and gives a string without a
  // buffer.
  S::DoGetSubstring(result, s, start, end);
  return result;
}

template <class S, class Char>
int FindText(const S& s, const Char* text, int start) {
  if (text == nullptr || start < 0) return -1;
  int n = TextLength(text);
  if (n < 0) return -1;
  // An empty text matches at start itself, up to and including the position after the last
  // character.
  if (n == 0) return start <= s.m_nLength ? start : -1;
  for (int i = start; i + n <= s.m_nLength; ++i)
    if (memcmp(s.m_pData + i, text, sizeof(Char) * static_cast<size_t>(n)) == 0) return i;
  return -1;
}

// Gives the string a buffer of its own; if memory runs out it ends up empty, with its old text
// already gone.
template <class S>
void CopyFrom(S& s, const S& other) {
  // Needed because Release below would free the very text to be copied.
  if (&s == &other) return;
  Release(s);
  if (other.m_pData != nullptr) Append(s, other.m_pData);
}

// Takes the buffer and empties the source. The target's own pointer is overwritten without being
// freed, so this suits only a string that holds none yet, as in the move constructors.
template <class S>
void MoveFrom(S& s, S& other) {
  s.m_pData = other.m_pData;
  s.m_nLength = other.m_nLength;
  other.m_pData = nullptr;
  other.m_nLength = 0;
}

// The left operand followed by the right; a null text or a string without a
// buffer counts as absent, and out of memory gives a string without a buffer.
template <class S, class L, class R>
S Join(const L* left, const R* right) {
  S result;
  if ((left != nullptr && !result.Concatenate(left)) ||
      (right != nullptr && !result.Concatenate(right)))
    result.ReleaseMemory();
  return result;
}

// Available bytes of a stream for Load, or 0 when there are none or too many.
uint32_t LoadableBytes(CInputStream& stream) {
  uint32_t n = stream.Available();
  return n > kMaxLoadBytes ? 0 : n;
}

}  // namespace

// CStrChar

CStrChar::CStrChar(const CStrChar& other) : CClass(kClassId) { CopyFrom(*this, other); }
CStrChar::CStrChar(CStrChar&& other) noexcept : CClass(kClassId) { MoveFrom(*this, other); }
CStrChar& CStrChar::operator=(const CStrChar& other) {
  CopyFrom(*this, other);
  return *this;
}
void CStrChar::ReleaseMemory() { Release(*this); }
int CStrChar::Concatenate(const char* text) { return Append(*this, text); }
int CStrChar::GetCharIndex(int occurrence, char c) const { return CharIndex(*this, occurrence, c); }
int CStrChar::GetCharIndexNotOfParamChar(int start, char c) const {
  return IndexNotOf(*this, start, c);
}
void CStrChar::DoGetSubstring(CStrChar& dst, const CStrChar& src, int start, int end) {
  Substring(dst, src, start, end);
}
CStrChar CStrChar::GetSubString(int a, int b) const { return SubString(*this, a, b); }
CStrChar CStrChar::Trim() const { return Trimmed(*this); }
int CStrChar::Find(const char* text, int start) const { return FindText(*this, text, start); }

// The old text goes before anything is checked, so a refused type or an empty stream leaves an
// empty string and returns 0.
int CStrChar::Load(CInputStream& stream, uint32_t mime) {
  ReleaseMemory();
  uint32_t bytes = LoadableBytes(stream);
  if (bytes == 0 || mime != kMimeBytes) return 0;
  char* data = Allocate<char>(static_cast<int64_t>(bytes) + 1);
  if (data == nullptr) return 0;
  stream.Read(data, bytes);
  data[bytes] = 0;
  Install(*this, data, static_cast<int>(bytes));
  return 1;
}

CStrChar operator+(const CStrChar& a, const CStrChar& b) {
  return Join<CStrChar>(a.m_pData, b.m_pData);
}
CStrChar operator+(const CStrChar& a, const char* b) { return Join<CStrChar>(a.m_pData, b); }
CStrChar operator+(const char* a, const CStrChar& b) { return Join<CStrChar>(a, b.m_pData); }

// CStrWChar

CStrWChar::CStrWChar(const CStrWChar& other) : CClass(kClassId) { CopyFrom(*this, other); }
CStrWChar::CStrWChar(CStrWChar&& other) noexcept : CClass(kClassId) { MoveFrom(*this, other); }
CStrWChar& CStrWChar::operator=(const CStrWChar& other) {
  CopyFrom(*this, other);
  return *this;
}
void CStrWChar::ReleaseMemory() { Release(*this); }
int CStrWChar::Concatenate(const wchar_t* text) { return Append(*this, text); }

int CStrWChar::Concatenate(const char* text) {
  if (text == nullptr) return 1;
  int bytes = TextLength(text);
  if (bytes < 0) return 0;
  // One character a byte is always enough for the decoded text.
  wchar_t* data = Allocate<wchar_t>(static_cast<int64_t>(m_nLength) + bytes + 1);
  if (data == nullptr) return 0;
  if (m_nLength > 0) memcpy(data, m_pData, sizeof(wchar_t) * static_cast<size_t>(m_nLength));
  wchar_t* tail = data + m_nLength;
  _mbstowcs(tail, text, static_cast<uint32_t>(bytes) + 1);
  tail[bytes] = 0;  // a sequence cut by the terminator may leave the last place unset
  // The decoded text may be shorter than its byte count, so the length comes from a scan for the
  // terminator and not from bytes.
  int added = 0;
  while (tail[added] != 0) ++added;
  Install(*this, data, m_nLength + added);
  return 1;
}

int CStrWChar::GetCharIndex(int occurrence, wchar_t c) const {
  return CharIndex(*this, occurrence, c);
}
int CStrWChar::GetCharIndexNotOfParamChar(int start, wchar_t c) const {
  return IndexNotOf(*this, start, c);
}
void CStrWChar::DoGetSubstring(CStrWChar& dst, const CStrWChar& src, int start, int end) {
  Substring(dst, src, start, end);
}
CStrWChar CStrWChar::GetSubString(int a, int b) const { return SubString(*this, a, b); }
CStrWChar CStrWChar::Trim() const { return Trimmed(*this); }
int CStrWChar::Find(const wchar_t* text, int start) const { return FindText(*this, text, start); }

int CStrWChar::Load(CInputStream& stream, uint32_t mime) {
  ReleaseMemory();
  uint32_t bytes = LoadableBytes(stream);
  if (bytes == 0 || (mime != kMimeUtf8 && mime != kMimeRaw)) return 0;
  uint8_t* scratch = static_cast<uint8_t*>(np_malloc(static_cast<int>(bytes)));
  if (scratch == nullptr) return 0;
  stream.Read(scratch, bytes);
  // For UTF-8 the byte count is an upper bound, as no character takes less than one byte. Raw text
  // has two bytes a character, and an odd last byte is dropped: 7 bytes give 3.
  int chars = mime == kMimeUtf8 ? static_cast<int>(bytes) : static_cast<int>(bytes / 2);
  wchar_t* data = Allocate<wchar_t>(static_cast<int64_t>(chars) + 1);
  if (data == nullptr) {
    np_free(scratch);
    return 0;
  }
  int length;
  if (mime == kMimeUtf8) {
    length = CUtf::Utf8ToWcs(scratch, static_cast<int>(bytes), data, chars + 1);
  } else {
    // Low byte first: 34 12 becomes 0x1234, whatever the host's own order.
    for (int i = 0; i < chars; ++i)
      data[i] =
          static_cast<wchar_t>(scratch[2 * i] | (static_cast<uint32_t>(scratch[2 * i + 1]) << 8));
    data[chars] = 0;
    length = chars;
  }
  np_free(scratch);
  Install(*this, data, length);
  return 1;
}

CStrWChar operator+(const CStrWChar& a, const CStrWChar& b) {
  return Join<CStrWChar>(a.m_pData, b.m_pData);
}
CStrWChar operator+(const CStrWChar& a, const wchar_t* b) { return Join<CStrWChar>(a.m_pData, b); }
CStrWChar operator+(const wchar_t* a, const CStrWChar& b) { return Join<CStrWChar>(a, b.m_pData); }
// The 8-bit operand picks the Concatenate overload that decodes to wide characters.
CStrWChar operator+(const CStrWChar& a, const char* b) { return Join<CStrWChar>(a.m_pData, b); }
CStrWChar operator+(const char* a, const CStrWChar& b) { return Join<CStrWChar>(a, b.m_pData); }
