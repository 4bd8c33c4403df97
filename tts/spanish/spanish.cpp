// The Spanish language module: the analysis voice, phrasing, intonation, post-lexical rules, the
// utterance of one sentence and its labels. Every call into the library runs under its error
// jump, so a library error becomes 11100 (or 11005 while the voice is made).
#include "spanish.h"

#include <string.h>

#include "arbiter.h"
#include "es_ffeatures.h"
#include "es_labels.h"
#include "flite_guard.h"
#include "flite_items.h"
#include "flite_utterance.h"
#include "label_queue.h"
#include "linguistic_analysis.h"
#include "znt_runtime.h"

namespace spanish {

namespace {

cst_voice* m_pVoice = nullptr;          // the module's voice, Initialize to Finalize
cst_utterance* m_pUtterance = nullptr;  // the current sentence, Process to Clean

// Longest piece of a sentence analysed as one utterance; longer ones are cut at a space.
constexpr int kMaxUtteranceBytes = 300;
// A run of this many bytes without a space is analysed as a piece of its own.
constexpr int kMaxTokenBytes = 32;

const unsigned char kInvertedQuestion = 0xBF;

// The text-analysis chain, in order; the voice's functions are used where it sets them.
const cst_synth_module kAnalysisModules[] = {
    {"tokenizer_func", default_tokenization},
    {"textanalysis_func", default_textanalysis},
    {"pos_tagger_func", nullptr},
    {"phrasing_func", default_phrasing},
    {"lexical_insertion_func", default_lexical_insertion},
    {"pause_insertion_func", default_pause_insertion},
    {"intonation_func", nullptr},
    {"postlex_func", nullptr},
};

int RunAnalysis(cst_utterance* u) {
  for (const cst_synth_module& m : kAnalysisModules) {
    if (apply_synth_module(u, &m) == nullptr) return LANGUAGE_ERR_ANALYSIS;
  }
  return 0;
}

struct VoiceJob {
  cst_voice* voice;  // set as soon as it exists, so that a library error can still free it
};

int NewVoice(void* ctx) {
  VoiceJob* job = static_cast<VoiceJob*>(ctx);
  job->voice = new_voice();
  if (job->voice == nullptr) return SPANISH_ERR_VOICE;
  job->voice->name = "spanish_female";
  spanish_init(job->voice);
  return 0;
}

// ---- Phrasing and intonation helpers --------------------------------------------------------

cst_item* TokenOf(const cst_item* word) {
  const cst_item* t = item_as(word, "Token");
  return t != nullptr ? item_parent(t) : nullptr;
}

char LastChar(const char* s) {
  const size_t n = strlen(s);
  return n > 0 ? s[n - 1] : '\0';
}

char FinalPunctuation(const cst_item* phrase) {
  const cst_item* last = item_last_daughter(phrase);
  const cst_item* token = last != nullptr ? TokenOf(last) : nullptr;
  return token != nullptr ? LastChar(item_feat_string(token, "punc")) : '\0';
}

bool Named(const cst_item* phrase, const char* name) {
  return strcmp(item_feat_string(phrase, "name"), name) == 0;
}

bool BeginsQuestion(const cst_item* phrase) {
  const cst_item* first = item_daughter(phrase);
  const cst_item* token = first != nullptr ? TokenOf(first) : nullptr;
  if (token == nullptr) return false;
  return static_cast<unsigned char>(item_feat_string(token, "prepunctuation")[0]) ==
         kInvertedQuestion;
}

const char* FirstWord(const cst_item* phrase) {
  const cst_item* w = item_daughter(phrase);
  return w != nullptr ? item_feat_string(w, "name") : "";
}

bool Filler(const char* w) { return strcmp(w, "to") == 0 || strcmp(w, "no") == 0; }

const char* QuestionTone(const cst_item* p) {
  const cst_item* start = p;
  while (item_prev(start) != nullptr && !Named(item_prev(start), "BB") && !BeginsQuestion(start))
    start = item_prev(start);
  // A choice: phrases ending in "," and a last phrase opening with "o" or "u".
  int commas = 0;
  bool choice = true;
  for (const cst_item* q = start; q != nullptr && !item_equal(q, p); q = item_next(q)) {
    if (!Named(q, "B") || FinalPunctuation(q) != ',') {
      choice = false;
      break;
    }
    ++commas;
  }
  if (choice && commas > 0 && (strcmp(FirstWord(p), "o") == 0 || strcmp(FirstWord(p), "u") == 0))
    return "L";
  const cst_item* scan = start;
  if (strcmp(FirstWord(start), "si") == 0) {
    scan = start;
    while (scan != nullptr && !Named(scan, "BB")) scan = item_next(scan);
    if (scan == nullptr) return "H";
  }
  int count = 0;
  for (const cst_item* w = item_daughter(scan); w != nullptr; w = item_next(w), ++count) {
    const char* name = item_feat_string(w, "name");
    if (count <= 4 && InList(name, "wp")) return "L";
    if (!InList(name, "cc") && !InList(name, "in") && !Filler(name)) break;
  }
  return "H";
}

// ---- Labels ---------------------------------------------------------------------------------

int WriteLabels(void* ctx) { return WriteUtteranceLabels(static_cast<cst_utterance*>(ctx)); }

void DeleteUtterance() { znt::DeleteUtterance(m_pUtterance); }

// Builds the utterance of one piece of converted text (kept until the next piece or Clean) and
// queues its labels; `spoken` is set when it has more than pauses to say.
int AnalysePiece(const char* text, bool* spoken) {
  const int r =
      znt::BuildUtterance(m_pUtterance, text, m_pVoice, RunAnalysis, LANGUAGE_ERR_ANALYSIS);
  if (r != 0) return r;
  if (!znt::HasSpeech(m_pUtterance)) return 0;  // no labels: its pauses alone would be heard
  *spoken = true;
  return znt::FliteGuarded(WriteLabels, m_pUtterance, LANGUAGE_ERR_ANALYSIS);
}

cst_voice* m_pRegisteredVoice = nullptr;  // spanish_female_diphone

bool IsLatinSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0xA0;
}

bool IsLatinControl(unsigned char c) {
  return (c < 0x20 && c != '\0' && !IsLatinSpace(c)) || c == 0x7F || (c >= 0x80 && c <= 0x9F);
}

bool IsClosingPunctuation(unsigned char c) { return c != '\0' && strchr(".,;:!?", c) != nullptr; }

// Readies the converted text (n bytes) for the tokenizer, in place; returns its new length.
// Control characters are not text: each becomes a space, so that they neither join words nor
// become tokens (which spoke as long runs of silence). Punctuation standing alone, as it does
// where the conversion dropped the characters before it ("calle [hanzi]." becomes "calle ."), is
// joined to the word before it, or dropped when no word precedes it, instead of being read out
// by name.
int TidyLatinText(char* text, int n) {
  auto* t = reinterpret_cast<unsigned char*>(text);
  for (int i = 0; i < n; ++i)
    if (IsLatinControl(t[i])) t[i] = ' ';
  int out = 0;
  for (int i = 0; i < n;) {
    const bool alone = IsClosingPunctuation(t[i]) && (out == 0 || IsLatinSpace(t[out - 1]));
    if (!alone) {
      t[out++] = t[i++];
      continue;
    }
    int end = i;
    while (end < n && IsClosingPunctuation(t[end])) ++end;
    if (end < n && !IsLatinSpace(t[end])) {  // it begins a word (".5", "?que"): kept
      t[out++] = t[i++];
      continue;
    }
    while (out > 0 && IsLatinSpace(t[out - 1])) --out;  // onto the word before it, if any
    if (out > 0)
      while (i < end) t[out++] = t[i++];
    i = end;
  }
  t[out] = '\0';
  return out;
}

}  // namespace

cst_voice* Voice() { return m_pVoice; }
cst_utterance* CurrentUtterance() { return m_pUtterance; }

int Initialize() {
  if (ARBITER_Get()->eLanguage != ZNT_LANG_SPANISH) return LANGUAGE_ERR_WRONG_LANGUAGE;
  Finalize();
  m_pVoice = register_spanish_female();
  return m_pVoice != nullptr ? 0 : SPANISH_ERR_VOICE;
}

int Process(char* text, int) {
  int r = LABEL_Initialize();
  if (r != 0) return r;
  DeleteUtterance();
  if (m_pVoice == nullptr || text == nullptr) return LANGUAGE_ERR_ANALYSIS;
  // ISO-8859-1 is never longer than its UTF-8 source: converted in place.
  const int n = TidyLatinText(text, ConvertUtf8ToIso8859_1(text, text));
  int start = 0;
  bool spoken = false;
  while (start < n) {
    // A stop ends the analysis between pieces; nothing of the stopped sentence is spoken.
    if (LinguisticAnalysis_StopRequested() != 0) {
      LABEL_Finalize();
      return 0;
    }
    int end = n;
    if (n - start > kMaxUtteranceBytes) {
      end = start + kMaxUtteranceBytes;
      int cut = end;
      while (cut > start && text[cut] != ' ') --cut;
      end = cut > start ? cut : start + kMaxTokenBytes;
    }
    const char saved = text[end];
    text[end] = '\0';
    r = AnalysePiece(text + start, &spoken);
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
  if (m_pVoice != nullptr) {
    unregister_spanish_female(m_pVoice);
    m_pVoice = nullptr;
  }
}

}  // namespace spanish

// ---- Voice ----------------------------------------------------------------------------------

extern "C" {

cst_utterance* es_phrasing(cst_utterance* u) {
  cst_relation* r = utt_relation_create(u, "Phrase");
  cst_item* phrase = nullptr;
  for (cst_item* w = relation_head(utt_relation(u, "Word")); w != nullptr; w = item_next(w)) {
    if (phrase == nullptr) {
      phrase = relation_append(r, nullptr);
      item_set_string(phrase, "name", "BB");
    }
    item_add_daughter(phrase, w);
    const cst_item* inToken = item_as(w, "Token");
    if (inToken != nullptr && item_next(inToken) != nullptr) continue;  // not the token's last word
    cst_item* token = spanish::TokenOf(w);
    if (token == nullptr) continue;
    const char last = spanish::LastChar(item_feat_string(token, "punc"));
    if (last != '\0' && strchr(".?!", last) != nullptr) {
      item_set_string(phrase, "name", "BB");
      phrase = nullptr;
    } else if (last != '\0' && strchr(",;:", last) != nullptr) {
      item_set_string(phrase, "name", "B");
      phrase = nullptr;
    } else if (strstr(spanish::OwnFeature(item_next(token), "whitespace"), "\n\n") != nullptr) {
      item_set_string(phrase, "name", "BB");
      phrase = nullptr;
    }
  }
  return u;
}

cst_utterance* es_intonation(cst_utterance* u) {
  for (cst_item* p = relation_head(utt_relation(u, "Phrase")); p != nullptr; p = item_next(p)) {
    cst_item* lastWord = item_last_daughter(p);
    cst_item* ws = lastWord != nullptr ? item_as(lastWord, "SylStructure") : nullptr;
    cst_item* lastSyl = ws != nullptr ? item_last_daughter(ws) : nullptr;
    if (lastSyl == nullptr) continue;
    const char* tone = "L";
    if (spanish::Named(p, "BB") && spanish::FinalPunctuation(p) == '?')
      tone = spanish::QuestionTone(p);
    else if (spanish::Named(p, "B"))
      tone = "L*";
    item_set_string(lastSyl, "endtone", tone);
  }
  return u;
}

cst_utterance* es_postlex(cst_utterance* u) {
  for (cst_item* s = relation_head(utt_relation(u, "Segment")); s != nullptr; s = item_next(s)) {
    cst_item* n = item_next(s);
    const cst_item* ss = item_as(s, "SylStructure");
    if (n == nullptr || ss == nullptr || item_next(ss) != nullptr) continue;
    const cst_item* syl = item_parent(ss);
    if (syl == nullptr || item_next(syl) != nullptr) continue;  // not the word's last syllable
    std::string sn = item_feat_string(s, "name");
    const std::string nn = item_feat_string(n, "name");
    if (sn == "n" && (nn == "b" || nn == "p" || nn == "f")) {
      sn = "m";
    } else if (sn == "n" || sn == "m") {
      if (nn == "g" || nn == "k" || nn == "h")
        sn = "ng";
      else if (sn == "m" && (nn == "d" || nn == "t"))
        sn = "n";
    }
    if (sn != item_feat_string(s, "name")) item_set_string(s, "name", sn.c_str());
    if (nn == "b" && sn != "pau" && sn != "m")
      item_set_string(n, "name", "bh");
    else if (nn == "g" && sn != "pau" && sn != "ng")
      item_set_string(n, "name", "gh");
    else if (nn == "d" && sn != "pau" && sn != "n" && sn != "l")
      item_set_string(n, "name", "dh");
    if (sn == "s" && strcmp(ffeature_string(n, "ph_cvox"), "+") == 0)
      item_set_string(s, "name", "z");
  }
  for (cst_item* w = relation_head(utt_relation(u, "Word")); w != nullptr; w = item_next(w)) {
    if (strcmp(item_feat_string(w, "name"), "y") != 0) continue;
    cst_item* ws = item_as(w, "SylStructure");
    cst_item* lastSyl = ws != nullptr ? item_last_daughter(ws) : nullptr;
    cst_item* lastSeg = lastSyl != nullptr ? item_last_daughter(lastSyl) : nullptr;
    cst_item* seg = lastSeg != nullptr ? item_as(lastSeg, "Segment") : nullptr;
    cst_item* next = seg != nullptr ? item_next(seg) : nullptr;
    if (next != nullptr && strchr("aeou", item_feat_string(next, "name")[0]) != nullptr &&
        item_feat_string(next, "name")[0] != '\0')
      item_set_string(seg, "name", "j");
  }
  return u;
}

cst_utterance* es_textanalysis(cst_utterance* u) {
  if (!feat_present(u->features, "tokentowords_func"))
    feat_set(u->features, "tokentowords_func", itemfunc_val(es_tokentowords));
  return default_textanalysis(u);
}

void spanish_init(cst_voice* v) {
  feat_set(v->features, "utt_break", breakfunc_val(&default_utt_break));
  feat_set(v->features, "phoneset", phoneset_val(&es_phoneset));
  feat_set_string(v->features, "silence", "pau");
  feat_set_string(v->features, "text_whitespace", " \t\n\r\xA0");
  feat_set_string(v->features, "text_postpunctuation", ".,:;!?");
  feat_set_string(v->features, "text_prepunctuation", "\xA1\xBF");
  feat_set_string(v->features, "text_singlecharsymbols", "");
  feat_set(v->features, "tokentowords_func", itemfunc_val(es_tokentowords));
  feat_set(v->features, "phrasing_func", uttfunc_val(es_phrasing));
  feat_set(v->features, "intonation_func", uttfunc_val(es_intonation));
  feat_set(v->features, "lexicon", lexicon_val(es_lex_init()));
  feat_set(v->features, "postlex_func", uttfunc_val(es_postlex));
  es_ff_register(v->ffunctions);
}

void spanish_deinit(cst_voice*) {}

cst_voice* register_spanish_female(void) {
  spanish::VoiceJob job = {nullptr};
  if (znt::FliteGuarded(spanish::NewVoice, &job, SPANISH_ERR_VOICE) != 0) {
    znt::DeleteVoiceGuarded(job.voice);
    return nullptr;
  }
  spanish::m_pRegisteredVoice = job.voice;
  return job.voice;
}

void unregister_spanish_female(cst_voice* voice) {
  if (voice == nullptr || voice != spanish::m_pRegisteredVoice) return;
  spanish::m_pRegisteredVoice = nullptr;
  spanish_deinit(voice);
  znt::DeleteVoiceGuarded(voice);
}

LinguisticAnalysisAPIs* SPANISH_SetAPIs(LinguisticAnalysisAPIs* apis) {
  return LinguisticAnalysis_Bind(apis, spanish::Initialize, spanish::Process, spanish::Clean,
                                 spanish::Finalize);
}

}  // extern "C"
