// Loads fuzz input as a ".cart" model and converts a few words with it.
#include <stddef.h>
#include <stdint.h>

#include <initializer_list>

#include "cart_model.h"
#include "model_fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzFile file(data, size);
  if (file.fd < 0) return 0;
  CartModel model;
  CART_Initialize(&model);
  if (CART_Load(&model, file.path) == 0) {
    char out[CART_OUTPUT_SIZE];
    for (const char* word :
         {"a", "abx", "cab~", "A\xC3\xA9zz", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"})
      CART_Process(&model, word, out);
  }
  CART_Finalize(&model);
  return 0;
}
