// Chinese phrase-break models written with the "#binary,crf" writer.
#include "zh_pb_model.h"

#include <map>

namespace zh::pbmodel {

namespace cf = znt::crfwriter;

// Build joins each of these 23 texts to each of the six letters, which makes 138 features. The
// empty text yields the bare letters used for neighbours outside the sentence.
const std::vector<std::string>& PosTexts() {
  static const std::vector<std::string> texts = {"",  "a", "b", "c", "d", "e",  "f",  "i",
                                                 "j", "l", "m", "n", "o", "p",  "q",  "r",
                                                 "s", "t", "u", "v", "z", "nx", "etc"};
  return texts;
}

namespace {

// Every feature with a zero-weight pair per label, then the edge features; `weight(feature,
// label id)` gives the weights.
template <typename Weight>
cf::Model Build(const std::vector<std::string>& labels, Weight weight) {
  cf::Model m;
  m.labels = labels;
  // Entry i of `lists` holds the weights of entry i of `features`, so the two are pushed together
  // here and in the edge loop below.
  for (char letter : std::string("abcdef")) {
    for (const std::string& pos : PosTexts()) {
      const std::string feature = std::string(1, letter) + pos;
      m.features.push_back(feature);
      std::vector<std::pair<int, float>> list;
      for (int id = 0; id < int(labels.size()); ++id) list.push_back({id, weight(feature, id)});
      m.lists.push_back(list);
    }
  }
  for (const std::string& label : labels) {
    m.features.push_back(cf::Edge(label));
    std::vector<std::pair<int, float>> list;
    for (int id = 0; id < int(labels.size()); ++id) list.push_back({id, 0.0f});
    m.lists.push_back(list);
  }
  return m;
}

}  // namespace

cf::Model Default() {
  std::map<std::string, float> breaks(BreakWeights().begin(), BreakWeights().end());
  // Label id 1 is "3" in the list passed here. Label "1" stays at zero as the baseline, and so
  // does a feature without a trained weight.
  return Build({"1", "3"}, [&breaks](const std::string& feature, int id) {
    const auto w = breaks.find(feature);
    return id == 1 && w != breaks.end() ? w->second : 0.0f;
  });
}

cf::Model Constant(const std::string& label) {
  std::vector<std::string> labels = {"1", "3"};
  // The target is an index into `labels`: "1" gives 0, "3" gives 1, and "2" gives 2 after being
  // appended as the third label.
  int target = label == "1" ? 0 : label == "3" ? 1 : 2;
  if (target == 2) labels.push_back(label);
  return Build(labels, [target](const std::string&, int id) { return id == target ? 1.0f : 0.0f; });
}

}  // namespace zh::pbmodel
