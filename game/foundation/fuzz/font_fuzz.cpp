// A pack's font as the game shows text with it: the input is the font resource of a sample pack
// (written with our pack writer), opened through the pack reader and the resource manager,
// loaded by CFTFont (FreeType reads it), then a line of text is measured and painted through the
// glyph cache on the headless GL context.
#include <GLES/gl.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "BigResourcePack.h"
#include "CFTFont.h"
#include "PackWriter.h"
#include "kq/testing.h"
#include "pack_harness.h"

namespace {

constexpr uint32_t kFontHandle = 0x03000050;
constexpr uint32_t kFontMime = 0x374F8659;
constexpr int kScreen = 128;

void Setup() {
  static kq::testing::GlesContext* gl = [] {
    auto* g = new kq::testing::GlesContext(kScreen, kScreen);
    if (!g->ok()) abort();
    glViewport(0, 0, kScreen, kScreen);
    glMatrixMode(GL_PROJECTION);
    glOrthof(0, kScreen, kScreen, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return g;
  }();
  (void)gl;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Setup();
  packwriter::Pack pack = packwriter::SamplePack();
  pack.entries.push_back({BigPack::HandleIndex(kFontHandle),
                          kFontMime,
                          packwriter::Bytes(data, data + size),
                          4,
                          false,
                          {}});
  const std::string& path = pack_harness::ScratchPath();
  if (!packwriter::WriteFile(path, packwriter::BuildPack(pack))) abort();
  CApp* saved = CApplet::m_pApp;
  CApp* app = new pack_harness::HarnessApp();
  CApplet::m_pApp = app;
  {
    CBigFileReader reader;
    CResourceManager_v1 manager;
    const std::wstring wide(path.begin(), path.end());
    if (reader.Open(wide.c_str()) && manager.Init(&reader, 500, 33, 1)) {
      app->m_resourceManager = &manager;
      for (int pixels : {18, 7}) {
        CFTFont font;
        if (!font.LoadFont(kFontHandle, 0, pixels, 2)) continue;
        font.SetColor(250, 230, 120);
        static const wchar_t kText[] = L"Score 42, caf\u00e9 \u00fcber ROUND \u4e2d";
        int fit = 0;
        font.MeasureTextWidth(kText, -1, 100, &fit);
        font.GetWidth(L'W');
        glClear(GL_COLOR_BUFFER_BIT);
        font.PaintText(kText, -1, 2, 2, -1, -1);
      }
      app->m_resourceManager = nullptr;
      manager.Destroy();
    }
  }
  delete app;
  CApplet::m_pApp = saved;
  return 0;
}
