// The English module's item features, registered by `qjx_us_ff_register` and read directly by
// the label writer.
#pragma once

#include "flite_items.h"
#include "usenglish.h"

namespace usenglish {

struct FeatureTable {
  cst_ffunction pos_in_syl, syl_numphones, pos_in_word, word_numsyls, syl_in, syl_out, ssyl_in,
      ssyl_out, asyl_in, asyl_out, p_stress, n_stress, p_accent, n_accent, syl_vowel, gpos,
      pos_in_phrase, words_out, content_words_in, content_words_out, p_content, n_content,
      words_in_phrase, syls_in_phrase, sub_phrases, total_phrases, total_words, total_syls,
      accented;
};
const FeatureTable& Features();

// Value of a feature of `item`; 0 or "0" when there is no item.
int FeatureInt(cst_ffunction f, const cst_item* item);
const char* FeatureString(cst_ffunction f, const cst_item* item);

bool SameItem(const cst_item* a, const cst_item* b);
int SylStress(const cst_item* syl);
bool SylAccented(const cst_item* syl);
using znt::InPhrase;
using znt::PhraseOfWord;
using znt::WordOfSyllable;
bool IsContentWord(const cst_item* word);
int PhraseWords(const cst_item* phrase);
int PhraseSyllables(const cst_item* phrase);

}  // namespace usenglish
