// C++ fakes of the Java-side services for engine tests, and a message context started on a
// drawing of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kq/testing.h"
#include "qor_pf.h"
#include "zqv_callbacks.h"
#include "zqv_message.h"
#include "zqv_fixture.h"
#include "zqv_service_stand_ins.h"

namespace zqvtest {

using zqvfix::Bytes;

// Returns a new buffer from the platform allocator that the receiver must release. An empty input
// still requests one byte, and the copy is skipped because the data pointer of an empty vector may
// be null.
inline uint8_t* Copy(const Bytes& b) {
  auto* p = static_cast<uint8_t*>(QorPF_MemAllocRelease(b.size() ? b.size() : 1));
  if (!b.empty()) std::memcpy(p, b.data(), b.size());
  return p;
}

// Fakes of the application's services: files are real files, JPEG coding writes our minimal
// stream, text images are solid masks of the size the test expects.
struct Services {
  // The settings and counters are shared by the whole test program and nothing here resets them,
  // so a test that changes one affects later tests.
  static inline int textW = 20, textH = 10;
  static inline ZQV_RECT lastUpdate{-1, -1, -1, -1};
  static inline int updates = 0;
  // A null rectangle is counted but leaves lastUpdate at its previous value.
  static int Update(void*, const uint8_t*, int, int, int, const ZQV_RECT* r) {
    ++updates;
    if (r != nullptr) lastUpdate = *r;
    return 0;
  }
  // The pixels are ignored; whatever is saved, the file holds the same minimal stream.
  static int SaveLimit(void*, const char* path, const uint8_t*, int, int, int, int, int) {
    return kq::testing::WriteFile(path, zqvfix::MinimalJpeg()) ? 0 : 1;
  }
  static int LoadBytes(void*, const char* path, uint8_t** bytes, int* count) {
    const Bytes b = kq::testing::ReadFile(path);
    // A missing and an empty file look alike here: both return 40 and leave the outputs unwritten.
    if (b.empty()) return 40;
    *bytes = Copy(b);
    *count = static_cast<int>(b.size());
    return 0;
  }
  static int SaveBytes(void*, const char* path, const uint8_t* bytes, int count) {
    return kq::testing::WriteFile(path, Bytes(bytes, bytes + count)) ? 0 : 41;
  }
  static int32_t Key(void*) { return 7; }
  // The mask is all zero bytes, whatever the text or colour. Its size matches what TextSize
  // reports as long as textW and textH are not changed in between.
  static uint8_t* Text(void*, const uint16_t*, int, const uint16_t*, int, uint8_t, uint8_t, uint8_t,
                       int8_t, int* w, int* h) {
    *w = textW;
    *h = textH;
    return Copy(Bytes(static_cast<size_t>(textW) * textH * 3, 0));
  }
  // Stamps: a picture of stampW x stampH in one colour.
  static inline int stampW = 10, stampH = 10;
  static uint8_t* Stamp(void*, int, int* w, int* h) {
    *w = stampW;
    *h = stampH;
    Bytes b(static_cast<size_t>(stampW) * stampH * 3, 0);
    // Three different channel values make a swap of red and blue visible.
    for (size_t i = 0; i < b.size(); i += 3) b[i] = 200, b[i + 1] = 100, b[i + 2] = 50;
    return Copy(b);
  }
  // User pictures: pictureSide square, JPEG bytes that differ by pictureId.
  static inline int pictureSide = 120, pictureId = 0;
  static uint8_t* Picture(void*, const char*, int, int, uint8_t, int* w, int* h, int* bpp,
                          uint8_t** jpeg, int* count) {
    *w = *h = pictureSide;
    *bpp = 24;
    // The JPEG bytes are optional, and count is written only along with them. They are 64 copies
    // of pictureId, enough to tell pictures apart but not decodable. The pixels are a flat 40 +
    // pictureId, so id 3 gives 43.
    if (jpeg != nullptr) {
      Bytes j(64, static_cast<uint8_t>(pictureId));
      *jpeg = Copy(j);
      *count = 64;
    }
    return Copy(Bytes(static_cast<size_t>(pictureSide) * pictureSide * 3,
                      static_cast<uint8_t>(40 + pictureId)));
  }
  static int TextSize(void*, const uint16_t*, int, const uint16_t*, int, int8_t, int* w, int* h) {
    *w = textW;
    *h = textH;
    return 0;
  }
  // Background JPEG decoding: a plain picture of backgroundSide square.
  static inline int backgroundSide = 480;
  // The input is not looked at, so decoding succeeds even for bytes that are no JPEG.
  static int DecodeJpeg(void*, const uint8_t*, int, const char*, uint8_t** raw, int* w, int* h,
                        int* bpp) {
    *w = *h = backgroundSide;
    *bpp = 24;
    *raw = Copy(Bytes(static_cast<size_t>(backgroundSide) * backgroundSide * 3, 90));
    return 0;
  }
  static void Install() { zqvfix::InstallServices<Services>(); }
};

// Only the address matters: it is a stable, non-null handle to pass as the application pointer.
inline int g_app = 1;
inline void* App() { return &g_app; }

// Opens a context in the constructor and closes it in the destructor. The destructor body runs
// before the members are destroyed, so the temporary folder still exists while the context closes.
struct Message {
  kq::testing::TempDir dir;
  ZQV_CONTEXT* ctx = nullptr;
  explicit Message(int compress = 1, int width = 240) {
    // Services and the temporary path are in place before the context is opened and encoding
    // starts.
    Services::Install();
    const std::string tmp = dir.file("");
    QorZQV_SetTempFilePath(tmp.c_str(), static_cast<int>(tmp.size()));
    ctx = QorZQV_Open(nullptr);
    const ZQV_RECT r{0, static_cast<int16_t>(width), 0, static_cast<int16_t>(width)};
    // A constructor cannot use the ASSERT macros, so after a failure here the lines below still
    // run.
    EXPECT_EQ(QorZQV_TotalNewEncoding(ctx, App(), &r, nullptr), 1);
    // Method and byte budget belong together: 0 takes the full code buffer size, any other value
    // the compressed budget.
    ctx->m_THeader.m_TCoding.m_cCompressMethod = static_cast<uint8_t>(compress);
    ctx->m_TPageData.m_TCoding.m_nCodingByteBudget =
        compress != 0 ? kZqvCompressedBudget : kZqvCodeBufferSize;
  }
  ~Message() { QorZQV_Close(ctx, App()); }
  // Three bytes per pixel, rows without padding and no range check. At a width of 240, (2,1) is at
  // byte (240 + 2) * 3 = 726.
  const uint8_t* Fg(int x, int y) const {
    const ZQV_DRAWING_DATA& d = ctx->m_TPageData.m_TDrawing;
    return d.m_pForeground + (static_cast<size_t>(y) * d.m_nWidth + x) * 3;
  }
  bool IsKey(int x, int y) const {
    return Fg(x, y)[0] == 255 && Fg(x, y)[1] == 0 && Fg(x, y)[2] == 255;
  }
  // Each point is drawn as it comes, as the application does.
  void Stroke(std::initializer_list<std::pair<int, int>> pts) {
    // A failed ASSERT leaves Stroke but not the calling test, which goes on with the stroke
    // unfinished.
    ASSERT_EQ(QorZQV_EncodeStrokeStart(ctx, App()), 1);
    for (auto [x, y] : pts) {
      ASSERT_EQ(QorZQV_EncodePointData(ctx, App(), x, y), 1);
      // Draws the point just encoded, so it has to follow each QorZQV_EncodePointData.
      ASSERT_EQ(QorZQV_DrawLastStrokePoint(ctx, App()), 1);
    }
    ASSERT_EQ(QorZQV_EncodeStrokeEnd(ctx, App()), 1) << ctx->m_nErrorCode;
  }
  // Collects the objects from head to tail. The pointers still belong to the context and must not
  // be used after it is closed.
  std::vector<ZQV_OBJECT*> Objects() const {
    std::vector<ZQV_OBJECT*> v;
    ZQV_DATA_LIST* l = ctx->m_TPageData.m_pDataMM->m_pList;
    for (ZQV_DATA_NODE* n = l->m_pHead; n != nullptr; n = n->m_pNext) v.push_back(n->m_pData);
    return v;
  }
};

// The path is passed on as a bare pointer, so the string must outlive the result and stay
// unchanged; a named string is needed if the result is kept.
inline CodingFileInfo Info(const std::string& path, int type = 0) {
  return CodingFileInfo{type, const_cast<char*>(path.c_str())};
}

}  // namespace zqvtest
