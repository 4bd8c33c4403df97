// The archive listing on a plain tar archive: every listed entry lies inside the file.
#include <cstdint>
#include <cstdlib>

#include "fuzz_support.h"
#include "image_infor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tolvu::fuzzing::set_up();
  const int fd = tolvu::fuzzing::memory_file(data, size);
  tolvu::image_infor* listing = tolvu::get_image_infor(fd, 0, tolvu::fuzzing::kKey);
  if (listing != nullptr) {
    for (const tolvu::image_entry& e : listing->entries) {
      if (e.offset > size || e.size > size - e.offset || e.name.size() > 99) abort();
      tolvu::find_image_entry(listing, e.name);
    }
    tolvu::release_image_infor(listing);
  }
  close(fd);
  return 0;
}
