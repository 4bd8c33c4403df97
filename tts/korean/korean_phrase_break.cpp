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

// Appends `prefix` (when not 0) and `f` as one feature string, cut to the element's size.
bool Push(MyVector* features, char prefix, std::string_view f) {
  char buf[KOREAN_FEATURE_BYTES] = {};
  size_t n = 0;
  if (prefix != 0) buf[n++] = prefix;
  const size_t k = std::min(f.size(), sizeof buf - 1 - n);
  memcpy(buf + n, f.data(), k);
  return PushBackMyVector(features, buf) == 0;
}
bool Push(MyVector* features, std::string_view f) { return Push(features, 0, f); }

// The tag chain and the chain of tag initials of a word (TagChains of its morphemes).
struct Chains {
  std::string chain, initials;
};

Chains WordChains(const KoreanEojeol* w) {
  Chains c;
  TagChains(Morphs(w), &c.chain, &c.initials);
  return c;
}

std::string Cut(std::string s) {
  if (s.size() > kFeatureCut) s.resize(kFeatureCut);
  return s;
}

bool IsPunctuation(const std::string& chain) {
  if (chain.size() < 2) return false;
  const std::string_view end = std::string_view(chain).substr(chain.size() - 2);
  return end == "SP" || end == "SF";
}

// Feature strings of word `index`, the words' tag chains given by `chains(j)`.
template <typename ChainsOf>
int WordFeatures(const MyVector* sent, int index, MyVector* features, ChainsOf chains) {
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
      ok = ok && Push(features, c.chain) && Push(features, c.initials);
    } else if (j < 0 || j >= n) {
      ok = ok && Push(features, std::string_view(&nb.letter, 1));
    } else {
      const Chains& c = chains(j);
      ok = ok && Push(features, nb.letter, c.chain) && Push(features, nb.letter, c.initials);
    }
  }
  const std::string_view s = Morphs(PbWord(sent, index));
  const size_t slash = s.rfind('/');
  std::string syllable;
  if (slash != std::string_view::npos && slash >= 2)
    syllable = std::string(s.substr(slash - 2, 2));
  else if (slash == 1)
    syllable = std::string(s.substr(0, 1));
  std::string lastTag;
  {
    const size_t blank = s.rfind(' ');
    lastTag = std::string(TokenTag(blank == std::string_view::npos ? s : s.substr(blank + 1)));
  }
  ok = ok && Push(features, 'f', syllable) && Push(features, 'f', Cut(syllable + "/" + lastTag));
  if (index + 1 < n) {
    const std::string_view next = Morphs(PbWord(sent, index + 1));
    const std::string head(next.substr(0, std::min<size_t>(2, next.size())));
    const size_t blank = next.find(' ');
    const std::string_view firstToken = next.substr(0, blank);
    std::string second = head + "/" + std::string(TokenTag(firstToken));
    if (blank != std::string_view::npos) second += ' ';
    ok = ok && Push(features, 'g', head) && Push(features, 'g', Cut(second));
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
  return WordFeatures(sent, index, features, [&](int j) -> const Chains& {
    c = WordChains(PbWord(sent, j));
    return c;
  });
}

int KOREAN_PredictPhraseBreak(CrfModel* model, MyVector* sent, const float* pbWeight,
                              const float* pbSyllCnt) {
  const int n = GetSizeMyVector(sent);
  int syllables = 0;
  MyVectorAddr tokens;
  InitMyVectorAddr(&tokens);
  MyVector labels;
  VECTOR_Initialize(&labels, CRF_NAME_SIZE);
  // The search reads one weight per label id: the three of the file, then 1 for any further label.
  std::vector<float> weights(CRF_MAX_LABELS + 1, 1.0f);
  for (int k = 0; k < 3; ++k) weights[size_t(k)] = pbWeight[k];
  // Each word's tag chains, read by its own features and by those of its neighbours.
  std::vector<Chains> chains;
  chains.reserve(size_t(std::max(n, 0)));
  for (int i = 0; i < n; ++i) chains.push_back(WordChains(PbWord(sent, i)));
  int rc = 0;
  // One token, its feature strings rewritten for each word: storage for the most a word has
  // (two per neighbour and two each for the last and the next syllable), taken once.
  MyVector* features = nullptr;
  if (model != nullptr) {
    features = static_cast<MyVector*>(calloc(1, sizeof(MyVector)));
    if (features == nullptr) return -1;
    VECTOR_Initialize(features, KOREAN_FEATURE_BYTES);
    if (SetSizeMyVector(features, 16) != 0 || PushBackMyVectorAddr(&tokens, features) != 0) {
      VECTOR_Finalize(features);
      free(features);
      return -1;
    }
  }
  for (int i = 0; i < n && rc == 0; ++i) {
    KoreanEojeol* w = static_cast<KoreanEojeol*>(GetValueMyVector(sent, i));
    char label[CRF_NAME_SIZE] = {};
    if (model != nullptr) {
      features->count = 0;
      if (WordFeatures(sent, i, features,
                       [&](int j) -> const Chains& { return chains[size_t(j)]; }) != 0) {
        rc = -1;
        break;
      }
      EvalCRFPB(model, &tokens, &labels, weights.data(),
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
  ClearMyVectorAddr(&tokens);
  VECTOR_Finalize(&labels);
  return rc;
}

}  // extern "C"
