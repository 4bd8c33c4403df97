// The files a fuzz target writes for its inputs: one folder of the process's own under $TMPDIR
// (or /tmp), made on first use and removed with everything in it when the process exits, so a
// brief or long run leaves nothing behind.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace kq::fuzz {

namespace detail {
inline std::string& WorkDirSlot() {
  static std::string dir;
  return dir;
}
inline void RemoveWorkDir() {
  std::error_code ignored;
  std::filesystem::remove_all(WorkDirSlot(), ignored);
}
}  // namespace detail

// The folder, without a trailing separator ("<TMPDIR>/<name>.XXXXXX"); aborts when it cannot be
// made.
inline const std::string& WorkDir(const char* name) {
  static const bool made = [name] {
    const char* tmp = getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/" + name + ".XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) abort();
    detail::WorkDirSlot() = pattern;
    atexit(detail::RemoveWorkDir);
    return true;
  }();
  (void)made;
  return detail::WorkDirSlot();
}

}  // namespace kq::fuzz
