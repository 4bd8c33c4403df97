// Feeds arbitrary bytes to the message file reader as the bytes of a message file: the payload
// extraction with its header, background, user image and voice memo blocks, then the object
// decoder. The application's services are stand-ins that write nothing.
#include <cstddef>
#include <cstdint>

#include "qor_pf.h"
#include "zqv_callbacks.h"
#include "zqv_message.h"

namespace {

int SaveBytes(void*, const char*, const uint8_t*, int) { return 0; }
int SaveRaw(void*, const char*, const uint8_t*, int, int, int, int, int) { return 0; }
int Decode(void*, const uint8_t*, int, const char*, uint8_t** raw, int* w, int* h, int* bpp) {
  *w = *h = 240;
  *bpp = 24;
  *raw = static_cast<uint8_t*>(QorPF_MemAllocRelease(240 * 240 * 3));
  QorPF_MemSet(*raw, 0x40, 240 * 240 * 3);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  QorZQV_SetCallback_SaveJPEGMemoryToFile(SaveBytes);
  QorZQV_SetCallback_SaveJPEGFileWithLimitSizeChar(SaveRaw);
  QorZQV_SetCallback_LoadTempJPEGMemoryToRawImage(Decode);
  ZQV_CONTEXT* ctx = QorZQV_Open(nullptr);
  if (ctx == nullptr) return 0;
  const ZQV_RECT region{0, 240, 0, 240};
  int app = 0;
  if (qorZQV_CreatePage(ctx, &app) && qorZQV_StartDecoding(ctx, &region) &&
      qorZQV_ExtractZQVDataInJPEGMemory(ctx, &app, data, static_cast<uint32_t>(size))) {
    ctx->m_bCheckOnly = 1;  // texts get a fixed size instead of a measurement
    qorZQV_DataDecoding(ctx, &app);
  }
  QorZQV_Close(ctx, &app);
  return 0;
}
