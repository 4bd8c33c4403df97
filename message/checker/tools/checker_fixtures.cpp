// Writes the checker's fixtures into a folder: a message file, a plain JPEG picture and a file
// holding exactly the message prefix.
#include <cstdio>
#include <string>

#include "zqv_fixture.h"

namespace {

bool Write(const std::string& path, const zqvfix::Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  ZQV_HEADER h{};
  qorZQV_InitPageHeader(&h);
  h.m_cPageNum = 1;
  const bool ok = Write(dir + "message.jpg",
                        zqvfix::MessageFile({zqvfix::HeaderBytes(h), zqvfix::Bytes(20, 7)})) &&
                  Write(dir + "plain.jpg", zqvfix::MinimalJpeg()) &&
                  Write(dir + "prefix.jpg", zqvfix::Prefix());
  return ok ? 0 : 1;
}
