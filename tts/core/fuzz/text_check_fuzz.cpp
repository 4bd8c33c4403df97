// The engine's check of a request's text, fed arbitrary bytes: what it keeps holds no byte that is
// not text, is taken from the input in order, passes the check again unchanged, and the count it
// reports is what it left out; text without such bytes is kept whole.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "text_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);  // ends at its first NUL
  const char* in = text.c_str();
  const size_t length = std::char_traits<char>::length(in);
  std::string kept;
  const size_t dropped = znt::DropNonText(in, &kept);
  if (dropped != length - kept.size() || znt::HasNonText(kept.c_str())) abort();
  if (!znt::HasNonText(in) && (dropped != 0 || kept != std::string(in, length))) abort();
  size_t at = 0;
  for (char c : kept) {
    while (at < length && in[at] != c) ++at;
    if (at++ == length) abort();
  }
  std::string again;
  if (znt::DropNonText(kept.c_str(), &again) != 0 || again != kept) abort();
  return 0;
}
