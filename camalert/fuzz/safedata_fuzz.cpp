// The camera database as the engine opens it: the input is safedata.pat; the engine reads its
// version and answers a short drive through the sheets around Beijing. Sentences stay terminated
// inside their buffers.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "camalert/safe_data.h"
#include "camalert/safe_search.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  camfuzz::WriteInput("safedata.pat", data, size);
  if (QEV_Initialize(camfuzz::Folder().c_str()) == 1) {
    char v1[64] = {}, v2[64] = {};
    QEV_GetEVersion(v1, v2);
    static char store[kSentenceCount][kSentenceSize];
    char* bufs[kSentenceCount];
    for (int i = 0; i < kSentenceCount; ++i) bufs[i] = store[i];
    for (int mode = 1; mode <= 2; ++mode) {
      for (int i = 0; i < camfuzz::kFixes; ++i) {
        std::memset(store, 0x55, sizeof store);
        int nearby = 0;
        SafeData* marks = nullptr;
        MarkSafeData* list = nullptr;
        const int n = QEV_SearchInDataWithString(
            camfuzz::kLon, camfuzz::kLat - 2 * camfuzz::kStep + i * camfuzz::kStep, 90,
            60.0 + 10 * i, &nearby, mode, bufs, &marks, &list);
        if (n < 0 || n > kSentenceCount) abort();
        for (int s = 0; s < n; ++s) {
          if (memchr(store[s], '\0', kSentenceSize) == nullptr) abort();
        }
      }
    }
  }
  QEV_Final();
  return 0;
}
