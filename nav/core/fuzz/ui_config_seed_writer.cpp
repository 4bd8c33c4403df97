// Seed settings files for the user interface's settings fuzz target, written with the same
// scrambling as the reader's: kartova_ui_config_seed_writer <dir>.
#include <cstdio>
#include <string>

#include "ui_config_writer.h"

namespace {

bool Put(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = std::string(argv[1]) + "/";
  // Values and texts, an empty text among them.
  kqnav::UiConfigWriter full;
  full.Values({0, 1, 0xF0, 255, 7, 9, 200});
  full.Count(3);
  full.Text("home");
  full.Text("");
  full.Text("office on the ring road");
  // A list ended early by an entry without value.
  kqnav::UiConfigWriter early;
  early.Values({1, 2});
  early.Count(3);
  early.Text("first");
  early.Count(-1);
  // No texts at all.
  kqnav::UiConfigWriter valuesOnly;
  valuesOnly.Values({4, 4, 4, 4});
  valuesOnly.Count(0);
  const bool ok = Put(dir + "full", full.bytes) && Put(dir + "early", early.bytes) &&
                  Put(dir + "values-only", valuesOnly.bytes);
  if (!ok) std::fprintf(stderr, "cannot write the seeds into %s\n", dir.c_str());
  return ok ? 0 : 1;
}
