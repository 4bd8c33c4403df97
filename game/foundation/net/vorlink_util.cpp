// Static helpers of the packet layer: hash and MAC, the display-information
// header, data blocks and texts of responses, URL splitting.
#include <stdio.h>
#include <string.h>

#include "CApp.h"
#include "CApplet.h"
#include "CInputStream.h"
#include "COutputStream.h"
#include "CStdUtil_Android.h"
#include "CVorlink.h"
#include "ICCore.h"
#include "ICGraphics.h"
#include "ICRenderSurface.h"
#include "WideString.h"
#include "np_mem.h"

namespace {
// One round of a one-at-a-time hash on signed values. A byte of 0xFF adds -1, not 255, and the
// right shift copies the sign bit. Going over to unsigned arithmetic would change the hashes and
// with them the MACs.
uint32_t VorlinkHashStep(uint32_t h, int8_t byte) {
  h += static_cast<uint32_t>(static_cast<int32_t>(byte));
  h += h << 10;
  h ^= static_cast<uint32_t>(static_cast<int32_t>(h) >> 6);
  return h;
}
}  // namespace

// Hashes the key and then the data as one run from the seed. A null key or data is skipped, but
// the closing mix still runs, so empty input does not simply return the seed.
uint32_t CVorlinkUtil::SimpleHash(uint32_t seed, const int8_t* key, int keyLen, const int8_t* data,
                                  int dataLen, int width) {
  uint32_t h = seed;
  if (key != nullptr)
    for (int i = 0; i < keyLen; ++i) h = VorlinkHashStep(h, key[i]);
  if (data != nullptr)
    for (int i = 0; i < dataLen; ++i) h = VorlinkHashStep(h, data[i]);
  h += h << 3;
  h ^= static_cast<uint32_t>(static_cast<int32_t>(h) >> 11);
  h += h << 15;
  if (width == 4) return h;
  // Narrower results fold the upper half in instead of dropping it. 0x12345678 gives 0x5678 ^
  // 0x1234 = 0x444C for width 2, and any width other than 4 or 2 gives one byte, here 0x4C ^ 0x44
  // = 0x08.
  uint32_t folded = (h & 0xFFFF) ^ (h >> 16);
  if (width == 2) return folded;
  return (folded & 0xFF) ^ (folded >> 8);
}

// Chains the parts: each is hashed after the password, with the previous 16-bit result as its
// seed. As every part has its own closing mix, joining two parts into one buffer would give a
// different MAC.
uint16_t CVorlinkUtil::CalculateMAC(const char* password, int passwordLen, const uint8_t* part1,
                                    int len1, const uint8_t* part2, int len2, const uint8_t* part3,
                                    int len3, uint32_t startValue) {
  const uint8_t* parts[3] = {part1, part2, part3};
  const int lengths[3] = {len1, len2, len3};
  uint32_t running = startValue;
  for (int i = 0; i < 3; ++i) {
    // An absent part is left out completely. Hashing it as empty would still mix in the password
    // and change the result.
    if (parts[i] == nullptr || lengths[i] <= 0) continue;
    running = SimpleHash(running, reinterpret_cast<const int8_t*>(password), passwordLen,
                         reinterpret_cast<const int8_t*>(parts[i]), lengths[i], 2);
  }
  return static_cast<uint16_t>(running);
}

// Fills exactly 8 bytes without a terminator, so out must be handled by length. The text is hashed
// first, and its result seeds the hash of the six numbers joined by underscores.
void CVorlinkUtil::CalcMacPassword(char* out, int n1, int n2, int n3, int n4, int n5, int n6,
                                   const char* text, uint32_t startValue) {
  // Six 32-bit numbers of up to 11 characters and five underscores make at most 71 characters, so
  // the text fits with its terminator.
  char numbers[6 * 12 + 8];
  int printed = snprintf(numbers, sizeof(numbers), "%d_%d_%d_%d_%d_%d", n1, n2, n3, n4, n5, n6);
  if (printed < 0) printed = 0;
  if (printed >= static_cast<int>(sizeof(numbers))) printed = sizeof(numbers) - 1;
  int textLen = text != nullptr ? static_cast<int>(strnlen(text, 0x7FFFFFFF)) : 0;
  uint32_t running =
      SimpleHash(startValue, nullptr, 0, reinterpret_cast<const int8_t*>(text), textLen, 4);
  running = SimpleHash(running, nullptr, 0, reinterpret_cast<const int8_t*>(numbers), printed, 4);
  // The four hash bytes go out highest first and are then repeated: 0x01020304 gives 01 02 03 04
  // 01 02 03 04.
  for (int i = 0; i < 4; ++i) {
    out[i] = static_cast<char>(running >> (24 - 8 * i));
    out[i + 4] = out[i];
  }
  // The numbers text held the password's inputs only; wipe it.
  memset(numbers, 0, sizeof(numbers));
}

// Appends 8 bytes in big-endian order and then restores the stream's own byte order. Without a
// running application or a target surface, width and height are sent as 0.
void CVorlinkUtil::WriteOptHdrDisplayInfo(CArrayOutputStream& out) {
  uint32_t width = 0;
  uint32_t height = 0;
  // The device the application already has; none is created for this.
  ICGraphics* device = nullptr;
  if (CApp* app = CApp::Running(); app != nullptr) {
    device = app->m_graphics;
    // The singleton table is asked only when the application holds no device itself.
    CSingleton* found =
        device == nullptr ? CSingleton::GetFromSingletonTable(ICGraphics::kClassId) : nullptr;
    // The cast goes through CGraphicsSingleton so that the compiler can adjust the pointer from
    // the CSingleton base to ICGraphics.
    if (found != nullptr) device = static_cast<CGraphicsSingleton*>(found);
  }
  ICRenderSurface* target = device != nullptr ? device->GetTargetSurface() : nullptr;
  if (target != nullptr) target->GetWidthAndHeight(width, height);
  int32_t controlWidth = CApplet::m_pCore != nullptr ? CApplet::m_pCore->m_standardControlWidth : 0;
  uint8_t saved = out.m_bBigEndian;
  out.m_bBigEndian = 1;
  out.WriteUInt8(2);
  out.WriteUInt8(8);
  out.WriteInt16(static_cast<int16_t>(width));
  out.WriteInt16(static_cast<int16_t>(height));
  out.WriteUInt8(16);
  out.WriteUInt8(static_cast<uint8_t>(controlWidth));
  out.m_bBigEndian = saved;
}

void CVorlinkUtil::FreeDataBlockData(sDataBlock& block) {
  np_free(block.m_pData);
  block.m_pData = nullptr;
  block.m_nLength = 0;
}

// Replaces the block's content, so the block must be empty or own np_malloc memory on entry.
// Returns 0 on success, 2 when memory cannot be had and 5 when bytes are missing; after a failure
// the block is empty. Size 0 succeeds with null data.
int CVorlinkUtil::ReadSerializedBlock(sDataBlock& block, CArrayInputStream& in, uint32_t size) {
  FreeDataBlockData(block);
  if (size == 0) return 0;
  // Bytes that are not there are never allocated.
  if (in.m_bError || in.Available() < size) {
    // Marking the stream as failed lets a caller that checks m_bError later still notice the
    // missing bytes.
    in.m_bError = 1;
    return 5;
  }
  // np_malloc is given an int, so a larger size would turn negative.
  if (size > 0x7FFFFFFFu) return 2;
  uint8_t* bytes = static_cast<uint8_t*>(np_malloc(static_cast<int>(size)));
  if (bytes == nullptr) return 2;
  in.Read(bytes, size);
  if (in.m_bError) {
    np_free(bytes);
    return 5;
  }
  block.m_pData = bytes;
  block.m_nLength = size;
  return 0;
}

int CVorlinkUtil::ParseSerializedBlock(sDataBlock& block, CArrayInputStream& in) {
  uint16_t length = in.ReadUInt16();
  if (in.m_bError) {
    // The old content is dropped here too, so a failed parse leaves an empty block on every path.
    FreeDataBlockData(block);
    return 5;
  }
  return ReadSerializedBlock(block, in, length);
}

// Reads a 16-bit byte count and that much UTF-8 into a new string, which the caller must free with
// np_free. The old pointer is overwritten without being freed. A count of 0 succeeds and leaves
// text null, so callers must accept null as the empty string.
int CVorlinkUtil::ParseJMUTFBlock(wchar_t*& text, CArrayInputStream& in) {
  text = nullptr;
  uint16_t count = in.ReadUInt16();
  if (in.m_bError) return 5;
  if (count == 0) return 0;
  if (in.Available() < count) {
    in.m_bError = 1;
    return 5;
  }
  // No character takes less than one UTF-8 byte, so count characters plus the terminator are
  // enough room.
  wchar_t* out = static_cast<wchar_t*>(np_malloc((count + 1) * static_cast<int>(sizeof(wchar_t))));
  if (out == nullptr) return 2;
  in.ReadUtf8(count, out, count + 1);
  if (in.m_bError) {
    np_free(out);
    return 5;
  }
  text = out;
  return 0;
}

// Writes both lengths as one byte each, then the characters of a XORed with b repeated, then those
// of b XORed with a repeated. The old block content is overwritten without being freed. If either
// string is null the result is 0 with an empty block; an empty or overlong string gives 1.
int CVorlinkUtil::MakeObfuscatedStrings(sDataBlock& block, const wchar_t* a, const wchar_t* b) {
  block.m_pData = nullptr;
  block.m_nLength = 0;
  if (a == nullptr || b == nullptr) return 0;
  uint32_t lenA = _wcslen(a);
  uint32_t lenB = _wcslen(b);
  // Each length goes into one byte.
  if (lenA == 0 || lenB == 0 || lenA > 255 || lenB > 255) return 1;
  // Each character takes 4 bytes, highest first. Lengths 3 and 2 give 2 + 4 * 5 = 22 bytes.
  uint32_t size = 2 + 4 * (lenA + lenB);
  uint8_t* bytes = static_cast<uint8_t*>(np_malloc(static_cast<int>(size)));
  if (bytes == nullptr) return 2;
  bytes[0] = static_cast<uint8_t>(lenA);
  bytes[1] = static_cast<uint8_t>(lenB);
  uint8_t* at = bytes + 2;
  for (uint32_t i = 0; i < lenA + lenB; ++i) {
    // With lengths 3 and 2, word 2 is a[2] ^ b[0] as b starts over, and word 3 is b[0] ^ a[0].
    uint32_t word =
        i < lenA ? static_cast<uint32_t>(a[i]) ^ static_cast<uint32_t>(b[i % lenB])
                 : static_cast<uint32_t>(b[i - lenA]) ^ static_cast<uint32_t>(a[(i - lenA) % lenA]);
    at[0] = static_cast<uint8_t>(word >> 24);
    at[1] = static_cast<uint8_t>(word >> 16);
    at[2] = static_cast<uint8_t>(word >> 8);
    at[3] = static_cast<uint8_t>(word);
    at += 4;
  }
  block.m_pData = bytes;
  block.m_nLength = size;
  return 0;
}

// Splits a URL into host, port and path; "game:8080/x" gives "game", 8080 and "/x". A scheme is
// skipped without being looked at, so it does not affect the port, which is 80 unless given. The
// path keeps its leading slash and stays empty when there is none. Returns 1 for a bad URL and 2
// when out of memory.
int CVorlinkUtil::ParseUrl(const char* url, CStrChar& host, uint16_t& port, CStrChar& path) {
  host.ReleaseMemory();
  path.ReleaseMemory();
  port = 80;
  if (url == nullptr) return 1;
  const char* scheme = strstr(url, "://");
  const char* start = scheme != nullptr ? scheme + 3 : url;
  size_t hostLen = strcspn(start, ":/");
  const char* slash = strchr(start, '/');
  CStrChar name;
  if (hostLen > 0) {
    // The host is not terminated inside the URL, so Concatenate needs a terminated copy.
    char* copy = static_cast<char*>(np_malloc(static_cast<int>(hostLen) + 1));
    if (copy == nullptr) return 2;
    memcpy(copy, start, hostLen);
    copy[hostLen] = 0;
    host.Concatenate(copy);
    np_free(copy);
  }
  const char* colon = start + hostLen;
  if (*colon == ':' && (slash == nullptr || colon < slash)) {
    uint32_t value = 0;
    for (const char* d = colon + 1; *d >= '0' && *d <= '9'; ++d) {
      value = value * 10 + static_cast<uint32_t>(*d - '0');
      // Tested after each digit, so a long run of digits is refused before value can overflow.
      if (value > 0xFFFF) {
        host.ReleaseMemory();
        return 1;
      }
    }
    port = static_cast<uint16_t>(value);
  }
  if (slash != nullptr) path.Concatenate(slash);
  return 0;
}

// Accepts a text with exactly one integer conversion, matching the single int that SendPacketSync
// passes. "%03d" passes; "%d%d", "%s", "%ld" and "%*d" do not, since each would read arguments of
// another number or type.
int CVorlinkUtil::IsValidUrlTemplate(const char* text) {
  if (text == nullptr) return 0;
  int conversions = 0;
  for (const char* p = text; *p != 0; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p == '-' || *p == '+' || *p == ' ' || *p == '0' || *p == '#') ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '.') {
      ++p;
      while (*p >= '0' && *p <= '9') ++p;
    }
    // A lone % at the end arrives here with p on the terminator and is refused, so the loop never
    // steps past the end of the text.
    if (*p != 'd' && *p != 'i' && *p != 'u' && *p != 'x' && *p != 'X') return 0;
    ++conversions;
  }
  return conversions == 1 ? 1 : 0;
}
