// Stand-ins of the application's services for the playback fuzz target and its seed writer: files
// are real files, pictures are plain images of the size asked for (or a fixed one), text images
// are solid masks, JPEG coding writes our minimal stream, the screen refresh does nothing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "qor_pf.h"
#include "zqv_callbacks.h"
#include "zqv_fixture.h"
#include "zqv_service_stand_ins.h"

namespace zqvplay {

// A size of zero still allocates one byte, so an empty file gets a real buffer and callers can
// take null as failure.
inline uint8_t* Plain(size_t bytes, uint8_t value) {
  auto* p = static_cast<uint8_t*>(QorPF_MemAllocRelease(bytes ? bytes : 1));
  if (p != nullptr) QorPF_MemSet(p, value, bytes ? bytes : 1);
  return p;
}

// A count of zero skips fwrite, so bytes may then be null, yet the file is still created or
// truncated.
inline bool WriteFile(const char* path, const uint8_t* bytes, size_t count) {
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return false;
  const bool ok = count == 0 || std::fwrite(bytes, 1, count, f) == count;
  // fclose comes first so that the file is closed even after a short write; its result also
  // catches data that fails on the final flush.
  return std::fclose(f) == 0 && ok;
}

// Status functions return 0 for success; picture functions return the buffer itself, or null.
struct Services {
  static int Update(void*, const uint8_t*, int, int, int, const ZQV_RECT*) { return 0; }
  static int SaveLimit(void*, const char* path, const uint8_t*, int, int, int, int, int) {
    const zqvfix::Bytes j = zqvfix::MinimalJpeg();
    return WriteFile(path, j.data(), j.size()) ? 0 : 1;
  }
  static int LoadBytes(void*, const char* path, uint8_t** bytes, int* count) {
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return 40;
    std::vector<uint8_t> b;
    int c;
    // c is an int so that a 0xFF byte stays distinct from EOF. The size test stops at 8388608
    // bytes, which keeps the count within an int; the rest of a longer file is dropped.
    while ((c = std::fgetc(f)) != EOF && b.size() < (8u << 20))
      b.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    *bytes = Plain(b.size(), 0);
    if (*bytes == nullptr) return 40;
    for (size_t i = 0; i < b.size(); ++i) (*bytes)[i] = b[i];
    *count = static_cast<int>(b.size());
    return 0;
  }
  // A negative count is written as an empty file instead of turning into a huge size_t.
  static int SaveBytes(void*, const char* path, const uint8_t* bytes, int count) {
    return WriteFile(path, bytes, count > 0 ? static_cast<size_t>(count) : 0) ? 0 : 41;
  }
  static int32_t Key(void*) { return 7; }
  static uint8_t* Text(void*, const uint16_t*, int, const uint16_t*, int, uint8_t, uint8_t, uint8_t,
                       int8_t, int* w, int* h) {
    *w = 20;
    *h = 10;
    return Plain(20 * 10 * 3, 0);
  }
  // Reports the same 20 x 10 that Text draws, so measured and drawn sizes agree.
  static int TextSize(void*, const uint16_t*, int, const uint16_t*, int, int8_t, int* w, int* h) {
    *w = 20;
    *h = 10;
    return 0;
  }
  static uint8_t* Stamp(void*, int, int* w, int* h) {
    *w = *h = 10;
    return Plain(10 * 10 * 3, 120);
  }
  static uint8_t* Picture(void*, const char*, int, int, uint8_t, int* w, int* h, int* bpp,
                          uint8_t** jpeg, int* count) {
    *w = *h = 120;
    *bpp = 24;
    // count is set only along with jpeg; a caller that passes null for jpeg gets just the pixels.
    if (jpeg != nullptr) {
      *jpeg = Plain(64, 9);
      *count = 64;
    }
    return Plain(120 * 120 * 3, 60);
  }
  // The input bytes are ignored: whatever they hold, the result is 240 x 240 x 3 = 172800 bytes of
  // value 90.
  static int DecodeJpeg(void*, const uint8_t*, int, const char*, uint8_t** raw, int* w, int* h,
                        int* bpp) {
    *w = *h = 240;
    *bpp = 24;
    *raw = Plain(240 * 240 * 3, 90);
    return *raw != nullptr ? 0 : 1;
  }
};

inline void Install() { zqvfix::InstallServices<Services>(); }

}  // namespace zqvplay
