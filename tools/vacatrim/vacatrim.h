// vacatrim: tells the flash behind a FAT16/FAT32 volume which regions hold no data.
//
// All sizes and positions are in 512-byte units unless a name says bytes.
#pragma once

#include <stdint.h>

#include "fat_device.h"

namespace vacatrim {

// Boot sector fields (little-endian offsets).
constexpr int kBpbBytesPerSector = 11;     // u16
constexpr int kBpbSectorsPerCluster = 13;  // u8
constexpr int kBpbReservedSectors = 14;    // u16
constexpr int kBpbNumberOfFats = 16;       // u8
constexpr int kBpbRootEntries = 17;        // u16
constexpr int kBpbMedia = 21;              // u8, also the low byte of every FAT copy's first entry
constexpr int kBpbTotalSectors16 = 19;     // u16
constexpr int kBpbFatSize16 = 22;          // u16
constexpr int kBpbTotalSectors32 = 32;     // u32
constexpr int kBpbFatSize32 = 36;          // u32
constexpr int kBpbRootCluster = 44;        // u32
constexpr int kBpbTrimIndex = 496;         // u32, owned by this tool

constexpr uint32_t kUnit = 512;
constexpr uint32_t kMaxSectorBytes = 4096;
constexpr uint32_t kMinTrimBytes = 0x20000;        // 128 KiB
constexpr uint32_t kMaxRequestBytes = 0x10000000;  // 256 MiB per release request
constexpr uint32_t kFat16MinClusters = 4085;
constexpr uint32_t kFat32MinClusters = 65525;
constexpr uint32_t kFat32MaxClusters = 0x0FFFFFF5;
constexpr unsigned kDefaultBudgetMs = 1000;
constexpr unsigned kMaxBudgetMs = 60000;
constexpr unsigned kBudgetMarginMs = 200;
constexpr int kPathMax = 4096;

struct Volume {
  int fd = -1;
  const char* name = nullptr;
  uint64_t volumeBytes = 0;
  uint32_t fatType = 0;
  uint32_t fatSize = 0;
  uint32_t fatCount = 0;  // copies of the FAT, one after another from fatStart
  uint32_t totalSectors = 0;
  uint32_t clusterCount = 0;
  uint32_t sectorSize = kUnit;
  uint32_t sectorsPerCluster = 0;
  uint32_t clusterSize = 0;
  uint32_t fatStart = 0;
  uint32_t rootStart = 0;
  uint32_t dataStart = 0;
  uint32_t alignedDataStart = 0;
  uint32_t trimIndex = 0;
  uint32_t totalTrimCount = 0;
  uint32_t alignedStartCluster = 0;
  uint32_t rootEntries = 0;  // FAT16: entries of the fixed root directory
  uint32_t rootCluster = 0;  // FAT32: first cluster of the root directory
};

struct Program {
  FatDevice* device = nullptr;
  uint32_t trimBytes = 0;
  uint32_t trimUnit = 0;
  uint32_t maxUnitsPerRequest = 0;
  bool checkOnly = false;
  bool allowUnaligned = false;
  bool verbose = false;
  bool startIndexGiven = false;
  uint32_t startIndex = 0;
  unsigned budgetMs = kDefaultBudgetMs;
  uint64_t totalReleased = 0;
  int releaseError = 0;  // the first failed release of the volume being trimmed (-errno), or 0
  uint64_t startMs = 0;  // monotonic clock at the program's start
};

int fat_open_volume(Program* program, Volume* volume, const char* path);
int read_volume_info(Program* program, Volume* volume);
// The number of sectors released (or, check-only, releasable), or a negative code. A volume
// whose FAT copies disagree about any cluster is refused (-1) before anything is released: the
// damaged copy cannot be told from the good one, and a checker may repair from either. So is one
// whose directories, from the root down, do not agree with the FAT at the cluster size and data
// start the boot sector gives (a file whose chain is not as long as its size needs, a chain that
// is cut, loops or meets another, a cluster allocated outside every chain, a subdirectory whose
// first cluster is not its own): clusters would then be mapped onto the wrong sectors, or a
// checker's repair would need clusters that read free, and free ones would be released over live
// data.
int64_t fat_trim_volume(Program* program, Volume* volume);
int fat_update_trim_index(Program* program, Volume* volume, uint32_t index);
void fat_close_volume(Volume* volume);
int fat_read_hard_sectors(Program* program, Volume* volume, uint64_t sector, uint32_t count,
                          uint8_t* buffer);
int fat_write_hard_sectors(Program* program, Volume* volume, uint64_t sector, uint32_t count,
                           const uint8_t* buffer);
void print_volume_info(const Program* program, const Volume* volume);

uint64_t NowMs();
// The whole program; the exit status.
int vacatrim_main(int argc, char** argv, FatDevice* device);

}  // namespace vacatrim
