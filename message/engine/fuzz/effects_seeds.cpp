// Writes seeds of the photo effects' fuzz target into a folder: every operation on a 24 x 16
// photo with a region inside it (the blur with a 5 x 5 box, the vignette with a 12 x 8 overlay,
// the transparency with the whole count), and the refusals: an array shorter than the image, a
// region past its edge, an empty region.
// Usage: zqv_effects_seeds <folder>
#include <string>

#include "effects_input.h"
#include "zqv_fixture.h"

using namespace zqveffects;

int main(int argc, char** argv) {
  const std::string dir = zqvfix::FolderArgument(argc, argv);
  if (dir.empty()) return 2;
  const Arguments photo{24, 16, 2, 3, 20, 14, 5, 12, 8, 24 * 16, 24 * 16};
  bool ok = true;
  for (int op = 0; op < kOperations; ++op) {
    Arguments a = photo;
    if (op == kCombineVignetting) a.overlay = 12 * 8;
    if (op == kTransparent) a.size = 24 * 16, a.overlayWidth = static_cast<int32_t>(0xFF80C040u);
    ok = zqvfix::WriteBytes(
             dir + "op-" + std::to_string(op),
             Encode(static_cast<Operation>(op), a, op % 2 ? 0xFF80C040u : 0x7F102030u)) &&
         ok;
  }
  Arguments shortArray = photo, outside = photo, empty = photo;
  shortArray.pixels = 24 * 16 - 1;
  outside.right = 25;
  empty.right = empty.left;
  ok =
      zqvfix::WriteBytes(dir + "short-array", Encode(kPencilSketch, shortArray, 0xFF808080u)) && ok;
  ok = zqvfix::WriteBytes(dir + "region-outside", Encode(kBlur, outside, 0xFF808080u)) && ok;
  ok = zqvfix::WriteBytes(dir + "empty-region", Encode(kLomo, empty, 0xFF808080u)) && ok;
  return ok ? 0 : 1;
}
