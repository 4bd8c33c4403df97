/*
 * Builds FAT16 volumes byte by byte in plain files, reads the FAT of an image back and runs
 * external programs for the tests. The image file is the state the writers share: WriteFat16 and
 * WriteSmallFat16 create it, and the other writers edit it in place, so they need it to exist
 * first. Each access opens the file anew, so a program run in between works on the same bytes.
 * FatImage differs: Load takes a copy of the first FAT, and AllocatedIn answers from that copy,
 * not from later changes to the file.
 */
#include "fat_fixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "kq/testing.h"

extern char** environ;

namespace vacatrim_test {

namespace {

// Stores the low 16 bits little-endian, the byte order of FAT fields, and drops the rest. The
// buffer must already hold both bytes, as nothing grows it here.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get16(const uint8_t* p) { return p[0] | p[1] << 8; }
uint32_t Get32(const uint8_t* p) {
  // The top byte is widened before its shift, since a value of 0x80 or more moved 24 places as an
  // int would reach the sign bit.
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// A missing image is a failure, as nothing is created here. A short write also returns false,
// though part of the bytes may then be in the file.
bool WriteAt(const std::string& path, uint64_t offset, const std::vector<uint8_t>& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) ==
            static_cast<ssize_t>(bytes.size());
  close(fd);
  return ok;
}

// An empty vector stands for failure, including a range that runs past the end of the file, so
// callers test empty().
std::vector<uint8_t> ReadAt(const std::string& path, uint64_t offset, size_t size) {
  std::vector<uint8_t> b(size);
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  ssize_t n = pread(fd, b.data(), size, static_cast<off_t>(offset));
  close(fd);
  if (n != static_cast<ssize_t>(size)) return {};
  return b;
}

// Links the FAT16 clusters [first, first + count) into one chain in `fat` (the bytes of a copy
// from its cluster `base` on).
void LinkChain(std::vector<uint8_t>& fat, uint32_t base, uint32_t first, uint32_t count) {
  // With first 5 and count 3 the entries become 5 -> 6, 6 -> 7 and 7 -> 0xFFFF, the end-of-chain
  // mark. A count of 0 writes nothing.
  for (uint32_t c = first; c < first + count; ++c) {
    Put16(fat, 2 * (c - base), c + 1 < first + count ? c + 1 : 0xFFFF);
  }
}

// `name83` must supply 11 characters, padded with blanks and without a dot. The cluster field at
// 26 holds 16 bits, enough for any FAT16 cluster.
std::vector<uint8_t> DirEntry(const char* name83, uint8_t attributes, uint32_t cluster,
                              uint32_t size) {
  std::vector<uint8_t> entry(32, 0);
  for (int i = 0; i < 11; ++i) entry[i] = static_cast<uint8_t>(name83[i]);
  entry[11] = attributes;
  Put16(entry, 26, cluster);
  Put32(entry, 28, size);
  return entry;
}

}  // namespace

bool AddRootFile(const std::string& path, uint64_t rootOffset, uint32_t entries, uint32_t first,
                 uint32_t sizeBytes) {
  std::vector<uint8_t> root = ReadAt(path, rootOffset, entries * 32);
  if (root.empty()) return false;
  for (uint32_t slot = 0; slot < entries; ++slot) {
    // A first byte of 0 marks a slot never used and ends the listing for readers, so taking the
    // first one leaves no gap. A deleted entry has 0xE5 there and is passed over.
    if (root[slot * 32] != 0) continue;
    char name[24];
    // The slot number keeps these names apart: slot 3 gives U00003 with the extension BIN. The
    // modulo holds it to five digits, so the name stays 11 characters long.
    snprintf(name, sizeof name, "U%05u  BIN", slot % 100000);
    return WriteAt(path, rootOffset + slot * 32, DirEntry(name, 0x20, first, sizeBytes));
  }
  return false;
}

std::vector<uint8_t> ReadBytesAt(const std::string& path, uint64_t offset, size_t size) {
  return ReadAt(path, offset, size);
}

bool WriteBytesAt(const std::string& path, uint64_t offset, const std::vector<uint8_t>& bytes) {
  return WriteAt(path, offset, bytes);
}

bool WriteFat16(const std::string& path, uint32_t trimIndex) {
  using L = Fat16Layout;
  std::vector<uint8_t> pbr(512, 0);
  pbr[0] = 0xEB;
  pbr[1] = 0x3C;
  pbr[2] = 0x90;
  Put16(pbr, 11, 512);
  pbr[13] = L::kSectorsPerCluster;
  Put16(pbr, 14, L::kFatStart);
  pbr[16] = 2;
  Put16(pbr, 17, 512);
  // 131072 sectors do not fit 16 bits; 0 here sends readers to the 32-bit total at offset 32.
  Put16(pbr, 19, 0);
  pbr[21] = 0xF8;
  Put16(pbr, 22, L::kFatSectors);
  Put32(pbr, 32, L::kTotalSectors);
  Put32(pbr, 496, trimIndex);
  pbr[510] = 0x55;
  pbr[511] = 0xAA;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // Extending the emptied file fills it with zeros, which already means free clusters in both FATs
  // and unused slots in the root directory.
  bool ok = ftruncate(fd, static_cast<off_t>(L::kTotalSectors) * 512) == 0 &&
            pwrite(fd, pbr.data(), pbr.size(), 0) == 512;
  close(fd);
  // Media and end-of-chain entries of clusters 0 and 1, in both copies.
  return ok && WriteAt(path, L::kFatStart * 512, {0xF8, 0xFF, 0xFF, 0xFF}) &&
         WriteAt(path, (L::kFatStart + L::kFatSectors) * 512, {0xF8, 0xFF, 0xFF, 0xFF});
}

bool WriteSmallFat16(const std::string& path, uint32_t trimIndex, uint32_t from, uint32_t to) {
  using L = SmallFat16Layout;
  std::vector<uint8_t> pbr(512, 0);
  pbr[0] = 0xEB;
  pbr[1] = 0x3C;
  pbr[2] = 0x90;
  Put16(pbr, 11, 512);
  pbr[13] = 1;
  Put16(pbr, 14, L::kFatStart);
  pbr[16] = 2;
  Put16(pbr, 17, 512);
  Put16(pbr, 19, L::kTotalSectors);
  pbr[21] = 0xF8;
  Put16(pbr, 22, L::kFatSectors);
  pbr[38] = 0x29;  // the extended fields follow: a label and the type, as a checker wants them
  for (int i = 0; i < 19; ++i) pbr[43 + i] = static_cast<uint8_t>("NO NAME    FAT16   "[i]);
  Put32(pbr, 496, trimIndex);
  pbr[510] = 0x55;
  pbr[511] = 0xAA;
  std::vector<uint8_t> fat(L::kFatSectors * 512, 0);
  Put16(fat, 0, 0xFFF8);
  Put16(fat, 2, 0xFFFF);
  // Clusters 0 and 1 hold no data and the last cluster is 4089, so the range is cut to [2, 4090).
  // If nothing is left, as with the 0, 0 from WriteSmallFat16Tree, neither a chain nor a root
  // entry is written.
  if (from < 2) from = 2;
  if (to > L::kClusters + 2) to = L::kClusters + 2;
  if (from < to) LinkChain(fat, 0, from, to - from);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = ftruncate(fd, static_cast<off_t>(L::kBytes)) == 0 &&
            pwrite(fd, pbr.data(), pbr.size(), 0) == 512;
  close(fd);
  return ok && WriteAt(path, L::kFatStart * 512, fat) &&
         WriteAt(path, (L::kFatStart + L::kFatSectors) * 512, fat) &&
         (from >= to || AddRootFile(path, (L::kFatStart + 2 * L::kFatSectors) * 512, 512, from,
                                    (to - from) * 512));
}

bool WriteSmallFat16Tree(const std::string& path, const SmallTree& tree) {
  using L = SmallFat16Layout;
  constexpr uint32_t kRoot = (L::kFatStart + 2 * L::kFatSectors) * 512;
  constexpr uint32_t kData = kRoot + 512 * 32;
  // Each folder takes one cluster from 2 on: with depth 3 they are 2, 3 and 4, and the file starts
  // at 5.
  const uint32_t file = tree.depth + 2;  // the file's first cluster
  // Checked before the image is created, so a tree that does not fit leaves `path` untouched.
  if (tree.depth == 0 || file + tree.fileClusters > L::kClusters + 2) return false;
  if (!WriteSmallFat16(path, 0, 0, 0)) return false;
  std::vector<uint8_t> fat(static_cast<size_t>(file + tree.fileClusters) * 2);
  for (uint32_t c = 2; c < file; ++c) Put16(fat, 2 * c, 0xFFFF);
  LinkChain(fat, 0, file, tree.fileClusters);
  for (uint32_t copy = 0; copy < 2; ++copy) {
    uint64_t at = (L::kFatStart + copy * L::kFatSectors) * 512;
    // Skips the four bytes of entries 0 and 1, which are zero in `fat` and would wipe the reserved
    // entries WriteSmallFat16 has just written.
    if (!WriteAt(path, at + 4, std::vector<uint8_t>(fat.begin() + 4, fat.end()))) return false;
  }
  auto offset = [&](uint32_t cluster) { return kData + uint64_t{cluster - 2} * 512; };
  bool ok = WriteAt(path, kRoot, DirEntry("D0001      ", 0x10, 2, 0));
  for (uint32_t depth = 1; ok && depth <= tree.depth; ++depth) {
    uint32_t self = depth + 1;
    std::vector<uint8_t> dir = DirEntry(".          ", 0x10, self, 0);
    // FAT records the root as cluster 0 in a ".." entry, so the first folder cannot use self - 1,
    // which would be 1.
    std::vector<uint8_t> up = DirEntry("..         ", 0x10, depth == 1 ? 0 : self - 1, 0);
    dir.insert(dir.end(), up.begin(), up.end());
    if (depth < tree.depth) {
      char name[24];
      snprintf(name, sizeof name, "D%04u      ", (depth + 1) % 10000);
      std::vector<uint8_t> child = DirEntry(name, 0x10, self + 1, 0);
      dir.insert(dir.end(), child.begin(), child.end());
    } else {
      std::vector<uint8_t> child = DirEntry("FILE    BIN", 0x20, file, tree.fileBytes);
      dir.insert(dir.end(), child.begin(), child.end());
      // Only the directory entry is added and the FAT stays as it is, so a `loopTo` of 2 makes the
      // deepest folder lead back to the first one.
      if (tree.loopTo != 0) {
        child = DirEntry("LOOP       ", 0x10, tree.loopTo, 0);
        dir.insert(dir.end(), child.begin(), child.end());
      }
    }
    // At most four entries of 32 bytes are written; the zeros after them in the cluster end the
    // listing.
    ok = WriteAt(path, offset(self), dir);
  }
  return ok;
}

bool MarkUnitsUsed(const std::string& path, uint32_t from, uint32_t to) {
  using L = Fat16Layout;
  // Sector 292 is cluster 2, so the aligned start at 512 lies 220 / 4 = 55 clusters further, at
  // cluster 57. Unit 0 is thus clusters 57 to 120 and unit 1 starts at 121.
  uint32_t firstCluster = (L::kAlignedDataStart - L::kDataStart) / L::kSectorsPerCluster + 2 +
                          from * L::kClustersPerUnit;
  uint32_t count = (to - from + 1) * L::kClustersPerUnit;
  std::vector<uint8_t> entries(count * 2);
  // The buffer begins at the chain's own first cluster, so the writes below leave the entries of
  // other units alone.
  LinkChain(entries, firstCluster, firstCluster, count);
  return WriteAt(path, L::kFatStart * 512 + firstCluster * 2, entries) &&
         WriteAt(path, (L::kFatStart + L::kFatSectors) * 512 + firstCluster * 2, entries) &&
         AddRootFile(path, (L::kFatStart + 2 * L::kFatSectors) * 512, 512, firstCluster,
                     count * L::kSectorsPerCluster * 512);
}

bool PatchBootSector(const std::string& path, size_t offset, const std::vector<uint8_t>& bytes) {
  return WriteAt(path, offset, bytes);
}

std::vector<uint8_t> ReadBootSector(const std::string& path) { return ReadAt(path, 0, 512); }

uint32_t SavedTrimIndex(const std::string& path) {
  std::vector<uint8_t> pbr = ReadAt(path, 0, 512);
  // 0xFFFFFFFF means an unreadable sector, but it is also returned when those four bytes are all
  // 0xFF on the volume.
  return pbr.empty() ? 0xFFFFFFFF : Get32(&pbr[496]);
}

std::vector<std::pair<uint64_t, uint64_t>> Released(const std::string& root) {
  std::vector<std::pair<uint64_t, uint64_t>> ranges;
  // A missing record gives an empty list, the same as a run that released nothing.
  std::ifstream in(root + "/released");
  uint64_t start, length;
  while (in >> start >> length) ranges.emplace_back(start, length);
  return ranges;
}

bool FatImage::Load(const std::string& path) {
  std::vector<uint8_t> pbr = ReadAt(path, 0, 512);
  if (pbr.empty()) return false;
  bytesPerSector = Get16(&pbr[11]);
  sectorsPerCluster = pbr[13];
  uint32_t reserved = Get16(&pbr[14]);
  uint32_t fats = pbr[16];
  uint32_t rootEntries = Get16(&pbr[17]);
  // A 16-bit size of 0 means the 32-bit field applies, as on FAT32; the total sector count follows
  // the same rule.
  uint32_t fatSize = Get16(&pbr[22]) != 0 ? Get16(&pbr[22]) : Get32(&pbr[36]);
  uint32_t total = Get16(&pbr[19]) != 0 ? Get16(&pbr[19]) : Get32(&pbr[32]);
  // Rounds up to whole sectors: 512 entries of 32 bytes fill 32 sectors, and the 0 entries of
  // FAT32 give 0.
  uint32_t rootSectors = (rootEntries * 32 + bytesPerSector - 1) / bytesPerSector;
  dataStartSector = reserved + fats * fatSize + rootSectors;
  clusters = (total - dataStartSector) / sectorsPerCluster;
  // The cluster count decides the type, not the label in the boot sector. Smaller counts are all
  // taken as 16-bit.
  fatType = clusters >= 65525 ? 32 : 16;
  fatOffset = static_cast<uint64_t>(reserved) * bytesPerSector;
  fatBytes = static_cast<uint64_t>(fatSize) * bytesPerSector;
  fatCount = fats;
  fat = ReadAt(path, fatOffset, static_cast<size_t>(fatBytes));
  return !fat.empty();
}

std::vector<uint32_t> FatImage::AllocatedIn(uint64_t start, uint64_t length) const {
  std::vector<uint32_t> hit;
  uint64_t clusterBytes = static_cast<uint64_t>(sectorsPerCluster) * bytesPerSector;
  uint64_t data = static_cast<uint64_t>(dataStartSector) * bytesPerSector;
  // A range that ends before the data area touches no cluster, and the unsigned subtraction for
  // `to` would wrap.
  if (start + length <= data) return hit;
  // With data at sector 292 and 2048-byte clusters, start 262144 and length 131072 give `from` 55
  // and `to` 118, which are clusters 57 to 120. A cluster touched only in part counts too.
  uint64_t from = start < data ? 0 : (start - data) / clusterBytes;
  uint64_t to = (start + length - 1 - data) / clusterBytes;
  for (uint64_t c = from; c <= to && c < clusters; ++c) {
    uint64_t cluster = c + 2;
    // The top four bits of a FAT32 entry are reserved and do not make a cluster used.
    uint32_t value =
        fatType == 16 ? Get16(&fat[cluster * 2]) : (Get32(&fat[cluster * 4]) & 0x0FFFFFFF);
    if (value != 0) hit.push_back(static_cast<uint32_t>(cluster));
  }
  return hit;
}

void PrintTo(const ImageSpec& spec, std::ostream* os) { *os << spec.name; }

bool MakeImage(const ImageSpec& spec, const std::string& image, const std::string& root,
               std::string* output) {
  // `output` must not be null here, as a failed write reports through it.
  if (!kq::testing::WriteFile(root + "/proc/mounts", std::string("rootfs / rootfs rw 0 0\n")) ||
      !kq::testing::WriteFile(root + "/trim_sectors", std::string("64\n"))) {
    *output = "cannot write the device folder " + root;
    return false;
  }
  return RunProgram({"mkfs.fat", "-C", "-F", spec.fatBits, "-S", "512", "-s",
                     spec.sectorsPerCluster, image, spec.sizeKiB},
                    {}, output) == 0;
}

int RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env,
               std::string* output) {
  kq::testing::TempDir dir;
  std::string outPath = dir.file("out");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Runs after the open, so both streams share one file offset and neither overwrites the other.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The given entries come before the inherited ones, so getenv, which takes the first match,
  // finds them first.
  std::vector<std::string> envStrings(env);
  for (char** e = environ; *e != nullptr; ++e) envStrings.emplace_back(*e);
  std::vector<char*> envp;
  // Pointers are taken only once `envStrings` is complete, since growing it could move the
  // strings.
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  // A program ended by a signal gives -1, like one that could not be started, and `output` is left
  // as it was.
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) return -1;
  std::ifstream in(outPath);
  std::stringstream ss;
  ss << in.rdbuf();
  if (output != nullptr) *output = ss.str();
  return WEXITSTATUS(status);
}

}  // namespace vacatrim_test
