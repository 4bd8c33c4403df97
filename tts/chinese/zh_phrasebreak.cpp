// Phrase breaks: a CRF model over the part-of-speech texts around each word, corrected by fixed
// rules for commas, paired conjunctions and the conjunctions that introduce a clause.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "chinese.h"

namespace {

constexpr int kFeatures = 6;

// GBK texts of the rules.
const char kComma[] = "\xA3\xAC";      // ，
const char kEnumComma[] = "\xA1\xA2";  // 、
const char* const kPairs[][2] = {
    {"\xB2\xBB\xCA\xC7", "\xBE\xCD\xCA\xC7"},  // 不是 就是
    {"\xD3\xEB\xC6\xE4", "\xB2\xBB\xC8\xE7"},  // 与其 不如
    {"\xC8\xF4", "\xD4\xF2"},                  // 若 则
    {"\xCB\xE4\xC8\xBB", "\xBF\xC9"},          // 虽然 可
    {"\xB7\xC7", "\xBC\xB4"},                  // 非 即
};
// 即使 但是 跟 与 同 及 而 况 况且 何况 乃至 则 乃 就 于是 至于 说到 此外 像 如 一般 比方 然而 偏偏
// 只是 不过 至于 致 不料 岂知 原来 因为 由于 以便 因此 所以 是故 以致 或 抑 如果 若是 假如 假使
// 倘若 要是 好比 如同 似乎 等于 不如 不及 虽然 固然 尽管 纵然 即使
const char* const kIntroducing[] = {
    "\xBC\xB4\xCA\xB9", "\xB5\xAB\xCA\xC7", "\xB8\xFA",         "\xD3\xEB",
    "\xCD\xAC",         "\xBC\xB0",         "\xB6\xF8",         "\xBF\xF6",
    "\xBF\xF6\xC7\xD2", "\xBA\xCE\xBF\xF6", "\xC4\xCB\xD6\xC1", "\xD4\xF2",
    "\xC4\xCB",         "\xBE\xCD",         "\xD3\xDA\xCA\xC7", "\xD6\xC1\xD3\xDA",
    "\xCB\xB5\xB5\xBD", "\xB4\xCB\xCD\xE2", "\xCF\xF1",         "\xC8\xE7",
    "\xD2\xBB\xB0\xE3", "\xB1\xC8\xB7\xBD", "\xC8\xBB\xB6\xF8", "\xC6\xAB\xC6\xAB",
    "\xD6\xBB\xCA\xC7", "\xB2\xBB\xB9\xFD", "\xD6\xC1\xD3\xDA", "\xD6\xC2",
    "\xB2\xBB\xC1\xCF", "\xC6\xF1\xD6\xAA", "\xD4\xAD\xC0\xB4", "\xD2\xF2\xCE\xAA",
    "\xD3\xC9\xD3\xDA", "\xD2\xD4\xB1\xE3", "\xD2\xF2\xB4\xCB", "\xCB\xF9\xD2\xD4",
    "\xCA\xC7\xB9\xCA", "\xD2\xD4\xD6\xC2", "\xBB\xF2",         "\xD2\xD6",
    "\xC8\xE7\xB9\xFB", "\xC8\xF4\xCA\xC7", "\xBC\xD9\xC8\xE7", "\xBC\xD9\xCA\xB9",
    "\xCC\xC8\xC8\xF4", "\xD2\xAA\xCA\xC7", "\xBA\xC3\xB1\xC8", "\xC8\xE7\xCD\xAC",
    "\xCB\xC6\xBA\xF5", "\xB5\xC8\xD3\xDA", "\xB2\xBB\xC8\xE7", "\xB2\xBB\xBC\xB0",
    "\xCB\xE4\xC8\xBB", "\xB9\xCC\xC8\xBB", "\xBE\xA1\xB9\xDC", "\xD7\xDD\xC8\xBB",
    "\xBC\xB4\xCA\xB9",
};
static_assert(sizeof kIntroducing / sizeof kIntroducing[0] == 57, "57 introducing conjunctions");

// A text of one or two characters is its own code; any other length has none.
bool HasCode(const char* text) {
  const size_t n = strnlen(text, 5);
  return n == 2 || n == 4;
}

bool SameCode(const char* text, const char* listed) {
  return HasCode(text) && strcmp(text, listed) == 0;
}

const ChineseWord* WordAt(const MyVector* words, int32_t i) {
  return static_cast<const ChineseWord*>(GetValueMyVector(words, i));
}

// Characters of a number written out in words: digits, units and their capital and traditional
// forms (零〇一二两兩三四五六七八九十百千万萬亿億壹贰貳叁參肆伍陆陸柒捌玖拾佰仟).
const char kNumberChars[] =
    "\xC1\xE3\xA9\x96\xD2\xBB\xB6\xFE\xC1\xBD\x83\xC9\xC8\xFD\xCB\xC4\xCE\xE5\xC1\xF9\xC6\xDF"
    "\xB0\xCB\xBE\xC5\xCA\xAE\xB0\xD9\xC7\xA7\xCD\xF2\xC8\x66\xD2\xDA\x83\x7C\xD2\xBC\xB7\xA1"
    "\xD9\x45\xC8\xFE\x85\xA2\xCB\xC1\xCE\xE9\xC2\xBD\xEA\x91\xC6\xE2\xB0\xC6\xBE\xC1\xCA\xB0"
    "\xB0\xDB\xC7\xAA";

bool IsNumberChar(const char* c) {
  for (size_t i = 0; kNumberChars[i] != '\0'; i += 2)
    if (c[0] == kNumberChars[i] && c[1] == kNumberChars[i + 1]) return true;
  return false;
}

bool StartsNumber(const ChineseWord* w) {
  return strnlen(w->spoken, 2) == 2 && IsNumberChar(w->spoken);
}

bool EndsNumber(const ChineseWord* w) {
  const size_t n = strnlen(w->spoken, CHINESE_TEXT_SIZE);
  return n >= 2 && n % 2 == 0 && IsNumberChar(w->spoken + n - 2);
}

// Whether word i and the next are parts of one number: the first ends in a number character and
// the next begins with one.
bool InsideNumber(const MyVector* words, int32_t i, int32_t n) {
  return i + 1 < n && EndsNumber(WordAt(words, i)) && StartsNumber(WordAt(words, i + 1));
}

// The label the model gives a word's features; empty when it gives none.
void Label(CrfModel* model, const MyVector* words, int32_t i, char* label) {
  label[0] = '\0';
  static const char kLetters[kFeatures] = {'a', 'b', 'c', 'd', 'e', 'f'};
  static const int kOffsets[kFeatures] = {-2, -1, 0, 1, 2, 3};
  MyVector* features = static_cast<MyVector*>(malloc(sizeof(MyVector)));
  if (!features) return;
  VECTOR_Initialize(features, CRF_NAME_SIZE);
  MyVectorAddr tokens;
  InitMyVectorAddr(&tokens);
  if (PushBackMyVectorAddr(&tokens, features) != 0) {
    free(features);
    return;
  }
  bool ok = true;
  for (int f = 0; f < kFeatures && ok; ++f) {
    const ChineseWord* neighbour = WordAt(words, i + kOffsets[f]);
    char element[CRF_NAME_SIZE] = {};
    snprintf(element, sizeof element, "%c%.*s", kLetters[f], CRF_NAME_MAX - 1,
             neighbour ? neighbour->pos : "");
    ok = PushBackMyVector(features, element) == 0;
  }
  MyVector labels;
  VECTOR_Initialize(&labels, CRF_NAME_SIZE);
  if (ok) {
    EvalCRF(model, &tokens, &labels);
    const char* first = static_cast<const char*>(GetValueMyVector(&labels, 0));
    if (first) snprintf(label, CRF_NAME_SIZE, "%.*s", CRF_NAME_MAX, first);
  }
  VECTOR_Finalize(&labels);
  ClearMyVectorAddr(&tokens);
}

}  // namespace

int CHINESE_InitPhraseBreak(CrfModel* model, const char* path) {
  if (!model) return -1;
  InitCRF(model);
  if (!path || LoadCRF(model, path) != 0) return -1;
  return 0;
}

int CHINESE_ClearPhraseBreak(CrfModel* model) {
  if (model) ClearCRF(model);
  return 0;
}

int CHINESE_PredictPhraseBreak(CrfModel* model, MyVector* words) {
  if (!words) return 0;
  const int32_t n = GetSizeMyVector(words);
  for (int32_t i = 0; i < n; ++i) {
    ChineseWord* word = static_cast<ChineseWord*>(GetValueMyVector(words, i));
    word->breakLevel = 1;
    // A listener hears no pause inside a number ("三 佰 米" is three hundred metres), whatever
    // the model says of its words' tags (the capital numerals are tagged "etc").
    if (InsideNumber(words, i, n)) continue;
    char label[CRF_NAME_SIZE];
    if (model)
      Label(model, words, i, label);
    else
      label[0] = '\0';
    if (label[0] != '\0' && strcmp(label, "1") != 0) word->breakLevel = 3;  // no label: no break

    if (strcmp(word->written, kComma) == 0 || strcmp(word->written, kEnumComma) == 0) {
      word->breakLevel = 3;
      continue;
    }
    if (i + 1 >= n) continue;
    const ChineseWord* next = WordAt(words, i + 1);
    const ChineseWord* previous = i > 0 ? WordAt(words, i - 1) : nullptr;
    bool paired = false;
    for (const auto& pair : kPairs)
      paired = paired ||
               (previous && SameCode(previous->spoken, pair[0]) && SameCode(next->spoken, pair[1]));
    if (paired) {
      word->breakLevel = 3;
      continue;
    }
    if (strcmp(next->pos, "c") == 0) {
      for (const char* conjunction : kIntroducing)
        if (SameCode(next->spoken, conjunction)) word->breakLevel = 3;
    }
  }
  return 0;
}
