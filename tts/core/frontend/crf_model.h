// Phrase-break models (`CrfModel`): a linear-chain conditional random field that gives each
// token of a sequence one label. Loaded from a "#binary,crf" file:
//   11        "#binary,crf"
//   4         F, uint32 feature count; F names of one length byte (1..31) and the bytes
//   4         C, uint32 label count; C names in the same form
//   4         list count (= F); per feature: one count byte m and m label id bytes
//   4         W, uint32 weight count; W little-endian IEEE-754 floats
// The pairs of all lists are numbered in file order; that number indexes the weights. The
// feature "@@@edge=" + label X holds the transition weights from X.
#pragma once

#include <stdint.h>

#include "my_containers.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CRF_HEADER "#binary,crf"
#define CRF_HEADER_SIZE 11
#define CRF_NAME_MAX 31     // names are 1..31 bytes
#define CRF_NAME_SIZE 32    // elements of the name vectors
#define CRF_MAX_LABELS 256  // label ids in the lists are bytes
#define CRF_MAX_FILE (64 << 20)

typedef struct CrfPair {
  int32_t label;
  int32_t weight;
} CrfPair;

typedef struct CrfModel {
  char szDefaultLabel[256];
  int32_t nDefaultLabel;
  char szEdgePrefix[256];
  uint32_t nWeights;
  uint32_t nLabels;
  MyVectorAddr featureLists;  // per feature id: MyVector of CrfPair
  float* pWeights;
  float* pExpWeights;  // exp of each weight (rounded to float), computed once when loaded
  MyMap featureMap;
  MyVector featureNames;  // CRF_NAME_SIZE-byte names
  MyMap labelMap;
  MyVector labelNames;
  MyVector edgeFeatures;  // int32 per label id, -1 when the label has none
  // Work data of the evaluation in progress.
  MyVector transitions;  // float, t * L * L + i * L + j
  MyVector states;       // float, t * L + j
  uint32_t nPositions;   // T: tokens + 1
  MyVectorAddr forward;  // per position: MyVector of L floats
  MyVector normalisers;  // float per position
} CrfModel;

int InitCRF(CrfModel* model);
// 0, or -1 when the file cannot be opened or is not a valid model (every count, name, label id
// and weight index is checked; the model is then left empty).
int LoadCRF(CrfModel* model, const char* path);
int ClearCRF(CrfModel* model);
// `tokens`: one MyVector of zero-terminated feature strings per token (at least one token).
// `labels`: MyVector of CRF_NAME_SIZE-byte elements, emptied, then one label name per token.
// Returns the probability of the chosen labels (0 when nothing could be evaluated).
float EvalCRF(CrfModel* model, const MyVectorAddr* tokens, MyVector* labels);
// As EvalCRF, each candidate scaled by `weights[previous label]` (factor * weights[1] for label
// id 1); `weights` holds one value per label id.
float EvalCRFPB(CrfModel* model, const MyVectorAddr* tokens, MyVector* labels, const float* weights,
                float factor);
// Best path over the work data of the current tokens; `path` (int32 elements) gets one label id
// per token in token order.
int ViterbiCRF(CrfModel* model, float* score, MyVector* path);
int ViterbiCRFPB(CrfModel* model, float* score, MyVector* path, const float* weights, float factor);

#ifdef __cplusplus
}
#endif
