// The Spanish label writer: one full-context label per segment of an utterance.
#pragma once

extern "C" {
#include "flite.h"
}

namespace spanish {

// Queues the label of every segment of `utt` (LABEL_Add) in segment order: 0, the first error of
// the label queue, or 11100 when a label does not fit the text buffer.
int WriteUtteranceLabels(const cst_utterance* utt);

}  // namespace spanish
