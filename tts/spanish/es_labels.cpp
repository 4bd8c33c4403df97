// The Spanish label writer. Every value is the one the module's item features give
// (es_ffeatures.cpp), with their caps and their way of stopping at the edge of a phrase, but read
// from tables of the utterance's syllables, words and phrases built once per utterance: asked per
// segment, the features walk the item links of the whole phrase again for every segment.
#include "es_labels.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "es_ffeatures.h"
#include "label_queue.h"
#include "label_text.h"
#include "linguistic_analysis.h"
#include "znt_runtime.h"

namespace spanish {

namespace {

constexpr int kCap = kEsFeatureCountCap;

int Capped(int n) { return n > kCap ? kCap : n; }

struct Syllable {
  int stress = 0;     // the "stress" feature, 0 when absent
  int phones = 0;     // its segments
  int posInWord = 0;  // syllables before it in its word
  int word = -1;      // index in `Tables::words`
  int phrase = -1;    // index in `Tables::phrases`
  const char* vowel = "novowel";
};

struct Word {
  const char* gpos = "content";
  bool content = true;
  int syllables = 0;
  int phrase = -1;
  int posInPhrase = 0;  // words before it in its phrase
};

struct Phrase {
  int first = 0, count = 0;  // its words: `Tables::phraseWords[first .. first + count)`
  int syllables = 0;         // lisp_num_syls_in_phrase
  int words = 0;             // lisp_num_words_in_phrase
  const char* endTone = "0";
};

// A segment's syllable and its place in it; -1 for a segment outside the syllables (a pause).
struct Segment {
  const char* name = "";
  int syllable = -1;
  int posInSyllable = 0;
};

// Items of one relation found again from any relation through their shared contents. Indexes
// are given in order from 0; the relations are walked mostly in the same order, so a lookup first
// tries the index the caller expects and sorts the entries for a search only when that misses.
class ItemIndex {
 public:
  void Clear() {
    order_.clear();
    sorted_.clear();
  }
  // Adds the item with the next index.
  void Add(const cst_item* item) { order_.push_back(reinterpret_cast<uintptr_t>(item->contents)); }
  // Whether the item has the index.
  bool Is(const cst_item* item, int index) const {
    return item != nullptr && index >= 0 && size_t(index) < order_.size() &&
           order_[size_t(index)] == reinterpret_cast<uintptr_t>(item->contents);
  }
  // The item's index, -1 when it has none; `hint` is tried first.
  int Find(const cst_item* item, int hint) {
    if (item == nullptr) return -1;
    if (Is(item, hint)) return hint;
    const uintptr_t key = reinterpret_cast<uintptr_t>(item->contents);
    if (sorted_.size() != order_.size()) {
      sorted_.clear();
      for (size_t k = 0; k < order_.size(); ++k) sorted_.emplace_back(order_[k], int(k));
      std::sort(sorted_.begin(), sorted_.end());
    }
    const auto it = std::lower_bound(sorted_.begin(), sorted_.end(), std::make_pair(key, -1));
    return it != sorted_.end() && it->first == key ? it->second : -1;
  }

 private:
  std::vector<uintptr_t> order_;                   // contents by index
  std::vector<std::pair<uintptr_t, int>> sorted_;  // (contents, index), made on the first miss
};

// The tables live as long as the module: a library error jumps out of the writer, past any
// destructor, so nothing the writer holds may need one.
struct Tables {
  std::vector<Syllable> syllables;   // in "Syllable" order
  std::vector<Word> words;           // in "Word" order
  std::vector<Phrase> phrases;       // in "Phrase" order
  std::vector<int> phraseWords;      // the words of each phrase, in order
  std::vector<Segment> segments;     // in "Segment" order
  std::vector<Segment> sylSegments;  // the segments of the syllables, in the syllables' order
  ItemIndex syllableIndex, wordIndex, segmentIndex;
  int totalSyllables = 0, totalWords = 0, totalPhrases = 0;
  std::string suffix;       // the syllable part of the last label written
  int suffixSyllable = -2;  // whose syllable part `suffix` holds

  void Build(const cst_utterance* utt);
};

Tables& UtteranceTables() {
  static Tables t;
  return t;
}

int Daughters(const cst_item* parent) {
  int n = 0;
  for (const cst_item* d = parent != nullptr ? item_daughter(parent) : nullptr; d != nullptr;
       d = item_next(d))
    ++n;
  return n;
}

void Tables::Build(const cst_utterance* utt) {
  syllables.clear();
  words.clear();
  phrases.clear();
  phraseWords.clear();
  segments.clear();
  sylSegments.clear();
  syllableIndex.Clear();
  wordIndex.Clear();
  segmentIndex.Clear();
  suffix.clear();
  suffixSyllable = -2;

  for (const cst_item* w = relation_head(utt_relation(utt, "Word")); w != nullptr;
       w = item_next(w)) {
    Word word;
    if (const char* cls = WordClass(item_feat_string(w, "name"))) {
      word.gpos = cls;
      word.content = false;
    }
    wordIndex.Add(w);
    words.push_back(word);
  }
  for (const cst_item* s = relation_head(utt_relation(utt, "Syllable")); s != nullptr;
       s = item_next(s)) {
    syllableIndex.Add(s);
    syllables.push_back({SylStress(s)});
  }

  // Words, their syllables and the syllables' segments, as the syllable structure holds them.
  int nextWord = 0, nextSyllable = 0;
  for (const cst_item* w = relation_head(utt_relation(utt, "SylStructure")); w != nullptr;
       w = item_next(w)) {
    const int wi = wordIndex.Find(w, nextWord);
    nextWord = wi + 1;
    int pos = 0;
    for (const cst_item* s = item_daughter(w); s != nullptr; s = item_next(s), ++pos) {
      const int si = syllableIndex.Find(s, nextSyllable);
      nextSyllable = si + 1;
      Syllable scratch;
      Syllable& syl = si >= 0 ? syllables[size_t(si)] : scratch;
      syl.word = wi;
      syl.posInWord = pos;
      bool vowel = false;
      int phone = 0;
      for (const cst_item* g = item_daughter(s); g != nullptr; g = item_next(g), ++phone) {
        const char* name = item_feat_string(g, "name");
        if (!vowel && name[0] != '\0' && strchr("aeiou", name[0]) != nullptr) {
          syl.vowel = name;
          vowel = true;
        }
        segmentIndex.Add(g);
        sylSegments.push_back({"", si, phone});
      }
      syl.phones = phone;
    }
    if (wi >= 0) words[size_t(wi)].syllables = pos;
  }

  totalSyllables = totalWords = totalPhrases = 0;
  nextWord = 0;
  for (const cst_item* p = relation_head(utt_relation(utt, "Phrase")); p != nullptr;
       p = item_next(p)) {
    Phrase phrase;
    phrase.first = int(phraseWords.size());
    const int k = int(phrases.size());
    int syls = 0;
    for (const cst_item* d = item_daughter(p); d != nullptr; d = item_next(d)) {
      const int wi = wordIndex.Find(d, nextWord);
      nextWord = wi + 1;
      if (wi >= 0) {
        words[size_t(wi)].phrase = k;
        words[size_t(wi)].posInPhrase = phrase.count;
        syls += words[size_t(wi)].syllables;
      } else {
        syls += Daughters(item_as(d, "SylStructure"));
      }
      phraseWords.push_back(wi);
      ++phrase.count;
    }
    phrase.words = phrase.count == 0 ? 1 : Capped(phrase.count);
    phrase.syllables = Capped(syls);
    phrase.endTone = znt::EndTone(p);
    totalWords += phrase.count == 0 ? 1 : phrase.count;
    totalSyllables += phrase.syllables;
    phrases.push_back(phrase);
  }
  totalPhrases = Capped(int(phrases.size()));
  totalWords = Capped(totalWords);
  totalSyllables = Capped(totalSyllables);
  for (Syllable& s : syllables)
    if (s.word >= 0) s.phrase = words[size_t(s.word)].phrase;

  // The segments in their own order, each found again among those of the syllables.
  // A segment outside the syllables (a pause) is told by its missing syllable structure.
  int nextSegment = 0;
  for (const cst_item* g = relation_head(utt_relation(utt, "Segment")); g != nullptr;
       g = item_next(g)) {
    int at = -1;
    if (segmentIndex.Is(g, nextSegment))
      at = nextSegment;
    else if (item_as(g, "SylStructure") != nullptr)
      at = segmentIndex.Find(g, -1);
    if (at >= 0) nextSegment = at + 1;
    Segment seg = at >= 0 ? sylSegments[size_t(at)] : Segment();
    seg.name = item_feat_string(g, "name");
    segments.push_back(seg);
  }
}

// The label's view of the tables: a value of a missing item is 0 (or "0" for a text).
class View {
 public:
  explicit View(const Tables& t) : t_(t) {}

  const Syllable* Syl(int i) const {
    return i >= 0 && size_t(i) < t_.syllables.size() ? &t_.syllables[size_t(i)] : nullptr;
  }
  const Word* WordAt(int j) const {
    return j >= 0 && size_t(j) < t_.words.size() ? &t_.words[size_t(j)] : nullptr;
  }
  const Phrase* PhraseAt(int k) const {
    return k >= 0 && size_t(k) < t_.phrases.size() ? &t_.phrases[size_t(k)] : nullptr;
  }
  int Stress(int i) const { return Syl(i) != nullptr ? Syl(i)->stress : 0; }
  int Phones(int i) const { return Syl(i) != nullptr ? Capped(Syl(i)->phones) : 0; }
  const char* Gpos(int j) const { return WordAt(j) != nullptr ? WordAt(j)->gpos : "0"; }
  int WordSyllables(int j) const { return WordAt(j) != nullptr ? Capped(WordAt(j)->syllables) : 0; }
  int PhraseSyllables(int k) const { return PhraseAt(k) != nullptr ? PhraseAt(k)->syllables : 0; }
  int PhraseWords(int k) const { return PhraseAt(k) != nullptr ? PhraseAt(k)->words : 0; }
  int TotalSyllables(int k) const { return PhraseAt(k) != nullptr ? t_.totalSyllables : 0; }
  int TotalWords(int k) const { return PhraseAt(k) != nullptr ? t_.totalWords : 0; }
  int TotalPhrases(int k) const { return PhraseAt(k) != nullptr ? t_.totalPhrases : 0; }

  // Syllables of the phrase from syllable i one way (i not counted) that `pred` accepts.
  template <typename Pred>
  int CountSyllables(int i, int step, Pred pred) const {
    const int phrase = t_.syllables[size_t(i)].phrase;
    int n = 0;
    for (int s = i + step; Syl(s) != nullptr && n <= kCap; s += step) {
      if (Syl(s)->phrase != phrase) break;
      if (pred(*Syl(s))) ++n;
    }
    return Capped(n);
  }
  // Syllables from i to the nearest stressed one of its phrase one way; 0 when none within reach.
  int StressDistance(int i, int step) const {
    const int phrase = t_.syllables[size_t(i)].phrase;
    int k = 1;
    for (int s = i + step; Syl(s) != nullptr && k <= kCap; s += step, ++k) {
      if (Syl(s)->phrase != phrase) break;
      if (Syl(s)->stress == 1) return k;
    }
    return 0;
  }
  // The words of word j's phrase, j's position among them; null when it is in none.
  const int* PhraseWordList(int j, int* count, int* pos) const {
    const Word* w = WordAt(j);
    const Phrase* p = w != nullptr ? PhraseAt(w->phrase) : nullptr;
    if (p == nullptr) return nullptr;
    *count = p->count;
    *pos = w->posInPhrase;
    return t_.phraseWords.data() + p->first;
  }
  bool Content(int j) const { return WordAt(j) == nullptr || WordAt(j)->content; }
  template <typename Pred>
  int CountWords(int j, int step, Pred pred) const {
    int count, pos;
    const int* list = PhraseWordList(j, &count, &pos);
    int n = 0;
    for (int q = pos + step; list != nullptr && q >= 0 && q < count && n <= kCap; q += step)
      if (pred(list[q])) ++n;
    return Capped(n);
  }
  int ContentDistance(int j, int step) const {
    int count, pos;
    const int* list = PhraseWordList(j, &count, &pos);
    int k = 1;
    for (int q = pos + step; list != nullptr && q >= 0 && q < count && k <= kCap; q += step, ++k)
      if (Content(list[q])) return k;
    return 0;
  }

 private:
  const Tables& t_;
};

const char* NeighbourName(const std::vector<Segment>& segs, size_t i, int offset) {
  const int64_t at = int64_t(i) + offset;
  if (at < 0 || at >= int64_t(segs.size())) return "x";
  const char* name = segs[size_t(at)].name;
  return strcmp(name, "0") == 0 ? "x" : name;
}

// Label pieces written into a buffer of its own, without the checks of a caller's buffer; what
// does not fit marks it full.
class ShortText {
 public:
  ShortText& operator<<(const char* s) {
    while (*s != '\0' && n_ < kRoom) buf_[n_++] = *s++;
    full_ = full_ || *s != '\0';
    return *this;
  }
  ShortText& operator<<(char c) {
    if (n_ < kRoom)
      buf_[n_++] = c;
    else
      full_ = true;
    return *this;
  }
  ShortText& operator<<(int v) {
    char digits[12];
    const size_t k = znt::DecimalText(v, digits);
    for (size_t i = sizeof digits - k; i < sizeof digits; ++i) *this << digits[i];
    return *this;
  }
  bool Full() const { return full_; }
  const char* Data() const { return buf_; }
  size_t Size() const { return n_; }

 private:
  static constexpr size_t kRoom = 1024;
  char buf_[kRoom];
  size_t n_ = 0;
  bool full_ = false;
};

// The part of a segment's label after its place in the syllable: the contexts of syllable i.
template <typename Out>
void WriteSyllableContext(const View& v, int i, Out& l);

}  // namespace

int WriteUtteranceLabels(const cst_utterance* utt) {
  Tables& t = UtteranceTables();
  t.Build(utt);
  const View v(t);
  const std::vector<Segment>& segs = t.segments;
  const size_t size = size_t(gBufferSize);
  for (size_t g = 0; g < segs.size(); ++g) {
    znt::LabelText l(gpBuffer_char, size);
    l << NeighbourName(segs, g, -2) << '^' << NeighbourName(segs, g, -1) << '-' << segs[g].name
      << '+' << NeighbourName(segs, g, 1) << '=' << NeighbourName(segs, g, 2);
    if (strncmp(segs[g].name, "pau", 3) == 0) {
      // A pause: the syllables, words and phrases of the segments around it.
      const int ps = g > 0 ? segs[g - 1].syllable : -1;
      const int ns = g + 1 < segs.size() ? segs[g + 1].syllable : -1;
      const int pw = v.Syl(ps) != nullptr ? v.Syl(ps)->word : -1;
      const int nw = v.Syl(ns) != nullptr ? v.Syl(ns)->word : -1;
      const int pp = v.Syl(ps) != nullptr ? v.Syl(ps)->phrase : -1;
      const int np = v.Syl(ns) != nullptr ? v.Syl(ns)->phrase : -1;
      const int via = g + 1 < segs.size() ? np : pp;
      l << "@x_x/A:" << v.Stress(ps) << "_0_" << v.Phones(ps)
        << "/B:x-x-x@x-x&x-x#x-x$x-x!x-x;x-x|x/C:" << v.Stress(ns) << "+0+" << v.Phones(ns)
        << "/D:" << v.Gpos(pw) << '_' << v.WordSyllables(pw)
        << "/E:x+x@x+x&x+x#x+x/F:" << v.Gpos(nw) << '_' << v.WordSyllables(nw)
        << "/G:" << v.PhraseSyllables(pp) << '_' << v.PhraseWords(pp)
        << "/H:x=x@x=x|0/I:" << v.PhraseSyllables(np) << '=' << v.PhraseWords(np)
        << "/J:" << v.TotalSyllables(via) << '+' << v.TotalWords(via) << '-' << v.TotalPhrases(via);
    } else {
      const int i = segs[g].syllable;
      const int posInSyl = v.Syl(i) != nullptr ? Capped(segs[g].posInSyllable) : 0;
      l << '@' << posInSyl + 1 << '_' << v.Phones(i) - posInSyl;
      // The rest of the label depends on the syllable alone: written once for its first segment
      // and copied for the others.
      if (i != t.suffixSyllable) {
        ShortText p;
        WriteSyllableContext(v, i, p);
        if (!p.Full()) {
          t.suffix.assign(p.Data(), p.Size());
        } else {  // longer than any syllable's contexts should be: written where it goes
          const size_t at = l.Length();
          WriteSyllableContext(v, i, l);
          if (l.Length() >= size) return LANGUAGE_ERR_ANALYSIS;
          t.suffix.assign(gpBuffer_char + at, l.Length() - at);
        }
        t.suffixSyllable = i;
        if (!p.Full()) l << t.suffix.c_str();
      } else {
        l << t.suffix.c_str();
      }
    }
    if (l.Length() >= size) return LANGUAGE_ERR_ANALYSIS;
    const int r = LABEL_Add(gpBuffer_char);
    if (r != 0) return r;
  }
  return 0;
}

namespace {

template <typename Out>
void WriteSyllableContext(const View& v, int i, Out& l) {
  const Syllable* syl = v.Syl(i);
  const int j = syl != nullptr ? syl->word : -1;
  const int k = syl != nullptr ? syl->phrase : -1;
  const int posInWord = syl != nullptr ? Capped(syl->posInWord) : 0;
  const int sub = syl != nullptr && k >= 0 ? Capped(k) : 0;
  const auto any = [](const Syllable&) { return true; };
  const auto stressed = [](const Syllable& s) { return s.stress == 1; };
  const auto anyWord = [](int) { return true; };
  const auto content = [&v](int w) { return v.Content(w); };
  // No syllable carries an accent: the accent values read 0, the accented-syllable counts 1.
  l << "/A:" << (syl != nullptr ? v.Stress(i - 1) : 0) << "_0_"
    << (syl != nullptr ? v.Phones(i - 1) : 0);
  l << "/B:" << v.Stress(i) << "-0-" << v.Phones(i);
  l << '@' << posInWord + 1 << '-' << v.WordSyllables(j) - posInWord;
  l << '&' << (syl != nullptr ? v.CountSyllables(i, -1, any) : 0) + 1 << '-'
    << (syl != nullptr ? v.CountSyllables(i, 1, any) : 0) + 1;
  l << '#' << (syl != nullptr ? v.CountSyllables(i, -1, stressed) : 0) + 1 << '-'
    << (syl != nullptr ? v.CountSyllables(i, 1, stressed) : 0) + 1;
  l << "$1-1";
  l << '!' << (syl != nullptr ? v.StressDistance(i, -1) : 0) << '-'
    << (syl != nullptr ? v.StressDistance(i, 1) : 0);
  l << ";0-0";
  l << '|' << (syl != nullptr ? syl->vowel : "0");
  l << "/C:" << (syl != nullptr ? v.Stress(i + 1) : 0) << "+0+"
    << (syl != nullptr ? v.Phones(i + 1) : 0);
  const bool word = v.WordAt(j) != nullptr;
  l << "/D:" << (word ? v.Gpos(j - 1) : "0") << '_' << (word ? v.WordSyllables(j - 1) : 0);
  l << "/E:" << v.Gpos(j) << '+' << v.WordSyllables(j);
  l << '@' << (word ? Capped(v.WordAt(j)->posInPhrase) : 0) + 1 << '+'
    << (word ? v.CountWords(j, 1, anyWord) : 0);
  l << '&' << (word ? v.CountWords(j, -1, content) : 0) + 1 << '+'
    << (word ? v.CountWords(j, 1, content) : 0) + 1;
  l << '#' << (word ? v.ContentDistance(j, -1) : 0) << '+' << (word ? v.ContentDistance(j, 1) : 0);
  l << "/F:" << (word ? v.Gpos(j + 1) : "0") << '_' << (word ? v.WordSyllables(j + 1) : 0);
  const bool phrase = v.PhraseAt(k) != nullptr;
  l << "/G:" << (phrase ? v.PhraseSyllables(k - 1) : 0) << '_'
    << (phrase ? v.PhraseWords(k - 1) : 0);
  l << "/H:" << v.PhraseSyllables(k) << '=' << v.PhraseWords(k);
  l << '@' << sub + 1 << '=' << v.TotalPhrases(k) - sub;
  l << '|' << (phrase ? v.PhraseAt(k)->endTone : "0");
  l << "/I:" << (phrase ? v.PhraseSyllables(k + 1) : 0) << '='
    << (phrase ? v.PhraseWords(k + 1) : 0);
  l << "/J:" << v.TotalSyllables(k) << '+' << v.TotalWords(k) << '-' << v.TotalPhrases(k);
}

}  // namespace

}  // namespace spanish
