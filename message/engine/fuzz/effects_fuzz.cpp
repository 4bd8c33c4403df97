// The photo effects and the pencil sketch on arrays as Java hands them over: every size, region,
// box size, count and overlay size comes from the input, as the natives take them from Java, and
// the arrays have the lengths the input gives (the words repeat the input's remaining bytes).
// The natives pin the arrays and pass them on with their lengths to these operations.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "effects_input.h"
#include "zqv_photo_effects.h"

namespace {

using namespace zqveffects;

// Arrays of at most 64 Ki words (a 256 x 256 photo): what one input may make the effects work on.
constexpr int32_t kMaxWords = 1 << 16;

std::vector<uint32_t> Words(int32_t count, const uint8_t* bytes, size_t size) {
  const size_t n = count < 0 ? 0 : count > kMaxWords ? kMaxWords : static_cast<size_t>(count);
  std::vector<uint32_t> w(n);
  for (size_t i = 0; i < n && size > 0; ++i) {
    uint32_t v = 0;
    for (size_t b = 0; b < 4; ++b) v |= static_cast<uint32_t>(bytes[(4 * i + b) % size]) << (8 * b);
    w[i] = v;
  }
  return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 + 4 * kArgumentCount) return 0;
  const auto op = static_cast<Operation>(data[0] % kOperations);
  Arguments a{};
  int32_t* v = &a.width;
  for (size_t i = 0; i < kArgumentCount; ++i) {
    uint32_t u = 0;
    for (int b = 0; b < 4; ++b) u |= static_cast<uint32_t>(data[1 + 4 * i + b]) << (8 * b);
    std::memcpy(&v[i], &u, sizeof u);
  }
  const uint8_t* rest = data + 1 + 4 * kArgumentCount;
  const size_t restSize = size - 1 - 4 * kArgumentCount;
  std::vector<uint32_t> px = Words(a.pixels, rest, restSize);
  std::vector<uint32_t> other = Words(a.overlay, rest, restSize);
  const ZQV_EFFECT_REGION r{a.left, a.top, a.right, a.bottom};
  switch (op) {
    case kBright:
    case kDark:
    case kGray:
    case kNegative:
    case kSepia:
    case kPolaroid:
    case kLomo:
      qorZQVEffect_Filter(static_cast<ZQV_COLOUR_FILTER>(op - kBright), px.data(), px.size(),
                          a.width, a.height, r);
      break;
    case kBlur:
      qorZQVEffect_Blur(px.data(), px.size(), a.width, a.height, r, a.size);
      break;
    case kCombineImages:
      qorZQVEffect_CombineImages(px.data(), px.size(), other.data(), other.size(), a.width,
                                 a.height, r);
      break;
    case kCombinePolaroid:
      qorZQVEffect_CombinePolaroid(px.data(), px.size(), other.data(), other.size(), a.width,
                                   a.height, r);
      break;
    case kCombineVignetting:
      qorZQVEffect_CombineVignetting(px.data(), px.size(), a.width, a.height, other.data(),
                                     other.size(), a.overlayWidth, a.overlayHeight, r);
      break;
    case kRgbToBgr:
    case kAlphaOnBlack:
    case kAlphaOnWhite:
      qorZQVEffect_Convert(static_cast<ZQV_IMAGE_CONVERSION>(op - kRgbToBgr), px.data(), px.size(),
                           a.width, a.height);
      break;
    case kTransparent:
      qorZQVEffect_ChangePixelToTransparent(px.data(), px.size(), a.size,
                                            static_cast<uint32_t>(a.overlayWidth));
      break;
    case kPencilSketch:
      qorZQVEffect_PencilSketch(px.data(), px.size(), a.width, a.height, r);
      break;
    default:
      break;
  }
  return 0;
}
