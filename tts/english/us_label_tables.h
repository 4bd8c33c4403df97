// The label values of every syllable, word and phrase of one utterance, computed in one pass over
// each relation. The item features answer the same questions by walking the phrase from the
// item asked about, which costs the phrase's length for every syllable; the label writer reads
// these tables instead, so labelling takes time in proportion to the utterance.
#pragma once

#include <unordered_map>
#include <vector>

#include "flite_items.h"

namespace usenglish {

struct SyllableValues {
  int stress = 0;
  bool accented = false;
  int numPhones = 0, posInWord = 0;
  int sylIn = 0, sylOut = 0, ssylIn = 0, ssylOut = 0, asylIn = 0, asylOut = 0;
  int pStress = 0, nStress = 0, pAccent = 0, nAccent = 0;
  int subPhrases = 0;
  const char* vowel = "novowel";
};

struct WordValues {
  const char* gpos = "content";
  int numSyls = 0;
  int posInPhrase = 0, wordsOut = 0, contentIn = 0, contentOut = 0, pContent = 0, nContent = 0;
  int phrase = -1;  // index in the phrase table; -1 outside any phrase
};

struct PhraseValues {
  int syls = 0, words = 0;
  const char* endTone = "0";
};

// Where one segment sits: indices into the tables, -1 where the item is missing.
struct SegmentPlace {
  int syl = -1, word = -1, phrase = -1;
};

// Items are found by their shared contents, the same in every relation.
struct ContentsHash {
  size_t operator()(const void* p) const { return std::hash<const void*>()(p); }
};
using ContentsIndex = std::unordered_map<const void*, int, ContentsHash>;

class UtteranceTables {
 public:
  // Fills the tables from the utterance's "Syllable", "Word" and "Phrase" relations.
  explicit UtteranceTables(const cst_utterance* utt);

  SegmentPlace PlaceOf(const cst_item* seg) const;

  // Values of the item at an index, or of no item (index out of range): zeros and "0".
  const SyllableValues* Syllable(int i) const { return Get(m_syllables, i); }
  const WordValues* Word(int i) const { return Get(m_words, i); }
  const PhraseValues* Phrase(int i) const { return Get(m_phrases, i); }
  int SyllableCount() const { return int(m_syllables.size()); }
  int WordCount() const { return int(m_words.size()); }
  int PhraseCount() const { return int(m_phrases.size()); }

  // Utterance totals (capped counts), as the features report them through any phrase.
  int TotalPhrases() const { return m_totalPhrases; }
  int TotalWords() const { return m_totalWords; }
  int TotalSyls() const { return m_totalSyls; }

 private:
  template <typename T>
  static const T* Get(const std::vector<T>& v, int i) {
    return i >= 0 && i < int(v.size()) ? &v[size_t(i)] : nullptr;
  }
  static int IndexOf(const ContentsIndex& m, const cst_item* item);

  std::vector<SyllableValues> m_syllables;  // in "Syllable" order
  std::vector<WordValues> m_words;          // in "Word" order
  std::vector<PhraseValues> m_phrases;      // in "Phrase" order
  ContentsIndex m_syllableIndex, m_wordIndex;
  int m_totalPhrases = 0, m_totalWords = 0, m_totalSyls = 0;
};

}  // namespace usenglish
