// Back-end stages the synthesis loop drives per sentence and breath group: state durations,
// parameter generation and frame generation (excitation and vocoder).
#pragma once

#include "kq/export.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  SSTREAM_ERR_NO_LABELS = 1401,    // the sentence queued no labels: it is skipped
  SSTREAM_ERR_LABELS_DONE = 1410,  // the sentence's labels are used up
  GSTREAM_ERR_GROUP_DONE = 9010,   // the breath group's frames are all made
};

// State durations of the queued sentence, one breath group per step.
int SSTREAM_Initialize(void);
int SSTREAM_Step(void);
void SSTREAM_Finalize(void);

// Parameter streams of the current breath group.
int PSTREAM_Create(void);
void PSTREAM_Free(void);

// Frames of the current breath group: GSTREAM_Step writes 80 samples.
int GSTREAM_Initialize(void);
int GSTREAM_Step(short* buffer);
void GSTREAM_Finalize(void);

#ifdef __cplusplus
}
#endif
