// The US English language module: the analysis voice, accent folding, the utterance of one
// sentence and its labels. Every call into the library runs under its error jump, so a library
// error becomes 11100 (or 11005 while the voice is made) instead of ending the process.
#include "usenglish.h"

#include <string.h>

#include "arbiter.h"
#include "flite_guard.h"
#include "flite_items.h"
#include "label_queue.h"
#include "us_ffeatures.h"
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

// Post-lexical step: the library's rules, then "ah" is spoken as "aa".
cst_utterance* QjxPostlex(cst_utterance* u) {
  cmu_postlex(u);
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

int RunAnalysis(void* ctx) {
  cst_utterance* u = static_cast<cst_utterance*>(ctx);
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

using znt::ContextOf;
using znt::EndTone;

struct LabelJob {
  cst_utterance* utt;
  char type;
};

int WriteLabels(void* ctx) {
  const LabelJob* job = static_cast<const LabelJob*>(ctx);
  const FeatureTable& f = Features();
  char* buf = gpBuffer_char;
  const int size = gBufferSize;
  // The utterance's totals are the same through every phrase (each counts from the first one):
  // counted once, 0 through a missing phrase as the features give.
  int totals[3] = {-1, -1, -1};
  const cst_ffunction totalFeatures[3] = {f.total_syls, f.total_words, f.total_phrases};
  auto total = [&](int k, const cst_item* phrase) {
    if (phrase == nullptr) return 0;
    if (totals[k] < 0) totals[k] = FeatureInt(totalFeatures[k], phrase);
    return totals[k];
  };
  for (const cst_item* seg = relation_head(utt_relation(job->utt, "Segment")); seg != nullptr;
       seg = item_next(seg)) {
    const cst_item* p1 = item_prev(seg);
    const cst_item* p2 = p1 != nullptr ? item_prev(p1) : nullptr;
    const cst_item* n1 = item_next(seg);
    const cst_item* n2 = n1 != nullptr ? item_next(n1) : nullptr;
    const char* name = LabelName(item_feat_string(seg, "name"));
    const znt::SegmentContext prev = ContextOf(p1), next = ContextOf(n1);
    const cst_item* prevSyl = nullptr;
    const cst_item* nextSyl = nullptr;
    const cst_item* prevWord = nullptr;
    const cst_item* nextWord = nullptr;
    const cst_item* prevPhrase = nullptr;
    const cst_item* nextPhrase = nullptr;
    int n;
    if (strncmp(name, "pau", 3) == 0) {
      // Totals and phrase position come through the next segment, or the previous at the end.
      const znt::SegmentContext& via = n1 != nullptr ? next : prev;
      const int sub = FeatureInt(f.sub_phrases, via.syl);
      n = SPRINTF(
          buf, size, kPauseForm, NeighbourName(p2), NeighbourName(p1), name, NeighbourName(n1),
          NeighbourName(n2), SylStress(prev.syl), SylAccented(prev.syl) ? 1 : 0,
          FeatureInt(f.syl_numphones, prev.syl), SylStress(next.syl), SylAccented(next.syl) ? 1 : 0,
          FeatureInt(f.syl_numphones, next.syl), FeatureString(f.gpos, prev.word),
          FeatureInt(f.word_numsyls, prev.word), FeatureString(f.gpos, next.word),
          FeatureInt(f.word_numsyls, next.word), FeatureInt(f.syls_in_phrase, prev.phrase),
          FeatureInt(f.words_in_phrase, prev.phrase), sub + 1, total(2, via.phrase) - sub, "0",
          FeatureInt(f.syls_in_phrase, next.phrase), FeatureInt(f.words_in_phrase, next.phrase),
          total(0, via.phrase), total(1, via.phrase), total(2, via.phrase), job->type);
    } else {
      const znt::SegmentContext c = ContextOf(seg);
      const cst_item* ss = item_as(seg, "SylStructure");
      prevSyl = c.syl != nullptr ? item_prev(c.syl) : nullptr;
      nextSyl = c.syl != nullptr ? item_next(c.syl) : nullptr;
      prevWord = c.word != nullptr ? item_prev(c.word) : nullptr;
      nextWord = c.word != nullptr ? item_next(c.word) : nullptr;
      prevPhrase = c.phrase != nullptr ? item_prev(c.phrase) : nullptr;
      nextPhrase = c.phrase != nullptr ? item_next(c.phrase) : nullptr;
      const int posInSyl = FeatureInt(f.pos_in_syl, ss);
      const int posInWord = FeatureInt(f.pos_in_word, c.syl);
      const int sub = FeatureInt(f.sub_phrases, c.syl);
      const char* vowel = c.syl != nullptr ? LabelName(FeatureString(f.syl_vowel, c.syl)) : "0";
      n = SPRINTF(
          buf, size, kPhoneForm, NeighbourName(p2), NeighbourName(p1), name, NeighbourName(n1),
          NeighbourName(n2), posInSyl + 1, FeatureInt(f.syl_numphones, c.syl) - posInSyl,
          SylStress(prevSyl), SylAccented(prevSyl) ? 1 : 0, FeatureInt(f.syl_numphones, prevSyl),
          SylStress(c.syl), SylAccented(c.syl) ? 1 : 0, FeatureInt(f.syl_numphones, c.syl),
          posInWord + 1, FeatureInt(f.word_numsyls, c.word) - posInWord,
          FeatureInt(f.syl_in, c.syl) + 1, FeatureInt(f.syl_out, c.syl) + 1,
          FeatureInt(f.ssyl_in, c.syl) + 1, FeatureInt(f.ssyl_out, c.syl) + 1,
          FeatureInt(f.asyl_in, c.syl) + 1, FeatureInt(f.asyl_out, c.syl) + 1,
          FeatureInt(f.p_stress, c.syl), FeatureInt(f.n_stress, c.syl),
          FeatureInt(f.p_accent, c.syl), FeatureInt(f.n_accent, c.syl), vowel, SylStress(nextSyl),
          SylAccented(nextSyl) ? 1 : 0, FeatureInt(f.syl_numphones, nextSyl),
          FeatureString(f.gpos, prevWord), FeatureInt(f.word_numsyls, prevWord),
          FeatureString(f.gpos, c.word), FeatureInt(f.word_numsyls, c.word),
          FeatureInt(f.pos_in_phrase, c.word) + 1, FeatureInt(f.words_out, c.word),
          FeatureInt(f.content_words_in, c.word) + 1, FeatureInt(f.content_words_out, c.word) + 1,
          FeatureInt(f.p_content, c.word), FeatureInt(f.n_content, c.word),
          FeatureString(f.gpos, nextWord), FeatureInt(f.word_numsyls, nextWord),
          FeatureInt(f.syls_in_phrase, prevPhrase), FeatureInt(f.words_in_phrase, prevPhrase),
          FeatureInt(f.syls_in_phrase, c.phrase), FeatureInt(f.words_in_phrase, c.phrase), sub + 1,
          total(2, c.phrase) - sub, EndTone(c.phrase), FeatureInt(f.syls_in_phrase, nextPhrase),
          FeatureInt(f.words_in_phrase, nextPhrase), total(0, c.phrase), total(1, c.phrase),
          total(2, c.phrase), job->type);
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

// Deletes an utterance under the error jump: a library error there leaks it instead of ending
// the process.
void DeleteGuarded(cst_utterance* u) {
  if (u == nullptr) return;
  Guarded(
      [](void* ctx) {
        delete_utterance(static_cast<cst_utterance*>(ctx));
        return 0;
      },
      u, 0);
}

void DeleteUtterance() {
  cst_utterance* u = m_pUtterance;
  m_pUtterance = nullptr;
  DeleteGuarded(u);
}

struct PieceJob {
  const char* text;
  cst_utterance* utt;  // set as soon as it exists, so that a library error can still free it
};

int BuildUtterance(void* ctx) {
  PieceJob* job = static_cast<PieceJob*>(ctx);
  job->utt = new_utterance();
  utt_set_input_text(job->utt, job->text);
  utt_init(job->utt, m_pVoice);
  return RunAnalysis(job->utt);
}

// Builds the utterance of one piece of folded text (kept until the next piece or Clean) and
// queues its labels.
int AnalysePiece(const char* text, char type) {
  DeleteUtterance();
  PieceJob piece = {text, nullptr};
  if (Guarded(BuildUtterance, &piece, LANGUAGE_ERR_ANALYSIS) != 0) {
    DeleteGuarded(piece.utt);
    return LANGUAGE_ERR_ANALYSIS;
  }
  m_pUtterance = piece.utt;
  LabelJob job = {piece.utt, type};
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
  const char type = n > 2 && (text[n - 1] == '?' || text[n - 2] == '?') ? 'B' : 'A';
  n = FoldToAscii(text, n);

  // Long sentences are analysed in pieces: the library's phrase features walk their phrase
  // from every item, so one huge utterance costs time far out of proportion to its length.
  int start = 0;
  while (start < n) {
    const int end = n - start > kMaxUtteranceBytes ? PieceEnd(text, start, n) : n;
    const char saved = text[end];
    text[end] = '\0';
    r = AnalysePiece(text + start, type);
    text[end] = saved;
    if (r != 0) return r;
    start = end;
    while (start < n && text[start] == ' ') ++start;
  }
  if (n == 0) return AnalysePiece(text, type);
  return 0;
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

void DeleteVoiceGuarded(cst_voice* v) {
  if (v == nullptr) return;
  Guarded(
      [](void* ctx) {
        delete_voice(static_cast<cst_voice*>(ctx));
        return 0;
      },
      v, 0);
}

}  // namespace
}  // namespace usenglish

cst_voice* register_cmu_us_qjx(void) {
  usenglish::VoiceJob job = {nullptr};
  if (usenglish::Guarded(usenglish::NewVoice, &job, USENGLISH_ERR_VOICE) != 0) {
    usenglish::DeleteVoiceGuarded(job.voice);
    return nullptr;
  }
  usenglish::m_pRegisteredVoice = job.voice;
  return job.voice;
}

cst_voice* unregister_cmu_us_qjx(cst_voice* voice) {
  if (voice == nullptr || voice != usenglish::m_pRegisteredVoice) return voice;
  usenglish::m_pRegisteredVoice = nullptr;
  usenglish::DeleteVoiceGuarded(voice);
  return nullptr;
}

extern "C" LinguisticAnalysisAPIs* USENGLISH_SetAPIs(LinguisticAnalysisAPIs* apis) {
  return LinguisticAnalysis_Bind(apis, usenglish::Initialize, usenglish::Process, usenglish::Clean,
                                 usenglish::Finalize);
}
