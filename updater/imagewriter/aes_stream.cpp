/*
 * Wraps a buffered descriptor stream so that what is read from it comes back deciphered with
 * AES-128-ECB. Opening prepares one cipher context with the key and picks an operations table;
 * both readers then fetch bytes through that table and decipher them in the caller's buffer. Each
 * read is deciphered from its first byte, so the descriptor must stand on a 16-byte boundary
 * beforehand.
 */
#include "aes_stream.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "trace.h"

namespace tolvu {
namespace {

int aes_open(stream_base* s, int fd, int buffer_length) {
  return stream_open(s, fd, buffer_length);
}

constexpr stream_ops kAesOpsLseek = {aes_open,           stream_seek_lseek, stream_write,
                                     stream_close,       stream_read,       stream_truncate,
                                     stream_reset_buffer};
constexpr stream_ops kAesOpsWrite = {aes_open,           stream_seek_write, stream_write,
                                     stream_close,       stream_read,       stream_truncate,
                                     stream_reset_buffer};

// n must be a multiple of 16: a remainder stays inside the context, the output count falls short
// and the result is false. The 0x40000000 step is itself such a multiple, so no block straddles
// two calls.
bool decipher_blocks(EVP_CIPHER_CTX* ctx, uint8_t* data, size_t n) {
  // EVP_DecryptUpdate takes an int length; step through large buffers.
  while (n > 0) {
    size_t step = n > 0x40000000 ? 0x40000000 : n;
    int out = 0;
    if (EVP_DecryptUpdate(ctx, data, &out, data, static_cast<int>(step)) != 1 ||
        static_cast<size_t>(out) != step)
      return false;
    data += step;
    n -= step;
  }
  return true;
}

}  // namespace

aes_stream* open_aes_stream(int fd, const uint8_t* key, int key_length, int buffer_length,
                            aes_seek_kind seek) {
  // EVP_DecryptInit_ex takes no key length and reads 16 bytes from `key`.
  if (key_length != kAesKeyLength) {
    errno = EINVAL;
    return nullptr;
  }
  auto* s = new (std::nothrow) aes_stream();
  if (!s) {
    errno = ENOMEM;
    return nullptr;
  }
  s->decrypt = EVP_CIPHER_CTX_new();
  // Padding is off because EVP_DecryptUpdate would otherwise hold back the final block.
  if (!s->decrypt ||
      EVP_DecryptInit_ex(s->decrypt, EVP_aes_128_ecb(), nullptr, key, nullptr) != 1 ||
      EVP_CIPHER_CTX_set_padding(s->decrypt, 0) != 1) {
    // Freeing a null context does nothing, so a failed allocation can share this path.
    EVP_CIPHER_CTX_free(s->decrypt);
    delete s;
    errno = EINVAL;
    return nullptr;
  }
  s->block_length = key_length;
  s->ops = seek == aes_seek_kind::by_write ? &kAesOpsWrite : &kAesOpsLseek;
  if (s->ops->open(s, fd, buffer_length) < 0) {
    EVP_CIPHER_CTX_free(s->decrypt);
    delete s;
    return nullptr;
  }
  return s;
}

void close_aes_stream(aes_stream* s) {
  if (!s) return;
  // Must precede close and delete, as it needs the stream's buffer pointer and length.
  if (s->buffer) OPENSSL_cleanse(s->buffer, static_cast<size_t>(s->buffer_length));
  s->ops->close(s);
  EVP_CIPHER_CTX_free(s->decrypt);  // also wipes the key schedule
  delete s;
}

bool aes_decipher(aes_stream* s, uint8_t* data, size_t n, bool warn_padding) {
  // For n = 20, whole is 16 and rest is 4.
  size_t whole = n - n % kAesBlock;
  if (!decipher_blocks(s->decrypt, data, whole)) return false;
  size_t rest = n - whole;
  if (rest) {
    if (warn_padding) TW_WARN("padding -> pad len %zu", rest);
    uint8_t block[32] = {};
    memcpy(block, data + whole, rest);
    if (!decipher_blocks(s->decrypt, block, kAesBlock)) return false;
    memcpy(data + whole, block, rest);
  }
  return true;
}

ssize_t read_aes_stream(aes_stream* s, uint8_t* buffer) {
  ssize_t n = s->ops->read(s, buffer, static_cast<size_t>(s->buffer_length));
  if (n < 0) return -1;
  if (!aes_decipher(s, buffer, static_cast<size_t>(n), false)) {
    errno = EIO;
    return -1;
  }
  return n;
}

ssize_t read_crypto_ase_file(aes_stream* s, uint8_t* buffer, size_t length) {
  ssize_t n = s->ops->read(s, buffer, length);
  if (n < 0) return -1;
  if (!aes_decipher(s, buffer, static_cast<size_t>(n), true)) {
    errno = EIO;
    return -1;
  }
  return n;
}

}  // namespace tolvu
