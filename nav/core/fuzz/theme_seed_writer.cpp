// Seed theme files for the theme fuzz target: kartova_theme_seed_writer <dir>.
#include <string>

#include "theme_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = std::string(argv[1]) + "/";
  kqnav::ThemeWriter w;
  w.Counts(10, 5, 5);
  w.Selection(1, 3, 7);
  w.NumberedPalettes(10);
  // The remainders make neighbouring rows differ: row 4 gets 5, 1, 6 and 0 at every level.
  for (int L = 0; L < kThemeLevels; ++L)
    for (int r = 0; r < kThemeGridRows; ++r) w.Widths(L, r, r + 1, r % 3, r + 2, r % 2);
  kqnav::ThemeWriter full;
  full.Counts(50, 25, 25);
  full.Selection(0, 49, 30);
  full.NumberedPalettes(50);
  // The same content is written twice, the second time with kThemeOffPalettes as a limit. The
  // first failed write skips the rest and gives exit code 1.
  return w.Write(dir + "ten") && w.Write(dir + "head", kThemeOffPalettes) &&
                 full.Write(dir + "fifty")
             ? 0
             : 1;
}
