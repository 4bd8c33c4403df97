/*
 * Substitutes each byte through a fixed table and XORs it with a running key, or undoes this, in
 * place. Both tables are built at compile time, the inverse from the forward one. Global_Code cuts
 * the buffer into blocks and passes one key array through the block functions, which update it, so
 * blocks must be handled in order from the first.
 */
#include "record_scrambler.h"

#include <array>
#include <cstring>

namespace {

// ---------------------------------------------------------------------------
// The scrambler's data. Stored route data and camera files depend on these
// exact values: never change them.
// ---------------------------------------------------------------------------

// Seed of the substitution permutation (xorshift32 driving a Fisher-Yates
// shuffle of 0..255, evaluated at compile time).
constexpr uint32_t kSubstitutionSeed = 0x6B51A7E3u;

// Initial running key of every call.
constexpr std::array<uint8_t, kScramblerBlock> kInitialKey = {
    0x3C, 0xA1, 0x58, 0x0E, 0xD7, 0x92, 0x4B, 0x66, 0x1F, 0xE8, 0x75, 0xB0, 0x29, 0xC4, 0x83, 0x5D,
    0xF2, 0x07, 0x9A, 0x6E, 0x31, 0xBD, 0x48, 0xC9, 0x14, 0x8F, 0x53, 0xEA, 0x7C, 0x26, 0xB5, 0x90,
};

constexpr std::array<uint8_t, 256> MakeSubstitution() {
  std::array<uint8_t, 256> s{};
  for (int i = 0; i < 256; ++i) s[i] = static_cast<uint8_t>(i);
  uint32_t x = kSubstitutionSeed;
  // Each step swaps entry i with one at 0..i, so values only change places and none is lost or
  // doubled. The shift order and the modulo determine the table, and with it the stored format.
  for (int i = 255; i > 0; --i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    const int j = static_cast<int>(x % static_cast<uint32_t>(i + 1));
    const uint8_t t = s[i];
    s[i] = s[j];
    s[j] = t;
  }
  return s;
}

constexpr std::array<uint8_t, 256> MakeInverse(const std::array<uint8_t, 256>& s) {
  std::array<uint8_t, 256> inv{};
  for (int i = 0; i < 256; ++i) inv[s[i]] = static_cast<uint8_t>(i);
  return inv;
}

constexpr std::array<uint8_t, 256> kSubstitution = MakeSubstitution();
constexpr std::array<uint8_t, 256> kInverse = MakeInverse(kSubstitution);

// A doubled value would fail here: if s[3] equalled s[9], inv would hold 9 and the check at 3
// would not match.
constexpr bool IsPermutation(const std::array<uint8_t, 256>& s,
                             const std::array<uint8_t, 256>& inv) {
  for (int i = 0; i < 256; ++i)
    if (inv[s[i]] != i) return false;
  return true;
}
static_assert(IsPermutation(kSubstitution, kInverse), "substitution table must be a permutation");

}  // namespace

// Substitution comes first, then the XOR; Global_UnEncrypt has to reverse that order.
void Global_Encrypt(uint8_t* block, int32_t length, uint8_t key[kScramblerBlock]) {
  if (block == nullptr || key == nullptr || length <= 0 || length > kScramblerBlock) return;
  for (int32_t i = 0; i < length; ++i)
    block[i] = static_cast<uint8_t>(kSubstitution[block[i]] ^ key[i]);
  if (length == kScramblerBlock) {
    for (int i = 0; i < kScramblerBlock; ++i) key[i] = block[kScramblerBlock - 1 - i];
  }
}

void Global_UnEncrypt(uint8_t* block, int32_t length, uint8_t key[kScramblerBlock]) {
  if (block == nullptr || key == nullptr || length <= 0 || length > kScramblerBlock) return;
  // The next key comes from the scrambled bytes, which the loop overwrites, so they are saved
  // first.
  uint8_t scrambled[kScramblerBlock];
  for (int32_t i = 0; i < length; ++i) {
    scrambled[i] = block[i];
    block[i] = kInverse[static_cast<uint8_t>(block[i] ^ key[i])];
  }
  if (length == kScramblerBlock) {
    for (int i = 0; i < kScramblerBlock; ++i) key[i] = scrambled[kScramblerBlock - 1 - i];
  }
}

int Global_Code(void* buffer, int32_t length, int direction) {
  if (buffer == nullptr || length <= 0) return 0;
  // Only the low 16 bits count: 0x10000 scrambles, -1 unscrambles.
  const bool unscramble = static_cast<int16_t>(direction) != 0;
  uint8_t key[kScramblerBlock];
  // Working on a copy keeps the initial key intact for the next call.
  std::memcpy(key, kInitialKey.data(), sizeof key);
  auto* p = static_cast<uint8_t*>(buffer);
  for (int32_t done = 0; done < length; done += kScramblerBlock) {
    // A length of 70 gives blocks of 32, 32 and 6; the short one leaves the key as it is.
    const int32_t n = length - done < kScramblerBlock ? length - done : kScramblerBlock;
    if (unscramble)
      Global_UnEncrypt(p + done, n, key);
    else
      Global_Encrypt(p + done, n, key);
  }
  return 0;
}

int Global_EncryptCode(void* buffer, int32_t length) { return Global_Code(buffer, length, 0); }

int Global_UnEncryptCode(void* buffer, int32_t length) { return Global_Code(buffer, length, 1); }
