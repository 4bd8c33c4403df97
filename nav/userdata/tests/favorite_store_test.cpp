// Favourite address files: start-up, every layout, damaged files and their backups, saves.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "favorite_env.h"
#include "misce_errors.h"

namespace kqnav::testing {
namespace {

using kqnav::udfx::FavoriteFile;
using kqnav::udfx::OldFavoriteFile;
using kqnav::udfx::ReadBack;
namespace often = kqnav::often;

int32_t CapacityOf(const Bytes& b) { return b.size() >= 108 ? often::le::Get32(&b[104]) : -1; }
std::string VersionOf(const Bytes& b) {
  return b.size() >= 12 ? std::string(reinterpret_cast<const char*>(&b[4])) : "";
}

TEST_F(FavEnv, StartUpOnAnEmptyFolderWritesEightEmptyFiles) {
  Start();
  for (int c = 0; c < 8; ++c) {
    const Bytes b = ReadBack(File(c));
    ASSERT_EQ(b.size(), 116u) << c;
    EXPECT_EQ(VersionOf(b), "V 3.00");
    EXPECT_EQ(CapacityOf(b), c == 7 ? 50 : 500);
    EXPECT_EQ(b, FavoriteFile(c, c == 7 ? 50 : 500, {}));
    EXPECT_FALSE(kq::testing::FileExists(Backup(c))) << "an empty class never makes a backup";
  }
  EXPECT_EQ(g_kqNEGlobal.nFavoriteCap1, 50);
}

TEST_F(FavEnv, FullClassMakesTheLargestFileAndLoadsBackInOrder) {
  Start();
  for (int i = 0; i < 500; ++i)
    ASSERT_EQ(Often_AddPOI(At(0, 72000000 + 1000 * i, 8000000, "p" + std::to_string(i))), 1);
  ASSERT_EQ(Often_SaveOne(0), 1);
  const Bytes file = ReadBack(File(0));
  EXPECT_EQ(file.size(), 297138u);
  EXPECT_EQ(ReadBack(Backup(0)), file);
  Restart();
  EXPECT_EQ(Names(0), RowNames(0, 500));
  EXPECT_EQ(ReadBack(File(0)), file) << "a sound file is not rewritten at start-up";
}

// One class file (and backup) in a given state: the favourites loaded and the file afterwards.
struct FileCase {
  const char* what;
  int cls;
  Bytes file;
  Bytes backup;  // empty: none
  std::vector<std::string> names;
  int32_t capacityAfter;
  bool sameFile;         // the file is left as it was
  bool damaged = false;  // kept aside; the backup stays as it was
};

TEST_F(FavEnv, ClassFilesOfEveryLayoutAndDamage) {
  const auto three = Row(2, 3);
  const Bytes good = FavoriteFile(2, 500, three);
  Bytes badCode = good;
  badCode.back() ^= 1;
  Bytes unknown = good;
  unknown[6] = '9';
  Bytes unterminated = FavoriteFile(2, 500, {kqnav::udfx::Place(2, 116000000, 40000000, "x")});
  std::memset(&unterminated[134 + 1000 + 20], 'n',
              120 + 120);  // name and address without terminator
  unterminated = kqnav::udfx::Reseal(unterminated);
  auto outOfBox = three;
  outOfBox[1].poi.lLon = 71999999;
  Bytes history200 = FavoriteFile(7, 200, Row(7, 60));

  const FileCase cases[] = {
      {"sound, slots out of order",
       2,
       FavoriteFile(2, 500, three, {4, 0, 2}),
       {},
       RowNames(0, 3),
       500,
       true},
      {"check code wrong, good backup", 2, badCode, good, RowNames(0, 3), 500, false, true},
      {"check code wrong, no backup", 2, badCode, {}, {}, 500, false, true},
      {"check code wrong, damaged backup", 2, badCode, badCode, {}, 500, false, true},
      {"unknown version, good backup", 2, unknown, good, RowNames(0, 3), 500, false, true},
      {"V 2.00 back to back",
       2,
       OldFavoriteFile("V 2.00", 2, 0, three),
       {},
       RowNames(0, 3),
       500,
       false},
      {"V 2.00 back to back, nCount 2 of 3",
       2,
       OldFavoriteFile("V 2.00", 2, 0, three, 2),
       {},
       RowNames(0, 2),
       500,
       false},
      {"V 1.00 with slot index",
       2,
       OldFavoriteFile("V 1.00", 2, 10, three),
       {},
       RowNames(0, 3),
       10,
       false},
      {"V 2.00 head only", 2, kqnav::udfx::OldEmptyFavoriteFile("V 2.00"), {}, {}, 500, false},
      {"slot named twice", 2, FavoriteFile(2, 500, three, {1, 1, 2}), good, RowNames(0, 3), 500,
       false, true},
      {"slot beyond the capacity",
       2,
       FavoriteFile(2, 10, three, {0, 10, 2}),
       {},
       {},
       500,
       false,
       true},
      {"capacity 501 takes the default",
       2,
       FavoriteFile(2, 501, three),
       {},
       RowNames(0, 3),
       500,
       false},
      {"capacity -1", 2, kqnav::udfx::Resealed(good, 104, -1), {}, {}, 500, false, true},
      {"capacity past the end of the file", 2, kqnav::udfx::Resealed(good, 104, 30000), good,
       RowNames(0, 3), 500, false, true},
      {"count above the capacity is cut",
       2,
       kqnav::udfx::Resealed(FavoriteFile(2, 3, three), 132, 0x0009),
       {},
       RowNames(0, 3),
       3,
       false},
      {"class head of another class", 2, FavoriteFile(3, 500, three), {}, {}, 500, false, true},
      {"a position outside the box is dropped",
       2,
       FavoriteFile(2, 500, outOfBox),
       {},
       {"p2", "p0"},
       500,
       false},
      {"history capacity 200 is 50", 7, history200, {}, RowNames(10, 60), 50, false},
      {"texts without terminator", 2, unterminated, {}, {std::string(119, 'n')}, 500, true},
  };
  Start();
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    Often_Quit();
    std::filesystem::remove(File(c.cls));
    std::filesystem::remove(File(c.cls) + ".damaged");
    std::filesystem::remove(Backup(c.cls));
    Put(c.cls, c.file);
    if (!c.backup.empty()) PutBackup(c.cls, c.backup);
    Start();
    EXPECT_EQ(Names(c.cls), c.names);
    EXPECT_EQ(often::Class(c.cls).capacity, c.capacityAfter);
    const Bytes after = ReadBack(File(c.cls));
    if (c.sameFile) {
      EXPECT_EQ(after, c.file);
    } else {
      EXPECT_EQ(VersionOf(after), "V 3.00");
      // The file now holds what was loaded, in the store's own layout.
      std::vector<often::Favorite> oldestFirst(often::Class(c.cls).list.rbegin(),
                                               often::Class(c.cls).list.rend());
      EXPECT_EQ(after, FavoriteFile(c.cls, c.capacityAfter, oldestFirst));
    }
    if (c.damaged) {
      EXPECT_EQ(ReadBack(File(c.cls) + ".damaged"), c.file) << "kept aside";
      EXPECT_EQ(ReadBack(Backup(c.cls)), c.backup) << "never overwritten from a damaged file";
    } else if (!c.sameFile) {
      EXPECT_EQ(ReadBack(Backup(c.cls)), after);
    }
  }
}

TEST_F(FavEnv, OverlongFileIsRestoredFromItsBackup) {
  const Bytes good = FavoriteFile(4, 500, Row(4, 2));
  Bytes huge = good;
  huge.resize(6000001, 0);
  Put(4, huge);
  PutBackup(4, good);
  Start();
  EXPECT_EQ(g_ul32ErrorCode, 0x802000Au);
  EXPECT_EQ(Names(4), RowNames(0, 2));
  EXPECT_EQ(ReadBack(File(4)), good);
}

TEST_F(FavEnv, CapacitiesAboveTheTotalGiveTheDefaults) {
  Put(7, FavoriteFile(7, 100, {}));  // 7 x 500 + 100 > 3550
  Start();
  EXPECT_EQ(often::Class(7).capacity, 50);
  EXPECT_EQ(CapacityOf(ReadBack(File(7))), 100) << "an empty class keeps its file";
}

TEST_F(FavEnv, SavesWriteTheWholeClassAndKeepTheBackupInStep) {
  Start();
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(Often_AddPOI(At(3, 116000000 + i, 40000000, "c" + std::to_string(i))), 1);
  ASSERT_EQ(Often_SaveOne(3), 1);
  ASSERT_EQ(Often_AddPOI(At(1, 116000000, 40000000, "one")), 1);
  ASSERT_EQ(Often_SaveOne(1), 1);
  // A delete in one class, an add in another, then a save of the second: nothing is left out.
  ASSERT_EQ(Often_DelPOI(3, 1), 1);
  ASSERT_EQ(Often_AddPOI(At(1, 116000001, 40000000, "two")), 1);
  ASSERT_EQ(Often_SaveOne(1), 1);
  EXPECT_EQ(ReadBack(Backup(1)), ReadBack(File(1)));
  // A crash before the rename of a save leaves file and backup as they were.
  const Bytes before = ReadBack(File(3)), beforeBackup = ReadBack(Backup(3));
  kq::userfile::SimulateCrashBeforeRename(true);
  EXPECT_EQ(Often_SaveOne(3), 0);
  kq::userfile::SimulateCrashBeforeRename(false);
  EXPECT_EQ(ReadBack(File(3)), before);
  EXPECT_EQ(ReadBack(Backup(3)), beforeBackup);
  // The unsaved delete of class 3 is written at release.
  Restart();
  EXPECT_EQ((Names(1)), (std::vector<std::string>{"two", "one"}));
  EXPECT_EQ((Names(3)), (std::vector<std::string>{"c2", "c0"}));
  // Both copies load on their own.
  Often_Quit();
  std::filesystem::remove(File(3));
  std::filesystem::copy_file(Backup(3), File(3));
  Start();
  EXPECT_EQ((Names(3)), (std::vector<std::string>{"c2", "c0"}));
}

TEST_F(FavEnv, BackUpCopiesOnlySoundFiles) {
  Start();
  ASSERT_EQ(Often_AddPOI(At(0, 116000000, 40000000, "home")), 1);
  ASSERT_EQ(Often_SaveOne(0), 1);
  std::filesystem::remove_all(user_ + "address/backup");
  EXPECT_EQ(Often_BackUp(), 1);
  for (int c = 0; c < 8; ++c) EXPECT_EQ(ReadBack(Backup(c)), ReadBack(File(c))) << c;
  // A damaged source stops the copy and leaves its backup alone.
  const Bytes backup0 = ReadBack(Backup(0));
  Bytes bad = ReadBack(File(0));
  bad[200] ^= 4;
  Put(0, bad);
  EXPECT_EQ(Often_BackUp(), 0);
  EXPECT_EQ(ReadBack(Backup(0)), backup0);
}

// Runs `body` in a child process that an alarm ends after 20 s, so that a start-up blocking on a
// FIFO fails the test instead of hanging it; the child's exit code is what `body` gave.
int InBoundedChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(20);
    _exit(body());
  }
  int ws = 0;
  if (pid < 0 || waitpid(pid, &ws, 0) != pid) return -1;
  return WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
}

// Saved favourites survive a lost class file: a sound backup brings them back, and a class that
// comes up empty (its file missing or damaged, its backup unusable) never writes over the backup.
// A link or FIFO under the file's name is neither read nor replaced at start-up.
TEST_F(FavEnv, ALostClassFileComesBackFromItsBackup) {
  Start();
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(Often_AddPOI(At(2, 116000000 + i, 40000000, "c" + std::to_string(i))), 1);
  ASSERT_EQ(Often_SaveOne(2), 1);
  const Bytes saved = ReadBack(File(2));
  ASSERT_GT(saved.size(), 116u);
  ASSERT_EQ(ReadBack(Backup(2)), saved);
  const std::vector<std::string> three = {"c2", "c1", "c0"};

  // The file deleted: restored from the backup.
  Often_Quit();
  ASSERT_TRUE(std::filesystem::remove(File(2)));
  Start();
  EXPECT_EQ(Names(2), three);
  EXPECT_EQ(ReadBack(File(2)), saved);
  EXPECT_EQ(ReadBack(Backup(2)), saved);

  // The file deleted and the backup damaged: an empty class, the backup left for the user.
  Often_Quit();
  ASSERT_TRUE(std::filesystem::remove(File(2)));
  Bytes badBackup = saved;
  badBackup[300] ^= 1;
  PutBackup(2, badBackup);
  Start();
  EXPECT_TRUE(Names(2).empty());
  EXPECT_EQ(ReadBack(File(2)).size(), 116u);
  EXPECT_EQ(ReadBack(Backup(2)), badBackup);
  // The user's next save is what refreshes it.
  ASSERT_EQ(Often_AddPOI(At(2, 116000009, 40000000, "new")), 1);
  ASSERT_EQ(Often_SaveOne(2), 1);
  EXPECT_EQ(ReadBack(Backup(2)), ReadBack(File(2)));
  PutBackup(2, saved);

  // A link under the file's name: the class comes from the backup, the link stays until a save,
  // which replaces the link and leaves its target alone.
  Often_Quit();
  const std::string victim = user_ + "victim";
  ASSERT_TRUE(kqnav::udfx::Write(victim, Bytes{'k', 'e', 'e', 'p'}));
  ASSERT_TRUE(std::filesystem::remove(File(2)));
  ASSERT_EQ(symlink(victim.c_str(), File(2).c_str()), 0);
  Start();
  EXPECT_EQ(Names(2), three);
  EXPECT_TRUE(std::filesystem::is_symlink(File(2)));
  EXPECT_EQ(g_ul32ErrorCode, kqnav::kErrMisFileFailed);
  ASSERT_EQ(Often_SaveOne(2), 1);
  EXPECT_FALSE(std::filesystem::is_symlink(File(2)));
  EXPECT_EQ(ReadBack(File(2)), saved);
  EXPECT_EQ(ReadBack(victim), (Bytes{'k', 'e', 'e', 'p'}));

  // A FIFO under the file's name: the start-up does not wait for a writer.
  Often_Quit();
  ASSERT_TRUE(std::filesystem::remove(File(2)));
  ASSERT_EQ(mkfifo(File(2).c_str(), 0600), 0);
  EXPECT_EQ(InBoundedChild([] {
              if (Often_Init() != 1) return 100;
              return static_cast<int>(often::Class(2).list.size());
            }),
            3);
  EXPECT_TRUE(std::filesystem::is_fifo(File(2)));
}

// The whole-class write puts the favourites in position order into slots 0..n-1.
TEST_F(FavEnv, SaveAllWritesTheWholeClass) {
  Start();
  for (int i = 0; i < 4; ++i)
    ASSERT_EQ(Often_AddPOI(At(4, 116000000 + i, 40000000, "d" + std::to_string(i))), 1);
  ASSERT_EQ(Often_DelPOI(4, 1), 1);                                    // d2
  ASSERT_EQ(Often_AddPOI(At(4, 116000001, 40000000, "d1 again")), 1);  // moves to the front
  ASSERT_EQ(Often_SaveAll(4), 1);
  const std::vector<often::Favorite> oldestFirst(often::Class(4).list.rbegin(),
                                                 often::Class(4).list.rend());
  EXPECT_EQ(ReadBack(File(4)), FavoriteFile(4, 500, oldestFirst));
  EXPECT_EQ(ReadBack(Backup(4)), ReadBack(File(4)));
  Restart();
  EXPECT_EQ(Names(4), (std::vector<std::string>{"d1 again", "d3", "d0"}));

  while (!often::Class(4).list.empty()) ASSERT_EQ(Often_DelPOI(4, 0), 1);
  ASSERT_EQ(Often_SaveAll(4), 1);
  EXPECT_EQ(ReadBack(File(4)), FavoriteFile(4, 500, {}));
  g_ul32ErrorCode = 0;
  EXPECT_EQ(Often_SaveAll(8), 0);
  EXPECT_EQ(g_ul32ErrorCode, kqnav::kErrMisBadClass);
}

// An indexed class file without check code is converted in place: heads kept, the favourites in
// position order, the slot index 0..capacity-1 and a check code; a file whose length does not fit
// its slot index is left alone.
TEST_F(FavEnv, UpdateFileConvertsAnIndexedFileWithoutCheckCode) {
  const auto three = Row(3, 3);
  auto unsealed = [](Bytes b) {
    b.resize(b.size() - 4);
    std::memcpy(&b[4], "V 2.00", 7);
    return b;
  };
  const Bytes scattered = unsealed(FavoriteFile(3, 10, three, {4, 0, 2}));
  Bytes longer = scattered;
  longer.resize(longer.size() + 592, 0);
  Bytes wrongSlot = scattered;
  often::le::Put16(&wrongSlot[134 + 2], 10);  // beyond the capacity
  struct Row {
    const char* what;
    Bytes file;
    int result;
    Bytes after;  // the file afterwards
    std::vector<std::string> names;
  } rows[] = {
      {"slots out of order", scattered, 1, FavoriteFile(3, 10, three), RowNames(0, 3)},
      {"in order", unsealed(FavoriteFile(3, 10, three)), 1, FavoriteFile(3, 10, three),
       RowNames(0, 3)},
      {"a bare head", kqnav::udfx::OldEmptyFavoriteFile("V 2.00"), 1, FavoriteFile(3, 500, {}), {}},
      {"a slot more than the index names", longer, 0, longer, {}},
      {"a slot beyond the capacity", wrongSlot, 0, wrongSlot, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    std::filesystem::remove(File(3));
    std::filesystem::remove(Backup(3));
    Start();
    Put(3, r.file);
    EXPECT_EQ(OftenIn_UpdateFile(3), r.result);
    EXPECT_EQ(ReadBack(File(3)), r.after);
    if (r.result == 1) {
      Restart();
      EXPECT_EQ(Names(3), r.names);
    }
    Often_Quit();
  }
  g_ul32ErrorCode = 0;
  Start();
  EXPECT_EQ(OftenIn_UpdateFile(-1), 0);
  EXPECT_EQ(g_ul32ErrorCode, kqnav::kErrMisBadClass);
}

// One flipped bit in the bytes of a sound file, also under a fresh check code in its heads: the
// start-up never fails and leaves a loadable file.
TEST_F(FavEnv, LoaderSurvivesEveryFlippedBit) {
  const Bytes good = FavoriteFile(5, 4, Row(5, 3), {3, 0, 1});
  std::vector<Bytes> inputs;
  // Every byte of the heads and the slot index, and a stride through the records (texts).
  for (std::size_t i = 0; i < good.size(); i += i < 142 || i + 4 >= good.size() ? 1 : 37) {
    inputs.push_back(kqnav::udfx::FlipBit(good, i * 8 + i % 8));
    if (i < 142)
      inputs.push_back(kqnav::udfx::Reseal(kqnav::udfx::FlipBit(good, i * 8 + (i + 3) % 8)));
  }
  for (const Bytes& b : inputs) {
    Often_Quit();
    std::filesystem::remove(Backup(5));
    Put(5, b);
    Start();
    ASSERT_LE(often::Class(5).list.size(), static_cast<std::size_t>(often::Class(5).capacity));
    for (const auto& f : often::Class(5).list)
      ASSERT_LT(strnlen(f.poi.szName, sizeof f.poi.szName), sizeof f.poi.szName);
    const std::size_t loaded = often::Class(5).list.size();
    Restart();
    ASSERT_EQ(often::Class(5).list.size(), loaded) << "what was loaded stays loadable";
  }
}

}  // namespace
}  // namespace kqnav::testing
