// The record scrambler as the navigation engine exports it.
#pragma once
#include <cstdint>

#include "kq/export.h"

extern "C" {
// Global_Code of the shared record scrambler: direction 0 scrambles, any other 16-bit value
// unscrambles `length` bytes in place; always 0.
KQ_EXPORT int PUB_EncryptCode(void* buffer, int32_t length, int direction);
}
