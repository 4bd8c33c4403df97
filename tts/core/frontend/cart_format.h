// Layout of the ".cart" letter-to-sound model file, shared by the loader and our writer.
// All integers little-endian.
//   0   int32 L          letters (the letter table holds L + 1 keys: the letters and "~")
//   4   int32 P          phones (the phone table holds P + 1 names)
//   8   int32 R          question records
//   12  int32 N          tree nodes
//   16  3 * (L + 1)      letter keys: one character of 1 or 2 bytes, zero-filled; sorted (strcmp)
//       10 * (P + 1)     phone names: up to 9 bytes, zero-filled; sorted; hold "-" and "~"
//       34 * R           question records: type letter, signed k, 32 bytes of set / sequence
//       4 * L            root index: node of the tree of letter code c (1..L) at c - 1
//       8 * N            nodes: u16 record (>= R: leaf), u16 yes, u16 no, u8 phone code, u8 extra
// Bytes after the nodes are ignored.
#pragma once

#include <stdint.h>

enum {
  CART_HEADER_SIZE = 16,
  CART_KEY_SIZE = 3,
  CART_PHONE_SIZE = 10,
  CART_RECORD_SIZE = 34,
  CART_ROOT_SIZE = 4,
  CART_NODE_SIZE = 8,
  CART_SET_OFFSET = 2,   // first byte of the set / sequence in a record
  CART_SET_BYTES = 32,   // 256 codes, bit b % 8 of byte b / 8
  CART_MAX_CODES = 254,  // letter and phone codes are bytes: L and P at most 254
};

// Question types.
enum {
  CART_Q_END = 'E',
  CART_Q_OFFSET_LETTER = 'G',
  CART_Q_LETTER_PHONE = 'J',
  CART_Q_SEQUENCE = 'N',
  CART_Q_PHONE = 'P',
  CART_Q_START = 'S',
};

#define CART_BOUNDARY_KEY "~"
#define CART_SILENT_PHONE "-"
