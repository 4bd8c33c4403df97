// Texture table of the caller's ids, the 16-bit loader with its mip chain and the RGBA loader.
#include <GLES/gl.h>
#include <GLES/glext.h>

#include <cstdlib>
#include <cstring>

#include "gl_state.h"

// Keeps a compact table that maps the caller's ids to GL texture names and fills the textures. A
// load goes through TexChooseEntry, which finds or adds the entry and leaves its texture bound, so
// the upload and parameter calls that follow act on it. The 16-bit path then builds a mip chain
// with gluMyBuild2DMipmaps, halving level after level, and falls back to a single level if that
// fails. Entries 0 to g_iBldTexNum - 1 are the live ones, and lookups scan just that range. GL
// calls need the context current.
BLDTEX ES_tex[kGreTexMax];
int32_t g_iBldTexNum;

namespace {
// Power-of-two target of one image side.
int TexTargetSize(int v) {
  // Halves the side down to 1 or 3, so the result is a nearby power of two: 80 ends at 1 with p =
  // 64 and gives 64, while 100 ends at 3 with p = 32 and gives 128. The side must be at least 1,
  // since 0 would never leave the loop.
  int p = 1;
  while (v != 1 && v != 3) {
    v /= 2;
    p *= 2;
  }
  return v == 1 ? p : 4 * p;
}

int Log2(int v) {
  // Rounds down: 64 gives 6, and 1 gives 0.
  int l = 0;
  while (v > 1) {
    v >>= 1;
    ++l;
  }
  return l;
}

// Entry of `id`, renewed or created and bound; nullptr when the table is full.
BLDTEX* TexChooseEntry(int id) {
  BLDTEX* e = nullptr;
  for (int i = 0; i < g_iBldTexNum; ++i) {
    if (ES_tex[i].lTexId == id) {
      e = &ES_tex[i];
      break;
    }
  }
  if (e != nullptr) {
    // A reload gets a fresh GL name, so image levels and parameters of the old texture can't
    // linger. A name the caller kept from the first load is no longer valid.
    glDeleteTextures(1, &e->uTexName);
    glGenTextures(1, &e->uTexName);
  } else {
    if (g_iBldTexNum >= kGreTexMax) return nullptr;
    e = &ES_tex[g_iBldTexNum];
    glGenTextures(1, &e->uTexName);
    e->lSlot = g_iBldTexNum;
    e->lTexId = id;
    ++g_iBldTexNum;
  }
  // The texture stays bound for the caller's upload, and old errors are dropped so that a later
  // glGetError reports that upload.
  glBindTexture(GL_TEXTURE_2D, e->uTexName);
  GreClearErrors();
  return e;
}

// Halves one level of 8-bit or 16-bit components (rounded averages).
template <typename T>
void HalveComponents(int width, int height, const T* src, T* dst, int comps, int rowBytes) {
  const int ow = width > 1 ? width / 2 : 1;
  const int oh = height > 1 ? height / 2 : 1;
  // On a side of length 1 the step is 0, so the same texel is read twice and the average is that
  // of the remaining pair: 10 and 21 in a one-wide image give (62 + 2) / 4 = 16.
  const int dx = width > 1 ? comps : 0;
  const int dy = height > 1 ? rowBytes : 0;
  const auto* base = reinterpret_cast<const uint8_t*>(src);
  for (int j = 0; j < oh; ++j) {
    for (int i = 0; i < ow; ++i) {
      // The source row step is in bytes and may include padding, hence the byte pointer. The
      // output rows are dense.
      const auto* r0 = reinterpret_cast<const T*>(base + static_cast<size_t>(2 * j) *
                                                             (height > 1 ? rowBytes : 0)) +
                       2 * i * (width > 1 ? comps : 0);
      const auto* r1 = reinterpret_cast<const T*>(reinterpret_cast<const uint8_t*>(r0) + dy);
      for (int k = 0; k < comps; ++k) {
        // Four 16-bit values fit easily in 32 bits, and adding 2 before the division rounds to
        // nearest.
        const uint32_t sum = static_cast<uint32_t>(r0[k]) + r0[k + dx] + r1[k] + r1[k + dx];
        dst[(j * ow + i) * comps + k] = static_cast<T>((sum + 2) / 4);
      }
    }
  }
}
}  // namespace

GLuint GetTexFronID(int id) {
  // Returns 0 for an unknown id. The drawing code takes that as no texture, and binding it selects
  // GL's default texture.
  if (id < 0) return 0;
  for (int i = 0; i < g_iBldTexNum; ++i) {
    if (ES_tex[i].lTexId == id) return ES_tex[i].uTexName;
  }
  return 0;
}

int GRE_GetBldTexNum(void) { return g_iBldTexNum; }

// Returns the GL name, 0 for refused arguments, or -1 when the table is full. A reload of a known
// id works even with a full table.
int GRE_InitBuildingTextureES(const void* pixels, int width, int height, int format, int type,
                              int id) {
  if (pixels == nullptr) return 0;
  // Format codes: 0 RGB, 1 RGBA; type codes: 0 5-6-5, 1 5-5-5-1, 2 bytes. Others are refused.
  if (format < 0 || format > 1 || type < 0 || type > 2 || width < 1 || height < 1) return 0;
  const GLenum f = format == 0 ? GL_RGB : GL_RGBA;
  const GLenum t = type == 0 ? GL_UNSIGNED_SHORT_5_6_5
                             : (type == 1 ? GL_UNSIGNED_SHORT_5_5_5_1 : GL_UNSIGNED_BYTE);
  BLDTEX* e = TexChooseEntry(id);
  if (e == nullptr) return -1;
  // 5-5-5-1 isn't among the types the chain builder accepts, so such images end up in the
  // single-level fallback below.
  const int built =
      gluMyBuild2DMipmaps(GL_TEXTURE_2D, static_cast<GLint>(f), width, height, f, t, pixels);
  if (built == 0) {
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  }
  // A refused or failed chain falls back to one level, so the texture always has an image.
  if (built != 0 || glGetError() != GL_NO_ERROR) {
    GreClearErrors();
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(f), width, height, 0, f, t, pixels);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // The fallback has just level 0, so the filter must not ask for mip levels. Levels left from a
    // chain that broke off are ignored for the same reason.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  }
  return static_cast<int>(e->uTexName);
}

int GRE_InitBuildingTextureES2(const void* pixels, int width, int height, int id) {
  if (pixels == nullptr) return 0;
  BLDTEX* e = TexChooseEntry(id);
  if (e == nullptr) return -1;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  // Only one level is uploaded, and GL's default minification filter expects a full mip chain;
  // without this line the texture would count as incomplete.
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  return static_cast<int>(e->uTexName);
}

int GRE_ClearBuildingTextureWithIDES(int id) {
  for (int i = 0; i < g_iBldTexNum; ++i) {
    if (ES_tex[i].lTexId != id) continue;
    glDeleteTextures(1, &ES_tex[i].uTexName);
    // The later entries move up: every other id keeps its name and stays findable.
    std::memmove(&ES_tex[i], &ES_tex[i + 1],
                 static_cast<size_t>(g_iBldTexNum - i - 1) * sizeof(BLDTEX));
    --g_iBldTexNum;
    // Blanks the slot freed at the end, whose content has just been copied one place down.
    ES_tex[g_iBldTexNum] = BLDTEX{};
    return 1;
  }
  return 0;
}

void GRE_ClearBuildingTextureES(void) {
  // Stale ids stay in the slots but can't be found, because lookups stop at the count, which ends
  // at 0.
  for (int i = g_iBldTexNum - 1; i >= 0; --i) {
    if (ES_tex[i].uTexName != 0) glDeleteTextures(1, &ES_tex[i].uTexName);
    ES_tex[i].uTexName = 0;
    --g_iBldTexNum;
  }
  g_iBldTexNum = 0;
}

void Unpack565(uint16_t pixel, float* rgb) {
  // Scales each field to 0..1 by its own maximum, so 0xF800 gives (1, 0, 0).
  rgb[0] = static_cast<float>((pixel >> 11) & 31) / 31.0f;
  rgb[1] = static_cast<float>((pixel >> 5) & 63) / 63.0f;
  rgb[2] = static_cast<float>(pixel & 31) / 31.0f;
}

uint16_t Pack565(float r, float g, float b) {
  // Rounds to the nearest step: 0.5 for red is 15.5 + 0.5 = 16. Inputs must lie in 0..1, as
  // averages of unpacked pixels do; a value that reached 32 would be masked to 0.
  const int ri = static_cast<int>(r * 31.0f + 0.5) & 31;
  const int gi = static_cast<int>(g * 63.0f + 0.5) & 63;
  const int bi = static_cast<int>(b * 31.0f + 0.5) & 31;
  return static_cast<uint16_t>((ri << 11) | (gi << 5) | bi);
}

void HalveImage565(int width, int height, const uint16_t* src, uint16_t* dst, int pixelSize,
                   int rowLength) {
  // There is nothing to halve, and dst is left untouched.
  if (width == 1 && height == 1) return;
  const auto* base = reinterpret_cast<const uint8_t*>(src);
  auto at = [&](int x, int y) {
    uint16_t v;
    // Rows are rowLength bytes apart, padding included. Copying the two bytes sets no alignment
    // demand on the source.
    std::memcpy(&v, base + static_cast<size_t>(y) * rowLength + static_cast<size_t>(x) * pixelSize,
                2);
    return v;
  };
  // A one-texel side can't be halved, so pairs are averaged along the other side.
  if (width == 1 || height == 1) {
    const int n = (width == 1 ? height : width) / 2;
    for (int i = 0; i < n; ++i) {
      const uint16_t a = width == 1 ? at(0, 2 * i) : at(2 * i, 0);
      const uint16_t b = width == 1 ? at(0, 2 * i + 1) : at(2 * i + 1, 0);
      float ca[3], cb[3];
      Unpack565(a, ca);
      Unpack565(b, cb);
      dst[i] = Pack565((0.0f + ca[0] + cb[0]) * 0.5f, (0.0f + ca[1] + cb[1]) * 0.5f,
                       (0.0f + ca[2] + cb[2]) * 0.5f);
    }
    return;
  }
  const int ow = width / 2, oh = height / 2;
  for (int j = 0; j < oh; ++j) {
    for (int i = 0; i < ow; ++i) {
      float c[4][3];
      Unpack565(at(2 * i, 2 * j), c[0]);
      Unpack565(at(2 * i + 1, 2 * j), c[1]);
      Unpack565(at(2 * i, 2 * j + 1), c[2]);
      Unpack565(at(2 * i + 1, 2 * j + 1), c[3]);
      float o[3];
      for (int k = 0; k < 3; ++k)
        o[k] = ((((0.0f + c[0][k]) + c[1][k]) + c[2][k]) + c[3][k]) * 0.25f;
      dst[j * ow + i] = Pack565(o[0], o[1], o[2]);
    }
  }
}

// Returns 0 when the chain is complete, 1 for a format or type it can't handle, 2 for 5-6-5
// without GL_RGB, 3 for an empty size, 4 when memory runs out, and kMipNotPowerOfTwo for a size it
// won't scale. The target texture must already be bound.
int gluMyBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height,
                        GLenum format, GLenum type, const void* pixels) {
  int comps;
  if (format == GL_RGB) {
    comps = 3;
  } else if (format == GL_RGBA) {
    comps = 4;
  } else {
    return 1;
  }
  if (type != GL_UNSIGNED_BYTE && type != GL_BYTE && type != GL_UNSIGNED_SHORT &&
      type != GL_UNSIGNED_SHORT_5_6_5) {
    return 1;
  }
  if (type == GL_UNSIGNED_SHORT_5_6_5 && format != GL_RGB) return 2;
  if (width < 1 || height < 1) return 3;
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  int tw = TexTargetSize(width), th = TexTargetSize(height);
  if (maxSize > 0) {
    // An image larger than GL allows then differs from its target size and is refused below,
    // before anything is uploaded.
    if (tw > maxSize) tw = maxSize;
    if (th > maxSize) th = maxSize;
  }
  // Levels are halved from the caller's image: it must already have its target size.
  if (tw != width || th != height) return kMipNotPowerOfTwo;
  // The longer side sets the chain length: 64 x 16 has 6 levels below the image, 32 x 8 down to 1
  // x 1, with the short side staying at 1 from 4 x 1 on.
  const int levels = Log2(tw) > Log2(th) ? Log2(tw) : Log2(th);
  const int bpp =
      type == GL_UNSIGNED_SHORT_5_6_5 ? 2 : (type == GL_UNSIGNED_SHORT ? 2 * comps : comps);
  // Rows of the caller's image are taken to start at multiples of 4 bytes, GL's default unpack
  // alignment: two RGB byte pixels take 6 bytes and are stored in 8.
  const int rowLen = (width * bpp + 3) / 4 * 4;

  glTexImage2D(target, 0, internalFormat, width, height, 0, format, type, pixels);
  if (levels == 0) return 0;
  if (type == GL_BYTE) return 1;
  int w = width > 1 ? width / 2 : 1;
  int h = height > 1 ? height / 2 : 1;
  // Both buffers have the size of level 1, the largest that is stored, so later levels fit in
  // either.
  const size_t workBytes = static_cast<size_t>(w) * h * bpp;
  auto* work0 = static_cast<uint8_t*>(std::malloc(workBytes));
  auto* work1 = static_cast<uint8_t*>(std::malloc(workBytes));
  if (work0 == nullptr || work1 == nullptr) {
    std::free(work0);
    std::free(work1);
    return 4;
  }
  auto halve = [&](int sw, int sh, const void* src, void* dst, int srcRow) {
    if (type == GL_UNSIGNED_SHORT_5_6_5) {
      HalveImage565(sw, sh, static_cast<const uint16_t*>(src), static_cast<uint16_t*>(dst), 2,
                    srcRow);
    } else if (type == GL_UNSIGNED_SHORT) {
      HalveComponents(sw, sh, static_cast<const uint16_t*>(src), static_cast<uint16_t*>(dst), comps,
                      srcRow);
    } else {
      HalveComponents(sw, sh, static_cast<const uint8_t*>(src), static_cast<uint8_t*>(dst), comps,
                      srcRow);
    }
  };
  int result = 0;
  // Uploads one densely stored level, through a copy with 4-byte rows when its rows are shorter.
  auto upload = [&](int level, int lw, int lh, const uint8_t* data) {
    const int dense = lw * bpp;
    if (dense % 4 == 0) {
      glTexImage2D(target, level, internalFormat, lw, lh, 0, format, type, data);
      return true;
    }
    // A one-wide RGB byte level has 3-byte rows and is sent with 4; uploaded densely, GL would
    // read its rows from the wrong offsets.
    const int padded = (dense + 3) / 4 * 4;
    auto* copy = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(padded) * lh, 1));
    if (copy == nullptr) return false;
    for (int r = 0; r < lh; ++r)
      std::memcpy(copy + static_cast<size_t>(r) * padded, data + static_cast<size_t>(r) * dense,
                  dense);
    glTexImage2D(target, level, internalFormat, lw, lh, 0, format, type, copy);
    std::free(copy);
    return true;
  };
  // The first halving reads the caller's padded rows; the later ones read dense rows, so their
  // step is w * bpp.
  halve(width, height, pixels, work0, rowLen);
  if (!upload(1, w, h, work0)) result = 4;
  for (int level = 2; level <= levels && result == 0; ++level) {
    const int nw = w > 1 ? w / 2 : 1;
    const int nh = h > 1 ? h / 2 : 1;
    halve(w, h, work0, work1, w * bpp);
    // Swapping the pointers makes the new level the source of the next. Both buffers are freed at
    // the end, whichever name they then have.
    uint8_t* t = work0;
    work0 = work1;
    work1 = t;
    w = nw;
    h = nh;
    if (!upload(level, w, h, work0)) result = 4;
  }
  std::free(work0);
  std::free(work1);
  return result;
}
