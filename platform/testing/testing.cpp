/*
 * Gives tests scratch folders and simple file access. TempDir owns a uniquely named folder for its
 * lifetime and aborts the process if it cannot create one, while the free functions work on any
 * path and report failure as false or an empty result.
 */
#include "kq/testing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace kq::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/kqtest.XXXXXX";
  // mkdtemp writes the generated name over the X's, so it needs a writable, NUL-terminated copy.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  m_path = buf.data();
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(m_path, ec);
}

std::string TempDir::file(const std::string& name) const { return m_path + "/" + name; }

std::string DeepFolder(const std::string& base, std::size_t length) {
  std::string path = base;
  for (int level = 0; path.size() < length; ++level) {
    const std::size_t room = length - path.size();
    std::string part = "level" + std::to_string(level) + "_";
    // With a 50-byte base and length 200, the first part is 100 bytes (path 151) and the second 49
    // (path 201). The prefix is never cut, even when less room is left.
    part.resize(std::max<std::size_t>(part.size(), std::min<std::size_t>(room, 100)), 'd');
    path += "/" + part;
  }
  std::error_code ec;
  fs::create_directories(path, ec);
  return ec ? std::string() : path;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::error_code ec;
  fs::path p(path);
  // The error is not checked here: without the folder the stream fails to open and the result is
  // false.
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  return WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  // Links are followed, so a dangling one counts as absent.
  return fs::exists(path, ec);
}

}  // namespace kq::testing
