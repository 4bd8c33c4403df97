// Phrase-break models: loading, labelling, the weighted search and refused files.
#include "crf_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "crf_writer.h"
#include "kq/testing.h"

namespace {

namespace cf = znt::crfwriter;

class CrfModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCRF(&model_);
    InitMyVectorAddr(&tokens_);
    VECTOR_Initialize(&labels_, CRF_NAME_SIZE);
  }
  void TearDown() override {
    ClearCRF(&model_);
    ClearMyVectorAddr(&tokens_);
    VECTOR_Finalize(&labels_);
  }
  // Loads over whatever the model held before without clearing it here, so LoadCRF itself has to
  // drop the old contents, also when it refuses the new file.
  int Load(const std::vector<uint8_t>& bytes) {
    const std::string path = dir_.file("model.pb");
    kq::testing::WriteFile(path, bytes);
    return LoadCRF(&model_, path.c_str());
  }
  // One token per entry, each with the given feature strings (32-byte elements).
  void SetTokens(const std::vector<std::vector<std::string>>& tokens) {
    ClearMyVectorAddr(&tokens_);
    for (const auto& features : tokens) {
      // tokens_ is handed the vector's address, so the vector has to outlive this loop; a local
      // one would be gone at the next turn.
      MyVector* v = static_cast<MyVector*>(malloc(sizeof(MyVector)));
      VECTOR_Initialize(v, 32);
      for (const std::string& f : features) {
        // The zeroed buffer with at most 31 bytes copied keeps a zero in byte 31: longer features
        // are cut but stay terminated.
        char e[32] = {};
        strncpy(e, f.c_str(), 31);
        PushBackMyVector(v, e);
      }
      PushBackMyVectorAddr(&tokens_, v);
    }
  }
  std::string Labels() const {
    std::string s;
    for (int32_t i = 0; i < labels_.count; ++i)
      s += std::string(static_cast<char*>(GetValueMyVector(&labels_, i))) + " ";
    return s;
  }
  std::string Eval(const std::vector<std::vector<std::string>>& tokens) {
    SetTokens(tokens);
    EvalCRF(&model_, &tokens_, &labels_);
    return Labels();
  }
  kq::testing::TempDir dir_;
  CrfModel model_;
  MyVectorAddr tokens_;
  MyVector labels_;
};

TEST_F(CrfModelTest, LabelsComeOutInTokenOrderForEvenAndOddLengths) {
  ASSERT_EQ(Load(cf::Build(cf::SampleModel())), 0);
  EXPECT_EQ(model_.nLabels, 3u);
  EXPECT_EQ(model_.nDefaultLabel, 2);
  EXPECT_EQ(Eval({{"w=a"}}), "B ");
  EXPECT_EQ(Eval({{"w=b"}}), "I ");
  EXPECT_EQ(Eval({{"w=a"}, {"w=b"}, {"w=a"}, {"w=b"}}), "B I B I ");
  EXPECT_EQ(Eval({{"w=a"}, {"w=b"}, {"unknown", "w=a"}}), "B I B ");
}

// Weight of one label sequence, straight from the model's definition.
double SequenceWeight(const cf::Model& m, const std::vector<std::vector<std::string>>& tokens,
                      const std::vector<int>& y, int d) {
  // Finds the weight list of a feature by name. Null means the model does not have the feature,
  // which then adds nothing to the sum.
  auto list = [&](const std::string& name) -> const std::vector<std::pair<int, float>>* {
    for (size_t f = 0; f < m.features.size(); ++f)
      if (m.features[f] == name) return &m.lists[f];
    return nullptr;
  };
  double w = 1.0;
  // The default label d stands in front of the first token, so that token can get a transition
  // weight as well.
  int prev = d;
  for (size_t t = 0; t < tokens.size(); ++t) {
    double sum = 0;
    for (const std::string& f : tokens[t])
      if (const auto* l = list(f))
        for (const auto& [j, wt] : *l)
          if (j == y[t]) sum += wt;
    if (const auto* e = list(cf::Edge(m.labels[size_t(prev)])))
      for (const auto& [j, wt] : *e)
        if (j == y[t]) sum += wt;
    // The exponentials multiply along the sequence: two tokens with sums 1 and 2 give e^1 * e^2 =
    // e^3.
    w *= std::exp(sum);
    prev = y[t];
  }
  return w;
}

// Checks the search against brute force: all 3^3 = 27 label sequences for the three tokens are
// weighed, and the score must be the largest weight divided by the sum of them all.
TEST_F(CrfModelTest, TheScoreIsTheProbabilityOfTheBestSequence) {
  const cf::Model m = cf::SampleModel();
  ASSERT_EQ(Load(cf::Build(m)), 0);
  const std::vector<std::vector<std::string>> tokens = {{"w=a"}, {"w=a", "w=b"}, {"w=b"}};
  SetTokens(tokens);
  const float score = EvalCRF(&model_, &tokens_, &labels_);
  double total = 0, best = 0;
  std::vector<int> bestY;
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b)
      for (int c = 0; c < 3; ++c) {
        const double w = SequenceWeight(m, tokens, {a, b, c}, 2);
        total += w;
        // Exponentials are above 0, so the first sequence sets bestY. On a tie the earlier
        // sequence stays, the one with the lower ids.
        if (w > best) {
          best = w;
          bestY = {a, b, c};
        }
      }
  EXPECT_NEAR(score, best / total, 1e-5);
  std::string expect;
  for (int y : bestY) expect += m.labels[size_t(y)] + " ";
  EXPECT_EQ(Labels(), expect);
}

TEST_F(CrfModelTest, AMissingDefaultLabelIsAddedAfterTheFileLabels) {
  cf::Model m;
  m.labels = {"sp0", "sp1"};
  // The file names no O, so the loader has to append it as id 2. The one transition, sp0 to sp0,
  // weighs 0.5.
  m.features = {"f", cf::Edge("sp0")};
  m.lists = {{{1, 1.0f}}, {{0, 0.5f}}};
  ASSERT_EQ(Load(cf::Build(m)), 0);
  EXPECT_EQ(model_.nLabels, 3u);
  EXPECT_EQ(model_.nDefaultLabel, 2);
  EXPECT_STREQ(static_cast<char*>(GetValueMyVector(&model_.labelNames, 2)), "O");
  EXPECT_EQ(SearchMyMap(&model_.labelMap, "O"), 2);
  // "sp1" and "O" have no edge feature and so no transition weights.
  EXPECT_EQ(*static_cast<int32_t*>(GetValueMyVector(&model_.edgeFeatures, 1)), -1);
  // Taking sp1 twice sums to 2, against 0.5 for sp0 sp0 and 1 for sp0 sp1.
  EXPECT_EQ(Eval({{"f"}, {"f"}}), "sp1 sp1 ");
}

TEST_F(CrfModelTest, EqualCandidatesKeepTheLowerLabelId) {
  cf::Model m;
  m.labels = {"x", "y", "O"};
  m.features = {"f"};
  // Each label sums to 0 and so weighs e^0 = 1. All sequences tie, and the order of the ids alone
  // decides.
  m.lists = {{{0, 0.0f}, {1, 0.0f}, {2, 0.0f}}};
  ASSERT_EQ(Load(cf::Build(m)), 0);
  EXPECT_EQ(Eval({{"f"}}), "x ");
  EXPECT_EQ(Eval({{"f"}, {"f"}, {"f"}}), "x x x ");
}

TEST_F(CrfModelTest, WithUnitWeightsBothSearchesAgreeAndTheFactorSteersLabelOne) {
  ASSERT_EQ(Load(cf::Build(cf::SampleModel())), 0);
  const float ones[3] = {1.0f, 1.0f, 1.0f};
  for (const char* f : {"w=a", "w=b", "none"}) {
    SetTokens({{f}});
    const float plain = EvalCRF(&model_, &tokens_, &labels_);
    const std::string plainLabels = Labels();
    const float weighted = EvalCRFPB(&model_, &tokens_, &labels_, ones, 1.0f);
    EXPECT_EQ(Labels(), plainLabels) << f;
    EXPECT_FLOAT_EQ(weighted, plain) << f;
  }
  // Two tokens: the weight of the first token's label scales every candidate through it.
  SetTokens({{"w=b"}, {"w=b"}});
  EvalCRFPB(&model_, &tokens_, &labels_, ones, 1.0f);
  EXPECT_EQ(Labels(), "I I ");
  EvalCRFPB(&model_, &tokens_, &labels_, ones, 1e-6f);
  EXPECT_NE(Labels().substr(0, 2), "I ");
}

TEST_F(CrfModelTest, NamesDifferingAfterFifteenBytesAreDistinctFeatures) {
  cf::Model m;
  m.labels = {"B", "I", "O"};
  // The names share their first 25 bytes and fit in the 31 that SetTokens copies, so the lookup
  // has to compare beyond byte 25 to tell them apart.
  m.features = {"syllable_count=0123456789A", "syllable_count=0123456789B"};
  m.lists = {{{0, 3.0f}}, {{1, 3.0f}}};
  ASSERT_EQ(Load(cf::Build(m)), 0);
  EXPECT_EQ(Eval({{"syllable_count=0123456789A"}}), "B ");
  EXPECT_EQ(Eval({{"syllable_count=0123456789B"}}), "I ");
}

TEST_F(CrfModelTest, DamagedFilesAreRefusedAndLeaveTheModelEmpty) {
  const cf::Model m = cf::SampleModel();
  struct Case {
    cf::Corruption c;
    const char* why;
  } cases[] = {
      {cf::Corruption::kHeader, "header"},
      {cf::Corruption::kNoLists, "no lists"},
      {cf::Corruption::kListCount, "list count"},
      {cf::Corruption::kEmptyName, "empty name"},
      {cf::Corruption::kLongName, "32-byte name"},
      {cf::Corruption::kLabelId, "label id"},
      {cf::Corruption::kWeightCount, "weights"},
      {cf::Corruption::kTruncated, "truncated"},
      {cf::Corruption::kFeatureCount, "feature count"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Load(cf::BuildCorrupt(m, c.c)), -1) << c.why;
    EXPECT_EQ(model_.nLabels, 0u) << c.why;
    // An empty model labels nothing, so labels_ has to come back empty rather than with one entry
    // for the token.
    EXPECT_EQ(Eval({{"w=a"}}), "") << c.why;
  }
  EXPECT_EQ(LoadCRF(&model_, dir_.file("missing.pb").c_str()), -1);
  // A good file loads after the refused ones.
  EXPECT_EQ(Load(cf::Build(m)), 0);
  EXPECT_EQ(Eval({{"w=a"}}), "B ");
}

TEST_F(CrfModelTest, EveryFlippedByteIsLoadedSafelyOrRefused) {
  const std::vector<uint8_t> good = cf::Build(cf::SampleModel());
  // Leaves room for the label limit plus an added O: a flip in the name O, for instance, can make
  // the loader append a fourth label. Entries past the third are 0.
  const float weights[CRF_MAX_LABELS + 1] = {1.0f, 1.0f, 1.0f};
  for (size_t at = 0; at < good.size(); ++at) {
    for (uint8_t mask : {uint8_t(0x01), uint8_t(0x80)}) {
      std::vector<uint8_t> b = good;
      b[at] ^= mask;
      const int r = Load(b);
      EXPECT_TRUE(r == 0 || r == -1) << at;
      SetTokens({{"w=a"}, {"w=b"}});
      EvalCRF(&model_, &tokens_, &labels_);
      EvalCRFPB(&model_, &tokens_, &labels_, weights, 0.5f);
      // A loaded model gives one label per token, a refused one none. The count is that of the
      // EvalCRFPB call, the last to write labels_.
      EXPECT_EQ(labels_.count, r == 0 ? 2 : 0) << at;
    }
  }
}

}  // namespace
