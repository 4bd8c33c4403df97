// Korean pronunciation: letters of the sentence tagged with their morpheme tags, rewritten by
// the context rules, cut back into words, put in canonical form and named as phones.
#include <string.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "korean_g2p_internal.h"

namespace korean {

namespace {

constexpr const char* kRuleTagNames[] = {
    "*",     "EC",    "EF",       "ETM",      "ETN", "ETN+JK", "MA",    "MM",     "NN",
    "NN+JK", "NN+JX", "NN+VX+EC", "NN+VX+EF", "JK",  "JKG",    "JX",    "S",      "SW",
    "VV",    "VV+EC", "VV+ETM",   "VV+ETN",   "VX",  "VX+EC",  "VX+EF", "VX+ETM", "VV+EF"};
constexpr int kKeyLetters[kRuleTableCount] = {1, 1, 2, 3, 4, 2, 3, 4, 5, 2};

// A hasher of this file's own, so that the map below is not a standard instantiation the library
// would export.
struct TagHash {
  size_t operator()(std::string_view tag) const noexcept {
    return std::hash<std::string_view>{}(tag);
  }
};

// Code of a rule tag (its place in kRuleTagNames plus one), 0 for a tag the rules do not know.
int RuleTagCode(std::string_view tag) {
  static const std::unordered_map<std::string_view, int, TagHash> codes = [] {
    std::unordered_map<std::string_view, int, TagHash> m;
    for (size_t k = 0; k < sizeof kRuleTagNames / sizeof kRuleTagNames[0]; ++k)
      m.emplace(kRuleTagNames[k], int(k) + 1);
    return m;
  }();
  const auto it = codes.find(tag);
  return it != codes.end() ? it->second : 0;
}

// One rule lookup: window letters (list letter first) and their tag codes.
struct Hit {
  const char* out = nullptr;
  int action = 0;
  bool found() const { return out != nullptr && action != 0; }
};

Hit Lookup(const RuleSet& rules, int table, const char* win, const int* codes) {
  Hit hit;
  const int key = LetterIndex(win[0]);
  if (key < 0) return hit;
  const uint8_t* e = rules.lists[table][key];
  if (e == nullptr) return hit;
  const int n = kKeyLetters[table];
  const int size = 2 * n + 6;
  for (; e[0] != 0; e += size) {
    bool match = true;
    for (int k = 0; k < n && match; ++k) match = e[1 + 2 * k] == uint8_t(win[k + 1]);
    if (!match) continue;
    if (e[0] != 1) {
      match = e[0] == codes[0];
      for (int k = 0; k < n && match; ++k) match = e[2 + 2 * k] == codes[k + 1];
      if (!match) continue;
    }
    const int id = e[2 * n + 2] | e[2 * n + 3] << 8;
    hit.out = id < rules.outputCount ? rules.outputs[id] : "";
    hit.action = e[2 * n + 4];
    return hit;
  }
  return hit;
}

struct Out {
  char* buf;
  int cap;
  int n = 0;
  bool overflow = false;
  void Add(std::string_view s) {
    if (overflow || n + int(s.size()) >= cap) {
      overflow = true;
      return;
    }
    memcpy(buf + n, s.data(), s.size());
    n += int(s.size());
  }
  void Add(char c) { Add(std::string_view(&c, 1)); }
};

}  // namespace

std::vector<std::string_view> SplitBlanks(std::string_view s) {
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    if (i >= s.size()) break;
    size_t j = i;
    while (j < s.size() && s[j] != ' ') ++j;
    parts.push_back(s.substr(i, j - i));
    i = j;
  }
  return parts;
}

const RuleSet& BuiltInRules() {
  static const RuleSet rules{kRuleLists, kRuleOutputs, kRuleOutputCount};
  return rules;
}

int ApplyRules(const RuleSet& rules, const char* tagList, const char* letters, char* outBuf,
               int outSize) {
  if (outBuf == nullptr || outSize <= 0) return -1;
  const std::string_view L(letters != nullptr ? letters : "");
  std::vector<int> codes;
  codes.reserve(L.size());
  for (std::string_view tag : SplitBlanks(tagList != nullptr ? tagList : "")) {
    if (codes.size() >= L.size()) break;
    codes.push_back(RuleTagCode(tag));
  }
  return ApplyRules(rules, codes.data(), codes.size(), letters, outBuf, outSize);
}

namespace {

// Where the walk over a word's letters stands.
enum class Spot {
  kTextStart,     // before the first word
  kWordStart,     // after a word's end, before the next word
  kFirstInitial,  // the first word's initial consonant read
  kInitial,       // a later word's initial consonant read
  kVowel,         // a syllable's vowel read (the syllable open)
  kFinal,         // a consonant after the vowel: a final, or the next syllable's initial
  kCluster,       // two consonants after the vowel
  kFinalBlank,    // a final followed by a blank
  kAcrossBlank,   // the consonant after that blank (a word joined to the last)
};

// The rule walk over one letter string: each letter moves it on and writes what is settled.
class RuleWalk {
 public:
  RuleWalk(const RuleSet& rules, const int* codes, size_t codeCount, std::string_view letters,
           Out& out)
      : rules_(rules), codes_(codes), codeCount_(codeCount), L_(letters), out_(out) {}

  void Step(int i) {
    const char c = L_[size_t(i)];
    switch (spot_) {
      case Spot::kTextStart:
      case Spot::kWordStart:
        return WordStart(i, c);
      case Spot::kFirstInitial:
      case Spot::kInitial:
        return Initial(i, c);
      case Spot::kVowel:
        return Vowel(i, c);
      case Spot::kFinal:
        return Final(i, c);
      case Spot::kCluster:
        return Cluster(i, c);
      case Spot::kFinalBlank:
        return FinalBlank(i, c);
      case Spot::kAcrossBlank:
        return AcrossBlank(i, c);
    }
  }

  // Letters still open at the end: a final is neutralised; a lone consonant or a cluster
  // without vowel is kept, so no word loses its letters.
  void Finish() {
    switch (spot_) {
      case Spot::kFinal:
        out_.Add(NeutralFinal(At(fin_)));
        break;
      case Spot::kFirstInitial:
      case Spot::kInitial:
        out_.Add(At(ini_));
        break;
      case Spot::kCluster:
        out_.Add(NeutralFinal(At(fin_)));
        out_.Add(At(c2_));
        break;
      case Spot::kFinalBlank:
        out_.Add(NeutralFinal(At(fin_)));
        out_.Add(' ');
        break;
      default:
        break;
    }
  }

 private:
  char At(int i) const { return i >= 0 && i < int(L_.size()) ? L_[size_t(i)] : '\0'; }
  // A letter past the tags has code 0.
  int Code(int i) const {
    return i >= 0 && i < int(L_.size()) && size_t(i) < codeCount_ ? codes_[i] : 0;
  }
  // C' of R4 and K5: the letter after the vowel at v when it closes that syllable.
  int ClosingFinal(int v) const {
    const char c = At(v + 1);
    if (!IsConsonantLetter(c)) return -1;
    const char d = At(v + 2);
    return d == '\0' || d == ' ' || IsConsonantLetter(d) ? v + 1 : -1;
  }
  Hit Look(int table, std::initializer_list<int> idx) const {
    char win[6] = {};
    int tc[6] = {};
    int k = 0;
    for (int i : idx) {
      if (i < 0) return Hit{};
      win[k] = At(i);
      tc[k++] = Code(i);
    }
    return Lookup(rules_, table, win, tc);
  }
  void OpenSyllable(int initial, int vowel) {
    ini_ = initial;
    vow_ = vowel;
    spot_ = Spot::kVowel;
  }

  void WordStart(int i, char c) {
    if (IsConsonantLetter(c)) {
      ini_ = i;
      spot_ = spot_ == Spot::kTextStart ? Spot::kFirstInitial : Spot::kInitial;
    } else if (c == ' ') {
      out_.Add(' ');  // an empty word keeps its place
    }
  }

  void Initial(int i, char c) {
    if (c == ' ') {  // a lone consonant stays a word of its own
      out_.Add(At(ini_));
      out_.Add(' ');
      spot_ = Spot::kWordStart;
    } else if (IsVowelLetter(c)) {
      const Hit h = Look(kO1, {ini_, i});
      const bool apply =
          spot_ == Spot::kFirstInitial ? h.out != nullptr && h.action == 100 : h.found();
      if (apply) {
        out_.Add(h.out);
      } else {
        out_.Add(At(ini_));
        out_.Add(c);
      }
      OpenSyllable(ini_, i);
    }
  }

  void Vowel(int i, char c) {
    if (c == ' ') {
      out_.Add(' ');
      spot_ = Spot::kWordStart;
    } else if (IsConsonantLetter(c)) {
      fin_ = i;
      spot_ = Spot::kFinal;
    }
  }

  void Final(int i, char c) {
    if (c == ' ') {
      blank_ = i;
      spot_ = Spot::kFinalBlank;
    } else if (IsConsonantLetter(c)) {
      k1_ = Look(kK1, {fin_, i});
      if (k1_.out == nullptr) k1_ = Hit{"", 0};
      c2_ = i;
      spot_ = Spot::kCluster;
    } else if (IsVowelLetter(c)) {
      FinalThenVowel(i, c);
      OpenSyllable(fin_, i);
    }
  }

  // A final followed directly by a vowel: O1, then R2 to R4.
  void FinalThenVowel(int i, char c) {
    const int cp = ClosingFinal(i);
    const Hit o1 = Look(kO1, {fin_, i});
    if (!o1.found()) {
      out_.Add(At(fin_));
      out_.Add(c);
      return;
    }
    if (o1.action == 100) return out_.Add(o1.out);
    std::string_view result = o1.out;
    const Hit r2 = Look(kR2, {vow_, fin_, i});
    if (r2.found() && r2.action == 100) {
      result = r2.out;
    } else if (r2.found()) {
      result = r2.out;
      const Hit r3 = Look(kR3, {ini_, vow_, fin_, i});
      if (r3.found()) {
        result = r3.out;
        if (r3.action != 100 && cp >= 0) {
          const Hit r4 = Look(kR4, {ini_, vow_, fin_, i, cp});
          if (r4.found()) result = r4.out;
        }
      }
    }
    out_.Add(result);
  }

  void Cluster(int i, char c) {
    if (c == ' ') {
      out_.Add(NeutralFinal(At(fin_)));
      out_.Add(At(c2_));
      out_.Add(' ');
      spot_ = Spot::kWordStart;
    } else if (IsVowelLetter(c)) {
      ClusterThenVowel(i, c);
      OpenSyllable(c2_, i);
    }
  }

  // Two consonants followed by a vowel: K1 alone when it settles them, else K2 to K5.
  void ClusterThenVowel(int i, char c) {
    if (k1_.action == 100 && c != 't') {
      out_.Add(k1_.out);
      out_.Add(c);
      return;
    }
    const Hit h2 = Look(kK2, {fin_, c2_, i});
    if (!h2.found()) {
      out_.Add(k1_.out);
      out_.Add(c);
      return;
    }
    std::string_view result = h2.out;
    if (h2.action != 100) {
      const Hit h3 = Look(kK3, {vow_, fin_, c2_, i});
      if (h3.found()) {
        result = h3.out;
        if (h3.action != 100) {
          const Hit h4 = Look(kK4, {ini_, vow_, fin_, c2_, i});
          if (h4.found()) {
            result = h4.out;
            const int cp = ClosingFinal(i);
            if (h4.action != 100 && cp >= 0) {
              const Hit h5 = Look(kK5, {ini_, vow_, fin_, c2_, i, cp});
              if (h5.found()) result = h5.out;
            }
          }
        }
      }
    }
    out_.Add(result);
  }

  void FinalBlank(int i, char c) {
    if (c == ' ') {
      out_.Add(NeutralFinal(At(fin_)));
      out_.Add("  ");
      spot_ = Spot::kWordStart;
    } else if (IsConsonantLetter(c)) {
      const Hit w = Look(kW, {fin_, blank_, i});
      if (w.found()) {
        out_.Add(w.out);
      } else {
        out_.Add(NeutralFinal(At(fin_)));
        out_.Add(' ');
        out_.Add(c);
      }
      ini_ = i;
      spot_ = Spot::kAcrossBlank;
    }
  }

  void AcrossBlank(int i, char c) {
    if (IsVowelLetter(c)) {
      out_.Add(c);
      OpenSyllable(ini_, i);
    } else if (c == ' ') {
      out_.Add(' ');
      spot_ = Spot::kWordStart;
    }
  }

  const RuleSet& rules_;
  const int* codes_;
  size_t codeCount_;
  std::string_view L_;
  Out& out_;
  Spot spot_ = Spot::kTextStart;
  int ini_ = -1, vow_ = -1, fin_ = -1, c2_ = -1, blank_ = -1;
  Hit k1_;
};

}  // namespace

int ApplyRules(const RuleSet& rules, const int* codes, size_t codeCount, const char* letters,
               char* outBuf, int outSize) {
  if (outBuf == nullptr || outSize <= 0) return -1;
  const std::string_view L(letters != nullptr ? letters : "");
  Out out{outBuf, outSize};
  RuleWalk walk(rules, codes, codeCount, L, out);
  for (int i = 0; i < int(L.size()) && !out.overflow; ++i) walk.Step(i);
  walk.Finish();
  if (out.overflow) {
    outBuf[0] = '\0';
    return -1;
  }
  outBuf[out.n] = '\0';
  return out.n;
}

}  // namespace korean

namespace {

KoreanEojeol* Word(MyVector* sent, int k) {
  return static_cast<KoreanEojeol*>(GetValueMyVector(sent, k));
}

// Copies `s` into a fixed field, cut to fit; returns the bytes kept.
int CopyField(char* field, int size, std::string_view s) {
  const int n = int(s.size()) < size - 1 ? int(s.size()) : size - 1;
  memcpy(field, s.data(), size_t(n));
  field[n] = '\0';
  return n;
}

// A letter of a word and its tag (a view of a morpheme's tag in szMorphs, or a fixed tag) with
// the tag's rule code, found once per morpheme rather than once per letter.
struct TaggedLetter {
  char letter;  // 0 for a tab
  std::string_view tag;
  int code;
};

struct Morpheme {
  std::string_view form;  // EUC-KR, in szMorphs
  std::string_view tag;
};

constexpr std::string_view kUntagged = "?";

// The morphemes of szMorphs: form and tag, split at the last '/'.
void Morphemes(const char* morphs, std::vector<Morpheme>& out) {
  out.clear();
  const std::string_view s(morphs);
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    if (i >= s.size()) break;
    size_t j = s.find(' ', i);
    if (j == std::string_view::npos) j = s.size();
    const std::string_view tok = s.substr(i, j - i);
    i = j;
    const size_t slash = tok.rfind('/');
    if (slash == std::string_view::npos || slash == 0) continue;
    out.push_back({tok.substr(0, slash), tok.substr(slash + 1)});
  }
}

void AssignTags(std::vector<TaggedLetter>& letters, const std::vector<Morpheme>& morphemes) {
  // Span of the first morpheme: between the word's first tab and the next; none without a tab.
  size_t spanBegin = 0, spanEnd = 0;
  for (size_t i = 0; i < letters.size(); ++i) {
    if (letters[i].letter != 0) continue;
    spanBegin = i + 1;
    spanEnd = letters.size();
    for (size_t j = i + 1; j < letters.size(); ++j)
      if (letters[j].letter == 0) {
        spanEnd = j;
        break;
      }
    break;
  }
  char form[KOREAN_WORD_BYTES * 2];
  char euc[KOREAN_WORD_BYTES];
  for (size_t m = 0; m < morphemes.size(); ++m) {
    const std::string_view tag = morphemes[m].tag;
    const int code = korean::RuleTagCode(tag);
    bool placed = false;
    if (m > 0) {
      // The form's letters (a form is at most a word long: szMorphs is one).
      const std::string_view f = morphemes[m].form;
      const size_t fn = f.size() < sizeof euc ? f.size() : sizeof euc - 1;
      memcpy(euc, f.data(), fn);
      euc[fn] = '\0';
      const size_t formSize = size_t(KOREAN_KS2MYCODE(euc, form, int(sizeof form)));
      for (size_t i = 0; formSize > 0 && i + formSize <= letters.size() && !placed; ++i) {
        if (letters[i].tag != kUntagged) continue;
        bool same = true;
        for (size_t k = 0; k < formSize && same; ++k) same = letters[i + k].letter == form[k];
        if (!same) continue;
        for (size_t k = 0; k < formSize; ++k) letters[i + k] = {letters[i + k].letter, tag, code};
        placed = true;
      }
    }
    if (!placed)
      for (size_t i = spanBegin; i < spanEnd; ++i)
        if (letters[i].letter != 0 && letters[i].tag == kUntagged)
          letters[i] = {letters[i].letter, tag, code};
  }
  static const int kNounCode = korean::RuleTagCode("NN");
  for (auto& l : letters)
    if (l.letter != 0 && l.tag == kUntagged) l = {l.letter, "NN", kNounCode};
}

// Appends to a fixed field, keeping what fits before its terminator.
struct FieldWriter {
  char* field;
  size_t size;
  size_t n = 0;
  void Add(std::string_view s) {
    const size_t k = std::min(s.size(), size - 1 - n);
    memcpy(field + n, s.data(), k);
    n += k;
  }
  int Finish() {
    field[n] = '\0';
    return int(n);
  }
};

}  // namespace

int KOREAN_RuleTagCode(const char* tag) { return tag != nullptr ? korean::RuleTagCode(tag) : 0; }

const char* _GetPhoneme(unsigned id) {
  return id < unsigned(korean::kRuleOutputCount) ? korean::kRuleOutputs[id] : nullptr;
}

int KOREAN_ApplyRules(const char* tags, const char* letters, char* out, int outSize) {
  return korean::ApplyRules(korean::BuiltInRules(), tags, letters, out, outSize);
}

int KOREAN_G2PInitialize(void) { return 0; }
int KOREAN_G2PFinalize(void) { return 0; }

int KOREAN_TagLetters(MyVector* sent) {
  const int words = GetSizeMyVector(sent);
  if (words <= 0) return 0;
  std::string sentence;
  for (int k = 0; k < words; ++k) {
    KoreanEojeol* w = Word(sent, k);
    const char* r = w->szReading;
    const size_t n = strnlen(r, KOREAN_WORD_BYTES - 1);
    size_t g = 0;  // within szGraph: the syllables are fewer bytes than the reading
    for (size_t i = 0; i < n; ++i) {
      if (uint8_t(r[i]) < 0x80) continue;
      if (i + 1 >= n) break;
      w->szGraph[g++] = r[i];
      w->szGraph[g++] = r[i + 1];
      ++i;
    }
    w->szGraph[g] = '\0';
    w->nGraphBytes = int(g);
    if (k > 0) sentence += ' ';
    sentence.append(w->szGraph, g);
  }
  const std::string letters = korean::ToLetters(sentence);
  if (int(letters.size()) >= KOREAN_LETTERS_MAX) return -1;

  static const int kSymbolCode = korean::RuleTagCode("SW"), kBlankCode = korean::RuleTagCode("S");
  // The rule code of every tag of the tag list (the letters' tags, "S" after each word); the list
  // itself is only measured, against the engine's limit.
  std::vector<int> codes;
  codes.reserve(letters.size() + 1);
  size_t tagListBytes = 0;
  std::vector<TaggedLetter> tagged;
  std::vector<Morpheme> morphemes;
  bool inSpan = false;  // after an odd number of tabs in the sentence
  for (int k = 0; k < words; ++k) {
    KoreanEojeol* w = Word(sent, k);
    tagged.clear();
    const char* r = w->szReading;
    const size_t n = strnlen(r, KOREAN_WORD_BYTES - 1);
    for (size_t i = 0; i < n; ++i) {
      if (r[i] == 0x0C) {
        inSpan = !inSpan;
        tagged.push_back({0, "", 0});
        continue;
      }
      if (uint8_t(r[i]) < 0x80) continue;
      if (i + 1 >= n) break;
      const char syllable[3] = {r[i], r[i + 1], '\0'};
      char parts[8];
      const int count = KOREAN_KS2MYCODE(syllable, parts, int(sizeof parts));
      for (int c = 0; c < count; ++c)
        tagged.push_back(inSpan ? TaggedLetter{parts[c], "SW", kSymbolCode}
                                : TaggedLetter{parts[c], kUntagged, 0});
      ++i;
    }
    Morphemes(w->szMorphs, morphemes);
    AssignTags(tagged, morphemes);
    FieldWriter jamoTags{w->szJamoTags, KOREAN_WORD_LONG_BYTES};
    for (const auto& t : tagged) {
      if (t.letter == 0) continue;
      if (jamoTags.n > 0) jamoTags.Add(" ");  // empty tags before it leave no blank
      jamoTags.Add(t.tag);
      tagListBytes += t.tag.size() + 1;
      if (!t.tag.empty()) codes.push_back(t.code);  // an empty tag leaves no token in the list
    }
    jamoTags.Finish();
    tagListBytes += 2;
    codes.push_back(kBlankCode);
    if (tagListBytes >= KOREAN_RULE_TAGS_MAX) return -1;
  }

  char out[KOREAN_LETTERS_MAX];
  if (korean::ApplyRules(korean::BuiltInRules(), codes.data(), codes.size(), letters.c_str(), out,
                         int(sizeof out)) < 0)
    return -1;
  const std::string_view result(out);
  size_t start = 0;
  for (int k = 0; k < words; ++k) {
    KoreanEojeol* w = Word(sent, k);
    std::string_view piece;
    if (start <= result.size()) {
      size_t end = result.find(' ', start);
      if (end == std::string_view::npos) end = result.size();
      piece = result.substr(start, end - start);
      start = end + 1;
    }
    w->nReadingBytes = CopyField(w->szReading, KOREAN_WORD_BYTES, piece);
  }
  return 0;
}

int KOREAN_LettersToPhones(MyVector* sent) {
  const int words = GetSizeMyVector(sent);
  for (int k = 0; k < words; ++k) {
    KoreanEojeol* w = Word(sent, k);
    char letters[KOREAN_WORD_BYTES * 2];
    char form[KOREAN_WORD_BYTES * 6];
    KOREAN_KS2MYCODE(w->szReading, letters, sizeof letters);
    const int n = KOREAN_MakeCanonicalPhoneForm(letters, form, sizeof form);
    std::string phones;
    int slot = 0;
    for (int i = 0; i < n; ++i) {
      const char c = form[i];
      if (c == ' ') continue;
      const int position = slot % 3 + 1;
      ++slot;
      const bool voiced = i > 0 && strchr("_49HN", form[i - 1]) != nullptr;
      const char* phone = c == '_' ? nullptr : korean::PhoneName(c, position, voiced);
      if (phone == nullptr) continue;
      if (!phones.empty()) phones += ' ';
      phones += phone;
    }
    CopyField(w->szPhones, KOREAN_WORD_LONG_BYTES, phones);
  }
  return 0;
}

int KOREAN_G2PConvert(MyVector* sent) {
  if (KOREAN_TagLetters(sent) != 0) return -1;
  const int words = GetSizeMyVector(sent);
  for (int k = 0; k < words; ++k) {
    KoreanEojeol* w = Word(sent, k);
    char letters[KOREAN_WORD_BYTES * 2];
    char form[KOREAN_WORD_BYTES * 6];
    KOREAN_KS2MYCODE(w->szReading, letters, sizeof letters);
    const int n = KOREAN_MakeCanonicalPhoneForm(letters, form, sizeof form);
    std::string reading;
    for (int i = 0; i < n; ++i) {
      const int idx = korean::LetterIndex(form[i]);
      if (idx < 0) continue;
      reading += char(0xA4);
      reading += char(0xA1 + idx);
    }
    w->nReadingBytes = CopyField(w->szReading, KOREAN_WORD_BYTES, reading);
  }
  return KOREAN_LettersToPhones(sent);
}
