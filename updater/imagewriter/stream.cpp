/*
 * Moves bytes between a descriptor and memory, carrying on after short or interrupted calls, and
 * counts the bytes passed in position. stream_open has to run first: it allocates the scratch
 * buffer whose length sets the step of the three seeks. Two seeks go through stream_read or
 * stream_write, which advance position; the lseek one advances it itself. Closing goes through
 * stream_reset_buffer, which frees the buffer and leaves the descriptor open for the caller.
 */
#include "stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "trace.h"

namespace tolvu {

ssize_t read_full(int fd, void* data, size_t length) {
  size_t done = 0;
  while (done < length) {
    ssize_t n = read(fd, static_cast<uint8_t*>(data) + done, length - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

int write_full(int fd, const void* data, size_t length) {
  size_t done = 0;
  while (done < length) {
    ssize_t n = write(fd, static_cast<const uint8_t*>(data) + done, length - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // A write that moves nothing sets no errno and could repeat for ever, so it ends as EIO.
    if (n == 0) {
      errno = EIO;
      return -1;
    }
    done += static_cast<size_t>(n);
  }
  return 0;
}

int stream_open(stream_base* s, int fd, int buffer_length) {
  // A length of 0 would give seek steps of 0 bytes, and the seek loops would never end.
  if (buffer_length <= 0) {
    errno = EINVAL;
    return -1;
  }
  s->buffer = static_cast<uint8_t*>(calloc(1, static_cast<size_t>(buffer_length)));
  if (!s->buffer) {
    errno = ENOMEM;
    return -1;
  }
  s->fd = fd;
  s->buffer_length = buffer_length;
  s->position = 0;
  s->opened = 1;
  return 0;
}

int stream_close(stream_base* s) { return stream_reset_buffer(s, 1); }

ssize_t stream_read(stream_base* s, void* data, size_t length) {
  size_t done = 0;
  while (done < length) {
    ssize_t n = read(s->fd, static_cast<uint8_t*>(data) + done, length - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      TW_ERROR("read (bs : %zu, remain : %zu)", length, length - done);
      // After a partial read the count is returned instead of -1, so a short count can mean end of
      // file or an error.
      if (done == 0) return -1;
      break;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  s->position += done;
  return static_cast<ssize_t>(done);
}

ssize_t stream_write(stream_base* s, const void* data, size_t length) {
  if (write_full(s->fd, data, length) < 0) {
    TW_ERROR("write (bs : %zu)", length);
    return -1;
  }
  s->position += length;
  return static_cast<ssize_t>(length);
}

int stream_truncate(stream_base* s, uint64_t length) {
  return ftruncate(s->fd, static_cast<off_t>(length));
}

int stream_reset_buffer(stream_base* s, int release) {
  if (release) {
    free(s->buffer);
    // With the pointer null, a second close frees nothing and a later reset without release skips
    // the memset.
    s->buffer = nullptr;
    s->opened = 0;
  } else if (s->buffer) {
    memset(s->buffer, 0, static_cast<size_t>(s->buffer_length));
  }
  return 0;
}

int stream_seek_lseek(stream_base* s, uint64_t distance) {
  while (distance > 0) {
    // With a 64-byte buffer a distance of 150 is covered in steps of 64, 64 and 22.
    uint64_t step = std::min<uint64_t>(distance, static_cast<uint64_t>(s->buffer_length));
    if (lseek(s->fd, static_cast<off_t>(step), SEEK_CUR) < 0) return -1;
    s->position += step;
    distance -= step;
  }
  return 0;
}

int stream_seek_write(stream_base* s, uint64_t distance) {
  memset(s->buffer, 0, static_cast<size_t>(s->buffer_length));
  while (distance > 0) {
    size_t step = static_cast<size_t>(std::min<uint64_t>(distance, s->buffer_length));
    if (stream_write(s, s->buffer, step) < 0) return -1;
    distance -= step;
  }
  return 0;
}

int stream_seek_read(stream_base* s, uint64_t distance) {
  uint64_t skipped = 0;
  while (skipped < distance) {
    size_t step = static_cast<size_t>(std::min<uint64_t>(distance - skipped, s->buffer_length));
    ssize_t n = stream_read(s, s->buffer, step);
    // End of file before the distance is covered is a failure, and read sets no errno for it.
    if (n <= 0 || static_cast<size_t>(n) < step) {
      if (n >= 0) errno = EIO;
      TW_ERROR("failed write (off %llu)", static_cast<unsigned long long>(skipped));
      return -1;
    }
    skipped += step;
  }
  return 0;
}

}  // namespace tolvu
