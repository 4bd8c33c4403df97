// Seeds of the settings fuzz target: a sample store, an empty one and one with
// a grown int table, one file each in the folder given last.
#include <fstream>
#include <string>

#include "SettingsWriter.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string folder = argv[argc - 1];
  settingswriter::Settings grown;
  for (int i = 0; i < 101; ++i) grown.ints.push_back({i, i});
  const settingswriter::Settings seeds[] = {settingswriter::Sample(), settingswriter::Settings{},
                                            grown};
  int n = 0;
  for (const auto& s : seeds) {
    const settingswriter::Bytes bytes = settingswriter::Build(s);
    std::ofstream out(folder + "/settings" + std::to_string(n++), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) return 1;
  }
  return 0;
}
