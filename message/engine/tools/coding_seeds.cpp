// Writes coded messages (both compression methods) into a folder as seeds of the object
// decoder's fuzz target: method byte, object count, then the coded bytes.
#include <cstdio>
#include <string>
#include <vector>

#include "zqv_coding.h"
#include "zqv_context.h"

namespace {

// Fills a page with one pen stroke, one text, one stamp and one diagram, encodes it once per
// compression method and writes each result to its own file. Each round opens its own context, and
// the objects must be in the page's store before encoding runs. The coded bytes are copied behind
// a three-byte prefix before the context is closed.
void AddObjects(ZQV_CONTEXT* ctx) {
  ZQV_DATA_MM* mm = ctx->m_TPageData.m_pDataMM;
  std::vector<int16_t> xs, ys;
  // The stroke runs in a straight line from (10, 300) to (283, 183).
  for (int i = 0; i < 40; ++i)
    xs.push_back(static_cast<int16_t>(10 + 7 * i)), ys.push_back(static_cast<int16_t>(300 - 3 * i));
  ZQV_OBJECT* pen = QorZQV_ObjectData_Alloc(nullptr);
  QorZQV_ObjectData_SetPoint(pen, xs.data(), ys.data(), nullptr, static_cast<int>(xs.size()), 0);
  QorZQV_DataMM_Add(mm, pen);
  const uint16_t text[] = {'h', 'i'}, font[] = {'s'};
  ZQV_OBJECT* t = QorZQV_ObjectData_Alloc(nullptr);
  t->m_eType = ZQV_OBJECT_TEXT;
  QorZQV_ObjectData_SetText(t, text, 2, font, 1);
  QorZQV_ObjectData_SetRect(t, 30, 30, 40, 40);
  QorZQV_DataMM_Add(mm, t);
  ZQV_OBJECT* s = QorZQV_ObjectData_Alloc(nullptr);
  s->m_eType = ZQV_OBJECT_STAMP;
  s->m_nColorR = 9;
  QorZQV_DataMM_Add(mm, s);
  ZQV_OBJECT* d = QorZQV_ObjectData_Alloc(nullptr);
  d->m_eType = ZQV_OBJECT_DIAGRAM;
  QorZQV_ObjectData_SetRect(d, 5, 90, 6, 70);
  QorZQV_DataMM_Add(mm, d);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  for (uint8_t method : {0, 1}) {
    ZQV_CONTEXT* ctx = QorZQV_Open(nullptr);
    // This points into the context, so it must not be used after the close below.
    ZQV_CODING_DATA* c = &ctx->m_TPageData.m_TCoding;
    if (!qorZQV_CreatePage(ctx, nullptr)) return 1;
    // The method is set before the coding data is allocated, since that call takes the header as
    // input.
    ctx->m_THeader.m_TCoding.m_cCompressMethod = method;
    if (!qorZQV_AllocPageCodingData(c, &ctx->m_TOption, &ctx->m_THeader)) return 1;
    AddObjects(ctx);
    if (!qorZQV_ZQVData_Encoding_All(ctx)) return 1;
    const ZQV_CODING_SUMMARY* s = c->m_pSummary;
    // The count is stored low byte first: four objects give 4, 0 after the method byte.
    std::vector<uint8_t> out{method, static_cast<uint8_t>(s->m_nObjectNum),
                             static_cast<uint8_t>(s->m_nObjectNum >> 8)};
    // The size is in bits and is rounded up, so 13 bits take 2 bytes and the last partial byte is
    // kept.
    out.insert(out.end(), c->m_pCode, c->m_pCode + (s->m_nCodeBitSize + 7) / 8);
    const std::string path = std::string(argv[1]) + "/coded" + std::to_string(method);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 1;
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    std::fclose(f);
    QorZQV_Close(ctx, nullptr);
    if (!ok) return 1;
  }
  return 0;
}
