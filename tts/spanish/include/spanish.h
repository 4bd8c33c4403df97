// The Spanish text module: one sentence of UTF-8 text, converted to ISO-8859-1, becomes one
// full-context label per segment through the Flite library's text-analysis chain with the
// module's own phone set, lexicon, letter-to-sound rules, syllabification, token expansion,
// phrasing, intonation, post-lexical rules and item features.
#pragma once

#include <string>

#include "kq/export.h"
#include "linguistic_analysis.h"

extern "C" {
#include "flite.h"
}

enum {
  SPANISH_ERR_VOICE = 11005,  // the analysis voice cannot be made
};

// Counts in the item features and labels never exceed this.
constexpr int kEsFeatureCountCap = 19;

extern "C" {
// Module voice (remembered as `spanish_female_diphone`); null on failure.
cst_voice* register_spanish_female(void);
void unregister_spanish_female(cst_voice* voice);
void spanish_init(cst_voice* v);
void spanish_deinit(cst_voice* v);
cst_lexicon* es_lex_init(void);
int es_syl_boundary(const cst_item* i, const cst_val* rest);
void es_ff_register(cst_features* ffunctions);
cst_utterance* es_textanalysis(cst_utterance* u);
cst_utterance* es_phrasing(cst_utterance* u);
cst_utterance* es_intonation(cst_utterance* u);
cst_utterance* es_postlex(cst_utterance* u);

// Token expansion. Texts are ISO-8859-1; results are word lists (string values), owned by the
// caller (delete_val).
cst_val* es_tokentowords(cst_item* token);
KQ_EXPORT cst_val* es_exp_number(const char* digits, int flags);
KQ_EXPORT cst_val* es_exp_digits(const char* text);
KQ_EXPORT cst_val* es_exp_real(const char* text);
KQ_EXPORT cst_val* es_exp_money(const char* amount, const char* code);
KQ_EXPORT cst_val* es_exp_date(const char* day, const char* month, const char* year);
KQ_EXPORT cst_val* es_exp_letters(const char* text);
// A new lower-cased copy; the caller frees it with cst_free.
KQ_EXPORT char* es_downcase(const char* text);

extern const cst_phoneset es_phoneset;
extern const char* const* const es_lex_phone_table;
}

// Flags of a number.
enum {
  ES_NUM_ORDINAL = 1,
  ES_NUM_FEMININE = 2,
  ES_NUM_SHORT = 8,  // shortened form before a following word or scale
};

namespace spanish {

// The module's four entries.
int Initialize();
int Process(char* text, int length);
void Clean();
void Finalize();

// The module's voice and current utterance (null when none).
cst_voice* Voice();
cst_utterance* CurrentUtterance();

// The ISO-8859-1 text of a UTF-8 literal (test and table helper).
std::string Latin1(const char* utf8);

}  // namespace spanish
