// The blit registry and the clipping of blit rectangles and lines.
#include "CBlitUtil.h"

#include "np_mem.h"

CBlitUtil::~CBlitUtil() {
  Entry* entry = m_head;
  while (entry != nullptr) {
    Entry* next = entry->next;
    np_free(entry);
    entry = next;
  }
  m_head = m_tail = nullptr;
}

// The registry of the running application, created on first use. Null when
// it cannot be made or entered into the singleton table: registrations are
// then dropped and lookups fail, which is what every caller copes with.
CBlitUtil* CBlitUtil::Reach() {
  if (CSingleton* found = CSingleton::GetFromSingletonTable(kClassId))
    return static_cast<CBlitUtil*>(found);
  CBlitUtil* made = new CBlitUtil();
  if (made == nullptr) return nullptr;
  if (CSingleton::GetFromSingletonTable(kClassId) != made) {
    delete made;
    return nullptr;
  }
  return made;
}

void CBlitUtil::AddBlitOp(RSBFormat srcFormat, RSBFormat dstFormat, ColorKeyTest colorKeyTest,
                          AlphaTest alphaTest, Blend blend, BlitOpId blitOpId, void* operation) {
  CBlitUtil* registry = Reach();
  if (registry == nullptr) return;
  Entry* entry = static_cast<Entry*>(np_malloc(sizeof(Entry)));
  // Without memory the operation is simply not registered; its lookups fail.
  if (entry == nullptr) return;
  *entry = {srcFormat, dstFormat, colorKeyTest, alphaTest, blend, blitOpId, operation, nullptr};
  if (registry->m_tail == nullptr)
    registry->m_head = entry;
  else
    registry->m_tail->next = entry;
  registry->m_tail = entry;
}

int CBlitUtil::GetBlitOp(BlitOpDesc& desc) {
  desc.blitOp = nullptr;
  CBlitUtil* registry = Reach();
  if (registry == nullptr) return 0;
  for (const Entry* e = registry->m_head; e != nullptr; e = e->next) {
    // Source 0 in an entry serves any source; in a request it is no wildcard.
    if (e->srcFormat != desc.srcFormat && e->srcFormat != 0) continue;
    if (e->dstFormat != desc.dstFormat) continue;
    // A per-call key test also serves requests without one.
    if (e->colorKeyTest != desc.colorKeyTest &&
        !(e->colorKeyTest == ColorKeyE && desc.colorKeyTest == NoColorKey))
      continue;
    if (e->alphaTest != desc.alphaTest || e->blend != desc.blend || e->blitOpId != desc.blitOpId)
      continue;
    desc.blitOp = e->operation;
    return 1;
  }
  return 0;
}

uint32_t CBlitUtil::ClipSubRectangle(int& x, int& y, int16_t clipX, int16_t clipY, int16_t clipW,
                                     int16_t clipH, int16_t& srcX, int16_t& srcY, int16_t& w,
                                     int16_t& h, uint8_t mirrorX, uint8_t mirrorY) {
  const int right = clipX + clipW;
  const int bottom = clipY + clipH;
  uint32_t bits = 0;
  // A mirrored image shows the far end of its source at its near edge, so a
  // cut moves the source window only on the edge where the source starts.
  if (x < clipX) {
    const int16_t cut = static_cast<int16_t>(clipX - x);
    w = static_cast<int16_t>(w - cut);
    if (w <= 0) return ClipLeft | ClipNothingLeft;
    if (!mirrorX) srcX = static_cast<int16_t>(srcX + cut);
    x = clipX;
    bits |= ClipLeft;
  }
  if (x + w > right) {
    const int16_t cut = static_cast<int16_t>(x + w - right);
    w = static_cast<int16_t>(w - cut);
    bits |= ClipRight;
    if (w <= 0) return bits | ClipNothingLeft;
    if (mirrorX) srcX = static_cast<int16_t>(srcX + cut);
  }
  if (y < clipY) {
    const int16_t cut = static_cast<int16_t>(clipY - y);
    h = static_cast<int16_t>(h - cut);
    bits |= ClipTop;
    if (h <= 0) return bits | ClipNothingLeft;
    if (!mirrorY) srcY = static_cast<int16_t>(srcY + cut);
    y = clipY;
  }
  if (y + h > bottom) {
    const int16_t cut = static_cast<int16_t>(y + h - bottom);
    h = static_cast<int16_t>(h - cut);
    bits |= ClipBottom;
    if (h <= 0) return bits | ClipNothingLeft;
    if (mirrorY) srcY = static_cast<int16_t>(srcY + cut);
  }
  return bits | ClipVisible;
}

namespace {

// Line clipping works with 13 fraction bits; products and quotients give
// 16.16 fractions.
constexpr int kLineFBits = 13;

int32_t LineFixed(int v) { return static_cast<int32_t>(static_cast<uint32_t>(v) << kLineFBits); }
int32_t LineMul(int32_t a, int32_t b) {
  return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 16);
}
int32_t LineDiv(int32_t a, int32_t b) {
  return static_cast<int32_t>((static_cast<int64_t>(a) * 65536) / b);
}

// Moves the start onto an edge crossed at distance dist along the major
// delta (startOutside) or shortens the delta to end there.
void LineCutAtEdge(int32_t dist, int32_t extent, int32_t& major0, int32_t& minor0, int32_t& dMajor,
                   int32_t& dMinor, bool startOutside) {
  const int32_t den = LineMul(dMajor, extent);
  if (den == 0) return;
  int32_t r = LineDiv(LineMul(dist, extent), den);
  if (static_cast<uint32_t>(r) > 0x10000u) return;
  if (startOutside) {
    major0 += LineMul(r, dMajor);
    minor0 += LineMul(r, dMinor);
    r = 0x10000 - r;
  }
  dMajor = LineMul(r, dMajor);
  dMinor = LineMul(r, dMinor);
}

}  // namespace

uint32_t CBlitUtil::ClipLine(int& x, int& y, int16_t clipX, int16_t clipY, int16_t clipW,
                             int16_t clipH, int16_t& dx, int16_t& dy) {
  const int right = clipX + clipW;
  const int bottom = clipY + clipH;
  if ((x < clipX && x + dx < clipX) || (x >= right && x + dx >= right) ||
      (y < clipY && y + dy < clipY) || (y >= bottom && y + dy >= bottom))
    return ClipRejected | ClipNothingLeft;

  int32_t X0 = LineFixed(x), Y0 = LineFixed(y), DX = LineFixed(dx), DY = LineFixed(dy);
  const int32_t L = LineFixed(clipX), T = LineFixed(clipY), W = LineFixed(clipW),
                H = LineFixed(clipH);
  const int32_t R = L + W, B = T + H;

  uint32_t bits = 0;
  int32_t X1 = X0 + DX;
  if (X0 < L)
    bits |= ClipStartLeft | ClipLeft;
  else if (X1 < L)
    bits |= ClipLeft;
  if (X0 < R && X1 >= R) bits |= ClipRight;
  if (X0 >= R && X1 < R) bits |= ClipStartRight | ClipRight;
  if (bits & ClipLeft) LineCutAtEdge(L - X0, H, X0, Y0, DX, DY, (bits & ClipStartLeft) != 0);
  if (bits & ClipRight) LineCutAtEdge(R - X0, H, X0, Y0, DX, DY, (bits & ClipStartRight) != 0);

  int32_t Y1 = Y0 + DY;
  if ((Y0 < T && Y1 < T) || (Y0 >= B && Y1 >= B)) return ClipNothingLeft;
  if (Y0 < T)
    bits |= ClipStartTop | ClipTop;
  else if (Y1 < T)
    bits |= ClipTop;
  if (Y0 < B && Y1 >= B) bits |= ClipBottom;
  if (Y0 >= B && Y1 < B) bits |= ClipStartBottom | ClipBottom;
  if (bits & ClipTop) LineCutAtEdge(T - Y0, W, Y0, X0, DY, DX, (bits & ClipStartTop) != 0);
  if (bits & ClipBottom) LineCutAtEdge(B - Y0, W, Y0, X0, DY, DX, (bits & ClipStartBottom) != 0);

  int16_t nx = static_cast<int16_t>(X0 >> kLineFBits);
  int16_t ny = static_cast<int16_t>(Y0 >> kLineFBits);
  dx = static_cast<int16_t>(DX >> kLineFBits);
  dy = static_cast<int16_t>(DY >> kLineFBits);
  int cx = nx < clipX ? clipX : nx;
  if (cx > right - 1) cx = right - 1;
  if (cx + dx > right) dx = static_cast<int16_t>(right - cx);
  if (cx + dx < clipX) dx = static_cast<int16_t>(clipX - cx);
  int cy = ny < clipY ? clipY : ny;
  if (cy > bottom - 1) cy = bottom - 1;
  if (cy + dy > bottom) dy = static_cast<int16_t>(bottom - cy);
  if (cy + dy < clipY) dy = static_cast<int16_t>(clipY - cy);
  x = cx;
  y = cy;
  return bits | ClipVisible;
}
