// The track module started once under a private temporary user path.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "pub_path.h"
#include "sys_param.h"
#include "track.h"

namespace udfuzz {

// The tracks' folder ("<user path>trc/"), with the module started.
inline const std::string& TrackDir() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/kq_userdata_fuzz_XXXXXX";
    if (mkdtemp(tmpl) == nullptr) abort();
    static std::string made;
    made = tmpl;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(made, ec);
    });
    g_chSlash = '/';
    const std::string user = std::string(tmpl) + "/";
    if (!kqnav::CopyRoot(g_pcMapDir, user.c_str())) abort();
    Track_Init();
    return user + "trc/";
  }();
  return dir;
}

inline void WriteInput(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) abort();
  std::fclose(f);
}

}  // namespace udfuzz
