// Descriptor streams with an operations table, shared by the AES and sparse input streams.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

// Images and archive entries pass 4 GiB: every offset handed to lseek, pread, pwrite and ftruncate
// is 64-bit, also on the 32-bit phone (the build defines _FILE_OFFSET_BITS=64).
static_assert(sizeof(off_t) == 8, "64-bit off_t needed: build with -D_FILE_OFFSET_BITS=64");

namespace tolvu {

struct stream_base;

struct stream_ops {
  int (*open)(stream_base* s, int fd, int buffer_length);
  int (*seek)(stream_base* s, uint64_t distance);
  ssize_t (*write)(stream_base* s, const void* data, size_t length);
  int (*close)(stream_base* s);
  ssize_t (*read)(stream_base* s, void* data, size_t length);
  int (*truncate)(stream_base* s, uint64_t length);
  int (*reset_buffer)(stream_base* s, int release);
};

struct stream_base {
  int fd = -1;
  int opened = 0;
  int buffer_length = 0;
  uint8_t* buffer = nullptr;
  uint64_t position = 0;  // bytes moved
  const stream_ops* ops = nullptr;
};

// Common operations.
int stream_open(stream_base* s, int fd, int buffer_length);
int stream_close(stream_base* s);
// Reads until `length` bytes or end of file, retrying on EINTR; bytes read, or what was read
// before an error (-1 when nothing was).
ssize_t stream_read(stream_base* s, void* data, size_t length);
ssize_t stream_write(stream_base* s, const void* data, size_t length);
int stream_truncate(stream_base* s, uint64_t length);
int stream_reset_buffer(stream_base* s, int release);
// Seek by lseek relative to the current position, in steps of at most the buffer length.
int stream_seek_lseek(stream_base* s, uint64_t distance);
// Seek by writing zero-filled buffers (for descriptors that cannot seek).
int stream_seek_write(stream_base* s, uint64_t distance);
// Seek by reading and dropping (for inputs that cannot seek).
int stream_seek_read(stream_base* s, uint64_t distance);

// Plain descriptor helpers, retrying on EINTR and short counts.
// read_full: bytes read (short only at end of file), -1 on error.
ssize_t read_full(int fd, void* data, size_t length);
// write_full: 0 when every byte is written, -1 on error.
int write_full(int fd, const void* data, size_t length);

}  // namespace tolvu
