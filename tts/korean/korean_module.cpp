// Korean module: the four entries the engine binds and the label writer.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "arbiter.h"
#include "korean_module.h"
#include "label_text.h"
#include "label_queue.h"
#include "linguistic_analysis.h"
#include "znt_runtime.h"

namespace {

enum {
  kErrAlreadyInitialised = 11001,
  kErrNoMemory = 11002,
  kErrInitFailed = 11005,
};

KoreanLingAnal* m_pLingAnal = nullptr;
KoreanInfoLab m_infoLab = {0, nullptr};

const char* LabelSuffixX(int bSentenceTypeField, int bTypeSuffixField) {
  return bSentenceTypeField ? "|x/T:x" : bTypeSuffixField ? "|x-x" : "|x";
}

// One phone's label, written byte by byte: a label is written for every phone of every sentence,
// and the general label text's call per field costs more than the analysis of the phone.
class LabelLine {
 public:
  LabelLine& Char(char c) {
    line_[n_++] = c;
    return *this;
  }
  // A phone or pause name: up to its terminator, at most the four bytes of the field.
  LabelLine& Name(const char (&name)[4]) {
    for (size_t i = 0; i < 4 && name[i] != '\0'; ++i) line_[n_++] = name[i];
    return *this;
  }
  template <size_t N>
  LabelLine& Text(const char (&s)[N]) {
    memcpy(line_ + n_, s, N - 1);
    n_ += N - 1;
    return *this;
  }
  LabelLine& Text(const char* s) {
    while (*s != '\0') line_[n_++] = *s++;
    return *this;
  }
  LabelLine& Int(int v) {
    char digits[12];
    const size_t k = znt::DecimalText(v, digits);
    memcpy(line_ + n_, digits + sizeof digits - k, k);
    n_ += k;
    return *this;
  }
  size_t Length() const { return n_; }
  // The line cut to `size` bytes with its terminator; its whole length, as the label text
  // reports it.
  int CopyTo(char* buffer, size_t size) const {
    if (size > 0) {
      const size_t k = n_ < size - 1 ? n_ : size - 1;
      memcpy(buffer, line_, k);
      buffer[k] = '\0';
    }
    return int(n_);
  }

 private:
  // Five names of four bytes, six numbers of at most eleven characters and the fixed text.
  char line_[160];
  size_t n_ = 0;
};

void ReleaseLingAnal() {
  KOREAN_ClearLingAnal(m_pLingAnal);
  free(m_pLingAnal);
  m_pLingAnal = nullptr;
}

}  // namespace

extern "C" {

int KOREAN_InitInfoLab(KoreanInfoLab* info) {
  info->pRecords = nullptr;
  info->nRecords = 0;
  return 0;
}

int KOREAN_ClearInfoLab(KoreanInfoLab* info) {
  free(info->pRecords);
  return KOREAN_InitInfoLab(info);
}

int KOREAN_WriteLabel(char* buffer, size_t size, int bSentenceTypeField, int bTypeSuffixField,
                      const KoreanPhoneInfo* r) {
  // Written whole into a local line first (names of at most four bytes and 16-bit numbers bound
  // it), then handed over cut to `size` as the general label text would cut it.
  LabelLine t;
  t.Name(r->szPrev2).Char('^').Name(r->szPrev).Char('-').Name(r->szCur).Char('+');
  t.Name(r->szNext).Char('=').Name(r->szNext2);
  if (r->nWordsInSent == 0) {
    t.Text("/S:x@x_x/U:x_x").Text(LabelSuffixX(bSentenceTypeField, bTypeSuffixField));
    return t.CopyTo(buffer, size);
  }
  const int lastWord = r->nWordsLeft == 1 ? 1 : 0;
  t.Text("/S:").Int(r->nSylFwd).Char('@').Int(r->nSylBwd).Char('_').Int(r->nSylInWord);
  t.Text("/U:").Int(r->nWordFwd).Char('_').Int(r->nWordsInSent).Char('|').Int(lastWord);
  if (t.Length() >= size) return t.CopyTo(buffer, size);  // cut: no type field after it
  if (bSentenceTypeField)
    t.Text("/T:").Int(r->nSentType);
  else if (bTypeSuffixField)
    t.Char('-').Int(r->nSentType - 1);
  return t.CopyTo(buffer, size);
}

int KOREAN_Initialize(void) {
  if (ARBITER_Get()->eLanguage != 0) return LANGUAGE_ERR_WRONG_LANGUAGE;
  if (m_pLingAnal != nullptr) return kErrAlreadyInitialised;
  m_pLingAnal = static_cast<KoreanLingAnal*>(calloc(1, sizeof(KoreanLingAnal)));
  if (m_pLingAnal == nullptr) return kErrNoMemory;
  // A failed set-up releases the record at once, so a later Initialize starts afresh.
  if (KOREAN_InitLingAnal(m_pLingAnal) == -1 || KOREAN_InitInfoLab(&m_infoLab) == -1) {
    ReleaseLingAnal();
    return kErrInitFailed;
  }
  return 0;
}

int KOREAN_Process(char* text, int /*length*/) {
  const int rc = LABEL_Initialize();
  if (rc != 0) return rc;
  if (m_pLingAnal == nullptr || text == nullptr) return LANGUAGE_ERR_ANALYSIS;
  const size_t length = strnlen(text, kTemporaryBufferSize);
  if (length >= size_t(kTemporaryBufferSize)) return LANGUAGE_ERR_ANALYSIS;
  ConvertUtf8ToEuckr(text, gpBuffer_char);
  // The EUC-KR text never outgrows the UTF-8 it came from; the copy stays within it regardless.
  const size_t converted = strnlen(gpBuffer_char, length);
  memcpy(text, gpBuffer_char, converted);
  text[converted] = '\0';
  if (KOREAN_ProcessLingAnal(m_pLingAnal, text, &m_infoLab) == -1) return LANGUAGE_ERR_ANALYSIS;

  const ModelFiles* mf = ARBITER_GetModelFiles();
  const int st = mf->bSentenceTypeField, ts = mf->bTypeSuffixField;
  const KoreanPhoneInfo* records = m_infoLab.pRecords;
  const int n = m_infoLab.nRecords;
  char* label = gpBuffer_char;
  const size_t size = kTemporaryBufferSize;
  int result = 0;
  if (n > 0) {
    znt::LabelText(label, size) << "x^x-" << records[0].szPrev << '+' << records[0].szCur << '='
                                << records[0].szNext << "/S:x@x_x/U:x_x" << LabelSuffixX(st, ts);
    result = LABEL_Add(label);
    for (int i = 0; i < n && result == 0; ++i) {
      KOREAN_WriteLabel(label, size, st, ts, &records[i]);
      result = LABEL_Add(label);
    }
    if (result == 0) {
      const KoreanPhoneInfo& last = records[n - 1];
      znt::LabelText(label, size) << last.szPrev << '^' << last.szCur << '-' << last.szNext << '+'
                                  << last.szNext2 << "=x/S:x@x_x/U:x_x" << LabelSuffixX(st, ts);
      result = LABEL_Add(label);
    }
  }
  gLanguageParam.nRecords = n + 1;
  gLanguageParam.nWords = records != nullptr ? records[0].nWordsInSent : 0;
  return result;
}

void KOREAN_Clean(void) { KOREAN_ClearInfoLab(&m_infoLab); }

void KOREAN_Finalize(void) {
  KOREAN_ClearInfoLab(&m_infoLab);
  if (m_pLingAnal != nullptr) ReleaseLingAnal();
}

LinguisticAnalysisAPIs* KOREAN_SetAPIs(LinguisticAnalysisAPIs* apis) {
  return LinguisticAnalysis_Bind(apis, KOREAN_Initialize, KOREAN_Process, KOREAN_Clean,
                                 KOREAN_Finalize);
}

}  // extern "C"
