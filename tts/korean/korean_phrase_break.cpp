// Korean phrase breaks: the ".pbi" weights, the feature strings of a word and the prediction.
#include <stdio.h>
#include <algorithm>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <string_view>
#include <vector>

#include "kq/user_file.h"
#include "korean_module.h"

namespace {

constexpr size_t kFeatureCut = 30;
constexpr int kMaxFeatures = 16;  // of one word: two per neighbour, two each for "f" and "g"

const KoreanEojeol* PbWord(const MyVector* sent, int i) {
  return static_cast<const KoreanEojeol*>(GetValueMyVector(sent, i));
}

std::string_view Morphs(const KoreanEojeol* w) {
  std::string_view s(w->szMorphs, strnlen(w->szMorphs, KOREAN_WORD_BYTES));
  if (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// TAG of a "form/TAG" token: after its last "/".
std::string_view TokenTag(std::string_view token) {
  const size_t slash = token.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : token.substr(slash + 1);
}

void TagChains(std::string_view s, std::string* chain, std::string* initials) {
  chain->clear();
  initials->clear();
  size_t start = 0;
  bool first = true;
  while (start <= s.size() && !s.empty()) {
    size_t end = s.find(' ', start);
    if (end == std::string_view::npos) end = s.size();
    const std::string_view tag = TokenTag(s.substr(start, end - start));
    if (!first) {
      *chain += '-';
      *initials += '-';
    }
    first = false;
    *chain += tag;
    if (!tag.empty()) *initials += tag[0];
    start = end + 1;
    if (end == s.size()) break;
  }
  if (chain->size() > kFeatureCut) chain->resize(kFeatureCut);
  if (initials->size() > kFeatureCut) initials->resize(kFeatureCut);
}

// Appends `prefix` (when not 0) and `f` as one feature string, cut to the element's size, the
// rest of the element zero. Written in place while the storage has room; beyond it the vector
// grows when it may (storage of its own), else the feature is refused.
bool Push(MyVector* features, bool growable, char prefix, std::string_view f) {
  char buf[KOREAN_FEATURE_BYTES];
  const bool inPlace = features->count < features->capacity && features->data != nullptr &&
                       features->elementSize == KOREAN_FEATURE_BYTES;
  char* slot = inPlace ? static_cast<char*>(features->data) +
                             size_t(features->count) * size_t(KOREAN_FEATURE_BYTES)
                       : buf;
  size_t n = 0;
  if (prefix != 0) slot[n++] = prefix;
  const size_t k = std::min(f.size(), KOREAN_FEATURE_BYTES - 1 - n);
  if (k > 0) memcpy(slot + n, f.data(), k);
  memset(slot + n + k, 0, KOREAN_FEATURE_BYTES - n - k);
  if (!inPlace) return growable && PushBackMyVector(features, buf) == 0;
  ++features->count;
  return true;
}

// The tag chain and the chain of tag initials of a word (TagChains of its morphemes).
struct Chains {
  std::string chain, initials;
};

Chains WordChains(const KoreanEojeol* w) {
  Chains c;
  TagChains(Morphs(w), &c.chain, &c.initials);
  return c;
}

// "a/b", plus `tail` when given, cut after kFeatureCut characters, in `buf`.
std::string_view Joined(char (&buf)[kFeatureCut], std::string_view a, std::string_view b,
                        std::string_view tail = {}) {
  size_t n = 0;
  for (std::string_view part : {a, std::string_view("/"), b, tail}) {
    const size_t k = std::min(part.size(), kFeatureCut - n);
    if (k > 0) memcpy(buf + n, part.data(), k);
    n += k;
  }
  return std::string_view(buf, n);
}

bool IsPunctuation(const std::string& chain) {
  if (chain.size() < 2) return false;
  const std::string_view end = std::string_view(chain).substr(chain.size() - 2);
  return end == "SP" || end == "SF";
}

// Feature strings of word `index`, the words' tag chains given by `chains(j)`.
template <typename ChainsOf>
int WordFeatures(const MyVector* sent, int index, MyVector* features, bool growable,
                 ChainsOf chains) {
  const int n = GetSizeMyVector(sent);
  if (index < 0 || index >= n) return -1;
  static const struct {
    int offset;
    char letter;
  } kNeighbours[] = {{-2, 'a'}, {-1, 'b'}, {0, 0}, {1, 'c'}, {2, 'd'}, {3, 'e'}};
  bool ok = true;
  for (const auto& nb : kNeighbours) {
    const int j = index + nb.offset;
    if (nb.letter == 0) {
      const Chains& c = chains(j);
      ok = ok && Push(features, growable, 0, c.chain) && Push(features, growable, 0, c.initials);
    } else if (j < 0 || j >= n) {
      ok = ok && Push(features, growable, 0, std::string_view(&nb.letter, 1));
    } else {
      const Chains& c = chains(j);
      ok = ok && Push(features, growable, nb.letter, c.chain) &&
           Push(features, growable, nb.letter, c.initials);
    }
  }
  char joined[kFeatureCut];
  const std::string_view s = Morphs(PbWord(sent, index));
  const size_t slash = s.rfind('/');
  std::string_view syllable;
  if (slash != std::string_view::npos && slash >= 2)
    syllable = s.substr(slash - 2, 2);
  else if (slash == 1)
    syllable = s.substr(0, 1);
  const size_t lastBlank = s.rfind(' ');
  const std::string_view lastTag =
      TokenTag(lastBlank == std::string_view::npos ? s : s.substr(lastBlank + 1));
  ok = ok && Push(features, growable, 'f', syllable) &&
       Push(features, growable, 'f', Joined(joined, syllable, lastTag));
  if (index + 1 < n) {
    const std::string_view next = Morphs(PbWord(sent, index + 1));
    const std::string_view head = next.substr(0, std::min<size_t>(2, next.size()));
    const size_t blank = next.find(' ');
    const std::string_view firstToken = next.substr(0, blank);
    const std::string_view tail = blank != std::string_view::npos ? " " : "";
    ok = ok && Push(features, growable, 'g', head) &&
         Push(features, growable, 'g', Joined(joined, head, TokenTag(firstToken), tail));
  }
  return ok ? 0 : -1;
}

}  // namespace

extern "C" {

int KOREAN_ReadPhraseBreakWeights(const char* path, float* pbWeight, float* pbSyllCnt) {
  FILE* f = path != nullptr ? kq::userfile::OpenReadStream(path) : nullptr;
  if (f == nullptr) return -1;
  std::string line;
  char buf[KOREAN_PBI_LINE_MAX + 1];
  while (fgets(buf, sizeof buf, f) != nullptr) {
    line.assign(buf);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const std::string name = line.substr(0, tab);
    const char* rest = line.c_str() + tab + 1;
    if (name == "PBWeight") {
      float a, b, c;
      if (sscanf(rest, "%f %f %f", &a, &b, &c) == 3) {
        pbWeight[0] = a;
        pbWeight[1] = b;
        pbWeight[2] = c;
      }
    } else if (name == "PBSyllCnt") {
      int n;
      float v;
      if (sscanf(rest, "%d %f", &n, &v) == 2 && n >= 0 && n < KOREAN_SYLLCNT_SIZE)
        for (int k = n; k < KOREAN_SYLLCNT_SIZE; ++k) pbSyllCnt[k] = v;
    }
  }
  fclose(f);
  return 0;
}

int KOREAN_InitPhraseBreak(CrfModel* model, const char* path) {
  InitCRF(model);
  return LoadCRF(model, path);
}

int KOREAN_ClearPhraseBreak(CrfModel* model) {
  ClearCRF(model);
  return 0;
}

int KOREAN_PhraseBreakFeatures(const MyVector* sent, int index, MyVector* features) {
  Chains c;
  return WordFeatures(sent, index, features, true, [&](int j) -> const Chains& {
    c = WordChains(PbWord(sent, j));
    return c;
  });
}

int KOREAN_PredictPhraseBreak(CrfModel* model, MyVector* sent, const float* pbWeight,
                              const float* pbSyllCnt) {
  const int n = GetSizeMyVector(sent);
  int syllables = 0;
  MyVector labels;
  VECTOR_Initialize(&labels, CRF_NAME_SIZE);
  // The search reads one weight per label id: the three of the file, then 1 for any further label.
  float weights[CRF_MAX_LABELS + 1];
  std::fill(std::begin(weights), std::end(weights), 1.0f);
  for (int k = 0; k < 3; ++k) weights[k] = pbWeight[k];
  // Each word's tag chains, read by its own features and by those of its neighbours.
  std::vector<Chains> chains;
  chains.reserve(size_t(std::max(n, 0)));
  for (int i = 0; i < n; ++i) chains.push_back(WordChains(PbWord(sent, i)));
  int rc = 0;
  // One token, its feature strings rewritten for each word, in storage on the stack for the
  // most a word has (two per neighbour and two each for the last and the next syllable). The
  // sequence is read only by the evaluation and never grows.
  char featureStorage[kMaxFeatures][KOREAN_FEATURE_BYTES];
  MyVector token;
  VECTOR_Initialize(&token, KOREAN_FEATURE_BYTES);
  token.data = featureStorage;
  token.capacity = kMaxFeatures;
  MyVector* features = &token;
  MyVector* tokenList[1] = {features};
  const MyVectorAddr tokens = {1, tokenList, 1};
  for (int i = 0; i < n && rc == 0; ++i) {
    KoreanEojeol* w = static_cast<KoreanEojeol*>(GetValueMyVector(sent, i));
    char label[CRF_NAME_SIZE] = {};
    if (model != nullptr) {
      features->count = 0;
      if (WordFeatures(sent, i, features, false,
                       [&](int j) -> const Chains& { return chains[size_t(j)]; }) != 0) {
        rc = -1;
        break;
      }
      EvalCRFPB(model, &tokens, &labels, weights,
                pbSyllCnt[std::min(syllables, KOREAN_SYLLCNT_SIZE - 1)]);
      if (GetSizeMyVector(&labels) > 0)
        memcpy(label, GetValueMyVector(&labels, 0), CRF_NAME_SIZE - 1);
    }
    const int wordSyllables = w->nGraphBytes / 2;
    if (i == n - 1) {
      w->nBreak = 2;
      syllables = 0;
    } else if (w->nBreak == -1) {
      if (IsPunctuation(chains[size_t(i)].chain)) {
        w->nBreak = 2;
        syllables = 0;
      } else {
        syllables += wordSyllables;
        // Without a model (or a label) the word gets no break.
        if (label[0] == 0 || strcmp(label, "sp0") == 0)
          w->nBreak = 0;
        else if (strcmp(label, "sp1") == 0)
          w->nBreak = 1;
        else {
          w->nBreak = 2;
          syllables = 0;
        }
      }
    } else if (w->nBreak == 2) {
      syllables = 0;
    } else {
      syllables += wordSyllables;
    }
    if (syllables > 1000000) syllables = 1000000;
  }
  VECTOR_Finalize(&labels);
  return rc;
}

}  // extern "C"
