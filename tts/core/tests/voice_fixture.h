// Voice fixtures written at test time: the control file and complete voice file sets.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "arbiter.h"

namespace znt::testing {

// A whole ".cfg" file: language code, control record and three default window blocks.
std::vector<uint8_t> CfgBytes(uint32_t language, const CtrlParam& ctrl);

// Writes the sample voice's ".qs", ".dt", ".am" and a ".cfg" as `dir` + `name` + suffix.
bool WriteSampleVoice(const std::string& dir, const std::string& name, uint32_t language,
                      const CtrlParam& ctrl);

// Creates an empty file (parents included).
bool Touch(const std::string& path);

}  // namespace znt::testing
