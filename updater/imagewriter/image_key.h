// The archive key from the command line.
#pragma once

#include <cstdint>
#include <string>

namespace tolvu {

constexpr int kKeyBytes = 16;

// manual == 0: hexadecimal text in which the two characters of every pair are swapped (the
// second character gives the high half of its byte); up to 32 characters, shorter texts leave
// the remaining bytes zero. manual != 0: the raw key bytes, at most 16.
// False for a malformed text (odd length, a non-hexadecimal character, too long); the key is
// then all zero.
bool parse_image_key(const std::string& text, int manual, uint8_t key[kKeyBytes]);

// "fd:N": the key text is read from descriptor N (to its end, one final line feed dropped) and
// the descriptor closed. False when the descriptor cannot be read or holds over 64 bytes.
bool is_key_descriptor(const char* arg, int* fd);
bool read_key_descriptor(int fd, std::string* text);

}  // namespace tolvu
