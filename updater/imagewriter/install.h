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

// Run result: 0, 1, 2, 4, or the last image's result.
int write_image_from_order_listed_for_disks(int archive_fd, int ciphered, fstab_config& config,
                                            const uint8_t* key);
int write_image2file(int archive_fd, int device_fd, int ciphered, const std::string& image_name,
                     const uint8_t* key, fstab_config& config, const image_infor* listing);
int write_image2boot_for_vemo(int archive_fd, volume_entry* volume, int ciphered,
                              const uint8_t* key, const image_entry& entry);
int verify_qrtx_signature(const std::string& device, uint64_t* offset);
int remove_qrtx_signature(const std::string& device, uint64_t offset);
int change_qrtx_reboot_mode(const volume_entry& volume, int started);
int change_qrtx_reboot_mode_with_param(fstab_config& config, int started);

}  // namespace tolvu
