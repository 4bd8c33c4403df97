// Layout of the inputs of the device-information getprop fuzz target, shared with its seed writer:
// one output of `getprop` for each property the library asks about, in the order of kProperties,
// each as [length, 2 bytes little-endian][output]. A length beyond the input takes what is left;
// properties past the end of the input print nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace deviceinfo_fuzz {

inline constexpr const char* kProperties[] = {"ro.product.model",
                                              "ro.build.PDA",
                                              "ril.official_kzqver",
                                              "ril.sw_ver",
                                              "ro.build.hidden_ver",
                                              "ril.product_code",
                                              "ril.IMEI",
                                              "gsm.sim.msisdn",
                                              "EXTERNAL_STORAGE_STATE",
                                              "EXTERNAL_STORAGE_STATE_SD"};
inline constexpr size_t kPropertyCount = sizeof kProperties / sizeof kProperties[0];

inline std::vector<std::string> Split(const uint8_t* data, size_t size) {
  std::vector<std::string> out(kPropertyCount);
  size_t at = 0;
  for (std::string& value : out) {
    if (size - at < 2) break;
    size_t n = static_cast<size_t>(data[at] | data[at + 1] << 8);
    at += 2;
    if (n > size - at) n = size - at;
    value.assign(reinterpret_cast<const char*>(data) + at, n);
    at += n;
  }
  return out;
}

inline std::string Join(const std::vector<std::string>& values) {
  std::string s;
  for (const std::string& v : values) {
    s += static_cast<char>(v.size() & 0xFF);
    s += static_cast<char>(v.size() >> 8 & 0xFF);
    s += v;
  }
  return s;
}

}  // namespace deviceinfo_fuzz
