// Helpers of the Korean tests: EUC-KR text from readable UTF-8, syllable codes.
#pragma once

#include <iconv.h>
#include <stdint.h>

#include <stdexcept>
#include <string>

namespace korean_test {

inline std::string Euc(const std::string& utf8) {
  iconv_t cd = iconv_open("EUC-KR", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no EUC-KR converter");
  std::string out(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size(), outLeft = out.size();
  char* o = out.data();
  const size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  if (rc == size_t(-1)) throw std::runtime_error("not convertible: " + utf8);
  out.resize(out.size() - outLeft);
  return out;
}

// Code of one syllable given in UTF-8.
inline uint16_t Syl(const std::string& utf8) {
  const std::string e = Euc(utf8);
  if (e.size() != 2) throw std::runtime_error("not one syllable: " + utf8);
  return uint16_t(uint8_t(e[0]) << 8 | uint8_t(e[1]));
}

}  // namespace korean_test
