#include "install.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

#include "aes_stream.h"
#include "crc32.h"
#include "ext4_stream.h"
#include "kq/user_file.h"
#include "machine.h"
#include "pipeline.h"
#include "recovery_pipe.h"
#include "stream.h"
#include "trace.h"
#include "volume.h"
#include "watchdog.h"

namespace tolvu {
namespace {

struct listing_deleter {
  void operator()(image_infor* l) const { release_image_infor(l); }
};

double seconds_since(std::chrono::steady_clock::time_point start) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                  start);
  return static_cast<double>(ms.count()) / 1000.0;
}

constexpr size_t kReadBackChunk = 0x10000;
constexpr size_t kDirectAlign = 4096;
constexpr char kStatusTemporary[] = "wqz_status.tmp";

// Reads [offset, offset + length) of a device as the device holds it, not as the page cache
// does: with O_DIRECT where the file system allows it, else after dropping the cached pages.
template <typename Sink>
bool read_back(const std::string& device, uint64_t offset, uint64_t length, Sink sink) {
  int fd = open_device(device, O_RDONLY | O_DIRECT);
  if (fd < 0 && errno == EINVAL) {
    fd = open_device(device, O_RDONLY);
    if (fd >= 0) posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  }
  if (fd < 0) return false;
  void* raw = nullptr;
  if (posix_memalign(&raw, kDirectAlign, kReadBackChunk) != 0) {
    close(fd);
    return false;
  }
  std::unique_ptr<uint8_t, decltype(&free)> buf(static_cast<uint8_t*>(raw), &free);
  uint64_t end = offset + length;
  uint64_t pos = offset / kDirectAlign * kDirectAlign;
  bool ok = true;
  while (ok && pos < end) {
    ssize_t n;
    do n = pread(fd, buf.get(), kReadBackChunk, static_cast<off_t>(pos));
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
      if (n == 0) errno = EIO;
      ok = false;
      break;
    }
    uint64_t from = std::max(pos, offset);
    uint64_t to = std::min(pos + static_cast<uint64_t>(n), end);
    if (from < to) sink(buf.get() + (from - pos), static_cast<size_t>(to - from));
    pos += static_cast<uint64_t>(n);
  }
  close(fd);
  return ok;
}

// CRC-32 of the first `length` bytes of a device, read back after writing.
bool read_back_crc(const std::string& device, uint64_t length, uint32_t* crc) {
  uint32_t c = 0;
  if (!read_back(device, 0, length, [&](const uint8_t* p, size_t n) { c = crc32_update(c, p, n); }))
    return false;
  *crc = c;
  return true;
}

// Writes the signature into a copy whose data has been verified, and reads it back.
int write_qrtx_signature(const std::string& device) {
  int fd = open_device(device, O_WRONLY | O_SYNC);
  if (fd < 0) return -1;
  int result = pwrite(fd, kSignature, kSignatureLength, static_cast<off_t>(kSignatureOffset)) ==
                           kSignatureLength &&
                       machine_flush_device(fd, device) == 0
                   ? 0
                   : -1;
  if (close(fd) < 0) result = -1;
  std::string back;
  if (result == 0 && (!read_back(device, kSignatureOffset, kSignatureLength,
                                 [&](const uint8_t* p, size_t n) {
                                   back.append(reinterpret_cast<const char*>(p), n);
                                 }) ||
                      back != kSignature)) {
    errno = EIO;
    result = -1;
  }
  return result;
}

// Clears every signature a reader would find on a copy (at its end, then at the fixed offset);
// `*touched` is set once a removal is tried.
bool clear_signatures(const std::string& device, bool* touched) {
  uint64_t at = 0;
  for (int i = 0; i < 2 && verify_qrtx_signature(device, &at) == 0; ++i) {
    *touched = true;
    if (remove_qrtx_signature(device, at) < 0) return false;
  }
  return verify_qrtx_signature(device, &at) != 0;
}

// Whether a reader finds a signature on a copy: 0 found (its offset in *offset), 1 none (every
// place read), -1 a place could not be read.
int find_signature(const std::string& device, uint64_t* offset) {
  TW_TRACE("device : '%s' sig len %d", device.c_str(), kSignatureLength);
  uint64_t size = 0;
  uint32_t sector = 0;
  if (get_disk_info(device.c_str(), &size, &sector, nullptr) < 0) return -1;
  TW_TRACE("device : '%s' disk size : %llu, disk sector : %u", device.c_str(),
           static_cast<unsigned long long>(size), sector);
  if (size != kBootCopySize)
    TW_WARN("dev_path : it is not match file size '%s' %llu, %d", device.c_str(),
            static_cast<unsigned long long>(size), static_cast<int>(kBootCopySize));
  int fd = open_device(device, O_RDONLY);
  if (fd < 0) return -1;
  char magic[kSignatureLength + 1] = {};
  int result = 1;
  if (size >= 2048) {
    if (pread(fd, magic, kSignatureLength, static_cast<off_t>(size - 2048)) != kSignatureLength) {
      result = -1;
    } else {
      TW_TRACE("%s : magic code '%.4s'", device.c_str(), magic);
      if (memcmp(magic, kSignature, kSignatureLength) == 0) {
        *offset = size - 2048;
        result = 0;
      }
    }
  }
  if (result != 0) {
    TW_WARN("%s : can't find boot signature. re-calucate", device.c_str());
    if (pread(fd, magic, kSignatureLength, static_cast<off_t>(kSignatureOffset)) !=
        kSignatureLength) {
      result = -1;
    } else if (memcmp(magic, kSignature, kSignatureLength) == 0) {
      *offset = kSignatureOffset;
      result = 0;
    }
  }
  close(fd);
  return result;
}

// Archive entries named like the missing image that the listing refused, told to the user.
void report_refused_entries(const image_infor* listing, const std::string& image) {
  auto last_component = [](const std::string& name) {
    size_t end = name.find_last_not_of('/');
    if (end == std::string::npos) return std::string();
    size_t slash = name.find_last_of('/', end);
    size_t begin = slash == std::string::npos ? 0 : slash + 1;
    return name.substr(begin, end - begin + 1);
  };
  const std::string wanted = last_component(image);
  for (const auto& r : listing->refused) {
    if (wanted.empty() || strcasecmp(last_component(r.name).c_str(), wanted.c_str()) != 0) continue;
    TW_WARN("archive entry '%s' refused: %s", r.name.c_str(), r.reason);
    recovery_ui_print("Archive entry '%s' refused: %s.", r.name.c_str(), r.reason);
  }
}

void boot_data_written(uint64_t) { machine_write_step("boot loader data written"); }

// One copy, so that it is never signed unless it holds the whole verified image: signatures
// cleared, data written with the signature held back, flushed, read back and compared, then
// the signature written, flushed and read back. 0, or the image result of the failure, with
// `copy_fault` telling whether the copy failed (a write, flush or read back on its device) or the
// image did (its data could not be had, or it carries no signature): only the former may be
// tried on the other copy.
int write_boot_copy(int archive_fd, const volume_entry& volume, int ciphered, const uint8_t* key,
                    const image_entry& entry, const std::string& target, uint64_t target_size,
                    bool* copy_fault, bool* touched) {
  *copy_fault = true;
  if (!clear_signatures(target, touched)) {
    TW_ERROR("failed to clear the signature of '%s'", target.c_str());
    return 2;
  }
  machine_write_step("boot loader copy unsigned");
  int fd = open_device(target, O_WRONLY | O_SYNC);
  if (fd < 0) {
    TW_ERROR("failed the open '%s' ", target.c_str());
    return 2;
  }
  volume_entry copy = volume;
  copy.disk_size = target_size;
  write_summary written;
  written.hold_at = kSignatureOffset;
  written.after_write = boot_data_written;
  int result = write_image2emmc(archive_fd, fd, &copy, ciphered, key, entry.size, &written);
  if (written.touched) *touched = true;
  if (result != 0) {
    close(fd);
    *copy_fault = written.output_failed;
    return result;
  }
  if (written.held_length != kHoldLength || memcmp(written.held, kSignature, kHoldLength) != 0) {
    close(fd);
    errno = EINVAL;
    TW_ERROR("Image is wrong. can't find signature code");
    *copy_fault = false;
    return 2;
  }
  if (machine_flush_device(fd, target) < 0 || close(fd) < 0) {
    TW_ERROR("failed to flush '%s'", target.c_str());
    return 2;
  }
  machine_write_step("boot loader data flushed");
  uint32_t crc = 0;
  if (!read_back_crc(target, written.written, &crc) || crc != written.crc) {
    errno = EIO;
    TW_ERROR("Image is wrong. read back of '%s' differs", target.c_str());
    return 2;
  }
  if (write_qrtx_signature(target) < 0) {
    TW_ERROR("failed to sign '%s'", target.c_str());
    return 2;
  }
  machine_write_step("boot loader copy signed");
  uint64_t found = 0;
  if (verify_qrtx_signature(target, &found) != 0) {
    errno = EINVAL;
    TW_ERROR("Image is wrong. can't find signature code");
    return 2;
  }
  return 0;
}

// The copy a boot loader is written to: the one that is not signed (the active one is never
// written while it is the only good one); with neither signed, the volume's device.
struct boot_choice {
  std::string target, other;
  uint64_t offset = kSignatureOffset;  // of the active copy's signature
  bool other_active = true;
};

boot_choice choose_boot_copy(const volume_entry& volume) {
  boot_choice c;
  if (verify_qrtx_signature(volume.device, &c.offset) == 0) {
    c.target = volume.second_device;
    c.other = volume.device;
  } else if (verify_qrtx_signature(volume.second_device, &c.offset) == 0) {
    c.target = volume.device;
    c.other = volume.second_device;
  } else {
    TW_WARN("Can't find default signature.");
    c.offset = kSignatureOffset;
    c.target = volume.device;
    c.other = volume.second_device;
    c.other_active = false;
  }
  return c;
}

// Writes the image into the copy that is not active (falling back to the other one where that is
// safe), as write_image2boot_for_vemo tells; the copies chosen and whether a copy was written to.
int write_boot_copies(int archive_fd, volume_entry* volume, int ciphered, const uint8_t* key,
                      const image_entry& entry, std::string* target_out, std::string* other_out,
                      bool* other_active_out, bool* touched) {
  std::string& target = *target_out;
  std::string& other = *other_out;
  bool& other_active = *other_active_out;
  if (volume->second_device.empty()) {
    errno = EINVAL;
    return -1;
  }
  boot_choice choice = choose_boot_copy(*volume);
  uint64_t offset = choice.offset;
  target = choice.target;
  other = choice.other;
  other_active = choice.other_active;
  int result = 2;
  for (int attempt = 0; attempt < 2; ++attempt) {
    TW_TRACE("target : '%s', dev : '%s' %llu ", target.c_str(), other.c_str(),
             static_cast<unsigned long long>(offset));
    uint64_t size = 0;
    bool copy_fault = true;
    if (get_disk_info(target.c_str(), &size, nullptr, nullptr) < 0) {
      result = 2;
    } else if (size != 0 && entry.size > size) {
      errno = EFBIG;
      TW_ERROR("image '%s' (%llu bytes) does not fit '%s' (%llu bytes)", entry.name.c_str(),
               static_cast<unsigned long long>(entry.size), target.c_str(),
               static_cast<unsigned long long>(size));
      return 2;
    } else {
      result = write_boot_copy(archive_fd, *volume, ciphered, key, entry, target, size, &copy_fault,
                               touched);
    }
    if (result == 0) {
      // Only now is the new copy complete and signed: the old one gives up its signature. While
      // it keeps it the old loader may still be the one started, so the update is not done.
      if (remove_qrtx_signature(other, offset) < 0) {
        TW_ERROR("Remove the signature. (%s)", other.c_str());
        return 2;
      }
      machine_write_step("boot loader old copy unsigned");
      return 0;
    }
    if (attempt == 0) {
      TW_ERROR("Can't not write bootloader for vemie (%s)", target.c_str());
      if (other_active) {
        TW_WARN("'%s' stays the active boot loader", other.c_str());
        return result;
      }
      // An image that fails on one copy fails on the other too: that copy is left as it is.
      if (!copy_fault) {
        TW_WARN("the image is at fault, not '%s': '%s' is left as it is", target.c_str(),
                other.c_str());
        return result;
      }
      std::swap(target, other);
      if (lseek(archive_fd, static_cast<off_t>(entry.offset), SEEK_SET) < 0) {
        TW_ERROR("failed to lseek");
        return 2;
      }
    } else {
      TW_ERROR("Give up to write bootloader target (%s)", target.c_str());
    }
  }
  return result;
}

// The volume an image is written to: the first whose image name or tag is the image's name.
volume_entry* image_volume(fstab_config& config, const std::string& image_name) {
  for (auto& v : config.volumes)
    if (v.image == image_name || v.tag == image_name) return &v;
  return nullptr;
}

// Checks, before anything of the run is written, that an image fits where it is going: a raw
// image by its entry's size, a sparse one by the size its header gives (the header deciphered
// where the volume deciphers), a boot loader by its entry's size against the copy it would be
// written to. 0 when it fits, and where the image's own write refuses it before writing it (no
// entry or volume, a boot loader without a second copy or whose copy cannot be opened); -1 after
// the error line and the user's message when it is refused.
int check_image_fits(int archive_fd, const image_infor& listing, fstab_config& config,
                     const std::string& image_name) {
  const image_entry* entry = find_image_entry(&listing, image_name);
  volume_entry* volume = image_volume(config, image_name);
  if (!entry || !volume) return 0;
  const uint32_t flags = volume->policy_record.flags;
  uint64_t bytes = entry->size;
  uint64_t room = volume->disk_size;  // 0: no limit, as for the output stage
  std::string device = volume->device;
  if (flags & kKeyVemo3) {
    if (volume->second_device.empty()) return 0;
    boot_choice c = choose_boot_copy(*volume);
    if (get_disk_info(c.target.c_str(), &room, nullptr, nullptr) < 0) return 0;
    device = c.target;
  } else if (flags & kKeyExt4) {
    // The file header heads the entry; enciphered, it is read as the two whole blocks that hold it.
    const bool deciphers = listing.ciphered && listing.aes && (flags & kKeyChiper);
    uint8_t raw[2 * kAesBlock] = {};
    const size_t want = deciphers ? sizeof raw : sparse::kFileHeaderSize;
    bool read = false;
    if (entry->size < sparse::kFileHeaderSize) {
      errno = EINVAL;
    } else {
      ssize_t n;
      do n = pread(archive_fd, raw, want, static_cast<off_t>(entry->offset));
      while (n < 0 && errno == EINTR);
      if (n >= 0 && static_cast<size_t>(n) != want) errno = EIO;
      read = n >= 0 && static_cast<size_t>(n) == want &&
             (!deciphers || aes_decipher(listing.aes, raw, want, false));
    }
    const sparse::file_header h = sparse::decode_file_header(raw);
    if (!read || check_sparse_file_header(h) < 0) {
      TW_ERROR("no sparse header in '%s'", image_name.c_str());
      recovery_ui_print("Image '%s' has no sparse header: nothing was written.",
                        image_name.c_str());
      return -1;
    }
    bytes = static_cast<uint64_t>(h.total_blks) * h.blk_sz;
  }
  if (room != 0 && bytes > room) {
    errno = EFBIG;
    TW_ERROR("image '%s' (%llu bytes) does not fit '%s' (%llu bytes)", image_name.c_str(),
             static_cast<unsigned long long>(bytes), device.c_str(),
             static_cast<unsigned long long>(room));
    recovery_ui_print("Image '%s' is larger than its partition: nothing was written.",
                      image_name.c_str());
    return -1;
  }
  return 0;
}

}  // namespace

int verify_qrtx_signature(const std::string& device, uint64_t* offset) {
  return find_signature(device, offset) == 0 ? 0 : -1;
}

int remove_qrtx_signature(const std::string& device, uint64_t offset) {
  TW_TRACE("%s : offset %llu (0x%08llx)", device.c_str(), static_cast<unsigned long long>(offset),
           static_cast<unsigned long long>(offset));
  int fd = open_device(device, O_WRONLY | O_SYNC);
  if (fd < 0) return -1;
  static const uint8_t zeros[kSignatureLength] = {};
  int result =
      pwrite(fd, zeros, kSignatureLength, static_cast<off_t>(offset)) == kSignatureLength &&
              machine_flush_device(fd, device) == 0
          ? 0
          : -1;
  if (close(fd) < 0) result = -1;
  return result;
}

int write_image2boot_for_vemo(int archive_fd, volume_entry* volume, int ciphered,
                              const uint8_t* key, const image_entry& entry, bool* changed) {
  bool touched = false;  // a copy was written to
  std::string target, other;
  bool other_active = true;
  int result = write_boot_copies(archive_fd, volume, ciphered, key, entry, &target, &other,
                                 &other_active, &touched);
  if (changed != nullptr) {
    // Nothing the phone starts changed while the copy that was active still is the only signed
    // one, whatever the other copy now holds; with no copy signed, any write counts.
    uint64_t at = 0;
    *changed = result == 0 || (touched && !(other_active && find_signature(other, &at) == 0 &&
                                            find_signature(target, &at) == 1));
  }
  return result;
}

int write_image2file(int archive_fd, int device_fd, int ciphered, const std::string& image_name,
                     const uint8_t* key, fstab_config& config, const image_infor* listing,
                     bool* changed) {
  bool unused = false;
  if (changed == nullptr) changed = &unused;
  *changed = false;
  const image_entry* entry = find_image_entry(listing, image_name);
  if (!entry) {
    errno = ENOENT;
    TW_ERROR("Not found '%s'", image_name.c_str());
    return 3;
  }
  volume_entry* volume = image_volume(config, image_name);
  if (!volume) {
    errno = ENOENT;
    TW_ERROR("Not found device informat '%s'", image_name.c_str());
    return 2;
  }
  if (lseek(archive_fd, static_cast<off_t>(entry->offset), SEEK_SET) < 0) {
    TW_ERROR("failed to lseek");
    return 2;
  }
  uint32_t flags = volume->policy_record.flags;
  if (flags & kKeyVemo3)
    return write_image2boot_for_vemo(archive_fd, volume, ciphered, key, *entry, changed);
  write_summary written;
  int result =
      flags & kKeyExt4
          ? write_image2ext4(archive_fd, device_fd, volume, ciphered, key, entry->size, &written)
          : write_image2emmc(archive_fd, device_fd, volume, ciphered, key, entry->size, &written);
  *changed = written.touched || result == 0;
  return result;
}

namespace {

constexpr size_t kStatusMaxBytes = 64;  // more than any status this writer or a reader writes

// What the status file in `dir` holds; unknown when it is not a regular file of at most
// kStatusMaxBytes bytes or cannot be read.
boot_status read_status(int dir) {
  boot_status s;
  int fd = openat(dir, kStatusFile, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    s.known = errno == ENOENT;
    return s;
  }
  struct stat st;
  char bytes[kStatusMaxBytes + 1];
  ssize_t n = -1;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<uint64_t>(st.st_size) <= kStatusMaxBytes)
    n = pread(fd, bytes, sizeof bytes, 0);
  close(fd);
  if (n < 0 || static_cast<size_t>(n) > kStatusMaxBytes) return s;
  s.known = s.present = true;
  s.bytes.assign(bytes, static_cast<size_t>(n));
  return s;
}

// Writes `bytes` as the volume's status file (null: removes the file), mounting the volume for it
// when it is not mounted; `*previous` (when given) gets the file as it was. 0 or -1.
int write_status(const volume_entry& volume, const std::string* bytes, boot_status* previous) {
  bool mounted_here = false;
  if (!is_mounted(volume.mount_point.c_str())) {
    if (mount_volume(volume) != 0) return -1;
    mounted_here = true;
  }
  std::string path = volume.mount_point + "/" + kStatusFile;
  TW_TRACE("%s", path.c_str());
  // A reader sees the old four bytes or the new ones, never an empty file: the new status is
  // written beside the old one, flushed and renamed over it.
  int result = -1;
  int dir = open_config_path(volume.mount_point, O_RDONLY | O_DIRECTORY);
  struct stat st;
  if (dir >= 0 && previous != nullptr) *previous = read_status(dir);
  if (dir < 0) {
    // result stays -1
  } else if (fstatat(dir, kStatusFile, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)) {
    errno = EINVAL;  // a link or anything else planted under the name is left alone
  } else if (bytes == nullptr) {
    // No file was there before: the one written is removed, and the removal flushed.
    if ((unlinkat(dir, kStatusFile, 0) == 0 || errno == ENOENT) && fsync(dir) == 0) {
      machine_write_step("status removed");
      result = 0;
    }
  } else {
    // A fresh temporary (one left over from an interrupted run is removed first), written and
    // synced; the rename and the folder's flush stay here, each a write step of its own.
    int fd = kq::userfile::CreateTemporaryAt(dir, kStatusTemporary);
    if (fd >= 0) {
      bool written = write_full(fd, bytes->data(), bytes->size()) == 0;
      if (!kq::userfile::FinishTemporary(fd)) written = false;
      if (written) machine_write_step("status written beside the old one");
      if (written && renameat(dir, kStatusTemporary, dir, kStatusFile) == 0) {
        machine_write_step("status renamed");
        if (fsync(dir) == 0) {
          machine_write_step("status folder flushed");
          result = 0;
        }
      } else {
        int e = errno;
        unlinkat(dir, kStatusTemporary, 0);
        errno = e;
      }
    }
  }
  if (dir >= 0) {
    int e = errno;
    close(dir);
    errno = e;
  }
  if (mounted_here) unmount_volume(volume);
  return result;
}

// The volume that holds the status file: the first with the "param" flag; null when none has it.
const volume_entry* status_volume(const fstab_config& config) {
  for (const auto& v : config.volumes)
    if (v.policy_record.flags & kKeyParam) return &v;
  return nullptr;
}

}  // namespace

int change_qrtx_reboot_mode(const volume_entry& volume, int started, boot_status* previous) {
  const std::string mark = started ? "STAR" : "COMP";
  return write_status(volume, &mark, previous);
}

int change_qrtx_reboot_mode_with_param(fstab_config& config, int started, boot_status* previous) {
  const volume_entry* v = status_volume(config);
  if (v == nullptr) errno = ENOENT;
  // A status that could not be written is a failure: the phone would otherwise boot a partition
  // that is being written, or return to recovery after a complete update.
  if (v == nullptr || change_qrtx_reboot_mode(*v, started, previous) < 0) {
    TW_ERROR("failed to write status for changing boot status");
    return -1;
  }
  return 0;
}

int restore_qrtx_reboot_mode_with_param(fstab_config& config, const boot_status& previous) {
  const volume_entry* v = status_volume(config);
  if (v == nullptr || !previous.known) {
    errno = v == nullptr ? ENOENT : EINVAL;
    TW_ERROR("failed to put back the boot status");
    return -1;
  }
  if (write_status(*v, previous.present ? &previous.bytes : nullptr, nullptr) < 0) {
    TW_ERROR("failed to put back the boot status");
    return -1;
  }
  return 0;
}

int write_image_from_order_listed_for_disks(int archive_fd, int ciphered, fstab_config& config,
                                            const uint8_t* key) {
  restart_watchdog(config.watchdog_timeout);
  std::unique_ptr<image_infor, listing_deleter> listing(get_image_infor(archive_fd, ciphered, key));
  if (!listing) return 2;  // nothing can be written without the listing
  // Every image is checked before the first is written: one that cannot fit ends the run while
  // no partition, boot-loader copy or status has changed.
  for (int i = 0; i < config.order_count; ++i)
    if (check_image_fits(archive_fd, *listing, config, config.ordered(i).image) < 0) {
      TW_TRACE("result = %d", 2);
      return 2;
    }
  progress_reset();
  uint64_t total = 0;
  for (int i = 0; i < config.order_count; ++i) {
    const volume_entry& v = config.ordered(i);
    if (const image_entry* e = find_image_entry(listing.get(), v.image))
      total += v.disk_size ? v.disk_size : e->size;  // a plain file of size 0 counts its image
  }
  progress().total = total;
  TW_TRACE("total written image size : %llu byte", static_cast<unsigned long long>(total));
  kick_watchdog();

  // Whether the ordered volume at i or a later one is critical and has its image in the archive.
  auto critical_from = [&](int from) {
    for (int i = from; i < config.order_count; ++i)
      if (config.ordered(i).critical() && find_image_entry(listing.get(), config.ordered(i).image))
        return true;
    return false;
  };

  int result = 0;
  bool kzq_written = false;
  int found = 0;
  // "STAR" stays from before the first critical image until after the last one: between two of
  // them the phone holds neither the old firmware nor the new one.
  bool started_marked = false;
  // A run that ends having changed no partition and no active boot-loader copy puts back the
  // status it found: the phone starts what it started before, and a rerun would refuse the same.
  bool changed = false;
  boot_status found_status;
  auto leave = [&](int run_result) {
    // A status that could not be read stays "STAR", as does one that said so already.
    const bool star = found_status.present && found_status.bytes == "STAR";
    if (started_marked && !changed && found_status.known && !star) {
      TW_TRACE("nothing was written: the boot status is put back");
      restore_qrtx_reboot_mode_with_param(config, found_status);
    }
    return run_result;
  };
  for (int i = 0; i < config.order_count; ++i) {
    volume_entry& v = config.ordered(i);
    TW_TRACE("\n\nwriting image --- %s (%s) ---\n", v.image.c_str(), v.fs_type.c_str());
    if (!find_image_entry(listing.get(), v.image)) {
      errno = ENOENT;
      TW_ERROR("Not found '%s'", v.image.c_str());
      report_refused_entries(listing.get(), v.image);
      continue;
    }
    ++found;
    if (unmount_volume(v) != 0) return leave(2);
    if (v.critical() && !started_marked) {
      // A write that failed may still have left "STAR" behind: it is put back as well.
      started_marked = true;
      if (change_qrtx_reboot_mode_with_param(config, 1, &found_status) == -1) return leave(2);
    }
    uint64_t disk = 0;
    uint32_t sector = 0;
    get_disk_info(v.device.c_str(), &disk, &sector, nullptr);
    TW_TRACE("disk %llu, sector %u ", static_cast<unsigned long long>(disk), sector);
    int device_fd = open_device(v.device, O_WRONLY | O_SYNC);
    if (device_fd < 0) {
      TW_ERROR("failed the open '%s' ", v.device.c_str());
      return leave(2);
    }
    recovery_ui_print("Installing image '%s'...", v.image.c_str());
    auto start = std::chrono::steady_clock::now();
    uint64_t counted_before = progress().reported + progress().pending;
    bool image_changed = false;
    result = write_image2file(archive_fd, device_fd, ciphered, v.image, key, config, listing.get(),
                              &image_changed);
    if (image_changed) changed = true;
    double written_s = seconds_since(start);
    if (close(device_fd) < 0 && result == 0) {
      TW_ERROR("failed to close '%s'", v.device.c_str());
      result = 2;
    }
    double closed_s = seconds_since(start);
    uint64_t counted = progress().reported + progress().pending - counted_before;
    TW_TRACE("%s transferred in writed time : %.03fs closed time : %.03fs", v.image.c_str(),
             written_s, closed_s);
    TW_TRACE("rate %.03f MiB/s (%llu / %llu)",
             written_s > 0 ? static_cast<double>(counted) / 1048576.0 / written_s : 0.0,
             static_cast<unsigned long long>(counted), static_cast<unsigned long long>(total));
    kick_watchdog();
    if (result == 0 && (v.policy_record.flags & kKeyKzq)) kzq_written = true;
    if (result == 0 && v.critical()) {
      if (critical_from(i + 1)) {
        TW_TRACE("status stays started: a critical image follows '%s'", v.image.c_str());
      } else if (change_qrtx_reboot_mode_with_param(config, 0) == -1) {
        result = 2;
        recovery_ui_print("'%s' may be corrupted.", v.image.c_str());
        break;
      } else {
        started_marked = false;
      }
    } else if (result == 1) {
      recovery_ui_print("Failed to write image '%s'.", v.image.c_str());
      break;
    } else if (result == 2) {
      recovery_ui_print("'%s' may be corrupted.", v.image.c_str());
      break;
    }
  }
  if (config.order_count > 0 && found == 0) {
    // An archive without any of the images is not an update: nothing was written.
    errno = ENOENT;
    TW_ERROR("none of the %d ordered images is in the archive", config.order_count);
    recovery_ui_print("No image of the update is in the archive.");
    result = 2;
  }
  leave(0);
  progress_finish();
  progress_reset();
  if (result == 0 && kzq_written) result = 4;
  TW_TRACE("result = %d", result);
  return result;
}

}  // namespace tolvu
