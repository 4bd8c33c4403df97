/*
 * Expands a sparse image, read front to back from a stream, into a plain image on an output
 * descriptor. Opening reads and checks the file header; extraction then takes the chunks in order,
 * a chunk header and then its data or zeros. The stream's position is shared by all these steps,
 * so each must consume exactly its own bytes or the next header is decoded from the wrong place. A
 * CRC and a block count build up over the chunks and are compared with the header's at the end,
 * after the output has been written.
 */
#include "ext4_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "crc32.h"
#include "trace.h"

namespace tolvu {
namespace {

int ext4_open(stream_base* s, int fd, int buffer_length) {
  return stream_open(s, fd, buffer_length);
}

// The initialisers are positional, so their order must follow the members of stream_ops.
constexpr stream_ops kExt4Ops = {ext4_open,   stream_seek_read, stream_write,       stream_close,
                                 stream_read, stream_truncate,  stream_reset_buffer};

constexpr size_t kZeroWrite = 0x100000;  // zeros of a don't-care chunk go out in 1 MiB writes

int get_sparse_header_file(ext4_stream* s) {
  uint8_t raw[sparse::kFileHeaderSize];
  ssize_t n = s->ops->read(s, raw, sizeof raw);
  // A short count means the input ended early and brings no errno of its own, so EIO is set; on a
  // negative count errno is left as it is.
  if (n != static_cast<ssize_t>(sizeof raw)) {
    if (n >= 0) errno = EIO;
    TW_ERROR("Error reading sparse file header");
    return -1;
  }
  sparse::file_header h = sparse::decode_file_header(raw);
  if (check_sparse_file_header(h) < 0) return -1;
  // A file header may be longer than the part decoded here. The surplus is skipped so that the
  // next read starts at the first chunk header.
  if (h.file_hdr_sz > sparse::kFileHeaderSize &&
      s->ops->seek(s, h.file_hdr_sz - sparse::kFileHeaderSize) < 0)
    return -1;
  *s->header = h;
  return 0;
}

int get_chunk_header_file(ext4_stream* s, sparse::chunk_header* c) {
  uint8_t raw[sparse::kChunkHeaderSize];
  ssize_t n = s->ops->read(s, raw, sizeof raw);
  if (n != static_cast<ssize_t>(sizeof raw)) {
    if (n >= 0) errno = EIO;
    TW_ERROR("Error reading chunk header");
    return -1;
  }
  *c = sparse::decode_chunk_header(raw);
  // Cannot go below zero, because check_sparse_file_header refused any smaller chunk_hdr_sz.
  uint16_t extra = s->header->chunk_hdr_sz - sparse::kChunkHeaderSize;
  if (extra && s->ops->seek(s, extra) < 0) return -1;
  return 0;
}

// Accepts a chunk only if its total_sz agrees with its type. With 4096-byte blocks and a
// chunk_hdr_sz of 12, a raw chunk of 3 blocks must state 3 * 4096 + 12 = 12300, and a don't-care
// chunk just 12, as no data follows it.
int get_chunk_type(const ext4_stream* s, const sparse::chunk_header& c) {
  const sparse::file_header& h = *s->header;
  switch (c.chunk_type) {
    case sparse::kChunkRaw:
      if (static_cast<uint64_t>(c.chunk_sz) * h.blk_sz + h.chunk_hdr_sz != c.total_sz) {
        errno = EINVAL;
        TW_ERROR("bogus chunk size for chunk, type Raw");
        return -1;
      }
      return c.chunk_type;
    case sparse::kChunkDontCare:
      if (c.total_sz != h.chunk_hdr_sz) {
        errno = EINVAL;
        TW_ERROR("Bogus chunk size for chunk, type Dont Care");
        return -1;
      }
      return c.chunk_type;
    default:
      errno = EINVAL;
      TW_ERROR("Unknown chunk type 0x%4.4x\n", c.chunk_type);
      return -1;
  }
}

int process_raw_chunk(ext4_stream* s, const sparse::chunk_header& c, int out_fd, uint32_t* crc) {
  uint64_t remaining = static_cast<uint64_t>(c.chunk_sz) * s->header->blk_sz;
  while (remaining > 0) {
    // Pieces are bounded by the stream's buffer: 12288 bytes through an 8192-byte buffer go as
    // 8192 and then 4096.
    size_t n = static_cast<size_t>(std::min<uint64_t>(remaining, s->buffer_length));
    ssize_t got = s->ops->read(s, s->buffer, n);
    if (got != static_cast<ssize_t>(n)) {
      if (got >= 0) errno = EIO;  // input ended inside the chunk
      TW_ERROR("read returned an error copying a raw chunk");
      return -1;
    }
    *crc = crc32_update(*crc, s->buffer, n);
    if (write_full(out_fd, s->buffer, n) < 0) {
      TW_ERROR("write returned an error copying a raw chunk");
      return -1;
    }
    remaining -= n;
  }
  return 0;
}

// Writes real zeros instead of skipping ahead, so old content of the output does not survive in
// these blocks. `zeros` must hold kZeroWrite bytes; a chunk of 2.5 MiB takes writes of 1, 1 and
// 0.5 MiB.
int process_dont_care_chunk(ext4_stream* s, const sparse::chunk_header& c, int out_fd,
                            const uint8_t* zeros, uint32_t* crc) {
  uint64_t remaining = static_cast<uint64_t>(c.chunk_sz) * s->header->blk_sz;
  for (uint64_t left = remaining; left > 0;) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(left, kZeroWrite));
    if (write_full(out_fd, zeros, n) < 0) {
      TW_ERROR("write returned an error filling a don't care chunk");
      return -1;
    }
    left -= n;
  }
  // The CRC runs over the same zeros, in the large pieces the writes used.
  for (uint64_t left = remaining; left > 0;) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(left, kZeroWrite));
    *crc = crc32_update(*crc, zeros, n);
    left -= n;
  }
  return 0;
}

}  // namespace

int check_sparse_file_header(const sparse::file_header& h) {
  if (h.magic != sparse::kMagic) {
    errno = EINVAL;
    TW_ERROR("Bad magic");
    return -1;
  }
  if (h.major_version != sparse::kMajorVersion) {
    errno = EINVAL;
    TW_ERROR("Unknown major version number");
    return -1;
  }
  // Larger headers are fine, since their surplus is skipped, but smaller ones would break the
  // subtractions that work out that surplus.
  if (h.file_hdr_sz < sparse::kFileHeaderSize || h.chunk_hdr_sz < sparse::kChunkHeaderSize) {
    errno = EINVAL;
    TW_ERROR("bad header sizes %u/%u", h.file_hdr_sz, h.chunk_hdr_sz);
    return -1;
  }
  if (h.blk_sz == 0 || h.blk_sz % 4 != 0 || h.blk_sz > sparse::kMaxBlockSize) {
    errno = EINVAL;
    TW_ERROR("bad block size %u", h.blk_sz);
    return -1;
  }
  return 0;
}

// The caller owns the result and releases it with close_ext4_stream. On failure the result is null
// and what was allocated here has been freed.
ext4_stream* fdopen_ext4_stream(int fd, int buffer_length, int open) {
  auto* s = new (std::nothrow) ext4_stream();
  if (!s) {
    errno = ENOMEM;
    return nullptr;
  }
  s->ops = &kExt4Ops;
  if (open && s->ops->open(s, fd, buffer_length) < 0) {
    delete s;
    return nullptr;
  }
  s->header = new (std::nothrow) sparse::file_header();
  if (!s->header) {
    errno = ENOMEM;
    TW_ERROR("failed to alloc memory header");
    close_ext4_stream(s);
    return nullptr;
  }
  if (get_sparse_header_file(s) < 0) {
    TW_ERROR("failed to read header");
    close_ext4_stream(s);
    return nullptr;
  }
  return s;
}

// Also takes a half-built stream: `opened` guards the close, and deleting a null header does
// nothing.
void close_ext4_stream(ext4_stream* s) {
  if (!s) return;
  if (s->opened) s->ops->close(s);
  delete s->header;
  delete s;
}

int extract_ext4_image_with_stream(ext4_stream* s, int out_fd, uint64_t limit) {
  const sparse::file_header& h = *s->header;
  // Widened before multiplying: 1048576 blocks of 4096 bytes are 4 GiB, which would wrap to 0 in
  // 32 bits and pass the limit.
  const uint64_t expanded = static_cast<uint64_t>(h.total_blks) * h.blk_sz;
  if (limit && expanded > limit) {
    errno = EFBIG;
    TW_ERROR("image of %llu bytes does not fit %llu bytes",
             static_cast<unsigned long long>(expanded), static_cast<unsigned long long>(limit));
    return -1;
  }
  // The trailing () clears the buffer; both the writes and the CRC of don't-care chunks depend on
  // that.
  std::unique_ptr<uint8_t[]> zeros(new (std::nothrow) uint8_t[kZeroWrite]());
  if (!zeros) {
    errno = ENOMEM;
    TW_ERROR("cannot malloc zero buf");
    return -1;
  }
  uint32_t crc = 0;
  uint64_t blocks = 0;
  for (uint32_t i = 0; i < h.total_chunks; ++i) {
    sparse::chunk_header c;
    if (get_chunk_header_file(s, &c) < 0) return -1;
    int type = get_chunk_type(s, c);
    if (type < 0) return -1;
    // The chunks' blocks add up to the header's total: a chunk that would go past it is refused
    // before any of its bytes is written.
    if (c.chunk_sz > h.total_blks - blocks) {
      errno = EINVAL;
      TW_ERROR("chunk %u of %u blocks runs past the image's %u blocks (%llu before it)", i,
               c.chunk_sz, h.total_blks, static_cast<unsigned long long>(blocks));
      return -1;
    }
    int rc = type == sparse::kChunkRaw ? process_raw_chunk(s, c, out_fd, &crc)
                                       : process_dont_care_chunk(s, c, out_fd, zeros.get(), &crc);
    if (rc < 0) return -1;
    // As each chunk was held to the blocks left, this never passes total_blks and the subtraction
    // in that check cannot wrap. With 90 of 100 blocks done, a chunk of 10 is accepted and one of
    // 11 refused.
    blocks += c.chunk_sz;
  }
  TW_ETRACE("total size : %llu\n", static_cast<unsigned long long>(blocks * h.blk_sz));
  // Only a shortfall can get here, when the chunks end before filling the promised blocks.
  if (blocks != h.total_blks) {
    errno = EINVAL;
    TW_ERROR("wrote %llu blocks, expected to write %u blocks\n",
             static_cast<unsigned long long>(blocks), h.total_blks);
    return -1;
  }
  if (h.image_checksum != crc) {
    errno = EINVAL;
    TW_ERROR("computed crc32 of 0x%8.8x, expected 0x%8.8x\n", crc, h.image_checksum);
    return -1;
  }
  return 0;
}

}  // namespace tolvu
