#include "vacatrim.h"

#include <errno.h>
#include <getopt.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <vector>

namespace vacatrim {

namespace {

#define TRIM_ERR(...) fprintf(stderr, __VA_ARGS__)

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

bool IsPowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

int Broken(const char* function, int line) {
  TRIM_ERR("%s[%d]: PBR data is broken\n\n", function, line);
  return -EINVAL;
}

void Usage() {
  printf(
      "Usage:\nvacatrim [-s execution-time] [-v] [-a] block_device\n\n"
      "      -s execution-time (msec, default 1000, max 60000)\n"
      "      -v verbose option\n");
}

bool TimeIsUp(const Program* program) {
  if (program->checkOnly || program->budgetMs == 0) return false;
  // elapsed >= budget - margin, without wrapping for budgets below the margin.
  uint64_t elapsed = NowMs() - program->startMs;
  return elapsed + kBudgetMarginMs >= program->budgetMs;
}

// Sectors released (or counted, check-only) for n units from unit u.
uint64_t ReleaseUnits(Program* program, Volume* volume, uint32_t u, uint32_t n) {
  uint64_t sectors = static_cast<uint64_t>(n) * program->trimUnit;
  if (program->checkOnly) return sectors;
  uint64_t start =
      (volume->alignedDataStart + static_cast<uint64_t>(u) * program->trimUnit) * kUnit;
  int rc = program->device->Release(volume->fd, start, sectors * kUnit);
  if (rc != 0) {
    TRIM_ERR("%s[%d]: ioctl error: %s\n", __func__, __LINE__, strerror(-rc));
    if (program->releaseError == 0) program->releaseError = rc;
    return 0;
  }
  return sectors;
}

// The FAT entry of a cluster (the caller keeps the cluster within the copy read).
uint32_t FatEntry(const Volume* volume, const std::vector<uint8_t>& fat, uint64_t cluster) {
  return volume->fatType == 16 ? Le16(&fat[cluster * 2]) : Le32(&fat[cluster * 4]);
}

// True when every cluster the unit touches is free in the FAT. Sectors past the last cluster
// count as used.
bool UnitIsFree(const Program* program, const Volume* volume, const std::vector<uint8_t>& fat,
                uint32_t unit) {
  uint64_t sector = volume->alignedDataStart + static_cast<uint64_t>(unit) * program->trimUnit;
  uint64_t first = (sector - volume->dataStart) / volume->clusterSize;
  uint64_t last = (sector + program->trimUnit - 1 - volume->dataStart) / volume->clusterSize;
  uint32_t entry = volume->fatType == 16 ? 2 : 4;
  for (uint64_t c = first; c <= last; ++c) {
    uint64_t cluster = c + 2;
    if (cluster >= static_cast<uint64_t>(volume->clusterCount) + 2) return false;
    if ((cluster + 1) * entry > fat.size()) return false;
    if (FatEntry(volume, fat, cluster) != 0) return false;
  }
  return true;
}

// The first cluster whose entry differs between the first FAT copy (`fat`) and any other copy,
// or 0 when all agree; -1 when a copy cannot be read. Compared piece by piece, so the other
// copies never take more memory than one piece.
int64_t FirstDisagreement(Program* program, Volume* volume, const std::vector<uint8_t>& fat,
                          uint32_t fatUnits, uint32_t* copyOut) {
  constexpr uint32_t kPieceUnits = 256;
  uint32_t entry = volume->fatType == 16 ? 2 : 4;
  uint64_t end = (static_cast<uint64_t>(volume->clusterCount) + 2) * entry;
  std::vector<uint8_t> piece(static_cast<size_t>(kPieceUnits) * kUnit);
  for (uint32_t copy = 1; copy < volume->fatCount; ++copy) {
    uint64_t copyStart = volume->fatStart + static_cast<uint64_t>(copy) * volume->fatSize;
    for (uint32_t at = 0; at < fatUnits; at += kPieceUnits) {
      uint32_t units = fatUnits - at < kPieceUnits ? fatUnits - at : kPieceUnits;
      if (fat_read_hard_sectors(program, volume, copyStart + at, units, piece.data()) !=
          static_cast<int>(units)) {
        return -1;
      }
      uint64_t base = static_cast<uint64_t>(at) * kUnit;
      uint64_t stop = base + static_cast<uint64_t>(units) * kUnit < end
                          ? base + static_cast<uint64_t>(units) * kUnit
                          : end;
      if (stop <= base) break;
      if (memcmp(piece.data(), &fat[base], static_cast<size_t>(stop - base)) == 0) continue;
      // Clusters 0 and 1 are not clusters: their entries hold the media byte and state bits.
      for (uint64_t cluster = base / entry; cluster < stop / entry; ++cluster) {
        uint64_t off = cluster * entry - base;
        uint32_t other = entry == 2 ? Le16(&piece[off]) : Le32(&piece[off]);
        if (cluster >= 2 && other != FatEntry(volume, fat, cluster)) {
          *copyOut = copy;
          return static_cast<int64_t>(cluster);
        }
      }
    }
  }
  return 0;
}

// Directory entries, as far as the check of the directory tree reads them.
constexpr uint32_t kDirEntryBytes = 32;
constexpr uint64_t kMaxDirBytes = 65536 * kDirEntryBytes;  // a directory has at most 65536 entries
constexpr int kDirName = 0;                                // 11 bytes; first byte 0 ends the list
constexpr int kDirAttributes = 11;                         // u8
constexpr int kDirClusterHigh = 20;                        // u16, FAT32 only
constexpr int kDirClusterLow = 26;                         // u16
constexpr int kDirSize = 28;                               // u32, bytes
constexpr uint8_t kDirDeleted = 0xE5;
constexpr uint8_t kAttrVolumeLabel = 0x08;
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrLongName = 0x0F;  // the low six bits of a long-name piece

bool InVolume(const Volume* volume, uint64_t cluster) {
  return cluster >= 2 && cluster < static_cast<uint64_t>(volume->clusterCount) + 2;
}

uint32_t NextCluster(const Volume* volume, const std::vector<uint8_t>& fat, uint32_t cluster) {
  uint32_t value = FatEntry(volume, fat, cluster);
  return volume->fatType == 16 ? value : value & 0x0FFFFFFF;
}

bool IsEndOfChain(const Volume* volume, uint32_t value) {
  return volume->fatType == 16 ? value >= 0xFFF8 : value >= 0x0FFFFFF8;
}

bool IsBadCluster(const Volume* volume, uint32_t value) {
  return value == (volume->fatType == 16 ? 0xFFF7u : 0x0FFFFFF7u);
}

uint64_t ClusterSector(const Volume* volume, uint32_t cluster) {
  return volume->dataStart + static_cast<uint64_t>(cluster - 2) * volume->clusterSize;
}

uint32_t EntryCluster(const Volume* volume, const uint8_t* entry) {
  uint32_t low = Le16(entry + kDirClusterLow);
  return volume->fatType == 32 ? low | static_cast<uint32_t>(Le16(entry + kDirClusterHigh)) << 16
                               : low;
}

bool NameIs(const uint8_t* entry, const char* name) {
  return memcmp(entry + kDirName, name, 11) == 0;
}

// Checks every directory reachable from the root against the FAT before anything is released
// (see fat_trim_volume). A file's chain must be exactly as long as its size needs at this cluster
// size; a subdirectory's first cluster, read where this data start puts it, must begin with its
// own "." and its parent's ".."; no cluster may be in two chains (a cross-link, or a loop within
// one chain or through a directory's ancestors); and no cluster may be allocated outside every
// chain (a lost chain: what is left of a cut one, or files whose directory lost its entries).
// Each cluster is claimed once, so the whole check walks each chain once and reads each directory
// cluster once however the FAT and directories are damaged; directories wait on a list, not on
// the stack, so depth costs nothing.
class TreeCheck {
 public:
  TreeCheck(Program* program, Volume* volume, const std::vector<uint8_t>& fat)
      : program_(program),
        volume_(volume),
        fat_(fat),
        clusterBytes_(static_cast<uint64_t>(volume->clusterSize) * kUnit),
        claimed_((static_cast<size_t>(volume->clusterCount) + 2 + 63) / 64, 0) {}

  bool Agrees() {
    if (!ScanRoot()) return false;
    while (!pending_.empty()) {
      Directory dir = pending_.back();
      pending_.pop_back();
      if (!ScanChain(dir, dir.start)) return false;
    }
    for (uint32_t cluster = 2; InVolume(volume_, cluster); ++cluster) {
      uint32_t value = NextCluster(volume_, fat_, cluster);
      if (value != 0 && !IsBadCluster(volume_, value) && !Claimed(cluster)) {
        TRIM_ERR(
            "%s[%d]: Cluster %u is allocated but in no file or directory (a lost chain): the "
            "volume is damaged; repair it with a file system checker first\n\n",
            __func__, __LINE__, static_cast<unsigned>(cluster));
        return false;
      }
    }
    return true;
  }

 private:
  struct Directory {
    uint32_t start;   // first cluster; 0 for the root directory
    uint32_t parent;  // the parent's first cluster; 0 for the root directory
  };
  enum class Scan { kMore, kEnded, kRefused };

  bool Claimed(uint32_t cluster) const { return claimed_[cluster / 64] >> (cluster % 64) & 1; }

  // Claims the clusters of the chain from `start`, at most `limit` of them; its length (`limit`
  // when it is at least that long) into `length`. Why the chain is broken, or nullptr.
  const char* Claim(uint32_t start, uint64_t limit, uint64_t* length) {
    *length = 0;
    if (!InVolume(volume_, start)) return "first cluster off the volume";
    for (uint32_t cluster = start; *length < limit;) {
      if (Claimed(cluster)) return "a cluster of its chain is in another chain or in its own";
      claimed_[cluster / 64] |= uint64_t{1} << (cluster % 64);
      ++*length;
      uint32_t next = NextCluster(volume_, fat_, cluster);
      if (IsEndOfChain(volume_, next)) break;
      if (!InVolume(volume_, next)) return "its chain runs into a free, bad or reserved cluster";
      cluster = next;
    }
    return nullptr;
  }

  // Why an entry (not "." or "..") contradicts the FAT, or nullptr; a subdirectory is queued.
  const char* EntryDoubt(const Directory& dir, const uint8_t* entry) {
    uint32_t start = EntryCluster(volume_, entry);
    uint64_t length = 0;
    if (entry[kDirAttributes] & kAttrDirectory) {
      uint64_t most = (kMaxDirBytes + clusterBytes_ - 1) / clusterBytes_;
      if (const char* why = Claim(start, most + 1, &length)) return why;
      if (length > most) return "directory longer than a directory may be";
      pending_.push_back({start, dir.start});
      return nullptr;
    }
    uint64_t size = Le32(entry + kDirSize);
    if (size == 0) return start == 0 ? nullptr : "empty file with a cluster";
    uint64_t needed = (size + clusterBytes_ - 1) / clusterBytes_;
    // One cluster more than needed is walked, so a chain that is too long shows.
    if (const char* why = Claim(start, needed + 1, &length)) return why;
    return length != needed ? "file size and cluster chain differ" : nullptr;
  }

  // Why the first (index 0) or second entry of a subdirectory is not its "." or "..", or
  // nullptr. A first-level subdirectory's ".." holds 0; the root cluster is taken too on FAT32.
  const char* DotDoubt(const Directory& dir, uint32_t index, const uint8_t* entry) const {
    uint32_t cluster = EntryCluster(volume_, entry);
    bool isDirectory = entry[kDirAttributes] & kAttrDirectory;
    if (index == 0) {
      return NameIs(entry, ".          ") && isDirectory && cluster == dir.start
                 ? nullptr
                 : "the directory's first cluster is not its own";
    }
    bool parentOk = cluster == dir.parent ||
                    (dir.parent == 0 && volume_->fatType == 32 && cluster == volume_->rootCluster);
    return NameIs(entry, "..         ") && isDirectory && parentOk
               ? nullptr
               : "the directory's \"..\" is not its parent";
  }

  // Checks `count` entries of a directory from its `*index`th on. The root directory's entries
  // after the end of the list must be unused too: a root directory that seems to run on into file
  // data was placed by a wrong entry count.
  Scan ScanEntries(const Directory& dir, const uint8_t* entries, size_t count, uint32_t* index,
                   bool* ended) {
    for (size_t i = 0; i < count; ++i, ++*index) {
      const uint8_t* entry = entries + i * kDirEntryBytes;
      const char* doubt = nullptr;
      if (dir.start != 0 && *index < 2) {
        doubt = DotDoubt(dir, *index, entry);
      } else if (*ended || entry[kDirName] == 0) {
        *ended = true;
        if (dir.start != 0) return Scan::kEnded;
        if (entry[kDirName] != 0) doubt = "entry after the end of the list";
      } else if (entry[kDirName] == kDirDeleted ||
                 (entry[kDirAttributes] & 0x3F) == kAttrLongName ||
                 (entry[kDirAttributes] & kAttrVolumeLabel)) {
        continue;
      } else {
        doubt = EntryDoubt(dir, entry);
      }
      if (doubt != nullptr) {
        char name[12];
        for (int c = 0; c < 11; ++c) {
          uint8_t b = entry[kDirName + c];
          name[c] = b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '?';
        }
        name[11] = '\0';
        char where[48];
        if (dir.start == 0) {
          snprintf(where, sizeof where, "the root directory");
        } else {
          snprintf(where, sizeof where, "the directory at cluster %u",
                   static_cast<unsigned>(dir.start));
        }
        TRIM_ERR(
            "%s[%d]: Entry %u (\"%s\") of %s does not agree with the FAT: %s. The volume is "
            "damaged, or the boot sector does not describe it; check it with a file system "
            "checker\n\n",
            __func__, __LINE__, static_cast<unsigned>(*index), name, where, doubt);
        return Scan::kRefused;
      }
    }
    return Scan::kMore;
  }

  // Reads the directory whose chain starts at `start` (already claimed) cluster by cluster and
  // checks its entries, up to the end of its list unless it is the root.
  bool ScanChain(const Directory& dir, uint32_t start) {
    std::vector<uint8_t> cluster(static_cast<size_t>(clusterBytes_));
    uint32_t index = 0;
    bool ended = false;
    for (uint32_t at = start;;) {
      if (fat_read_hard_sectors(program_, volume_, ClusterSector(volume_, at), volume_->clusterSize,
                                cluster.data()) != static_cast<int>(volume_->clusterSize)) {
        TRIM_ERR("%s[%d]: Cannot read the directory at cluster %u\n\n", __func__, __LINE__,
                 static_cast<unsigned>(at));
        return false;
      }
      Scan scan = ScanEntries(dir, cluster.data(), cluster.size() / kDirEntryBytes, &index, &ended);
      if (scan == Scan::kRefused) return false;
      if (scan == Scan::kEnded) return true;
      uint32_t next = NextCluster(volume_, fat_, at);
      if (IsEndOfChain(volume_, next)) return true;
      at = next;  // the claim found the chain whole
    }
  }

  bool ScanRoot() {
    const Directory root{0, 0};
    if (volume_->fatType == 32) {
      uint64_t most = (kMaxDirBytes + clusterBytes_ - 1) / clusterBytes_;
      uint64_t length = 0;
      const char* why = Claim(volume_->rootCluster, most + 1, &length);
      if (why != nullptr || length > most) {
        TRIM_ERR("%s[%d]: The root directory's cluster chain is broken\n\n", __func__, __LINE__);
        return false;
      }
      return ScanChain(root, volume_->rootCluster);
    }
    uint64_t units =
        (static_cast<uint64_t>(volume_->rootEntries) * kDirEntryBytes + kUnit - 1) / kUnit;
    std::vector<uint8_t> dir(static_cast<size_t>(units) * kUnit);
    if (fat_read_hard_sectors(program_, volume_, volume_->rootStart, static_cast<uint32_t>(units),
                              dir.data()) != static_cast<int>(units)) {
      TRIM_ERR("%s[%d]: Cannot read the root directory\n\n", __func__, __LINE__);
      return false;
    }
    uint32_t index = 0;
    bool ended = false;
    return ScanEntries(root, dir.data(), volume_->rootEntries, &index, &ended) != Scan::kRefused;
  }

  Program* program_;
  Volume* volume_;
  const std::vector<uint8_t>& fat_;
  uint64_t clusterBytes_;
  std::vector<uint64_t> claimed_;  // one bit a cluster: in a chain already
  std::vector<Directory> pending_;
};

void PrintSeconds(unsigned ms) { printf("%u.%03u sec\n", ms / 1000, ms % 1000); }

}  // namespace

uint64_t NowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

int fat_read_hard_sectors(Program* program, Volume* volume, uint64_t sector, uint32_t count,
                          uint8_t* buffer) {
  if (buffer == nullptr || volume->fd < 0) {
    TRIM_ERR("%s[%d]: Check here!\n\n", __func__, __LINE__);
    return -EINVAL;
  }
  size_t bytes = static_cast<size_t>(count) * kUnit;
  ssize_t n = program->device->ReadAt(volume->fd, buffer, bytes, sector * kUnit);
  if (n < 0 || static_cast<size_t>(n) != bytes) {
    TRIM_ERR("%s[%d]: Check here!: %s\n\n", __func__, __LINE__,
             n < 0 ? strerror(errno) : "short read");
    return -EIO;
  }
  return static_cast<int>(count);
}

int fat_write_hard_sectors(Program* program, Volume* volume, uint64_t sector, uint32_t count,
                           const uint8_t* buffer) {
  if (buffer == nullptr || volume->fd < 0) {
    TRIM_ERR("%s[%d]: Check here!\n\n", __func__, __LINE__);
    return -EINVAL;
  }
  size_t bytes = static_cast<size_t>(count) * kUnit;
  ssize_t n = program->device->WriteAt(volume->fd, buffer, bytes, sector * kUnit);
  if (n < 0 || static_cast<size_t>(n) != bytes) {
    TRIM_ERR("%s[%d]: Check here!: %s\n\n", __func__, __LINE__,
             n < 0 ? strerror(errno) : "short write");
    return -EIO;
  }
  return static_cast<int>(count);
}

int fat_open_volume(Program* program, Volume* volume, const char* path) {
  if (path == nullptr) {
    TRIM_ERR("%s[%d]: NULL path!\n\n", __func__, __LINE__);
    return -EINVAL;
  }
  size_t length = strlen(path);
  if (length >= kPathMax) {
    TRIM_ERR("%s[%d]: path length is too long: %d\n\n", __func__, __LINE__,
             static_cast<int>(length > INT_MAX ? INT_MAX : length));
    return -ENAMETOOLONG;
  }
  int fd = program->device->Open(path);
  if (fd == -EBUSY) {
    TRIM_ERR("%s[%d]: %s is in use (mounted?); unmount it first\n\n", __func__, __LINE__, path);
    return fd;
  }
  if (fd < 0) {
    TRIM_ERR("%s[%d]: Check here: %s\n\n", __func__, __LINE__, strerror(-fd));
    return fd;
  }
  *volume = Volume();
  volume->fd = fd;
  volume->name = path;
  volume->sectorSize = kUnit;

  // Free clusters of a mounted volume may be taken by the file system at any moment.
  if (program->device->IsMounted(path, fd)) {
    TRIM_ERR("%s[%d]: %s is mounted; unmount it first\n\n", __func__, __LINE__, path);
    fat_close_volume(volume);
    return -EBUSY;
  }

  uint32_t trimSectors = 0;
  int rc = program->device->TrimSectors(fd, &trimSectors);
  if (rc != 0) {
    TRIM_ERR("%s[%d]: MMCTRIMINFO ioctl error: %d (%s)\n", __func__, __LINE__, rc, strerror(-rc));
    fat_close_volume(volume);
    return rc;
  }
  uint64_t trimBytes = static_cast<uint64_t>(trimSectors) * kUnit;
  if (trimBytes < kMinTrimBytes) trimBytes = kMinTrimBytes;
  if (trimBytes > kMaxRequestBytes) trimBytes = kMaxRequestBytes;  // one unit per request at most
  program->trimBytes = static_cast<uint32_t>(trimBytes);
  program->trimUnit = program->trimBytes / kUnit;
  program->maxUnitsPerRequest = kMaxRequestBytes / program->trimBytes;

  unsigned long start = 0;
  rc = program->device->StartSector(fd, &start);
  if (rc != 0) {
    TRIM_ERR("%s[%d]: ioctl error: %d (%s)\n\n", __func__, __LINE__, rc, strerror(-rc));
    fat_close_volume(volume);
    return rc;
  }
  if (start % program->trimUnit != 0) {
    TRIM_ERR("%s[%d]: Partition(%lu) is not aligned with TRIM size(%u).\n\n", __func__, __LINE__,
             start, program->trimUnit);
    if (!program->allowUnaligned) {
      fat_close_volume(volume);
      return -1;
    }
  }
  return 0;
}

void fat_close_volume(Volume* volume) {
  if (volume->fd >= 0) close(volume->fd);
  volume->fd = -1;
}

int read_volume_info(Program* program, Volume* volume) {
  uint8_t pbr[kUnit];
  if (fat_read_hard_sectors(program, volume, 0, 1, pbr) != 1) {
    TRIM_ERR("%s[%d]: Cannot read PBR sector\n\n", __func__, __LINE__);
    return -EIO;
  }
  uint32_t bytesPerSector = Le16(pbr + kBpbBytesPerSector);
  uint32_t sectorsPerCluster = pbr[kBpbSectorsPerCluster];
  uint32_t reserved = Le16(pbr + kBpbReservedSectors);
  uint32_t fats = pbr[kBpbNumberOfFats];
  uint32_t rootEntries = Le16(pbr + kBpbRootEntries);
  uint32_t fatSize16 = Le16(pbr + kBpbFatSize16);
  uint32_t total16 = Le16(pbr + kBpbTotalSectors16);
  uint32_t total32 = Le32(pbr + kBpbTotalSectors32);
  uint32_t rootCluster = Le32(pbr + kBpbRootCluster);

  // Every size below is derived from these: a damaged boot sector stops here.
  if (pbr[510] != 0x55 || pbr[511] != 0xAA || !IsPowerOfTwo(bytesPerSector) ||
      bytesPerSector < kUnit || bytesPerSector > kMaxSectorBytes ||
      !IsPowerOfTwo(sectorsPerCluster) || fats == 0) {
    return Broken(__func__, __LINE__);
  }
  uint64_t fatSize, total;
  if (fatSize16 == 0) {
    fatSize = Le32(pbr + kBpbFatSize32);
    total = total32;
    if (fatSize == 0 || total == 0) return Broken(__func__, __LINE__);
  } else {
    fatSize = fatSize16;
    total = total16 != 0 ? total16 : total32;
  }
  uint64_t rootDirSectors =
      (static_cast<uint64_t>(rootEntries) * 32 + bytesPerSector - 1) / bytesPerSector;
  uint64_t metadata = reserved + fatSize * fats + rootDirSectors;
  if (total <= metadata) return Broken(__func__, __LINE__);
  uint64_t clusters = (total - metadata) / sectorsPerCluster;
  if (clusters >= kFat32MinClusters) {
    volume->fatType = 32;
  } else if (clusters >= kFat16MinClusters) {
    volume->fatType = 16;
  } else {
    TRIM_ERR("%s[%d]: NumCluster is over the limitation: clus(%d), FAT%d\n", __func__, __LINE__,
             static_cast<int>(clusters), fatSize16 == 0 ? 32 : 16);
    return -EINVAL;
  }
  // The geometry must agree with the type the cluster count gives.
  if (clusters > kFat32MaxClusters || (volume->fatType == 32) != (fatSize16 == 0)) {
    return Broken(__func__, __LINE__);
  }
  // What a file system checker refuses to take a volume with: no reserved sector (the FAT would
  // overlay the boot sector), a FAT16 root directory that is empty or ends inside a sector, a
  // FAT32 volume with a fixed root directory as well or a root cluster off the volume.
  if (reserved == 0) return Broken(__func__, __LINE__);
  if (volume->fatType == 16 && (rootEntries == 0 || rootEntries * 32 % bytesPerSector != 0)) {
    return Broken(__func__, __LINE__);
  }
  if (volume->fatType == 32 &&
      (rootEntries != 0 || rootCluster < 2 || rootCluster > clusters + 1)) {
    return Broken(__func__, __LINE__);
  }

  uint64_t factor = bytesPerSector / kUnit;
  uint64_t deviceBytes = 0;
  if (program->device->SizeBytes(volume->fd, &deviceBytes) != 0) deviceBytes = 0;
  // The volume and its first FAT must lie on the device, and the FAT must hold an entry for
  // every cluster.
  uint64_t fatEndBytes = (reserved + fatSize) * bytesPerSector;
  uint64_t entryBytes = volume->fatType == 16 ? 2 : 4;
  if (fatEndBytes > deviceBytes || total * bytesPerSector > deviceBytes ||
      (clusters + 2) * entryBytes > fatSize * bytesPerSector) {
    return Broken(__func__, __LINE__);
  }
  if (total * factor > UINT32_MAX) return Broken(__func__, __LINE__);

  // Every FAT copy starts with the media byte: a boot sector whose sizes put a copy elsewhere
  // does not describe this volume.
  uint32_t media = pbr[kBpbMedia];
  for (uint32_t copy = 0; copy < fats; ++copy) {
    uint8_t head[kUnit];
    uint64_t at = (reserved + fatSize * copy) * bytesPerSector;
    if (program->device->ReadAt(volume->fd, head, sizeof head, at) !=
        static_cast<ssize_t>(sizeof head)) {
      return Broken(__func__, __LINE__);
    }
    uint32_t first = volume->fatType == 16 ? Le16(head) : (Le32(head) & 0x0FFFFFFF);
    uint32_t expected = (volume->fatType == 16 ? 0xFF00u : 0x0FFFFF00u) | media;
    if (first != expected) return Broken(__func__, __LINE__);
  }

  uint64_t dataStart = metadata;
  uint64_t rootStart = volume->fatType == 32
                           ? dataStart + static_cast<uint64_t>(sectorsPerCluster) *
                                             (rootCluster >= 2 ? rootCluster - 2 : 0)
                           : reserved + fatSize * fats;
  volume->volumeBytes = total * bytesPerSector;
  volume->clusterCount = static_cast<uint32_t>(clusters);
  volume->sectorSize = bytesPerSector;
  volume->sectorsPerCluster = sectorsPerCluster;
  volume->clusterSize = static_cast<uint32_t>(sectorsPerCluster * factor);
  volume->fatSize = static_cast<uint32_t>(fatSize * factor);
  volume->fatCount = fats;
  volume->totalSectors = static_cast<uint32_t>(total * factor);
  volume->fatStart = static_cast<uint32_t>(reserved * factor);
  volume->rootStart =
      static_cast<uint32_t>(rootStart * factor > UINT32_MAX ? UINT32_MAX : rootStart * factor);
  volume->dataStart = static_cast<uint32_t>(dataStart * factor);
  volume->rootEntries = rootEntries;
  volume->rootCluster = rootCluster;

  uint64_t unit = program->trimUnit;
  uint64_t aligned = (volume->dataStart + unit - 1) / unit * unit;
  volume->alignedDataStart = static_cast<uint32_t>(aligned > UINT32_MAX ? UINT32_MAX : aligned);
  volume->totalTrimCount = aligned < volume->totalSectors
                               ? static_cast<uint32_t>((volume->totalSectors - aligned) / unit)
                               : 0;
  volume->alignedStartCluster =
      static_cast<uint32_t>((aligned - volume->dataStart) / volume->clusterSize + 2);

  volume->trimIndex = Le32(pbr + kBpbTrimIndex);
  if (volume->trimIndex >= volume->totalTrimCount) {
    TRIM_ERR("%s[%d]: Trim index in PBR is Invalid. Intitalizing to 0.\n\n", __func__, __LINE__);
    volume->trimIndex = 0;
    if (!program->checkOnly) {
      int rc = fat_update_trim_index(program, volume, 0);
      if (rc < 0) {
        TRIM_ERR("Unable to update fat trim index.\n");
        return rc;
      }
    }
  }
  return 0;
}

int64_t fat_trim_volume(Program* program, Volume* volume) {
  uint32_t total = volume->totalTrimCount;
  // A run over no unit would release nothing and still report success.
  if (total == 0) {
    TRIM_ERR("%s[%d]: The data area holds no whole TRIM unit of %u sectors: nothing to trim\n\n",
             __func__, __LINE__, program->trimUnit);
    return -1;
  }
  uint32_t start = program->startIndexGiven && program->startIndex < total ? program->startIndex
                                                                           : volume->trimIndex;
  // The FAT entries of every cluster, read once.
  uint64_t entryBytes = volume->fatType == 16 ? 2 : 4;
  uint64_t needed = (static_cast<uint64_t>(volume->clusterCount) + 2) * entryBytes;
  uint32_t fatUnits = static_cast<uint32_t>((needed + kUnit - 1) / kUnit);
  std::vector<uint8_t> fat(static_cast<size_t>(fatUnits) * kUnit);
  if (fat_read_hard_sectors(program, volume, volume->fatStart, fatUnits, fat.data()) !=
      static_cast<int>(fatUnits)) {
    TRIM_ERR("%s[%d]: Cannot read FAT sector\n\n", __func__, __LINE__);
    TRIM_ERR("%s[%d]: Cannot read-ahead FAT table for trim index %d\n\n", __func__, __LINE__,
             static_cast<int>(start));
    return -1;
  }
  // A cluster is free only when every copy says so; copies that disagree mean a damaged
  // volume, and nothing of it is released until a checker has repaired it.
  uint32_t copy = 0;
  int64_t differs = FirstDisagreement(program, volume, fat, fatUnits, &copy);
  if (differs < 0) {
    TRIM_ERR("%s[%d]: Cannot read FAT sector\n\n", __func__, __LINE__);
    return -1;
  }
  if (differs > 0) {
    TRIM_ERR(
        "%s[%d]: FAT copies 1 and %u differ (first at cluster %lld): the volume is damaged; "
        "repair it with a file system checker first\n\n",
        __func__, __LINE__, copy + 1, static_cast<long long>(differs));
    return -1;
  }
  if (!TreeCheck(program, volume, fat).Agrees()) return -1;

  uint64_t released = 0;
  uint32_t unit = start, runStart = start;
  bool inRun = false;
  for (uint32_t seen = 0; seen < total; ++seen) {
    bool last = unit == total - 1;
    if (UnitIsFree(program, volume, fat, unit)) {
      if (!inRun) {
        if (last || program->maxUnitsPerRequest == 1) {
          released += ReleaseUnits(program, volume, unit, 1);
        } else {
          inRun = true;
          runStart = unit;
        }
      } else if (unit - runStart + 1 >= program->maxUnitsPerRequest || last) {
        released += ReleaseUnits(program, volume, runStart, unit - runStart + 1);
        inRun = false;
      }
    } else if (inRun) {
      released += ReleaseUnits(program, volume, runStart, unit - runStart);
      inRun = false;
    }
    uint32_t next = last ? 0 : unit + 1;
    if (!inRun) runStart = next;
    unit = next;
    if (TimeIsUp(program)) break;
  }
  volume->trimIndex = runStart;
  return static_cast<int64_t>(released);
}

int fat_update_trim_index(Program* program, Volume* volume, uint32_t index) {
  uint8_t pbr[kUnit];
  if (fat_read_hard_sectors(program, volume, 0, 1, pbr) != 1) {
    TRIM_ERR("%s[%d]: Cannot read PBR sector\n\n", __func__, __LINE__);
    return -EIO;
  }
  if (Le32(pbr + kBpbTrimIndex) == index) return 0;
  PutLe32(pbr + kBpbTrimIndex, index);
  if (fat_write_hard_sectors(program, volume, 0, 1, pbr) != 1) {
    TRIM_ERR("%s[%d]: Cannot read PBR sector\n\n", __func__, __LINE__);
    return -EIO;
  }
  // Where the walk stopped is the one thing this tool writes: it is saved only once the device
  // has it.
  int rc = program->device->Sync(volume->fd);
  if (rc != 0) {
    TRIM_ERR("%s[%d]: Cannot write PBR sector: %s\n\n", __func__, __LINE__, strerror(-rc));
    return rc;
  }
  return 0;
}

void print_volume_info(const Program*, const Volume* v) {
  printf("\n");
  printf(" ===  Volume Name:\t %s === \n", v->name);
  printf(" - Volume size:\t%llu Bytes\n", static_cast<unsigned long long>(v->volumeBytes));
  printf(" - FAT type:\t\t%u bits\n", v->fatType);
  printf(" - FAT size:\t\t%u sectors\n", v->fatSize);
  printf(" - Total sectors:\t%u sectors\n", v->totalSectors);
  printf(" - Cluster counts:\t%u \n", v->clusterCount);
  printf(" - Sector size:\t\t%u Bytes\n", v->sectorSize);
  printf(" - Sectors/cluster:\t%u \n", v->sectorsPerCluster);
  printf(" - FAT start:\t\t%uth sector\n", v->fatStart);
  printf(" - RDIR start:\t\t%uth sector\n", v->rootStart);
  printf(" - DATA start:\t\t%uth sector\n\n", v->dataStart);
  printf(" - Aligned DATA start:\t%uth sector\n", v->alignedDataStart);
  printf(" - Aligned start cluster:\t%d \n", static_cast<int>(v->alignedStartCluster));
  printf(" - Start Trim index:\t\t%dth \n", static_cast<int>(v->trimIndex));
  printf(" - Total Trim count:\t\t%d \n", static_cast<int>(v->totalTrimCount));
  printf("\n");
}

int vacatrim_main(int argc, char** argv, FatDevice* device) {
  Program program;
  program.device = device;
  program.startMs = NowMs();

  // 0, not 1: glibc then starts the scan afresh, forgetting where an earlier call (a test, a fuzz
  // input) stopped inside an argument that may no longer exist.
  optind = 0;
  int option;
  while ((option = getopt(argc, argv, "s:vi:ca")) != -1) {
    switch (option) {
      case 's': {
        long ms = strtol(optarg, nullptr, 10);
        if (ms <= 0) {
          printf("You should valid time in seconds: %d\r\n",
                 static_cast<int>(ms < INT_MIN ? INT_MIN : ms));
          Usage();
          return -1;
        }
        program.budgetMs =
            ms > static_cast<long>(kMaxBudgetMs) ? kMaxBudgetMs : static_cast<unsigned>(ms);
        break;
      }
      case 'v':
        program.verbose = true;
        break;
      case 'i': {
        unsigned long index = strtoul(optarg, nullptr, 10);
        program.startIndexGiven = index <= UINT32_MAX;
        program.startIndex = static_cast<uint32_t>(index);
        break;
      }
      case 'c':
        program.checkOnly = true;
        break;
      case 'a':
        program.allowUnaligned = true;
        break;
      default:
        Usage();
        return -1;
    }
  }
  if (optind >= argc) {
    Usage();
    return -1;
  }

  int result = 0;
  for (int d = optind; d < argc && d < optind + 2; ++d) {
    const char* path = argv[d];
    Volume volume;
    int rc = fat_open_volume(&program, &volume, path);
    if (rc < 0) {
      TRIM_ERR("fat_open_volume failed %s\n", path);
      result = rc;
      continue;
    }
    rc = read_volume_info(&program, &volume);
    if (rc < 0) {
      TRIM_ERR("read_volume_info failed %s\n", path);
      fat_close_volume(&volume);
      result = rc;
      continue;
    }
    if (program.verbose) print_volume_info(&program, &volume);
    program.releaseError = 0;
    int64_t sectors = fat_trim_volume(&program, &volume);
    if (sectors < 0) {
      TRIM_ERR("fat_trim_volume failed %s\n", path);
      fat_close_volume(&volume);
      result = static_cast<int>(sectors);
      continue;
    }
    program.totalReleased += static_cast<uint64_t>(sectors);
    if (program.verbose) {
      printf("## %u sectors are trimmed in %s\n", static_cast<unsigned>(sectors), path);
      printf("## next trim index is %u\n", volume.trimIndex);
    }
    result = static_cast<int>(sectors > INT_MAX ? INT_MAX : sectors);
    if (!program.checkOnly) {
      result = fat_update_trim_index(&program, &volume, volume.trimIndex);
      if (result < 0) TRIM_ERR("fat_update_trim_index failed %s\r\n", path);
    }
    // The walk went on past a release the device refused, and where it stopped is saved; but
    // not all that was free was released, and the status says so.
    if (result >= 0 && program.releaseError < 0) {
      TRIM_ERR("fat_trim_volume: not every release succeeded on %s\n", path);
      result = program.releaseError;
    }
    fat_close_volume(&volume);
  }

  uint64_t elapsed = NowMs() - program.startMs;
  if (result < 0) {
    printf("Fail to trim\n");
    return result;
  }
  printf("\n");
  printf("=== Summary =============================\n");
  if (program.checkOnly) {
    printf(" - Total trimable sectors:\t%llu\n",
           static_cast<unsigned long long>(program.totalReleased));
  } else {
    printf(" - Total trimmed sectors:\t%llu\n",
           static_cast<unsigned long long>(program.totalReleased));
    printf(" - Requested timeout:\t\t");
    PrintSeconds(program.budgetMs);
  }
  printf(" - Actual elapsed time:\t\t");
  PrintSeconds(static_cast<unsigned>(elapsed > UINT32_MAX ? UINT32_MAX : elapsed));
  printf("=========================================\n");
  return result;
}

}  // namespace vacatrim
