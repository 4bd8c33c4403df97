// Walks between the items of a Flite utterance that the label writers of the language modules
// built on the library share: a segment to its syllable, word and phrase, and a phrase's end tone.
#pragma once

extern "C" {
#include "flite.h"
}

namespace znt {

// A word (any relation) to its item in "Phrase"; null when none.
inline const cst_item* InPhrase(const cst_item* word) {
  return word != nullptr ? item_as(word, "Phrase") : nullptr;
}

// A syllable (any relation) to its item in "Word"; null when none.
inline const cst_item* WordOfSyllable(const cst_item* syl) {
  const cst_item* ss = syl != nullptr ? item_as(syl, "SylStructure") : nullptr;
  const cst_item* w = ss != nullptr ? item_parent(ss) : nullptr;
  return w != nullptr ? item_as(w, "Word") : nullptr;
}

// A word to its phrase item; null when none.
inline const cst_item* PhraseOfWord(const cst_item* word) {
  const cst_item* pw = InPhrase(word);
  return pw != nullptr ? item_parent(pw) : nullptr;
}

// The segment's syllable (in "Syllable"), word (in "Word") and phrase; null when none.
struct SegmentContext {
  const cst_item* syl = nullptr;
  const cst_item* word = nullptr;
  const cst_item* phrase = nullptr;
};

inline SegmentContext ContextOf(const cst_item* seg) {
  SegmentContext c;
  if (seg == nullptr) return c;
  const cst_item* ss = item_as(seg, "SylStructure");
  const cst_item* syl = ss != nullptr ? item_parent(ss) : nullptr;
  if (syl == nullptr) return c;
  c.syl = item_as(syl, "Syllable");
  c.word = WordOfSyllable(syl);
  c.phrase = PhraseOfWord(c.word);
  return c;
}

// The end tone of the phrase's last syllable, "0" when it has none.
inline const char* EndTone(const cst_item* phrase) {
  const cst_item* lastWord = phrase != nullptr ? item_last_daughter(phrase) : nullptr;
  const cst_item* ws = lastWord != nullptr ? item_as(lastWord, "SylStructure") : nullptr;
  const cst_item* lastSyl = ws != nullptr ? item_last_daughter(ws) : nullptr;
  if (lastSyl == nullptr || !item_feat_present(lastSyl, "endtone")) return "0";
  return item_feat_string(lastSyl, "endtone");
}

}  // namespace znt
