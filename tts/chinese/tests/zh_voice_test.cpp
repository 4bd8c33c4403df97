// The small Chinese voice's questions against the labels the module queues for a paragraph: every
// label names its phone through exactly one phone question, and every field question holds for
// some labels and not for others.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arbiter.h"
#include "chinese.h"
#include "chinese_voice.h"
#include "label_queue.h"
#include "linguistic_analysis.h"
#include "pstream.h"

namespace {

// The patterns of a question are alternatives: one match is enough.
bool Holds(const znt::voicewriter::QuestionSpec& q, const std::string& label) {
  for (const std::string& p : q.patterns)
    if (MODEL_PatternMatch(p.c_str(), label.c_str())) return true;
  return false;
}

// The language setting and the label queue are shared state, so the language is restored and the
// queue emptied around each sentence. Labels are copied into strings before the queue is cleared.
// If the module fails to start the list stays empty, which the caller's size check catches.
std::vector<std::string> ParagraphLabels() {
  const uint32_t saved = ARBITER_Get()->eLanguage;
  ARBITER_Get()->eLanguage = ZNT_LANG_CHINESE;
  LinguisticAnalysisAPIs apis{};
  CHINESE_SetAPIs(&apis);
  LABEL_Finalize();
  std::vector<std::string> labels;
  if (apis.Initialize() == 0) {
    for (const char* sentence : {"我们的朋友们今天很高兴，大家一起去公园玩儿。", "你好吗？ＯＫ"}) {
      std::string text = sentence;
      // Process gets a writable, terminated copy; the length passed leaves out the terminator.
      std::vector<char> buffer(text.begin(), text.end());
      buffer.push_back('\0');
      if (apis.Process(buffer.data(), int(text.size())) == 0)
        for (const LabelNode* n = ARBITER_GetLabel()->pHead; n; n = n->pNext)
          labels.push_back(n->pszLabel);
      apis.Clean();
      LABEL_Finalize();
    }
  }
  apis.Finalize();
  ARBITER_Get()->eLanguage = saved;
  return labels;
}

TEST(ChineseVoice, QuestionsMeetTheLabels) {
  const znt::voicewriter::VoiceSpec spec = zh::voice::ChineseVoiceSpec();
  const std::vector<std::string> labels = ParagraphLabels();
  ASSERT_GT(labels.size(), 40u);
  for (const std::string& label : labels) {
    // C-Final, C-Pause and the initials must split the phones without overlap or gap.
    int phoneQuestions = 0;
    for (const auto& q : spec.questions)
      if (q.name.rfind("C-", 0) == 0 && Holds(q, label)) ++phoneQuestions;
    EXPECT_EQ(phoneQuestions, 1) << label;
  }
  for (const auto& q : spec.questions) {
    // A single initial may be missing from so short a paragraph, so those questions are not
    // required to occur.
    if (q.name.rfind("C-", 0) == 0 && q.name != "C-Pause") continue;
    size_t held = 0;
    for (const std::string& label : labels) held += Holds(q, label);
    EXPECT_GT(held, 0u) << q.name;
    EXPECT_LT(held, labels.size()) << q.name;
  }
}

}  // namespace
