/*
 * Builds a phrase-break model, its weight text and one synthetic voice per label variant in
 * memory, and puts them on disk. PhraseBreakModel and VoiceSpec make the data; WriteLanguageFiles
 * and WriteVoice turn it into files, and WriteAll runs both, language files first because that
 * step creates the folder. CopyBuiltVoice builds nothing: it copies the same set of files from the
 * folder fixed at build time.
 */
#include "korean_voice.h"

#include <sys/stat.h>

#include <fstream>

#include "cart_writer.h"
#include "korean_writer.h"
#include "synthetic_voice.h"

namespace korean::voice {

namespace cw = znt::crfwriter;
namespace vw = znt::voicewriter;

namespace {

const char kBase[] = "znt_ko_KR";

// Tags of the morpheme analyses, and the weights their last tag gives sp0, sp1, sp2.
struct TagLean {
  const char* tag;
  float sp0, sp1, sp2;
};
const TagLean kTagLeans[] = {
    {"JK", 0, 1.0f, 0},    {"JX", 0, 1.0f, 0},    {"JKV", 0, 1.0f, 0}, {"JKG", 0.5f, 0, 0},
    {"EC", 0, 1.0f, 0.6f}, {"EF", 0, 0.3f, 1.5f}, {"ETN", 0, 0.5f, 0}, {"ETM", 0.5f, 0, 0},
    {"IC", 0, 0.5f, 0},    {"NN", 1.0f, 0, 0},    {"VV", 1.0f, 0, 0},  {"VX", 1.0f, 0, 0},
    {"MA", 1.0f, 0, 0},    {"MM", 1.0f, 0, 0},    {"SF", 0, 0, 1.0f},  {"SP", 0, 0, 1.0f},
    {"SS", 1.0f, 0, 0},    {"SL", 1.0f, 0, 0},    {"SN", 1.0f, 0, 0},  {"SW", 1.0f, 0, 0},
};

// First letters of the tags in kTagLeans; a tag with a new first letter needs it added here too,
// or the chains of initials miss it.
const char kInitials[] = "EIJMNVS";

// features and lists run in parallel: entry i of one belongs to entry i of the other. The numbers
// 0, 1, 2 index m.labels, so they follow the order PhraseBreakModel gives the labels.
void AddFeature(cw::Model& m, const std::string& name, float sp0, float sp1, float sp2) {
  m.features.push_back(name);
  m.lists.push_back({{0, sp0}, {1, sp1}, {2, sp2}});
}

bool MakeFolder(const std::string& folder) {
  // mkdir on each prefix, "a" then "a/b" for "a/b"; starting at 1 skips the empty prefix of an
  // absolute path. Results are ignored since a prefix may exist already; the stat below decides.
  for (size_t at = 1; at <= folder.size(); ++at)
    if (at == folder.size() || folder[at] == '/') ::mkdir(folder.substr(0, at).c_str(), 0755);
  struct stat st;
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  return korean::writer::WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

// Every name of a label position: the phones (bare and with the word-final marks), then the edge
// and pause names.
std::vector<std::string> PositionNames(const std::string& phone) {
  // Edge and pause names and "x" carry no word-final marks, so they stand alone; "aa" gives "aa",
  // "aa:" and "aa@".
  if (phone[0] == '#' || phone == "x") return {phone};
  return {phone, phone + ":", phone + "@"};
}

}  // namespace

// The order matters: the 30 consonants fill indices 0 to 29 and IsVowel takes whatever comes from
// index 30, "aa", as a vowel. A new consonant moves that border.
const std::vector<std::string>& Phones() {
  static const std::vector<std::string> phones = {
      "g",  "k",  "kq", "kk", "n",  "nn", "d",  "t",  "tq", "tt", "l",  "lx", "m",
      "mx", "b",  "p",  "pq", "pp", "s",  "ss", "nx", "zh", "z",  "zz", "ch", "kh",
      "th", "ph", "hi", "hh", "aa", "eh", "ja", "jh", "ax", "ey", "jx", "je", "ow",
      "wa", "wh", "we", "jo", "uw", "wx", "ui", "ju", "ww", "wi", "iy"};
  return phones;
}

bool IsVowel(const std::string& phone) {
  const std::vector<std::string>& p = Phones();
  for (size_t i = 30; i < p.size(); ++i)
    if (p[i] == phone) return true;
  return false;
}

cw::Model PhraseBreakModel() {
  cw::Model m;
  m.labels = {"sp0", "sp1", "sp2"};
  // Tag chains of one and two morphemes: the last tag leans.
  for (const TagLean& last : kTagLeans) {
    AddFeature(m, last.tag, last.sp0, last.sp1, last.sp2);
    for (const TagLean& first : kTagLeans)
      AddFeature(m, std::string(first.tag) + "-" + last.tag, last.sp0, last.sp1, last.sp2);
  }
  // Tag initials of up to four morphemes: a particle (J) or an ending (E) at the end leans to sp1.
  std::vector<std::string> chains = {""};
  // Each round appends each initial to the chains of the round before: 7, 49, 343, then 2401, 2800
  // features in all.
  for (int length = 1; length <= 4; ++length) {
    std::vector<std::string> longer;
    for (const std::string& c : chains)
      for (const char* i = kInitials; *i != '\0'; ++i) {
        const std::string chain = c.empty() ? std::string(1, *i) : c + "-" + *i;
        longer.push_back(chain);
        const char end = *i;
        // Only the last initial decides: "N-J" gives 0.5 to sp1, "J-N" gives 0.5 to sp0.
        if (end == 'J' || end == 'E')
          AddFeature(m, chain, 0, 0.5f, 0);
        else
          AddFeature(m, chain, 0.5f, 0, 0);
      }
    chains = longer;
  }
  return m;
}

std::string PhraseBreakWeightsText() {
  return "PBWeight\t1 1 0.8\n"
         "PBSyllCnt\t0 0.6\n"
         "PBSyllCnt\t4 1\n"
         "PBSyllCnt\t8 1.6\n"
         "PBSyllCnt\t14 2.5\n";
}

// The format word is the key by which VoiceSpec finds a variant's flags, so it must differ between
// rows; the name becomes part of the file names.
const std::vector<Variant>& Variants() {
  static const std::vector<Variant> variants = {
      {"f01", 0xEFCDAB89u, false, false},
      {"m01", 0xEFCDAB01u, true, false},
      {"m02", 0xEFCDAB02u, false, true},
      {"f02", 0xEFCDAB03u, true, false},
  };
  return variants;
}

// A format word that no variant has leaves both flags false, which gives the same questions as
// f01.
vw::VoiceSpec VoiceSpec(uint32_t formatWord) {
  // The sample voice's trees (vowel? pause? else consonant) with the synthetic voice's sounds of
  // "aa", "pau" and "n" in their leaves.
  vw::VoiceSpec spec =
      znt::synthetic::WithSpeakingLeaves(vw::SampleVoice(vw::Encoding::kHalfFloat));
  spec.formatWord = formatWord;
  bool sentenceType = false, typeSuffix = false;
  for (const Variant& v : Variants())
    if (v.formatWord == formatWord) {
      sentenceType = v.sentenceTypeField;
      typeSuffix = v.typeSuffixField;
    }
  // The sample trees ask questions 0 (vowel) and 1 (pause): the rest of the voice is consonants.
  vw::QuestionSpec vowel{"Is-Vowel", {}}, pause{"Is-Pause", {}}, pauseRight{"Next-Is-Pause", {}};
  for (const std::string& p : Phones())
    if (IsVowel(p))
      for (const std::string& n : PositionNames(p)) vowel.patterns.push_back("*-" + n + "+*");
  for (const char* p : {"#", "#e", "#s", "#l"})
    pause.patterns.push_back(std::string("*-") + p + "+*");
  for (const char* p : {"#e", "#s", "#l"})
    pauseRight.patterns.push_back(std::string("*+") + p + "=*");
  // The trees refer to questions by index, so vowel and pause must stay first. The list copies
  // them, so their patterns have to be complete here; the consonant question at index 3 is filled
  // afterwards in place.
  spec.questions = {vowel, pause, pauseRight, {"Is-Consonant", {}}};
  for (const std::string& p : Phones())
    if (!IsVowel(p))
      for (const std::string& n : PositionNames(p))
        spec.questions[3].patterns.push_back("*-" + n + "+*");

  // Every name in each of the five positions.
  std::vector<std::string> names = Phones();
  for (const char* p : {"#", "#e", "#s", "#l", "x"}) names.emplace_back(p);
  for (const std::string& p : names) {
    // The separators mark the position in a label that starts ll^l-c+r=rr/S:, so L-aa asks for
    // "*^aa-*", "*^aa:-*" and "*^aa@-*".
    vw::QuestionSpec ll{"LL-" + p, {}}, l{"L-" + p, {}}, c{"C-" + p, {}}, r{"R-" + p, {}},
        rr{"RR-" + p, {}};
    for (const std::string& n : PositionNames(p)) {
      ll.patterns.push_back(n + "^*");
      l.patterns.push_back("*^" + n + "-*");
      c.patterns.push_back("*-" + n + "+*");
      r.patterns.push_back("*+" + n + "=*");
      rr.patterns.push_back("*=" + n + "/S:*");
    }
    for (vw::QuestionSpec* q : {&ll, &l, &c, &r, &rr}) spec.questions.push_back(*q);
  }
  // Syllable and word positions.
  for (int n = 1; n <= 9; ++n) {
    // Separators on both sides of the digit keep 1 from matching 12; counts above 9 match none of
    // these.
    const std::string k = std::to_string(n);
    spec.questions.push_back({"Syl-Fwd==" + k, {"*/S:" + k + "@*"}});
    spec.questions.push_back({"Syl-Bwd==" + k, {"*@" + k + "_*"}});
    spec.questions.push_back({"Syl-InWord==" + k, {"*_" + k + "/U:*"}});
    spec.questions.push_back({"Word-Fwd==" + k, {"*/U:" + k + "_*"}});
    spec.questions.push_back({"Words-InSent==" + k, {"*_" + k + "|*"}});
  }
  spec.questions.push_back({"No-Position", {"*/S:x@x_x/U:x_x|x*"}});
  // The last-word flag and the sentence type, as the variant writes them.
  const std::string tail = sentenceType ? "/T:*" : typeSuffix ? "-*" : "";
  // Without a tail the pattern ends at the flag; where the variant writes a field after it, the
  // pattern must let that follow: "*|1", "*|1/T:*" or "*|1-*".
  spec.questions.push_back({"Last-Word", {"*|1" + tail}});
  spec.questions.push_back({"Other-Word", {"*|0" + tail}});
  if (sentenceType)
    for (int t = 0; t <= 4; ++t)
      spec.questions.push_back({"Sent-Type==" + std::to_string(t), {"*/T:" + std::to_string(t)}});
  // This variant's suffix is one below the type: type 0 asks for "*|?--1", type 4 for "*|?-3". The
  // ? stands for the flag character.
  if (typeSuffix)
    for (int t = 0; t <= 4; ++t)
      spec.questions.push_back(
          {"Sent-Type==" + std::to_string(t), {"*|?-" + std::to_string(t - 1)}});
  return spec;
}

bool WriteLanguageFiles(const std::string& folder) {
  if (!MakeFolder(folder)) return false;
  const std::string base = folder + "/" + kBase;
  return WriteBytes(base + ".pb", cw::Build(PhraseBreakModel())) &&
         korean::writer::WriteFile(base + ".pbi", PhraseBreakWeightsText()) &&
         WriteBytes(base + ".cart", znt::cartwriter::Build(korean::writer::EnglishLetterModel())) &&
         korean::writer::WriteFile(base + ".symbol", korean::writer::SampleSymbolText());
}

bool WriteVoice(const std::string& folder, const Variant& variant) {
  return vw::WriteVoiceSet(folder, std::string(kBase) + "_" + variant.name,
                           vw::BuildVoice(VoiceSpec(variant.formatWord)), 0);
}

bool WriteAll(const std::string& folder) {
  if (!WriteLanguageFiles(folder)) return false;
  for (const Variant& v : Variants())
    if (!WriteVoice(folder, v)) return false;
  return true;
}

std::string BuiltVoiceDir() { return ZNT_KOREAN_VOICE_DIR; }

bool CopyBuiltVoice(const std::string& folder) {
  if (!MakeFolder(folder)) return false;
  std::vector<std::string> names;
  for (const char* ext : {".pb", ".pbi", ".cart", ".symbol"})
    names.push_back(std::string(kBase) + ext);
  for (const Variant& v : Variants())
    for (const char* ext : {".qs", ".dt", ".am", ".cfg"})
      names.push_back(std::string(kBase) + "_" + v.name + ext);
  for (const std::string& name : names) {
    std::ifstream in(BuiltVoiceDir() + "/" + name, std::ios::binary);
    std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
    if (!in || !out) return false;
    out << in.rdbuf();
    // Flushed here so that a write error shows in the test below; the destructor would drop it.
    out.flush();
    if (!out) return false;
  }
  return true;
}

}  // namespace korean::voice
