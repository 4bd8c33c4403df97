// Writes the seed texts of the text check fuzz target into the folder given: plain text in the
// four languages, a GBK text, damaged UTF-8 of every kind, control characters, and bytes that are
// not text between words and at either end.
#include <string>

#include "text_seeds.h"

int main(int argc, char** argv) {
  return ttsfuzz::WriteTextSeeds(
      argc, argv,
      {"In 300 metres, turn left onto Main Street.",
       "Dentro de trescientos metros, gire a la izquierda en la calle Mayor.",
       "\xEC\x82\xBC\xEB\xB0\xB1 \xEB\xAF\xB8\xED\x84\xB0 \xEC\x95\x9E\xEC\x97\x90\xEC\x84\x9C",
       "\xE5\x9C\xA8\xE4\xB8\x8B\xE4\xB8\x80\xE4\xB8\xAA\xE8\xB7\xAF\xE5\x8F\xA3\xE5\xB7\xA6\xE8"
       "\xBD\xAC\xEF\xBC\x8C \xF0\x9F\x98\x80",
       "\xC7\xB0\xB7\xBD\xCE\xE5\xB0\xD9\xC3\xD7\xD3\xD2\xD7\xAA\xBD\xF8\xC8\xEB\xD6\xD0\xC9\xBD"
       "\xC2\xB7\xA3\xAC",
       "\x80\xBF \xC3\x28 \xE2\x82\x28 \xF0\x9F\x98 \xC0\xAF \xE0\x80\xAF \xED\xA0\x80 "
       "\xF4\x90\x80\x80 \xF5\x80 \xFF\xFE \xC2\x85",
       "bell\a tab\t escape\x1B end\x7F\r\n\v\f", "\xFFstart and end\xFE",
       "word\xFFglued and \xE5\x9C\xA8\xFF\xE5\x9C\xA8 between",
       "a\xFF"
       "bcdefghijklmnop\xFEq far apart\xFF"
       "0123456789abcdef"
       "0123456789\xFE"});
}
