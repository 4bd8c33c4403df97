// The engine's one label queue and the per-step analysis of the current label: position in the
// sentence, breath-group pauses and the dictionary voice's two digits.
#include "label_queue.h"

#include <stdlib.h>
#include <string.h>

#include "arbiter.h"

namespace {

// Static storage starts out zeroed, which is the idle state LABEL_Initialize tests for.
LabelQueue m_tLabelQueue;

// The cursor points into the current label, so both must be dropped together.
void FreeCurrent(LabelQueue* q) {
  free(q->pszCurrent);
  q->pszCurrent = nullptr;
  q->pszCursor = nullptr;
}

bool StartsWith(const char* s, const char* prefix) {
  return strncmp(s, prefix, strlen(prefix)) == 0;
}

// Digit value of c, or 0 when it is not a digit.
uint8_t DigitOrZero(char c) { return (c >= '0' && c <= '9') ? static_cast<uint8_t>(c - '0') : 0; }

}  // namespace

extern "C" {

LabelQueue* ARBITER_GetLabel(void) { return &m_tLabelQueue; }

// Only checks and resets nothing. Stepping to the end leaves the counters non-zero, so
// LABEL_Finalize is needed before the next sentence counts as idle.
int LABEL_Initialize(void) {
  const LabelQueue& q = m_tLabelQueue;
  bool idle = q.nAdded == 0 && !q.pHead && !q.pTail && q.nConsumed == 0 && !q.pszCurrent &&
              !q.pszCursor && !q.bPausePending && !q.bPauseStep && q.nFDigit == 0 &&
              q.nBDigit == 0 && q.ePosition == 0;
  return idle ? 0 : LABEL_ERR_NOT_IDLE;
}

int LABEL_Add(const ContextLabel* label) {
  if (!label || label[0] == '\0') return LABEL_ERR_EMPTY;
  LabelNode* node = static_cast<LabelNode*>(calloc(1, sizeof(LabelNode)));
  if (!node) return LABEL_ERR_NODE_MEMORY;
  // The node is linked in only once its copy exists, so a failed call leaves the queue unchanged.
  node->pszLabel = strdup(label);
  if (!node->pszLabel) {
    free(node);
    return LABEL_ERR_COPY_MEMORY;
  }
  LabelQueue* q = &m_tLabelQueue;
  if (q->pTail)
    q->pTail->pNext = node;
  else
    q->pHead = node;
  q->pTail = node;
  q->nAdded++;
  return 0;
}

// Moves to the next label, except that a pending pause gets a second step on the same label. For a
// US English queue of "pau", one phone and "pau", this gives five steps before
// LABEL_ERR_EXHAUSTED.
int LABEL_Step(void) {
  LabelQueue* q = &m_tLabelQueue;
  q->bPauseStep = 0;
  if (q->bPausePending) {
    // The pause that closed the last breath group opens the next one.
    q->bPauseStep = 1;
    q->bPausePending = 0;
    return 0;
  }
  q->nFDigit = 0;
  q->nBDigit = 0;
  FreeCurrent(q);
  if (!q->pHead || q->nConsumed >= q->nAdded) return LABEL_ERR_EXHAUSTED;

  LabelNode* node = q->pHead;
  q->pHead = node->pNext;
  if (!q->pHead) q->pTail = nullptr;
  // The string passes from the node to the queue and stays valid until the next step that is not a
  // pause step.
  q->pszCurrent = node->pszLabel;
  q->pszCursor = q->pszCurrent;
  free(node);

  // A lone label counts as first, not last. The last one is found by the count, so all labels
  // should be queued before stepping starts.
  if (q->nConsumed == 0)
    q->ePosition = LABEL_POS_FIRST;
  else if (q->nConsumed == q->nAdded - 1)
    q->ePosition = LABEL_POS_LAST;
  else
    q->ePosition = LABEL_POS_INNER;

  const char* label = q->pszCurrent;
  const char* dash = strchr(label, '-');
  // Without a dash this points at the terminator, so no phone name matches.
  const char* phone = dash ? dash + 1 : label + strlen(label);
  switch (ARBITER_Get()->eLanguage) {
    case ZNT_LANG_KOREAN:
      if (StartsWith(phone, "#s")) {
        // Overrides the position set above, even for the first or last label. Only the long pause
        // also asks for a second step.
        q->ePosition = LABEL_POS_SHORT_PAUSE;
      } else if (StartsWith(phone, "#l")) {
        q->ePosition = LABEL_POS_LONG_PAUSE;
        q->bPausePending = 1;
      }
      break;
    case ZNT_LANG_US_ENGLISH:
    case ZNT_LANG_GERMAN:
    case ZNT_LANG_SPANISH:
      if (StartsWith(phone, "pau")) q->bPausePending = 1;
      break;
    case ZNT_LANG_CHINESE:
      if (StartsWith(phone, "sp")) q->bPausePending = 1;
      break;
    case ZNT_LANG_US_ENGLISH_DICT: {
      // Takes one character after each tag: "/B:1-3" gives 1, and the "x" of a pause label gives
      // 0. Pauses of this voice get no second step.
      const char* b = strstr(phone, "/B:");
      if (b) {
        q->nBDigit = DigitOrZero(b[3]);
        const char* f = strstr(b + 3, "/F:");
        if (f) q->nFDigit = DigitOrZero(f[3]);
      }
      break;
    }
    default:
      break;
  }
  q->nConsumed++;
  return 0;
}

void LABEL_Finalize(void) {
  LabelQueue* q = &m_tLabelQueue;
  while (q->pHead) {
    LabelNode* node = q->pHead;
    q->pHead = node->pNext;
    free(node->pszLabel);
    free(node);
  }
  free(q->pszCurrent);
  // Clears the counters and flags too, bringing the queue back to idle.
  memset(q, 0, sizeof *q);
}

}  // extern "C"
