// The user's warning points as the engine loads them: the input is uspoi.pat. At most 200 points
// are held, and a drive past them warns of held points in terminated sentences.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "camalert/usp_poi.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  camfuzz::WriteInput("uspoi.pat", data, size);
  if (USP_Init(camfuzz::Folder().c_str()) == 1) {
    USP_ReadAllData();
    int count = 0;
    USPPOI* records = nullptr;
    if (USP_GetData(&count, &records, 0) == 1 && (count < 0 || count > 200)) abort();
    for (int lang : {129, 130}) {
      USP_SetLangType(lang);
      for (int i = 0; i < camfuzz::kFixes; ++i) {
        char text[256];
        std::memset(text, 0x55, sizeof text);
        int n = 0;
        USPPOI* recs = nullptr;
        const int slot = USP_GetSoundPOI(90, static_cast<uint16_t>(40 + 20 * i), camfuzz::kLon,
                                         camfuzz::kLat - 2 * camfuzz::kStep + i * camfuzz::kStep,
                                         &n, &recs, text, sizeof text);
        if (slot >= n || (slot >= 0 && memchr(text, '\0', sizeof text) == nullptr)) abort();
      }
    }
  }
  USP_Release();
  return 0;
}
