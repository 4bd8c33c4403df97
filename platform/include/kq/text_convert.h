// Text from one encoding into another through iconv(3) ("UTF-8", "GBK", "EUC-KR", ...), for tests
// and tools that write or read the system's own encodings.
#pragma once

#include <iconv.h>

#include <string>

namespace kq {

// `text` in `to`; empty when it does not convert.
inline std::string ConvertText(const std::string& text, const char* from, const char* to) {
  const iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string in = text, out(text.size() * 4 + 16, '\0');
  char* src = in.data();
  char* dst = out.data();
  size_t srcLeft = in.size(), dstLeft = out.size();
  const bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1);
  iconv_close(cd);
  if (!ok) return {};
  out.resize(out.size() - dstLeft);
  return out;
}

}  // namespace kq
