// Writes message files into a folder as seeds of the playback fuzz target, each saved by the
// engine with the stand-in services: strokes, a text, a stamp, a user picture and every diagram
// shape, most with an appearance effect, on two pages, with both coding methods; and a filled
// ellipse and a filled triangle far taller than the drawing; and hundreds of texts stacked on one
// place, and tens of them looping.
// Usage: zqv_playback_seeds <folder>
#include <cstdio>
#include <functional>
#include <string>

#include "playback_services.h"
#include "zqv_context.h"
#include "zqv_data_mm.h"
#include "zqv_message.h"

namespace {

bool Save(const std::string& dir, const std::string& name, int compress,
          const std::function<bool(ZQV_CONTEXT*, void*)>& fill) {
  ZQV_CONTEXT* ctx = QorZQV_Open(nullptr);
  int app = 0;
  const ZQV_RECT r{0, 240, 0, 240};
  bool ok = ctx != nullptr && QorZQV_TotalNewEncoding(ctx, &app, &r, nullptr) == 1;
  if (ok) {
    ctx->m_THeader.m_TCoding.m_cCompressMethod = static_cast<uint8_t>(compress);
    ctx->m_TPageData.m_TCoding.m_nCodingByteBudget =
        compress != 0 ? kZqvCompressedBudget : kZqvCodeBufferSize;
    ok = fill(ctx, &app);
  }
  const std::string path = dir + name;
  const CodingFileInfo info{0, const_cast<char*>(path.c_str())};
  ok = ok && QorZQV_TotalSaveEncoding(ctx, &app, &info) == 1;
  if (!ok) std::fprintf(stderr, "cannot write %s (error %u)\n", path.c_str(), ctx->m_nErrorCode);
  QorZQV_Close(ctx, &app);
  return ok;
}

bool Stroke(ZQV_CONTEXT* ctx, void* app, int x0, int y0, int n) {
  if (QorZQV_EncodeStrokeStart(ctx, app) != 1) return false;
  for (int i = 0; i < n; ++i)
    if (QorZQV_EncodePointData(ctx, app, x0 + 5 * i, y0 + (i % 7) * 4) != 1) return false;
  return QorZQV_EncodeStrokeEnd(ctx, app) == 1;
}

// Every object kind on the current page, each with effect `effect`.
bool Everything(ZQV_CONTEXT* ctx, void* app, int effect) {
  bool ok = true;
  for (int style = 0; style < 3 && ok; ++style) {
    ok = QorZQV_SetCurObjectType(ctx, app, ZQV_OBJECT_PEN) == 1 &&
         QorZQV_SetCurObjectStyle(ctx, app, style) == 1 &&
         QorZQV_SetCurObjectSize(ctx, app, style + 1) == 1 &&
         Stroke(ctx, app, 10, 20 + 30 * style, 20);
  }
  const uint16_t text[] = {'h', 'i'}, font[] = {'s'};
  const ZQV_RECT tr{30, 50, 140, 150};
  ok = ok && QorZQV_SetCurObjectType(ctx, app, ZQV_OBJECT_TEXT) == 1 &&
       QorZQV_EncodeNewText(ctx, app, &tr, 1, text, 2, font, 1, effect, 0) == 1;
  const ZQV_RECT sr{150, 160, 10, 20};
  ok = ok && QorZQV_SetCurObjectType(ctx, app, ZQV_OBJECT_STAMP) == 1 &&
       QorZQV_EncodeNewStamp(ctx, app, &sr, 0, 1, 3, effect, 0) == 1;
  ok = ok && QorZQV_SetCurObjectType(ctx, app, ZQV_OBJECT_DIAGRAM) == 1 &&
       QorZQV_SetCurObjectColor(ctx, app, 200, 40, 10) == 1;
  for (int shape = 0; shape <= 5 && ok; ++shape) {
    const ZQV_RECT dr{static_cast<int16_t>(10 + 35 * shape), static_cast<int16_t>(40 + 35 * shape),
                      180, 230};
    ok = QorZQV_EncodeNewDiagram(ctx, app, &dr, shape, effect, 0) == 1;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  QorZQV_SetTempFilePath(dir.c_str(), static_cast<int>(dir.size()));
  zqvplay::Install();
  bool ok = true;
  for (int compress : {0, 1})
    ok = Save(dir, compress ? "every-kind-huffman.jpg" : "every-kind-plain.jpg", compress,
              [](ZQV_CONTEXT* ctx, void* app) { return Everything(ctx, app, 0); }) &&
         ok;
  for (int effect : {1, 2, 3})
    ok = Save(dir, "effect-" + std::to_string(effect) + ".jpg", 1,
              [effect](ZQV_CONTEXT* ctx, void* app) { return Everything(ctx, app, effect); }) &&
         ok;
  ok = Save(dir, "two-pages.jpg", 1,
            [](ZQV_CONTEXT* ctx, void* app) {
              return Everything(ctx, app, 1) && QorZQV_AddFrame(ctx, app, 0) == 1 &&
                     Stroke(ctx, app, 40, 40, 30) &&
                     QorZQV_SetBackgroundColor(ctx, app, 20, 30, 40, 0) == 1;
            }) &&
       ok;
  // A filled ellipse 27015 rows tall over the 240 x 240 drawing.
  ok = Save(dir, "tall-ellipse.jpg", 1,
            [](ZQV_CONTEXT* ctx, void* app) {
              const ZQV_RECT dr{100, 104, 0, 27015};
              return QorZQV_SetCurObjectType(ctx, app, ZQV_OBJECT_DIAGRAM) == 1 &&
                     QorZQV_EncodeNewDiagram(ctx, app, &dr, 4, 0, 0) == 1;
            }) &&
       ok;
  // A filled triangle 27015 rows tall: every side is filled down to its lower end.
  ok = Save(dir, "tall-triangle.jpg", 1,
            [](ZQV_CONTEXT* ctx, void* app) {
              const ZQV_RECT dr{100, 160, 0, 27015};
              return QorZQV_SetCurObjectType(ctx, app, ZQV_OBJECT_DIAGRAM) == 1 &&
                     QorZQV_EncodeNewDiagram(ctx, app, &dr, 5, 0, 0) == 1;
            }) &&
       ok;
  // Texts stacked on one place with a wipe, more than the editor allows, each covering the one
  // before: a received message whose draw map holds one overlap pair a text; and thirty of them
  // looping, each drawn again at every step.
  struct Stack {
    const char* name;
    int count, repeat;
  };
  for (const Stack stack :
       {Stack{"stacked-texts.jpg", 300, 0}, Stack{"looping-stacked-texts.jpg", 30, 1}})
    ok = Save(dir, stack.name, 1,
              [count = stack.count, repeat = stack.repeat](ZQV_CONTEXT* ctx, void* app) {
                const uint16_t text[] = {'h', 'i'}, font[] = {'s'};
                const ZQV_RECT tr{0, 20, 0, 10};
                if (QorZQV_SetCurObjectType(ctx, app, ZQV_OBJECT_TEXT) != 1 ||
                    QorZQV_EncodeNewText(ctx, app, &tr, 1, text, 2, font, 1, 2, 0) != 1)
                  return false;
                ZQV_DATA_MM* mm = ctx->m_TPageData.m_pDataMM;
                ZQV_OBJECT* first = QorZQV_DataMM_DataList_GetNodeData(
                    QorZQV_DataMM_DataList_GetHeadNode(mm->m_pList));
                first->m_cAniRepeat = static_cast<uint8_t>(repeat);
                for (int i = 1; i < count; ++i) {
                  ZQV_DATA_NODE* node = QorZQV_DataMM_DataList_CreateNode();
                  if (node == nullptr) return false;
                  node->m_pData = qorZQV_AllocCopyObject(first);
                  if (node->m_pData == nullptr) return false;
                  QorZQV_DataMM_DataList_AddTailNode(mm->m_pList, node);
                  ++mm->m_nCount;
                }
                return true;
              }) &&
         ok;
  return ok ? 0 : 1;
}
