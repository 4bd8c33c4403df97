// The loaded voice: decision trees over question patterns and the pdfs of seven streams, read
// from the voice's ".qs", ".dt" and ".am" files, and the static delta windows.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "kq/export.h"
#include "znt_runtime.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  MODEL_ERR_OPEN_DT = 100,
  MODEL_ERR_OPEN_QS = 101,
  MODEL_ERR_OPEN_AM = 102,
  MODEL_ERR_LOADED = 160,
  MODEL_ERR_STREAM_MEMORY = 161,
  MODEL_ERR_QS_MEMORY = 170,
  MODEL_ERR_QS_SHORT = 171,
  MODEL_ERR_HEADER_FORMAT_SHORT = 180,
  MODEL_ERR_HEADER_FORMAT = 181,  // unknown format word, or no pdf encoding for an ".am" section
  MODEL_ERR_HEADER_FLAG_SHORT = 182,
  MODEL_ERR_HEADER_SIZE_SHORT = 183,
  MODEL_ERR_DT_MEMORY = 200,
  MODEL_ERR_DT_SHORT = 201,
  MODEL_ERR_QTABLE_MEMORY = 210,
  MODEL_ERR_DT_MARKER = 211,
  MODEL_ERR_DT_KIND = 212,
  MODEL_ERR_QUESTION_START = 220,
  MODEL_ERR_QUESTION_END = 221,  // also: a question record outside the block or the ".qs" tables
  MODEL_ERR_QUESTION_MEMORY = 222,
  MODEL_ERR_TREE_START = 230,
  MODEL_ERR_TREE_END = 231,  // also: a node record that does not form a tree over known questions
  MODEL_ERR_TREE_MEMORY = 232,
  MODEL_ERR_AM_SIZE = 300,
  MODEL_ERR_AM_MEMORY = 301,
  MODEL_ERR_AM_HALF_SIZE = 302,
  MODEL_ERR_SPECTRUM_RANGE = 303,  // a spectrum mean outside what a voice's mel-cepstrum holds
  MODEL_ERR_HALF_BASE = 400,       // +0..+8; on disk 500..508
  MODEL_ERR_CODEBOOK_BASE = 600,   // +0..+16; on disk 700..717
};

// Storage forms of the pdfs (StreamModel.eForm after loading).
enum {
  MODEL_FORM_MSD_HALF = 8,
  MODEL_FORM_CODEBOOK_FIRST = 11,  // 11 + stream
  MODEL_FORM_DISK_HALF = 18,
  MODEL_FORM_DISK_MSD_HALF = 19,
  MODEL_FORM_DISK_CODEBOOK_FIRST = 20,  // 20 + stream
};

typedef struct Pattern {
  const char* pszPattern;  // points into pQuestionText
  struct Pattern* pNext;
} Pattern;

typedef struct Question {
  const char* pszName;  // points into pQuestionText
  Pattern* pPatterns;   // none: the question never matches
  struct Question* pNext;
} Question;

typedef struct TreeNode {
  int32_t nId;  // 0 root, negative inner nodes, the pdf number for leaves
  struct TreeNode* pYes;
  struct TreeNode* pNo;
  struct TreeNode* pChain;  // through all nodes of the tree
  Question* pQuestion;
  int32_t nPdf;  // 0 inner node, else the 1-based pdf number within the tree
} TreeNode;

typedef struct DecisionTree {
  Pattern* pPatterns;  // the single pattern "*"
  struct DecisionTree* pNext;
  TreeNode* pRoot;
  uint8_t nState;    // 2..6
  TreeNode* pNodes;  // owned array holding the root, inner nodes and leaves
  int32_t nNodes;
  Pattern tAnyPattern;
} DecisionTree;

typedef struct WindowSet {
  int32_t nWindows;
  int32_t nMaxWidth;
  int32_t* pLeft;
  int32_t* pRight;
  float** ppCoef;  // per window: the centre coefficient; coefficient j at offset j (-2..2)
} WindowSet;

typedef struct StreamModel {
  int32_t eForm;
  unsigned char* pTreeBuffer;
  uint32_t nTreeBytes;
  unsigned char* pPdfBlock;  // owned: nTrees + 1 cumulative offsets, then the pdf data
  uint32_t nPdfBytes;        // size word of the ".am" section header
  int32_t nTrees;
  DecisionTree* pTrees;
  Question* pQuestions;  // every question of the stream, in file order
  int32_t nVectorLength;
  int32_t* pPdfOffsets;
  unsigned char* pPdfData;  // first pdf (codebook forms: after the tables)
  WindowSet* pWindows;
  // Loader additions.
  Question** ppQuestionTable;  // by question index, nQuestionTable entries
  int32_t nQuestionTable;
  int32_t nBytesPerPdf;  // in memory, or in the file for the on-disk forms
  int32_t nTotalPdfs;
  unsigned char* pTables;     // codebook forms in memory: codebooks or linear steps
  FILE* fpPdf;                // on-disk forms: the open ".am" file
  long nTableOffset;          // on-disk codebook forms: file offset of the tables
  long nPdfOffset;            // on-disk forms: file offset of the first pdf
  WordToFloatInfo tWordInfo;  // half-float forms: the section's exponents
} StreamModel;

typedef struct ModelSet {
  int32_t bLoaded;
  StreamModel* pDuration;   // stream 0
  StreamModel* pParameter;  // streams 1-3 (spectrum, log F0, aperiodicity)
  StreamModel* pGv;         // streams 4-6
  char* pQuestionText;      // unmasked ".qs", owned, NUL-terminated after its last byte
  uint32_t nQuestionBytes;
  uint16_t nQuestionNames;
} ModelSet;

struct ModelSet* ARBITER_GetModelSet(void);

int MODEL_Load(void);
void MODEL_Unload(void);
int MODEL_bLoaded(void);
int MODEL_nStates(void);
int MODEL_VectorLength(int stream);
int MODEL_bMsd(int stream);
WindowSet* MODEL_Window(int stream);
int MODEL_WindowSize(int stream);
int MODEL_WindowMaxWidth(int stream);
void MODEL_GetStaticWindows(WindowSet** spectrum, WindowSet** logF0, WindowSet** aperiodicity);
StreamModel* MODEL_GetpDurationModel(void);
StreamModel* MODEL_GetpParameterModel(int stream);
void MODEL_SaveStaticWindow(FILE* fp, int stream);
void MODEL_LoadStaticWindow(FILE* fp, int stream);
// 1 when an 88-byte window block keeps every window's bounds within its maximum
// width of at most 2, else 0.
int MODEL_CheckStaticWindow(const unsigned char* block);

#ifdef __cplusplus
}
#endif
