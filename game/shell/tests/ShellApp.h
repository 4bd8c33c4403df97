// The game's application started over a generated pack on a headless GLES
// context, for the shell's tests: the sample pack of the foundation plus the
// entries a test adds (scenes, properties, font records).
#ifndef VAYLO_SHELL_TESTS_SHELLAPP_H
#define VAYLO_SHELL_TESTS_SHELLAPP_H

#include <gtest/gtest.h>

#include <string>

#include "CApplet.h"
#include "CGameApp.h"
#include "FakeJavaCallbacks.h"
#include "JNILink.h"
#include "PackWriter.h"
#include "kq/testing.h"

namespace shelltest {

constexpr uint32_t kRawMime = 0x374F8659;

inline packwriter::Entry RawEntry(uint32_t handle, const packwriter::Bytes& data) {
  return packwriter::Entry{handle & 0x7FFF, kRawMime, data, 4, false, {}};
}

inline packwriter::Bytes Text(const std::string& s) {
  return packwriter::Bytes(s.begin(), s.end());
}

// Starts the application over the pack in a fresh store folder; Stop (or the
// destructor) unloads it and gives the paths back.
class ShellApp {
 public:
  ShellApp(int width, int height) : gl(width, height), m_width(width), m_height(height) {}
  ~ShellApp() { Stop(); }

  // JNILink_init's result; app is set when it is 0.
  int Start(const packwriter::Pack& pack, const char* locale = "en") {
    if (!gl.ok()) return -1000;
    packwriter::WriteFile(dir.file("vaylo2.big"), packwriter::BuildPack(pack));
    JNILink_initStoreDirPath(dir.path().c_str(), static_cast<int>(dir.path().size()));
    JNILink_initResFileName("vaylo2.big", 10);
    FakeJavaCallbacks::Install(&JNILink_initCallbacks);
    m_started = true;
    const int result =
        JNILink_init(m_width, m_height, 1024, locale, "English", "", "1", "0", "0", "4");
    app = result == 0 ? static_cast<CGameApp*>(CApplet::m_pApp) : nullptr;
    return result;
  }
  void Stop() {
    if (!m_started) return;
    JNILink_destroy();
    JNILink_initStoreDirPath(nullptr, 0);
    JNILink_initResFileName(nullptr, 0);
    m_started = false;
    app = nullptr;
  }

  kq::testing::GlesContext gl;
  kq::testing::TempDir dir;
  CGameApp* app = nullptr;

 private:
  int m_width, m_height;
  bool m_started = false;
};

}  // namespace shelltest

#endif  // VAYLO_SHELL_TESTS_SHELLAPP_H
