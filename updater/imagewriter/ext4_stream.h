// Sparse ext4 image expansion from a stream (a pipe) into an output descriptor.
#pragma once

#include <cstdint>

#include "sparse_format.h"
#include "stream.h"

namespace tolvu {

struct ext4_stream : stream_base {
  sparse::file_header* header = nullptr;
};

// The checks a sparse file header must pass before its image is expanded: 0, or -1 after an
// error line.
int check_sparse_file_header(const sparse::file_header& h);
// Opens the stream on fd when `open` is set, then reads and checks the file header.
ext4_stream* fdopen_ext4_stream(int fd, int buffer_length, int open);
void close_ext4_stream(ext4_stream* s);
// Expands every chunk into out_fd and checks the block count and CRC-32: 0 or -1. An image whose
// header promises more than `limit` bytes (0: no limit), or a chunk that runs past the header's
// block count, is refused before anything of it is written.
int extract_ext4_image_with_stream(ext4_stream* s, int out_fd, uint64_t limit = 0);

}  // namespace tolvu
