// AES-128-ECB deciphering stream over a descriptor. The whole archive is enciphered block by
// block, so any 16-byte aligned stretch deciphers on its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "stream.h"

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace tolvu {

constexpr int kAesKeyLength = 16;
constexpr int kAesBlock = 16;

enum class aes_seek_kind { by_lseek, by_write };

struct aes_stream : stream_base {
  EVP_CIPHER_CTX* decrypt = nullptr;
  int block_length = kAesKeyLength;
};

aes_stream* open_aes_stream(int fd, const uint8_t* key, int key_length, int buffer_length,
                            aes_seek_kind seek);
void close_aes_stream(aes_stream* s);
// Reads up to buffer_length bytes into `buffer` (at least buffer_length bytes) and deciphers
// them in place: bytes, 0 at end of file, -1 on a read error.
ssize_t read_aes_stream(aes_stream* s, uint8_t* buffer);
// The same for `length` bytes (header reads); a partial last block is deciphered from a
// zero-padded block with a warning.
ssize_t read_crypto_ase_file(aes_stream* s, uint8_t* buffer, size_t length);
// Deciphers n bytes in place; false when the cipher fails.
bool aes_decipher(aes_stream* s, uint8_t* data, size_t n, bool warn_padding);

}  // namespace tolvu
