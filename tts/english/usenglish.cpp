// The US English language module: the analysis voice, accent folding, the utterance of one
// sentence and its labels. Every call into the library runs under its error jump, so a library
// error becomes 11100 (or 11005 while the voice is made) instead of ending the process.
#include "usenglish.h"

#include <string.h>

#include "arbiter.h"
#include "flite_guard.h"
#include "flite_items.h"
#include "flite_utterance.h"
#include "label_queue.h"
#include "model_set.h"
#include "reading_marks.h"
#include "us_ffeatures.h"
#include "us_label_tables.h"
#include "us_numbers.h"
#include "znt_runtime.h"

extern "C" {
void usenglish_init(cst_voice* v);
cst_lexicon* cmu_lex_init(void);
cst_utterance* cmu_postlex(cst_utterance* u);
}

namespace usenglish {

namespace {

cst_voice* m_pRegisteredVoice = nullptr;  // made by register_cmu_us_qjx
cst_voice* m_pVoice = nullptr;            // the module's voice, Initialize to Finalize
cst_utterance* m_pUtterance = nullptr;    // the current sentence, Process to Clean

// Whether the voice tells the vowels "ax", "ah" and "aa" apart: a voice trained on the library's
// full US phone set asks about "ax" in its questions, and gets the phone names as they are. Any
// other voice gets "ah" spoken as "aa" and the reduced vowels written "ah".
bool m_bFullPhoneSet = false;

bool VoiceAsksAboutReducedVowel() {
  const ModelSet* set = ARBITER_GetModelSet();
  if (set == nullptr || !set->bLoaded || set->pQuestionText == nullptr) return false;
  static const char kPattern[] = "-ax+";
  return memmem(set->pQuestionText, set->nQuestionBytes, kPattern, sizeof kPattern - 1) != nullptr;
}

// Post-lexical step: the library's rules, then (for a voice without the full phone set) "ah" is
// spoken as "aa".
cst_utterance* QjxPostlex(cst_utterance* u) {
  cmu_postlex(u);
  if (m_bFullPhoneSet) return u;
  for (cst_item* s = relation_head(utt_relation(u, "Segment")); s != nullptr; s = item_next(s)) {
    if (strcmp(item_feat_string(s, "name"), "ah") == 0) item_set_string(s, "name", "aa");
  }
  return u;
}

// The text-analysis chain, in order; no duration, pitch or waveform module runs.
const cst_synth_module kAnalysisModules[] = {
    {"tokenizer_func", default_tokenization},
    {"textanalysis_func", default_textanalysis},
    {"pos_tagger_func", nullptr},
    {"phrasing_func", default_phrasing},
    {"lexical_insertion_func", default_lexical_insertion},
    {"pause_insertion_func", default_pause_insertion},
    {"intonation_func", cart_intonation},
    {"postlex_func", nullptr},
};

int RunAnalysis(cst_utterance* u) {
  for (const cst_synth_module& m : kAnalysisModules) {
    if (apply_synth_module(u, &m) == nullptr) return LANGUAGE_ERR_ANALYSIS;
  }
  return 0;
}

int MakeVoice(void* ctx) {
  cst_voice* v = static_cast<cst_voice*>(ctx);
  usenglish_init(v);
  qjx_us_ff_register(v->ffunctions);
  cst_lexicon* lex = cmu_lex_init();
  if (lex == nullptr) return USENGLISH_ERR_VOICE;
  feat_set(v->features, "lexicon", lexicon_val(lex));
  feat_set(v->features, "postlex_func", uttfunc_val(QjxPostlex));
  // Numbers written in digits are read by the module; every other token by the library.
  feat_set(v->features, "tokentowords_func", itemfunc_val(qjx_us_tokentowords));
  return 0;
}

// ---- Labels ---------------------------------------------------------------------------------

const char kPhoneForm[] =
    "%s^%s-%s+%s=%s@%d_%d/A:%d_%d_%d/B:%d-%d-%d@%d-%d&%d-%d#%d-%d$%d-%d!%d-%d;%d-%d|%s/C:%d+%d+%d"
    "/D:%s_%d/E:%s+%d@%d+%d&%d+%d#%d+%d/F:%s_%d/G:%d_%d/H:%d=%d@%d=%d|%s/I:%d=%d/J:%d+%d-%d/"
    "T:utt%c";
const char kPauseForm[] =
    "%s^%s-%s+%s=%s@x_x/A:%d_%d_%d/B:x-x-x@x-x&x-x#x-x$x-x!x-x;x-x|x/C:%d+%d+%d/D:%s_%d"
    "/E:x+x@x+x&x+x#x+x/F:%s_%d/G:%d_%d/H:x=x@%d=%d|%s/I:%d=%d/J:%d+%d-%d/T:utt%c";

const char* LabelName(const char* name) {
  if (m_bFullPhoneSet) return name;
  if (strcmp(name, "el") == 0 || strcmp(name, "em") == 0 || strcmp(name, "en") == 0 ||
      strcmp(name, "ax") == 0)
    return "ah";
  return name;
}
const char* NeighbourName(const cst_item* seg) {
  if (seg == nullptr) return "x";
  const char* name = LabelName(item_feat_string(seg, "name"));
  return strcmp(name, "0") == 0 ? "x" : name;
}

struct LabelJob {
  cst_utterance* utt;
  char type;
};

// Label values of an item of the tables, or of no item.
int Stress(const SyllableValues* s) { return s != nullptr ? s->stress : 0; }
int Accented(const SyllableValues* s) { return s != nullptr && s->accented ? 1 : 0; }
int NumPhones(const SyllableValues* s) { return s != nullptr ? s->numPhones : 0; }
const char* Gpos(const WordValues* w) { return w != nullptr ? w->gpos : "0"; }
int NumSyls(const WordValues* w) { return w != nullptr ? w->numSyls : 0; }
int PhraseSyls(const PhraseValues* p) { return p != nullptr ? p->syls : 0; }
int PhraseWordCount(const PhraseValues* p) { return p != nullptr ? p->words : 0; }

int WriteLabels(void* ctx) {
  const LabelJob* job = static_cast<const LabelJob*>(ctx);
  const FeatureTable& f = Features();
  const UtteranceTables t(job->utt);
  char* buf = gpBuffer_char;
  const int size = gBufferSize;
  for (const cst_item* seg = relation_head(utt_relation(job->utt, "Segment")); seg != nullptr;
       seg = item_next(seg)) {
    const cst_item* p1 = item_prev(seg);
    const cst_item* p2 = p1 != nullptr ? item_prev(p1) : nullptr;
    const cst_item* n1 = item_next(seg);
    const cst_item* n2 = n1 != nullptr ? item_next(n1) : nullptr;
    const char* name = LabelName(item_feat_string(seg, "name"));
    int n;
    if (strncmp(name, "pau", 3) == 0) {
      const SegmentPlace prev = t.PlaceOf(p1), next = t.PlaceOf(n1);
      // Totals and phrase position come through the next segment, or the previous at the end.
      const SegmentPlace& via = n1 != nullptr ? next : prev;
      const SyllableValues* viaSyl = t.Syllable(via.syl);
      const bool viaPhrase = t.Phrase(via.phrase) != nullptr;
      const int sub = viaSyl != nullptr ? viaSyl->subPhrases : 0;
      const SyllableValues* ps = t.Syllable(prev.syl);
      const SyllableValues* ns = t.Syllable(next.syl);
      n = SPRINTF(buf, size, kPauseForm, NeighbourName(p2), NeighbourName(p1), name,
                  NeighbourName(n1), NeighbourName(n2), Stress(ps), Accented(ps), NumPhones(ps),
                  Stress(ns), Accented(ns), NumPhones(ns), Gpos(t.Word(prev.word)),
                  NumSyls(t.Word(prev.word)), Gpos(t.Word(next.word)), NumSyls(t.Word(next.word)),
                  PhraseSyls(t.Phrase(prev.phrase)), PhraseWordCount(t.Phrase(prev.phrase)),
                  sub + 1, (viaPhrase ? t.TotalPhrases() : 0) - sub, "0",
                  PhraseSyls(t.Phrase(next.phrase)), PhraseWordCount(t.Phrase(next.phrase)),
                  viaPhrase ? t.TotalSyls() : 0, viaPhrase ? t.TotalWords() : 0,
                  viaPhrase ? t.TotalPhrases() : 0, job->type);
    } else {
      const SegmentPlace c = t.PlaceOf(seg);
      // Neighbours in the utterance-wide relations, so possibly in another word or phrase.
      const SyllableValues* syl = t.Syllable(c.syl);
      const SyllableValues* prevSyl = syl != nullptr ? t.Syllable(c.syl - 1) : nullptr;
      const SyllableValues* nextSyl = syl != nullptr ? t.Syllable(c.syl + 1) : nullptr;
      const WordValues* word = t.Word(c.word);
      const WordValues* prevWord = word != nullptr ? t.Word(c.word - 1) : nullptr;
      const WordValues* nextWord = word != nullptr ? t.Word(c.word + 1) : nullptr;
      const PhraseValues* phrase = t.Phrase(c.phrase);
      const PhraseValues* prevPhrase = phrase != nullptr ? t.Phrase(c.phrase - 1) : nullptr;
      const PhraseValues* nextPhrase = phrase != nullptr ? t.Phrase(c.phrase + 1) : nullptr;
      const SyllableValues none;
      const WordValues noWord;
      const SyllableValues& s = syl != nullptr ? *syl : none;
      const WordValues& w = word != nullptr ? *word : noWord;
      const int posInSyl = FeatureInt(f.pos_in_syl, item_as(seg, "SylStructure"));
      const int sub = s.subPhrases;
      const char* vowel = syl != nullptr ? LabelName(s.vowel) : "0";
      const int totalPhrases = phrase != nullptr ? t.TotalPhrases() : 0;
      n = SPRINTF(buf, size, kPhoneForm, NeighbourName(p2), NeighbourName(p1), name,
                  NeighbourName(n1), NeighbourName(n2), posInSyl + 1, s.numPhones - posInSyl,
                  Stress(prevSyl), Accented(prevSyl), NumPhones(prevSyl), s.stress,
                  s.accented ? 1 : 0, s.numPhones, s.posInWord + 1, NumSyls(word) - s.posInWord,
                  s.sylIn + 1, s.sylOut + 1, s.ssylIn + 1, s.ssylOut + 1, s.asylIn + 1,
                  s.asylOut + 1, s.pStress, s.nStress, s.pAccent, s.nAccent, vowel, Stress(nextSyl),
                  Accented(nextSyl), NumPhones(nextSyl), Gpos(prevWord), NumSyls(prevWord),
                  Gpos(word), NumSyls(word), w.posInPhrase + 1, w.wordsOut, w.contentIn + 1,
                  w.contentOut + 1, w.pContent, w.nContent, Gpos(nextWord), NumSyls(nextWord),
                  PhraseSyls(prevPhrase), PhraseWordCount(prevPhrase), PhraseSyls(phrase),
                  PhraseWordCount(phrase), sub + 1, totalPhrases - sub,
                  phrase != nullptr ? phrase->endTone : "0", PhraseSyls(nextPhrase),
                  PhraseWordCount(nextPhrase), phrase != nullptr ? t.TotalSyls() : 0,
                  phrase != nullptr ? t.TotalWords() : 0, totalPhrases, job->type);
    }
    // Names come from the lexicon and the phone set: a label never nears the buffer's size.
    if (n < 0 || n >= size) return LANGUAGE_ERR_ANALYSIS;
    const int r = LABEL_Add(buf);
    if (r != 0) return r;
  }
  return 0;
}

}  // namespace

int Guarded(int (*fn)(void*), void* ctx, int onError) {
  return znt::FliteGuarded(fn, ctx, onError);
}

namespace {

// The ASCII byte that stands for the UTF-8 character at `p` (of `n` bytes) when it is a space or a
// dash of the kinds written in numbers, else 0.
char NumberPunctuation(const unsigned char* p, int n) {
  if (n == 2 && p[0] == 0xC2 && p[1] == 0xA0) return ' ';  // no-break space
  if (n != 3 || p[0] != 0xE2) return 0;
  if (p[1] == 0x80 && (p[2] == 0x89 || p[2] == 0xAF)) return ' ';  // thin, narrow no-break space
  if (p[1] == 0x80 && p[2] == 0x93) return '-';                    // en dash
  if (p[1] == 0x88 && p[2] == 0x92) return '-';                    // minus sign
  return 0;
}

}  // namespace

int FoldToAscii(char* text, int length) {
  unsigned char* in = reinterpret_cast<unsigned char*>(text);
  unsigned char* out = in;
  int i = 0;
  while (i < length && in[i] != '\0') {
    const unsigned char c = in[i];
    if (c < 0x80) {
      *out++ = c;
      ++i;
      continue;
    }
    int width = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    // A sequence cut by the end of the text is dropped.
    int available = 1;
    while (available < width && i + available < length && in[i + available] != '\0') ++available;
    // The spaces and dashes written in numbers ("750 m" with a no-break space, "10–20", "−5")
    // keep their place instead of gluing two numbers or a number and its unit together.
    if (const char ascii = NumberPunctuation(in + i, available)) {
      *out++ = static_cast<unsigned char>(ascii);
      i += available;
      continue;
    }
    if (width == 2 && available == 2) {
      const unsigned char b = in[i + 1];
      char letter = 0;
      if (b >= 0x80 && b <= 0x86)
        letter = 'A';
      else if (b == 0x87)
        letter = 'C';
      else if (b >= 0x88 && b <= 0x8B)
        letter = 'E';
      else if (b >= 0x8C && b <= 0x8F)
        letter = 'I';
      else if (b >= 0x92 && b <= 0x98)
        letter = 'O';
      else if (b >= 0x99 && b <= 0x9C)
        letter = 'U';
      else if (b == 0x9D)
        letter = 'Y';
      else if (b == 0x9E || b == 0x9F)
        letter = 'b';
      else if (b >= 0xA0 && b <= 0xA6)
        letter = 'a';
      else if (b == 0xA7)
        letter = 'c';
      else if (b >= 0xA8 && b <= 0xAB)
        letter = 'e';
      else if (b >= 0xAC && b <= 0xAF)
        letter = 'i';
      else if (b == 0xB1)
        letter = 'n';
      else if (b >= 0xB2 && b <= 0xB6)
        letter = 'o';
      else if (b >= 0xB9 && b <= 0xBC)
        letter = 'u';
      else if (b == 0xBD || b == 0xBF)
        letter = 'y';
      if (letter != 0) *out++ = static_cast<unsigned char>(letter);
    }
    i += available;
  }
  *out = '\0';
  return int(out - in);
}

namespace {

void DeleteUtterance() { znt::DeleteUtterance(m_pUtterance); }

// Builds the utterance of one piece of folded text (kept until the next piece or Clean) and
// queues its labels; `spoken` is set when it has more than pauses to say.
int AnalysePiece(const char* text, char type, bool* spoken) {
  const int r =
      znt::BuildUtterance(m_pUtterance, text, m_pVoice, RunAnalysis, LANGUAGE_ERR_ANALYSIS);
  if (r != 0) return r;
  if (!znt::HasSpeech(m_pUtterance)) return 0;  // no labels: its pauses alone would be heard
  *spoken = true;
  LabelJob job = {m_pUtterance, type};
  return Guarded(WriteLabels, &job, LANGUAGE_ERR_ANALYSIS);
}

// End of the piece that starts at `start` in a text of `n` bytes longer than one piece: after the
// last comma or semicolon that ends a clause within the piece's bytes, else at the last space,
// else after a token's worth of bytes.
int PieceEnd(const char* text, int start, int n) {
  const int limit = start + kMaxUtteranceBytes;
  for (int at = limit; at > start + 1; --at) {
    const char c = text[at - 1];
    if ((c == ',' || c == ';') && (at == n || text[at] == ' ')) return at;
  }
  int cut = limit;
  while (cut > start && text[cut] != ' ') --cut;
  // Without a space the piece is one long token (digits are read one word each): keep it short.
  return cut > start ? cut : start + kMaxTokenBytes;
}

}  // namespace

cst_voice* Voice() { return m_pVoice; }
cst_utterance* CurrentUtterance() { return m_pUtterance; }

int Initialize() {
  if (ARBITER_Get()->eLanguage != ZNT_LANG_US_ENGLISH) return LANGUAGE_ERR_WRONG_LANGUAGE;
  // A second Initialize replaces the voice instead of leaking the first one.
  Finalize();
  m_bFullPhoneSet = VoiceAsksAboutReducedVowel();
  m_pVoice = register_cmu_us_qjx();
  return m_pVoice != nullptr ? 0 : USENGLISH_ERR_VOICE;
}

int Process(char* text, int length) {
  int r = LABEL_Initialize();
  if (r != 0) return r;
  DeleteUtterance();
  if (m_pVoice == nullptr || text == nullptr) return LANGUAGE_ERR_ANALYSIS;
  int n = 0;
  while (n < length && text[n] != '\0') ++n;
  // Reading marks are not said.
  text[n] = '\0';
  n = static_cast<int>(znt::DropReadingMarks(text, false));
  const char type = n > 2 && (text[n - 1] == '?' || text[n - 2] == '?') ? 'B' : 'A';
  n = FoldToAscii(text, n);

  // Long sentences are analysed in pieces: the library's own phrasing and intonation cost more
  // than their length in one huge utterance, and a stop can end the analysis between pieces.
  int start = 0;
  bool spoken = false;
  while (start < n) {
    // A stop ends the analysis between pieces. Nothing of a stopped sentence is spoken, so the
    // labels already queued go too and the engine has no durations or parameters to make.
    if (LinguisticAnalysis_StopRequested() != 0) {
      LABEL_Finalize();
      return 0;
    }
    const int end = n - start > kMaxUtteranceBytes ? PieceEnd(text, start, n) : n;
    const char saved = text[end];
    text[end] = '\0';
    r = AnalysePiece(text + start, type, &spoken);
    text[end] = saved;
    if (r != 0) return r;
    start = end;
    while (start < n && text[start] == ' ') ++start;
  }
  // A sentence without words (an empty line, a line of control bytes) says nothing and is
  // skipped.
  return spoken ? 0 : LANGUAGE_ERR_ANALYSIS;
}

void Clean() { DeleteUtterance(); }

void Finalize() {
  DeleteUtterance();
  if (m_pVoice != nullptr) m_pVoice = unregister_cmu_us_qjx(m_pVoice);
}

}  // namespace usenglish

namespace usenglish {
namespace {

struct VoiceJob {
  cst_voice* voice;  // set as soon as it exists, so that a library error can still free it
};

int NewVoice(void* ctx) {
  VoiceJob* job = static_cast<VoiceJob*>(ctx);
  job->voice = new_voice();
  if (job->voice == nullptr) return USENGLISH_ERR_VOICE;
  job->voice->name = "qjx";
  return MakeVoice(job->voice);
}

}  // namespace
}  // namespace usenglish

cst_voice* register_cmu_us_qjx(void) {
  usenglish::VoiceJob job = {nullptr};
  if (usenglish::Guarded(usenglish::NewVoice, &job, USENGLISH_ERR_VOICE) != 0) {
    znt::DeleteVoiceGuarded(job.voice);
    return nullptr;
  }
  usenglish::m_pRegisteredVoice = job.voice;
  return job.voice;
}

cst_voice* unregister_cmu_us_qjx(cst_voice* voice) {
  if (voice == nullptr || voice != usenglish::m_pRegisteredVoice) return voice;
  usenglish::m_pRegisteredVoice = nullptr;
  znt::DeleteVoiceGuarded(voice);
  return nullptr;
}

extern "C" LinguisticAnalysisAPIs* USENGLISH_SetAPIs(LinguisticAnalysisAPIs* apis) {
  return LinguisticAnalysis_Bind(apis, usenglish::Initialize, usenglish::Process, usenglish::Clean,
                                 usenglish::Finalize);
}
