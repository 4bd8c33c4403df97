// Korean tagging driver: the cell stream and symbol text of a sentence, the per-syllable context
// and the stage cascade, the classification of symbol tokens and the per-word analysis text.
#include <string.h>

#include <string_view>

#include "korean_postag.h"
#include "korean_postag_internal.h"

namespace {

// Turns a sentence of two-byte syllables mixed with ASCII into an analysis text of "form/TAG "
// pieces. BuildCells splits the sentence into a stream of two-byte cells and a separate symbol
// text, and TagCells writes one tag name for each syllable cell. TagSentence then walks cells,
// names and symbol tokens in step, so all three must keep sentence order. KOREAN_POSTag wraps this
// for a word list: it joins the words with spaces and cuts the analysis again at the " #/S "
// pieces which those spaces become. The array below is indexed by tag code, so its order must
// match the codes the taggers answer.
const char* const kTagNames[KOREAN_TAG_COUNT + 1] = {
    nullptr,    "B-EC",     "B-EC+EF", "B-EC+ETM", "B-EF",       "B-ETM",      "B-ETN",
    "B-IC",     "B-JK",     "B-JK+JX", "B-JKV",    "B-JX",       "B-MA",       "B-MM",
    "B-NN",     "B-NN+JK",  "B-NN+JX", "E-NN+VX",  "B-NN+VX+EC", "B-NN+VX+EF", "B-VV+EC",
    "B-VX",     "B-VX+EC",  "B-VX+EF", "B-VX+ETM", "B-VX+ETN",   "B-VV",       "B-VV+EF",
    "B-VV+ETM", "B-VV+ETN", "EC",      "EF",       "ETM",        "ETN",        "E-EC",
    "E-EC+EF",  "E-EC+ETM", "E-EF",    "E-ETM",    "E-ETN",      "E-ETN+JK",   "E-IC",
    "E-JK",     "E-JK+JX",  "E-JKG",   "E-JKV",    "E-JX",       "E-MA",       "E-MM",
    "E-NN",     "E-NN+JX",  "E-NN+JK", "E-NN+JKG", "E-NN+VX+EC", "E-NN+VX+EF", "E-VX+ETN",
    "E-VV",     "E-VV+EC",  "E-VX",    "E-VX+EC",  "E-VX+EF",    "E-VX+ETM",   "E-VV+EF",
    "E-VV+ETM", "E-VV+ETN", "IC",      "JK",       "JKG",        "JKV",        "JX",
    "MA",       "MM",       "NN",      "VV",       "VX",
};

// The bare tag (30-33, 65-74) of an E tag's last morpheme: what `lastEndClass` becomes.
int LastMorphemeClass(int tag) {
  // Skips the two-character prefix, then keeps what follows the last plus: code 53, "E-NN+VX+EC",
  // becomes "EC" and so 30.
  std::string_view name = kTagNames[tag] + 2;
  const size_t plus = name.rfind('+');
  if (plus != std::string_view::npos) name = name.substr(plus + 1);
  for (int c = 30; c <= KOREAN_TAG_COUNT; ++c)
    if ((c <= 33 || c >= 65) && name == kTagNames[c]) return c;
  return 0;
}

// Filled once from the names, so TagCells looks a class up instead of parsing text for every
// syllable. Codes outside the E range stay 0, which TagCells takes as "keep the previous class".
struct EndClasses {
  uint8_t of[KOREAN_TAG_COUNT + 1] = {};
  EndClasses() {
    for (int t = KOREAN_TAG_FIRST_E; t <= KOREAN_TAG_LAST_E; ++t)
      of[t] = uint8_t(LastMorphemeClass(t));
  }
};
const EndClasses kEndClasses;

// A NUL-terminated text of fixed capacity that refuses, whole, what would not fit.
class Text {
 public:
  // Measures the text already in the buffer and appends after it, so the buffer must hold a
  // terminator before a Text is made on it.
  Text(char* buf, size_t capacity) : buf_(buf), cap_(capacity), len_(strnlen(buf, capacity)) {}
  bool Add(std::string_view s) {
    // The comparison keeps one byte for the terminator: with capacity 10 and 7 bytes stored, 2
    // more fit and 3 are refused.
    if (len_ + s.size() >= cap_) return ok_ = false;
    memcpy(buf_ + len_, s.data(), s.size());
    len_ += s.size();
    buf_[len_] = '\0';
    return true;
  }
  // Checks both parts together first, so a tag name is not left in the text without its closing
  // "|".
  bool Add(std::string_view a, std::string_view b) {
    if (len_ + a.size() + b.size() >= cap_) return ok_ = false;
    return Add(a) && Add(b);
  }
  bool Ok() const { return ok_; }
  size_t Size() const { return len_; }
  void Truncate(size_t n) {
    len_ = n;
    buf_[n] = '\0';
  }
  // A unit is open when the text is not empty and does not end in a space.
  bool Open() const { return len_ > 0 && buf_[len_ - 1] != ' '; }

 private:
  char* buf_;
  size_t cap_;
  size_t len_;
  bool ok_ = true;
};

// Markers are ASCII while a syllable cell starts with a byte of 0x80 or above, so the first byte
// is enough to tell them apart.
bool IsMarker(const char* cell) { return cell[0] == '#' || cell[0] == '%'; }
// Goes through uint8_t because a plain char may be signed and would spread its sign over the upper
// bits: bytes B0 A1 give 0xB0A1.
uint16_t Code(const char* cell) { return uint16_t(uint8_t(cell[0]) << 8 | uint8_t(cell[1])); }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Has no "?" or "!", so the last character of "Hi!" ends the scan in ClassifyWord and the whole
// token becomes one SW piece.
bool IsMark(char c) {
  return c == '.' || c == ',' || c == ':' || c == '"' || c == '\'' || c == '(' || c == ')';
}

// Can stop after writing part of a piece; SymbolToken restores the old length when that happens.
bool Piece(Text& out, std::string_view text, const char* tag) {
  return out.Add(text) && out.Add("/", tag) && out.Add(" ");
}

const char* SingleCharacterTag(char c) {
  if (c == '.' || c == '?' || c == '!') return "SF";
  if (c == ',' || c == ':') return "SP";
  if (c == '"' || c == '\'' || c == '(' || c == ')') return "SS";
  return nullptr;
}

const char* ClosingMarkTag(char c) {
  if (c == '.') return "SF";
  if (c == ',' || c == ':') return "SP";
  return "SS";
}

// Word scan of a token that does not start with a number.
bool ClassifyWord(Text& out, std::string_view t) {
  // Nothing is written until the kind of the whole token is known. "(abc)" gives "(/SS abc/SL )/SS
  // ", while "a.b" has its mark in the middle and stays whole as SW. Hyphens pass without counting
  // as letters, so "a-b" is SL but "--" is SW.
  bool letters = false, opening = false;
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (IsLetter(c)) {
      letters = true;
    } else if (c == '-') {
    } else if (i == 0 && (c == '(' || c == '"' || c == '\'')) {
      opening = true;
    } else if (IsMark(c) && c != '(' && i + 1 == t.size() && letters) {
      const size_t from = opening ? 1 : 0;
      if (opening && !Piece(out, t.substr(0, 1), "SS")) return false;
      return Piece(out, t.substr(from, t.size() - 1 - from), "SL") &&
             Piece(out, t.substr(t.size() - 1), ClosingMarkTag(c));
    } else {
      return Piece(out, t, "SW");
    }
  }
  if (!letters) return Piece(out, t, "SW");
  if (opening) return Piece(out, t.substr(0, 1), "SS") && Piece(out, t.substr(1), "SL");
  return Piece(out, t, "SL");
}

bool ClassifyToken(Text& out, std::string_view t) {
  for (;;) {
    if (t.empty()) return true;
    if (t.size() == 1) {
      if (const char* tag = SingleCharacterTag(t[0])) return Piece(out, t, tag);
    }
    size_t n = 0;
    // A comma or period joins the number only if another character follows it. "3.5km" gives 3.5
    // as SN and leaves "km"; "12." gives 12 and leaves the period, which the next round tags SF.
    while (n < t.size() && (IsDigit(t[n]) || ((t[n] == ',' || t[n] == '.') && n + 1 < t.size())))
      ++n;
    if (n == t.size() && IsDigit(t.back())) return Piece(out, t, "SN");
    if (n == 0) return ClassifyWord(out, t);
    // At least one character is taken here, so the token shrinks on every round and the loop ends.
    if (!Piece(out, t.substr(0, n), "SN")) return false;
    // The rest is classified as a token of its own, from a copy of bounded length.
    t = t.substr(n, KOREAN_SYMBOL_REST_MAX);
  }
}

bool SymbolToken(const char* symbols, int* pos, Text& out) {
  const std::string_view rest(symbols + *pos);
  const size_t end = rest.find(' ');
  const std::string_view token = rest.substr(0, end);
  *pos += int(end == std::string_view::npos ? rest.size() : end + 1);
  // The read position has already moved past the token; on failure only the analysis goes back, to
  // its length before this token.
  const size_t before = out.Size();
  if (ClassifyToken(out, token)) return true;
  out.Truncate(before);
  return false;
}

// Splits the joined sentence into the cell stream and the symbol text; false when either would
// exceed its capacity. A lead byte without its trail byte is dropped.
bool BuildCells(const char* sentence, Text& cells, Text& symbols) {
  // Puts one space after a run of ASCII characters once something else ends it, so each "%%" cell
  // stands for one token of the symbol text. Syllable S, a space, "ab" and syllable T give the
  // cells S ## %% T and the symbols "ab ".
  auto closeToken = [&] { return !symbols.Open() || symbols.Add(" "); };
  for (const char* p = sentence; *p != '\0'; ++p) {
    if ((uint8_t(*p) & 0x80) != 0) {
      if (p[1] == '\0') break;
      if (!closeToken() || !cells.Add(std::string_view(p, 2))) return false;
      ++p;
    } else if (*p == ' ') {
      if (!closeToken() || !cells.Add("##")) return false;
    } else {
      if (!symbols.Open() && !cells.Add("%%")) return false;
      if (!symbols.Add(std::string_view(p, 1))) return false;
    }
  }
  return true;
}

// Name of the next tag in a tag text ("NAME|NAME|..."), advancing `pos`.
std::string_view NextTagName(const char* tags, size_t& pos) {
  const std::string_view rest(tags + pos);
  const size_t bar = rest.find('|');
  const std::string_view name = rest.substr(0, bar);
  pos += bar == std::string_view::npos ? rest.size() : bar + 1;
  return name;
}

std::string_view MorphemePart(std::string_view name) {
  return name.size() >= 2 ? name.substr(2) : std::string_view();
}

// Splits the analysis text at the word-boundary pieces; true when every piece fits a word's
// szMorphs with its closing space. With `sent` set, the pieces are written.
bool DistributeAnalysis(std::string_view analysis, MyVector* sent, int words) {
  constexpr std::string_view kBoundary = " #/S ";
  size_t start = 0;
  for (int k = 0; k < words; ++k) {
    const size_t end = analysis.find(kBoundary, start);
    const std::string_view piece = analysis.substr(
        start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // A piece cut at a boundary lost its closing space to it, while the last piece may still have
    // its own; either way szMorphs ends in a space.
    const bool space = !piece.empty() && piece.back() == ' ';
    if (piece.size() + (space ? 0 : 1) >= KOREAN_WORD_BYTES) return false;
    if (sent != nullptr) {
      KoreanEojeol* w = static_cast<KoreanEojeol*>(GetValueMyVector(sent, k));
      memcpy(w->szMorphs, piece.data(), piece.size());
      if (!space) w->szMorphs[piece.size()] = ' ';
      w->szMorphs[piece.size() + (space ? 0 : 1)] = '\0';
    }
    // Words beyond the last piece keep the szMorphs they had.
    if (end == std::string_view::npos) break;
    start = end + kBoundary.size();
  }
  return true;
}

}  // namespace

namespace korean {

// An answer of 0 hands the syllable on to the next stage; a 0 from the third reaches TagCells,
// which replaces it.
int CascadeTagger(const KoreanPosContext* context, void*) {
  int tag = KOREAN__PredictPosTag1(context);
  if (tag == 0) tag = KOREAN__PredictPosTag2(context);
  if (tag == 0) tag = KOREAN__PredictPosTag3(context);
  return tag;
}

// Appends "NAME|" for each syllable cell and nothing for a marker, so names and syllable cells
// pair up by order. `tagText` must be terminated on entry. When it is full the answer is -1 and
// the names already written stay.
int TagCells(const char* cells, int length, char* tagText, SyllableTagger tagger, void* user) {
  if (length <= 0) return 0;
  Text tags(tagText, KOREAN_TAG_TEXT_BYTES);
  const int n = length / 2;
  // Only the marker cell itself reads as 0; syllables behind it stay visible. In the cells S ## T,
  // S sees nextSyl1 = 0 and nextSyl2 = T.
  auto syllable = [&](int i) -> uint16_t {
    return i >= 0 && i < n && !IsMarker(cells + 2 * i) ? Code(cells + 2 * i) : 0;
  };
  // Lives across the whole loop: lastEndClass is carried over spaces and symbols, while a marker
  // clears prevTag.
  KoreanPosContext ctx = {};
  int runStart = 0, runEnd = 0;  // the current run of syllable cells: [runStart, runEnd)
  for (int i = 0; i < n; ++i) {
    if (IsMarker(cells + 2 * i)) {
      ctx.prevTag = 0;
      continue;
    }
    // Bounds are found once per run. For a run in cells 4 to 6 they are 4 and 7, so cell 5 gets
    // sylIndex 1 and sylsAfter 1.
    if (i >= runEnd) {
      runStart = runEnd = i;
      while (runEnd < n && !IsMarker(cells + 2 * runEnd)) ++runEnd;
    }
    ctx.prevSyl = syllable(i - 1);
    ctx.curSyl = Code(cells + 2 * i);
    ctx.nextSyl1 = syllable(i + 1);
    ctx.nextSyl2 = syllable(i + 2);
    ctx.nextSyl3 = syllable(i + 3);
    ctx.sylIndex = uint8_t(i - runStart);
    ctx.sylsAfter = uint8_t(runEnd - i - 1);
    int tag = tagger(&ctx, user);
    // Keeps the two table lookups below in range. Code 14 is "B-NN", which leaves the unit open
    // for the next syllable.
    if (tag < 1 || tag > KOREAN_TAG_COUNT) tag = 14;  // the stages never answer outside their codes
    if (kEndClasses.of[tag] != 0) ctx.lastEndClass = kEndClasses.of[tag];
    ctx.prevTag = uint8_t(tag);
    if (!tags.Add(kTagNames[tag], "|")) return -1;
  }
  return 0;
}

}  // namespace korean

extern "C" {

const char* KOREAN_POSTagName(int code) {
  return code >= 1 && code <= KOREAN_TAG_COUNT ? kTagNames[code] : nullptr;
}

int KOREAN_POSInitialize(void) { return 0; }

void KOREAN_POSFinalize(void) {}

int KOREAN_POSTagSyllables(const char* cells, int length, char* tagText) {
  return korean::TagCells(cells, length, tagText, korean::CascadeTagger, nullptr);
}

// Appends to `analysis`, which must be terminated, and moves `readPos` past the token even when it
// answers -1.
int KOREAN_POSTagSymbolToken(const char* symbolText, int* readPos, char* analysis) {
  Text out(analysis, KOREAN_SENT_BYTES);
  return SymbolToken(symbolText, readPos, out) ? 0 : -1;
}

int KOREAN_POSTagSentence(const char* sentence, char* analysis) {
  return korean::TagSentence(sentence, analysis, korean::CascadeTagger, nullptr);
}

}  // extern "C"

// Answers -2 when a text would overflow, and -1 when the sentence has no syllable; in that case
// `analysis` still holds the pieces of its symbols and spaces.
int korean::TagSentence(const char* sentence, char* analysis, SyllableTagger tagger, void* user) {
  // Only the terminators are set: the texts are read up to them, and clearing the whole 100 KiB
  // would cost more than the tagging.
  char cellBuf[KOREAN_SENT_BYTES], symbolBuf[KOREAN_SENT_BYTES], tagBuf[KOREAN_TAG_TEXT_BYTES];
  cellBuf[0] = symbolBuf[0] = tagBuf[0] = analysis[0] = '\0';
  Text cells(cellBuf, sizeof cellBuf), symbols(symbolBuf, sizeof symbolBuf),
      out(analysis, KOREAN_SENT_BYTES);
  if (!BuildCells(sentence, cells, symbols)) return -2;
  if (TagCells(cellBuf, int(cells.Size()), tagBuf, tagger, user) != 0) return -2;

  const size_t n = cells.Size() / 2;
  int symbolPos = 0;
  // Closes an open syllable unit with the tag part in `open`, then writes the boundary or the next
  // symbol token. The boundary brings its own leading space only after an open unit, since
  // otherwise the text is empty or already ends in one.
  auto marker = [&](size_t i, std::string_view open) {
    const char* c = cellBuf + 2 * i;
    if (c[0] == '#') return out.Open() ? out.Add("/", open) && out.Add(" #/S ") : out.Add("#/S ");
    if (out.Open() && !(out.Add("/", open) && out.Add(" "))) return false;
    return SymbolToken(symbolBuf, &symbolPos, out);
  };
  size_t i = 0;
  for (; i < n && IsMarker(cellBuf + 2 * i); ++i)
    if (!marker(i, {})) return -2;
  if (tagBuf[0] == '\0') return -1;

  size_t tagPos = 0;
  std::string_view part;
  // Syllables collect until an E tag closes them with its own tag: S as B-NN and T as E-NN+JX give
  // "ST/NN+JX ". A marker after S alone closes it as "S/NN", because `part` holds the tag of the
  // latest syllable.
  while (i < n) {
    const std::string_view name = NextTagName(tagBuf, tagPos);
    part = MorphemePart(name);
    if (!out.Add(std::string_view(cellBuf + 2 * i, 2))) return -2;
    if (!name.empty() && name[0] == 'E' && !(out.Add("/", part) && out.Add(" "))) return -2;
    for (++i; i < n && IsMarker(cellBuf + 2 * i); ++i)
      if (!marker(i, part)) return -2;
  }
  if (out.Open() && !(out.Add("/", part) && out.Add(" "))) return -2;
  return 0;
}

extern "C" {

int KOREAN_POSTag(MyVector* sent) {
  const int words = GetSizeMyVector(sent);
  char joined[KOREAN_SENT_BYTES];
  joined[0] = '\0';
  Text text(joined, sizeof joined);
  for (int k = 0; k < words; ++k) {
    const KoreanEojeol* w = static_cast<const KoreanEojeol*>(GetValueMyVector(sent, k));
    if (w == nullptr) return -1;
    const size_t len = strnlen(w->szText, sizeof w->szText);
    if (!text.Add(std::string_view(w->szText, len)) || (k + 1 < words && !text.Add(" "))) return -1;
  }
  char analysis[KOREAN_SENT_BYTES];
  // An answer of -1 is accepted: the symbol pieces are in `analysis` and are shared out as usual.
  if (KOREAN_POSTagSentence(joined, analysis) == -2) return -1;
  // Every word's piece is checked before any is written.
  if (!DistributeAnalysis(analysis, nullptr, words)) return -1;
  DistributeAnalysis(analysis, sent, words);
  return 0;
}

}  // extern "C"
