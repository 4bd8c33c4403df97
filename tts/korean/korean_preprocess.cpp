// Korean preprocessing: the ".symbol" user dictionary, entity decoding, the token scanner and
// the distribution of readings over the sentence's words.
#include "korean_preprocess.h"

#include <android/log.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "arbiter.h"
#include "korean_readings.h"
#include "kq/user_file.h"

namespace {

// Replaces numbers, Latin text, symbols, kana and hanja in a sentence by Korean readings and
// stores them in its words. KOREAN_InitPreProcess first loads the user dictionary and the English
// model that the readers consult; KOREAN_ClearPreProcess releases them. KOREAN_DoPreProcess joins
// the words, lets Scanner cut the text into tokens and read each by its kind, filters the result
// through Clean and deals it back to the words by counting spaces. A reading may also split a word
// in two, and words left without a Korean character are removed. KOREAN_preprocess_RemoveXML works
// on its own, on a plain text buffer.
constexpr char kLogTag[] = "ZNT Engine";
constexpr long kSymbolFileMax = 4L << 20;  // bytes of a ".symbol" file read at most

// The values index kHeaders and the arrays of Entries, so the order here and there must agree.
// kNone lies outside them and must be ruled out before indexing.
enum Section {
  kNone = -1,
  kPNum,
  kNMd,
  kPMd,
  kSymbols,
  kAbbreviation,
  kInitialism,
  kAcronym,
  kSections
};
constexpr const char* kHeaders[kSections] = {
    "[pNUM]", "[nMD]", "[pMD]", "[symbols]", "[abbreviation]", "[initialism]", "[acronym]"};

// The copy comes from malloc and belongs to the caller; nullptr means that memory ran out.
char* Dup(std::string_view s) {
  char* p = static_cast<char*>(malloc(s.size() + 1));
  if (p == nullptr) return nullptr;
  memcpy(p, s.data(), s.size());
  p[s.size()] = '\0';
  return p;
}

// Parallel lists: value[s][i] belongs to key[s][i], so both are pushed together, with an empty
// value in the sections that hold plain texts.
struct Entries {
  std::vector<std::string> key[kSections];
  std::vector<std::string> value[kSections];
};

// Reads the regular file (never through a link at the last component, never a FIFO).
bool ReadFile(const char* path, std::string& data) {
  const int fd = kq::userfile::OpenRead(path);
  if (fd < 0) return false;
  char buf[65536];
  ssize_t n;
  // A read error ends the loop like the end of the file, and what was read so far is used.
  while ((n = read(fd, buf, sizeof buf)) > 0) {
    // Only the part up to the limit is taken, so the data stops at exactly 4 MiB; a file of just
    // that size passes without the message.
    if (long(data.size()) + n > kSymbolFileMax) {
      __android_log_print(ANDROID_LOG_ERROR, kLogTag,
                          "symbol file longer than %ld bytes: rest ignored", kSymbolFileMax);
      data.append(buf, size_t(kSymbolFileMax - long(data.size())));
      break;
    }
    data.append(buf, size_t(n));
  }
  close(fd);
  return true;
}

// Works line by line: a header selects the section for the lines after it, and lines before the
// first header are ignored. A line that fails a check is skipped and parsing goes on, so one bad
// entry does not cost the rest.
void ParseDictionary(const std::string& data, Entries& e) {
  Section current = kNone;
  size_t pos = 0;
  int lineNumber = 0;
  while (pos < data.size()) {
    size_t end = data.find('\n', pos);
    const bool hasFeed = end != std::string::npos;
    if (!hasFeed) end = data.size();
    std::string_view line(data.data() + pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    // The limit counts the line feed too, so a last line without one may hold one more character.
    if (line.size() + (hasFeed ? 1 : 0) > KOREAN_SYMBOL_LINE_MAX) {
      __android_log_print(ANDROID_LOG_ERROR, kLogTag,
                          "symbol file line %d longer than %d bytes: skipped", lineNumber,
                          KOREAN_SYMBOL_LINE_MAX);
      continue;
    }
    // Files with CR LF line ends would otherwise carry the CR into the last text of each line.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Texts are C strings: a line is read up to a NUL byte, and an empty text would end its list.
    line = line.substr(0, line.find('\0'));
    if (line.empty() || line[0] == ' ') continue;
    if (line[0] == '[') {
      // Compares only the start of the line, so text after the bracket is allowed. An unknown
      // header leaves the section as it was, and the lines below it still go there.
      for (int s = 0; s < kSections; ++s)
        if (line.substr(0, strlen(kHeaders[s])) == kHeaders[s]) current = Section(s);
      continue;
    }
    if (current == kNone) continue;
    const size_t space = line.find(' ');
    if (space == 0) continue;
    // In the two counter sections and [initialism] the whole line is the key, blanks included; the
    // other sections split it at the first blank.
    std::string_view key = line, value;
    if (current == kPNum || current == kSymbols || current == kAbbreviation ||
        current == kAcronym) {
      key = line.substr(0, space);
      value = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    }
    if (current == kPNum) {
      int n = 0;
      // Four digits at most keep the count within 9999, which fits the int16_t it is stored in
      // later.
      bool ok = !value.empty() && value.size() <= 4;
      for (char c : value) ok = ok && c >= '0' && c <= '9';
      if (ok)
        for (char c : value) n = n * 10 + (c - '0');
      if (!ok) {
        __android_log_print(ANDROID_LOG_ERROR, kLogTag, "symbol file line %d: bad digit count",
                            lineNumber);
        continue;
      }
      e.key[current].emplace_back(key);
      // Stored as text to share the value lists; "007" becomes "7", and KOREAN_InitPreProcess
      // turns it back into a number.
      char count[8];
      snprintf(count, sizeof count, "%d", n);
      e.value[current].emplace_back(count);
      continue;
    }
    if (value.find(' ') != std::string_view::npos) {
      // A blank in a reading would split the word it lands in.
      __android_log_print(ANDROID_LOG_ERROR, kLogTag,
                          "symbol file line %d: reading with a blank refused", lineNumber);
      continue;
    }
    e.key[current].emplace_back(key);
    e.value[current].emplace_back(value);
  }
}

// The list ends with an empty string, not with a null pointer, so even an empty section gives a
// list of one element. Array and texts are released by FreeTexts.
char** TextList(const std::vector<std::string>& items) {
  char** list = static_cast<char**>(calloc(items.size() + 1, sizeof(char*)));
  if (list == nullptr) return nullptr;
  for (size_t i = 0; i <= items.size(); ++i)
    list[i] = Dup(i < items.size() ? items[i] : std::string());
  return list;
}

// The empty key marks the end; an empty value is an ordinary entry, as for a key that stands alone
// on its line.
KoreanPair* PairList(const std::vector<std::string>& keys, const std::vector<std::string>& values) {
  KoreanPair* list = static_cast<KoreanPair*>(calloc(keys.size() + 1, sizeof(KoreanPair)));
  if (list == nullptr) return nullptr;
  for (size_t i = 0; i <= keys.size(); ++i) {
    list[i].pszKey = Dup(i < keys.size() ? keys[i] : std::string());
    list[i].pszValue = Dup(i < keys.size() ? values[i] : std::string());
  }
  return list;
}

void FreeTexts(char** list) {
  if (list == nullptr) return;
  for (char** p = list; *p != nullptr; ++p) {
    // The end mark must be read before its text is freed; it is freed as well.
    const bool last = (*p)[0] == '\0';
    free(*p);
    if (last) break;
  }
  free(list);
}

void FreePairs(KoreanPair* list) {
  if (list == nullptr) return;
  for (KoreanPair* p = list;; ++p) {
    // A null key also ends the walk, for a list whose copies failed.
    const bool last = p->pszKey == nullptr || p->pszKey[0] == '\0';
    free(p->pszKey);
    free(p->pszValue);
    if (last) break;
  }
  free(list);
}

}  // namespace

// A missing or unreadable dictionary is no error: every list then holds just its end mark. The
// struct must not own lists from an earlier call, since their pointers are overwritten without
// being freed.
int KOREAN_InitPreProcess(KoreanPreProcess* pre, const char* symbolPath) {
  if (pre == nullptr) return -1;
  // Must come before CART_Initialize, as it clears the whole struct including `english`.
  memset(pre, 0, sizeof *pre);
  Entries e;
  std::string data;
  if (symbolPath != nullptr && ReadFile(symbolPath, data)) ParseDictionary(data, e);
  pre->pNumPatterns =
      static_cast<KoreanNumPattern*>(calloc(e.key[kPNum].size() + 1, sizeof(KoreanNumPattern)));
  if (pre->pNumPatterns != nullptr) {
    // Runs one step past the entries to write the end mark, an empty text with length 0.
    for (size_t i = 0; i <= e.key[kPNum].size(); ++i) {
      const bool end = i == e.key[kPNum].size();
      pre->pNumPatterns[i].pszText = Dup(end ? std::string() : e.key[kPNum][i]);
      pre->pNumPatterns[i].nLength = int16_t(end ? 0 : atoi(e.value[kPNum][i].c_str()));
    }
  }
  pre->ppNativeCounters = TextList(e.key[kNMd]);
  pre->ppSinoCounters = TextList(e.key[kPMd]);
  pre->pSymbols = PairList(e.key[kSymbols], e.value[kSymbols]);
  pre->pAbbreviations = PairList(e.key[kAbbreviation], e.value[kAbbreviation]);
  pre->ppInitialisms = TextList(e.key[kInitialism]);
  pre->pAcronyms = PairList(e.key[kAcronym], e.value[kAcronym]);
  CART_Initialize(&pre->english);
  // The result of loading the model is not looked at, so initialization succeeds without it.
  const ModelFiles* files = ARBITER_GetModelFiles();
  if (files != nullptr && files->pszCartPath != nullptr)
    CART_Load(&pre->english, files->pszCartPath);
  // If one list is missing the others are released together; this works because the clearing code
  // accepts null lists and the model is already initialized.
  if (pre->pNumPatterns == nullptr || pre->ppNativeCounters == nullptr ||
      pre->ppSinoCounters == nullptr || pre->pSymbols == nullptr ||
      pre->pAbbreviations == nullptr || pre->ppInitialisms == nullptr ||
      pre->pAcronyms == nullptr) {
    KOREAN_ClearPreProcess(pre);
    return -1;
  }
  return 0;
}

int KOREAN_ClearPreProcess(KoreanPreProcess* pre) {
  if (pre == nullptr) return 0;
  if (pre->pNumPatterns != nullptr) {
    for (KoreanNumPattern* p = pre->pNumPatterns;; ++p) {
      const bool last = p->pszText == nullptr || p->pszText[0] == '\0';
      free(p->pszText);
      if (last) break;
    }
    free(pre->pNumPatterns);
  }
  FreeTexts(pre->ppNativeCounters);
  FreeTexts(pre->ppSinoCounters);
  FreePairs(pre->pSymbols);
  FreePairs(pre->pAbbreviations);
  FreeTexts(pre->ppInitialisms);
  FreePairs(pre->pAcronyms);
  CART_Finalize(&pre->english);
  // Leaves null list pointers behind, so a repeated call has no list to free twice.
  memset(pre, 0, sizeof *pre);
  return 0;
}

// Decodes in place, since each replacement is shorter than its entity. The search restarts at the
// beginning after each one, so nested forms are decoded too: "&amp;lt;" becomes "&lt;" and then
// "<". The text shrinks every time, which ends the loop.
void KOREAN_preprocess_RemoveXML(char* text) {
  if (text == nullptr) return;
  static const char* const kEntities[][2] = {
      {"&lt;", "<"},  {"&gt;", ">"},   {"&amp;", "&"}, {"&apos;", "'"}, {"&quot;", "\""},
      {"&#33;", "!"}, {"&#34;", "\""}, {"&#35;", "#"}, {"&#36;", "$"},  {"&#37;", "%"},
      {"&#38;", "&"}, {"&#39;", "'"},  {"&#40;", "("}, {"&#41;", ")"},  {"&#44;", ","},
      {"&#45;", "-"}, {"&#46;", "."}};
  for (;;) {
    for (char* p; (p = strstr(text, "&nbsp;")) != nullptr;) {
      *p = ' ';
      // Moves the rest of the text together with its terminator; memmove is needed because source
      // and target overlap.
      memmove(p + 1, p + 6, strlen(p + 6) + 1);
    }
    bool replaced = false;
    for (const auto& entity : kEntities) {
      char* p = strstr(text, entity[0]);
      if (p == nullptr) continue;
      *p = entity[1][0];
      const size_t len = strlen(entity[0]);
      memmove(p + 1, p + len, strlen(p + len) + 1);
      replaced = true;
      break;
    }
    if (!replaced) return;
  }
}

namespace {

// The kind of the token being collected, as opposed to Class, the kind of a single character.
enum State { kSep, kWord, kNumber, kMixed, kHangul, kKana, kHanja };
enum Class {
  kLetter,
  kDigit,
  kAsciiOther,
  kHangulChar,
  kSymbol,
  kKanaChar,
  kHanjaChar,
  kOtherByte
};

// Classifies one character of CP949 text. It also looks at the byte after p, so the text needs a
// terminator behind its last byte.
Class Classify(const uint8_t* p, int* length) {
  const uint8_t b = p[0], t = p[1];
  *length = 1;
  if (b < 0x80) {
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) return kLetter;
    if (b >= '0' && b <= '9') return kDigit;
    return kAsciiOther;
  }
  // Trail bytes from A1 to FE are shared by several blocks, told apart by the lead byte. The last
  // branch takes the remaining pairs with lead 81 to C8 as Hangul: 81 41 ends up there, B0 A1 in
  // the first.
  const bool highTrail = t >= 0xA1 && t <= 0xFE;
  Class c = kOtherByte;
  if (b >= 0xB0 && b <= 0xC8 && highTrail)
    c = kHangulChar;
  else if (((b >= 0xA1 && b <= 0xA9) || b == 0xAC) && highTrail)
    c = kSymbol;
  else if ((b == 0xAA || b == 0xAB) && highTrail)
    c = kKanaChar;
  else if (b >= 0xCA && b <= 0xFD && highTrail)
    c = kHanjaChar;
  else if (b >= 0x81 && b <= 0xC8 && t >= 0x41 && t <= 0xFE)
    c = kHangulChar;
  // A byte that starts no known pair is consumed alone, so the scan picks up again at the very
  // next byte.
  if (c != kOtherByte) *length = 2;
  return c;
}

// State machine over characters: token_ collects a token of kind state_, and a change of kind
// sends its reading to out_. A number is held back until the following word is known, because its
// reading depends on that word. The output builds up in the object, so each text needs a new
// Scanner.
class Scanner {
 public:
  explicit Scanner(const KoreanPreProcess* pre) : pre_(pre) {}

  std::string Run(const std::string& text) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text.c_str());
    size_t i = 0;
    while (i < text.size()) {
      // A line feed is dropped without ending the token, so digits on both sides of it form one
      // number.
      if (p[i] == '\n') {
        ++i;
        continue;
      }
      int len = 1;
      const Class cls = Classify(p + i, &len);
      if (i + size_t(len) > text.size()) len = 1;
      Feed(cls, std::string_view(text.data() + i, size_t(len)));
      i += size_t(len);
    }
    // End of the text.
    if (waiting_) {
      // A number still waiting takes the current token as its following word. The separator in
      // held_ goes between the two, which keeps the order of the text.
      out_ += korean::ReadNumber(pre_, number_, token_);
      waiting_ = false;
      out_ += held_;
      held_.clear();
    }
    out_ += Emission(state_, token_, std::string());
    return out_;
  }

 private:
  static bool IsSepChar(char c) { return c == ' ' || c == '\'' || c == '"' || c == '.'; }

  std::string Emission(State s, const std::string& tok, const std::string& following) {
    if (tok.empty()) return std::string();
    // Tokens beyond the limit are spelled out instead of going to the readers for English, numbers
    // and mixed text.
    const bool longToken = tok.size() > KOREAN_TOKEN_MAX;
    switch (s) {
      case kSep:
      case kHangul:
        return tok;
      case kWord:
        return longToken ? korean::kSpan + korean::ReadSpelled(tok) + korean::kSpan
                         : korean::ReadEnglish(pre_, tok);
      case kNumber:
        return longToken ? korean::kSpan + korean::ReadSpelled(tok) + korean::kSpan
                         : korean::ReadNumber(pre_, tok, following);
      case kMixed:
        return longToken ? korean::kSpan + korean::ReadSpelled(tok) + korean::kSpan
                         : korean::ReadMixed(pre_, tok);
      case kKana:
        return korean::ReadKana(tok);
      case kHanja:
        return korean::ReadHanja(tok);
    }
    return std::string();
  }

  // Ends the current token; `next` is the state of the token the current character starts.
  void End(State next) {
    // With "12 S", where S is a Hangul word, the first call comes at S and only moves the blank to
    // held_. The second comes when S ends, and writes the reading of 12 with S as its following
    // word, then the blank, then S. With "12 km" the first call already writes the number, with
    // the blank as its following text.
    if (waiting_) {
      if (state_ == kSep && held_.empty() && !holding_ &&
          (next == kHangul || next == kKana || next == kHanja)) {
        held_ = token_;
        holding_ = true;
        token_.clear();
        return;
      }
      out_ += korean::ReadNumber(pre_, number_, token_);
      waiting_ = false;
      holding_ = false;
      out_ += held_;
      held_.clear();
    }
    out_ += Emission(state_, token_, std::string());
    token_.clear();
  }

  void Start(State s, std::string_view ch) {
    // Must run before state_ changes, since it reads the old token by its old state.
    End(s);
    state_ = s;
    token_.assign(ch);
  }

  // The number token ends: it waits for its following word. Returns the trailing comma or
  // period it had ('\0' for none), which is left out of the number.
  char Wait() {
    // Only the last mark is taken off: "1,000." gives the number "1,000" and returns the period.
    char trailing = 0;
    if (!token_.empty() && (token_.back() == ',' || token_.back() == '.')) {
      trailing = token_.back();
      token_.pop_back();
    }
    number_ = token_;
    waiting_ = true;
    holding_ = false;
    token_.clear();
    return trailing;
  }

  // Symbols, other ASCII characters and stray bytes begin a mixed token.
  static State StartOf(Class c) {
    switch (c) {
      case kLetter:
        return kWord;
      case kDigit:
        return kNumber;
      case kHangulChar:
        return kHangul;
      case kKanaChar:
        return kKana;
      case kHanjaChar:
        return kHanja;
      default:
        return kMixed;
    }
  }

  void Feed(Class cls, std::string_view ch) {
    const char c = ch[0];
    const bool ascii = ch.size() == 1 && uint8_t(c) < 0x80;
    switch (state_) {
      case kSep:
        // Separators in a row form one token; a comma is not among them here and starts a mixed
        // token.
        if (ascii && IsSepChar(c))
          token_ += ch;
        else
          Start(StartOf(cls), ch);
        return;
      case kWord:
        if (cls == kLetter)
          token_ += ch;
        else if (ascii && strchr(" ,!\".?", c) != nullptr)
          Start(kSep, ch);
        else if (cls == kHangulChar || cls == kKanaChar || cls == kHanjaChar || cls == kSymbol)
          Start(StartOf(cls), ch);
        else {
          // Digits, apostrophes and the like do not end the word but change its kind: "don't" is
          // read as a mixed token.
          token_ += ch;
          state_ = kMixed;
        }
        return;
      case kNumber:
        if (cls == kDigit || c == ',' || c == '.') {
          token_ += ch;
          return;
        }
        if (ascii && (c == ' ' || c == '\'' || c == '"')) {
          const char trailing = Wait();
          // A comma cuts the number off from what follows, so it is read at once. After a period
          // or a plain blank it keeps waiting.
          if (trailing == ',') {
            out_ += korean::ReadNumber(pre_, number_, std::string());
            waiting_ = false;
          }
          state_ = kSep;
          token_.clear();
          if (trailing) token_ += trailing;
          token_ += ch;
          return;
        }
        if (cls == kLetter) {
          // In "3.km" the period ends the number and becomes a separator, and the letter is fed
          // again from that state to start a word. "3km" stays together as a mixed token.
          if (!token_.empty() && (token_.back() == ',' || token_.back() == '.')) {
            const char trailing = Wait();
            state_ = kSep;
            token_.assign(1, trailing);
            Feed(cls, ch);
          } else {
            token_ += ch;
            state_ = kMixed;
          }
          return;
        }
        if (cls == kHangulChar || cls == kKanaChar || cls == kHanjaChar) {
          // A number directly before Korean, kana or hanja text waits for that word without a
          // separator. In "3.S" the period becomes the separator, and feeding S again moves it to
          // held_.
          const char trailing = Wait();
          if (trailing) {
            state_ = kSep;
            token_.assign(1, trailing);
            Feed(cls, ch);
          } else {
            state_ = StartOf(cls);
            token_.assign(ch);
          }
          return;
        }
        if (ascii && c == '%') {
          // The percent sign starts a token of its own, which the number gets as its following
          // text.
          const char trailing = Wait();
          state_ = kMixed;
          token_.clear();
          if (trailing) token_ += trailing;
          token_ += ch;
          return;
        }
        token_ += ch;
        state_ = kMixed;
        return;
      case kMixed:
        // A period does not end a mixed token, so "v1.2" stays whole.
        if (ascii && (c == ' ' || c == ','))
          Start(kSep, ch);
        else if (cls == kHangulChar || cls == kKanaChar || cls == kHanjaChar)
          Start(StartOf(cls), ch);
        else
          token_ += ch;
        return;
      case kHangul:
      case kKana:
      case kHanja: {
        // A run lasts as long as its script: a change from Hangul to hanja, for example, starts a
        // new token.
        const Class own = state_ == kHangul ? kHangulChar
                          : state_ == kKana ? kKanaChar
                                            : kHanjaChar;
        if (cls == own)
          token_ += ch;
        else if (ascii && (c == ' ' || c == '.' || c == ','))
          Start(kSep, ch);
        else
          Start(StartOf(cls), ch);
        return;
      }
    }
  }

  const KoreanPreProcess* pre_;
  State state_ = kSep;
  std::string token_, out_, number_, held_;
  // waiting_ says that number_ is not written yet; holding_ says that the separator behind it has
  // been moved to held_.
  bool waiting_ = false, holding_ = false;
};

// Keeps pairs with a lead byte from 81 to C8, the blank and the control bytes 0C and 1B;
// everything else is dropped. A mark that later steps depend on must be one of these bytes.
std::string Clean(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    const uint8_t b = uint8_t(s[i]);
    if (b >= 0x81 && b <= 0xC8 && i + 1 < s.size()) {
      out.append(s, i, 2);
      ++i;
    } else if (b == 0x0C || b == 0x20 || b == 0x1B) {
      out += char(b);
    }
  }
  return out;
}

KoreanEojeol* Word(MyVector* sent, int k) {
  return static_cast<KoreanEojeol*>(GetValueMyVector(sent, k));
}

}  // namespace

namespace korean {
std::string PreprocessText(const KoreanPreProcess* pre, const std::string& text) {
  return Clean(Scanner(pre).Run(text));
}
}  // namespace korean

int KOREAN_DoPreProcess(KoreanPreProcess* pre, MyVector* sent) {
  const int words = GetSizeMyVector(sent);
  if (words <= 0) return -1;
  std::string joined;
  for (int k = 0; k < words; ++k) {
    const KoreanEojeol* w = Word(sent, k);
    joined.append(w->szText, strnlen(w->szText, KOREAN_WORD_BYTES - 1));
    // Each word gets a blank, the last one too, so the number of blanks passed in the result is
    // the index of the word. A reading that contained a blank would shift all words after it.
    joined += ' ';
  }
  if (joined.size() > KOREAN_SENT_BYTES - 1) return -1;
  const std::string result = korean::PreprocessText(pre, joined);
  if (result.size() > KOREAN_SENT_BYTES - 1) return -1;

  // Walk the boundaries once without writing, so a failure leaves the sentence as it was.
  int splits = 0;
  for (char c : result) splits += c == korean::kSplit;
  {
    // With 2 words and 1 split, indices 0 to 2 are valid. The blank after the last word moves the
    // index to 3, which is an error only if another character follows.
    int w = 0;
    for (char c : result) {
      if (c == ' ')
        ++w;
      else if (c == korean::kSplit && w + 1 >= words + splits)
        return -1;
      else if (c == korean::kSplit)
        ++w;
      else if (w >= words + splits)
        return -1;
    }
  }
  if (splits > 0 && KOREAN_ExpandEojeol(sent, splits) != 0) return -1;
  const int total = GetSizeMyVector(sent);
  int w = 0;
  size_t len = 0;
  // Words that the result does not reach keep an empty reading and are dropped at the end.
  for (int k = 0; k < total; ++k) {
    Word(sent, k)->szReading[0] = '\0';
    Word(sent, k)->nReadingBytes = 0;
  }
  for (size_t i = 0; i < result.size(); ++i) {
    const char c = result[i];
    if (c == ' ') {
      Word(sent, w)->nReadingBytes = int(len);
      if (++w >= total) break;
      Word(sent, w)->szReading[0] = '\0';  // a word reached by a space starts its reading afresh
      len = 0;
    } else if (c == korean::kSplit) {
      Word(sent, w)->nReadingBytes = int(len);
      // Makes room from the back so that no word is overwritten before it is copied. With 3 slots
      // and a split in word 0, word 1 moves to 2 and word 0 is copied to 1.
      for (int k = total - 1; k > w + 1; --k) *Word(sent, k) = *Word(sent, k - 1);
      *Word(sent, w + 1) = *Word(sent, w);
      // The first half gets a break of its own, while the second keeps the one copied from the
      // word. Phrase break prediction does not replace it unless this is the last word, as it
      // decides the others only at -1.
      Word(sent, w)->nBreak = 1;
      ++w;
      // The copy brought along the reading of the first half.
      Word(sent, w)->szReading[0] = '\0';
      len = 0;
    } else {
      // Both bytes of a character are stored or left out together, so a reading that is too long
      // loses whole characters and stays terminated.
      const size_t n = uint8_t(c) >= 0x81 && i + 1 < result.size() ? 2 : 1;
      KoreanEojeol* word = Word(sent, w);
      if (len + n < KOREAN_WORD_BYTES) {
        memcpy(word->szReading + len, result.data() + i, n);
        len += n;
        word->szReading[len] = '\0';
      }
      i += n - 1;
    }
  }
  // Covers a result that does not end in a blank; after the last blank of a full sentence w equals
  // total and there is nothing left to store.
  if (w < total) Word(sent, w)->nReadingBytes = int(len);
  // Drop the words without a Korean character.
  int kept = 0;
  // Closes the gaps in place: `kept` does not run ahead of k, so a word is read before its slot is
  // reused. If no word qualifies, the sentence ends up empty and the answer is still 0.
  for (int k = 0; k < total; ++k) {
    KoreanEojeol* word = Word(sent, k);
    bool korean = false;
    for (const char* p = word->szReading; *p != 0 && !korean; ++p) korean = uint8_t(*p) >= 0x80;
    if (!korean) continue;
    if (kept != k) *Word(sent, kept) = *word;
    ++kept;
  }
  sent->count = kept;
  return 0;
}
