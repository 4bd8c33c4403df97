/*
 * Prepares a text for drawing from a list of tagged parameters, keeping a pointer to its
 * characters, their count, their encoding key and the font. Initialize clears the old state, then
 * either points straight into the caller's text, clipped by ClipOffsetAndSpan, or has
 * CreateModelWStr build a wide copy from a stream. A flag records which of the two holds, so that
 * Destroy frees only the copy. GetDescription hands out the current state.
 */
#include "CRenderText2d.h"

#include <string.h>

#include "CFont.h"
#include "CInputStream.h"
#include "CStdUtil_Android.h"
#include "CStrChar.h"
#include "CUtf.h"
#include "np_mem.h"

ICRenderText2d* ICRenderText2d::CreateInstance(ICGraphics::Abstraction abstraction) {
  return new CRenderText2d(abstraction);
}

namespace {

constexpr int kHalfWide = CRenderText2d::kHalfBytes / static_cast<int>(sizeof(wchar_t));

// Length in characters without the terminator; a null model counts as empty whatever the key.
// known turns false for an unlisted key, which callers must tell apart from an empty text.
size_t TextLength(const void* model, uint32_t mimeKey, bool* known) {
  *known = true;
  if (model == nullptr) return 0;
  switch (mimeKey) {
    case ICRenderText2d::kMimeNarrow:
      return strlen(static_cast<const char*>(model));
    case ICRenderText2d::kMimeWide:
      return wcslen(static_cast<const wchar_t*>(model));
    case ICRenderText2d::kMimeStrChar: {
      const char* data = static_cast<const CStrChar*>(model)->m_pData;
      return data != nullptr ? strlen(data) : 0;
    }
    // Held in memory, text under the UTF-8 key is read as a CStrWChar, whereas CreateModelWStr
    // reads UTF-8 bytes under the same key.
    case ICRenderText2d::kMimeStrWChar:
    case ICRenderText2d::kMimeUtf8: {
      const wchar_t* data = static_cast<const CStrWChar*>(model)->m_pData;
      return data != nullptr ? wcslen(data) : 0;
    }
    default:
      *known = false;
      return 0;
  }
}

wchar_t* WideCopy(const wchar_t* text) {
  size_t n = wcslen(text);
  auto* copy = static_cast<wchar_t*>(np_malloc(static_cast<int>((n + 1) * sizeof(wchar_t))));
  if (copy != nullptr) wmemcpy(copy, text, n + 1);
  return copy;
}

// Formats a wide text with the caller's arguments into the other half of the
// work area, cut at the half.
const wchar_t* FormatWide(const wchar_t* format, wchar_t* half, va_list* arguments) {
  // Without arguments the text is returned as it stands, so percent signs in it stay literal.
  if (arguments == nullptr) return format;
  va_list copy;
  // Reading a va_list uses it up; working on a copy leaves the caller's list as it was.
  va_copy(copy, *arguments);
  CStdUtil_Android::VSWNPrintF(half, kHalfWide, format, copy);
  va_end(copy);
  half[kHalfWide - 1] = 0;
  return half;
}

}  // namespace

// Bytes needed including the terminator, or -1 for an unknown key: "abc" gives 4 as narrow text
// and 16 as wide text.
int CRenderText2d::GetSizeOfModel(const void* model, uint32_t mimeKey) {
  bool known = false;
  size_t n = TextLength(model, mimeKey, &known);
  if (!known) return -1;
  switch (mimeKey) {
    case kMimeNarrow:
    case kMimeStrChar:
      return static_cast<int>(n + 1);
    default:
      return static_cast<int>((n + 1) * 4);
  }
}

// Trims offset and span in place to the text and returns its full length. For 10 characters,
// offset 8 with span 5 becomes span 2, and offset 12 sets both to 0. The end is summed in 64 bits,
// so a huge offset cannot wrap round and pass.
uint32_t CRenderText2d::ClipOffsetAndSpan(const void* model, uint32_t mimeKey, uint32_t& offset,
                                          uint16_t& span) {
  bool known = false;
  uint64_t length = TextLength(model, mimeKey, &known);
  if (!known) {
    offset = 0;
    span = 0;
    return 0;
  }
  if (length < offset) {
    offset = 0;
    span = 0;
  } else if (length < static_cast<uint64_t>(offset) + span) {
    span = static_cast<uint16_t>(length - offset);
  }
  return static_cast<uint32_t>(length);
}

// Builds a terminated wide copy that the caller must release with np_free. The result stays null
// for a zero span, a read error, an unsupported key or a failed allocation, and Initialize takes
// that as an empty text.
void CRenderText2d::CreateModelWStr(wchar_t** out, CInputStream& stream, uint32_t mimeKey,
                                    uint32_t offset, uint32_t span, va_list* arguments) {
  *out = nullptr;
  if (span == 0) return;
  // Two halves: the text as read, and the text formatted.
  wchar_t first[kHalfWide];
  wchar_t second[kHalfWide];
  switch (mimeKey) {
    case kMimeNarrow: {
      char bytes[kHalfBytes];
      char formatted[kHalfBytes];
      stream.Skip(offset);
      uint32_t remaining = stream.Available();
      uint32_t take = span < remaining ? span : remaining;
      if (take > kHalfBytes - 1) take = kHalfBytes - 1;
      stream.Read(bytes, take);
      if (stream.m_bError) return;
      bytes[take] = 0;
      // A stream shorter than the span ends with the text's own terminator.
      if (remaining < span && take > 0) bytes[take - 1] = 0;
      const char* text = bytes;
      if (arguments != nullptr) {
        va_list copy;
        va_copy(copy, *arguments);
        CStdUtil_Android::VSNPrintF(formatted, kHalfBytes, bytes, copy);
        va_end(copy);
        formatted[kHalfBytes - 1] = 0;
        text = formatted;
      }
      size_t n = strlen(text);
      auto* model = static_cast<wchar_t*>(np_malloc(static_cast<int>((n + 1) * sizeof(wchar_t))));
      if (model == nullptr) return;
      // Going through unsigned char keeps bytes above 0x7F positive: 0xE9 becomes 0x00E9, not a
      // sign-extended value.
      for (size_t i = 0; i <= n; ++i) model[i] = static_cast<unsigned char>(text[i]);
      *out = model;
      return;
    }
    case kMimeUtf8: {
      uint8_t bytes[kHalfBytes];
      // Offset and span count characters, and UTF-8 characters differ in length, so the bytes are
      // decoded from the start and cut afterwards: 5 characters with offset 3 and span 10 leave 2.
      uint32_t take = stream.Available();
      if (take > kHalfBytes) take = kHalfBytes;
      stream.Read(bytes, take);
      if (stream.m_bError) return;
      int count = CUtf::Utf8ToWcs(bytes, static_cast<int>(take), first, kHalfWide);
      if (offset >= static_cast<uint32_t>(count) + 1) return;
      uint32_t length = static_cast<uint32_t>(count) - offset;
      if (span < length) length = span;
      first[offset + length] = 0;
      *out = WideCopy(FormatWide(first + offset, second, arguments));
      return;
    }
    case kMimeWide: {
      // Stored characters are 16-bit units, one model character each.
      const uint64_t skip = static_cast<uint64_t>(offset) * 2;
      if (skip > stream.Available()) return;
      stream.Skip(static_cast<uint32_t>(skip));
      uint32_t units = stream.Available() / 2;
      uint32_t want = span + 1 < units ? span + 1 : units;
      if (want > static_cast<uint32_t>(kHalfWide - 1)) want = kHalfWide - 1;
      for (uint32_t i = 0; i < want; ++i) first[i] = stream.ReadUInt16();
      if (stream.m_bError) return;
      first[want] = 0;
      *out = WideCopy(FormatWide(first, second, arguments));
      return;
    }
    default:
      return;
  }
}

void CRenderText2d::Destroy() {
  // The flag must be tested before the mask below clears it, or the caller's text would be freed.
  if (m_pModel != nullptr && (m_flags & kReferenceModel) == 0) np_free(m_pModel);
  m_pModel = nullptr;
  m_modelLength = 0;
  m_modelMimeKey = 0;
  m_pFont = nullptr;
  m_flags &= kSoftware | kHardware;
}

int CRenderText2d::Initialize(const Param* params) {
  Destroy();
  uint32_t offset = 0;
  uint32_t span = kMaxSpan;
  CFont* font = nullptr;
  const void* reference = nullptr;
  CInputStream* stream = nullptr;
  va_list* arguments = nullptr;
  uint32_t referenceKey = 0;
  uint32_t sourceKey = 0;
  bool referenceKeySet = false;
  bool sourceKeySet = false;
  bool error = false;
  for (const Param* p = params; p != nullptr && p->tag != 0 && !error; ++p) {
    switch (p->tag) {
      case PointerToFont:
        font = reinterpret_cast<CFont*>(p->value);
        break;
      case PointerToReferenceText:
        reference = reinterpret_cast<const void*>(p->value);
        break;
      case PointerToSourceFormatStream:
        stream = reinterpret_cast<CInputStream*>(p->value);
        break;
      case Offset:
        offset = static_cast<uint32_t>(p->value);
        break;
      case MimeKeyOfReferenceText:
        // Reference and stream parameters exclude each other: a key fails if it is repeated or if
        // settings of the other kind came earlier in the list.
        error = referenceKeySet || stream != nullptr || arguments != nullptr || sourceKeySet;
        referenceKey = static_cast<uint32_t>(p->value);
        referenceKeySet = true;
        break;
      case MimeKeyOfSourceFormatStream:
        error = reference != nullptr || sourceKeySet || referenceKeySet;
        sourceKey = static_cast<uint32_t>(p->value);
        sourceKeySet = true;
        break;
      case PointerToSourceVAList:
        error = arguments != nullptr || reference != nullptr || referenceKeySet;
        arguments = reinterpret_cast<va_list*>(p->value);
        break;
      case Span:
        // Tested before the cast, so too large a value fails instead of being cut to a small one.
        error = p->value > kMaxSpan;
        span = static_cast<uint32_t>(p->value);
        break;
      default:
        break;
    }
  }
  if (error || font == nullptr || font->GetClassId() != CGraphicFont::kClassId) {
    Destroy();
    return 0;
  }
  m_flags |= kGraphicFont;
  m_pFont = font;
  if (reference != nullptr) {
    if (referenceKey != kMimeNarrow && referenceKey != kMimeWide) {
      Destroy();
      return 0;
    }
    uint16_t span16 = static_cast<uint16_t>(span);
    ClipOffsetAndSpan(reference, referenceKey, offset, span16);
    if (span16 != 0) {
      const size_t unit = referenceKey == kMimeNarrow ? 1 : sizeof(wchar_t);
      // The model points into the caller's text, which must therefore stay alive and in place
      // until Destroy. No terminator marks the end of the span, so readers must go by
      // m_modelLength: "hello world" from offset 6 gives 5 characters.
      m_pModel = const_cast<uint8_t*>(static_cast<const uint8_t*>(reference) + offset * unit);
      m_flags |= kReferenceModel;
    }
    // A span clipped to nothing still succeeds, with a null model and length 0.
    m_modelLength = span16;
    m_modelMimeKey = referenceKey;
  } else {
    if (stream == nullptr || !sourceKeySet) {
      Destroy();
      return 0;
    }
    wchar_t* model = nullptr;
    CreateModelWStr(&model, *stream, sourceKey, offset, span, arguments);
    if (model != nullptr) {
      size_t n = wcslen(model);
      m_pModel = model;
      m_modelLength = static_cast<uint16_t>(n > kMaxSpan ? kMaxSpan : n);
    }
    m_modelMimeKey = kMimeWide;
  }
  if ((m_flags & kSystemFont) != 0 && !AssocSystemFont()) {
    Destroy();
    return 0;
  }
  m_flags |= kInitialized;
  return 1;
}

// Returns 0 when neither abstraction flag is set; abstraction is then left as it was, but the
// other fields are still filled. The model pointer is only lent and ends with the next Initialize
// or Destroy.
int CRenderText2d::GetDescription(Description& description) {
  int result = 0;
  if ((m_flags & kSoftware) != 0) {
    description.abstraction = ICGraphics::Software;
    result = 1;
  } else if ((m_flags & kHardware) != 0) {
    description.abstraction = ICGraphics::Hardware;
    result = 1;
  }
  description.font = m_pFont;
  description.model = m_pModel;
  description.modelMimeKey = m_modelMimeKey;
  description.modelLength = m_modelLength;
  return result;
}
