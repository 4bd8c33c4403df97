// Writes the Chinese phrase-break model znt_zh_CN.pb (and, with --seeds, damaged copies for the
// loader's fuzz corpus) into the folder given.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "zh_pb_model.h"

namespace {

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the test so that the file is closed even after a short write; its result
  // counts too, because buffered bytes may reach the disk only then.
  return fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  const bool seeds = argc == 3 && strcmp(argv[1], "--seeds") == 0;
  if (argc != 2 && !seeds) {
    fprintf(stderr, "usage: %s [--seeds] <folder>\n", argv[0]);
    return 2;
  }
  // Both accepted forms end with the folder, so the last argument serves with and without --seeds.
  const std::string folder = argv[argc - 1];
  namespace cf = znt::crfwriter;
  const cf::Model model = zh::pbmodel::Default();
  bool ok = Write(folder + "/znt_zh_CN.pb", cf::Build(model));
  if (seeds) {
    // Each later write is guarded by `ok`, so the first failure stops the rest from being written.
    ok = ok && Write(folder + "/constant3.pb", cf::Build(zh::pbmodel::Constant("3")));
    const cf::Corruption damages[] = {cf::Corruption::kHeader,    cf::Corruption::kListCount,
                                      cf::Corruption::kLabelId,   cf::Corruption::kWeightCount,
                                      cf::Corruption::kTruncated, cf::Corruption::kFeatureCount};
    int n = 0;
    // The position in `damages` numbers the file: kHeader goes to damaged0.pb and kFeatureCount to
    // damaged5.pb. Reordering the array renames the seeds.
    for (cf::Corruption c : damages)
      ok = ok &&
           Write(folder + "/damaged" + std::to_string(n++) + ".pb", cf::BuildCorrupt(model, c));
  }
  if (!ok) {
    perror(folder.c_str());
    return 1;
  }
  return 0;
}
