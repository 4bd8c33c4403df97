// The archive listing on an enciphered archive. The input is the plain archive: its whole 16-byte
// blocks are enciphered with the key and a short tail is kept as it is (the reader's padded last
// block), so mutations reach the tar headers behind the cipher. Every listed entry lies inside
// the file.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fixture_writers.h"
#include "fuzz_support.h"
#include "image_infor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tolvu::fuzzing::set_up();
  const size_t whole = size / 16 * 16;
  std::string file = tolvu::fixtures::aes_encipher(
      std::string(reinterpret_cast<const char*>(data), whole), tolvu::fuzzing::kKey);
  file.append(reinterpret_cast<const char*>(data) + whole, size - whole);
  const int fd =
      tolvu::fuzzing::memory_file(reinterpret_cast<const uint8_t*>(file.data()), file.size());
  tolvu::image_infor* listing = tolvu::get_image_infor(fd, 1, tolvu::fuzzing::kKey);
  if (listing != nullptr) {
    for (const tolvu::image_entry& e : listing->entries) {
      if (e.offset > file.size() || e.size > file.size() - e.offset || e.name.size() > 99) abort();
    }
    tolvu::release_image_infor(listing);
  }
  close(fd);
  return 0;
}
