/*
 * Describes the small Chinese voice, writes its files and copies a built set to another folder.
 * The spec starts from the sample voice and replaces its questions with ones derived from the
 * module's own reading names, so phones and questions stay in step. Writing adds the phrase-break
 * model and the cart file beside the voice set. The question patterns depend on the separators of
 * the module's labels, so a change to the label format has to be made here too.
 */
#include "chinese_voice.h"

#include <stdio.h>
#include <sys/stat.h>

#include <fstream>

#include <set>
#include <vector>

#include "arbiter.h"
#include "cart_writer.h"
#include "chinese_g2p.h"
#include "zh_pb_model.h"

namespace zh::voice {

namespace vw = znt::voicewriter;

namespace {

// The file is closed first, even after a short write, and a failing close counts as an error
// because buffered bytes may reach the disk only then.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

}  // namespace

vw::VoiceSpec ChineseVoiceSpec() {
  // Initials and finals as the labels print them: names cut after two characters, so a reading
  // name "uob1" gives the initial "u" and the final "ob"; "r1" to "r5" stay whole.
  std::set<std::string> initials, finals;
  for (unsigned id = 1; id <= 1618; ++id) {
    std::string stem = CHINESE_GetPszPhoneme(id);
    stem.pop_back();  // the tone digit
    // Three letters are an initial and a two-letter final, two letters a final alone. The sets
    // drop the many repeats across tones and syllables.
    if (stem.size() == 3) {
      initials.insert(stem.substr(0, 1));
      finals.insert(stem.substr(1));
    } else if (stem.size() == 2) {
      finals.insert(stem);
    }
  }
  // "r1" without its digit is a single letter, which neither branch above takes, so these five are
  // added by hand.
  for (char t = '1'; t <= '5'; ++t) finals.insert(std::string("r") + t);

  vw::VoiceSpec spec = vw::SampleVoice(vw::Encoding::kHalfFloat);
  // The sample trees ask question 0 (here: a final) and then question 1 (a pause).
  vw::QuestionSpec final{"C-Final", {}};
  for (const std::string& f : finals) final.patterns.push_back("*-" + f + "+*");
  // The assignment drops the sample voice's questions and fixes the first two places; further
  // questions must be appended after them.
  spec.questions = {final, {"C-Pause", {"*-sp+*", "*-pa+*"}}};
  // In a label the previous phone stands between ^ and -, the current one between - and +, and the
  // next between + and =.
  spec.questions.push_back({"L-Pause", {"*^sp-*", "*^pa-*"}});
  spec.questions.push_back({"R-Pause", {"*+sp=*", "*+pa=*"}});
  spec.questions.push_back({"L-None", {"*^x-*"}});
  spec.questions.push_back({"R-None", {"*+x=*"}});
  for (const std::string& i : initials) spec.questions.push_back({"C-" + i, {"*-" + i + "+*"}});
  for (char t = '1'; t <= '5'; ++t)
    spec.questions.push_back({std::string("Tone-") + t, {std::string("*/") + t + "_*"}});
  spec.questions.push_back({"Tone-None", {"*/x_*"}});
  // A label with "/S:1@1_" answers yes to both this and the next question.
  spec.questions.push_back({"Syl-First-In-Word", {"*/S:1@*"}});
  spec.questions.push_back({"Syl-Last-In-Word", {"*@1_*"}});
  spec.questions.push_back({"Syl-Unknown", {"*/S:x@*"}});
  spec.questions.push_back({"Word-First-In-Phrase", {"*/U:1=*"}});
  spec.questions.push_back({"Word-Last-In-Phrase", {"*=1_*"}});
  spec.questions.push_back({"Word-Unknown", {"*/U:x=*"}});
  // Without a closing star the pattern must reach the end of the label, so this field has to stay
  // last.
  spec.questions.push_back({"Sentence-Last-Word", {"*/T:1"}});
  spec.questions.push_back({"Sentence-Not-Last-Word", {"*/T:0"}});
  return spec;
}

// Stops at the first failure and leaves the files already written in place.
bool WriteChineseVoice(const std::string& folder, const std::string& base) {
  return vw::WriteVoiceSet(folder, base, vw::BuildVoice(ChineseVoiceSpec()), ZNT_LANG_CHINESE) &&
         WriteBytes(folder + "/znt_zh_CN.pb", znt::crfwriter::Build(zh::pbmodel::Default())) &&
         WriteBytes(folder + "/znt_zh_CN.cart",
                    znt::cartwriter::Build(znt::cartwriter::SampleModel()));
}

std::string BuiltVoiceDir() { return ZNT_CHINESE_VOICE_DIR; }

bool CopyBuiltVoice(const std::string& folder) {
  // Creates each parent in turn: "a/b" makes "a", then "a/b". Results are ignored since a folder
  // may already exist; one that could not be made shows up when the output file fails to open.
  for (size_t at = 1; at <= folder.size(); ++at)
    if (at == folder.size() || folder[at] == '/') ::mkdir(folder.substr(0, at).c_str(), 0755);
  for (const char* name : {"znt_zh_CN_f01.qs", "znt_zh_CN_f01.dt", "znt_zh_CN_f01.am",
                           "znt_zh_CN_f01.cfg", "znt_zh_CN.pb", "znt_zh_CN.cart"}) {
    std::ifstream in(BuiltVoiceDir() + "/" + name, std::ios::binary);
    std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
    if (!in || !out) return false;
    // Inserting an empty buffer sets the fail bit, so an empty source file also makes the copy
    // return false.
    out << in.rdbuf();
    // Flushing brings a write error to light before the check below.
    out.flush();
    if (!out) return false;
  }
  return true;
}

}  // namespace zh::voice
