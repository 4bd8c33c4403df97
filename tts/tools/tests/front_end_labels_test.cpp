// The Spanish, Korean and Mandarin front ends write the very labels recorded in
// front_end_labels.txt for the benchmark sentences and for sentences with numbers, symbols, Latin
// words and questions: one line per sentence with its language, label count, a 64-bit FNV-1a
// digest of its labels (each followed by a newline) and the sentence. The voices the build writes
// are loaded through the engine, which sets up the module as it would for speech; each sentence
// then goes through the module's Process as the engine's splitter hands it over. A sentence whose
// labels differ fails with its labels and the line that would record them.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "arbiter.h"
#include "chinese_voice.h"
#include "front_end_sentences.h"
#include "korean_voice.h"
#include "kq/testing.h"
#include "label_queue.h"
#include "linguistic_analysis.h"
#include "spanish_voice.h"
#include "znt_engine.h"

namespace {

// Sentences the benchmarks do not speak, for the paths their plain text leaves alone.
const char* const kSpanishMore[] = {
    "El 3 de mayo de 2024 pagué 1.250,50 euros por 25 kg de café.",
    "¡Qué día tan bonito hace hoy!",
    "¿Vienes conmigo o te quedas en casa?",
    "La Sra. García llegó a las 10:30 con el Dr. Pérez.",
    "Si vienes mañana, te lo explico; si no, otro día: el lunes.",
    "Y ahora, ¿qué hacemos con los 3.000 libros de la biblioteca municipal?",
    "Un hombre y una mujer caminaban juntos por la orilla del mar mientras el sol se escondía "
    "lentamente detrás de las montañas y los pescadores volvían a casa con sus redes llenas.",
    "Llámame al 912 345 678 o escribe a la CNN.",
    // Longer than one utterance: analysed in pieces cut at spaces.
    "Según la O.N.U., el 15% de los 2.500 vecinos de Villa-Real pagó $3 millones entre 2023-2024, "
    "mientras que en Puerto-Nuevo los 1.200 pescadores, que salen cada mañana a las 6:45 con sus "
    "barcas pequeñas, cobraron 21,50usd por cada caja de sardinas y anchoas frescas del día, y "
    "nadie supo explicar por qué el ayuntamiento cerró la lonja el 05/11/2010 sin avisar a nadie.",
    "¿Quién lo trae, tú o yo? Pedro y",
};

const char* const kKoreanMore[] = {
    "2024년 3월 15일에 회의가 있습니다.",
    "나는 어제 iPhone을 샀다.",
    "가격은 15% 올랐고 10:30에 발표했다.",
    "大韓民國의 수도는 서울이다.",
    "정말 어디 가세요?",
    "그는 \"안녕하세요\"라고 말했다!",
    "철수와 영희는 학교에서 돌아와 숙제를 하고 저녁을 먹은 뒤에 공원으로 산책을 나갔다.",
    "전화번호는 010-1234-5678입니다.",
};

const char* const kMandarinMore[] = {
    "价格是12.5元，比去年涨了50%。",
    "会议在2012年3月4日上午10:30开始。",
    "他说：“我们明天见！”",
    "你喜欢ABC还是Mr.Smith的课？",
    "这是第１２３４５号，约占3/4。",
    "北京、上海和广州都是大城市；深圳也是。",
    "我们在朝鲜民主主义人民共和国的边境附近看到了一条很长的河流和许多高大的树木以及成群的飞鸟。",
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

struct Recorded {
  size_t count = 0;
  std::string digest;
};

// front_end_labels.txt: "language<TAB>count<TAB>digest<TAB>sentence" per line.
std::map<std::pair<std::string, std::string>, Recorded> ReadRecorded() {
  std::map<std::pair<std::string, std::string>, Recorded> out;
  std::ifstream in(ZNT_FRONT_END_LABELS);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string lang, count, digest, sentence;
    if (!std::getline(fields, lang, '\t') || !std::getline(fields, count, '\t') ||
        !std::getline(fields, digest, '\t') || !std::getline(fields, sentence))
      continue;
    out[{lang, sentence}] = {size_t(std::stoul(count)), digest};
  }
  return out;
}

class FrontEndLabelsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new kq::testing::TempDir;
    setenv("TTSZNT_ROOT", root_->path().c_str(), 1);
    const std::string card = root_->path() + "/mnt/sdcard/ZNT";
    ASSERT_TRUE(znt::spanish_voice::CopyConvertedVoice(card));
    ASSERT_TRUE(korean::voice::CopyBuiltVoice(card));
    ASSERT_TRUE(zh::voice::CopyBuiltVoice(card));
    recorded_ = new std::map<std::pair<std::string, std::string>, Recorded>(ReadRecorded());
  }
  static void TearDownTestSuite() {
    ZNTFinalize();
    delete recorded_;
    delete root_;
  }

  // Loads the language's voice through the engine, then checks every sentence's labels.
  void Check(const char* lang, uint32_t code,
             LinguisticAnalysisAPIs* (*bind)(LinguisticAnalysisAPIs*),
             const std::vector<const char*>& sentences) {
    ZNTSet_Language(code, 0, ZNT_FOLDER_CARD);
    ASSERT_EQ(0, ZNTInitialize()) << lang;
    LinguisticAnalysisAPIs apis{};
    bind(&apis);
    for (const char* sentence : sentences) {
      std::vector<char> text(sentence, sentence + strlen(sentence) + 1);
      LABEL_Finalize();
      ASSERT_EQ(0, apis.Process(text.data(), int(text.size() - 1))) << sentence;
      std::vector<std::string> labels;
      for (const LabelNode* n = ARBITER_GetLabel()->pHead; n != nullptr; n = n->pNext)
        labels.emplace_back(n->pszLabel);
      apis.Clean();
      LABEL_Finalize();
      char digest[17];
      snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(Digest(labels)));
      const auto it = recorded_->find({lang, sentence});
      const bool same = it != recorded_->end() && it->second.count == labels.size() &&
                        it->second.digest == digest;
      if (!same) {
        std::string all;
        for (const std::string& l : labels) all += l + "\n";
        ADD_FAILURE() << (it == recorded_->end() ? "no recorded labels" : "labels differ")
                      << " for: " << sentence << "\n"
                      << all << "line: " << lang << "\t" << labels.size() << "\t" << digest << "\t"
                      << sentence;
      }
    }
  }

  static kq::testing::TempDir* root_;
  static std::map<std::pair<std::string, std::string>, Recorded>* recorded_;
};

kq::testing::TempDir* FrontEndLabelsTest::root_ = nullptr;
std::map<std::pair<std::string, std::string>, Recorded>* FrontEndLabelsTest::recorded_ = nullptr;

template <size_t N, size_t M>
std::vector<const char*> Join(const char* const (&a)[N], const char* const (&b)[M]) {
  std::vector<const char*> all(a, a + N);
  all.insert(all.end(), b, b + M);
  return all;
}

TEST_F(FrontEndLabelsTest, Spanish) {
  Check("es", ZNT_LANG_SPANISH, SPANISH_SetAPIs, Join(znt::bench::kSpanishSentences, kSpanishMore));
}

TEST_F(FrontEndLabelsTest, Korean) {
  Check("ko", ZNT_LANG_KOREAN, KOREAN_SetAPIs, Join(znt::bench::kKoreanSentences, kKoreanMore));
}

TEST_F(FrontEndLabelsTest, Mandarin) {
  Check("zh", ZNT_LANG_CHINESE, CHINESE_SetAPIs,
        Join(znt::bench::kMandarinSentences, kMandarinMore));
}

}  // namespace
