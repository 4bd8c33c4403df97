// Writes message files into a folder as seeds of the reader's fuzz target: messages saved by the
// engine (strokes, a text, a diagram) with stand-in services, and one assembled with a
// background, a user image and a voice memo block.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "qor_pf.h"
#include "zqv_callbacks.h"
#include "zqv_message.h"
#include "zqv_fixture.h"

namespace {

// Produces three message files: two drawn and saved through the engine, one per compression
// setting, and a third put together from a header and raw blocks. The engine calls back for region
// updates, picture saving and text images, so those functions are registered before the first
// message is saved. A failure makes the later steps be skipped and turns into a non-zero exit
// status.
bool Write(const std::string& path, const zqvfix::Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The file is closed even after a short write, and the close counts too because buffered data
  // may only fail there.
  return std::fclose(f) == 0 && ok;
}

zqvfix::Bytes Read(const std::string& path) {
  zqvfix::Bytes out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return out;
  // An int keeps EOF apart from the byte 0xFF.
  int c;
  while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  return out;
}

int UpdateRegion(void*, const uint8_t*, int, int, int, const ZQV_RECT*) { return 0; }
// The pixels are ignored and a fixed small JPEG is written, so the picture part does not depend on
// the drawing. Zero reports success.
int SavePicture(void*, const char* path, const uint8_t*, int, int, int, int, int) {
  return Write(path, zqvfix::MinimalJpeg()) ? 0 : 1;
}
uint8_t* TextImage(void*, const uint16_t*, int, const uint16_t*, int, uint8_t, uint8_t, uint8_t,
                   int8_t, int* w, int* h) {
  *w = 20;
  *h = 10;
  // The buffer holds 20 x 10 pixels of three bytes, 600 in all, and must agree with the size
  // reported through w and h.
  auto* p = static_cast<uint8_t*>(QorPF_MemAllocRelease(20 * 10 * 3));
  QorPF_MemSet(p, 0, 20 * 10 * 3);
  return p;
}

bool SaveMessage(const std::string& path, int compress, bool objects) {
  ZQV_CONTEXT* ctx = QorZQV_Open(nullptr);
  int app = 0;
  const ZQV_RECT r{0, 240, 0, 240};
  bool ok = QorZQV_TotalNewEncoding(ctx, &app, &r, nullptr) == 1;
  // A new message compresses; method 0 codes the bytes as they are, within a larger budget.
  ctx->m_THeader.m_TCoding.m_cCompressMethod = static_cast<uint8_t>(compress);
  ctx->m_TPageData.m_TCoding.m_nCodingByteBudget =
      compress != 0 ? kZqvCompressedBudget : kZqvCodeBufferSize;
  ctx->m_TOption.m_eSamplingOption = 2;
  if (ok && objects) {
    QorZQV_EncodeStrokeStart(ctx, &app);
    // The points go from (10, 200) to (184, 55), inside the 240 x 240 area.
    for (int i = 0; i < 30; ++i) QorZQV_EncodePointData(ctx, &app, 10 + 6 * i, 200 - 5 * i);
    QorZQV_EncodeStrokeEnd(ctx, &app);
    const uint16_t text[] = {'h', 'i'}, font[] = {'s'};
    const ZQV_RECT tr{30, 50, 40, 50};
    QorZQV_SetCurObjectType(ctx, &app, ZQV_OBJECT_TEXT);
    QorZQV_EncodeNewText(ctx, &app, &tr, 1, text, 2, font, 1, 0, 0);
    const ZQV_RECT dr{100, 160, 100, 140};
    QorZQV_SetCurObjectType(ctx, &app, ZQV_OBJECT_DIAGRAM);
    QorZQV_EncodeNewDiagram(ctx, &app, &dr, 4, 0, 0);
  }
  const CodingFileInfo info{0, const_cast<char*>(path.c_str())};
  ok = ok && QorZQV_TotalSaveEncoding(ctx, &app, &info) == 1;
  // Failures are carried in ok instead of returning early, so the context is closed on each path.
  QorZQV_Close(ctx, &app);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  QorZQV_SetCallback_UpdateImageRegion(UpdateRegion);
  QorZQV_SetCallback_SaveJPEGFileWithLimitSizeVoid(SavePicture);
  QorZQV_SetCallback_GetTextObjectImageBuffer(TextImage);
  bool ok = SaveMessage(dir + "huffman.jpg", 1, true) && SaveMessage(dir + "plain.jpg", 0, true);

  // Every optional block, assembled directly.
  ZQV_HEADER h{};
  qorZQV_InitPageHeader(&h);
  h.m_cPageNum = 2;
  h.m_TCoding.m_cCompressMethod = 0;
  // The sizes in the header must match the blocks built below: 64 bits for 8 code bytes, 30 for
  // the background and 12 for the memo. Change both together.
  h.m_TCoding.m_nCodeBitSize = 8 * 8;
  h.m_TBackground.m_cBackgroundStyle = 4;
  h.m_nBackgroundJpegSize = 30;
  h.m_cUserImageNum = 1;
  h.m_cBGAudioStyle = 2;
  h.m_nVoiceMemoSize = 12;
  // Parentheses give a count and a fill value, braces give the bytes themselves. The user image's
  // length is four bytes, low byte first, so 5, 0, 0, 0 announces the five bytes that follow.
  const zqvfix::Bytes code(8, 0), jpeg(30, 0x11), length{5, 0, 0, 0}, image(5, 0x22),
      memo(12, 0x33);
  ok = ok && Write(dir + "blocks.jpg",
                   zqvfix::MessageFile({zqvfix::HeaderBytes(h), code, jpeg, length, image, memo}));
  // Success also requires that the first saved message can be read back and is not empty.
  return ok && !Read(dir + "huffman.jpg").empty() ? 0 : 1;
}
