// Test support shared by every subsystem's tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kq::testing {

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return m_path; }
  // path() + "/" + name
  std::string file(const std::string& name) const;

 private:
  std::string m_path;
};

// Creates (with its parents) a folder under `base` whose path is at least `length` bytes long, in
// components of at most 100 bytes, and returns its path: roots longer than any old fixed buffer,
// however deep $TMPDIR already is. Empty on failure.
std::string DeepFolder(const std::string& base, std::size_t length);

// Writes (creating parent folders) or reads a whole file; ReadFile returns empty when missing.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
bool WriteFile(const std::string& path, const std::string& bytes);
std::vector<uint8_t> ReadFile(const std::string& path);
bool FileExists(const std::string& path);

// Headless OpenGL ES 1.x context on a pbuffer (EGL surfaceless platform, Mesa llvmpipe),
// current on the constructing thread until destruction.
class GlesContext {
 public:
  GlesContext(int width, int height);
  ~GlesContext();
  GlesContext(const GlesContext&) = delete;
  GlesContext& operator=(const GlesContext&) = delete;

  bool ok() const { return m_ok; }
  const std::string& error() const { return m_error; }
  int width() const { return m_width; }
  int height() const { return m_height; }
  // RGBA bytes of the whole surface, bottom row first (as glReadPixels returns them).
  std::vector<uint8_t> ReadPixels() const;
  // Writes the surface as an RGBA PNG, top row first.
  bool SavePng(const std::string& path) const;
  // A context lost as a paused Android activity loses it: a new context
  // (sharing nothing) is made current on the same surface and the old one is
  // destroyed with every GL object it held. False when no new context could be made.
  bool Renew();

 private:
  bool m_ok = false;
  std::string m_error;
  int m_width;
  int m_height;
  void* m_display = nullptr;
  void* m_surface = nullptr;
  void* m_context = nullptr;
  void* m_config = nullptr;
};

}  // namespace kq::testing
