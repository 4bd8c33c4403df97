// Phrase-break models: loading "#binary,crf" files, potentials, forward pass and best paths.
#include "crf_model.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "kq/user_file.h"

namespace {

// Loads a linear-chain conditional random field and labels token sequences with it. LoadCRF reads
// the whole file and Parse fills the maps, pair lists and weights. An evaluation then runs in two
// steps: Prepare multiplies the weights into per-position tables and makes a scaled forward pass,
// and Viterbi searches the same tables for the best path and relates it to the forward result. The
// tables live in the model, so one model serves one evaluation at a time, and ViterbiCRF works on
// what the last evaluation left there. InitCRF has to come before everything else.
constexpr char kDefaultLabel[] = "O";
constexpr char kEdgePrefix[] = "@@@edge=";
constexpr uint32_t kMaxFeatures = 1u << 20;  // bounds the maps and lists a file can ask for
constexpr float kNoPath = -10000.0f;         // start of every best value

float Exp(float x) { return float(exp(double(x))); }

// Cursor over the whole file; every read is checked against its end.
struct Reader {
  const uint8_t* p;
  const uint8_t* end;
  size_t left() const { return size_t(end - p); }
  bool U32(uint32_t* v) {
    if (left() < 4) return false;
    *v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    p += 4;
    return true;
  }
  bool Byte(uint8_t* v) {
    if (left() < 1) return false;
    *v = *p++;
    return true;
  }
  // A name of 1..31 bytes into a zeroed buffer of CRF_NAME_SIZE.
  bool Name(char* out) {
    uint8_t n;
    if (!Byte(&n) || n == 0 || n > CRF_NAME_MAX || left() < n) return false;
    // Clears the tail, because callers copy whole CRF_NAME_SIZE elements; with n at most 31 a
    // final zero remains.
    memset(out, 0, CRF_NAME_SIZE);
    memcpy(out, p, n);
    p += n;
    return true;
  }
};

bool ReadWholeFile(const char* path, std::vector<uint8_t>* bytes) {
  FILE* f = path != nullptr ? kq::userfile::OpenReadStream(path) : nullptr;
  if (f == nullptr) return false;
  bool ok = fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? ftell(f) : -1;
  ok = ok && size >= 0 && size <= CRF_MAX_FILE && fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    bytes->resize(size_t(size));
    ok = fread(bytes->data(), 1, bytes->size(), f) == bytes->size();
  }
  fclose(f);
  return ok;
}

// Reads `count` names into a map sized for them and a name vector (ids in file order).
bool ReadNames(Reader& r, uint32_t count, MyMap* map, MyVector* names) {
  if (AllocateMyMap(map, int32_t(count)) != 0) return false;
  char name[CRF_NAME_SIZE];
  for (uint32_t i = 0; i < count; ++i) {
    if (!r.Name(name) || InsertMyMap(map, name, int32_t(i)) != 0 ||
        PushBackMyVector(names, name) != 0)
      return false;
  }
  return true;
}

bool Parse(CrfModel* m, Reader& r) {
  if (r.left() < CRF_HEADER_SIZE || memcmp(r.p, CRF_HEADER, CRF_HEADER_SIZE) != 0) return false;
  r.p += CRF_HEADER_SIZE;
  uint32_t features, labels, lists, weights;
  // A name takes at least two bytes, so the file bounds the counts before anything is sized.
  if (!r.U32(&features) || features > kMaxFeatures || features > r.left() / 2) return false;
  if (!ReadNames(r, features, &m->featureMap, &m->featureNames)) return false;
  if (!r.U32(&labels) || labels > CRF_MAX_LABELS || labels > r.left() / 2) return false;
  if (!ReadNames(r, labels, &m->labelMap, &m->labelNames)) return false;
  // One list per feature, in id order.
  if (!r.U32(&lists) || lists == 0 || lists != features) return false;
  int32_t pairs = 0;
  for (uint32_t l = 0; l < lists; ++l) {
    uint8_t count;
    if (!r.Byte(&count) || r.left() < count) return false;
    MyVector* list = static_cast<MyVector*>(malloc(sizeof(MyVector)));
    if (list == nullptr) return false;
    VECTOR_Initialize(list, sizeof(CrfPair));
    if (PushBackMyVectorAddr(&m->featureLists, list) != 0) {
      free(list);
      return false;
    }
    for (uint8_t k = 0; k < count; ++k) {
      // Numbers run on across lists: lists of 2 and 3 pairs use weights 0..1 and 2..4. The count
      // check above covers the reads through r.p here.
      const CrfPair pair = {*r.p++, pairs++};
      if (uint32_t(pair.label) >= labels || PushBackMyVector(list, &pair) != 0) return false;
    }
  }
  // Weights must cover every pair number, so Prepare can index pExpWeights without a check;
  // surplus weights are accepted. The size test also means that the U32 reads below cannot run
  // out.
  if (!r.U32(&weights) || weights > r.left() / 4 || uint32_t(pairs) > weights) return false;
  m->pWeights = static_cast<float*>(malloc(weights > 0 ? weights * sizeof(float) : 1));
  if (m->pWeights == nullptr) return false;
  for (uint32_t w = 0; w < weights; ++w) {
    uint32_t bits;
    r.U32(&bits);
    memcpy(&m->pWeights[w], &bits, sizeof bits);
  }
  m->nWeights = weights;
  m->pExpWeights = static_cast<float*>(malloc(weights > 0 ? weights * sizeof(float) : 1));
  if (m->pExpWeights == nullptr) return false;
  // Exponentials let Prepare multiply where the log form would add: exp(a) * exp(b) = exp(a + b).
  for (uint32_t w = 0; w < weights; ++w) m->pExpWeights[w] = Exp(m->pWeights[w]);

  int32_t d = SearchMyMap(&m->labelMap, m->szDefaultLabel);
  if (d < 0) {
    // The default label joins the labels with the next id. The map was sized for the file's
    // labels; it is rebuilt one larger when the extra key does not fit.
    char name[CRF_NAME_SIZE] = {};
    memcpy(name, m->szDefaultLabel, strnlen(m->szDefaultLabel, CRF_NAME_MAX));
    d = GetSizeMyVector(&m->labelNames);
    // The name goes into labelNames first, so the rebuild loop below covers it along with the
    // file's labels.
    if (PushBackMyVector(&m->labelNames, name) != 0) return false;
    if (InsertMyMap(&m->labelMap, name, d) != 0) {
      if (AllocateMyMap(&m->labelMap, d + 1) != 0) return false;
      for (int32_t i = 0; i <= d; ++i)
        if (InsertMyMap(&m->labelMap, static_cast<char*>(GetValueMyVector(&m->labelNames, i)), i) !=
            0)
          return false;
    }
  }
  m->nDefaultLabel = d;
  m->nLabels = uint32_t(GetSizeMyVector(&m->labelNames));

  VECTOR_Finalize(&m->edgeFeatures);
  for (uint32_t j = 0; j < m->nLabels; ++j) {
    // Prefix and name longer than a key cannot name a feature: SearchMyMap answers -1.
    char edge[sizeof m->szEdgePrefix + CRF_NAME_SIZE] = {};
    const size_t prefix = strnlen(m->szEdgePrefix, sizeof m->szEdgePrefix - 1);
    memcpy(edge, m->szEdgePrefix, prefix);
    memcpy(edge + prefix, GetValueMyVector(&m->labelNames, int32_t(j)), CRF_NAME_SIZE);
    // For a label B the key is @@@edge=B. A result of -1 is stored as well, so edgeFeatures keeps
    // one entry per label id.
    const int32_t id = SearchMyMap(&m->featureMap, edge);
    if (PushBackMyVector(&m->edgeFeatures, &id) != 0) return false;
  }
  return true;
}

float* Floats(MyVector* v) { return static_cast<float*>(v->data); }

// Makes `v` hold exactly `n` floats of `value` (in the storage it has when that holds them).
bool FillFloats(MyVector* v, int32_t n, float value) {
  if (n > 0 && v->count == n && v->capacity >= n) {
    for (int32_t i = 0; i < n; ++i) Floats(v)[i] = value;
    return true;
  }
  VECTOR_Finalize(v);
  if (n == 0) return true;
  if (SetSizeMyVector(v, n) != 0 || SetValueMyVector(v, &value, n - 1) != 0) return false;
  for (int32_t i = 0; i < n; ++i) Floats(v)[i] = value;
  return true;
}

const CrfPair* Pairs(const CrfModel* m, int32_t feature, int32_t* count) {
  const MyVector* list = GetValueMyVectorAddr(&m->featureLists, feature);
  *count = list != nullptr ? list->count : 0;
  return list != nullptr ? static_cast<const CrfPair*>(list->data) : nullptr;
}

// Potentials and forward pass of `tokens`; false when the work data cannot be held.
bool Prepare(CrfModel* m, const MyVectorAddr* tokens) {
  const int64_t n = GetSizeMyVectorAddr(tokens);
  const int64_t L = m->nLabels;
  const int64_t T = n + 1;
  // Keeps element counts and their byte sizes within int32: with L = 100, T may be at most 53687.
  // Position T - 1 has no token; its potentials stay 1 and it closes the sequence.
  if (n < 1 || L < 1 || T * L * L > INT32_MAX / 4) return false;
  m->nPositions = uint32_t(T);
  if (!FillFloats(&m->transitions, int32_t(T * L * L), 1.0f) ||
      !FillFloats(&m->states, int32_t(T * L), 1.0f))
    return false;
  float* trans = Floats(&m->transitions);
  float* state = Floats(&m->states);
  const int32_t* edges = static_cast<const int32_t*>(m->edgeFeatures.data);
  for (int64_t t = 0; t < n; ++t) {
    // Observations: every known feature string of the token, value 1.0.
    const MyVector* token = GetValueMyVectorAddr(tokens, int32_t(t));
    for (int32_t k = 0; token != nullptr && k < token->count; ++k) {
      const char* s = static_cast<const char*>(GetValueMyVector(token, k));
      char key[CRF_NAME_SIZE] = {};
      const size_t len = strnlen(s, size_t(token->elementSize));
      // A feature name has 1..31 bytes, so other lengths cannot match. A string listed twice in a
      // token multiplies its weights in twice.
      if (len == 0 || len > CRF_NAME_MAX) continue;
      memcpy(key, s, len);
      const int32_t f = SearchMyMap(&m->featureMap, key);
      if (f < 0) continue;
      int32_t count;
      const CrfPair* pairs = Pairs(m, f, &count);
      for (int32_t q = 0; q < count; ++q)
        state[t * L + pairs[q].label] *= m->pExpWeights[pairs[q].weight];  // value 1.0
    }
    // Transitions: from the default label into the first token, from every label later on.
    for (int64_t i = 0; i < L; ++i) {
      // At t = 0 the other rows stay at 1 without effect, because prev below is zero except for
      // the default label.
      if (t == 0 && i != m->nDefaultLabel) continue;
      if (edges[i] < 0) continue;  // a label without an edge feature has no transition weights
      int32_t count;
      const CrfPair* pairs = Pairs(m, edges[i], &count);
      for (int32_t q = 0; q < count; ++q)
        trans[(t * L + i) * L + pairs[q].label] *= m->pExpWeights[pairs[q].weight];
    }
  }

  if (GetSizeMyVector(&m->normalisers) < T) {
    const float one = 1.0f;
    while (GetSizeMyVector(&m->normalisers) < T + 1)
      if (PushBackMyVector(&m->normalisers, &one) != 0) return false;
  }
  // The forward vectors of the last evaluation serve again when there are as many.
  if (GetSizeMyVectorAddr(&m->forward) != T) ClearMyVectorAddr(&m->forward);
  std::vector<float> prev(size_t(L), 0.0f);
  // All weight starts on the default label, which stands before the first token.
  prev[size_t(m->nDefaultLabel)] = 1.0f;
  for (int64_t t = 0; t < T; ++t) {
    MyVector* a = GetValueMyVectorAddr(&m->forward, int32_t(t));
    if (a == nullptr) {
      a = static_cast<MyVector*>(malloc(sizeof(MyVector)));
      if (a == nullptr) return false;
      VECTOR_Initialize(a, sizeof(float));
      if (PushBackMyVectorAddr(&m->forward, a) != 0) {
        free(a);
        return false;
      }
    }
    if (!FillFloats(a, int32_t(L), 0.0f)) return false;
    // z is the sum of this position's vector; dividing by it brings the vector to sum 1 and keeps
    // long products within float range. Sums of 2 and 6 give z = 8 and the values 0.25 and 0.75.
    // Viterbi divides by the same z, so the scaling cancels in its score.
    float z = 0.0f;
    for (int64_t j = 0; j < L; ++j) {
      float sum = 0.0f;
      for (int64_t i = 0; i < L; ++i)
        sum += prev[size_t(i)] * state[t * L + j] * trans[(t * L + i) * L + j];
      Floats(a)[j] = sum;
      z += sum;
    }
    // A NaN sum fails the comparison and takes this branch too.
    if (!(z > 0.0f)) z = 1.0f;  // every path weighs nothing: leave the vector unscaled
    Floats(&m->normalisers)[t] = z;
    for (int64_t j = 0; j < L; ++j) {
      Floats(a)[j] /= z;
      prev[size_t(j)] = Floats(a)[j];
    }
  }
  return true;
}

int Viterbi(CrfModel* m, float* score, MyVector* path, const float* weights, float factor) {
  VECTOR_Finalize(path);
  const int64_t T = m->nPositions;
  const int64_t L = m->nLabels;
  if (T < 2 || L < 1 || GetSizeMyVectorAddr(&m->forward) != T) return -1;
  const float* trans = Floats(&m->transitions);
  const float* state = Floats(&m->states);
  const float* z = Floats(&m->normalisers);
  const int32_t d = m->nDefaultLabel;
  std::vector<float> best(size_t(T * L), kNoPath);
  std::vector<int32_t> pred(size_t(T * L), 0);
  for (int64_t j = 0; j < L; ++j) {
    // Only the default label precedes the first token. This row of pred is not read later, as the
    // walk back stops at t = 1.
    best[size_t(j)] = state[j] * trans[d * L + j] / z[0];
    pred[size_t(j)] = d;
  }
  for (int64_t t = 1; t < T; ++t) {
    for (int64_t j = 0; j < L; ++j) {
      float b = kNoPath;
      int32_t from = 0;
      for (int64_t i = 0; i < L; ++i) {
        float cand = best[size_t((t - 1) * L + i)] * state[t * L + j] * trans[(t * L + i) * L + j];
        // The scale belongs to the label being left, so position T - 1 applies it to the last
        // token's label and each token is weighted once. With weights {1, 2} and factor 1.5,
        // candidates from label 1 are multiplied by 3. The score then carries these factors while
        // the forward value does not, so it can exceed 1.
        if (weights != nullptr) cand *= i == 1 ? factor * weights[1] : weights[i];
        if (cand > b) {  // equal candidates keep the lower label id
          b = cand;
          from = int32_t(i);
        }
      }
      best[size_t(t * L + j)] = b / z[t];
      pred[size_t(t * L + j)] = from;
    }
  }
  std::vector<int32_t> labels(size_t(T - 1));
  // Starts at the closing position: with 3 tokens T is 4, and t = 3, 2, 1 fill labels[2],
  // labels[1], labels[0]. pred at t names the label at t - 1, hence the index.
  int32_t y = d;
  for (int64_t t = T - 1; t >= 1; --t) {
    y = pred[size_t(t * L + y)];
    labels[size_t(t - 1)] = y;
  }
  for (int32_t label : labels)
    if (PushBackMyVector(path, &label) != 0) return -1;
  // At the closing position all potentials are 1, so with 4 labels each forward entry is 1/4, and
  // each best entry carries the same division by 4. Without weights the ratio is the path's share
  // of the total. A zero forward value, as when every path weighs nothing, gives score 0.
  const float fwd = Floats(GetValueMyVectorAddr(&m->forward, int32_t(T - 1)))[d];
  *score = fwd != 0.0f ? best[size_t((T - 1) * L + d)] / fwd : 0.0f;
  return 0;
}

float Evaluate(CrfModel* m, const MyVectorAddr* tokens, MyVector* labels, const float* weights,
               float factor) {
  // Emptied first, so a failed evaluation leaves no old labels behind.
  VECTOR_Finalize(labels);
  if (tokens == nullptr || !Prepare(m, tokens)) return 0.0f;
  float score = 0.0f;
  MyVector path;
  VECTOR_Initialize(&path, sizeof(int32_t));
  if (Viterbi(m, &score, &path, weights, factor) == 0) {
    std::vector<char> element(size_t(labels->elementSize), 0);
    for (int32_t t = 0; t < path.count; ++t) {
      const int32_t id = static_cast<int32_t*>(path.data)[t];
      const char* name = static_cast<const char*>(GetValueMyVector(&m->labelNames, id));
      std::fill(element.begin(), element.end(), 0);
      if (!element.empty()) strncpy(element.data(), name, element.size() - 1);
      if (PushBackMyVector(labels, element.data()) != 0) break;
    }
  }
  VECTOR_Finalize(&path);
  return score;
}

}  // namespace

int InitCRF(CrfModel* m) {
  // Must run before the container initialisers, whose work it would wipe, and before LoadCRF,
  // whose ClearCRF call frees these pointers. A caller may change the default label or the edge
  // prefix between InitCRF and LoadCRF, since ClearCRF leaves both strings alone.
  memset(m, 0, sizeof(*m));
  strcpy(m->szDefaultLabel, kDefaultLabel);
  strcpy(m->szEdgePrefix, kEdgePrefix);
  InitMyVectorAddr(&m->featureLists);
  InitMyMap(&m->featureMap);
  VECTOR_Initialize(&m->featureNames, CRF_NAME_SIZE);
  InitMyMap(&m->labelMap);
  VECTOR_Initialize(&m->labelNames, CRF_NAME_SIZE);
  VECTOR_Initialize(&m->edgeFeatures, sizeof(int32_t));
  VECTOR_Initialize(&m->transitions, sizeof(float));
  VECTOR_Initialize(&m->states, sizeof(float));
  InitMyVectorAddr(&m->forward);
  VECTOR_Initialize(&m->normalisers, sizeof(float));
  return 0;
}

int LoadCRF(CrfModel* m, const char* path) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, &bytes)) return -1;
  // Cleared only after the file has been read: an unreadable path leaves the earlier model in
  // place, while a file that fails in Parse leaves it empty. bytes must outlive Parse, which reads
  // through r.
  ClearCRF(m);
  Reader r = {bytes.data(), bytes.data() + bytes.size()};
  if (!Parse(m, r)) {
    ClearCRF(m);
    return -1;
  }
  return 0;
}

int ClearCRF(CrfModel* m) {
  free(m->pWeights);
  m->pWeights = nullptr;
  free(m->pExpWeights);
  m->pExpWeights = nullptr;
  m->nWeights = 0;
  // With nLabels 0 Prepare refuses, and with nPositions 0 Viterbi does, so a cleared model
  // evaluates to 0 until the next successful LoadCRF.
  m->nLabels = 0;
  m->nPositions = 0;
  ClearMyVectorAddr(&m->featureLists);
  ClearMyMap(&m->featureMap);
  VECTOR_Finalize(&m->featureNames);
  ClearMyMap(&m->labelMap);
  VECTOR_Finalize(&m->labelNames);
  VECTOR_Finalize(&m->edgeFeatures);
  VECTOR_Finalize(&m->transitions);
  VECTOR_Finalize(&m->states);
  ClearMyVectorAddr(&m->forward);
  VECTOR_Finalize(&m->normalisers);
  return 0;
}

float EvalCRF(CrfModel* m, const MyVectorAddr* tokens, MyVector* labels) {
  return Evaluate(m, tokens, labels, nullptr, 1.0f);
}

float EvalCRFPB(CrfModel* m, const MyVectorAddr* tokens, MyVector* labels, const float* weights,
                float factor) {
  return Evaluate(m, tokens, labels, weights, factor);
}

// Needs the tables that EvalCRF or EvalCRFPB left in the model, so call one of those first.
int ViterbiCRF(CrfModel* m, float* score, MyVector* path) {
  return Viterbi(m, score, path, nullptr, 1.0f);
}

// Different weights can be tried on the same tokens this way, without repeating the forward pass.
int ViterbiCRFPB(CrfModel* m, float* score, MyVector* path, const float* weights, float factor) {
  return Viterbi(m, score, path, weights, factor);
}
