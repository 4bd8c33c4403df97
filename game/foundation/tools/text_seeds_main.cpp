// Writes the seed inputs of the text parser fuzz target into a folder: a properties text, UTF-8
// of one to four bytes a character, a length-prefixed (big-endian) UTF-8 string as the streams
// read it, and UTF-16 units as the raw string form takes them.
// Usage: vaylo_text_seeds <folder>
#include <cstdio>
#include <string>

namespace {

bool Put(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  const std::string utf8 = "Flight \xC3\xA9t\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x9B\xA9!";
  std::string prefixed;
  prefixed += static_cast<char>(utf8.size() >> 8);
  prefixed += static_cast<char>(utf8.size() & 0xFF);
  prefixed += utf8;
  std::string utf16;
  for (char c : std::string("Highscores")) {
    utf16 += c;
    utf16 += '\0';
  }
  const bool ok =
      Put(dir + "properties",
          "# game properties\n! also a comment\na = 12\nb: true\n  name = Vaylo Flight  \n"
          "empty=\n=novalue\nlevel.count=24\r\nlast:line") &&
      Put(dir + "utf8", utf8) && Put(dir + "prefixed", prefixed) && Put(dir + "utf16", utf16);
  if (!ok) std::fprintf(stderr, "cannot write the seeds into %s\n", dir.c_str());
  return ok ? 0 : 1;
}
