// Finds where the game's resource data starts inside an already open file.
#include <string.h>

#include "zemrajni.h"

long ZemraFindMarker(FILE* stream, const signed char* marker, int length) {
  if (stream == nullptr || marker == nullptr || length < 1 || length > kZemraMarkerMax) return -1;

  // Skip to the first byte equal to the marker's first byte.
  long offset = 0;
  for (;;) {
    if (offset >= kZemraMarkerWindow) return -1;
    int c = getc(stream);
    if (c == EOF) return -1;
    if (static_cast<signed char>(c) == marker[0]) break;
    ++offset;
  }

  signed char window[kZemraMarkerMax] = {};
  window[0] = marker[0];
  for (int i = 1; i < length; ++i) {
    int c = getc(stream);
    if (c == EOF) return -1;  // the marker cannot fit before the end
    window[i] = static_cast<signed char>(c);
  }

  while (offset < kZemraMarkerWindow) {
    if (memcmp(window, marker, static_cast<size_t>(length)) == 0) return offset;
    // Slide to the next candidate start: the next byte equal to the marker's first byte.
    int s = 1;
    while (s < length && window[s] != marker[0]) ++s;
    memmove(window, window + s, static_cast<size_t>(length - s));
    for (int i = length - s; i < length; ++i) {
      int c = getc(stream);
      if (c == EOF) return -1;
      window[i] = static_cast<signed char>(c);
    }
    offset += s;
  }
  return -1;
}
