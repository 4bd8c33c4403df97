// Seed inputs of the classifier model fuzz targets, from the model writers:
//   tts_model_seeds cart <dir>  the sample letter-to-sound model, whole and cut after each table
//   tts_model_seeds crf <dir>   the sample phrase-break model and each damaged copy of it
#include <cstdio>
#include <string>
#include <vector>

#include "cart_writer.h"
#include "crf_writer.h"

namespace {

bool Put(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The close stands first in the test so that the file is closed after a short write too. Its
  // result counts because buffered bytes may fail to be written only then.
  return std::fclose(f) == 0 && ok;
}

bool CartSeeds(const std::string& dir) {
  namespace cw = znt::cartwriter;
  const std::vector<uint8_t> whole = cw::Build(cw::SampleModel());
  if (!Put(dir + "sample.cart", whole)) return false;
  int n = 0;
  for (cw::Table t :
       {cw::Table::kPhones, cw::Table::kRecords, cw::Table::kRoots, cw::Table::kNodes}) {
    const size_t at = cw::TableOffset(whole, t);
    // Offset 0 would give an empty seed, and an offset equal to the size the whole model again.
    if (at == 0 || at >= whole.size()) continue;
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(at));
    // The number advances only when a cut is written, so a skipped table leaves no gap: with the
    // second skipped, the third becomes cut1.cart.
    if (!Put(dir + "cut" + std::to_string(n++) + ".cart", cut)) return false;
  }
  return true;
}

bool CrfSeeds(const std::string& dir) {
  namespace cw = znt::crfwriter;
  const cw::Model model = cw::SampleModel();
  if (!Put(dir + "sample.pb", cw::Build(model))) return false;
  int n = 0;
  for (cw::Corruption c :
       {cw::Corruption::kHeader, cw::Corruption::kNoLists, cw::Corruption::kListCount,
        cw::Corruption::kEmptyName, cw::Corruption::kLongName, cw::Corruption::kLabelId,
        cw::Corruption::kWeightCount, cw::Corruption::kTruncated, cw::Corruption::kFeatureCount}) {
    // Numbered in list order: kHeader gives damaged0.pb and kFeatureCount, the ninth, damaged8.pb.
    // The first failed write ends the run and leaves the earlier files in place.
    if (!Put(dir + "damaged" + std::to_string(n++) + ".pb", cw::BuildCorrupt(model, c)))
      return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s cart|crf <dir>\n", argv[0]);
    return 2;
  }
  // The slash lets file names be appended directly. The folder must exist already, as fopen
  // creates none.
  const std::string kind = argv[1], dir = std::string(argv[2]) + "/";
  bool ok;
  if (kind == "cart") {
    ok = CartSeeds(dir);
  } else if (kind == "crf") {
    ok = CrfSeeds(dir);
  } else {
    std::fprintf(stderr, "unknown seed kind %s\n", argv[1]);
    return 2;
  }
  if (!ok) std::fprintf(stderr, "cannot write the seeds into %s\n", dir.c_str());
  return ok ? 0 : 1;
}
