// The `ILanguage` frame: a language module written as a class with a fixed sequence of analysis
// steps over one shared utterance of word, syllable and phone items. Its static functions are
// the four entries of a `LinguisticAnalysisAPIs` table (`LinguisticAnalysis_SetAPIs`). Only the
// dictionary English voice (`CDictionaryUSEnglish`) is built on it; for every other engine
// language `ILanguage::Initialize` answers 12000 and the engine binds the language's own module.
#pragma once

#include <stdint.h>

#include "linguistic_analysis.h"

enum {
  ILANGUAGE_ERR_NO_MODULE = 12100,  // Process without a module object
  ILANGUAGE_ERR_NO_TEXT = 12101,    // Process with a null text or a length below 1
  ILANGUAGE_ERR_WORD_MEMORY = 12200,
  ILANGUAGE_ERR_SYLLABLE_MEMORY = 12300,
  ILANGUAGE_ERR_PHONE_MEMORY = 12301,
};

// `ILanguage::m_eLanguage` when no module object is bound.
constexpr uint32_t kILanguageNone = 0x10000101;

struct CWord;
struct CSyllable;

struct CPhone {
  int32_t nIndex;  // within its syllable, from 1
  CSyllable* pSyllable;
  CPhone* pPrev;  // utterance order
  CPhone* pNext;
  uint16_t nCode;   // phone code of the dictionary voice
  uint8_t nStress;  // 0, 1 primary, 2 secondary
  uint8_t bLong;
};

struct CSyllable {
  int32_t nIndex;  // within its word, from 1
  CWord* pParent;
  CSyllable* pPrev;
  CSyllable* pNext;
  void* pData;
  int32_t nDataLength;
  int32_t bOwned;  // 1: pData is freed with the item
  CPhone* pFirstChild;
  CPhone* pLastChild;
  int32_t nChildren;
  int32_t nStress;  // 0 none, 1 primary, 2 secondary
  CPhone* pVowel;
};

struct CWord {
  int32_t nIndex;
  void* pParent;
  CWord* pPrev;
  CWord* pNext;
  void* pData;
  int32_t nDataLength;
  int32_t bOwned;
  CSyllable* pFirstChild;
  CSyllable* pLastChild;
  int32_t nChildren;
};

template <typename T>
struct ItemList {
  T* pHead;
  T* pTail;
  int32_t nCount;
};

struct Utterance {
  char* pszText;
  int32_t nLength;
  int32_t bOwned;             // 1: pszText was allocated by a step and is freed by the utterance
  ItemList<void> aUnused[2];  // filled by no step
  ItemList<CWord> words;
  ItemList<CSyllable> syllables;
  ItemList<CPhone> phones;
};

class ILanguage {
 public:
  virtual ~ILanguage() = default;

  virtual int Load() = 0;
  virtual void Unload() = 0;
  virtual int _Preprocess1() = 0;
  virtual int _Tokenize() = 0;
  virtual int _Step6() = 0;
  virtual int _Step7() = 0;
  virtual int _Step8() = 0;
  virtual int _G2P() = 0;
  virtual int _Step10() = 0;
  virtual int _Step11() = 0;
  virtual int _GenerateLabel() = 0;

  // The four entries of the language-module table.
  static int Initialize();
  static int Process(char* text, int length);
  static void Clean();
  static void Finalize();

  // Item builders for the steps: each appends to the utterance-wide list and to its parent.
  // Null when there is no memory.
  static CWord* AppendWord();
  static CSyllable* AppendSyllable(CWord* word);
  static CPhone* AppendPhone(CSyllable* syllable, uint16_t code);

  static uint32_t m_eLanguage;
  static ILanguage* m_pILanguage;
  static Utterance m_Utterance;
  static char* m_pBuffer;  // shared scratch text buffer
  static int m_sBuffer;
};
