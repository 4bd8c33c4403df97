// Analysis driver: runs the stages over one sentence and builds its phone information.
#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <vector>

#include "arbiter.h"
#include "chinese.h"
#include "chinese_g2p.h"
#include "znt_runtime.h"

namespace {

ChineseWord* WordAt(MyVector* words, int i) {
  return static_cast<ChineseWord*>(GetValueMyVector(words, i));
}

bool IsPause(const char* phone) { return strlen(phone) == 4 && strncmp(phone, "pau", 3) == 0; }

// Toned finals such as "ao3" end in a digit and close a syllable, while initials such as "h" do
// not. Pauses also end in a digit and are ruled out first.
bool EndsSyllable(const char* phone) {
  const size_t n = strlen(phone);
  return n > 0 && !IsPause(phone) && isdigit(static_cast<unsigned char>(phone[n - 1]));
}

// Each run of white space becomes one blank; none at the start or the end.
void SqueezeBlanks(char* text) {
  // The text is rewritten in place, which works because `out` cannot overtake `p`. A blank is
  // written only when a further character follows, so a trailing run disappears.
  char* out = text;
  bool gap = false;
  for (const char* p = text; *p; ++p) {
    if (isspace(static_cast<unsigned char>(*p))) {
      gap = out != text;
    } else {
      if (gap) *out++ = ' ';
      gap = false;
      *out++ = *p;
    }
  }
  *out = '\0';
}

// Gives the marked character its reading: found by counting that character through the words'
// written texts, read as marked where the word is spoken as written.
void ApplyMarkedReading(MyVector* words, const ChineseMarkedReading& marked) {
  // Occurrences are counted from zero across the whole sentence, not per word.
  int32_t seen = 0;
  for (int i = 0; i < words->count; ++i) {
    ChineseWord* w = WordAt(words, i);
    const auto* s = reinterpret_cast<const unsigned char*>(w->written);
    const size_t n = strnlen(w->written, CHINESE_TEXT_SIZE - 1);
    bool doubleByte = true;  // every character so far: the readings count two-byte characters
    for (size_t at = 0; at < n;) {
      const size_t len = s[at] >= 0x81 && at + 1 < n ? 2 : 1;
      // `seen` advances only when the code matches, because the comparison of the code comes
      // first.
      if (len == 2 && (unsigned(s[at]) << 8 | s[at + 1]) == marked.code &&
          seen++ == marked.occurrence) {
        // The index at / 2 is right only if everything before it in the word is two bytes wide,
        // and the readings belong to the spoken text, so it must equal the written one. The search
        // ends here even when these conditions fail, since the marked occurrence has been found.
        if (doubleByte && strcmp(w->written, w->spoken) == 0)
          CHINESE__SetReading(w, int(at / 2), marked.id);
        return;
      }
      doubleByte = doubleByte && len == 2;
      at += len;
    }
  }
}

void AppendPhones(char* phones, const char* piece) {
  const size_t len = strlen(phones), n = strlen(piece);
  // A piece that would not fit with its terminator is dropped whole, so the text never ends in
  // half a phone.
  if (len + n < CHINESE_PHONES_SIZE) memcpy(phones + len, piece, n + 1);
}

}  // namespace

// Counts blanks plus one, so the phones must already be squeezed: a trailing or double blank would
// count as an extra phone.
int CHINESE__CountPhones(const ChineseWord* word) {
  if (!word || word->phones[0] == '\0') return 0;
  int n = 1;
  for (const char* p = word->phones; *p; ++p)
    if (isspace(static_cast<unsigned char>(*p))) ++n;
  return n;
}

// Adds the pauses to the words' phones, flattens them into one entry per phone and then fills in
// the context of each entry. It changes the phones and break levels of `words`. Returns -1 for
// null arguments or a failed allocation; a sentence without phones returns 0 and leaves `lab`
// untouched.
int CHINESE__MakeInfoLab(MyVector* words, ChineseInfoLab* lab) {
  if (!words || !lab) return -1;
  int last = -1;
  for (int i = 0; i < words->count; ++i) {
    ChineseWord* w = WordAt(words, i);
    SqueezeBlanks(w->phones);
    if (w->phones[0]) last = i;
  }
  if (last < 0) return 0;
  // Words after the last one with phones, such as closing punctuation, get no entries, so their
  // final break level is carried over to that word before they are left out.
  WordAt(words, last)->breakLevel = WordAt(words, words->count - 1)->breakLevel;
  CHINESE_ExpandEojeol(words, last + 1);

  std::vector<int> spoken;  // indices of the words with phones
  for (int i = 0; i <= last; ++i)
    if (WordAt(words, i)->phones[0]) spoken.push_back(i);
  {
    ChineseWord* first = WordAt(words, spoken.front());
    // The text is put together in a second buffer because the old phones are both a source and the
    // destination.
    char opened[CHINESE_PHONES_SIZE];
    SPRINTF(opened, sizeof opened, "pau3 %s", first->phones);
    memcpy(first->phones, opened, sizeof opened);
  }
  int count = 0;
  for (int i : spoken) {
    ChineseWord* w = WordAt(words, i);
    if (w->breakLevel == 2)
      AppendPhones(w->phones, " pau1");
    else if (w->breakLevel == 3)
      AppendPhones(w->phones, " pau2");
    // Counted after the pause is appended, so the total covers the opening pau3 and the inner
    // pauses.
    count += CHINESE__CountPhones(w);
  }
  const int wordCount = int(spoken.size());
  {
    ChineseWord* w = WordAt(words, last);
    const char* blank = strrchr(w->phones, ' ');
    char* tail = blank ? const_cast<char*>(blank) + 1 : w->phones;
    // The sentence must close with pau3. A pause already added for the break level is turned into
    // it and the count stays; otherwise one is appended and counted.
    if (IsPause(tail)) {
      tail[3] = '3';
    } else {
      AppendPhones(w->phones, " pau3");
      ++count;
    }
  }

  // The zeroed memory also terminates the phone names, which are copied below without their NUL.
  auto* entries = static_cast<ChinesePhoneInfo*>(calloc(size_t(count), sizeof(ChinesePhoneInfo)));
  if (!entries) return -1;

  // Phones and word indices.
  std::vector<int> entryWord(size_t(count), 0);  // position in `spoken` of each entry's word
  int n = 0;
  for (int v = 0; v < wordCount && n < count; ++v) {
    const char* p = WordAt(words, spoken[size_t(v)])->phones;
    while (*p && n < count) {
      const char* blank = strchr(p, ' ');
      const size_t len = blank ? size_t(blank - p) : strlen(p);
      // A longer name is cut so that its last byte stays zero.
      const size_t keep = len < CHINESE_PHONE_NAME_SIZE - 1 ? len : CHINESE_PHONE_NAME_SIZE - 1;
      memcpy(entries[n].phone, p, keep);
      entries[n].wordIndex = int16_t(v);
      entryWord[size_t(n)] = v;
      ++n;
      p += len + (blank ? 1 : 0);
    }
  }
  // From here on the count is the number of entries really filled, which is lower than the
  // estimate if an appended pause did not fit.
  count = n;

  // Syllable indices.
  int g = 0;
  // A phone with a tone digit closes its syllable, and a pause belongs to the syllable before it,
  // or to the first one at the start. For "pau3 n ii3 h ao3 pau3" the indices are 0 0 0 1 1 1.
  for (int i = 0; i < count; ++i) {
    entries[i].syllableIndex = int16_t(g);
    if (IsPause(entries[i].phone)) {
      if (g > 0) entries[i].syllableIndex = int16_t(g - 1);
    } else if (EndsSyllable(entries[i].phone)) {
      ++g;
    }
  }

  // Per word: syllables, first and last entry.
  std::vector<int> syllables(size_t(wordCount), 0), firstEntry(size_t(wordCount), -1),
      lastEntry(size_t(wordCount), -1);
  for (int i = 0; i < count; ++i) {
    const size_t v = size_t(entryWord[size_t(i)]);
    const int before = i > 0 ? entries[i - 1].syllableIndex : -1;
    // A syllable is counted for the word in which its index first appears; the -1 before the first
    // entry makes index 0 count as well.
    if (entries[i].syllableIndex != before) ++syllables[v];
    if (firstEntry[v] < 0) firstEntry[v] = i;
    lastEntry[v] = i;
  }
  auto level = [&](int v) { return WordAt(words, spoken[size_t(v)])->breakLevel; };
  // Counts the words around `v` up to the nearest break above `threshold` on each side; the word
  // carrying the break ends its phrase and is included. With break levels 0 1 2 0 3 and v = 1,
  // threshold 1 gives 3 words and threshold 2 gives 5.
  auto phraseWords = [&](int v, int threshold) {
    int k = 0;
    for (int u = v - 1; u >= 0 && level(u) <= threshold; --u) ++k;
    for (int u = v; u < wordCount; ++u) {
      ++k;
      if (level(u) > threshold) break;
    }
    return k;
  };

  // `s` counts the words since the last break of level 1 or more, `c` those since the last of
  // level 2 or more. With break levels 0 1 2 the words see s = 0 1 0 and c = 0 1 2, and both
  // restart after the third.
  int c = 0, s = 0;
  for (int v = 0; v < wordCount; ++v) {
    const ChineseWord* w = WordAt(words, spoken[size_t(v)]);
    const ChineseWord* prev = v > 0 ? WordAt(words, spoken[size_t(v - 1)]) : nullptr;
    const ChineseWord* next = v + 1 < wordCount ? WordAt(words, spoken[size_t(v + 1)]) : nullptr;
    const int minor = phraseWords(v, 1), major = phraseWords(v, 2);
    // A word that received no entry has firstEntry -1 and is passed over by the test i >= 0.
    for (int i = firstEntry[size_t(v)]; i >= 0 && i <= lastEntry[size_t(v)]; ++i) {
      ChinesePhoneInfo& e = entries[i];
      auto neighbour = [&](char* out, int j) {
        strcpy(out, j >= 0 && j < count ? entries[j].phone : "nil");
      };
      neighbour(e.prev2Phone, i - 2);
      neighbour(e.prevPhone, i - 1);
      neighbour(e.nextPhone, i + 1);
      neighbour(e.next2Phone, i + 2);
      const size_t len = strlen(e.phone);
      const char lastChar = len ? e.phone[len - 1] : '\0';
      // Pauses end in a digit too, but that digit is their length and not a tone, so they get 'x'
      // like phones without a digit.
      e.tone = IsPause(e.phone) && lastChar >= '1' && lastChar <= '3' ? 'x'
               : (lastChar >= '1' && lastChar <= '9')                 ? lastChar
                                                                      : 'x';
      e.prevWordPos = int16_t(prev ? CHINESE__PosNumber(prev->pos) : 0);
      e.prevWordPhones = int16_t(prev ? CHINESE__CountPhones(prev) : 0);
      e.wordPos = int16_t(CHINESE__PosNumber(w->pos));
      e.wordPhones = int16_t(CHINESE__CountPhones(w));
      e.nextWordPos = int16_t(next ? CHINESE__PosNumber(next->pos) : 0);
      e.nextWordPhones = int16_t(next ? CHINESE__CountPhones(next) : 0);
      e.minorPhraseWords = int16_t(minor);
      e.majorPhraseWords = int16_t(major);
      e.wordInGroup = int16_t(s + 1);
      e.minorPhraseRest = int16_t(minor - s);
      e.wordInMinorPhrase = int16_t(c + 1);
      e.majorPhraseRest = int16_t(major - c);
      e.sentenceWords = int16_t(wordCount);
      e.wordInSentence = int16_t(v + 1);
      e.sentenceRest = int16_t(wordCount - v);
      e.prevWordSyllables = int16_t(v > 0 ? syllables[size_t(v - 1)] : 0);
      e.wordSyllables = int16_t(syllables[size_t(v)]);
      e.nextWordSyllables = int16_t(v + 1 < wordCount ? syllables[size_t(v + 1)] : 0);
      e.syllableInWord =
          int16_t(e.syllableIndex - entries[firstEntry[size_t(v)]].syllableIndex + 1);
      e.syllableRest = int16_t(entries[lastEntry[size_t(v)]].syllableIndex - e.syllableIndex + 1);
      e.breakLevel = int16_t(w->breakLevel & 0xFFFF);
    }
    if (w->breakLevel <= 0) {
      ++c;
      ++s;
    } else if (w->breakLevel == 1) {
      ++c;
      s = 0;
    } else {
      c = s = 0;
    }
  }
  // The array passes to `lab`, which must release it with free. Entries that `lab` held before are
  // not freed here.
  lab->entries = entries;
  lab->count = count;
  return 0;
}

int CHINESE_InitLingAnal(ChineseLingAnal* context) {
  if (!context) return -1;
  const ModelFiles* files = ARBITER_GetModelFiles();
  // This is the arbiter's own pointer, not a copy of the path.
  context->phraseBreakPath = files ? files->pszPbPath : nullptr;
  CHINESE_InitSent(&context->words);
  CHINESE_InitPosTag();
  ChinesePreprocess_Initialize();
  CHINESE_InitG2P(&context->cart);
  CHINESE_InitPhraseBreak(&context->phraseBreak, context->phraseBreakPath);
  return 0;
}

int CHINESE_ClearLingAnal(ChineseLingAnal* context) {
  if (!context) return 0;
  CHINESE_ClearG2P(&context->cart);
  ChinesePreprocess_Finalize();
  CHINESE_ClearPosTag();
  CHINESE_ClearPhraseBreak(&context->phraseBreak);
  CHINESE_ClearSent(&context->words);
  return 0;
}

int CHINESE_ProcessLingAnal(ChineseLingAnal* context, const char* sentence, ChineseInfoLab* lab) {
  return CHINESE__ProcessLingAnalMarked(context, sentence, nullptr, 0, lab);
}

// Runs the stages in a fixed order, each one working on the word list the previous one left in
// `context`. Returns -1 when a needed argument is null, when no words remain, or when the labels
// cannot be built.
int CHINESE__ProcessLingAnalMarked(ChineseLingAnal* context, const char* sentence,
                                   const ChineseMarkedReading* marked, int count,
                                   ChineseInfoLab* lab) {
  if (!context || !sentence || !lab) return -1;
  std::unique_ptr<char[]> spoken(new char[CHINESE_NORMAL_TEXT_SIZE]());
  std::unique_ptr<char[]> written(new char[CHINESE_NORMAL_TEXT_SIZE]());
  ChinesePreprocess_Do(spoken.get(), written.get(), sentence);
  CHINESE_FillSent(&context->words, spoken.get(), written.get());
  if (context->words.count <= 0) return -1;
  CHINESE_TaggingPosTag(&context->words);
  CHINESE_ConversionG2P(&context->cart, &context->words);
  if (context->words.count <= 0) return -1;
  // Marks come after the conversion, which would overwrite them, and before the labels, which are
  // built from the phones they change. A null `marked` skips the loop whatever `count` says.
  for (int i = 0; marked && i < count; ++i) ApplyMarkedReading(&context->words, marked[i]);
  CHINESE_PredictPhraseBreak(&context->phraseBreak, &context->words);
  return CHINESE__MakeInfoLab(&context->words, lab) < 0 ? -1 : 0;
}
