// The label queue: one full-context label (`ContextLabel`, a NUL-terminated string) per phone,
// appended by a language front end and taken out one by one by the duration stage.
#pragma once

#include <stdint.h>

#include "kq/export.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef char ContextLabel;

enum {
  LABEL_ERR_NOT_IDLE = 1310,  // LABEL_Initialize while a sentence is still queued
  LABEL_ERR_EMPTY = 1311,     // null or empty label
  LABEL_ERR_NODE_MEMORY = 1312,
  LABEL_ERR_COPY_MEMORY = 1313,
  LABEL_ERR_EXHAUSTED = 1320,  // LABEL_Step with nothing left
};

// Position codes of the current label.
enum {
  LABEL_POS_INNER = 1,
  LABEL_POS_SHORT_PAUSE = 2,  // Korean "#s"
  LABEL_POS_LONG_PAUSE = 3,   // Korean "#l"
  LABEL_POS_LAST = 4,
  LABEL_POS_FIRST = 5,
};

typedef struct LabelNode {
  struct LabelNode* pNext;
  char* pszLabel;  // owned copy
} LabelNode;

// Idle when every field is zero; nConsumed never exceeds nAdded.
typedef struct LabelQueue {
  int32_t nAdded;
  LabelNode* pHead;
  LabelNode* pTail;
  int32_t nConsumed;
  char* pszCurrent;       // owned: the label taken by the last step
  const char* pszCursor;  // start of the current label
  int32_t bPausePending;  // the current label closes a breath group
  int32_t bPauseStep;     // the last step repeated the pending pause
  uint8_t nFDigit;        // dictionary voice: digit after "/F:"
  uint8_t nBDigit;        // dictionary voice: digit after "/B:"
  int32_t ePosition;
} LabelQueue;

struct LabelQueue* ARBITER_GetLabel(void);

int LABEL_Initialize(void);
int LABEL_Add(const ContextLabel* label);
int LABEL_Step(void);
void LABEL_Finalize(void);

#ifdef __cplusplus
}
#endif
