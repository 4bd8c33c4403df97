// Measuring and painting 1,000 characters of generated text in DejaVu Sans
// through CFTFont's glyph cache, next to FreeType loading and rendering every
// glyph anew (then uploading and drawing it the same way) on the headless GL
// context. Both must measure the same width and paint the same pixels first.
#include <GLES/gl.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "../fuzz/pack_harness.h"
#include "BigResourcePack.h"
#include "CFTFont.h"
#include "PackWriter.h"
#include "kq/testing.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 7;
constexpr int kChars = 1000;
constexpr int kPixelSize = 18;
constexpr int kSpacing = 2;
constexpr int kScreenW = 640;
constexpr int kScreenH = 480;
constexpr uint32_t kFontHandle = 0x03000050;
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

std::wstring GeneratedText() {
  static const wchar_t* words[] = {L"the ",   L"score ",     L"level ",  L"Options",
                                   L", ",     L"caf\u00e9 ", L"ROUND ",  L"42 ",
                                   L"speed-", L"Menu: ",     L"resume ", L"\u00fcber "};
  std::mt19937 rng(56);
  std::wstring text;
  while (text.size() < kChars) text += words[rng() % 12];
  text.resize(kChars);
  return text;
}

// FreeType every time: load and render the glyph, fill an RGBA cell, upload
// it and draw it as CFTFont draws a cached one.
class FreshRenderer {
 public:
  bool Open(const std::vector<uint8_t>& font) {
    if (FT_Init_FreeType(&m_library) != 0) return false;
    if (FT_New_Memory_Face(m_library, font.data(), static_cast<FT_Long>(font.size()), 0, &m_face) !=
        0)
      return false;
    if (FT_Set_Pixel_Sizes(m_face, 0, kPixelSize + kSpacing) != 0) return false;
    m_cell = CFTFont::CellSizeFor(kPixelSize + kSpacing);
    m_pixels.resize(static_cast<size_t>(m_cell) * m_cell * 4);
    glGenTextures(1, &m_texture);
    return true;
  }
  ~FreshRenderer() {
    if (m_texture != 0) glDeleteTextures(1, &m_texture);
    if (m_face != nullptr) FT_Done_Face(m_face);
    if (m_library != nullptr) FT_Done_FreeType(m_library);
  }
  // Renders c; returns false when FreeType fails.
  bool Render(wchar_t c, int* left, int* top, int* advance) {
    if (FT_Load_Glyph(m_face, FT_Get_Char_Index(m_face, static_cast<FT_ULong>(c)),
                      FT_LOAD_DEFAULT) != 0)
      return false;
    if (FT_Render_Glyph(m_face->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
    *left = m_face->glyph->bitmap_left;
    *top = m_face->glyph->bitmap_top;
    *advance = static_cast<int>(m_face->glyph->advance.x >> 6);
    if (*left < 0) {
      *advance -= *left;
      *left = 0;
    }
    return true;
  }
  int Measure(const std::wstring& text) {
    int width = 0, left, top, advance;
    for (wchar_t c : text)
      if (Render(c, &left, &top, &advance)) width += advance;
    return width;
  }
  void Paint(const std::wstring& text, int x, int y, int r, int g, int b) {
    const GLshort w = static_cast<GLshort>(m_cell);
    const GLshort t = static_cast<GLshort>((m_cell * (0x1000000 / m_cell)) * 16 >> 16);
    const GLshort vertices[8] = {0, 0, 0, w, w, 0, w, w};
    const GLshort coords[8] = {0, 0, 0, t, t, 0, t, t};
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glScalef(1.0f / 4096.0f, 1.0f / 4096.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glEnableClientState(GL_VERTEX_ARRAY);
    int pen = x;
    for (wchar_t c : text) {
      int left, top, advance;
      if (!Render(c, &left, &top, &advance)) continue;
      std::fill(m_pixels.begin(), m_pixels.end(), 0);
      const FT_Bitmap& bm = m_face->glyph->bitmap;
      for (int row = 0; row < static_cast<int>(bm.rows) && row < m_cell; ++row)
        for (int col = 0; col < static_cast<int>(bm.width) && col < m_cell; ++col) {
          uint8_t cover = bm.buffer[row * bm.pitch + col];
          if (cover == 0) continue;
          uint8_t* p = &m_pixels[(static_cast<size_t>(row) * m_cell + col) * 4];
          p[0] = static_cast<uint8_t>(r);
          p[1] = static_cast<uint8_t>(g);
          p[2] = static_cast<uint8_t>(b);
          p[3] = cover;
        }
      glBindTexture(GL_TEXTURE_2D, m_texture);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_cell, m_cell, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   m_pixels.data());
      glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      glPushMatrix();
      glTranslatex((pen + left) << 16, (y + kPixelSize + kSpacing - top) << 16, 0);
      glEnable(GL_BLEND);
      glEnable(GL_TEXTURE_2D);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glVertexPointer(2, GL_SHORT, 0, vertices);
      glTexCoordPointer(2, GL_SHORT, 0, coords);
      glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
      glPopMatrix();
      glBindTexture(GL_TEXTURE_2D, 0);
      pen += advance;
    }
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
  }

 private:
  FT_Library m_library = nullptr;
  FT_Face m_face = nullptr;
  int m_cell = 0;
  std::vector<uint8_t> m_pixels;
  GLuint m_texture = 0;
};

std::vector<uint8_t> Frame() {
  std::vector<uint8_t> pixels(static_cast<size_t>(kScreenW) * kScreenH * 4);
  glReadPixels(0, 0, kScreenW, kScreenH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

void Clear() {
  glClearColor(0.1f, 0.1f, 0.2f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

// The text in rows of 50 characters.
template <class PaintRow>
void PaintAll(const std::wstring& text, PaintRow paint) {
  for (int row = 0; row * 50 < kChars; ++row)
    paint(text.substr(static_cast<size_t>(row) * 50, 50), 4, 4 + row * 22);
  glFinish();
}

void Report(const char* what, std::vector<double> ratios) {
  std::sort(ratios.begin(), ratios.end());
  printf("%-44s median ratio (cache / fresh) %.3f, spread %.3f .. %.3f over %d runs\n", what,
         ratios[ratios.size() / 2], ratios.front(), ratios.back(), static_cast<int>(ratios.size()));
}

}  // namespace

int main() {
  std::ifstream file(kFontPath, std::ios::binary);
  std::vector<uint8_t> font((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
  if (font.empty()) {
    fprintf(stderr, "glyph_bench: %s missing (fonts-dejavu-core)\n", kFontPath);
    return 1;
  }
  kq::testing::GlesContext gl(kScreenW, kScreenH);
  if (!gl.ok()) {
    fprintf(stderr, "glyph_bench: no GL context: %s\n", gl.error().c_str());
    return 1;
  }
  glViewport(0, 0, kScreenW, kScreenH);
  glMatrixMode(GL_PROJECTION);
  glOrthof(0, kScreenW, kScreenH, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  packwriter::Pack pack = packwriter::SamplePack();
  pack.entries.push_back({BigPack::HandleIndex(kFontHandle), 0x374F8659, font, 4, false, {}});
  const std::string path = pack_harness::ScratchPath();
  if (!packwriter::WriteFile(path, packwriter::BuildPack(pack))) return 1;
  CApp* app = new pack_harness::HarnessApp();
  CApplet::m_pApp = app;
  CBigFileReader reader;
  CResourceManager_v1 manager;
  std::wstring wide(path.begin(), path.end());
  if (!reader.Open(wide.c_str()) || !manager.Init(&reader, 500, 33, 1)) return 1;
  app->m_resourceManager = &manager;

  const std::wstring text = GeneratedText();
  FreshRenderer fresh;
  if (!fresh.Open(font)) {
    fprintf(stderr, "glyph_bench: FreeType could not open the face\n");
    return 1;
  }
  int failures = 0;
  {
    CFTFont cached;
    if (!cached.LoadFont(kFontHandle, 0, kPixelSize, kSpacing)) {
      fprintf(stderr, "glyph_bench: CFTFont could not load the face\n");
      return 1;
    }
    cached.SetColor(250, 230, 120);
    // Same width and the same pixels before any timing.
    const int ours = cached.MeasureTextWidth(text.c_str(), kChars, -1, nullptr);
    const int theirs = fresh.Measure(text);
    Clear();
    PaintAll(text, [&](const std::wstring& row, int x, int y) {
      cached.PaintText(row.c_str(), -1, x, y, -1, -1);
    });
    std::vector<uint8_t> a = Frame();
    Clear();
    PaintAll(text,
             [&](const std::wstring& row, int x, int y) { fresh.Paint(row, x, y, 250, 230, 120); });
    std::vector<uint8_t> b = Frame();
    if (ours != theirs || a != b) {
      fprintf(stderr, "glyph_bench: results differ (width %d vs %d, frames %s)\n", ours, theirs,
              a == b ? "equal" : "differ");
      failures = 1;
    }
    std::vector<double> measure, paint;
    for (int run = 0; run < kRuns && failures == 0; ++run) {
      volatile int sink = 0;
      auto t0 = Clock::now();
      sink = sink + cached.MeasureTextWidth(text.c_str(), kChars, -1, nullptr);
      auto t1 = Clock::now();
      sink = sink + fresh.Measure(text);
      auto t2 = Clock::now();
      measure.push_back(Seconds(t0, t1) / Seconds(t1, t2));
      Clear();
      auto t3 = Clock::now();
      PaintAll(text, [&](const std::wstring& row, int x, int y) {
        cached.PaintText(row.c_str(), -1, x, y, -1, -1);
      });
      auto t4 = Clock::now();
      Clear();
      auto t5 = Clock::now();
      PaintAll(text, [&](const std::wstring& row, int x, int y) {
        fresh.Paint(row, x, y, 250, 230, 120);
      });
      auto t6 = Clock::now();
      paint.push_back(Seconds(t3, t4) / Seconds(t5, t6));
      if (run == 0)
        printf("run 0: measure %.3f ms vs %.3f ms, paint %.3f ms vs %.3f ms\n",
               Seconds(t0, t1) * 1e3, Seconds(t1, t2) * 1e3, Seconds(t3, t4) * 1e3,
               Seconds(t5, t6) * 1e3);
    }
    if (failures == 0) {
      Report("measure 1,000 characters", measure);
      Report("paint 1,000 characters", paint);
    }
  }
  app->m_resourceManager = nullptr;
  manager.Destroy();
  CApplet::m_pApp = nullptr;
  delete app;
  return failures;
}
