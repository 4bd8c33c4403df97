/*
 * Checks loading, querying, changing and saving the theme file, whose bytes are built with
 * ThemeWriter and written to a temporary directory. The library keeps one loaded image for the
 * whole process, so a test loads its own theme before it queries anything. Selections change that
 * image in memory, and reach the disk when KQ_SavePalette writes it back to the place it was
 * loaded from. Later tests cover links, leftover temporaries, failed saves and damaged files.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kq/log_capture.h"
#include "kq/testing.h"
#include "pub_path.h"
#include "theme.h"
#include "theme_writer.h"

namespace {

using kqnav::ThemeWriter;

// Palette count 10, day count 5, night count 5, ten numbered palettes.
ThemeWriter TenPalettes() {
  ThemeWriter w;
  w.Counts(10, 5, 5);
  w.NumberedPalettes(10);
  return w;
}

// Writes `w` as Theme.dat into `dir` and loads it.
void LoadTheme(const kq::testing::TempDir& dir, const ThemeWriter& w) {
  // A failed ASSERT leaves only this helper, not the test that called it. The slash is added below
  // because the loader joins folder and name as they are.
  ASSERT_TRUE(w.Write(dir.file(kThemeFileName)));
  ASSERT_EQ(KQ_LoadPalette((dir.path() + "/").c_str(), kThemeFileName), 1);
}

// Expected colour number c of a numbered palette: 0xFF in the top byte, the palette in bits 16 to
// 23 and c in the low bits. Palette 4, colour 1 is 0xFF040001.
int32_t ThemeColour(int palette, int c) {
  return static_cast<int32_t>(0xFF000000u | static_cast<uint32_t>(palette) << 16 |
                              static_cast<uint32_t>(c));
}

TEST(Theme, SelectionsAgainstThePaletteCount) {
  kq::testing::TempDir dir;
  LoadTheme(dir, TenPalettes());
  // Choosing a night palette also switches the mode to 1, and choosing a day palette switches it
  // back to 0.
  EXPECT_EQ(KQ_SetPaletteNight(7), 1);
  EXPECT_EQ(GetPaletteMode(), 1);
  EXPECT_EQ(KQ_SetPaletteDay(10), 1) << "the count itself is accepted";
  EXPECT_EQ(GetPaletteMode(), 0);
  EXPECT_EQ(KQ_GetPaletteDay(), 10);
  // This leaves the mode at 1, so a refused day index that still switched the mode would show in
  // the check after the loop.
  KQ_SetPaletteNight(3);
  for (int bad : {11, -1, INT_MAX, INT_MIN}) {
    EXPECT_EQ(KQ_SetPaletteDay(bad), 0) << bad;
    EXPECT_EQ(KQ_SetPaletteNight(bad), 0) << bad;
  }
  EXPECT_EQ(KQ_GetPaletteDay(), 10) << "a refused index changes nothing";
  EXPECT_EQ(KQ_GetPaletteNight(), 3);
  EXPECT_EQ(GetPaletteMode(), 1);

  EXPECT_EQ(KQ_GetPaletteNum(0), 5);
  EXPECT_EQ(KQ_GetPaletteNum(1), 5);
  EXPECT_EQ(KQ_GetPaletteNum(2), -1);
  EXPECT_EQ(KQ_GetPaletteNum(-1), -1);
}

TEST(Theme, LastPaletteFollowsTheModeWithinTwiceThePaletteCount) {
  kq::testing::TempDir dir;
  struct Case {
    // With a palette count of 10 the limit is 20, so 19 passes and 20 is refused. The selection
    // that is not in use is checked too: mode 0 with night 20 fails although day 0 is fine. Mode 7
    // hands out the night palette, so a mode other than 0 need not be exactly 1.
    int32_t mode, day, night;
    int want;  // palette handed out, -1 refused
  } cases[] = {
      {0, 19, 0, 19}, {0, 20, 0, -1}, {0, 0, 20, -1}, {1, 2, 19, 19},
      {1, 2, 7, 7},   {0, -1, 0, -1}, {7, 3, 4, 4},
  };
  for (const Case& c : cases) {
    ThemeWriter w;
    w.Counts(10, 5, 5);
    w.NumberedPalettes(20);
    w.Selection(c.mode, c.day, c.night);
    LoadTheme(dir, w);
    // The 7s mark the buffer, so a refused call can be seen to leave it untouched.
    std::vector<int32_t> out(kThemeColours, 7);
    EXPECT_EQ(KQ_GetLastPalette(out.data()), c.want >= 0 ? 1 : 0) << c.day << " " << c.night;
    EXPECT_EQ(out[5], c.want >= 0 ? ThemeColour(c.want, 5) : 7) << c.day << " " << c.night;
  }
  // Counts that admit palettes past the image: nothing is read beyond palette 49.
  ThemeWriter big;
  // Twice INT_MAX does not fit in 32 bits, and counts this large no longer limit the index, so the
  // 50 palettes of the image have to.
  big.Counts(INT_MAX, INT_MAX, INT_MAX);
  big.NumberedPalettes(50);
  big.Selection(0, 50, 0);
  LoadTheme(dir, big);
  std::vector<int32_t> out(kThemeColours, 7);
  EXPECT_EQ(KQ_GetLastPalette(out.data()), 0);
  // Day 50 lies past the image but is not the palette in use, so night 49 is still handed out.
  big.Selection(1, 50, 49);
  LoadTheme(dir, big);
  EXPECT_EQ(KQ_GetLastPalette(out.data()), 1);
  EXPECT_EQ(out[119], ThemeColour(49, 119));
}

TEST(Theme, ColoursAndNamesByKindAndIndex) {
  kq::testing::TempDir dir;
  ThemeWriter w = TenPalettes();
  // Sets the fourth byte of colour slot 2 in palette 3, just after its name and two 4-byte slots.
  // The check on out[2] further down expects no trace of 0xAB.
  w.bytes[kThemeOffPalettes + kThemePaletteSize * 3 + kThemeNameSize + 4 * 2 + 3] = 0xAB;
  // The name fills its 20 bytes and leaves no room for a terminator.
  w.Palette(4, std::string(20, 'N'), {0x123456});
  w.Selection(1, 0, 7);
  LoadTheme(dir, w);

  // Both kinds use the same palette numbers, and colours are given out up to the palette count: 9
  // passes, 10 fails. Names stop earlier for kind 0, at the day count of 5, so palette 4 has one
  // while 5 and 9 are refused. Kinds other than 0 and 1 get nothing.
  struct Case {
    int kind, index;
    bool colours, name;
  } cases[] = {
      {0, 9, true, false},   {0, 10, false, false}, {0, 4, true, true},
      {0, 5, true, false},   {1, 9, true, true},    {1, 10, false, false},
      {1, -1, false, false}, {2, 0, false, false},  {-1, 0, false, false},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> out(kThemeColours, 7);
    EXPECT_EQ(KQ_GetPalette(c.kind, c.index, out.data()), c.colours ? 1 : 0)
        << c.kind << " " << c.index;
    EXPECT_EQ(out[1], c.colours ? ThemeColour(c.index, 1) : 7) << "indexes count from palette 0";
    char name[kThemeNameSize];
    std::memset(name, 'x', sizeof name);
    EXPECT_EQ(KQ_GetPelorinPaletteName(c.kind, c.index, name), c.name ? 1 : 0)
        << c.kind << " " << c.index;
    if (!c.name) {
      EXPECT_EQ(name[0], 'x') << "a refused name writes nothing";
    }
  }
  std::vector<int32_t> out(kThemeColours);
  ASSERT_EQ(KQ_GetPalette(0, 3, out.data()), 1);
  EXPECT_EQ(out[2], ThemeColour(3, 2)) << "the fourth byte of a slot is not read";
  ASSERT_EQ(KQ_GetPalette(0, 4, out.data()), 1);
  EXPECT_EQ(out[0], static_cast<int32_t>(0xFF123456u));
  char name[kThemeNameSize];
  ASSERT_EQ(KQ_GetPelorinPaletteName(0, 4, name), 1);
  // The name comes back without a terminator, so the string is built from the array size instead
  // of by searching for its end.
  EXPECT_EQ(std::string(name, sizeof name), std::string(20, 'N')) << "the 20 bytes as stored";
  EXPECT_EQ(KQ_GetPelorinPaletteName(0, 4, nullptr), 0);
  EXPECT_EQ(KQ_GetPalette(0, 4, nullptr), 0);

  int32_t index = 99;
  // The stored night selection is 7 and the night count 5, so the index reported is 7 - 5 = 2.
  EXPECT_EQ(KQ_GetLastPaletteIndex(1, &index), 1);
  EXPECT_EQ(index, 2) << "night indexes count from the night count";
  EXPECT_EQ(KQ_GetLastPaletteIndex(0, &index), 1);
  EXPECT_EQ(index, 0);
  index = 99;
  EXPECT_EQ(KQ_GetLastPaletteIndex(2, &index), 0);
  EXPECT_EQ(index, 99);
}

TEST(Theme, LineWidthTableTakesRowsFourteenOnFromTheSecondPair) {
  kq::testing::TempDir dir;
  ThemeWriter w;
  for (int L = 0; L < kThemeLevels; ++L) {
    for (int r = 0; r < kThemeGridRows; ++r) {
      // Width A = 1000 L + r, side A = 100 + r (0 in row 5), width B = 2000 + ..., side B likewise.
      const int32_t sideA = r == 5 ? 0 : 100 + r;
      const int32_t sideB = r == 1 ? 0 : 300 + r;
      w.Widths(L, r, 1000 * L + r, sideA, 2000 + 1000 * L + r, sideB);
    }
  }
  LoadTheme(dir, w);
  ROADWIDTH t[kThemeTableRows][kThemeLevels];
  // The fill is not zero, so the rows from 28 on pass only if the call really clears them.
  std::memset(t, 0x5A, sizeof t);
  ASSERT_EQ(KQ_SetLineWidth(t), 1);
  for (int L = 0; L < kThemeLevels; ++L) {
    for (int r = 0; r < kThemeSecondPairRow; ++r) {
      EXPECT_EQ(t[r][L].nWidth, 1000 * L + r) << r << "," << L;
      EXPECT_EQ(t[r][L].nWidSide, r == 5 ? 0 : 100 + r);
      EXPECT_EQ(t[r][L].bSide, r == 5 ? 0 : 1);
    }
    // These rows take the second width pair of grid row g. On level 2 with g = 1 the width is 2000
    // + 2000 + 1 = 4001, and the side of 0 stored there turns bSide off.
    for (int r = kThemeSecondPairRow; r < 28; ++r) {
      const int g = r - kThemeSecondPairRow;
      EXPECT_EQ(t[r][L].nWidth, 2000 + 1000 * L + g) << r << "," << L;
      EXPECT_EQ(t[r][L].nWidSide, g == 1 ? 0 : 300 + g);
      EXPECT_EQ(t[r][L].bSide, g == 1 ? 0 : 1);
    }
    for (int r = 28; r < kThemeTableRows; ++r) {
      EXPECT_EQ(t[r][L].nWidth, 0);
      EXPECT_EQ(t[r][L].nWidSide, 0);
      EXPECT_EQ(t[r][L].bSide, 0);
    }
  }
}

TEST(Theme, LoadKeepsTheImageOnFailureAndReadsShortFilesAsFarAsTheyGo) {
  kq::testing::TempDir dir;
  const std::string root = dir.path() + "/";
  LoadTheme(dir, TenPalettes());
  // A missing file, a null argument and a folder or name too long for a path all return 0 before
  // the image is touched.
  EXPECT_EQ(KQ_LoadPalette(root.c_str(), "missing.dat"), 0);
  EXPECT_EQ(KQ_LoadPalette(nullptr, kThemeFileName), 0);
  EXPECT_EQ(KQ_LoadPalette(root.c_str(), nullptr), 0);
  EXPECT_EQ(KQ_LoadPalette(std::string(KQ_MAX_PATH, 'd').c_str(), "x"), 0);
  EXPECT_EQ(KQ_LoadPalette(root.c_str(), std::string(KQ_MAX_PATH, 'n').c_str()), 0);
  EXPECT_EQ(KQ_GetPaletteNum(0), 5) << "failed loads keep the image";

  // A folder deeper than any old path buffer held loads, and the save goes back there.
  const std::string deep = kq::testing::DeepFolder(dir.path(), 600) + "/";
  ThemeWriter other;
  other.Counts(1, 2, 3);
  ASSERT_TRUE(other.Write(deep + kThemeFileName));
  EXPECT_EQ(KQ_LoadPalette(deep.c_str(), kThemeFileName), 1);
  EXPECT_EQ(KQ_GetPaletteNum(1), 3);
  // Emptying the file first means the full size found afterwards can only come from the save.
  ASSERT_TRUE(kq::testing::WriteFile(deep + kThemeFileName, std::string()));
  KQ_SavePalette();
  EXPECT_EQ(kq::testing::ReadFile(deep + kThemeFileName).size(), kThemeImageSize);

  // The directory text and the name are joined as they are: "pre_" + "Theme.dat".
  ThemeWriter head;
  head.Counts(4, 4, 4);
  ASSERT_TRUE(head.Write(root + "pre_" + kThemeFileName, 22));
  // Fills the image with known counts first, because the short file replaces just its first 22
  // bytes. They take in the day count, now 4, but leave the night count at 5.
  LoadTheme(dir, TenPalettes());
  EXPECT_EQ(KQ_LoadPalette((root + "pre_").c_str(), kThemeFileName), 1);
  EXPECT_EQ(KQ_GetPaletteNum(0), 4) << "bytes 0..21 from the short file";
  EXPECT_EQ(KQ_GetPaletteNum(1), 5) << "bytes past its end as they were";
  std::vector<int32_t> out(kThemeColours);
  EXPECT_EQ(KQ_GetPalette(0, 2, out.data()), 1);
  EXPECT_EQ(out[3], ThemeColour(2, 3));
}

TEST(Theme, LoadFollowsNoLinkAndStaysInTheFolder) {
  kq::testing::TempDir dir;
  const std::string root = dir.path() + "/";
  ThemeWriter w;
  // The day count of 8 differs from the 5 loaded below, so a link that was followed would show in
  // KQ_GetPaletteNum.
  w.Counts(1, 8, 1);
  ASSERT_TRUE(kq::testing::WriteFile(dir.file("sub/Theme.dat"), w.bytes));
  ASSERT_EQ(symlink(dir.file("sub/Theme.dat").c_str(), dir.file("link.dat").c_str()), 0);
  ASSERT_EQ(symlink(dir.file("sub").c_str(), dir.file("linkdir").c_str()), 0);
  LoadTheme(dir, TenPalettes());
  EXPECT_EQ(KQ_LoadPalette(root.c_str(), "link.dat"), 0);
  EXPECT_EQ(KQ_LoadPalette(root.c_str(), "linkdir/Theme.dat"), 0);
  // This path leads back to the Theme.dat that LoadTheme wrote in the root, so the file exists and
  // it is the step upwards that is refused.
  EXPECT_EQ(KQ_LoadPalette((root + "sub/").c_str(), "../Theme.dat"), 0);
  EXPECT_EQ(KQ_LoadPalette(root.c_str(), "sub"), 0) << "a folder is not a theme";
  EXPECT_EQ(KQ_GetPaletteNum(0), 5);
  EXPECT_EQ(KQ_LoadPalette(root.c_str(), "sub/Theme.dat"), 1);
  EXPECT_EQ(KQ_GetPaletteNum(0), 8);
}

TEST(Theme, SaveReplacesTheFileWholeAndAStrayTemporaryChangesNothing) {
  kq::testing::TempDir dir;
  const std::string root = dir.path() + "/";
  ThemeWriter w = TenPalettes();
  LoadTheme(dir, w);
  ASSERT_EQ(KQ_SetPaletteNight(6), 1);
  // A save that stopped before its rename left a partial temporary beside the file.
  const std::string tmp = dir.file("Theme.dat.tmp");
  ASSERT_TRUE(kq::testing::WriteFile(tmp, std::string(100, '\xFF')));
  ASSERT_EQ(KQ_LoadPalette(root.c_str(), kThemeFileName), 1);
  EXPECT_EQ(KQ_GetPaletteNum(0), 5) << "the old file loads whole";
  // The reload replaced the image, so the night palette chosen above but never saved is gone and
  // has to be chosen again before the save.
  EXPECT_EQ(KQ_GetPaletteNight(), 0);

  ASSERT_EQ(KQ_SetPaletteNight(6), 1);
  KQ_SavePalette();
  EXPECT_FALSE(kq::testing::FileExists(tmp));
  std::vector<uint8_t> saved = kq::testing::ReadFile(dir.file(kThemeFileName));
  ASSERT_EQ(saved.size(), kThemeImageSize);
  // Brings the writer's copy to the same selection, so the saved file can be compared byte for
  // byte with the one first loaded.
  w.Selection(1, 0, 6);
  EXPECT_TRUE(saved == w.bytes) << "the image with the new selection";
  struct stat st;
  ASSERT_EQ(stat(dir.file(kThemeFileName).c_str(), &st), 0);
  // The saved file may be read and written by its owner and by nobody else.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A temporary that is a link: the save neither writes through it nor keeps it.
  const std::string victim = dir.file("victim");
  ASSERT_TRUE(kq::testing::WriteFile(victim, std::string("keep")));
  ASSERT_EQ(symlink(victim.c_str(), tmp.c_str()), 0);
  KQ_SavePalette();
  // Four bytes is the length of "keep"; a save written through the link would have grown the file
  // to the full image size.
  EXPECT_EQ(kq::testing::ReadFile(victim).size(), 4u);
  EXPECT_EQ(kq::testing::ReadFile(dir.file(kThemeFileName)).size(), kThemeImageSize);
}

void ThemeLogSink(int, const char*, const char* msg, void* ctx) {
  static_cast<std::string*>(ctx)->append(msg);
}

TEST(Theme, AFailedSaveIsLoggedAndLeavesNoFile) {
  std::string logged;
  {
    kq::testing::TempDir dir;
    const std::string folder = dir.file("gone/");
    ThemeWriter w = TenPalettes();
    ASSERT_TRUE(kq::testing::WriteFile(folder + kThemeFileName, w.bytes));
    ASSERT_EQ(KQ_LoadPalette(folder.c_str(), kThemeFileName), 1);
    // The folder is removed after the load, so the save has nowhere to put its file. rmdir needs
    // an empty folder, hence the unlink first.
    ASSERT_EQ(unlink((folder + kThemeFileName).c_str()), 0);
    ASSERT_EQ(rmdir(folder.c_str()), 0);
    kq_log_set_capture(ThemeLogSink, &logged);
    KQ_SavePalette();
    // The sink holds a pointer to the local string, so it is removed before that string goes out
    // of scope.
    kq_log_set_capture(nullptr, nullptr);
    EXPECT_FALSE(kq::testing::FileExists(folder + kThemeFileName));
  }
  EXPECT_NE(logged.find("not saved"), std::string::npos) << logged;
}

TEST(Theme, DamagedFilesAreReadNoFurtherThanTheImage) {
  kq::testing::TempDir dir;
  const ThemeWriter good = TenPalettes();
  // A fixed seed gives the same damaged files on each run, so a failing round can be repeated.
  std::mt19937 rng(75);
  std::vector<int32_t> out(kThemeColours);
  ROADWIDTH table[kThemeTableRows][kThemeLevels];
  char name[kThemeNameSize];
  // The values sit on both sides of the 50 palettes the image holds and of twice that number,
  // along with the ends of the 32-bit range.
  const int32_t extremes[] = {INT_MIN, -1, 0, 49, 50, 99, 100, INT_MAX};
  for (int round = 0; round < 200; ++round) {
    ThemeWriter w = good;
    // Head words at extremes, then random flips anywhere in the file.
    for (size_t off = 0; off < kThemeOffWidths; off += 4)
      if (rng() % 2) w.Field(off, extremes[rng() % 8]);
    for (int f = 0; f < 8; ++f) w.bytes[rng() % w.bytes.size()] ^= 1u << (rng() % 8);
    // Each third round cuts the file at a random length, possibly to nothing, and what it does not
    // cover stays as the round before left it. The load must still return 1.
    const size_t size = round % 3 == 0 ? rng() % kThemeImageSize : kThemeImageSize;
    ASSERT_TRUE(w.Write(dir.file(kThemeFileName), size));
    ASSERT_EQ(KQ_LoadPalette((dir.path() + "/").c_str(), kThemeFileName), 1);
    // Every query on every index that the counts might admit; ASan reports any overrun.
    for (int kind = -1; kind <= 2; ++kind) {
      for (int32_t index : extremes) {
        // Results are ignored here and below, since damaged counts make them unpredictable; what
        // counts is that no call reads or writes out of bounds.
        KQ_GetPalette(kind, index, out.data());
        KQ_GetPelorinPaletteName(kind, index, name);
      }
      int32_t i = 0;
      KQ_GetLastPaletteIndex(kind, &i);
      KQ_GetPaletteNum(kind);
    }
    KQ_GetLastPalette(out.data());
    KQ_SetLineWidth(table);
  }
}

}  // namespace
