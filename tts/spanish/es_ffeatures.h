// The Spanish module's item features, registered by `es_ff_register` and read directly by the
// label writer.
#pragma once

#include "flite_items.h"
#include "spanish.h"

namespace spanish {

struct FeatureTable {
  cst_ffunction pos_in_syl, syl_numphones, pos_in_word, word_numsyls, syl_in, syl_out, ssyl_in,
      ssyl_out, p_stress, n_stress, syl_vowel, gpos, pos_in_phrase, words_out, content_words_in,
      content_words_out, p_content, n_content, words_in_phrase, syls_in_phrase, sub_phrases,
      total_phrases, total_words, total_syls;
};
const FeatureTable& Features();

// Value of a feature of `item`; 0 or "0" when there is no item.
int FeatureInt(cst_ffunction f, const cst_item* item);
const char* FeatureString(cst_ffunction f, const cst_item* item);

int SylStress(const cst_item* syl);

// A feature the analysis set on `item` itself, read from the item's own list: "0" when the item
// or the feature is missing, as a feature path gives it. For names that are no item function:
// a path would first search the voice's whole function list for them in vain.
inline const char* OwnFeature(const cst_item* item, const char* name) {
  const cst_val* v = item != nullptr ? feat_val(item_feats(item), name) : nullptr;
  return v != nullptr ? val_string(v) : "0";
}
using znt::InPhrase;
using znt::PhraseOfWord;
using znt::WordOfSyllable;
// The class of the first function-word list holding `name` ("in", "wp", ...), or null.
const char* WordClass(const char* name);
bool InList(const char* name, const char* cls);

}  // namespace spanish
