// Writes the checker's fixtures into a folder: a message file, a plain JPEG picture, a file
// holding exactly the message prefix, a link to the message file and a FIFO.
#include <sys/stat.h>
#include <unistd.h>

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
  // Entries that are not regular files under a message's name (made again on every run).
  unlink((dir + "link.jpg").c_str());
  unlink((dir + "fifo.jpg").c_str());
  const bool planted = symlink("message.jpg", (dir + "link.jpg").c_str()) == 0 &&
                       mkfifo((dir + "fifo.jpg").c_str(), 0600) == 0;
  return ok && planted ? 0 : 1;
}
