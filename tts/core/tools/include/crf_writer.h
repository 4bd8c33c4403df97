// Writer of "#binary,crf" phrase-break models from a small description, and of corrupted
// copies for the loader's error paths. Used by tests and the Korean and Chinese voices.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace znt::crfwriter {

struct Model {
  std::vector<std::string> features;
  std::vector<std::string> labels;
  // One list per feature, in feature order: {label id, weight}.
  std::vector<std::vector<std::pair<int, float>>> lists;
};

// The edge feature of a label.
std::string Edge(const std::string& label);

std::vector<uint8_t> Build(const Model& m);

enum class Corruption {
  kHeader,        // "#binary,crg"
  kNoLists,       // list count 0
  kListCount,     // list count one below the feature count
  kEmptyName,     // first feature name of length 0
  kLongName,      // first feature name of length 32
  kLabelId,       // a label id equal to the label count
  kWeightCount,   // one weight fewer than the pairs need
  kTruncated,     // last weight cut short
  kFeatureCount,  // feature count far beyond the file
};
std::vector<uint8_t> BuildCorrupt(const Model& m, Corruption c);

// Labels B, I, O with edge features; "w=a" favours B, "w=b" favours I.
Model SampleModel();

}  // namespace znt::crfwriter
