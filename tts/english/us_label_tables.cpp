// One pass over the utterance's relations for the label values; each value is the one the item
// feature of the same name reports (us_ffeatures.cpp), counts capped alike.
#include "us_label_tables.h"

#include <algorithm>

#include "us_ffeatures.h"

namespace usenglish {

namespace {

// Must clip at the same limit as Count in the item features, or the tables and the features would
// disagree on long phrases.
int Cap(int n) { return std::min(n, kUsFeatureCountCap); }

// Word-level values from the words' order in their phrase.
struct PhrasePosition {
  // Index in `m_phrases`, which is also the number of phrases before this one.
  int phrase;
  int posInPhrase, wordsOut, contentIn, contentOut, pContent, nContent;
};

// Gives each word of one phrase what the word features would report, in time proportional to the
// phrase's length. An empty phrase adds nothing.
void FillPhrasePositions(const cst_item* phrase, int index,
                         std::unordered_map<const void*, PhrasePosition, ContentsHash>& out) {
  std::vector<const cst_item*> words;
  for (const cst_item* w = item_daughter(phrase); w != nullptr; w = item_next(w))
    words.push_back(w);
  const int m = int(words.size());
  std::vector<bool> content(static_cast<size_t>(m));
  // Looked up once per word, since the passes below ask several times.
  for (int j = 0; j < m; ++j) content[size_t(j)] = IsContentWord(words[size_t(j)]);
  // Content words among words 1..j (the first word is never counted), then among j..m-2.
  std::vector<int> before(static_cast<size_t>(m), 0), after(static_cast<size_t>(m), 0);
  // For four words content, function, content, content this gives 0, 0, 1, 2, and the pass below
  // gives 2, 1, 1, 0: a word counts itself unless it stands at the end counted towards.
  for (int j = 1; j < m; ++j)
    before[size_t(j)] = before[size_t(j - 1)] + (content[size_t(j)] ? 1 : 0);
  for (int j = m - 2; j >= 0; --j)
    after[size_t(j)] = after[size_t(j + 1)] + (content[size_t(j)] ? 1 : 0);
  int lastContent = -1;
  std::vector<int> pContent(static_cast<size_t>(m));
  for (int j = 0; j < m; ++j) {
    // Nearest content word within the cap back; else the words passed on that side.
    pContent[size_t(j)] =
        lastContent >= 0 && j - lastContent <= kUsFeatureCountCap ? j - lastContent : Cap(j);
    // Set after the word's own value is stored, so a content word is not its own neighbour.
    if (content[size_t(j)]) lastContent = j;
  }
  int nextContent = -1;
  for (int j = m - 1; j >= 0; --j) {
    // The m - 1 - j words that follow stand in when no content word is near enough, as in
    // ContentDistance.
    const int nContent = nextContent >= 0 && nextContent - j <= kUsFeatureCountCap ? nextContent - j
                                                                                   : Cap(m - 1 - j);
    // Keyed by contents because the word is later looked up from its item in "Word", a different
    // item with the same contents. The values follow the field order of PhrasePosition.
    out[words[size_t(j)]->contents] = {index,
                                       Cap(j),
                                       Cap(m - j),
                                       Cap(before[size_t(j)]),
                                       Cap(after[size_t(j)]),
                                       pContent[size_t(j)],
                                       nContent};
    if (content[size_t(j)]) nextContent = j;
  }
}

// Stress or accent counts and distances within runs of syllables of one phrase.
template <typename Flag, typename In, typename Out, typename Prev, typename Next>
void FillRun(std::vector<SyllableValues>& syls, int a, int b, Flag flag, In in, Out out, Prev prev,
             Next next) {
  // Example for five syllables flagged at 0, 2 and 4: `in` becomes 0, 0, 1, 1, 2, `out` 2, 1, 1,
  // 0, 0, `prev` 0, 1, 2, 1, 2 and `next` 2, 1, 2, 1, 0.
  int n = 0;
  for (int i = a; i <= b; ++i) {  // flagged syllables in (a, i]
    if (i > a && flag(syls[size_t(i)])) ++n;
    syls[size_t(i)].*in = Cap(n);
  }
  n = 0;
  for (int i = b; i >= a; --i) {  // flagged syllables in [i, b)
    if (i < b && flag(syls[size_t(i)])) ++n;
    syls[size_t(i)].*out = Cap(n);
  }
  int last = -1;
  for (int i = a; i <= b; ++i) {
    // A flag too far off gives 0, like none at all; the word distances above give the cap instead.
    syls[size_t(i)].*prev = last >= 0 && i - last <= kUsFeatureCountCap ? i - last : 0;
    if (flag(syls[size_t(i)])) last = i;
  }
  last = -1;
  for (int i = b; i >= a; --i) {
    syls[size_t(i)].*next = last >= 0 && last - i <= kUsFeatureCountCap ? last - i : 0;
    if (flag(syls[size_t(i)])) last = i;
  }
}

}  // namespace

// The order is fixed: phrases give the words their positions, and words give the syllables their
// phrase. A relation that is absent leaves its table empty.
UtteranceTables::UtteranceTables(const cst_utterance* utt) {
  const FeatureTable& f = Features();
  cst_utterance* u = const_cast<cst_utterance*>(utt);

  // Phrases, and every word's place in its phrase.
  std::unordered_map<const void*, PhrasePosition, ContentsHash> positions;
  cst_relation* phraseRel = utt_relation(u, "Phrase");
  for (const cst_item* p = phraseRel != nullptr ? relation_head(phraseRel) : nullptr; p != nullptr;
       p = item_next(p)) {
    // Taken before push_back, so it is the index the phrase is about to get.
    const int index = int(m_phrases.size());
    PhraseValues v;
    v.words = PhraseWords(p);
    v.syls = PhraseSyllables(p);
    v.endTone = znt::EndTone(p);
    m_phrases.push_back(v);
    FillPhrasePositions(p, index, positions);
  }
  // Totals as the features sum them: phrase by phrase until the sum passes the cap.
  int words = 0, syls = 0;
  for (const PhraseValues& p : m_phrases) {
    // Adding stops once the sum is past the cap, so it exceeds the cap by no more than one phrase.
    if (words <= kUsFeatureCountCap) words += p.words;
    if (syls <= kUsFeatureCountCap) syls += p.syls;
  }
  m_totalPhrases = Cap(int(m_phrases.size()));
  m_totalWords = Cap(words);
  m_totalSyls = Cap(syls);
  for (PhraseValues& p : m_phrases) {
    p.words = Cap(p.words);
    p.syls = Cap(p.syls);
  }

  cst_relation* wordRel = utt_relation(u, "Word");
  for (const cst_item* w = wordRel != nullptr ? relation_head(wordRel) : nullptr; w != nullptr;
       w = item_next(w)) {
    WordValues v;
    // This text is borrowed, not copied.
    v.gpos = FeatureString(f.gpos, w);
    v.numSyls = FeatureInt(f.word_numsyls, w);
    // A word in no phrase keeps the defaults, with phrase -1 and zero positions.
    const auto at = positions.find(w->contents);
    if (at != positions.end()) {
      const PhrasePosition& p = at->second;
      v.phrase = p.phrase;
      v.posInPhrase = p.posInPhrase;
      v.wordsOut = p.wordsOut;
      v.contentIn = p.contentIn;
      v.contentOut = p.contentOut;
      v.pContent = p.pContent;
      v.nContent = p.nContent;
    }
    m_wordIndex.emplace(w->contents, int(m_words.size()));
    m_words.push_back(v);
  }

  cst_relation* sylRel = utt_relation(u, "Syllable");
  std::vector<int> phraseOf;
  for (const cst_item* s = sylRel != nullptr ? relation_head(sylRel) : nullptr; s != nullptr;
       s = item_next(s)) {
    SyllableValues v;
    v.stress = SylStress(s);
    v.accented = SylAccented(s);
    v.numPhones = FeatureInt(f.syl_numphones, s);
    v.posInWord = FeatureInt(f.pos_in_word, s);
    v.vowel = FeatureString(f.syl_vowel, s);
    // A syllable without a word yields index -1, for which Word() returns null, and so ends up
    // without a phrase.
    const WordValues* word = Word(IndexOf(m_wordIndex, WordOfSyllable(s)));
    const int phrase = word != nullptr ? word->phrase : -1;
    // The phrase's index equals the number of phrases before it: 2 for the third.
    v.subPhrases = phrase >= 0 ? Cap(phrase) : 0;
    phraseOf.push_back(phrase);
    m_syllableIndex.emplace(s->contents, int(m_syllables.size()));
    m_syllables.push_back(v);
  }

  // Runs of neighbouring syllables in one phrase (no phrase counts as one).
  const int count = int(m_syllables.size());
  // With `phraseOf` 0, 0, 1, 1, 1 the runs are 0 to 1 and 2 to 4. Counts and distances do not
  // cross from one run into the next.
  for (int a = 0; a < count;) {
    int b = a;
    while (b + 1 < count && phraseOf[size_t(b + 1)] == phraseOf[size_t(a)]) ++b;
    for (int i = a; i <= b; ++i) {
      m_syllables[size_t(i)].sylIn = Cap(i - a);
      m_syllables[size_t(i)].sylOut = Cap(b - i);
    }
    // Only stress 1 is flagged, as in the features; other levels are kept in `stress` but not
    // counted.
    FillRun(
        m_syllables, a, b, [](const SyllableValues& v) { return v.stress == 1; },
        &SyllableValues::ssylIn, &SyllableValues::ssylOut, &SyllableValues::pStress,
        &SyllableValues::nStress);
    FillRun(
        m_syllables, a, b, [](const SyllableValues& v) { return v.accented; },
        &SyllableValues::asylIn, &SyllableValues::asylOut, &SyllableValues::pAccent,
        &SyllableValues::nAccent);
    a = b + 1;
  }
}

// No item and an item that is not in the index both give -1, which the table getters turn into
// null.
int UtteranceTables::IndexOf(const ContentsIndex& m, const cst_item* item) {
  if (item == nullptr) return -1;
  const auto at = m.find(item->contents);
  return at != m.end() ? at->second : -1;
}

// Climbs from the segment to its syllable through "SylStructure". A segment under no syllable,
// such as a null one, keeps -1 throughout, while a syllable whose word is in no phrase lacks only
// the phrase.
SegmentPlace UtteranceTables::PlaceOf(const cst_item* seg) const {
  SegmentPlace place;
  const cst_item* ss = seg != nullptr ? item_as(seg, "SylStructure") : nullptr;
  const cst_item* syl = ss != nullptr ? item_parent(ss) : nullptr;
  if (syl == nullptr) return place;
  place.syl = IndexOf(m_syllableIndex, item_as(syl, "Syllable"));
  place.word = IndexOf(m_wordIndex, WordOfSyllable(syl));
  const WordValues* word = Word(place.word);
  place.phrase = word != nullptr ? word->phrase : -1;
  return place;
}

}  // namespace usenglish
