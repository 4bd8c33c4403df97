// Writes settings files in the scrambled layout read by ui_config.h, with the same constants.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ui_config.h"

namespace kqnav {

struct UiConfigWriter {
  std::string bytes = std::string(kUiConfigSkip, '\x5A');

  void Count(int64_t n) {
    const uint32_t v = static_cast<uint32_t>(n) + kUiConfigBias;
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(v >> (8 * i)));
  }
  // The run scrambled; `noise` fills the high bits so that only the low byte carries the value.
  void Run(const std::string& run, uint16_t noise = 0x0100) {
    for (size_t i = 0; i < run.size(); ++i) {
      const uint16_t w =
          static_cast<uint16_t>(static_cast<uint8_t>(run[i]) + kUiConfigKey[i % 5] + noise);
      bytes.push_back(static_cast<char>(w & 0xFF));
      bytes.push_back(static_cast<char>(w >> 8));
    }
  }
  void Values(const std::vector<int>& values) {
    Count(static_cast<int64_t>(values.size()));
    std::string run;
    for (int v : values) run.push_back(static_cast<char>(v));
    Run(run);
  }
  void Text(const std::string& t) {
    Count(static_cast<int64_t>(t.size()));
    Run(t);
  }
};

}  // namespace kqnav
