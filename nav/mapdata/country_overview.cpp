// Country overview: one file image with an offset index per list; every query reads the records
// through the offsets.
#include "country_overview.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "country_overview_format.h"
#include "geometry.h"
#include "layer_builder.h"
#include "le_codec.h"
#include "line_clip.h"
#include "map_errors.h"
#include "map_files.h"
#include "mesh_cache.h"
#include "nav_modules.h"
#include "point_labels.h"
#include "pub_buffers.h"
#include "pub_error.h"
#include "pub_path.h"
#include "sys_param.h"
#include "kq/user_file.h"

namespace ov = kqnav::overview;

// Loads the overview file on the first query, then turns its area, line and place records into
// clipped layers and labels. Mapcha_Read stores the image and three offset indexes here, and Lazy
// runs it once for all the queries. Areas and lines go from the image through the shared pass
// buffers into a LayerBuilder, while places go through ForEachPlace to the text routines. The
// offsets point into pImage, so image and indexes live and die together in Mapcha_MapFree.
MAPCHASTATE m_pMapcha;

namespace {

// Largest point count of one record a query takes (the clip buffers' capacity).
constexpr uint32_t kMaxRecordPoints = KQ_PT_BUF_SIZE;
static_assert(kMaxRecordPoints + kMaxClipParts <= kqnav::kPassPoints,
              "a record fits the pass buffers");

// The stored count is taken as signed, so 0x8000 and above count as an empty list: 0xFFFF is -1
// and gives 0.
int16_t ListCount(uint16_t raw) {
  return static_cast<int16_t>(raw) > 0 ? static_cast<int16_t>(raw) : 0;
}

// Builds the offset index of one list starting at `*pos`. Records running past the image end the
// list there. False only when the index cannot be allocated.
template <typename SizeFn>
bool BuildIndex(uint16_t* count, uint32_t** index, uint32_t* pos, SizeFn size) {
  *index = nullptr;
  const int16_t n = ListCount(*count);
  if (n == 0) {
    *count = 0;
    return true;
  }
  *index = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * n));
  if (*index == nullptr) {
    *count = 0;
    return false;
  }
  uint16_t kept = 0;
  for (int i = 0; i < n; ++i) {
    // Records vary in length, so each offset is known only after measuring the record before it. A
    // size of 0 means the record does not fit. *pos ends just past the last kept record, where the
    // next list starts, so the lists must be built in file order.
    const uint64_t len = size(*pos);
    if (len == 0) break;
    (*index)[kept++] = *pos;
    *pos += static_cast<uint32_t>(len);
  }
  *count = kept;
  return true;
}

// cLoaded is set even when the read fails, so a missing file is not opened again on every redraw;
// only Mapcha_MapFree or Mapcha_Init clears it. Mapcha_Read overwrites the pointers without
// freeing them, hence the free before it.
bool Lazy() {
  if (m_pMapcha.cLoaded == 0) {
    Mapcha_MapFree();
    Mapcha_Read();
    m_pMapcha.cLoaded = 1;
  }
  return m_pMapcha.pImage != nullptr;
}

MAPPOINT StoredPoint(const unsigned char* p) {
  return {kqnav::DecodeI32(p), kqnav::DecodeI32(p + 4)};
}

// Drops points equal to the one kept before them (the first compared with (-1, -1)).
int32_t DropRepeats(const MAPPOINT* in, int32_t n, MAPPOINT* out) {
  // Only neighbours are compared, so A A B A becomes A B A and a closing point equal to the first
  // one survives.
  MAPPOINT last{-1, -1};
  int32_t m = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (in[i].x == last.x && in[i].y == last.y) continue;
    out[m++] = last = in[i];
  }
  return m;
}

// The two zoom modes number their levels differently. Without wj, level 1 shows provinces and
// level 2 the kinds above them; with wj these take levels 1-3 and 4-7. The capital shows from
// level 2 upward in both.
bool PlaceUsed(int kind, int level, bool wj) {
  if (!wj) {
    return (level == 1 && kind == ov::kPlaceProvince) ||
           (level == 2 && kind > ov::kPlaceProvince) || (level >= 2 && kind == ov::kPlaceCapital);
  }
  return (level >= 1 && level <= 3 && kind == ov::kPlaceProvince) ||
         (level >= 4 && level <= 7 && kind > ov::kPlaceProvince) ||
         (level >= 2 && kind == ov::kPlaceCapital);
}

// Shared walk of the place records; `place` is called with screen point, text, length and kind.
template <typename PlaceFn>
void ForEachPlace(const MAPOBJ& view, bool wj, PlaceFn place) {
  if (!Lazy() || m_pMapcha.pPointIndex == nullptr) return;
  const RECT& w = view.rcWorld;
  for (uint32_t i = 0; i < m_pMapcha.nPointCount; ++i) {
    const unsigned char* r = m_pMapcha.pImage + m_pMapcha.pPointIndex[i];
    int kind = r[ov::kPointOffKind];
    const int len = r[ov::kPointOffNameLen];
    if (!PlaceUsed(kind, view.nScaleLevel, wj)) continue;
    // The position follows the name, so the name length must be added to reach it.
    const MAPPOINT pos = StoredPoint(r + ov::kPointHeadSize + len);
    if (pos.x < w.left || pos.x > w.right || pos.y < w.bottom || pos.y > w.top) continue;
    MAPPOINT scr{};
    if (PUB_PointClip(pos.x, pos.y, &scr, &view, 0) == 0) continue;
    // Must come before the copy, since a length byte can be as high as 255 and name holds 80
    // bytes.
    if (len > ov::kMaxNameLen) continue;
    unsigned char name[80] = {};
    std::memcpy(name, r + ov::kPointHeadSize, len);
    char text[260] = {};  // the decoder's text buffer
    const int textLen = POI_GetTextByIndex(name, len / 2, text, 40);
    // The capital has its own kind only for the level rule above; the callback gets it as a
    // province.
    if (kind == ov::kPlaceCapital) kind = ov::kPlaceProvince;
    place(scr, text, textLen, kind);
  }
}

}  // namespace

// Clears the state without freeing, so it must not run while an image is loaded; Mapcha_MapFree is
// the call for that.
int Mapcha_Init(void) {
  std::memset(&m_pMapcha, 0, sizeof m_pMapcha);
  return 1;
}

int Mapcha_Final(void) {
  Mapcha_MapFree();
  return 1;
}

void Mapcha_MapFree(void) {
  std::free(m_pMapcha.pImage);
  std::free(m_pMapcha.pAreaIndex);
  std::free(m_pMapcha.pLineIndex);
  std::free(m_pMapcha.pPointIndex);
  // Null pointers and a zero cLoaded make a second call harmless and let the next query load the
  // file again.
  std::memset(&m_pMapcha, 0, sizeof m_pMapcha);
}

int Mapcha_Read(void) {
  char path[KQ_MAX_PATH];
  FILE* fp = nullptr;
  if (g_pMapDir != nullptr &&
      kqnav::FormatPath(path, sizeof path, ov::kPathFormat, g_pMapDir, ov::kFolder, g_chSlash)) {
    fp = kq::userfile::OpenReadStream(path);
  }
  if (fp == nullptr) {
    kqnav::SetError(kqnav::kErrMapOpenFailed);
    return 0;
  }
  long size = -1;
  if (std::fseek(fp, 0, SEEK_END) == 0) size = std::ftell(fp);
  std::rewind(fp);
  // The upper limit keeps every record offset within 32 bits.
  if (size < ov::kRecordsOff || size > 0x7FFFFFFF) {
    // Too short to hold the three counts: nothing to show.
    std::fclose(fp);
    return 0;
  }
  unsigned char* image = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(size)));
  if (image == nullptr) {
    kqnav::SetError(kqnav::kErrMapNoMemory);
    std::fclose(fp);
    return 0;
  }
  const bool read =
      std::fread(image, 1, static_cast<std::size_t>(size), fp) == static_cast<std::size_t>(size);
  std::fclose(fp);
  if (!read) {
    std::free(image);
    kqnav::SetError(kqnav::kErrMapOpenFailed);
    return 0;
  }
  const uint32_t end = static_cast<uint32_t>(size);
  m_pMapcha.pImage = image;
  m_pMapcha.ulImageSize = end;
  m_pMapcha.nAreaCount = kqnav::DecodeU16(image + ov::kOffAreaCount);
  m_pMapcha.nLineCount = kqnav::DecodeU16(image + ov::kOffLineCount);
  m_pMapcha.nPointCount = kqnav::DecodeU16(image + ov::kOffPointCount);
  uint32_t pos = ov::kRecordsOff;
  // Returns the length when the range lies inside the image, else 0, which ends the list in
  // BuildIndex. Comparing end - at with len avoids an overflow of at + len: with end 100 and at
  // 90, a length of 16 is refused.
  auto fits = [&](uint32_t at, uint64_t len) -> uint64_t {
    return at <= end && end - at >= len ? len : 0;
  };
  bool ok =
      BuildIndex(&m_pMapcha.nAreaCount, &m_pMapcha.pAreaIndex, &pos, [&](uint32_t at) -> uint64_t {
        // The head must fit before its count may be read. The tail exists only for records with
        // points: 3 points take the head, 24 bytes and the tail, while 0 points take the head
        // alone.
        if (!fits(at, ov::kAreaHeadSize)) return 0;
        const uint32_t n = kqnav::DecodeU16(image + at + ov::kAreaOffCount);
        return fits(at, ov::kAreaHeadSize + (n ? 8ull * n + ov::kAreaTailSize : 0));
      });
  ok = BuildIndex(&m_pMapcha.nLineCount, &m_pMapcha.pLineIndex, &pos,
                  [&](uint32_t at) -> uint64_t {
                    if (!fits(at, ov::kLineHeadSize)) return 0;
                    const uint32_t n = kqnav::DecodeU16(image + at + ov::kLineOffCount);
                    // The name lies between head and points, so a 6-byte name and 5 points add 46
                    // bytes to the head.
                    return fits(at, ov::kLineHeadSize + image[at + ov::kLineOffNameLen] + 8ull * n);
                  }) &&
       ok;
  ok = BuildIndex(&m_pMapcha.nPointCount, &m_pMapcha.pPointIndex, &pos,
                  [&](uint32_t at) -> uint64_t {
                    if (!fits(at, ov::kPointHeadSize)) return 0;
                    return fits(at, ov::kPointHeadSize + image[at + ov::kPointOffNameLen] +
                                        ov::kPointPosSize);
                  }) &&
       ok;
  if (!ok) {
    kqnav::SetError(kqnav::kErrMapNoMemory);
    return 0;
  }
  return 1;
}

int Mapcha_Area(AREALAYER* layer, const MAPOBJ& view) {
  if (layer == nullptr || !Lazy() || m_pMapcha.nAreaCount == 0 || m_pMapcha.pAreaIndex == nullptr)
    return 0;
  MAPPOINT* buf = kqnav::PassPoints(0);
  MAPPOINT* out = kqnav::PassPoints(1);
  kqnav::LayerBuilder<AREAOBJECT, AREALAYER> objs;
  if (!objs.Reserve(m_pMapcha.nAreaCount)) return objs.Fail(layer, kqnav::kErrMapNoMemory);
  for (uint32_t i = 0; i < m_pMapcha.nAreaCount; ++i) {
    const unsigned char* r = m_pMapcha.pImage + m_pMapcha.pAreaIndex[i];
    const uint32_t attr = kqnav::DecodeU32(r + ov::kAreaOffAttr);
    const uint32_t n = kqnav::DecodeU16(r + ov::kAreaOffCount);
    // A larger count would overrun buf, so the record is left out whole.
    if (n == 0 || n > kMaxRecordPoints) continue;
    for (uint32_t k = 0; k < n; ++k) buf[k] = StoredPoint(r + ov::kAreaHeadSize + 8 * k);
    int32_t outCount = 0;
    PUB_AreaClip(buf, static_cast<int32_t>(n), out, &outCount, &view);
    if (outCount < 3) continue;
    // The outline goes back into buf, whose source points are no longer needed. Repeats are
    // dropped before the padding because dropping them can itself leave the outline short.
    const int32_t m = kqnav::PadShortOutline(buf, DropRepeats(out, outCount, buf));
    AREAOBJECT rec{};
    // Attribute 0 becomes type 1; otherwise the low byte is kept, so 0x0203 gives 3.
    rec.cType = static_cast<int8_t>(attr == 0 ? 1 : (attr & 0xFF));
    if (!objs.Append(rec, buf, m)) return objs.Fail(layer, kqnav::kErrMapNoMemory);
  }
  return objs.Finish(layer);
}

int Mapcha_Line(LINELAYER* layer, const MAPOBJ& view) {
  if (layer == nullptr || !Lazy() || m_pMapcha.nLineCount == 0 || m_pMapcha.pLineIndex == nullptr)
    return 0;
  // Clipping can split one line into several pieces, so there is room for 100 more objects than
  // records. Once that is full both loops stop and the remaining pieces are not drawn.
  const uint32_t room = m_pMapcha.nLineCount + 100u;
  MAPPOINT* buf = kqnav::PassPoints(0);
  MAPPOINT* out = kqnav::PassPoints(1);
  kqnav::LayerBuilder<LINEOBJECT, LINELAYER> objs;
  if (!objs.Reserve(room)) return objs.Fail(layer, kqnav::kErrMapNoMemory);
  for (uint32_t i = 0; i < m_pMapcha.nLineCount && !objs.Full(); ++i) {
    const unsigned char* r = m_pMapcha.pImage + m_pMapcha.pLineIndex[i];
    const uint32_t n = kqnav::DecodeU16(r + ov::kLineOffCount);
    const uint32_t nameLen = r[ov::kLineOffNameLen];
    if (n == 0 || n > kMaxRecordPoints) continue;
    for (uint32_t k = 0; k < n; ++k) buf[k] = StoredPoint(r + ov::kLineHeadSize + nameLen + 8 * k);
    int32_t parts[kMaxClipParts] = {};
    const int32_t pieces = PUB_LineClipEx(buf, static_cast<int32_t>(n), out, parts, &view);
    int32_t at = 0;
    for (int32_t p = 0; p < pieces && p < kMaxClipParts && !objs.Full(); ++p) {
      const int32_t len = parts[p];
      if (len < 0 || at + len > KQ_PT_BUF_SIZE) break;
      const MAPPOINT* piece = out + at;
      // The pieces lie one after another in out, so the start moves on before a short piece is
      // skipped. Lengths 4, 1, 3 start at 0, 4 and 5, and the middle one is dropped.
      at += len;
      if (len < 2) continue;
      const int32_t m = DropRepeats(piece, len, buf);
      // Tested again because a piece of two equal points shrinks to one.
      if (m < 2) continue;
      if (!objs.Append(LINEOBJECT{ov::kLineKind, 0, 0, nullptr}, buf, m))
        return objs.Fail(layer, kqnav::kErrMapNoMemory);
    }
  }
  return objs.Finish(layer);
}

// Returns 1 even when the file could not be loaded; there are simply no labels then.
int Mapcha_Point(const MAPOBJ& view) {
  const bool wj = g_kqNEGlobal.lSteplessZoom != 0;
  ForEachPlace(view, wj, [&](MAPPOINT scr, const char* text, int len, int kind) {
    int32_t scratch = 0;
    if (g_kqNEGlobal.cLanguage == 1) {
      MapEntext_AllPoint(scr.x, scr.y, text, kind, 0, len, 0, &scratch, view.nScaleLevel);
    } else {
      Maptext_AllPoint(scr.x, scr.y, text, kind, 0, len, 0, &scratch, view.nScaleLevel);
    }
  });
  return 1;
}

int Mapcha_AutoPoint(const MAPOBJ& view) {
  const bool wj = g_kqNEGlobal.lSteplessZoom != 0;
  // Passing false picks places by the levels without wj in both zoom modes; here wj chooses only
  // the text routine.
  ForEachPlace(view, false, [&](MAPPOINT scr, const char* text, int len, int kind) {
    int32_t scratch = 0;
    if (wj) {
      Maptext_PointWJ(view, scr, text, kind, 0, len, 0, 0, &scratch);
    } else {
      Maptext_Point(view, scr, text, kind, 0, len, 0, 0, &scratch);
    }
  });
  return 1;
}
