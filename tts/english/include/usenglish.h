// The US English text module: one sentence of UTF-8 text becomes one full-context label per
// segment, through the text-analysis chain of the Flite library (tokenizer, number expansion,
// CMU lexicon and letter-to-sound rules, phrasing, intonation, post-lexical rules).
#pragma once

#include "linguistic_analysis.h"

extern "C" {
#include "flite.h"
}

enum {
  USENGLISH_ERR_VOICE = 11005,  // the analysis voice cannot be made
};

// Longest piece of a sentence analysed as one utterance; longer sentences are cut after their
// last clause that fits (a comma or semicolon before a space), else at a space, and analysed
// piece by piece.
constexpr int kMaxUtteranceBytes = 300;
// A run of this many bytes without a space is analysed as a piece of its own.
constexpr int kMaxTokenBytes = 32;

// Counts in the item features and labels never exceed this.
constexpr int kUsFeatureCountCap = 19;

// Makes the analysis voice (remembered as the registered voice); null on failure.
cst_voice* register_cmu_us_qjx(void);
// Deletes `voice` when it is the registered voice and returns null; else returns it untouched.
cst_voice* unregister_cmu_us_qjx(cst_voice* voice);
// Registers the module's item features (the library has a `us_ff_register` of its own).
void qjx_us_ff_register(cst_features* ffunctions);
// Items from `item` to the end of its list, itself included; 0 for null.
int item_after_length(const cst_item* item);

namespace usenglish {

// Folds UTF-8 to ASCII in place within the first `length` bytes and ends the text there.
// Returns the new length.
int FoldToAscii(char* text, int length);

// The module's voice and current utterance (null when none).
cst_voice* Voice();
cst_utterance* CurrentUtterance();

// Runs `fn(ctx)` with the library's error jump set: a library error returns `onError`
// instead of ending the process.
int Guarded(int (*fn)(void*), void* ctx, int onError);

// The module's four entries.
int Initialize();
int Process(char* text, int length);
void Clean();
void Finalize();

}  // namespace usenglish
