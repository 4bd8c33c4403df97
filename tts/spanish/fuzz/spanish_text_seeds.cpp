// Seeds of the Spanish text fuzz targets, into the folder given:
//   tts_spanish_text_seeds text <folder>       sentences (UTF-8): plain ones and questions,
//                                              numbers, ordinals, money, dates, times,
//                                              abbreviations, letters, Roman numerals, control
//                                              bytes, and sentences long enough to be cut
//   tts_spanish_text_seeds expansion <folder>  inputs of spanish_expansion_fuzz.cpp, each
//                                              expansion with the forms it reads
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "text_seeds.h"

namespace {

std::vector<std::string> Sentences() {
  std::string clauses;
  for (int i = 0; clauses.size() < 700; ++i)
    clauses += "gire a la derecha en " + std::to_string(i * 37) + " metros, ";
  return {
      "El tren de las nueve llega a la estaci\xC3\xB3n central.",
      "\xC2\xBF"
      "Vienes ma\xC3\xB1"
      "ana a las 10:30? \xC2\xA1"
      "Hola!",
      "Cuesta 12,50 \xE2\x82\xAC o $100, es decir 25 EUR y 3,5 %; pagaron 1.000.000 de personas.",
      "El 5/3/2024, el 1\xC2\xBA y la 2\xC2\xAA del siglo XXI, a las 24:00 y 12:75.",
      "El Sr. Garc\xC3\xAD"
      "a y la Dra. P\xC3\xA9"
      "rez de la ONU, S.A., km 3 y 4 kg.",
      "\x01\x02 hola \x7F mundo\x1B\n",
      "1,2,3 -3 +4 1.2.3.4 000000000000000000000 # @ % & 1\xC2\xBD \xC2\xA3 \xC2\xA4 ...",
      "ABC xyz \xC3\xB1\xC3\xB1 qwrtp 123abc abc123 E-3 F-16 CD-ROM",
      clauses,
      "abc " + std::string(400, 'x') + " def",
  };
}

// [function][flags][fields with zero bytes between] (see spanish_expansion_fuzz.cpp).
std::string Expansion(int function, int flags, std::vector<std::string> fields) {
  std::string s = {char(function), char(flags)};
  for (size_t i = 0; i < fields.size(); ++i) s += (i > 0 ? std::string(1, '\0') : "") + fields[i];
  return s;
}

std::vector<std::string> Expansions() {
  return {
      Expansion(0, 0, {"1234567"}),
      Expansion(0, 1, {"21"}),
      Expansion(0, 2 | 8, {"1001"}),
      Expansion(0, 0, {"1.000.000.000"}),
      Expansion(0, 0, {std::string(40, '9')}),
      Expansion(1, 0, {"0042"}),
      Expansion(2, 0, {"3,14"}),
      Expansion(2, 0, {"-0,5"}),
      Expansion(3, 0, {"12,50", "EUR"}),
      Expansion(3, 0, {"1.000", "USD"}),
      Expansion(3, 0, {"7", "XYZ"}),
      Expansion(4, 0, {"5", "3", "2024"}),
      Expansion(4, 0, {"31", "12", "99"}),
      Expansion(5, 0, {"ONU"}),
      Expansion(5, 0,
                {"a\xF1"
                 "z"}),
      Expansion(6, 0, {"\xC1RBOL Ca\xD1"}),
  };
}

}  // namespace

int main(int argc, char** argv) {
  const bool text = argc == 3 && strcmp(argv[1], "text") == 0;
  const bool expansion = argc == 3 && strcmp(argv[1], "expansion") == 0;
  if (!text && !expansion) {
    std::fprintf(stderr, "usage: %s text|expansion <folder>\n", argv[0]);
    return 2;
  }
  return ttsfuzz::WriteTextSeeds(2, argv + 1, text ? Sentences() : Expansions());
}
