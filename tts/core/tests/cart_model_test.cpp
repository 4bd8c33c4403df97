// Letter-to-sound trees: loading, the walk, the output string and refused files.
#include "cart_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "cart_writer.h"
#include "kq/testing.h"

namespace {

namespace cw = znt::cartwriter;

// SetUp and TearDown give each test one model. Load does not reset it, so tests that load a series
// of files run the Finalize and Initialize pair themselves.
class CartModelTest : public ::testing::Test {
 protected:
  void SetUp() override { CART_Initialize(&model_); }
  void TearDown() override { CART_Finalize(&model_); }
  int Load(const std::vector<uint8_t>& bytes) {
    const std::string path = dir_.file("model.cart");
    kq::testing::WriteFile(path, bytes);
    return CART_Load(&model_, path.c_str());
  }
  // The buffer starts with a marker, so a call that writes nothing can be told from one that
  // writes an empty string. Status 0 is expected each time, also for a refused model.
  std::string Convert(const std::string& word) {
    char out[CART_OUTPUT_SIZE];
    strcpy(out, "untouched");
    EXPECT_EQ(CART_Process(&model_, word.c_str(), out), 0);
    return out;
  }
  kq::testing::TempDir dir_;
  CartModel model_;
};

TEST_F(CartModelTest, WordsBecomePhoneStrings) {
  ASSERT_EQ(Load(cw::Build(cw::SampleModel())), 0);
  EXPECT_EQ(model_.nBoundaryLetter, 5);
  EXPECT_EQ(model_.nBoundaryPhone, cw::PhoneCode(cw::SampleModel(), "~"));
  struct Case {
    const char* word;
    const char* phones;
    const char* why;
  } cases[] = {
      {"abx", "\tAH K S", "AH, the silent phone and K+S"},
      {"ab", "\tAH", "a silent last letter leaves no blank"},
      {"ba", "\tB AH", "the letter before b is the boundary"},
      {"ac", "\tAH S", "phone question: the last sounding phone is AH"},
      {"abc", "\tAH S", "the silent phone is skipped when looking back"},
      {"c", "\tK", "looking back from the first letter sees the boundary phone"},
      {"A?b", "\tAH", "upper case found through lower case; ? dropped, then b follows a"},
      {"a\xC3\xA9x", "\tAH K S", "an unknown two-byte character is dropped whole"},
      {"??", "", "nothing recognised: an empty string"},
      {"", "untouched", "an empty word leaves the buffer as it was"},
      {"~a", "\tAH", "the boundary key itself has no tree and is dropped"},
  };
  for (const Case& c : cases) EXPECT_EQ(Convert(c.word), c.phones) << c.why;
}

// The question looks at position 3. In the word "a" that lies outside, so the answer depends on
// whether the boundary key ~ is in the set: X if it is, Y if not. In "aaa" both sets must give X.
TEST_F(CartModelTest, PositionsOutsideTheWordSeeTheBoundaryLetter) {
  for (const char type : {'E', 'S'}) {
    for (const bool boundaryInSet : {true, false}) {
      cw::Model m;
      m.letters = {"a", "b"};
      m.phones = {"X", "Y"};
      m.questions = {
          {type, 3,
           boundaryInSet ? std::vector<std::string>{"a", "~"} : std::vector<std::string>{"a"}}};
      // A first field of -1 marks a leaf. Node 0 asks question 0, with node 1 for yes and node 2
      // for no; the root of b is leaf 2, so b gives Y unasked.
      m.nodes = {{0, 1, 2, ""}, {-1, 0, 0, "X"}, {-1, 0, 0, "Y"}};
      m.roots = {{"a", 0}, {"b", 2}};
      CART_Finalize(&model_);
      CART_Initialize(&model_);
      ASSERT_EQ(Load(cw::Build(m)), 0);
      EXPECT_EQ(Convert("a"), boundaryInSet ? "\tX" : "\tY")
          << type;  // two positions outside the word
      EXPECT_EQ(Convert("aaa"), "\tX X X") << type;
      // This word separates the two types: at each a the question holds for S and fails for E.
      EXPECT_EQ(Convert("aaab"), type == 'S' ? "\tX X X Y" : "\tY Y Y Y") << type;
    }
  }
}

TEST_F(CartModelTest, LongWordsAreCutAndTheOutputBounded) {
  ASSERT_EQ(Load(cw::Build(cw::SampleModel())), 0);
  // Of the 400 letters 127 are converted. With three characters each, the leading tab and 126
  // blanks between letters this makes 1 + 381 + 126 = 508.
  const std::string phones = Convert(std::string(400, 'x'));
  // 127 letters of K+S each: "K S" with a blank between letters.
  EXPECT_EQ(phones.size(), 1 + 127 * 4 - 1);
  EXPECT_LT(phones.size(), size_t(CART_OUTPUT_SIZE));
}

TEST_F(CartModelTest, ACycleInATreeEndsAfterTheNodeCount) {
  cw::Model m = cw::SampleModel();
  // Node 1 is its own child for both answers, so the walk cannot reach a leaf and has to stop by a
  // limit. b then adds no phone, and x is still converted.
  m.nodes[1] = {0, 1, 1, ""};  // b asks forever
  ASSERT_EQ(Load(cw::Build(m)), 0);
  EXPECT_EQ(Convert("bx"), "\tK S");
}

TEST_F(CartModelTest, DamagedFilesAreRefusedWithTheirCodes) {
  const std::vector<uint8_t> good = cw::Build(cw::SampleModel());
  // Ends the file `less` bytes before table t starts, so the table in front of t comes out short:
  // cutting at kPhones removes the last byte of the letters.
  auto cut = [&](cw::Table t, size_t less) {
    return std::vector<uint8_t>(good.begin(), good.begin() + long(cw::TableOffset(good, t) - less));
  };
  auto patch = [&](size_t at, uint8_t v) {
    std::vector<uint8_t> b = good;
    b.at(at) = v;
    return b;
  };
  const size_t records = cw::TableOffset(good, cw::Table::kRecords);
  const size_t roots = cw::TableOffset(good, cw::Table::kRoots);
  const size_t nodes = cw::TableOffset(good, cw::Table::kNodes);
  // The 16-byte header has little-endian counts: 0x80 in byte 7 sets the sign of the phone count,
  // and 1 in byte 13 raises the node count by 256. Node records take 8 bytes, so nodes + 8 + 2
  // lies in node 1.
  struct Case {
    std::vector<uint8_t> bytes;
    int code;
    const char* why;
  } cases[] = {
      {std::vector<uint8_t>(good.begin(), good.begin() + 15), CART_ERR_HEADER, "header short"},
      {patch(0, 255), CART_ERR_HEADER, "255 letters"},
      {patch(7, 0x80), CART_ERR_HEADER, "negative phone count"},
      {patch(13, 1), CART_ERR_NODES, "node count beyond the file"},
      {cut(cw::Table::kPhones, 1), CART_ERR_LETTERS, "letter table short"},
      {cut(cw::Table::kRecords, 1), CART_ERR_PHONES, "phone table short"},
      {cut(cw::Table::kRoots, 1), CART_ERR_RECORDS, "records short"},
      {cut(cw::Table::kNodes, 1), CART_ERR_ROOTS, "root index short"},
      {cut(cw::Table::kEnd, 1), CART_ERR_NODES, "node table one byte short"},
      {patch(records, 'Q'), CART_ERR_CONTENT, "question type Q"},
      {patch(roots, 9), CART_ERR_CONTENT, "root beyond the nodes"},
      {patch(nodes + 8 + 2, 8), CART_ERR_CONTENT, "yes child beyond the nodes"},
      {patch(nodes + 6, 0), CART_ERR_CONTENT, "leaf phone code 0"},
      {patch(nodes + 6, 9), CART_ERR_CONTENT, "leaf phone code beyond the table"},
      {patch(16 + 2, 'z'), CART_ERR_CONTENT, "unterminated letter key"},
  };
  for (const Case& c : cases) {
    CART_Finalize(&model_);
    CART_Initialize(&model_);
    EXPECT_EQ(Load(c.bytes), c.code) << c.why;
    char out[CART_OUTPUT_SIZE] = "kept";
    CART_Process(&model_, "abx", out);  // a refused model converts nothing
    EXPECT_STREQ(out, "kept") << c.why;
  }
  EXPECT_EQ(CART_Load(&model_, nullptr), CART_ERR_NO_PATH);
  EXPECT_EQ(CART_Load(&model_, dir_.file("missing.cart").c_str()), CART_ERR_OPEN);
}

TEST_F(CartModelTest, EveryFlippedByteIsLoadedSafelyOrRefused) {
  const std::vector<uint8_t> good = cw::Build(cw::SampleModel());
  // CART_ERR_NO_PATH and CART_ERR_OPEN are left out: Load writes the file first, so neither may
  // come back.
  const int known[] = {0,
                       CART_ERR_HEADER,
                       CART_ERR_LETTERS,
                       CART_ERR_PHONES,
                       CART_ERR_RECORDS,
                       CART_ERR_ROOTS,
                       CART_ERR_NODES,
                       CART_ERR_CONTENT};
  for (size_t at = 0; at < good.size(); ++at) {
    for (uint8_t mask : {uint8_t(0x01), uint8_t(0x80)}) {
      std::vector<uint8_t> b = good;
      b[at] ^= mask;
      CART_Finalize(&model_);
      CART_Initialize(&model_);
      const int r = Load(b);
      EXPECT_NE(std::find(std::begin(known), std::end(known), r), std::end(known)) << at;
      // Runs after refused loads as well. The strings are not compared, since a flip may leave a
      // loadable model that gives other phones.
      for (const char* word : {"abx", "cab", "xxxxxxxx", "A~c"})
        Convert(word);  // bounded, no fault
    }
  }
}

}  // namespace
