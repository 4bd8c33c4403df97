// Mandarin text front end: the records one sentence passes through (analysis context, words,
// phone information), the context-label writer, the word vector and segmentation. All texts are
// GBK, NUL-terminated, in fixed-width fields.
#pragma once

#include <stdint.h>

#include "cart_model.h"
#include "crf_model.h"
#include "kq/export.h"
#include "my_containers.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---- Records ---------------------------------------------------------------------------------
enum {
  CHINESE_TEXT_SIZE = 1280,    // written, spoken, readings, pos
  CHINESE_PHONES_SIZE = 5120,  // phones, spare
  CHINESE_PHONE_NAME_SIZE = 5,
  // Longest word segmentation makes, in characters, so that a reading and a few phones per
  // character fit the fields.
  CHINESE_MAX_WORD_CHARS = 255,
};

// One word of the sentence; segmentation makes it, the later stages fill it in.
typedef struct ChineseWord {
  char written[CHINESE_TEXT_SIZE];
  char spoken[CHINESE_TEXT_SIZE];
  char readings[CHINESE_TEXT_SIZE];  // one reading name and one blank per character
  char phones[CHINESE_PHONES_SIZE];  // blank-separated phones
  char pos[CHINESE_TEXT_SIZE];       // one lower-case letter, "nx", "etc", or empty
  char spare[CHINESE_PHONES_SIZE];
  int32_t breakLevel;  // -1 not predicted, 1 word boundary, 3 phrase boundary with pause
} ChineseWord;

// Analysis context of the module.
typedef struct ChineseLingAnal {
  MyVector words;  // ChineseWord by value, in text order
  CartModel cart;
  CrfModel phraseBreak;
  const char* phraseBreakPath;  // owned by the engine's model-file record
} ChineseLingAnal;

// Phone information of one phone of the sentence, pauses included.
typedef struct ChinesePhoneInfo {
  char prev2Phone[CHINESE_PHONE_NAME_SIZE];  // "nil" when there is none
  char prevPhone[CHINESE_PHONE_NAME_SIZE];
  char phone[CHINESE_PHONE_NAME_SIZE];
  char nextPhone[CHINESE_PHONE_NAME_SIZE];
  char next2Phone[CHINESE_PHONE_NAME_SIZE];
  char tone;  // '1'..'9' or 'x'
  int16_t prevWordPos;
  int16_t wordPos;
  int16_t nextWordPos;
  int16_t prevWordPhones;
  int16_t wordPhones;
  int16_t nextWordPhones;
  int16_t minorPhraseWords;
  int16_t wordInGroup;
  int16_t minorPhraseRest;
  int16_t majorPhraseWords;
  int16_t wordInMinorPhrase;
  int16_t majorPhraseRest;
  int16_t sentenceWords;
  int16_t wordInSentence;
  int16_t sentenceRest;
  int16_t prevWordSyllables;
  int16_t wordSyllables;
  int16_t nextWordSyllables;
  int16_t syllableInWord;
  int16_t syllableRest;
  int16_t breakLevel;
  int16_t syllableIndex;
  int16_t wordIndex;
} ChinesePhoneInfo;

// The phone information of one sentence.
typedef struct ChineseInfoLab {
  int32_t count;
  ChinesePhoneInfo* entries;  // owned, `count` entries; null when empty
} ChineseInfoLab;

KQ_EXPORT int CHINESE_InitInfoLab(ChineseInfoLab* lab);
KQ_EXPORT int CHINESE_ClearInfoLab(ChineseInfoLab* lab);

// POS number of a `pos` text as the phone information carries it: 0 for anything unknown.
int CHINESE__PosNumber(const char* pos);

// ---- Context labels ----------------------------------------------------------------------------
// Longest label: five two-character names, seven 16-bit numbers, tone, T value and separators.
enum { CHINESE_LABEL_MAX = 73 };

// Writes the label of `entry` into `label`, at most `size` bytes with the NUL. `entry` is an
// element of one sentence's entry array: when it has a next phone that is no pause, the next
// element's `wordInSentence` is read.
void CHINESE__MakeLabel(char* label, int size, const ChinesePhoneInfo* entry);

// ---- Word vector and segmentation
// ----------------------------------------------------------------
KQ_EXPORT int CHINESE_InitSent(MyVector* words);
KQ_EXPORT int CHINESE_ClearSent(MyVector* words);
// Empties the vector and appends n fresh words; -1 (vector empty) when n <= 0.
KQ_EXPORT int CHINESE_SetEojeolSize(MyVector* words, int n);
// Resizes the vector to n words; new slots get fresh words, a smaller n drops words from the end.
KQ_EXPORT int CHINESE_ExpandEojeol(MyVector* words, int n);
// Segments one normalised sentence (spoken and written text with FF segment delimiters) into
// words of the lexicon; always 0.
KQ_EXPORT int CHINESE_FillSent(MyVector* words, const char* spoken, const char* written);
// strcmp / STRICMP of `key` with the text that the table row `row` points to first.
KQ_EXPORT int CHINESE_word_cmp(const void* key, const void* row);
KQ_EXPORT int CHINESE_word_casecmp(const void* key, const void* row);

// Tag code of a GBK word in the lexicon (a lower-case letter, '_' for "etc", '+' for "nx"), 0 for
// no word.
int CHINESE__LookupLexiconPos(const char* word);

// Segmentation over any lexicon with the lookup's form; `cells` (optional) receives the number of
// candidate cells the call set up.
typedef int (*ChineseLexiconLookup)(const char* word);
int CHINESE__FillSentWith(MyVector* words, const char* spoken, const char* written,
                          ChineseLexiconLookup lookup, int64_t* cells);

// ---- Number and pattern reading
// ------------------------------------------------------------------ Tokens are runs of GBK symbol
// characters (lead bytes A1 to A9). Every reader writes a NUL-terminated reading of at most `size`
// bytes with the NUL, stopping before the first piece that would not fit.
enum { CHINESE_NORMAL_TEXT_SIZE = 10240 };  // written text, spoken text, token, reading

// Quantity reading of full-width digits: up to five digits as a number (一百零一, 二千零一十二),
// more digit by digit.
void ChinesePreprocess_ReadNumber(char* reading, int size, const char* digits);
// Digit by digit when the first digit is ０ or the context is 年 (directly, or after a
// delimiter); otherwise the quantity reading.
void ChinesePreprocess_ReadInteger(char* reading, int size, const char* digits,
                                   const char* context);
// Pattern readers, each given a token the automaton accepted for its pattern.
void ChinesePreprocess_ReadDecimal(char* reading, int size, const char* token);
void ChinesePreprocess_ReadFraction(char* reading, int size, const char* token);
void ChinesePreprocess_ReadTimeAm(char* reading, int size, const char* token);
void ChinesePreprocess_ReadTimePm(char* reading, int size, const char* token);
void ChinesePreprocess_ReadPercent(char* reading, int size, const char* token);
void ChinesePreprocess_ReadPerMille(char* reading, int size, const char* token);
// Reads a token (or its leading part) with its context: the unit that closes it in the written
// text and, when that is the delimiter, the character after it. Returns the split offset k
// (2 <= k < token length) when only the first k bytes were read, else 0.
int ChinesePreprocess_ReadToken(char* reading, int size, const char* token, const char* context);

// ---- Normalisation
// -------------------------------------------------------------------------------
KQ_EXPORT int ChinesePreprocess_Initialize(void);
KQ_EXPORT void ChinesePreprocess_Finalize(void);
// Makes the written and the spoken text (each CHINESE_NORMAL_TEXT_SIZE bytes) of a GBK sentence:
// the same FF delimiters in the same order, each spoken piece equal to its written piece or its
// reading. A sentence too long for the buffers ends at the last piece both texts hold whole.
KQ_EXPORT int ChinesePreprocess_Do(char* spoken, char* written, const char* sentence);
// The segment walker: reads the written text's tokens into the spoken text.
int ChinesePreprocess_Normalise(char* spoken, char* written);

// ---- Part-of-speech tagging
// ----------------------------------------------------------------------
KQ_EXPORT int CHINESE_InitPosTag(void);
KQ_EXPORT int CHINESE_ClearPosTag(void);
// Tags every word whose `pos` is empty from the fallback table.
KQ_EXPORT int CHINESE_TaggingPosTag(MyVector* words);
// Fallback tag of a text (null counts as empty) into `out` (at least four bytes).
KQ_EXPORT int CHINESE__PredictPosTag(const char* text, char* out);

// ---- Phrase breaks
// ------------------------------------------------------------------------------- Loads the
// phrase-break model; -1 when the file cannot be loaded (the model is then empty).
KQ_EXPORT int CHINESE_InitPhraseBreak(CrfModel* model, const char* path);
KQ_EXPORT int CHINESE_ClearPhraseBreak(CrfModel* model);
// Sets `breakLevel` of every word to 1 or 3.
KQ_EXPORT int CHINESE_PredictPhraseBreak(CrfModel* model, MyVector* words);

// ---- Analysis driver
// ----------------------------------------------------------------------------- Sets up the context
// (word vector, ".cart" and ".pb" models of the voice); always 0.
KQ_EXPORT int CHINESE_InitLingAnal(ChineseLingAnal* context);
KQ_EXPORT int CHINESE_ClearLingAnal(ChineseLingAnal* context);
// Analyses one GBK sentence into `lab`, which must be empty: 0 (possibly no entry), or -1 when no
// word is left or the entries cannot be allocated (`lab` stays empty).
KQ_EXPORT int CHINESE_ProcessLingAnal(ChineseLingAnal* context, const char* sentence,
                                      ChineseInfoLab* lab);
// A reading the sentence's text gives one of its characters (a reading mark after it): the
// `occurrence`-th (from 0) character `code` (GBK, two bytes) of the sentence reads as reading `id`.
typedef struct ChineseMarkedReading {
  uint16_t code;
  int32_t occurrence;
  int32_t id;
} ChineseMarkedReading;
// As CHINESE_ProcessLingAnal, with `count` marked readings (null when none) in place of the
// readings the tables give those characters. A marked character that the analysis does not read
// as written (a symbol token's reading) keeps the tables' reading.
int CHINESE__ProcessLingAnalMarked(ChineseLingAnal* context, const char* sentence,
                                   const ChineseMarkedReading* marked, int count,
                                   ChineseInfoLab* lab);
// Adds the pauses to the words' phones and fills `lab`: 0, or -1 when out of memory.
int CHINESE__MakeInfoLab(MyVector* words, ChineseInfoLab* lab);
// 0 for empty phones, else 1 + the number of white-space characters.
int CHINESE__CountPhones(const ChineseWord* word);

#ifdef __cplusplus
}
#endif
