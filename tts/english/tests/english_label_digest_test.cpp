// The English module writes the very labels recorded below: for each sentence its label count
// and a 64-bit FNV-1a digest of its labels (each followed by a newline). The sentences cover the
// benchmark paragraph, function words of every part of speech, questions, numbers and symbols,
// phrases longer than the feature counts' cap and a sentence long enough to be analysed in pieces.
// A sentence whose labels differ fails with its labels and the entry that would record them.
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "arbiter.h"
#include "label_capture.h"
#include "usenglish.h"

namespace {

struct Recorded {
  const char* sentence;
  size_t count;
  const char* digest;
};

const Recorded kRecorded[] = {
    {"The old lighthouse stood at the edge of the harbour for nearly two hundred years, and every "
     "night its keeper climbed the narrow stairs to light the lamp.",
     98, "c6480ad76698bb7e"},
    {"Ships from distant ports relied on its steady beam to find the channel between the rocks, "
     "especially when fog rolled in from the sea.",
     93, "121ddd39b4023c01"},
    {"In nineteen twelve the town replaced the oil lamp with an electric light, but the keeper "
     "still walked up the stairs each evening, out of habit and affection for the old tower.",
     116, "d19874e168bf16c0"},
    {"Dr. Smith paid $12.50 for 3 tickets on Jan. 5th, 2024 at 7:45 p.m.", 91, "74ef91b1f02f108d"},
    {"Will the next train to Baker Street leave at half past nine?", 42, "5d0f4675d573a8d0"},
    {"Could you and she have been there when they would not go, or should we wait until his "
     "brother's friends who must know which way it is have come with her?",
     93, "12890d62c22343b5"},
    {"A quiet unremarkable extraordinarily complicated international organisation "
     "systematically reconsidered the unsustainable administrative responsibilities "
     "of the municipality yesterday afternoon.",
     163, "1266343acc0bf1cb"},
    {"Caf\xc3\xa9 na\xc3\xafve r\xc3\xa9sum\xc3\xa9 at 100% \xe2\x80\x94 really?", 37,
     "f4970a5b3192c975"},
    {"When the rain stopped the children ran outside to play in the puddles and the dogs barked "
     "at the birds while their parents sat on the porch drinking tea and talking about the long "
     "winter that had finally come to an end after so many grey and cold months in the valley "
     "where the river runs slowly past the mill and the old stone bridge that the villagers "
     "built many years ago before the railway came and changed everything for ever.",
     287, "874be6bb94720562"},
};

// 64-bit FNV-1a over the labels, each followed by a newline.
uint64_t Digest(const std::vector<std::string>& labels) {
  uint64_t h = 1469598103934665603ull;
  for (const std::string& l : labels) {
    for (unsigned char c : l) h = (h ^ c) * 1099511628211ull;
    h = (h ^ '\n') * 1099511628211ull;
  }
  return h;
}

TEST(EnglishLabelDigest, LabelsAreTheRecordedOnes) {
  ARBITER_Get()->eLanguage = ZNT_LANG_US_ENGLISH;
  ASSERT_EQ(0, usenglish::Initialize());
  for (const Recorded& r : kRecorded) {
    const std::string sentence = r.sentence;
    std::vector<char> text(sentence.begin(), sentence.end());
    text.push_back('\0');
    LABEL_Finalize();
    ASSERT_EQ(0, usenglish::Process(text.data(), int(sentence.size()))) << sentence;
    const std::vector<std::string> labels = znt::testing::TakeLabels();
    usenglish::Clean();
    char digest[17];
    snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(Digest(labels)));
    if (labels.size() != r.count || std::string(digest) != r.digest) {
      std::string all;
      for (const std::string& l : labels) all += l + "\n";
      ADD_FAILURE() << "labels differ for: " << sentence << "\n"
                    << all << "entry: " << labels.size() << ", \"" << digest << "\"";
    }
  }
  usenglish::Finalize();
}

}  // namespace
