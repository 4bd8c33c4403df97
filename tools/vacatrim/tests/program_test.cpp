// The vacatrim program on FAT16 and FAT32 images made by mkfs.fat and filled with mcopy, behind
// the simulated device (VACATRIM_ROOT): no released range may touch an allocated cluster, and
// every file reads back intact afterwards.
#include <gtest/gtest.h>

#include <errno.h>
#include <signal.h>

#include <random>

#include "fat_fixture.h"
#include "kq/fault.h"
#include "kq/testing.h"

namespace {

using kq::testing::ReadFile;
using kq::testing::TempDir;
using kq::testing::WriteFile;
using vacatrim_test::ImageSpec;
using vacatrim_test::kMtoolsEnv;
using vacatrim_test::RunProgram;

class TrimProgram : public ::testing::TestWithParam<ImageSpec> {
 protected:
  void SetUp() override {
    image = dir.file("card.img");
    root = dir.file("root");
    std::string out;
    ASSERT_TRUE(vacatrim_test::MakeImage(GetParam(), image, root, &out)) << out;
    // Files of random bytes; every other one is deleted again so the free space has holes. A
    // subdirectory with a few more.
    std::mt19937 rng(25);
    for (int i = 0; i < 24; ++i) {
      std::string name = "f" + std::to_string(i) + ".bin";
      ASSERT_NO_FATAL_FAILURE(Copy(name, 1000 + rng() % 400000, rng));
      if (i % 2 == 0) {
        ASSERT_EQ(RunProgram({"mdel", "-i", image, "::/" + name}, kMtoolsEnv, &out), 0) << out;
      } else {
        kept.push_back(name);
      }
    }
    ASSERT_EQ(RunProgram({"mmd", "-i", image, "::/sub"}, kMtoolsEnv, &out), 0) << out;
    for (int i = 0; i < 3; ++i) {
      std::string name = "sub/s" + std::to_string(i) + ".bin";
      ASSERT_NO_FATAL_FAILURE(Copy(name, 5000 + rng() % 100000, rng));
      kept.push_back(name);
    }
  }

  // A file of random bytes, copied onto the image under `name`.
  void Copy(const std::string& name, size_t size, std::mt19937& rng) {
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
    ASSERT_TRUE(WriteFile(Local(name), bytes));
    std::string out;
    ASSERT_EQ(RunProgram({"mcopy", "-i", image, Local(name), "::/" + name}, kMtoolsEnv, &out), 0)
        << out;
  }
  std::string Local(std::string name) const {
    for (auto& c : name) c = c == '/' ? '_' : c;
    return dir.file(name);
  }

  void ExpectFilesIntact() {
    for (const auto& name : kept) {
      std::string back = Local("back_" + name);
      std::string out;
      ASSERT_EQ(RunProgram({"mcopy", "-i", image, "::/" + name, back}, kMtoolsEnv, &out), 0) << out;
      EXPECT_EQ(ReadFile(back), ReadFile(Local(name))) << name;
    }
  }

  TempDir dir;
  std::string image, root;
  std::vector<std::string> kept;
};

TEST_P(TrimProgram, ReleasesOnlyFreeClustersAndKeepsFiles) {
  vacatrim_test::FatImage fat;
  ASSERT_TRUE(fat.Load(image));
  EXPECT_EQ(fat.fatType, std::stoul(GetParam().fatBits));

  std::string out;
  int status =
      RunProgram({VACATRIM_PROGRAM, "-v", "-s", "60000", image}, {"VACATRIM_ROOT=" + root}, &out);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find(std::string(" - FAT type:\t\t") + GetParam().fatBits + " bits\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(" - Total trimmed sectors:\t"), std::string::npos) << out;
  EXPECT_NE(out.find(" - Requested timeout:\t\t60.000 sec\n"), std::string::npos) << out;

  auto released = vacatrim_test::Released(root);
  ASSERT_FALSE(released.empty());
  uint64_t releasedBytes = 0;
  for (auto [start, length] : released) {
    EXPECT_EQ(start % (128 * 1024), 0u);
    EXPECT_TRUE(fat.AllocatedIn(start, length).empty()) << "range " << start << "+" << length;
    releasedBytes += length;
  }
  EXPECT_NE(out.find(" - Total trimmed sectors:\t" + std::to_string(releasedBytes / 512) + "\n"),
            std::string::npos)
      << out;
  ExpectFilesIntact();

  // Check-only afterwards: what is left to release, nothing released, "trimable".
  remove((root + "/released").c_str());
  status = RunProgram({VACATRIM_PROGRAM, "-c", image}, {"VACATRIM_ROOT=" + root}, &out);
  EXPECT_NE(out.find(" - Total trimable sectors:\t"), std::string::npos) << out;
  EXPECT_EQ(static_cast<uint64_t>(status), (releasedBytes / 512) & 0xFF);
  EXPECT_TRUE(vacatrim_test::Released(root).empty());
}

TEST_P(TrimProgram, DamagedBootSectorEndsWithAnError) {
  // Bit flips in the fields every size is derived from: bytes per sector, sectors per cluster,
  // FAT count, FAT size (16-bit, and 32-bit where the image uses it), total sectors.
  const struct {
    size_t offset;
    uint8_t mask;
  } flips[] = {{11, 0x01}, {12, 0x02}, {12, 0x80}, {13, 0x01}, {13, 0x10}, {14, 0x01},
               {16, 0x01}, {16, 0x02}, {21, 0x01}, {22, 0x01}, {22, 0x80}, {23, 0x80},
               {35, 0x80}, {36, 0x01}, {38, 0x01}, {39, 0x40}};
  std::vector<uint8_t> original = vacatrim_test::ReadBootSector(image);
  bool fat16Geometry = original[22] != 0 || original[23] != 0;
  for (const auto& flip : flips) {
    if (fat16Geometry && flip.offset >= 36) continue;  // the 32-bit FAT size is not used
    ASSERT_TRUE(vacatrim_test::PatchBootSector(
        image, flip.offset, {static_cast<uint8_t>(original[flip.offset] ^ flip.mask)}));
    remove((root + "/released").c_str());
    std::string out;
    int status =
        RunProgram({VACATRIM_PROGRAM, "-s", "60000", image}, {"VACATRIM_ROOT=" + root}, &out);
    EXPECT_NE(status, 0) << "offset " << flip.offset << "\n" << out;
    EXPECT_NE(out.find("Fail to trim"), std::string::npos) << "offset " << flip.offset;
    EXPECT_TRUE(vacatrim_test::Released(root).empty()) << "offset " << flip.offset;
  }
  ASSERT_TRUE(vacatrim_test::PatchBootSector(image, 0, original));
}

TEST_P(TrimProgram, DisagreeingFatCopiesAreRefusedAndNothingIsReleased) {
  // One copy loses the chains of every file (its entries from cluster 2 on read free); the other
  // is intact. Which copy is right cannot be told, and a checker may repair from either.
  vacatrim_test::FatImage fat;
  ASSERT_TRUE(fat.Load(image));
  ASSERT_EQ(fat.fatCount, 2u);
  const uint64_t entry = fat.fatType == 16 ? 2 : 4;
  const uint64_t entries = (static_cast<uint64_t>(fat.clusters) + 2) * entry;
  for (uint32_t damaged : {0u, 1u}) {
    SCOPED_TRACE("FAT " + std::to_string(damaged + 1) + " damaged");
    const uint64_t at = fat.fatOffset + damaged * fat.fatBytes;
    const std::vector<uint8_t> intact = vacatrim_test::ReadBytesAt(image, at, fat.fatBytes);
    ASSERT_EQ(intact.size(), fat.fatBytes);
    ASSERT_TRUE(vacatrim_test::WriteBytesAt(image, at + 2 * entry,
                                            std::vector<uint8_t>(entries - 2 * entry, 0)));
    remove((root + "/released").c_str());
    std::string out;
    int status =
        RunProgram({VACATRIM_PROGRAM, "-s", "60000", image}, {"VACATRIM_ROOT=" + root}, &out);
    EXPECT_EQ(status, 255) << out;
    EXPECT_NE(out.find("FAT copies 1 and 2 differ"), std::string::npos) << out;
    EXPECT_NE(out.find("Fail to trim"), std::string::npos) << out;
    EXPECT_TRUE(vacatrim_test::Released(root).empty());
    // Check-only counts nothing on such a volume either.
    status = RunProgram({VACATRIM_PROGRAM, "-c", image}, {"VACATRIM_ROOT=" + root}, &out);
    EXPECT_EQ(status, 255) << out;

    // The checker repairs from the intact copy: every file is whole.
    ASSERT_TRUE(vacatrim_test::WriteBytesAt(image, at, intact));
    ASSERT_EQ(RunProgram({"fsck.fat", "-n", image}, {}, &out), 0) << out;
    ExpectFilesIntact();
  }
}

TEST_P(TrimProgram, FieldsDamagedWithinRangeAreRefusedAndNothingIsReleased) {
  // Values that still fit a volume of this size but put clusters on other sectors, or that a
  // file system checker refuses: the root directory then disagrees with the FAT, and nothing may
  // be released.
  const struct {
    const char* what;
    unsigned fatBits;
    size_t offset;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"sectors per cluster 4 -> 8", 16, 13, {8}},
      {"sectors per cluster 4 -> 2", 16, 13, {2}},
      {"root entries 512 -> 1024", 16, 17, {0x00, 0x04}},
      {"root entries 512 -> 496 (a sector fewer)", 16, 17, {0xF0, 0x01}},
      {"root entries 512 -> 65535 (not whole sectors)", 16, 17, {0xFF, 0xFF}},
      {"root entries 512 -> 0", 16, 17, {0x00, 0x00}},
      {"no reserved sector", 16, 14, {0x00, 0x00}},
      {"sectors per cluster 1 -> 2", 32, 13, {2}},
      {"a fixed root directory beside the root cluster", 32, 17, {0x00, 0x02}},
      {"root cluster off the volume", 32, 44, {0x00, 0x00, 0x10, 0x00}},
      {"root cluster 0", 32, 44, {0x00, 0x00, 0x00, 0x00}},
  };
  const unsigned fatBits = static_cast<unsigned>(std::stoul(GetParam().fatBits));
  const std::vector<uint8_t> original = vacatrim_test::ReadBootSector(image);
  for (const auto& c : cases) {
    if (c.fatBits != fatBits) continue;
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(vacatrim_test::PatchBootSector(image, c.offset, c.bytes));
    remove((root + "/released").c_str());
    std::string out;
    int status =
        RunProgram({VACATRIM_PROGRAM, "-s", "60000", image}, {"VACATRIM_ROOT=" + root}, &out);
    EXPECT_NE(status, 0) << out;
    EXPECT_NE(out.find("Fail to trim"), std::string::npos) << out;
    EXPECT_TRUE(vacatrim_test::Released(root).empty());
    status = RunProgram({VACATRIM_PROGRAM, "-c", image}, {"VACATRIM_ROOT=" + root}, &out);
    EXPECT_NE(out.find("Fail to trim"), std::string::npos) << out;
    ASSERT_TRUE(vacatrim_test::PatchBootSector(image, 0, original));
    ExpectFilesIntact();
  }
  // The sound boot sector again: trimmed as before.
  remove((root + "/released").c_str());
  std::string out;
  EXPECT_EQ(RunProgram({VACATRIM_PROGRAM, "-s", "60000", image}, {"VACATRIM_ROOT=" + root}, &out),
            0)
      << out;
  EXPECT_FALSE(vacatrim_test::Released(root).empty());
  ExpectFilesIntact();
}

TEST_P(TrimProgram, EveryWriteFailedOrKilledLeavesTheVolumeWhole) {
  // Every write of a run (the saved index reset and saved again, each release as the stand-in
  // device records it) and the sync of the boot sector, failed and then killed in turn: the
  // volume is still one a checker accepts with every file whole, no release touched a used
  // cluster, the status says whether the run did all it was asked, and the next run completes.
  using kq::testing::FaultAction;
  ASSERT_TRUE(vacatrim_test::PatchBootSector(image, 496, {0xFF, 0xFF, 0xFF, 0xFF}));
  const std::vector<uint8_t> boot = vacatrim_test::ReadBootSector(image);
  vacatrim_test::FatImage fat;
  ASSERT_TRUE(fat.Load(image));
  const std::vector<std::string> env = {"VACATRIM_ROOT=" + root};
  auto reset = [&] {
    ASSERT_TRUE(vacatrim_test::PatchBootSector(image, 0, boot));
    remove((root + "/released").c_str());
  };
  auto run = [&](const kq::testing::Fault& fault) {
    // Started inside the volume so that where the walk stops differs from the saved index.
    return kq::testing::RunWithFault({VACATRIM_PROGRAM, "-s", "60000", "-i", "300", image}, env,
                                     fault);
  };
  auto check = [&](long step, FaultAction action, const kq::testing::Outcome& outcome) {
    SCOPED_TRACE(kq::testing::Describe(step, action));
    if (action == FaultAction::kFail) {
      EXPECT_TRUE(outcome.exited) << outcome.output;
      EXPECT_NE(outcome.code, 0) << outcome.output;
      EXPECT_NE(outcome.output.find("Fail to trim"), std::string::npos) << outcome.output;
    } else {
      EXPECT_FALSE(outcome.exited);
      EXPECT_EQ(outcome.signal, SIGKILL);
    }
    for (auto [start, length] : vacatrim_test::Released(root))
      EXPECT_TRUE(fat.AllocatedIn(start, length).empty()) << "range " << start << "+" << length;
    std::string out;
    EXPECT_EQ(RunProgram({"fsck.fat", "-n", image}, {}, &out), 0) << out;
    ExpectFilesIntact();
    EXPECT_EQ(RunProgram({VACATRIM_PROGRAM, "-s", "60000", image}, env, &out), 0) << out;
  };
  const long steps = kq::testing::WalkFaults(run, dir.path(), check, reset);
  // The index reset and its sync, at least one release, the index saved and synced.
  EXPECT_GE(steps, 5);
}

INSTANTIATE_TEST_SUITE_P(Images, TrimProgram,
                         ::testing::Values(ImageSpec{"Fat16", "16", "65536", "4"},
                                           ImageSpec{"Fat32", "32", "81920", "1"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The device's name in the mount table carries the kernel's octal escapes for blanks and
// backslashes; a volume so listed is still recognised as mounted and left alone.
TEST(TrimProgramMounts, EscapedDeviceNamesAreRecognisedAsMounted) {
  const struct {
    const char* file;
    const char* listed;
  } cases[] = {
      {"card one.img", "card\\040one.img"},
      {"card\tone.img", "card\\011one.img"},
      {"card\\one.img", "card\\134one.img"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.listed);
    TempDir dir;
    const std::string root = dir.file("root");
    const std::string image = dir.file(c.file);
    ASSERT_TRUE(vacatrim_test::WriteFat16(image, 0));
    ASSERT_TRUE(WriteFile(root + "/proc/mounts", "rootfs / rootfs rw 0 0\n" + dir.file(c.listed) +
                                                     " /mnt/sd\\040card vfat rw 0 0\n"));
    std::string out;
    int status =
        RunProgram({VACATRIM_PROGRAM, "-s", "60000", image}, {"VACATRIM_ROOT=" + root}, &out);
    EXPECT_EQ(status, (-EBUSY) & 0xFF) << out;
    EXPECT_NE(out.find("is mounted; unmount it first"), std::string::npos) << out;
    EXPECT_TRUE(vacatrim_test::Released(root).empty());
    EXPECT_EQ(vacatrim_test::SavedTrimIndex(image), 0u);
  }
}

}  // namespace
