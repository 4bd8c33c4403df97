// The input form of the photo effects' fuzz target, shared with its seed writer: an operation byte,
// then the Java arguments as little-endian 32-bit ints, then the words of the arrays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zqveffects {

// Operations, in the order of the operation byte (taken modulo kOperations).
enum Operation : uint8_t {
  kBright,
  kDark,
  kGray,
  kNegative,
  kSepia,
  kPolaroid,
  kLomo,
  kBlur,
  kCombineImages,
  kCombinePolaroid,
  kCombineVignetting,
  kRgbToBgr,
  kAlphaOnBlack,
  kAlphaOnWhite,
  kTransparent,
  kPencilSketch,
  kOperations
};

// The arguments, in input order. pixels and overlay are the array lengths in words (capped by the
// target); size is the blur's box size, or the count of ChangePixelToTransparent.
struct Arguments {
  int32_t width, height, left, top, right, bottom, size, overlayWidth, overlayHeight, pixels,
      overlay;
};
constexpr size_t kArgumentCount = sizeof(Arguments) / sizeof(int32_t);

inline std::vector<uint8_t> Encode(Operation op, const Arguments& a, uint32_t fill) {
  std::vector<uint8_t> out{static_cast<uint8_t>(op)};
  const int32_t* v = &a.width;
  for (size_t i = 0; i < kArgumentCount; ++i)
    for (int b = 0; b < 4; ++b)
      out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v[i]) >> (8 * b)));
  for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(fill >> (8 * b)));
  return out;
}

}  // namespace zqveffects
