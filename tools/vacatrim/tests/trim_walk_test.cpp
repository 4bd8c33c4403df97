// The volume reading and the unit walk, in process, on a synthetic FAT16 volume behind the
// simulated device.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "fat_fixture.h"
#include "kq/testing.h"
#include "vacatrim.h"

namespace {

using vacatrim::SimulatedDevice;
using vacatrim_test::Fat16Layout;
using vacatrim_test::Released;

// A TRIM unit in bytes: 256 sectors of 512 bytes make 131072. It holds for each device here that
// reports 256 sectors or fewer, because fat_open_volume raises smaller sizes to 128 KiB; the test
// with 8192-sector units cannot use it.
constexpr uint64_t kUnitBytes = 256 * 512;

// gtest builds a new fixture for each test, so the image, the mount table and the record of
// releases start afresh. Within one test they are shared, which is why the loops below rewrite the
// image and remove the record.
class TrimWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    image = dir.file("vol.img");
    // The table does not name the image, so fat_open_volume goes on; the test of a mounted device
    // overwrites it.
    ASSERT_TRUE(
        kq::testing::WriteFile(dir.file("proc/mounts"), std::string("rootfs / rootfs rw 0 0\n")));
  }
  // Both numbers count 512-byte sectors. The default start of 0 is a multiple of every unit size,
  // so the alignment check passes without -a.
  SimulatedDevice Device(uint32_t trimSectors = 64, unsigned long start = 0) {
    return SimulatedDevice(trimSectors, start, dir.file("proc/mounts"), dir.file("released"));
  }
  // Runs the program's main with the simulated device.
  int Main(std::vector<std::string> args, SimulatedDevice* device) {
    args.insert(args.begin(), "vacatrim");
    args.push_back(image);
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so they are taken only after the insert and the
    // push_back, which may move those strings. The closing nullptr is not counted in argc.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return vacatrim::vacatrim_main(static_cast<int>(args.size()), argv.data(), device);
  }
  // The byte offset and length that ReleaseUnits hands to the device for `count` units from unit
  // `from`. With aligned data at sector 512, Units(5, 5) starts at 262144 + 5 * 131072 = 917504
  // and is 655360 bytes long.
  static std::pair<uint64_t, uint64_t> Units(uint32_t from, uint32_t count) {
    return {(Fat16Layout::kAlignedDataStart * 512ull) + from * kUnitBytes, count * kUnitBytes};
  }

  kq::testing::TempDir dir;
  std::string image;
};

TEST_F(TrimWalk, TrimSizeIsRaisedTo128KiB) {
  ASSERT_TRUE(vacatrim_test::WriteFat16(image, 0));
  SimulatedDevice device = Device(64);
  vacatrim::Program program;
  program.device = &device;
  vacatrim::Volume volume;
  // Opening must come before read_volume_info: it sets program.trimUnit, by which the aligned
  // start and the unit count are divided.
  ASSERT_EQ(vacatrim::fat_open_volume(&program, &volume, image.c_str()), 0);
  EXPECT_EQ(program.trimBytes, 128u * 1024);
  EXPECT_EQ(program.trimUnit, 256u);
  // 2048 units of 128 KiB are 256 MiB, the most that one request covers; a longer free run is
  // released in several pieces.
  EXPECT_EQ(program.maxUnitsPerRequest, 2048u);
  ASSERT_EQ(vacatrim::read_volume_info(&program, &volume), 0);
  EXPECT_EQ(volume.fatType, 16u);
  EXPECT_EQ(volume.dataStart, Fat16Layout::kDataStart);
  EXPECT_EQ(volume.alignedDataStart, Fat16Layout::kAlignedDataStart);
  EXPECT_EQ(volume.totalTrimCount, Fat16Layout::kUnits);
  // The data start, 292, is rounded up to the next multiple of 256, which is 512. The 220 sectors
  // skipped are 55 clusters of 4, and cluster numbers begin at 2, so the result is 57.
  EXPECT_EQ(volume.alignedStartCluster, (512u - 292u) / 4 + 2);
  vacatrim::fat_close_volume(&volume);
}

TEST_F(TrimWalk, UnalignedPartitionNeedsA) {
  ASSERT_TRUE(vacatrim_test::WriteFat16(image, 0));
  SimulatedDevice device = Device(64, 63);
  // 63 % 256 is not 0, so fat_open_volume closes the volume and returns -1 before anything is read
  // from it.
  EXPECT_EQ(Main({}, &device), -1);
  EXPECT_TRUE(Released(dir.path()).empty());
  EXPECT_EQ(Main({"-a", "-s", "60000"}, &device), 0);
  // With no unit used, the walk from 0 makes a single run, released when it reaches the last unit.
  EXPECT_EQ(Released(dir.path()).size(), 1u);
}

// The walk looks at each unit once from the saved index, wrapping from the last unit to 0. A run
// is released when a used unit, the last unit or the request limit ends it; one still open when
// all units are seen is not released, and its start is saved. In the second case units 3 to the
// last go out, then 0-2 stay open, so 0 is saved.
TEST_F(TrimWalk, ReleasesRunsOfFreeUnits) {
  const struct {
    const char* what;
    uint32_t savedIndex;
    // Both ends are included: {4, 4} marks one unit.
    std::vector<std::pair<uint32_t, uint32_t>> used;  // unit ranges marked used
    std::vector<std::pair<uint64_t, uint64_t>> released;
    uint32_t nextIndex;
  } cases[] = {
      {"units 5-9 free, 10 used", 5, {{0, 4}, {10, Fat16Layout::kUnits - 1}}, {Units(5, 5)}, 5},
      {"run open at the last unit, walk goes on at 0",
       3,
       {},
       {Units(3, Fat16Layout::kUnits - 3)},
       0},
      {"single free last unit",
       0,
       {{0, Fat16Layout::kUnits - 2}},
       {Units(Fat16Layout::kUnits - 1, 1)},
       0},
      {"two runs",
       0,
       {{0, 1}, {4, 4}, {7, Fat16Layout::kUnits - 1}},
       {Units(2, 2), Units(5, 2)},
       0},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(vacatrim_test::WriteFat16(image, c.savedIndex));
    // The walk starts only if TreeCheck agrees, so clusters marked used must also belong to a file
    // or directory; otherwise they would count as a lost chain.
    for (auto [from, to] : c.used) ASSERT_TRUE(vacatrim_test::MarkUnitsUsed(image, from, to));
    // Drops what an earlier case recorded. On the first pass there may be no such file, so the
    // result is ignored.
    remove(dir.file("released").c_str());
    SimulatedDevice device = Device();
    // The budget is the largest that main accepts, so that the walk sees every unit before time is
    // up.
    EXPECT_EQ(Main({"-s", "60000"}, &device), 0) << c.what;
    EXPECT_EQ(Released(dir.path()), c.released) << c.what;
    EXPECT_EQ(vacatrim_test::SavedTrimIndex(image), c.nextIndex) << c.what;
  }
}

TEST_F(TrimWalk, SavedIndexOutOfRangeIsReset) {
  // Written back as 0 ...
  ASSERT_TRUE(vacatrim_test::WriteFat16(image, Fat16Layout::kUnits));
  ASSERT_TRUE(vacatrim_test::MarkUnitsUsed(image, 0, Fat16Layout::kUnits - 1));
  SimulatedDevice device = Device();
  vacatrim::Program program;
  program.device = &device;
  vacatrim::Volume volume;
  ASSERT_EQ(vacatrim::fat_open_volume(&program, &volume, image.c_str()), 0);
  ASSERT_EQ(vacatrim::read_volume_info(&program, &volume), 0);
  EXPECT_EQ(volume.trimIndex, 0u);
  EXPECT_EQ(vacatrim_test::SavedTrimIndex(image), 0u);
  vacatrim::fat_close_volume(&volume);
  // ... but not in check-only mode.
  ASSERT_TRUE(vacatrim_test::WriteFat16(image, Fat16Layout::kUnits));
  // The same Program is used again, so its TRIM sizes and this flag carry over, while
  // fat_open_volume resets the Volume.
  program.checkOnly = true;
  ASSERT_EQ(vacatrim::fat_open_volume(&program, &volume, image.c_str()), 0);
  ASSERT_EQ(vacatrim::read_volume_info(&program, &volume), 0);
  EXPECT_EQ(volume.trimIndex, 0u);
  EXPECT_EQ(vacatrim_test::SavedTrimIndex(image), Fat16Layout::kUnits);
  vacatrim::fat_close_volume(&volume);
}

TEST_F(TrimWalk, CheckOnlyCountsAndReleasesNothing) {
  ASSERT_TRUE(vacatrim_test::WriteFat16(image, 7));
  ASSERT_TRUE(vacatrim_test::MarkUnitsUsed(image, 0, 99));
  SimulatedDevice device = Device();
  testing::internal::CaptureStdout();
  int status = Main({"-c"}, &device);
  std::string out = testing::internal::GetCapturedStdout();
  // In check-only mode main returns the number of sectors counted. The walk starts at 7, finds
  // 7-99 used, counts 100 to the last as one run and wraps to 0-6, so no free run is left open and
  // uncounted.
  EXPECT_EQ(status, static_cast<int>((Fat16Layout::kUnits - 100) * 256));
  EXPECT_NE(
      out.find(" - Total trimable sectors:\t" + std::to_string((Fat16Layout::kUnits - 100) * 256)),
      std::string::npos)
      << out;
  EXPECT_EQ(out.find("Requested timeout"), std::string::npos);
  EXPECT_TRUE(Released(dir.path()).empty());
  EXPECT_EQ(vacatrim_test::SavedTrimIndex(image), 7u);
}

TEST_F(TrimWalk, BudgetBelowTheMarginStopsAfterOneUnit) {
  ASSERT_TRUE(vacatrim_test::WriteFat16(image, 0));
  SimulatedDevice device = Device();
  // Time is checked at the end of each step, so even this budget lets one unit be looked at.
  EXPECT_EQ(Main({"-s", "150"}, &device), 0);
  // The first unit opened a run and time was up: nothing released, the run is next.
  EXPECT_TRUE(Released(dir.path()).empty());
  EXPECT_EQ(vacatrim_test::SavedTrimIndex(image), 0u);
  ASSERT_TRUE(vacatrim_test::MarkUnitsUsed(image, 0, 0));
  EXPECT_EQ(Main({"-s", "150"}, &device), 0);
  // Unit 0 is now used and opens no run, so the saved index moves on to the unit after it.
  EXPECT_EQ(vacatrim_test::SavedTrimIndex(image), 1u);
}

TEST_F(TrimWalk, StartIndexOption) {
  ASSERT_TRUE(vacatrim_test::WriteFat16(image, 0));
  ASSERT_TRUE(vacatrim_test::MarkUnitsUsed(image, 0, 19));
  ASSERT_TRUE(vacatrim_test::MarkUnitsUsed(image, 30, Fat16Layout::kUnits - 1));
  SimulatedDevice device = Device();
  EXPECT_EQ(Main({"-s", "60000", "-i", "25"}, &device), 0);
  // 20-24 are still an open run when the walk has seen every unit: they are next.
  EXPECT_EQ(Released(dir.path()), (std::vector<std::pair<uint64_t, uint64_t>>{Units(25, 5)}));
  EXPECT_EQ(vacatrim_test::SavedTrimIndex(image), 20u);
  remove(dir.file("released").c_str());
  EXPECT_EQ(Main({"-s", "60000", "-i", "9999"}, &device), 0);  // ignored: not below the count
  // The walk falls back to the saved index, 20, and now releases 20-29 as one run.
  EXPECT_EQ(Released(dir.path()).size(), 1u);
}

TEST_F(TrimWalk, MountedDeviceIsRefused) {
  ASSERT_TRUE(vacatrim_test::WriteFat16(image, 0));
  ASSERT_TRUE(
      kq::testing::WriteFile(dir.file("proc/mounts"), image + " /mnt/sdcard vfat rw 0 0\n"));
  SimulatedDevice device = Device();
  // The refusal comes from fat_open_volume, and main returns its error code unchanged.
  EXPECT_EQ(Main({"-s", "60000"}, &device), -EBUSY);
  EXPECT_TRUE(Released(dir.path()).empty());
}

// Each case damages one field of a sound volume, and read_volume_info must stop before the walk.
// Fields are little-endian: {1, 2} is 513. Some damage shows only where the FAT copies are read:
// with the FAT one sector longer, the second copy is sought one sector too far, and a third copy
// would lie in the root directory, where no media byte starts the sector.
TEST_F(TrimWalk, DamagedBootSectorsAreRefused) {
  const struct {
    const char* what;
    size_t offset;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"bytes per sector 0", 11, {0, 0}},
      {"bytes per sector 513", 11, {1, 2}},
      {"sectors per cluster 0", 13, {0}},
      {"no FAT", 16, {0}},
      {"FAT past the device", 22, {0xFF, 0xFF}},
      {"clusters past the FAT", 22, {0x10, 0}},
      {"total sectors beyond the FAT's reach", 32, {0, 0, 0, 0x10}},
      {"FAT32 geometry without a FAT size", 22, {0, 0}},
      {"FAT one sector longer", 22, {129, 0}},
      {"three FATs", 16, {3}},
      {"media byte unlike the FAT's", 21, {0xF0}},
      {"no boot signature", 510, {0x55, 0x55}},
      {"sectors per cluster not a power of two", 13, {6}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(vacatrim_test::WriteFat16(image, 0));
    ASSERT_TRUE(vacatrim_test::PatchBootSector(image, c.offset, c.bytes));
    remove(dir.file("released").c_str());
    SimulatedDevice device = Device();
    EXPECT_EQ(Main({"-s", "60000"}, &device), -EINVAL) << c.what;
    EXPECT_TRUE(Released(dir.path()).empty()) << c.what;
  }
}

// A volume of 4096-byte sectors and 256 KiB clusters: a cluster spans two TRIM units, and
// data starts on a unit boundary (512-byte sector 256).
bool WriteLargeClusterVolume(const std::string& path) {
  constexpr uint32_t kBps = 4096, kReserved = 22, kFatSectors = 3, kClusters = 5000, kSpc = 64;
  // The metadata is 22 + 6 + 4 = 32 sectors of 4096 bytes, or 256 of 512. The total, 320032, does
  // not fit in 16 bits, so it goes into the 32-bit field and the 16-bit one stays 0.
  constexpr uint32_t kTotal = kReserved + 2 * kFatSectors + 4 + kClusters * kSpc;  // 4 root sectors
  std::vector<uint8_t> pbr(512, 0);
  auto put16 = [&](size_t at, uint32_t v) {
    pbr[at] = v & 0xFF;
    pbr[at + 1] = (v >> 8) & 0xFF;
  };
  put16(11, kBps);
  pbr[13] = kSpc;
  put16(14, kReserved);
  pbr[16] = 2;
  put16(17, 512);
  pbr[21] = 0xF8;
  put16(22, kFatSectors);
  for (int i = 0; i < 4; ++i) pbr[32 + i] = static_cast<uint8_t>(kTotal >> (8 * i));
  pbr[510] = 0x55;
  pbr[511] = 0xAA;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // Clusters 0-1 reserved, 2 and 3 (the first four units) one file's chain.
  const uint8_t fat[] = {0xF8, 0xFF, 0xFF, 0xFF, 0x03, 0x00, 0xFF, 0xFF};
  // Growing the emptied file fills it with zeros, so all later FAT entries read as free. Both
  // copies get the same bytes, since fat_trim_volume refuses copies that differ, and the first
  // entry must carry the media byte 0xF8.
  bool ok = ftruncate(fd, static_cast<off_t>(kTotal) * kBps) == 0 &&
            pwrite(fd, pbr.data(), 512, 0) == 512 &&
            pwrite(fd, fat, sizeof fat, kReserved * kBps) == sizeof fat &&
            pwrite(fd, fat, sizeof fat, (kReserved + kFatSectors) * kBps) == sizeof fat;
  close(fd);
  // The chain is one file's.
  return ok && vacatrim_test::AddRootFile(path, (kReserved + 2 * kFatSectors) * kBps, 512, 2,
                                          2 * kSpc * kBps);
}

TEST_F(TrimWalk, ClustersLargerThanTheTrimUnit) {
  ASSERT_TRUE(WriteLargeClusterVolume(image));
  SimulatedDevice device = Device();
  EXPECT_EQ(Main({"-s", "60000"}, &device), 0);
  auto released = Released(dir.path());
  ASSERT_FALSE(released.empty());
  // Units 0-3 lie in the used clusters 2 and 3: the first release starts at unit 4.
  EXPECT_EQ(released[0].first, 256ull * 512 + 4 * kUnitBytes);
  // The volume has 10000 units, so the free run from unit 4 exceeds 2048 units and is released in
  // several requests; none may reach back into the file.
  for (auto [start, length] : released) EXPECT_GE(start, 256ull * 512 + 4 * kUnitBytes);
}

TEST_F(TrimWalk, DeepFoldersAreCheckedToTheBottom) {
  // 3000 folders, one in another: the check reaches the deepest whatever the depth, and a loop
  // through the folders ends it instead of running on.
  constexpr uint32_t kDepth = 3000;
  // A folder entry that leads back to a folder already visited is caught when Claim finds its
  // cluster taken, so it is never queued a second time.
  const struct {
    const char* what;
    vacatrim_test::SmallTree tree;
    bool sound;
  } cases[] = {
      {"sound", {kDepth, 2, 1000, 0}, true},
      {"the deepest file one cluster short of its size", {kDepth, 1, 1000, 0}, false},
      {"the deepest folder lists the top one", {kDepth, 2, 1000, 2}, false},
      {"the deepest folder lists itself", {kDepth, 2, 1000, kDepth + 1}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(vacatrim_test::WriteSmallFat16Tree(image, c.tree));
    std::string out;
    // fsck.fat serves as an independent judge of the same image; -n keeps it from changing
    // anything before the program runs.
    EXPECT_EQ(vacatrim_test::RunProgram({"fsck.fat", "-n", image}, {}, &out), c.sound ? 0 : 1)
        << out;
    remove(dir.file("released").c_str());
    SimulatedDevice device = Device();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Main({"-s", "60000"}, &device), c.sound ? 0 : -1);
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Released(dir.path()).empty(), !c.sound);
  }
}

TEST_F(TrimWalk, VolumeWithoutAWholeTrimUnitIsAFailure) {
  // 4 MiB TRIM units on a 2 MiB volume: no unit to look at, so nothing done, in either mode.
  ASSERT_TRUE(vacatrim_test::WriteSmallFat16(image, 0, 0, 0));
  // No multiple of 8192 sectors leaves a whole unit inside the volume's data area, so
  // totalTrimCount is 0 and fat_trim_volume fails before it reads the FAT.
  SimulatedDevice device = Device(8192);
  for (const char* mode : {"-s", "-c"}) {
    SCOPED_TRACE(mode);
    std::vector<std::string> args = {mode};
    if (std::string(mode) == "-s") args.push_back("60000");
    testing::internal::CaptureStdout();
    EXPECT_EQ(Main(args, &device), -1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Fail to trim"), std::string::npos);
    EXPECT_TRUE(Released(dir.path()).empty());
  }
}

TEST_F(TrimWalk, CommandLine) {
  ASSERT_TRUE(vacatrim_test::WriteFat16(image, 0));
  SimulatedDevice device = Device();
  testing::internal::CaptureStdout();
  // A time of 0 is rejected while options are parsed, before the device is opened.
  EXPECT_EQ(Main({"-s", "0"}, &device), -1);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("You should valid time in seconds: 0\r\n"), std::string::npos);
  EXPECT_NE(out.find("Usage:\nvacatrim [-s execution-time] [-v] [-a] block_device\n"),
            std::string::npos);
  char arg0[] = "vacatrim";
  char* argv[] = {arg0, nullptr};
  testing::internal::CaptureStdout();
  // Called directly because Main would append the image; here no operand is left after the
  // options.
  EXPECT_EQ(vacatrim::vacatrim_main(1, argv, &device), -1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Usage:"), std::string::npos);
  EXPECT_TRUE(Released(dir.path()).empty());
}

}  // namespace
