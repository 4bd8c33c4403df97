// Layout of the inputs of the image writer's /proc fuzz target, shared with its seed writer:
//   [holder, 1 byte][mounts length, 2 bytes little-endian][/proc/mounts][cmdline length, 2 bytes
//   little-endian][/proc/<pid>/cmdline][/proc/<pid>/maps]
// holder: bit 0 the process is init (pid 1, never killed) instead of pid 4242; bit 1 its working
// folder lies under the system volume; bit 2 it holds a file of the system volume open.
// A length beyond the input takes what is left.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace tolvu::procfuzz {

constexpr uint8_t kHolderIsInit = 1, kHolderCwd = 2, kHolderFd = 4;
constexpr int kHolderPid = 4242;

struct Parts {
  uint8_t holder = 0;
  std::string mounts, cmdline, maps;
};

inline Parts split(const uint8_t* data, size_t size) {
  Parts p;
  size_t at = 0;
  auto take = [&](size_t n) {
    n = n < size - at ? n : size - at;
    std::string s(reinterpret_cast<const char*>(data) + at, n);
    at += n;
    return s;
  };
  auto length = [&] {
    const std::string b = take(2);
    return b.size() < 2
               ? size_t{0}
               : static_cast<size_t>(static_cast<uint8_t>(b[0]) | static_cast<uint8_t>(b[1]) << 8);
  };
  if (size == 0) return p;
  p.holder = data[at++];
  p.mounts = take(length());
  p.cmdline = take(length());
  p.maps = take(size - at);
  return p;
}

inline std::string join(const Parts& p) {
  std::string s(1, static_cast<char>(p.holder));
  for (const std::string* part : {&p.mounts, &p.cmdline}) {
    s += static_cast<char>(part->size() & 0xFF);
    s += static_cast<char>(part->size() >> 8 & 0xFF);
    s += *part;
  }
  return s + p.maps;
}

}  // namespace tolvu::procfuzz
