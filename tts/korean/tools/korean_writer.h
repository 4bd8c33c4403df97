// Test support of the Korean front end: ".symbol" dictionaries (whole and damaged) and a small
// ".cart" model that reads English letters as Korean phones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cart_writer.h"

namespace korean::writer {

// A dictionary with one entry or more in every section; EUC-KR text from UTF-8 via iconv.
std::string SampleSymbolText();

// Damaged variants of a dictionary text: CR line ends, no final line feed, an over-long line,
// a reading with a blank, an unknown bracket line, a bad digit count, a NUL byte.
std::vector<std::string> DamagedSymbolTexts(const std::string& text);

// One leaf per letter a-z, each giving a Korean phone (silent "-" for none).
znt::cartwriter::Model EnglishLetterModel();

bool WriteFile(const std::string& path, const std::string& bytes);

}  // namespace korean::writer
