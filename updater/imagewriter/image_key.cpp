/*
 * Decodes the archive key from text into 16 bytes, and reads that text from a descriptor when the
 * argument has the form "fd:N". Key material left in a stack buffer or a half-decoded key is wiped
 * with OPENSSL_cleanse, which the compiler may not drop as it may a plain memset.
 */
#include "image_key.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <openssl/crypto.h>

#include "stream.h"

namespace tolvu {
namespace {

int nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool parse_image_key(const std::string& text, int manual, uint8_t key[kKeyBytes]) {
  memset(key, 0, kKeyBytes);
  if (manual) {
    if (text.size() > kKeyBytes) return false;
    memcpy(key, text.data(), text.size());
    return true;
  }
  if (text.size() > 2 * kKeyBytes || text.size() % 2 != 0) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    int low = nibble(text[i]);
    int high = nibble(text[i + 1]);
    if (low < 0 || high < 0) {
      OPENSSL_cleanse(key, kKeyBytes);
      return false;
    }
    // "1a" gives low 1 and high 10, hence 0xA1.
    key[i / 2] = static_cast<uint8_t>(high << 4 | low);
  }
  return true;
}

bool is_key_descriptor(const char* arg, int* fd) {
  if (strncmp(arg, "fd:", 3) != 0) return false;
  const char* digits = arg + 3;
  // Nine digits reach 999999999 at most, which fits an int, so atoi cannot overflow.
  if (!*digits || strlen(digits) > 9 || strspn(digits, "0123456789") != strlen(digits))
    return false;
  *fd = atoi(digits);
  return true;
}

bool read_key_descriptor(int fd, std::string* text) {
  // Larger than the 64-byte limit, so that a longer text is noticed instead of being cut.
  char buf[66];
  ssize_t n = read_full(fd, buf, sizeof buf);
  close(fd);
  bool ok = n >= 0 && n <= 64;
  if (ok) {
    size_t len = static_cast<size_t>(n);
    if (len && buf[len - 1] == '\n') --len;
    if (len && buf[len - 1] == '\r') --len;
    text->assign(buf, len);
  }
  OPENSSL_cleanse(buf, sizeof buf);
  return ok;
}

}  // namespace tolvu
