// Writes conv_tables.cpp, the sorted tables of the UTF-8 conversions, from glibc iconv.
//
//   gen_conv_tables --cjk-list            prints U+4E1F..U+9F9C, one character a line
//   gen_conv_tables <t2s-pairs> <glibc>   prints the table source; t2s-pairs holds lines
//                                         "<traditional>\t<simplified>" (UTF-8)
//
// gen_conv_tables.sh runs both steps; the traditional-to-simplified pairs come from the
// `opencc` command with its t2s.json configuration (Debian package opencc, Apache-2.0).
#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kT2sFirst = 0x4E1F;
constexpr uint32_t kT2sLast = 0x9F9C;

// Converts bytes with iconv; empty when the input has no mapping.
std::string Convert(const char* to, const char* from, const std::string& in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::perror("iconv_open");
    std::exit(2);
  }
  std::string src = in;
  char out[32];
  char* ip = src.data();
  size_t il = src.size();
  char* op = out;
  size_t ol = sizeof out;
  size_t r = iconv(cd, &ip, &il, &op, &ol);
  if (r != static_cast<size_t>(-1)) r = iconv(cd, nullptr, nullptr, &op, &ol);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || il != 0) return {};
  return std::string(out, op);
}

std::string Utf8(uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

// Code point of one UTF-8 character of at most three bytes; 0 otherwise.
uint32_t CodePoint(const std::string& s) {
  const auto* b = reinterpret_cast<const unsigned char*>(s.data());
  if (s.size() == 1 && b[0] < 0x80) return b[0];
  if (s.size() == 2 && (b[0] & 0xE0) == 0xC0) return (b[0] & 0x1Fu) << 6 | (b[1] & 0x3Fu);
  if (s.size() == 3 && (b[0] & 0xF0) == 0xE0)
    return (b[0] & 0x0Fu) << 12 | (b[1] & 0x3Fu) << 6 | (b[2] & 0x3Fu);
  return 0;
}

uint32_t BigEndianKey(const std::string& s) {
  uint32_t k = 0;
  for (unsigned char c : s) k = k << 8 | c;
  return k;
}

bool IsTwoByteGb(const std::string& gb) {
  return gb.size() == 2 && static_cast<unsigned char>(gb[0]) >= 0x81;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--cjk-list") == 0) {
    for (uint32_t cp = kT2sFirst; cp <= kT2sLast; ++cp) std::cout << Utf8(cp) << '\n';
    return 0;
  }
  if (argc != 3) {
    std::cerr
        << "usage: gen_conv_tables --cjk-list | gen_conv_tables <t2s-pairs> <glibc-version>\n";
    return 2;
  }

  // GB 18030: every two-byte code (lead 0x81-0xFE, trail 0x40-0x7E, 0x80-0xFE) that decodes to
  // one BMP character.
  std::vector<std::pair<uint32_t, uint32_t>> gb;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      std::string code{static_cast<char>(lead), static_cast<char>(trail)};
      uint32_t cp = CodePoint(Convert("UTF-8", "GB18030", code));
      if (cp >= 0x80 && cp <= 0xFFFF) gb.emplace_back(cp, static_cast<uint32_t>(lead << 8 | trail));
    }
  }
  std::sort(gb.begin(), gb.end());

  // KS X 1001 through EUC-KR, keyed by the UTF-8 bytes read as a big-endian integer. The
  // ideographic space, the Hangul filler and the eleven ideographs at 0xFDF4-0xFDFE are left out.
  std::vector<std::pair<uint32_t, uint32_t>> ks;
  for (int lead = 0xA1; lead <= 0xFE; ++lead) {
    for (int trail = 0xA1; trail <= 0xFE; ++trail) {
      std::string code{static_cast<char>(lead), static_cast<char>(trail)};
      std::string u = Convert("UTF-8", "EUC-KR", code);
      uint32_t cp = CodePoint(u);
      if (cp < 0x80) continue;
      if (cp == 0x3000 || cp == 0x3164 || (lead == 0xFD && trail >= 0xF4)) continue;
      ks.emplace_back(BigEndianKey(u), static_cast<uint32_t>(lead << 8 | trail));
    }
  }
  std::sort(ks.begin(), ks.end());

  // Traditional to simplified: ideographs U+4E1F..U+9F9C whose simplified form differs and has
  // a GB 2312 code.
  std::vector<std::pair<uint32_t, uint32_t>> t2s;
  std::ifstream pairs(argv[1]);
  std::string line;
  while (std::getline(pairs, line)) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    std::string trad = line.substr(0, tab);
    std::string simp = line.substr(tab + 1);
    uint32_t tcp = CodePoint(trad);
    uint32_t scp = CodePoint(simp);
    if (tcp < kT2sFirst || tcp > kT2sLast || scp == 0 || scp == tcp) continue;
    std::string code = Convert("GB18030", "UTF-8", simp);
    if (!IsTwoByteGb(code) || static_cast<unsigned char>(code[0]) < 0xA1 ||
        static_cast<unsigned char>(code[1]) < 0xA1)
      continue;
    t2s.emplace_back(BigEndianKey(trad), (static_cast<unsigned char>(code[0]) << 8) |
                                             static_cast<unsigned char>(code[1]));
  }
  std::sort(t2s.begin(), t2s.end());

  std::printf(
      "// Generated by ../tools/gen_conv_tables.sh (../tools/gen_conv_tables.cpp) from glibc %s "
      "iconv\n"
      "// (GB18030, EUC-KR) and the opencc 1.1.6 t2s character map (Debian package opencc,\n"
      "// Apache-2.0). Do not edit.\n"
      "#include \"conv_tables.h\"\n\n",
      argv[2]);
  auto dump = [](const char* decl, const std::vector<std::pair<uint32_t, uint32_t>>& v,
                 const char* fmt, int perLine) {
    std::printf("%s = {\n", decl);
    for (size_t i = 0; i < v.size(); ++i) {
      std::printf(fmt, v[i].first, v[i].second);
      std::printf((i + 1) % perLine == 0 || i + 1 == v.size() ? ",\n" : ",");
    }
    std::printf("};\n\n");
  };
  std::printf("const int kGb18030PairCount = %zu;\n", gb.size());
  dump("const Gb18030Pair kGb18030Pairs[]", gb, "{0x%04X,0x%04X}", 8);
  std::printf("const int kTradToSimpCount = %zu;\n", t2s.size());
  dump("const TradToSimp kTradToSimp[]", t2s, "{0x%06X,0x%04X}", 8);
  std::printf("const int kKsx1001PairCount = %zu;\n", ks.size());
  dump("const Ksx1001Pair kKsx1001Pairs[]", ks, "{0x%06X,0x%04X}", 8);
  return 0;
}
