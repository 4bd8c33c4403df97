// The one seam between vacatrim and the block device: every request it makes of the device.
//
// RealDevice sends the requests to the kernel (MMC TRIM size, disk geometry, byte-range release,
// device size) and reads /proc/mounts. SimulatedDevice works on an image file: it answers the
// TRIM size and the partition's start sector with configured values, reads its mount table from
// a configured file and, for a release, records "<start> <length>" (bytes) as one line of the
// record file (one write, the request as sent) and then punches the range out of the image (it
// reads back as zeros, as a discarded range does); a release whose line cannot be written fails
// and punches nothing. The program picks the simulated device when VACATRIM_ROOT is set (read
// once):
//   $VACATRIM_ROOT/trim_sectors     TRIM size in 512-byte sectors (default 64)
//   $VACATRIM_ROOT/start_sector     the partition's start sector (default 0)
//   $VACATRIM_ROOT/proc/mounts      the mount table
//   $VACATRIM_ROOT/released         released ranges, appended
#pragma once

#include <stdint.h>
#include <sys/types.h>

#include <string>

namespace vacatrim {

class FatDevice {
 public:
  virtual ~FatDevice() = default;
  // Opens the device read-write and, for a block device, exclusively (EBUSY while it is mounted);
  // anything but a block device or a regular file is refused (ENODEV). The descriptor, or -errno.
  virtual int Open(const char* path);
  // The TRIM size in 512-byte sectors; 0 or -errno.
  virtual int TrimSectors(int fd, uint32_t* sectors) = 0;
  // The partition's first sector; 0 or -errno.
  virtual int StartSector(int fd, unsigned long* sector) = 0;
  // The device's size in bytes; 0 or -errno.
  virtual int SizeBytes(int fd, uint64_t* bytes);
  // Releases a byte range; 0 or -errno.
  virtual int Release(int fd, uint64_t start, uint64_t length) = 0;
  virtual ssize_t ReadAt(int fd, void* buffer, size_t bytes, uint64_t offset);
  virtual ssize_t WriteAt(int fd, const void* buffer, size_t bytes, uint64_t offset);
  // Makes what was written reach the device; 0 or -errno.
  virtual int Sync(int fd);
  // True when the mount table lists the device (by name, with the table's octal escapes decoded,
  // or as the same device or file).
  bool IsMounted(const char* path, int fd);

 protected:
  virtual std::string MountTable() = 0;
};

class RealDevice : public FatDevice {
 public:
  int TrimSectors(int fd, uint32_t* sectors) override;
  int StartSector(int fd, unsigned long* sector) override;
  int SizeBytes(int fd, uint64_t* bytes) override;
  int Release(int fd, uint64_t start, uint64_t length) override;

 protected:
  std::string MountTable() override { return "/proc/mounts"; }
};

class SimulatedDevice : public FatDevice {
 public:
  SimulatedDevice(uint32_t trimSectors, unsigned long startSector, std::string mountTable,
                  std::string releaseRecord)
      : m_trimSectors(trimSectors),
        m_startSector(startSector),
        m_mountTable(std::move(mountTable)),
        m_releaseRecord(std::move(releaseRecord)) {}
  // Reads the configuration under a root (see above).
  static SimulatedDevice FromRoot(const std::string& root);

  int TrimSectors(int fd, uint32_t* sectors) override;
  int StartSector(int fd, unsigned long* sector) override;
  int Release(int fd, uint64_t start, uint64_t length) override;

 protected:
  std::string MountTable() override { return m_mountTable; }

 private:
  uint32_t m_trimSectors;
  unsigned long m_startSector;
  std::string m_mountTable;
  std::string m_releaseRecord;
};

}  // namespace vacatrim
