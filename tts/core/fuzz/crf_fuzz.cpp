// Loads fuzz input as a "#binary,crf" phrase-break model and labels a short sequence with it.
#include <stddef.h>
#include <stdint.h>

#include <initializer_list>
#include <stdlib.h>
#include <string.h>

#include "crf_model.h"
#include "model_fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzFile file(data, size);
  if (file.fd < 0) return 0;
  CrfModel model;
  InitCRF(&model);
  if (LoadCRF(&model, file.path) == 0) {
    MyVectorAddr tokens;
    InitMyVectorAddr(&tokens);
    for (const char* feature : {"w=a", "w=b", "O"}) {
      MyVector* token = static_cast<MyVector*>(malloc(sizeof(MyVector)));
      VECTOR_Initialize(token, 32);
      char element[32] = {};
      // At most 31 bytes go into the zeroed array, so the text always ends in a NUL; the push then
      // copies all 32 bytes.
      strncpy(element, feature, sizeof element - 1);
      PushBackMyVector(token, element);
      // From here the list owns the heap record: ClearMyVectorAddr finalizes and frees it.
      PushBackMyVectorAddr(&tokens, token);
    }
    MyVector labels;
    VECTOR_Initialize(&labels, CRF_NAME_SIZE);
    EvalCRF(&model, &tokens, &labels);
    // The entries after the first three are zero.
    const float weights[CRF_MAX_LABELS + 1] = {1.0f, 0.5f, 2.0f};
    EvalCRFPB(&model, &tokens, &labels, weights, 0.75f);
    VECTOR_Finalize(&labels);
    ClearMyVectorAddr(&tokens);
  }
  // Runs after a failed load too, so InitCRF has to come before LoadCRF.
  ClearCRF(&model);
  return 0;
}
