// Item features of the English labels. Counts stop at kUsFeatureCountCap; the first and last
// syllable (and word) are those of the item's phrase.
#include "us_ffeatures.h"

#include <string.h>

#include <string_view>
#include <unordered_map>

extern "C" {
#include "cst_val_const.h"
// A null-terminated array of null-terminated lists: entry 0 of a list is its part of speech, the
// words follow from entry 1.
extern const cst_val* const* const us_gpos[];
}

namespace usenglish {

namespace {

// Values handed to the library must be constants: its trees cache and release what they read.
DEF_STATIC_CONST_VAL_STRING(val_string_novowel, "novowel");
DEF_STATIC_CONST_VAL_STRING(val_string_content, "content");

// The loops below may stop one past the cap or overshoot it with a whole phrase; the clipping here
// makes those early stops invisible in the result.
const cst_val* Count(int n) { return val_int_n(n > kUsFeatureCountCap ? kUsFeatureCountCap : n); }

bool Stressed(const cst_item* syl) { return SylStress(syl) == 1; }

const cst_item* PhraseOfSyllable(const cst_item* syl) { return PhraseOfWord(WordOfSyllable(syl)); }

// Steps from syllable to syllable of one phrase in one direction: within the word through
// "SylStructure", then to the neighbouring word of the phrase through "Phrase" (words without
// syllables passed over). The syllables come in the order of the "Syllable" relation, and each
// step costs a relation lookup only at a word's edge.
class SyllableWalk {
 public:
  // False when the syllable has no word in a phrase.
  bool Start(const cst_item* syl, bool forward) {
    // Must succeed before Current() or Next() is used. The parent check matters because a word can
    // have a place in "Phrase" without hanging under a phrase.
    forward_ = forward;
    ss_ = syl != nullptr ? item_as(syl, "SylStructure") : nullptr;
    const cst_item* word = ss_ != nullptr ? item_parent(ss_) : nullptr;
    pw_ = word != nullptr ? item_as(word, "Phrase") : nullptr;
    return pw_ != nullptr && item_parent(pw_) != nullptr;
  }
  const cst_item* Current() const { return ss_; }
  // Moves to the next syllable of the phrase; false (staying put) at the phrase's end.
  bool Next() {
    const cst_item* n = forward_ ? item_next(ss_) : item_prev(ss_);
    if (n != nullptr) {
      ss_ = n;
      return true;
    }
    // `pw_` and `ss_` change only once a word with syllables is found, so a failed search leaves
    // the walk on the syllable it had.
    for (const cst_item* w = forward_ ? item_next(pw_) : item_prev(pw_); w != nullptr;
         w = forward_ ? item_next(w) : item_prev(w)) {
      const cst_item* ws = item_as(w, "SylStructure");
      // Going back, a word is entered at its last syllable, so the order stays that of "Syllable"
      // reversed.
      const cst_item* first = ws == nullptr ? nullptr
                              : forward_    ? item_daughter(ws)
                                            : item_last_daughter(ws);
      if (first != nullptr) {
        ss_ = first;
        pw_ = w;
        return true;
      }
    }
    return false;
  }

 private:
  bool forward_ = false;
  const cst_item* ss_ = nullptr;
  const cst_item* pw_ = nullptr;
};

// Walks the "Syllable" relation from `syl` while the syllables stay in its phrase (the general
// walk, for a syllable whose word is in no phrase).
template <typename Pred>
int CountSyllablesSlow(const cst_item* syl, bool forward, bool includeSelf, bool includeEnd,
                       Pred pred) {
  // May be null. SameItem treats two nulls as equal, so neighbouring syllables without a phrase
  // are walked as if they shared one.
  const cst_item* phrase = PhraseOfSyllable(syl);
  int n = 0;
  const cst_item* s = includeSelf ? syl : (forward ? item_next(syl) : item_prev(syl));
  while (s != nullptr && n <= kUsFeatureCountCap) {
    if (!SameItem(PhraseOfSyllable(s), phrase)) break;
    const cst_item* further = forward ? item_next(s) : item_prev(s);
    // The end is only known by looking one syllable ahead, and this has to come before `pred` so
    // that an excluded end is not counted.
    const bool atEnd = further == nullptr || !SameItem(PhraseOfSyllable(further), phrase);
    if (atEnd && !includeEnd) break;
    if (pred(s)) ++n;
    s = further;
  }
  return n;
}

// Syllables with `pred` from `syl` (itself when `includeSelf`) towards one end of its phrase,
// the phrase's last syllable that way counted only when `includeEnd`; stops past the cap.
template <typename Pred>
int CountSyllables(const cst_item* syl, bool forward, bool includeSelf, bool includeEnd,
                   Pred pred) {
  SyllableWalk walk;
  // The quick walk needs a word under a phrase; without one, the general walk gives the answer by
  // comparing phrases at each step.
  if (!walk.Start(syl, forward))
    return CountSyllablesSlow(syl, forward, includeSelf, includeEnd, pred);
  if (!includeSelf && !walk.Next()) return 0;
  int n = 0;
  for (;;) {
    // Current() has to be read before Next(), which moves on and at the same time tells whether
    // this syllable was the last. Example: with syllables 1 to 4, stress on 1, 3 and 4, going
    // forward from 2 with itself but without the end, 2 fails `pred`, 3 is counted and 4 is the
    // end, giving 1.
    const cst_item* s = walk.Current();
    const bool atEnd = !walk.Next();
    if (atEnd && !includeEnd) break;
    if (pred(s)) ++n;
    if (atEnd || n > kUsFeatureCountCap) break;
  }
  return n;
}

// Distance to the nearest syllable with `pred` in one direction within the phrase; 0 for none.
template <typename Pred>
int DistanceTo(const cst_item* syl, bool forward, Pred pred) {
  // The syllable itself is never tested, so a stressed syllable still reports its distance to
  // another one. A match further off than the cap gives 0, the same as no match.
  SyllableWalk walk;
  if (!walk.Start(syl, forward)) {
    const cst_item* phrase = PhraseOfSyllable(syl);
    int k = 1;
    for (const cst_item* s = forward ? item_next(syl) : item_prev(syl);
         s != nullptr && k <= kUsFeatureCountCap; s = forward ? item_next(s) : item_prev(s), ++k) {
      if (!SameItem(PhraseOfSyllable(s), phrase)) break;
      if (pred(s)) return k;
    }
    return 0;
  }
  // k is the number of steps taken: a match on the direct neighbour gives 1. The cap is tested
  // first, so the walk does not step beyond it.
  for (int k = 1; k <= kUsFeatureCountCap && walk.Next(); ++k)
    if (pred(walk.Current())) return k;
  return 0;
}

// Brings an item seen through another relation to its place in "Syllable", because the general
// walks step with item_next and item_prev and would otherwise stop at the word's edge.
const cst_item* Syl(const cst_item* i) { return item_as(i, "Syllable"); }

// Counts the segments before this one in its syllable, so positions start at 0: the third segment
// gives 2.
const cst_val* ff_pos_in_syl(const cst_item* seg) {
  int n = 0;
  for (const cst_item* s = item_prev(item_as(seg, "SylStructure"));
       s != nullptr && n <= kUsFeatureCountCap; s = item_prev(s))
    ++n;
  return Count(n);
}
// item_after_length includes the item it starts from, so starting at the first daughter gives the
// full number of segments, and 0 for a syllable without any.
const cst_val* ff_syl_numphones(const cst_item* syl) {
  return Count(item_after_length(item_daughter(item_as(syl, "SylStructure"))));
}
// Starts at 0 for the word's first syllable, counting those before it under the same word.
const cst_val* ff_pos_in_word(const cst_item* syl) {
  int n = 0;
  for (const cst_item* s = item_prev(item_as(syl, "SylStructure"));
       s != nullptr && n <= kUsFeatureCountCap; s = item_prev(s))
    ++n;
  return Count(n);
}
const cst_val* ff_word_numsyls(const cst_item* word) {
  return Count(item_after_length(item_daughter(item_as(word, "SylStructure"))));
}
// Leaves out the syllable itself but counts the phrase's first one: the third of five syllables
// gives 2 here, and 2 from ff_syl_out as well.
const cst_val* ff_syl_in(const cst_item* syl) {
  return Count(CountSyllables(Syl(syl), false, false, true, [](const cst_item*) { return true; }));
}
const cst_val* ff_syl_out(const cst_item* syl) {
  return Count(CountSyllables(Syl(syl), true, false, true, [](const cst_item*) { return true; }));
}
// Unlike ff_syl_in, this takes in the syllable itself and leaves out the phrase's first one. With
// stress on syllables 1 and 3 of five, asking from 3 gives 1: 3 counts, 1 does not.
const cst_val* ff_ssyl_in(const cst_item* syl) {
  return Count(CountSyllables(Syl(syl), false, true, false, Stressed));
}
// Mirrors ff_ssyl_in: the syllable itself can count, the phrase's last cannot, so the last
// syllable reports 0 even when stressed.
const cst_val* ff_ssyl_out(const cst_item* syl) {
  return Count(CountSyllables(Syl(syl), true, true, false, Stressed));
}
const cst_val* ff_asyl_in(const cst_item* syl) {
  return Count(CountSyllables(Syl(syl), false, true, false, SylAccented));
}
const cst_val* ff_asyl_out(const cst_item* syl) {
  return Count(CountSyllables(Syl(syl), true, true, false, SylAccented));
}
// Only stress level 1 matches, and 0 means that none was found before this syllable within the
// cap.
const cst_val* ff_p_stress(const cst_item* syl) {
  return Count(DistanceTo(Syl(syl), false, Stressed));
}
const cst_val* ff_n_stress(const cst_item* syl) {
  return Count(DistanceTo(Syl(syl), true, Stressed));
}
const cst_val* ff_p_accent(const cst_item* syl) {
  return Count(DistanceTo(Syl(syl), false, SylAccented));
}
const cst_val* ff_n_accent(const cst_item* syl) {
  return Count(DistanceTo(Syl(syl), true, SylAccented));
}
// Gives the string "0" or "1" rather than an integer value.
const cst_val* ff_accented(const cst_item* syl) { return val_string_n(SylAccented(syl) ? 1 : 0); }

// The vowel is the first phone whose name starts with one of a, e, i, o, u. The value returned is
// the one held by the segment, not a copy.
const cst_val* ff_syl_vowel(const cst_item* syl) {
  for (const cst_item* s = item_daughter(item_as(syl, "SylStructure")); s != nullptr;
       s = item_next(s)) {
    const char* name = item_feat_string(s, "name");
    // strchr also finds the terminating zero, so an empty name would pass as a vowel without the
    // first test.
    if (name[0] != '\0' && strchr("aeiou", name[0]) != nullptr) return item_feat(s, "name");
  }
  return &val_string_novowel;
}

// The function-word lists by word, built once: a word in several lists takes the first list's
// part of speech, as a scan of the lists in order would.
const std::unordered_map<std::string_view, const cst_val*>& FunctionWords() {
  // The keys are views into the strings of `us_gpos`, so those lists must stay in place for the
  // life of the program. emplace leaves an existing key alone, which is what makes the first list
  // win.
  static const std::unordered_map<std::string_view, const cst_val*> words = [] {
    std::unordered_map<std::string_view, const cst_val*> m;
    for (int s = 0; us_gpos[s] != nullptr; ++s)
      for (int t = 1; us_gpos[s][t] != nullptr; ++t)
        m.emplace(val_string(us_gpos[s][t]), us_gpos[s][0]);
    return m;
  }();
  return words;
}

// The match is on the exact text of the name, so a word spelled with other letter case than in the
// lists comes out as "content".
const cst_val* ff_gpos(const cst_item* word) {
  const auto& words = FunctionWords();
  const auto it = words.find(item_feat_string(word, "name"));
  return it != words.end() ? it->second : &val_string_content;
}

// Counts the words before this one, so the phrase's first word gives 0.
const cst_val* ff_pos_in_phrase(const cst_item* word) {
  int n = 0;
  for (const cst_item* w = item_prev(InPhrase(word)); w != nullptr && n <= kUsFeatureCountCap;
       w = item_prev(w))
    ++n;
  return Count(n);
}
// Includes the word itself: the third of five words gives 3 here and 2 from ff_pos_in_phrase, and
// the last word gives 1.
const cst_val* ff_words_out(const cst_item* word) {
  return Count(item_after_length(InPhrase(word)));
}

// Content words from `word` towards one end of the phrase, that end not counted.
int ContentWords(const cst_item* word, bool forward) {
  // The word itself counts if it is a content word and not at the end. With content words at 1, 3
  // and 5 of five, both directions from 3 give 1: 3 counts, while 1 or 5 is the end and is
  // dropped.
  int n = 0;
  for (const cst_item* w = InPhrase(word); w != nullptr && n <= kUsFeatureCountCap;
       w = forward ? item_next(w) : item_prev(w)) {
    if ((forward ? item_next(w) : item_prev(w)) == nullptr) break;
    if (IsContentWord(w)) ++n;
  }
  return n;
}
const cst_val* ff_content_words_in(const cst_item* word) {
  return Count(ContentWords(word, false));
}
const cst_val* ff_content_words_out(const cst_item* word) {
  return Count(ContentWords(word, true));
}

// With no content word ahead the result is not 0, as it is in DistanceTo, but the number of words
// passed. From word 2 of four, with 3 and 4 function words, k ends at 3 and the result is 2. When
// the cap stops the loop, the result is the cap itself.
int ContentDistance(const cst_item* word, bool forward) {
  const cst_item* w0 = InPhrase(word);
  int k = 1;
  for (const cst_item* w = forward ? item_next(w0) : item_prev(w0);
       w != nullptr && k <= kUsFeatureCountCap; w = forward ? item_next(w) : item_prev(w), ++k) {
    if (IsContentWord(w)) return k;
  }
  return k - 1;  // none: the words passed on that side (0 at the phrase's end)
}
const cst_val* ff_p_content(const cst_item* word) { return Count(ContentDistance(word, false)); }
const cst_val* ff_n_content(const cst_item* word) { return Count(ContentDistance(word, true)); }

const cst_val* ff_words_in_phrase(const cst_item* phrase) { return Count(PhraseWords(phrase)); }
const cst_val* ff_syls_in_phrase(const cst_item* phrase) { return Count(PhraseSyllables(phrase)); }
// Counts the phrases before the syllable's own, so syllables of the first phrase give 0.
const cst_val* ff_sub_phrases(const cst_item* syl) {
  int n = 0;
  for (const cst_item* p = item_prev(PhraseOfSyllable(Syl(syl)));
       p != nullptr && n <= kUsFeatureCountCap; p = item_prev(p))
    ++n;
  return Count(n);
}
// Going back to the first phrase makes the total the same whichever phrase is asked.
const cst_val* ff_total_phrases(const cst_item* phrase) {
  return Count(item_after_length(item_first(phrase)));
}
// The sum may pass the cap by the size of one phrase before the loop stops; Count then clips it. A
// phrase without words adds 1, as PhraseWords reports it.
const cst_val* ff_total_words(const cst_item* phrase) {
  int n = 0;
  for (const cst_item* p = item_first(phrase); p != nullptr && n <= kUsFeatureCountCap;
       p = item_next(p))
    n += PhraseWords(p);
  return Count(n);
}
const cst_val* ff_total_syls(const cst_item* phrase) {
  int n = 0;
  for (const cst_item* p = item_first(phrase); p != nullptr && n <= kUsFeatureCountCap;
       p = item_next(p))
    n += PhraseSyllables(p);
  return Count(n);
}

}  // namespace

// item_equal compares the shared contents, so one item seen through two relations counts as the
// same. Nulls are settled first: two are equal, one is not.
bool SameItem(const cst_item* a, const cst_item* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return item_equal(a, b) != 0;
}

// A syllable without the feature, or no syllable, is treated as unstressed.
int SylStress(const cst_item* syl) {
  return syl != nullptr && item_feat_present(syl, "stress") ? item_feat_int(syl, "stress") : 0;
}

// The presence of either feature is enough; its value is not looked at.
bool SylAccented(const cst_item* syl) {
  return syl != nullptr && (item_feat_present(syl, "accent") || item_feat_present(syl, "endtone"));
}

// Goes through ff_gpos, so a word is a content word when no function-word list holds it. The texts
// are compared, not the pointers.
bool IsContentWord(const cst_item* word) {
  return strcmp(val_string(ff_gpos(word)), "content") == 0;
}

// A phrase without words is reported as 1, never 0. The count is not capped here; callers clip it.
int PhraseWords(const cst_item* phrase) {
  int n = item_after_length(item_daughter(phrase));
  return n == 0 ? 1 : n;
}

// Already capped, unlike PhraseWords. Words without syllables add nothing.
int PhraseSyllables(const cst_item* phrase) {
  int n = 0;
  for (const cst_item* w = item_daughter(phrase); w != nullptr && n <= kUsFeatureCountCap;
       w = item_next(w))
    n += item_after_length(item_daughter(item_as(w, "SylStructure")));
  return n > kUsFeatureCountCap ? kUsFeatureCountCap : n;
}

int FeatureInt(cst_ffunction f, const cst_item* item) {
  return item != nullptr ? val_int(f(item)) : 0;
}
// The text belongs to the feature's value, so callers must neither free it nor keep it longer than
// the item it may come from.
const char* FeatureString(cst_ffunction f, const cst_item* item) {
  return item != nullptr ? val_string(f(item)) : "0";
}

// The initialisers are matched to the fields of FeatureTable by position. All have the same type,
// so a swapped pair would still compile and give wrong labels; keep both orders in step.
const FeatureTable& Features() {
  static const FeatureTable t = {
      ff_pos_in_syl,    ff_syl_numphones, ff_pos_in_word,      ff_word_numsyls,
      ff_syl_in,        ff_syl_out,       ff_ssyl_in,          ff_ssyl_out,
      ff_asyl_in,       ff_asyl_out,      ff_p_stress,         ff_n_stress,
      ff_p_accent,      ff_n_accent,      ff_syl_vowel,        ff_gpos,
      ff_pos_in_phrase, ff_words_out,     ff_content_words_in, ff_content_words_out,
      ff_p_content,     ff_n_content,     ff_words_in_phrase,  ff_syls_in_phrase,
      ff_sub_phrases,   ff_total_phrases, ff_total_words,      ff_total_syls,
      ff_accented,
  };
  return t;
}

}  // namespace usenglish

// Counts the item itself and everything after it, 0 for null. There is no cap, so the cost is the
// length of the rest of the list.
int item_after_length(const cst_item* item) {
  int n = 0;
  for (const cst_item* i = item; i != nullptr; i = item_next(i)) ++n;
  return n;
}

// Features are looked up by these exact strings, several of which differ from the field names, so
// a changed name would no longer be found. Both uses share the functions from Features(), which
// keeps registered and directly read values the same.
void qjx_us_ff_register(cst_features* ffunctions) {
  const usenglish::FeatureTable& t = usenglish::Features();
  const struct {
    const char* name;
    cst_ffunction f;
  } table[] = {
      {"pos_in_syl", t.pos_in_syl},
      {"syl_numphones", t.syl_numphones},
      {"pos_in_word", t.pos_in_word},
      {"word_numsyls", t.word_numsyls},
      {"syl_in", t.syl_in},
      {"syl_out", t.syl_out},
      {"ssyl_in", t.ssyl_in},
      {"ssyl_out", t.ssyl_out},
      {"asyl_in", t.asyl_in},
      {"asyl_out", t.asyl_out},
      {"lisp_distance_to_p_stress", t.p_stress},
      {"lisp_distance_to_n_stress", t.n_stress},
      {"lisp_distance_to_p_accent", t.p_accent},
      {"lisp_distance_to_n_accent", t.n_accent},
      {"syl_vowel", t.syl_vowel},
      {"gpos", t.gpos},
      {"pos_in_phrase", t.pos_in_phrase},
      {"words_out", t.words_out},
      {"content_words_in", t.content_words_in},
      {"content_words_out", t.content_words_out},
      {"lisp_distance_to_p_content", t.p_content},
      {"lisp_distance_to_n_content", t.n_content},
      {"lisp_num_words_in_phrase", t.words_in_phrase},
      {"lisp_num_syls_in_phrase", t.syls_in_phrase},
      {"sub_phrases", t.sub_phrases},
      {"lisp_total_phrases", t.total_phrases},
      {"lisp_total_words", t.total_words},
      {"lisp_total_syls", t.total_syls},
      {"accented", t.accented},
  };
  for (const auto& e : table) ff_register(ffunctions, e.name, e.f);
}
