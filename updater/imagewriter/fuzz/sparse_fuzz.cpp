// Sparse image expansion as the pipeline's sparse stage runs it: the image read as a stream, the
// expanded blocks written to a device (here /dev/null).
#include <fcntl.h>

#include <cstdint>
#include <cstdlib>

#include "ext4_stream.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tolvu::fuzzing::set_up();
  static const int out = open("/dev/null", O_WRONLY);
  if (out < 0) abort();
  const int in = tolvu::fuzzing::memory_file(data, size);
  tolvu::ext4_stream* s = tolvu::fdopen_ext4_stream(in, 4096, 1);
  if (s != nullptr) {
    // A partition of 64 MiB, as the pipeline limits the expansion to its device's size.
    tolvu::extract_ext4_image_with_stream(s, out, 64u << 20);
    tolvu::close_ext4_stream(s);
  }
  close(in);
  return 0;
}
