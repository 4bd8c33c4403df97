// FAT damage at every directory level of a volume made by mkfs.fat and filled with mcopy: cut
// chains, loops, cross-links and sizes against chains, in one FAT copy or both, in the root, a
// subfolder and a sub-subfolder. fsck.fat -n judges each damaged volume first; vacatrim must
// release nothing on one it refuses, and say that it failed.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "fat_fixture.h"
#include "kq/testing.h"

namespace {

using kq::testing::TempDir;
using kq::testing::WriteFile;
using vacatrim_test::ImageSpec;
using vacatrim_test::kMtoolsEnv;
using vacatrim_test::ReadBytesAt;
using vacatrim_test::RunProgram;
using vacatrim_test::WriteBytesAt;

uint32_t Get16(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  return Get16(b, at) | Get16(b, at + 2) << 16;
}
std::vector<uint8_t> Le(uint32_t value, size_t bytes) {
  std::vector<uint8_t> out(bytes);
  for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
  return out;
}

// One directory level of the volume: its directory, and two files in it (A, the one damaged,
// and B, what A is cross-linked into).
struct Level {
  const char* name;
  const char* path;    // mtools folder, "" for the root
  char prefix;         // first letter of its files' names
  uint32_t dirEntry;   // byte offset of the directory's own entry in its parent; 0 for the root
  uint32_t parentDir;  // first cluster of the parent directory (0: the root)
  std::vector<uint32_t> dirChain, aChain, bChain;
  uint64_t aEntry = 0;  // byte offset of A's directory entry
};

enum class Fault {
  kCutRestFree,     // A's chain ends after its first cluster, the rest marked free
  kCutRestKept,     // ... the rest still allocated, in no chain
  kFreeLink,        // a cluster in the middle of A's chain reads free
  kLoop,            // A's last cluster leads back to its first
  kCrossLink,       // A's first cluster leads into B's second: as long as A's size needs
  kDirCutRestFree,  // the directory's chain ends after its first cluster, the rest marked free
  kSizeLarger,      // A's size a cluster more than its chain
  kSizeSmaller,     // ... a cluster less
  kDirLoop,         // the directory's entry in its parent points at the parent
};

struct FaultRow {
  const char* what;
  Fault fault;
  bool inFat;            // a FAT fault, made in the first copy, the second, or both
  const char* fsckSays;  // what fsck.fat -n says of the volume when both copies agree
};

const FaultRow kFaults[] = {
    {"chain cut, the rest free", Fault::kCutRestFree, true, "cluster chain length is"},
    {"chain cut, the rest left allocated", Fault::kCutRestKept, true, "Reclaimed"},
    {"a free cluster inside the chain", Fault::kFreeLink, true, "free cluster"},
    {"chain loops back to its start", Fault::kLoop, true, "Circular cluster chain"},
    {"chain runs into another file's", Fault::kCrossLink, true, "share clusters"},
    {"directory chain cut, the rest free", Fault::kDirCutRestFree, true, "Reclaimed"},
    {"size a cluster larger than the chain", Fault::kSizeLarger, false, "cluster chain length is"},
    {"size a cluster smaller than the chain", Fault::kSizeSmaller, false,
     "cluster chain length is"},
    {"folder entry points at the folder that holds it", Fault::kDirLoop, false,
     "point to containing directory"},
};

class DirectoryDamage : public ::testing::TestWithParam<ImageSpec> {
 protected:
  void SetUp() override {
    image = dir.file("card.img");
    root = dir.file("root");
    std::string out;
    ASSERT_TRUE(vacatrim_test::MakeImage(GetParam(), image, root, &out)) << out;
    ASSERT_EQ(RunProgram({"mmd", "-i", image, "::/SUB", "::/SUB/DEEP"}, kMtoolsEnv, &out), 0)
        << out;
    // Each folder: 14 empty files, then A and B (six 512-byte clusters each), so that its list
    // runs into a second cluster and A and B are listed there.
    std::mt19937 rng(7);
    for (Level& level : levels) {
      std::vector<std::string> args = {"mcopy", "-i", image};
      for (int i = 1; i <= 14; ++i) {
        std::string name = std::string(1, level.prefix) + "P" + std::to_string(i) + ".BIN";
        ASSERT_TRUE(WriteFile(dir.file(name), std::string()));
        args.push_back(dir.file(name));
      }
      for (const char* file : {"A", "B"}) {
        std::string name = std::string(1, level.prefix) + file + ".BIN";
        std::vector<uint8_t> bytes(3000);
        for (auto& b : bytes) b = static_cast<uint8_t>(rng());
        ASSERT_TRUE(WriteFile(dir.file(name), bytes));
        args.push_back(dir.file(name));
      }
      args.push_back(std::string("::/") + level.path);
      ASSERT_EQ(RunProgram(args, kMtoolsEnv, &out), 0) << out;
    }
    ASSERT_EQ(RunProgram({"fsck.fat", "-n", image}, {}, &out), 0) << out;
    ASSERT_TRUE(fat.Load(image));
    entryBytes = fat.fatType == 16 ? 2 : 4;
    ASSERT_NO_FATAL_FAILURE(FindLevels());
  }

  uint64_t ClusterOffset(uint32_t cluster) const {
    return (static_cast<uint64_t>(fat.dataStartSector) + (cluster - 2) * fat.sectorsPerCluster) *
           fat.bytesPerSector;
  }
  uint32_t Next(uint32_t cluster) const {
    uint32_t value =
        entryBytes == 2 ? Get16(fat.fat, cluster * 2) : Get32(fat.fat, cluster * 4) & 0x0FFFFFFF;
    return value;
  }
  std::vector<uint32_t> ChainFrom(uint32_t start) const {
    std::vector<uint32_t> chain;
    for (uint32_t c = start; c >= 2 && c < fat.clusters + 2 && chain.size() < 64; c = Next(c)) {
      chain.push_back(c);
    }
    return chain;
  }
  uint32_t EntryStart(uint64_t entry) const {
    std::vector<uint8_t> e = ReadBytesAt(image, entry, 32);
    return Get16(e, 26) | (fat.fatType == 32 ? Get16(e, 20) << 16 : 0);
  }
  // The byte offset of the entry named `name83` (11 bytes) in the directory whose chain is
  // `chain` (the fixed root area when empty).
  uint64_t FindEntry(const std::vector<uint32_t>& chain, const std::string& name83) const {
    std::vector<std::pair<uint64_t, uint64_t>> areas;  // offset, bytes
    if (chain.empty()) {
      uint64_t rootBytes = static_cast<uint64_t>(fat.fatCount) * fat.fatBytes;
      areas.emplace_back(
          fat.fatOffset + rootBytes,
          fat.dataStartSector * uint64_t{fat.bytesPerSector} - fat.fatOffset - rootBytes);
    }
    for (uint32_t c : chain) areas.emplace_back(ClusterOffset(c), 512);
    for (auto [offset, bytes] : areas) {
      std::vector<uint8_t> area = ReadBytesAt(image, offset, bytes);
      for (size_t at = 0; at + 32 <= area.size(); at += 32) {
        if (std::equal(name83.begin(), name83.end(), area.begin() + at)) return offset + at;
      }
    }
    return 0;
  }
  void FindLevels() {
    std::vector<uint32_t> rootChain;
    if (fat.fatType == 32) {
      rootChain = ChainFrom(Get32(vacatrim_test::ReadBootSector(image), 44));
    }
    levels[0].dirChain = rootChain;
    for (size_t i = 1; i < 3; ++i) {
      const std::vector<uint32_t>& parent = levels[i - 1].dirChain;
      std::string name = i == 1 ? "SUB        " : "DEEP       ";
      levels[i].dirEntry = FindEntry(parent, name);
      ASSERT_NE(levels[i].dirEntry, 0u) << name;
      levels[i].parentDir = i == 1 ? (rootChain.empty() ? 0 : rootChain[0]) : parent[0];
      levels[i].dirChain = ChainFrom(EntryStart(levels[i].dirEntry));
    }
    for (Level& level : levels) {
      std::string a = std::string(1, level.prefix) + "A      BIN";
      std::string b = std::string(1, level.prefix) + "B      BIN";
      level.aEntry = FindEntry(level.dirChain, a);
      uint64_t bEntry = FindEntry(level.dirChain, b);
      ASSERT_NE(level.aEntry, 0u) << level.name;
      ASSERT_NE(bEntry, 0u) << level.name;
      level.aChain = ChainFrom(EntryStart(level.aEntry));
      level.bChain = ChainFrom(EntryStart(bEntry));
      ASSERT_EQ(level.aChain.size(), 6u) << level.name;
      ASSERT_EQ(level.bChain.size(), 6u) << level.name;
      ASSERT_TRUE(level.dirChain.empty() || level.dirChain.size() == 2) << level.name;
    }
  }

  // The patches (offset, bytes) that make a fault at a level, FAT entries in the given copies;
  // none where the fault has no place at that level.
  std::vector<std::pair<uint64_t, std::vector<uint8_t>>> Patches(Fault fault, const Level& level,
                                                                 std::vector<uint32_t> copies) {
    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> patches;
    const uint32_t end = entryBytes == 2 ? 0xFFFF : 0x0FFFFFFF;
    auto link = [&](uint32_t cluster, uint32_t value) {
      for (uint32_t copy : copies) {
        patches.emplace_back(fat.fatOffset + copy * fat.fatBytes + cluster * entryBytes,
                             Le(value, entryBytes));
      }
    };
    const std::vector<uint32_t>& a = level.aChain;
    switch (fault) {
      case Fault::kCutRestFree:
        link(a[0], end);
        for (size_t i = 1; i < a.size(); ++i) link(a[i], 0);
        break;
      case Fault::kCutRestKept:
        link(a[0], end);
        break;
      case Fault::kFreeLink:
        link(a[2], 0);
        break;
      case Fault::kLoop:
        link(a.back(), a[0]);
        break;
      case Fault::kCrossLink:
        link(a[0], level.bChain[1]);
        break;
      case Fault::kDirCutRestFree:
        if (level.dirChain.empty()) break;  // the fixed root area has no chain
        link(level.dirChain[0], end);
        link(level.dirChain[1], 0);
        break;
      case Fault::kSizeLarger:
      case Fault::kSizeSmaller:
        patches.emplace_back(level.aEntry + 28,
                             Le(fault == Fault::kSizeLarger ? 3000 + 512 : 3000 - 512, 4));
        break;
      case Fault::kDirLoop:
        if (level.dirEntry == 0 || level.parentDir == 0) break;  // no cluster to point at
        patches.emplace_back(level.dirEntry + 26, Le(level.parentDir & 0xFFFF, 2));
        if (fat.fatType == 32)
          patches.emplace_back(level.dirEntry + 20, Le(level.parentDir >> 16, 2));
        break;
    }
    return patches;
  }

  TempDir dir;
  std::string image, root;
  vacatrim_test::FatImage fat;
  uint32_t entryBytes = 0;
  Level levels[3] = {{"root", "", 'R', 0, 0, {}, {}, {}, 0},
                     {"subfolder", "SUB/", 'S', 0, 0, {}, {}, {}, 0},
                     {"sub-subfolder", "SUB/DEEP/", 'D', 0, 0, {}, {}, {}, 0}};
};

TEST_P(DirectoryDamage, NothingIsReleasedOnAVolumeTheCheckerRefuses) {
  const std::vector<std::string> env = {"VACATRIM_ROOT=" + root};
  const struct {
    const char* what;
    std::vector<uint32_t> copies;
  } copySets[] = {{"first FAT", {0}}, {"second FAT", {1}}, {"both FATs", {0, 1}}};
  for (const FaultRow& row : kFaults) {
    for (const Level& level : levels) {
      for (const auto& copies : copySets) {
        if (!row.inFat && copies.copies.size() != 2) continue;  // directory entries: one copy
        auto patches = Patches(row.fault, level, copies.copies);
        if (patches.empty()) continue;
        SCOPED_TRACE(std::string(row.what) + " in the " + level.name +
                     (row.inFat ? std::string(", ") + copies.what : std::string()));
        std::vector<std::pair<uint64_t, std::vector<uint8_t>>> original;
        for (const auto& [offset, bytes] : patches) {
          original.emplace_back(offset, ReadBytesAt(image, offset, bytes.size()));
        }
        for (const auto& [offset, bytes] : patches) ASSERT_TRUE(WriteBytesAt(image, offset, bytes));

        std::string out;
        EXPECT_EQ(RunProgram({"fsck.fat", "-n", image}, {}, &out), 1) << out;
        const char* says = copies.copies.size() == 1 ? "FATs differ" : row.fsckSays;
        EXPECT_NE(out.find(says), std::string::npos) << out;

        remove((root + "/released").c_str());
        EXPECT_EQ(RunProgram({VACATRIM_PROGRAM, "-s", "60000", image}, env, &out), 255) << out;
        EXPECT_NE(out.find("Fail to trim"), std::string::npos) << out;
        EXPECT_TRUE(vacatrim_test::Released(root).empty());
        EXPECT_EQ(RunProgram({VACATRIM_PROGRAM, "-c", image}, env, &out), 255) << out;

        for (auto it = original.rbegin(); it != original.rend(); ++it) {
          ASSERT_TRUE(WriteBytesAt(image, it->first, it->second));
        }
      }
    }
  }

  // The volume whole again: checked, trimmed, and nothing released that holds data.
  std::string out;
  ASSERT_EQ(RunProgram({"fsck.fat", "-n", image}, {}, &out), 0) << out;
  remove((root + "/released").c_str());
  EXPECT_EQ(RunProgram({VACATRIM_PROGRAM, "-s", "60000", image}, env, &out), 0) << out;
  auto released = vacatrim_test::Released(root);
  EXPECT_FALSE(released.empty());
  for (auto [start, length] : released) EXPECT_TRUE(fat.AllocatedIn(start, length).empty());
}

INSTANTIATE_TEST_SUITE_P(Images, DirectoryDamage,
                         ::testing::Values(ImageSpec{"Fat16", "16", "4096", "1"},
                                           ImageSpec{"Fat32", "32", "34816", "1"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
