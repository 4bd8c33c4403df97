// Test helper: GBK bytes of readable UTF-8 text, through iconv.
#pragma once

#include <iconv.h>

#include <stdexcept>
#include <string>

namespace zhtest {

inline std::string Gbk(const std::string& utf8) {
  iconv_t cd = iconv_open("GBK", "UTF-8");
  if (cd == (iconv_t)-1) throw std::runtime_error("iconv_open");
  std::string out(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* o = out.data();
  size_t outLeft = out.size();
  const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  if (r == size_t(-1)) throw std::runtime_error("not GBK: " + utf8);
  out.resize(out.size() - outLeft);
  return out;
}

// Normalised text: GBK, with every "|" standing for the segment delimiter FF.
inline std::string Segmented(const std::string& utf8) {
  std::string out;
  size_t from = 0;
  for (size_t bar; (bar = utf8.find('|', from)) != std::string::npos; from = bar + 1)
    out += Gbk(utf8.substr(from, bar - from)) + '\xFF';
  return out + Gbk(utf8.substr(from));
}

}  // namespace zhtest
