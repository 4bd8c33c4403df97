/*
 * Makes test inputs in memory, a symbol dictionary, altered copies of one and a letter model, and
 * writes bytes to disk. SampleSymbolText converts its text to EUC-KR, and DamagedSymbolTexts works
 * on the bytes it is given without converting again. WriteFile is independent of them and takes
 * whatever bytes the caller has built.
 */
#include "korean_writer.h"

#include <iconv.h>
#include <stdio.h>

#include <stdexcept>

namespace korean::writer {

namespace {

std::string Euc(const std::string& utf8) {
  iconv_t cd = iconv_open("EUC-KR", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no EUC-KR converter");
  // Hangul takes three bytes in UTF-8 and two in EUC-KR, so this leaves room to spare; the unused
  // end is cut off below.
  std::string out(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size(), outLeft = out.size();
  char* o = out.data();
  const size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  if (rc == size_t(-1)) throw std::runtime_error("not convertible");
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace

std::string SampleSymbolText() {
  return Euc(
      "# header lines before the first section are ignored\n"
      "[pNUM]\n"
      "0303 10\n"
      "[nMD]\n"
      "켤레\n"
      "[pMD]\n"
      "개년\n"
      "[symbols]\n"
      "@ 골뱅이\n"
      "[abbreviation]\n"
      "etc 기타등등\n"
      "[initialism]\n"
      "kbs\n"
      "[acronym]\n"
      "Zq 지큐\n");
}

std::vector<std::string> DamagedSymbolTexts(const std::string& text) {
  std::vector<std::string> out;
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  out.push_back(crlf);
  out.push_back(text.substr(0, text.size() - 1));
  out.push_back(text + "[symbols]\n" + std::string(300, '#') + " x\n");
  out.push_back(text + "[symbols]\n# two words\n");
  out.push_back(text + "[unknown]\nfoo\n");
  out.push_back(text + "[pNUM]\n01 99999\n01 x\n");
  // The NUL is built as a string of its own, since a literal would end there.
  out.push_back(text + "[nMD]\n" + std::string(1, '\0') + "x\nab\n[symbols]\n x\n");
  return out;
}

znt::cartwriter::Model EnglishLetterModel() {
  static const char* const kPhones[26] = {"aa", "b",  "kh", "d", "eh", "ph", "g",  "hh", "iy",
                                          "z",  "kh", "l",  "m", "n",  "ow", "ph", "kh", "r",
                                          "s",  "th", "ax", "b", "uw", "kh", "iy", "z"};
  znt::cartwriter::Model m;
  for (int k = 0; k < 26; ++k) m.letters.push_back(std::string(1, char('a' + k)));
  for (const char* p : kPhones) {
    bool seen = false;
    for (const auto& q : m.phones) seen = seen || q == p;
    if (!seen) m.phones.emplace_back(p);
  }
  for (int k = 0; k < 26; ++k) {
    // The root is the index the leaf is about to get, so it must be taken before the push.
    m.roots[m.letters[size_t(k)]] = int(m.nodes.size());
    m.nodes.push_back({-1, 0, 0, kPhones[k]});
  }
  return m;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first so that the file is closed even after a short write; buffered data can
  // still fail there.
  return fclose(f) == 0 && ok;
}

}  // namespace korean::writer
