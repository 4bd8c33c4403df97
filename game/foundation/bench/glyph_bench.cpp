// Measuring and painting 1,000 characters of generated text in DejaVu Sans
// through CFTFont's glyph cache, on the headless GL context, next to two
// peers that upload each glyph's pixels and draw them as one quad:
//   - FreeType with its cache subsystem (FTC: the character map cache and
//     the small-bitmap cache), the peer a program would pick;
//   - FreeType loading and rendering every glyph anew.
// CFTFont fits the face into its line (pixel size plus spacing); the peers
// set the face to the same fitted size and baseline. All three must measure
// the same width and paint the same pixels before anything is timed. Rounds are interleaved, in
// thread CPU time (Mesa's software rasteriser runs on the calling thread with LP_NUM_THREADS=0).
//
//   MESA_SHADER_CACHE_DISABLE=true LP_NUM_THREADS=0 game_glyph_bench [--quick] [rounds]
//   --quick: two rounds, answers checked, no goal.
#include <GLES/gl.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "../fuzz/pack_harness.h"
#include "BenchRounds.h"
#include "BigResourcePack.h"
#include "CFTFont.h"
#include "PackWriter.h"
#include "kq/testing.h"

namespace {

constexpr int kChars = 1000;
constexpr int kPixelSize = 18;
constexpr int kSpacing = 2;
constexpr int kScreenW = 640;
constexpr int kScreenH = 480;
constexpr uint32_t kFontHandle = 0x03000050;
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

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

// The pixel size and ascent of the face fitted into a line of `line` pixels
// as CFTFont fits it: the largest size whose ascent and descent, each
// rounded up to whole pixels, add up to at most the line.
bool FitToLine(FT_Face face, int line, int* size, int* ascent) {
  for (int s = line; s >= 1; --s) {
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(s)) != 0) return false;
    const FT_Size_Metrics& m = face->size->metrics;
    const long up = (m.ascender + 63) >> 6, down = (-m.descender + 63) >> 6;
    if (up + down <= line) {
      *size = s;
      *ascent = static_cast<int>(up);
      return true;
    }
  }
  return false;
}

// A glyph as the peers deliver it: coverage rows, placement and advance.
struct Glyph {
  const uint8_t* coverage;
  int width, rows, pitch;
  int left, top, advance;
};

// What both peers share: each glyph's coverage becomes an RGBA cell of the
// size CFTFont uses, uploaded to one texture and drawn as one quad, the way
// CFTFont draws a cached cell. GetGlyph is the peer's part.
class UploadingPainter {
 public:
  virtual ~UploadingPainter() {
    if (m_texture != 0) glDeleteTextures(1, &m_texture);
  }
  virtual bool GetGlyph(wchar_t c, Glyph* g) = 0;

  void Prepare() {
    m_cell = CFTFont::CellSizeFor(kPixelSize + kSpacing);
    m_pixels.resize(static_cast<size_t>(m_cell) * m_cell * 4);
    glGenTextures(1, &m_texture);
  }
  int Measure(const std::wstring& text) {
    int width = 0;
    Glyph g;
    for (wchar_t c : text)
      if (GetGlyph(c, &g)) width += g.advance;
    return width;
  }
  void Paint(const std::wstring& text, int x, int y, int r, int gr, int b) {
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
      Glyph g;
      if (!GetGlyph(c, &g)) continue;
      std::fill(m_pixels.begin(), m_pixels.end(), 0);
      for (int row = 0; row < g.rows && row < m_cell; ++row)
        for (int col = 0; col < g.width && col < m_cell; ++col) {
          uint8_t cover = g.coverage[row * g.pitch + col];
          if (cover == 0) continue;
          uint8_t* p = &m_pixels[(static_cast<size_t>(row) * m_cell + col) * 4];
          p[0] = static_cast<uint8_t>(r);
          p[1] = static_cast<uint8_t>(gr);
          p[2] = static_cast<uint8_t>(b);
          p[3] = cover;
        }
      glBindTexture(GL_TEXTURE_2D, m_texture);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_cell, m_cell, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   m_pixels.data());
      glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      glPushMatrix();
      glTranslatex((pen + g.left) << 16, (y + m_ascent - g.top) << 16, 0);
      glEnable(GL_BLEND);
      glEnable(GL_TEXTURE_2D);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glVertexPointer(2, GL_SHORT, 0, vertices);
      glTexCoordPointer(2, GL_SHORT, 0, coords);
      glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
      glPopMatrix();
      glBindTexture(GL_TEXTURE_2D, 0);
      pen += g.advance;
    }
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
  }

 protected:
  int m_ascent = 0;

 private:
  int m_cell = 0;
  std::vector<uint8_t> m_pixels;
  GLuint m_texture = 0;
};

// A left bearing below 0 moves into the advance, as the engine's face does.
void Place(int left, int top, int advance, Glyph* g) {
  g->left = left;
  g->top = top;
  g->advance = advance;
  if (g->left < 0) {
    g->advance -= g->left;
    g->left = 0;
  }
}

// FreeType every time: load and render the glyph.
class FreshRenderer : public UploadingPainter {
 public:
  bool Open(const std::vector<uint8_t>& font) {
    if (FT_Init_FreeType(&m_library) != 0) return false;
    if (FT_New_Memory_Face(m_library, font.data(), static_cast<FT_Long>(font.size()), 0, &m_face) !=
        0)
      return false;
    int size = 0;
    if (!FitToLine(m_face, kPixelSize + kSpacing, &size, &m_ascent)) return false;
    Prepare();
    return true;
  }
  ~FreshRenderer() override {
    if (m_face != nullptr) FT_Done_Face(m_face);
    if (m_library != nullptr) FT_Done_FreeType(m_library);
  }
  bool GetGlyph(wchar_t c, Glyph* g) override {
    if (FT_Load_Glyph(m_face, FT_Get_Char_Index(m_face, static_cast<FT_ULong>(c)),
                      FT_LOAD_DEFAULT) != 0)
      return false;
    if (FT_Render_Glyph(m_face->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bm = m_face->glyph->bitmap;
    g->coverage = bm.buffer;
    g->width = static_cast<int>(bm.width);
    g->rows = static_cast<int>(bm.rows);
    g->pitch = bm.pitch;
    Place(m_face->glyph->bitmap_left, m_face->glyph->bitmap_top,
          static_cast<int>(m_face->glyph->advance.x >> 6), g);
    return true;
  }

 private:
  FT_Library m_library = nullptr;
  FT_Face m_face = nullptr;
};

// FreeType's cache subsystem: character codes through the charmap cache,
// rendered glyphs from the small-bitmap cache (rendered once, then kept).
class FtcRenderer : public UploadingPainter {
 public:
  bool Open(const std::vector<uint8_t>& font) {
    m_font = &font;
    if (FT_Init_FreeType(&m_library) != 0) return false;
    if (FTC_Manager_New(m_library, 1, 1, 0, &Requester, this, &m_manager) != 0) return false;
    if (FTC_CMapCache_New(m_manager, &m_cmaps) != 0) return false;
    if (FTC_SBitCache_New(m_manager, &m_sbits) != 0) return false;
    m_type.face_id = reinterpret_cast<FTC_FaceID>(1);
    m_type.width = 0;
    FT_Face face = nullptr;
    int size = 0;
    const bool fitted = FT_New_Memory_Face(m_library, font.data(),
                                           static_cast<FT_Long>(font.size()), 0, &face) == 0 &&
                        FitToLine(face, kPixelSize + kSpacing, &size, &m_ascent);
    if (face != nullptr) FT_Done_Face(face);
    if (!fitted) return false;
    m_type.height = static_cast<FT_UShort>(size);
    m_type.flags = FT_LOAD_DEFAULT | FT_LOAD_RENDER;
    Prepare();
    return true;
  }
  ~FtcRenderer() override {
    if (m_manager != nullptr) FTC_Manager_Done(m_manager);
    if (m_library != nullptr) FT_Done_FreeType(m_library);
  }
  bool GetGlyph(wchar_t c, Glyph* g) override {
    const FT_UInt index =
        FTC_CMapCache_Lookup(m_cmaps, m_type.face_id, 0, static_cast<FT_UInt32>(c));
    FTC_SBit sbit = nullptr;
    if (FTC_SBitCache_Lookup(m_sbits, &m_type, index, &sbit, nullptr) != 0 || sbit == nullptr)
      return false;
    g->coverage = sbit->buffer;
    g->width = sbit->width;
    g->rows = sbit->height;
    g->pitch = sbit->pitch;
    Place(sbit->left, sbit->top, sbit->xadvance, g);
    return true;
  }

 private:
  static FT_Error Requester(FTC_FaceID, FT_Library library, FT_Pointer self, FT_Face* face) {
    const std::vector<uint8_t>& font = *static_cast<FtcRenderer*>(self)->m_font;
    return FT_New_Memory_Face(library, font.data(), static_cast<FT_Long>(font.size()), 0, face);
  }
  const std::vector<uint8_t>* m_font = nullptr;
  FT_Library m_library = nullptr;
  FTC_Manager m_manager = nullptr;
  FTC_CMapCache m_cmaps = nullptr;
  FTC_SBitCache m_sbits = nullptr;
  FTC_ImageTypeRec m_type = {};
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

}  // namespace

int main(int argc, char** argv) {
  bench::QuickMode(argc, argv);
  const int rounds = bench::RoundsFromArgs(argc, argv, 9);
  bench::Describe(
      "measuring and painting 1,000 characters of generated text in DejaVu Sans at 18 pixels "
      "(a 20-pixel line) through the glyph cache on headless GLES; thread CPU time with "
      "LP_NUM_THREADS=0",
      "FreeType with its cache (FTC's character map and small-bitmap caches), and FreeType "
      "rendering every glyph anew, the peers uploading each glyph and drawing it as one quad, at "
      "the face size and baseline the cache fits into the line",
      "independent of the processor's vector units: all sides draw through llvmpipe in this thread "
      "(LP_NUM_THREADS=0) and rasterise with FreeType (scalar, no run-time choice); "
      "LP_NATIVE_VECTOR_WIDTH=128 and glibc cut to SSE2 or without AVX-512 (GLIBC_TUNABLES "
      "glibc.cpu.hwcaps) moved no ratio outside its spread; thread CPU time; the peers upload "
      "every glyph and ours draws from its cache, so a GPU driver (Mesa loads one where a render "
      "node exists) would move the paint ratios");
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
  FtcRenderer ftc;
  if (!fresh.Open(font) || !ftc.Open(font)) {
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
    auto paintOurs = [&] {
      PaintAll(text, [&](const std::wstring& row, int x, int y) {
        cached.PaintText(row.c_str(), -1, x, y, -1, -1);
      });
    };
    auto paintPeer = [&](UploadingPainter& peer) {
      return [&] {
        PaintAll(text, [&](const std::wstring& row, int x, int y) {
          peer.Paint(row, x, y, 250, 230, 120);
        });
      };
    };
    // Same width and the same pixels before any timing.
    const int ours = cached.MeasureTextWidth(text.c_str(), kChars, -1, nullptr);
    Clear();
    paintOurs();
    const std::vector<uint8_t> a = Frame();
    UploadingPainter* peers[] = {&ftc, &fresh};
    for (UploadingPainter* peer : peers) {
      const int theirs = peer->Measure(text) + (bench::Skewed() ? 1 : 0);
      Clear();
      paintPeer (*peer)();
      if (ours != theirs || a != Frame()) {
        fprintf(stderr, "glyph_bench: results differ from %s (width %d vs %d)\n",
                peer == &ftc ? "FTC" : "fresh FreeType", ours, theirs);
        failures = 1;
      }
    }
    if (failures == 0) {
      volatile int sink = 0;
      const char* names[] = {"FreeType with FTC", "FreeType rendering every glyph"};
      for (int k = 0; k < 2; ++k) {
        UploadingPainter& peer = *peers[k];
        bench::Rounds measure, paint;
        for (int round = 0; round < rounds; ++round) {
          measure.Run(
              [&] { sink = sink + cached.MeasureTextWidth(text.c_str(), kChars, -1, nullptr); },
              [&] { sink = sink + peer.Measure(text); });
          Clear();
          glFinish();
          paint.Run(paintOurs, paintPeer(peer));
        }
        measure.Print("measure 1,000 characters", names[k]);
        paint.Print("paint 1,000 characters", names[k]);
        bench::PrintMemory("paint 1,000 characters", paintOurs, names[k], paintPeer(peer));
      }
    }
  }
  app->m_resourceManager = nullptr;
  manager.Destroy();
  CApplet::m_pApp = nullptr;
  delete app;
  return failures;
}
