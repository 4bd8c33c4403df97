// Letter-to-sound trees (`CartModel`): one classification tree per letter turns a written word
// into a phone string. The model is the caller's record, loaded from a ".cart" file.
#pragma once

#include <stdint.h>

#include "cart_format.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CartModel {
  int32_t nLetters;         // L; the header fields, in file order
  int32_t nPhones;          // P
  int32_t nRecords;         // R
  int32_t nNodes;           // N
  const uint8_t* pLetters;  // tables inside pData, in file order
  const uint8_t* pPhones;
  const uint8_t* pRecords;
  const uint8_t* pRoots;
  const uint8_t* pNodes;
  uint8_t* pData;  // owned: the file after its header
  int32_t nDataSize;
  uint8_t nBoundaryPhone;   // phone code of "~"
  uint8_t nBoundaryKeyPos;  // 1 + position of "~" in the letter table
  uint8_t nBoundaryLetter;  // letter code of "~": L + 1
} CartModel;

// Results of CART_Load.
enum {
  CART_ERR_NO_PATH = -1,
  CART_ERR_OPEN = -2,
  CART_ERR_MEMORY = -3,
  CART_ERR_HEADER = -4,    // header short, or a count out of range (L, P above 254; negative R, N)
  CART_ERR_LETTERS = -5,   // letter table short
  CART_ERR_PHONES = -6,    // phone table short
  CART_ERR_RECORDS = -7,   // question records short
  CART_ERR_ROOTS = -8,     // root index short
  CART_ERR_NODES = -9,     // node table short
  CART_ERR_CONTENT = -10,  // an unterminated key or name, "~" or "-" missing, an unknown question
                           // type, or a root, child or phone index out of range
};

// Longest word CART_Process converts (bytes); longer words are cut.
#define CART_MAX_WORD 127
// Bytes the output buffer of CART_Process must hold: a tab, one phone name of at most 9 bytes
// and a blank per character, the terminator.
#define CART_OUTPUT_SIZE (1 + CART_MAX_WORD * CART_PHONE_SIZE + 1)

int CART_Initialize(CartModel* model);
int CART_Load(CartModel* model, const char* path);
// Writes a tab and the blank-separated phones of `word` into `out` (CART_OUTPUT_SIZE bytes).
// Characters the model does not know are dropped; a word without characters leaves `out` as it
// was. Returns 0.
int CART_Process(const CartModel* model, const char* word, char* out);
int CART_Finalize(CartModel* model);

#ifdef __cplusplus
}
#endif
