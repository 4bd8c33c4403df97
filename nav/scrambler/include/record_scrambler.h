// Record scrambler: keyed byte substitution with a running key, applied in
// place to stored road records (navigation engine) and camera / warning-point
// records (speed-camera library). Both libraries carry this one source, so a
// file written by one is read by the other.
//
// A buffer is walked in blocks of kScramblerBlock bytes (the last block holds
// the 1..31 remaining bytes). Every call starts again from the built-in initial
// key, so each record is scrambled on its own; after every full block the key
// becomes that block's scrambled bytes in reverse order.
#pragma once

#include <cstdint>

inline constexpr int kScramblerBlock = 32;

// Scramble (direction 0) or unscramble (any other 16-bit value) `length` bytes
// in place. A null buffer or a length <= 0 leaves everything untouched.
// The result carries no meaning; it is always 0. The navigation engine exports it as
// PUB_EncryptCode (nav/core/include/pub_encrypt.h).
int Global_Code(void* buffer, int32_t length, int direction);

int Global_EncryptCode(void* buffer, int32_t length);    // Global_Code(.., 0)
int Global_UnEncryptCode(void* buffer, int32_t length);  // Global_Code(.., 1)

// One block of `length` bytes (1..kScramblerBlock) with the running key; a
// full block replaces the key. Other lengths or null pointers do nothing.
void Global_Encrypt(uint8_t* block, int32_t length, uint8_t key[kScramblerBlock]);
void Global_UnEncrypt(uint8_t* block, int32_t length, uint8_t key[kScramblerBlock]);
