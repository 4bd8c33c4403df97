// Writes seeds of the checker's prefix-test fuzz target into a folder (a flags byte, then the
// file): a message file, a plain JPEG picture, a file of exactly the prefix, the prefix with one
// byte more, the prefix with its last byte changed, a message file with an export type of 1 and
// one without a file name.
// Usage: zqv_prefix_seeds <folder>
#include <string>

#include "zqv_fixture.h"

namespace {

bool Write(const std::string& path, uint8_t flags, const zqvfix::Bytes& file) {
  zqvfix::Bytes bytes{flags};
  bytes.insert(bytes.end(), file.begin(), file.end());
  return zqvfix::WriteBytes(path, bytes);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = zqvfix::FolderArgument(argc, argv);
  if (dir.empty()) return 2;
  const zqvfix::Bytes message = zqvfix::OnePageMessageFile();
  zqvfix::Bytes longer = zqvfix::Prefix(), changed = zqvfix::Prefix();
  longer.push_back(0xFF);
  changed.back() ^= 1;
  changed.push_back(0xFF);
  const bool ok =
      Write(dir + "message", 0, message) && Write(dir + "plain", 0, zqvfix::MinimalJpeg()) &&
      Write(dir + "prefix-only", 0, zqvfix::Prefix()) && Write(dir + "prefix-and-one", 0, longer) &&
      Write(dir + "last-byte-changed", 0, changed) && Write(dir + "export-type-1", 1, message) &&
      Write(dir + "no-name", 2, message);
  return ok ? 0 : 1;
}
