// The installation sequence: every ordered volume is unmounted, marked in the boot status file
// when critical, written through the pipeline and marked complete; the doubled boot loader is
// written into the copy that is not active.
#pragma once

#include <cstdint>
#include <string>

#include "fstab_config.h"
#include "image_infor.h"

namespace tolvu {

// Boot-loader copies are 0x140000 bytes; the active one carries "QRTX" 2048 bytes before its end.
constexpr uint64_t kBootCopySize = 0x140000;
constexpr uint64_t kSignatureOffset = 0x13F800;
constexpr char kSignature[] = "QRTX";
constexpr int kSignatureLength = 4;
constexpr char kStatusFile[] = "wqz_status";

// The boot status file as a run found it, so that a run that changed nothing puts it back.
struct boot_status {
  bool known = false;    // read whole (false: it cannot be put back)
  bool present = false;  // a file was there
  std::string bytes;     // what it held
};

// Run result: 0, 1, 2, 4, or the last image's result. A run that changed no partition and no
// active boot-loader copy leaves the status file as it found it.
int write_image_from_order_listed_for_disks(int archive_fd, int ciphered, fstab_config& config,
                                            const uint8_t* key);
// `*changed` (when given): whether the image may have changed what the phone starts or uses: a
// write reached the partition, or for the boot loader a copy that is or could be started.
int write_image2file(int archive_fd, int device_fd, int ciphered, const std::string& image_name,
                     const uint8_t* key, fstab_config& config, const image_infor* listing,
                     bool* changed = nullptr);
int write_image2boot_for_vemo(int archive_fd, volume_entry* volume, int ciphered,
                              const uint8_t* key, const image_entry& entry,
                              bool* changed = nullptr);
int verify_qrtx_signature(const std::string& device, uint64_t* offset);
int remove_qrtx_signature(const std::string& device, uint64_t offset);
// `*previous` (when given): the status file before this write.
int change_qrtx_reboot_mode(const volume_entry& volume, int started,
                            boot_status* previous = nullptr);
int change_qrtx_reboot_mode_with_param(fstab_config& config, int started,
                                       boot_status* previous = nullptr);
// Puts back the status file a run found (rewrites its bytes, or removes it when there was none);
// 0, or -1 when it is not known or cannot be written.
int restore_qrtx_reboot_mode_with_param(fstab_config& config, const boot_status& previous);

}  // namespace tolvu
