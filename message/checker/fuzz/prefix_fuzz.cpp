// The checker's prefix test on a file the input writes: the first byte chooses the file
// information Java hands over (bit 0: an export type other than 0; bit 1: no file name), the rest
// is the file. The test reads the file's first 238 bytes and compares them with the message
// prefix.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kq/fuzz_dir.h"
#include "zqv_container.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const std::string path = kq::fuzz::WorkDir("zqv_prefix_fuzz") + "/file.jpg";
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) abort();
  for (size_t at = 1; at < size;) {
    const ssize_t n = write(fd, data + at, size - at);
    if (n <= 0) abort();
    at += static_cast<size_t>(n);
  }
  if (close(fd) != 0) abort();
  const CodingFileInfo info{(data[0] & 1) != 0 ? 1 : 0,
                            (data[0] & 2) != 0 ? nullptr : const_cast<char*>(path.c_str())};
  const int r = QorZQV_IsZQVJPEGExifFile(nullptr, &info);
  if (r != 0 && r != 3 && r != 26) abort();
  return 0;
}
