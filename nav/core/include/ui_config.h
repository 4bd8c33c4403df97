// The Java user interface's scrambled settings file: a run of small values and a list of byte
// texts after 518 bytes the engine does not read. Every count and length is stored plus
// kUiConfigBias; each byte is one 16-bit word, byte i of a run = low 8 bits of
// (word - kUiConfigKey[i mod 5]), the key restarting for every run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kq/export.h"

// Our own constants; the writer of the settings files (ui_config_writer.h) uses the same.
constexpr uint32_t kUiConfigBias = 0x00C35A17u;
constexpr uint16_t kUiConfigKey[5] = {0x1F3Bu, 0x0A96u, 0x7E21u, 0x3C58u, 0x55C4u};
constexpr size_t kUiConfigSkip = 518;

extern "C" {
// out[i] = low 8 bits of (words[i] - key[i mod 5]) for i = 0..n-1.
KQ_EXPORT void ui_1_load_kq_config_helper(const uint16_t* words, int n, uint8_t* out);
}

namespace kqnav {

struct UiConfig {
  std::vector<int> values;
  // Set when the stored text count is positive; an entry without value ended the list early.
  std::optional<std::vector<std::optional<std::string>>> texts;
};

// Reads no further than `size` bytes: a run that would pass the end ends the reading there (a
// short value run gives no values and no texts; a short text ends the list).
UiConfig ParseUiConfig(const uint8_t* data, size_t size);
// False when the file cannot be opened or read.
bool LoadUiConfig(const char* path, UiConfig* out);

}  // namespace kqnav
