#include "fat_device.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/hdreg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "kq/mount_text.h"

namespace vacatrim {

namespace {

// The MMC driver's query of the TRIM size: one u32, in 512-byte sectors.
constexpr unsigned long kMmcTrimInfo = _IOR(0xB3, 1, uint32_t);
static_assert(kMmcTrimInfo == 0x8004B301);
static_assert(BLKDISCARD == 0x1277 && HDIO_GETGEO == 0x301);

constexpr uint32_t kDefaultSimulatedTrimSectors = 64;

bool ReadNumber(const std::string& path, unsigned long* out) {
  FILE* f = fopen(path.c_str(), "re");
  if (f == nullptr) return false;
  unsigned long value = 0;
  bool ok = fscanf(f, "%lu", &value) == 1;
  fclose(f);
  if (ok) *out = value;
  return ok;
}

// Same device: equal names, or the same block device, or the same file.
bool SameDevice(const char* listed, const char* path, const struct stat& own) {
  if (strcmp(listed, path) == 0) return true;
  struct stat st;
  if (stat(listed, &st) != 0) return false;
  if (S_ISBLK(st.st_mode) && S_ISBLK(own.st_mode)) return st.st_rdev == own.st_rdev;
  return st.st_dev == own.st_dev && st.st_ino == own.st_ino;
}

}  // namespace

int FatDevice::Open(const char* path) {
  // O_EXCL on a block device claims it: the kernel refuses the open (EBUSY) while the device is
  // mounted or claimed by anyone else, and keeps it from being mounted until we close it. On a
  // regular file (an image) it has no effect.
  int fd = open(path, O_RDWR | O_CLOEXEC | O_EXCL | O_NONBLOCK);
  if (fd < 0) return -errno;
  // Only a block device, or an image file standing for one; never a FIFO or anything else.
  struct stat st;
  int error = 0;
  if (fstat(fd, &st) != 0)
    error = errno;
  else if (!S_ISBLK(st.st_mode) && !S_ISREG(st.st_mode))
    error = ENODEV;
  else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    error = errno;
  if (error != 0) {
    close(fd);
    return -error;
  }
  return fd;
}

int FatDevice::SizeBytes(int fd, uint64_t* bytes) {
  struct stat st;
  if (fstat(fd, &st) != 0) return -errno;
  *bytes = static_cast<uint64_t>(st.st_size);
  return 0;
}

ssize_t FatDevice::ReadAt(int fd, void* buffer, size_t bytes, uint64_t offset) {
  return pread(fd, buffer, bytes, static_cast<off_t>(offset));
}

ssize_t FatDevice::WriteAt(int fd, const void* buffer, size_t bytes, uint64_t offset) {
  return pwrite(fd, buffer, bytes, static_cast<off_t>(offset));
}

int FatDevice::Sync(int fd) { return fsync(fd) == 0 ? 0 : -errno; }

bool FatDevice::IsMounted(const char* path, int fd) {
  struct stat own;
  if (fstat(fd, &own) != 0) return false;
  FILE* f = fopen(MountTable().c_str(), "re");
  if (f == nullptr) return false;
  char* line = nullptr;
  size_t capacity = 0;
  bool mounted = false;
  while (!mounted && getline(&line, &capacity, f) > 0) {
    std::vector<std::string> device = kq::mounttext::Fields(line, 1);
    if (!device.empty()) mounted = SameDevice(device[0].c_str(), path, own);
  }
  free(line);
  fclose(f);
  return mounted;
}

int RealDevice::TrimSectors(int fd, uint32_t* sectors) {
  return ioctl(fd, kMmcTrimInfo, sectors) == 0 ? 0 : -errno;
}

int RealDevice::StartSector(int fd, unsigned long* sector) {
  struct hd_geometry geometry = {};
  if (ioctl(fd, HDIO_GETGEO, &geometry) != 0) return -errno;
  *sector = geometry.start;
  return 0;
}

int RealDevice::SizeBytes(int fd, uint64_t* bytes) {
  struct stat st;
  if (fstat(fd, &st) != 0) return -errno;
  if (!S_ISBLK(st.st_mode)) return FatDevice::SizeBytes(fd, bytes);
  return ioctl(fd, BLKGETSIZE64, bytes) == 0 ? 0 : -errno;
}

int RealDevice::Release(int fd, uint64_t start, uint64_t length) {
  uint64_t range[2] = {start, length};
  return ioctl(fd, BLKDISCARD, range) == 0 ? 0 : -errno;
}

SimulatedDevice SimulatedDevice::FromRoot(const std::string& root) {
  unsigned long trim = kDefaultSimulatedTrimSectors, start = 0;
  ReadNumber(root + "/trim_sectors", &trim);
  ReadNumber(root + "/start_sector", &start);
  return SimulatedDevice(static_cast<uint32_t>(trim), start, root + "/proc/mounts",
                         root + "/released");
}

int SimulatedDevice::TrimSectors(int, uint32_t* sectors) {
  *sectors = m_trimSectors;
  return 0;
}

int SimulatedDevice::StartSector(int, unsigned long* sector) {
  *sector = m_startSector;
  return 0;
}

int SimulatedDevice::Release(int fd, uint64_t start, uint64_t length) {
  uint64_t size = 0;
  if (SizeBytes(fd, &size) != 0 || start > size || length > size - start) return -EINVAL;
  // The request is recorded first, in one write: a release that fails here released nothing.
  char line[64];
  int n = snprintf(line, sizeof line, "%llu %llu\n", static_cast<unsigned long long>(start),
                   static_cast<unsigned long long>(length));
  int record = open(m_releaseRecord.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (record < 0) return -errno;
  ssize_t written = write(record, line, static_cast<size_t>(n));
  int error = written == n ? 0 : written < 0 ? errno : EIO;
  close(record);
  if (error != 0) return -error;
  if (fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(start),
                static_cast<off_t>(length)) != 0) {
    if (errno != EOPNOTSUPP) return -errno;
    // No holes on this file system: write the zeros.
    static const char kZeros[64 * 1024] = {};
    for (uint64_t done = 0; done < length;) {
      size_t chunk =
          static_cast<size_t>(length - done < sizeof kZeros ? length - done : sizeof kZeros);
      if (pwrite(fd, kZeros, chunk, static_cast<off_t>(start + done)) !=
          static_cast<ssize_t>(chunk))
        return -EIO;
      done += chunk;
    }
  }
  return 0;
}

}  // namespace vacatrim
