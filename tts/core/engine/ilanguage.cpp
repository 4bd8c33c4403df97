// The `ILanguage` frame: module object binding by the engine language, the per-sentence
// analysis sequence and the shared utterance of word, syllable and phone items.
#include "ilanguage.h"

#include <stdlib.h>

#include <atomic>
#include <new>
#include <type_traits>

#include "arbiter.h"
#include "dictionary_us_english.h"
#include "znt_runtime.h"

// Changes together with m_pILanguage: a served language code is stored only when a module object
// is bound.
uint32_t ILanguage::m_eLanguage = kILanguageNone;
ILanguage* ILanguage::m_pILanguage = nullptr;
Utterance ILanguage::m_Utterance = {};
// Scratch space shared by the steps; its contents last only until the next step that writes to it.
char* ILanguage::m_pBuffer = reinterpret_cast<char*>(gTemporaryBuffer);
int ILanguage::m_sBuffer = kTemporaryBufferSize;

namespace {

// The utterance is cleared when the process exits, whatever the engine left in it.
struct ClearAtExit {
  ClearAtExit() { atexit(ILanguage::Clean); }
} g_clearAtExit;

// Sets no pNext on the new item, so the item must arrive zeroed, as the calloc in the builders
// ensures.
template <typename T>
void AppendToList(ItemList<T>& list, T* item) {
  item->pPrev = list.pTail;
  if (list.pTail != nullptr)
    list.pTail->pNext = item;
  else
    list.pHead = item;
  list.pTail = item;
  ++list.nCount;
}

// Makes `child` the last child of `parent`, numbered after the one before it (from 1).
template <typename Parent, typename Child>
void AppendChild(Parent* parent, Child* child) {
  child->nIndex = parent->pLastChild != nullptr ? parent->pLastChild->nIndex + 1 : 1;
  if (parent->pFirstChild == nullptr) parent->pFirstChild = child;
  parent->pLastChild = child;
  ++parent->nChildren;
}

// Items come from calloc and are released with free, without destructors. Phones have no pData or
// bOwned, so that branch is not compiled for them.
template <typename T>
void FreeItems(ItemList<T>& list) {
  T* item = list.pHead;
  while (item != nullptr) {
    // The link has to be read before the item that holds it is freed.
    T* next = item->pNext;
    if constexpr (!std::is_same_v<T, CPhone>) {
      if (item->bOwned) free(item->pData);
    }
    free(item);
    item = next;
  }
  list = {};
}

}  // namespace

// Keeps the bound module when the language is unchanged and only clears the last sentence.
// Otherwise the old module goes first, so a language that is not served leaves none bound.
int ILanguage::Initialize() {
  const uint32_t language = ARBITER_Get()->eLanguage;
  if (language == m_eLanguage) {
    Clean();
    return 0;
  }
  Finalize();
  if (language != ZNT_LANG_US_ENGLISH_DICT) return ILANGUAGE_ERR_NOT_SERVED;
  ILanguage* module = new (std::nothrow) CDictionaryUSEnglish();
  if (module == nullptr) return ILANGUAGE_ERR_WORD_MEMORY;
  int r = module->Load();
  if (r != 0) {
    delete module;
    return r;
  }
  // Stored only after Load succeeded; a failed load therefore runs again at the next call instead
  // of taking the shortcut above.
  m_eLanguage = language;
  m_pILanguage = module;
  return 0;
}

// Runs the steps in a fixed order, each working on what earlier ones left in m_Utterance, and
// stops at the first non-zero code. Partial results then stay until the next Clean.
int ILanguage::Process(char* text, int length) {
  Clean();
  if (m_pILanguage == nullptr) return ILANGUAGE_ERR_NO_MODULE;
  if (text == nullptr || length < 1) return ILANGUAGE_ERR_NO_TEXT;
  m_Utterance.pszText = text;
  m_Utterance.nLength = length;
  // The text belongs to the caller; a step that replaces it with its own allocation sets this to
  // 1.
  m_Utterance.bOwned = 0;

  ILanguage* m = m_pILanguage;
  int (ILanguage::*const steps[])() = {
      &ILanguage::_Preprocess1, &ILanguage::_Tokenize, &ILanguage::_Step6,
      &ILanguage::_Step7,       &ILanguage::_Step8,    &ILanguage::_G2P,
      &ILanguage::_Step10,      &ILanguage::_Step11,   &ILanguage::_GenerateLabel,
  };
  int r = 0;
  for (auto step : steps) {
    // The calls go through virtual functions, so the bound module's versions run.
    r = (m->*step)();
    if (r != 0) return r;
  }
  return r;
}

// Can be called repeatedly, since freed pointers and lists are reset. A borrowed text is left
// alone.
void ILanguage::Clean() {
  Utterance& u = m_Utterance;
  if (u.bOwned) {
    free(u.pszText);
    u.pszText = nullptr;
    u.nLength = 0;
    u.bOwned = 0;
  }
  u.aUnused[0] = {};  // no step fills these lists
  u.aUnused[1] = {};
  FreeItems(u.words);
  FreeItems(u.syllables);
  FreeItems(u.phones);
}

void ILanguage::Finalize() {
  // Resetting the code makes the next Initialize bind a module again, even for the same language.
  m_eLanguage = kILanguageNone;
  if (m_pILanguage != nullptr) {
    m_pILanguage->Unload();
    delete m_pILanguage;
    m_pILanguage = nullptr;
  }
  Clean();
}

// Words have no parent item, so they are numbered through the whole utterance.
CWord* ILanguage::AppendWord() {
  CWord* w = static_cast<CWord*>(calloc(1, sizeof(CWord)));
  if (w == nullptr) return nullptr;
  ItemList<CWord>& list = m_Utterance.words;
  w->nIndex = list.pTail != nullptr ? list.pTail->nIndex + 1 : 1;
  AppendToList(list, w);
  return w;
}

// The list links run across the utterance, while AppendChild restarts nIndex at 1 in each word.
// Labels use both.
CSyllable* ILanguage::AppendSyllable(CWord* word) {
  CSyllable* s = static_cast<CSyllable*>(calloc(1, sizeof(CSyllable)));
  if (s == nullptr) return nullptr;
  AppendToList(m_Utterance.syllables, s);
  s->pParent = word;
  AppendChild(word, s);
  return s;
}

CPhone* ILanguage::AppendPhone(CSyllable* syllable, uint16_t code) {
  CPhone* p = static_cast<CPhone*>(calloc(1, sizeof(CPhone)));
  if (p == nullptr) return nullptr;
  AppendToList(m_Utterance.phones, p);
  p->pSyllable = syllable;
  p->nCode = code;
  AppendChild(syllable, p);
  return p;
}

namespace {
std::atomic<LinguisticAnalysisStopQuery> g_stopQuery{nullptr};
}  // namespace

extern "C" void LinguisticAnalysis_SetStopQuery(LinguisticAnalysisStopQuery query) {
  g_stopQuery.store(query);
}

extern "C" int LinguisticAnalysis_StopRequested(void) {
  // Loaded once into a local, so a change from another thread cannot come between the null test
  // and the call.
  const LinguisticAnalysisStopQuery query = g_stopQuery.load();
  return query != nullptr ? query() : 0;
}

extern "C" LinguisticAnalysisAPIs* LinguisticAnalysis_SetAPIs(LinguisticAnalysisAPIs* apis) {
  return LinguisticAnalysis_Bind(apis, ILanguage::Initialize, ILanguage::Process, ILanguage::Clean,
                                 ILanguage::Finalize);
}
