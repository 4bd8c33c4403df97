// Test support for vacatrim: a synthetic FAT16 volume written field by field, a reader of the
// FAT of any image, the released-range record and a runner for the program.
#pragma once

#include <stdint.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace vacatrim_test {

// Synthetic FAT16: 512-byte sectors, 4 sectors per cluster, 4 reserved sectors, two FATs of
// 128 sectors, 512 root entries, 131072 sectors (64 MiB). Data starts at sector 292; with a
// 256-sector TRIM unit the aligned data start is 512 and there are 510 units of 64 clusters.
struct Fat16Layout {
  static constexpr uint32_t kTotalSectors = 131072;
  static constexpr uint32_t kDataStart = 292;
  static constexpr uint32_t kAlignedDataStart = 512;
  static constexpr uint32_t kUnits = 510;
  static constexpr uint32_t kClustersPerUnit = 64;
  static constexpr uint32_t kSectorsPerCluster = 4;
  static constexpr uint32_t kFatStart = 4;
  static constexpr uint32_t kFatSectors = 128;
};

// The smallest FAT16 volume the program takes: 512-byte sectors, 1 sector per cluster, 4 reserved
// sectors, two FATs of 16 sectors, 512 root entries, 4156 sectors (2 MiB), so 4088 clusters, just
// above the fewest a FAT16 volume has.
struct SmallFat16Layout {
  static constexpr uint32_t kTotalSectors = 4156;
  static constexpr uint32_t kFatStart = 4;
  static constexpr uint32_t kFatSectors = 16;
  static constexpr uint32_t kClusters = 4088;
  static constexpr uint32_t kBytes = kTotalSectors * 512;
};

// Writes the volume with every cluster free and the given saved trim index.
bool WriteFat16(const std::string& path, uint32_t trimIndex);
// Writes the small volume with the clusters [from, to) allocated: one file's chain, listed in the
// root directory.
bool WriteSmallFat16(const std::string& path, uint32_t trimIndex, uint32_t from, uint32_t to);
// The small volume with a line of nested folders: the folder at depth k (1 the root's only
// entry) is cluster k + 1, each listed in the one above; the deepest lists a file of
// `fileClusters` clusters (a chain from the first cluster after the folders) whose size is
// `fileBytes`, and, when `loopTo` is not 0, a folder whose first cluster is `loopTo`.
struct SmallTree {
  uint32_t depth = 1;
  uint32_t fileClusters = 1;
  uint32_t fileBytes = 512;
  uint32_t loopTo = 0;
};
bool WriteSmallFat16Tree(const std::string& path, const SmallTree& tree);
// Marks every cluster of the TRIM units [from, to] used in both FAT copies: one more file of the
// root directory, whose chain runs through them.
bool MarkUnitsUsed(const std::string& path, uint32_t from, uint32_t to);
// Gives the chain from `first` a file entry of `sizeBytes` in the first unused slot of the root
// directory at byte `rootOffset` (`entries` slots).
bool AddRootFile(const std::string& path, uint64_t rootOffset, uint32_t entries, uint32_t first,
                 uint32_t sizeBytes);
// Reads or overwrites bytes of an image in place.
std::vector<uint8_t> ReadBytesAt(const std::string& path, uint64_t offset, size_t size);
bool WriteBytesAt(const std::string& path, uint64_t offset, const std::vector<uint8_t>& bytes);
// Overwrites bytes of the boot sector in place.
bool PatchBootSector(const std::string& path, size_t offset, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBootSector(const std::string& path);
uint32_t SavedTrimIndex(const std::string& path);

// Released ranges (bytes) recorded under a simulated root.
std::vector<std::pair<uint64_t, uint64_t>> Released(const std::string& root);

// Clusters of an image (parsed from its boot sector) that a byte range touches and that the
// FAT marks as allocated.
struct FatImage {
  uint32_t bytesPerSector = 0, sectorsPerCluster = 0, dataStartSector = 0, fatType = 0,
           clusters = 0;
  uint64_t fatOffset = 0, fatBytes = 0;  // the first copy; copy k follows at k * fatBytes
  uint32_t fatCount = 0;
  std::vector<uint8_t> fat;
  bool Load(const std::string& path);
  std::vector<uint32_t> AllocatedIn(uint64_t start, uint64_t length) const;
};

// An image made by mkfs.fat (512-byte sectors) and the simulated device's folder beside it: a
// mount table that lists no volume and a TRIM size of 64 sectors. False (what went wrong in
// `output`) when either cannot be made.
struct ImageSpec {
  const char* name;
  const char* fatBits;
  const char* sizeKiB;
  const char* sectorsPerCluster;
};
void PrintTo(const ImageSpec& spec, std::ostream* os);
bool MakeImage(const ImageSpec& spec, const std::string& image, const std::string& root,
               std::string* output);

// The environment of the mtools commands that fill test images.
inline const std::vector<std::string> kMtoolsEnv = {"MTOOLS_SKIP_CHECK=1", "MTOOLS_NO_VFAT=0"};

// Runs a program; stdout and stderr go to `output`. The exit status, or -1.
int RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env,
               std::string* output);

}  // namespace vacatrim_test
