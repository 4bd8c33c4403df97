// Internals of the tagging driver shared with the tests.
#pragma once

#include "korean_postag.h"

namespace korean {

// Tags one syllable from its context; answers a code from 1 to 74.
using SyllableTagger = int (*)(const KoreanPosContext* context, void* user);

// The stage cascade: stage 1, then 2, then 3 until one answers.
int CascadeTagger(const KoreanPosContext* context, void* user);

// KOREAN_POSTagSyllables with the given tagger.
int TagCells(const char* cells, int length, char* tagText, SyllableTagger tagger, void* user);

// KOREAN_POSTagSentence with the given tagger.
int TagSentence(const char* sentence, char* analysis, SyllableTagger tagger, void* user);

}  // namespace korean
