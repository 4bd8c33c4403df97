// Writes the checker's fixtures into a folder: a message file, a plain JPEG picture, a file
// holding exactly the message prefix, a link to the message file and a FIFO.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "zqv_fixture.h"

int main(int argc, char** argv) {
  const std::string dir = zqvfix::FolderArgument(argc, argv);
  if (dir.empty()) return 2;
  const bool ok = zqvfix::WriteBytes(dir + "message.jpg", zqvfix::OnePageMessageFile()) &&
                  zqvfix::WriteBytes(dir + "plain.jpg", zqvfix::MinimalJpeg()) &&
                  zqvfix::WriteBytes(dir + "prefix.jpg", zqvfix::Prefix());
  // Entries that are not regular files under a message's name (made again on every run).
  unlink((dir + "link.jpg").c_str());
  unlink((dir + "fifo.jpg").c_str());
  const bool planted = symlink("message.jpg", (dir + "link.jpg").c_str()) == 0 &&
                       mkfifo((dir + "fifo.jpg").c_str(), 0600) == 0;
  return ok && planted ? 0 : 1;
}
