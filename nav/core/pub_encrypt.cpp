/*
 * Passes a buffer, its length and a direction to Global_Code.
 */
#include "pub_encrypt.h"

#include "record_scrambler.h"

int PUB_EncryptCode(void* buffer, int32_t length, int direction) {
  return Global_Code(buffer, length, direction);
}
