// Item features of the Spanish labels. Counts stop at kEsFeatureCountCap; the first and last
// syllable (and word) are those of the item's phrase.
#include "es_ffeatures.h"

#include <string.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

extern "C" {
#include "cst_val_const.h"
void us_ff_register(cst_features* ffunctions);
}

namespace spanish {

namespace {

// Static values, so that Gpos can keep their addresses and ff_gpos can return them with nothing to
// allocate or free.
DEF_STATIC_CONST_VAL_STRING(val_string_novowel, "novowel");
DEF_STATIC_CONST_VAL_STRING(val_string_content, "content");
DEF_STATIC_CONST_VAL_STRING(val_string_in, "in");
DEF_STATIC_CONST_VAL_STRING(val_string_wp, "wp");
DEF_STATIC_CONST_VAL_STRING(val_string_det, "det");
DEF_STATIC_CONST_VAL_STRING(val_string_pps, "pps");
DEF_STATIC_CONST_VAL_STRING(val_string_ppss, "pps$");
DEF_STATIC_CONST_VAL_STRING(val_string_cc, "cc");

struct WordList {
  const cst_val* cls;
  std::vector<std::string> words;  // ISO-8859-1
};

std::vector<std::string> Words(std::initializer_list<const char*> utf8) {
  std::vector<std::string> w;
  for (const char* s : utf8) w.push_back(Latin1(s));
  return w;
}

// Accents decide the class: "como" is in, "cómo" is wp; "el" is det, "él" is pps. The order of the
// lists counts too, since WordClass and ff_gpos take the first list that holds a word.
const std::vector<WordList>& Gpos() {
  static const std::vector<WordList> lists = {
      {&val_string_in,
       Words({"a",     "adonde",  "al",     "alrededor", "antes",   "bajo",    "cerca",
              "como",  "con",     "contra", "de",        "del",     "delante", "dentro",
              "desde", "después", "detrás", "durante",   "en",      "encima",  "enfrente",
              "entre", "fuera",   "hacia",  "hasta",     "para",    "por",     "según",
              "sin",   "sobre",   "tras",   "abajo",     "adentro", "afuera",  "atrás"})},
      {&val_string_wp,
       Words({"cómo", "cuál", "cuáles", "cuándo", "cuánto", "cuánta", "cuántos", "cuántas", "dónde",
              "qué", "quién", "quiénes", "cuyo", "cuya", "cuyos", "cuyas"})},
      {&val_string_det,
       Words({"este", "estos", "esta", "estas", "esto", "ese", "esos", "esa", "esas", "eso",
              "aquel", "aquellos", "aquella", "aquellas", "aquello", "el", "la", "los", "las"})},
      {&val_string_pps,
       Words({"yo",       "tú",       "él",       "ella",     "ellos",   "ellas", "usted",
              "nosotros", "nosotras", "vosotros", "vosotras", "ustedes", "me",    "te",
              "lo",       "nos",      "os",       "le",       "les",     "se"})},
      {&val_string_ppss, Words({"mi", "tu", "su", "nuestra", "nuestro", "vuestra", "vuestro", "mis",
                                "tus", "sus", "nuestras", "nuestros", "vuestras", "vuestros"})},
      {&val_string_cc,
       Words({"y", "e", "ni", "u", "o", "si", "así", "pero", "mas", "sino", "excepto", "salvo",
              "menos", "porque", "pues", "luego", "conque", "aunque"})},
  };
  return lists;
}

// The loops below stop one past the cap, so this clamp brings their result down to it. It bounds
// from above only; the callers pass counts of 0 or more.
const cst_val* Count(int n) { return val_int_n(n > kEsFeatureCountCap ? kEsFeatureCountCap : n); }

// item_equal and not the pointers, because one item has a separate node in each relation. Two
// missing phrases count as the same, a missing and a present one as different.
bool Same(const cst_item* a, const cst_item* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return item_equal(a, b) != 0;
}
bool Stressed(const cst_item* syl) { return SylStress(syl) == 1; }
// In the Syllable relation neighbours run on across words, whereas siblings in SylStructure end
// with the word.
const cst_item* Syl(const cst_item* i) { return i != nullptr ? item_as(i, "Syllable") : nullptr; }
const cst_item* PhraseOfSyllable(const cst_item* syl) { return PhraseOfWord(WordOfSyllable(syl)); }
bool IsContent(const cst_item* word) {
  return WordClass(item_feat_string(word, "name")) == nullptr;
}

// Syllables of the phrase from `syl` one way, `syl` itself not counted, that satisfy `pred`.
template <typename Pred>
int CountSyllables(const cst_item* syl, bool forward, Pred pred) {
  const cst_item* phrase = PhraseOfSyllable(syl);
  // The cap bounds the matches counted, not the steps taken, so a search for rare syllables can
  // walk to the end of the phrase.
  int n = 0;
  for (const cst_item* s = forward ? item_next(syl) : item_prev(syl);
       s != nullptr && n <= kEsFeatureCountCap; s = forward ? item_next(s) : item_prev(s)) {
    // The relation goes on into the next phrase, so this test is what ends the walk at the border.
    if (!Same(PhraseOfSyllable(s), phrase)) break;
    if (pred(s)) ++n;
  }
  return n;
}

// Steps from `syl` to the nearest syllable of its phrase that satisfies `pred`: 1 for the
// neighbour, 3 when two others lie between. 0 means none was found within the cap; `syl` itself is
// not tested, so 0 has no other meaning.
template <typename Pred>
int DistanceTo(const cst_item* syl, bool forward, Pred pred) {
  const cst_item* phrase = PhraseOfSyllable(syl);
  int k = 1;
  for (const cst_item* s = forward ? item_next(syl) : item_prev(syl);
       s != nullptr && k <= kEsFeatureCountCap; s = forward ? item_next(s) : item_prev(s), ++k) {
    if (!Same(PhraseOfSyllable(s), phrase)) break;
    if (pred(s)) return k;
  }
  return 0;
}

// Words of the phrase after (or before) `word` that satisfy `pred`.
template <typename Pred>
int CountWords(const cst_item* word, bool forward, Pred pred) {
  int n = 0;
  // The walk stays among the siblings of the node InPhrase gives, so there is no border test as in
  // CountSyllables; without such a node the count is 0.
  const cst_item* w0 = InPhrase(word);
  for (const cst_item* w = w0 != nullptr ? (forward ? item_next(w0) : item_prev(w0)) : nullptr;
       w != nullptr && n <= kEsFeatureCountCap; w = forward ? item_next(w) : item_prev(w))
    if (pred(w)) ++n;
  return n;
}

int ContentDistance(const cst_item* word, bool forward) {
  const cst_item* w0 = InPhrase(word);
  int k = 1;
  for (const cst_item* w = w0 != nullptr ? (forward ? item_next(w0) : item_prev(w0)) : nullptr;
       w != nullptr && k <= kEsFeatureCountCap; w = forward ? item_next(w) : item_prev(w), ++k)
    if (IsContent(w)) return k;
  return 0;
}

// Siblings before the item, so the first has position 0; a null item also gives 0.
int Before(const cst_item* i) {
  int n = 0;
  for (const cst_item* s = i != nullptr ? item_prev(i) : nullptr;
       s != nullptr && n <= kEsFeatureCountCap; s = item_prev(s))
    ++n;
  return n;
}
// Counts the item itself, so called on a first daughter it gives the number of children, and 0 on
// null.
int FromHere(const cst_item* i) {
  int n = 0;
  for (const cst_item* s = i; s != nullptr && n <= kEsFeatureCountCap; s = item_next(s)) ++n;
  return n;
}
// A phrase without words still counts as one word here, while PhraseSyllables gives it 0.
int PhraseWords(const cst_item* phrase) {
  const int n = FromHere(item_daughter(phrase));
  return n == 0 ? 1 : n;
}
int PhraseSyllables(const cst_item* phrase) {
  int n = 0;
  for (const cst_item* w = item_daughter(phrase); w != nullptr && n <= kEsFeatureCountCap;
       w = item_next(w))
    n += FromHere(item_daughter(item_as(w, "SylStructure")));
  // The loop tests the sum only between words, so the last one can carry it well past the cap.
  return n > kEsFeatureCountCap ? kEsFeatureCountCap : n;
}

const cst_val* ff_pos_in_syl(const cst_item* seg) {
  return Count(Before(item_as(seg, "SylStructure")));
}
const cst_val* ff_syl_numphones(const cst_item* syl) {
  return Count(FromHere(item_daughter(item_as(syl, "SylStructure"))));
}
const cst_val* ff_pos_in_word(const cst_item* syl) {
  return Count(Before(item_as(syl, "SylStructure")));
}
const cst_val* ff_word_numsyls(const cst_item* word) {
  return Count(FromHere(item_daughter(item_as(word, "SylStructure"))));
}
// The syllable itself is in neither ff_syl_in nor ff_syl_out: the second of five syllables has 1
// and 3.
const cst_val* ff_syl_in(const cst_item* syl) {
  return Count(CountSyllables(Syl(syl), false, [](const cst_item*) { return true; }));
}
const cst_val* ff_syl_out(const cst_item* syl) {
  return Count(CountSyllables(Syl(syl), true, [](const cst_item*) { return true; }));
}
const cst_val* ff_ssyl_in(const cst_item* syl) {
  return Count(CountSyllables(Syl(syl), false, Stressed));
}
const cst_val* ff_ssyl_out(const cst_item* syl) {
  return Count(CountSyllables(Syl(syl), true, Stressed));
}
// 0 stands for no stressed syllable before this one within the phrase and the cap, whether or not
// this one is stressed.
const cst_val* ff_p_stress(const cst_item* syl) {
  return Count(DistanceTo(Syl(syl), false, Stressed));
}
const cst_val* ff_n_stress(const cst_item* syl) {
  return Count(DistanceTo(Syl(syl), true, Stressed));
}
const cst_val* ff_syl_vowel(const cst_item* syl) {
  for (const cst_item* s = item_daughter(item_as(syl, "SylStructure")); s != nullptr;
       s = item_next(s)) {
    const char* name = item_feat_string(s, "name");
    // strchr also finds the terminating NUL, so an empty name has to be ruled out first. The first
    // match wins, and the segment's whole name is returned, not the letter.
    if (name[0] != '\0' && strchr("aeiou", name[0]) != nullptr) return item_feat(s, "name");
  }
  return &val_string_novowel;
}
const cst_val* ff_gpos(const cst_item* word) {
  const char* name = item_feat_string(word, "name");
  for (const WordList& l : Gpos())
    for (const std::string& w : l.words)
      if (w == name) return l.cls;
  return &val_string_content;
}
const cst_val* ff_pos_in_phrase(const cst_item* word) { return Count(Before(InPhrase(word))); }
const cst_val* ff_words_out(const cst_item* word) {
  return Count(CountWords(word, true, [](const cst_item*) { return true; }));
}
const cst_val* ff_content_words_in(const cst_item* word) {
  return Count(CountWords(word, false, IsContent));
}
const cst_val* ff_content_words_out(const cst_item* word) {
  return Count(CountWords(word, true, IsContent));
}
const cst_val* ff_p_content(const cst_item* word) { return Count(ContentDistance(word, false)); }
const cst_val* ff_n_content(const cst_item* word) { return Count(ContentDistance(word, true)); }
const cst_val* ff_words_in_phrase(const cst_item* phrase) { return Count(PhraseWords(phrase)); }
const cst_val* ff_syls_in_phrase(const cst_item* phrase) { return Count(PhraseSyllables(phrase)); }
const cst_val* ff_sub_phrases(const cst_item* syl) {
  return Count(Before(PhraseOfSyllable(Syl(syl))));
}
// Going back to the start first makes the totals the same whichever phrase they are asked of.
const cst_item* FirstPhrase(const cst_item* phrase) {
  const cst_item* p = phrase;
  while (p != nullptr && item_prev(p) != nullptr) p = item_prev(p);
  return p;
}
const cst_val* ff_total_phrases(const cst_item* phrase) {
  return Count(FromHere(FirstPhrase(phrase)));
}
const cst_val* ff_total_words(const cst_item* phrase) {
  int n = 0;
  // PhraseWords gives at least 1, so a phrase without words still adds to the total; Count trims
  // what the last phrase carries past the cap.
  for (const cst_item* p = FirstPhrase(phrase); p != nullptr && n <= kEsFeatureCountCap;
       p = item_next(p))
    n += PhraseWords(p);
  return Count(n);
}
const cst_val* ff_total_syls(const cst_item* phrase) {
  int n = 0;
  for (const cst_item* p = FirstPhrase(phrase); p != nullptr && n <= kEsFeatureCountCap;
       p = item_next(p))
    n += PhraseSyllables(p);
  return Count(n);
}

// A hasher of this file's own, so that the map of word classes is not a standard instantiation
// the library would export.
struct WordHash {
  size_t operator()(std::string_view word) const noexcept {
    return std::hash<std::string_view>{}(word);
  }
};

}  // namespace

int SylStress(const cst_item* syl) {
  const cst_val* v = syl != nullptr ? feat_val(item_feats(syl), "stress") : nullptr;
  return v != nullptr ? val_int(v) : 0;
}

const char* WordClass(const char* name) {
  // Each word to the class of the first list holding it, made once.
  static const std::unordered_map<std::string_view, const char*, WordHash> classes = [] {
    // The keys are views into the words of Gpos, which live as long as the program, so no word is
    // copied; a temporary list here would leave them dangling. emplace keeps the first entry for a
    // word.
    std::unordered_map<std::string_view, const char*, WordHash> m;
    for (const WordList& l : Gpos())
      for (const std::string& w : l.words) m.emplace(w, val_string(l.cls));
    return m;
  }();
  // A string_view cannot be made from a null pointer, so this comes before the lookup.
  if (name == nullptr) return nullptr;
  const auto it = classes.find(name);
  return it != classes.end() ? it->second : nullptr;
}

// Asks about one class, so it finds a word in a later list even if an earlier one holds it too,
// where WordClass would report the earlier. "content" is no list and gives false.
bool InList(const char* name, const char* cls) {
  for (const WordList& l : Gpos()) {
    if (strcmp(val_string(l.cls), cls) != 0) continue;
    for (const std::string& w : l.words)
      if (w == name) return true;
  }
  return false;
}

int FeatureInt(cst_ffunction f, const cst_item* item) {
  return item != nullptr ? val_int(f(item)) : 0;
}
// Among the features of this file only ff_syl_vowel and ff_gpos give strings; the rest give
// integers and belong with FeatureInt. A null item gives "0" without calling `f`.
const char* FeatureString(cst_ffunction f, const cst_item* item) {
  return item != nullptr ? val_string(f(item)) : "0";
}

// Filled by position: the order must match the members of FeatureTable, and as the entries share
// one function type the compiler does not notice two that are swapped.
const FeatureTable& Features() {
  static const FeatureTable t = {
      ff_pos_in_syl,    ff_syl_numphones, ff_pos_in_word,      ff_word_numsyls,
      ff_syl_in,        ff_syl_out,       ff_ssyl_in,          ff_ssyl_out,
      ff_p_stress,      ff_n_stress,      ff_syl_vowel,        ff_gpos,
      ff_pos_in_phrase, ff_words_out,     ff_content_words_in, ff_content_words_out,
      ff_p_content,     ff_n_content,     ff_words_in_phrase,  ff_syls_in_phrase,
      ff_sub_phrases,   ff_total_phrases, ff_total_words,      ff_total_syls,
  };
  return t;
}

}  // namespace spanish

void es_ff_register(cst_features* ffunctions) {
  // The library's general features (breaks, punctuation, phone features, onsets and codas), then
  // the module's own; the accent features are not registered and read "0".
  us_ff_register(ffunctions);
  const spanish::FeatureTable& t = spanish::Features();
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
      {"lisp_distance_to_p_stress", t.p_stress},
      {"lisp_distance_to_n_stress", t.n_stress},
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
  };
  // Registered after us_ff_register, so that under a name both use the module's function is the
  // one left.
  for (const auto& e : table) ff_register(ffunctions, e.name, e.f);
  // This has to follow us_ff_register too, which would otherwise put back any of these names it
  // registers.
  for (const char* name : {"accented", "asyl_in", "asyl_out", "last_accent",
                           "lisp_distance_to_p_accent", "lisp_distance_to_n_accent"})
    ff_unregister(ffunctions, name);
}
