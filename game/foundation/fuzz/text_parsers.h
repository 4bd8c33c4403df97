// Runs every text parser of the foundation over one input: the UTF-8
// decoders, string Load, the stream UTF forms and the properties text.
#ifndef VAYLO_TEXT_PARSERS_H
#define VAYLO_TEXT_PARSERS_H

#include <stddef.h>
#include <stdint.h>

#include "CInputStream.h"
#include "CProperties.h"
#include "CStrChar.h"
#include "CUtf.h"

inline void RunTextParsers(const uint8_t* data, size_t size) {
  const int count = size > 0xFFFF ? 0xFFFF : static_cast<int>(size);
  wchar_t wide[64];
  CUtf::Utf8ToWcs(data, count, wide, 64);
  CUtf::GetWcsLen(data, count);
  if (size == 0) return;

  CArrayInputStream s;
  s.Open(data, static_cast<uint32_t>(count));
  s.ReadJMUtf(wide, 64);
  s.ReadUtf8(3, wide, 2);

  const uint32_t mimes[] = {CStrWChar::kMimeUtf8, CStrWChar::kMimeRaw, CStrChar::kMimeBytes};
  for (uint32_t mime : mimes) {
    s.Open(data, static_cast<uint32_t>(count));
    CStrWChar w;
    w.Load(s, mime);
    s.Open(data, static_cast<uint32_t>(count));
    CStrChar c;
    c.Load(s, mime);
  }

  s.Open(data, static_cast<uint32_t>(count));
  CProperties p;
  p.Load(s);
  p.GetInt("a");
  p.GetBool("b");
}

#endif  // VAYLO_TEXT_PARSERS_H
