// "#binary,crf" writer.
#include "crf_writer.h"

#include <cstring>
#include <stdexcept>

namespace znt::crfwriter {

namespace {

// Little-endian whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
void PutU32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
// Stores one length byte, then the characters without a terminator. An override past the end of
// the name pads with 'z': 32 for "w=a" stores the byte 32, the three characters and 29 fillers.
void PutName(std::vector<uint8_t>& b, const std::string& s, size_t lengthOverride = SIZE_MAX) {
  b.push_back(uint8_t(lengthOverride != SIZE_MAX ? lengthOverride : s.size()));
  const size_t n = lengthOverride != SIZE_MAX ? lengthOverride : s.size();
  for (size_t i = 0; i < n; ++i) b.push_back(i < s.size() ? uint8_t(s[i]) : uint8_t('z'));
}

// A null `c` makes every `is` test false, so the same code path yields the uncorrupted bytes.
std::vector<uint8_t> Write(const Model& m, Corruption* c) {
  auto is = [&](Corruption k) { return c != nullptr && *c == k; };
  if (m.lists.size() != m.features.size()) throw std::invalid_argument("one list per feature");
  const char* header = is(Corruption::kHeader) ? "#binary,crg" : "#binary,crf";
  std::vector<uint8_t> b(header, header + 11);
  PutU32(b, is(Corruption::kFeatureCount) ? 0x00FFFFFFu : uint32_t(m.features.size()));
  for (size_t i = 0; i < m.features.size(); ++i) {
    if (i == 0 && is(Corruption::kEmptyName))
      PutName(b, "", 0);
    else if (i == 0 && is(Corruption::kLongName))
      PutName(b, m.features[i], 32);
    else
      PutName(b, m.features[i]);
  }
  PutU32(b, uint32_t(m.labels.size()));
  for (const std::string& l : m.labels) PutName(b, l);
  // Only the stored count changes here; the loop below still writes every list.
  uint32_t lists = uint32_t(m.lists.size());
  if (is(Corruption::kNoLists)) lists = 0;
  if (is(Corruption::kListCount)) lists -= 1;
  PutU32(b, lists);
  std::vector<float> weights;
  for (size_t f = 0; f < m.lists.size(); ++f) {
    b.push_back(uint8_t(m.lists[f].size()));
    for (size_t k = 0; k < m.lists[f].size(); ++k) {
      // The first pair of the last list gets an id one past the highest: 3 with the three labels
      // of SampleModel.
      const bool bad = is(Corruption::kLabelId) && f + 1 == m.lists.size() && k == 0;
      b.push_back(uint8_t(bad ? m.labels.size() : size_t(m.lists[f][k].first)));
      // Set aside in pair order, because the weights are stored as one block after all the lists.
      weights.push_back(m.lists[f][k].second);
    }
  }
  PutU32(b, uint32_t(weights.size()) - (is(Corruption::kWeightCount) ? 1 : 0));
  for (float w : weights) {
    uint32_t bits;
    std::memcpy(&bits, &w, sizeof bits);
    PutU32(b, bits);
  }
  // Drops the last weight to match the lowered count, so the two disagree only with the lists:
  // SampleModel's 10 pairs then come with a count of 9 and 36 bytes of weights.
  if (is(Corruption::kWeightCount)) b.resize(b.size() - 4);
  if (is(Corruption::kTruncated)) b.resize(b.size() - 1);
  return b;
}

}  // namespace

std::string Edge(const std::string& label) { return "@@@edge=" + label; }

std::vector<uint8_t> Build(const Model& m) { return Write(m, nullptr); }

std::vector<uint8_t> BuildCorrupt(const Model& m, Corruption c) { return Write(m, &c); }

Model SampleModel() {
  Model m;
  m.labels = {"B", "I", "O"};
  m.features = {"w=a", "w=b", Edge("B"), Edge("I"), Edge("O")};
  m.lists = {
      {{0, 2.0f}, {1, -1.0f}}, {{1, 2.0f}, {2, -0.5f}}, {{0, -0.5f}, {1, 0.5f}},
      {{0, 0.2f}, {2, 0.1f}},  {{0, 0.3f}, {1, -0.3f}},
  };
  return m;
}

}  // namespace znt::crfwriter
