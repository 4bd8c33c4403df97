// Feeds arbitrary bytes to the object decoder as the coded data of a message:
// byte 0 compression method, bytes 1-2 object count (little-endian), the rest the code buffer.
#include <cstddef>
#include <cstdint>

#include "zqv_coding.h"
#include "zqv_context.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  ZQV_CONTEXT* ctx = QorZQV_Open(nullptr);
  if (ctx == nullptr) return 0;
  ZQV_CODING_DATA* c = &ctx->m_TPageData.m_TCoding;
  if (qorZQV_CreatePage(ctx, nullptr) &&
      qorZQV_AllocPageCodingData(c, &ctx->m_TOption, &ctx->m_THeader) &&
      qorZQV_AllocPageCfgData(&ctx->m_TPageCfg, 480, 480, 0)) {
    ZQV_CODING_SUMMARY* s = c->m_pSummary;
    s->m_cCompressMethod = static_cast<uint8_t>(data[0] & 1);
    s->m_nObjectNum = static_cast<uint16_t>(data[1] | data[2] << 8);
    s->m_nDrawingWidth = s->m_nDrawingHeight = 480;
    size_t n = size - 3;
    if (n > kZqvCodeBufferSize) n = kZqvCodeBufferSize;
    for (size_t i = 0; i < n; ++i) c->m_pCode[i] = data[3 + i];
    s->m_nCodeBitSize = static_cast<uint32_t>(n * 8);
    ctx->m_bCheckOnly = 1;  // texts get a fixed size instead of a measurement
    qorZQV_ZQVData_Decoding_All(ctx, nullptr);
  }
  QorZQV_Close(ctx, nullptr);
  return 0;
}
