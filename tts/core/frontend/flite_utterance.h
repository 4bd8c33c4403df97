// The utterance of one piece of a sentence, made, analysed and deleted under the Flite library's
// error jump. Shared by the language modules built on the library, each of which keeps the
// current utterance in a slot of its own from the piece's analysis to the next piece or its Clean.
#pragma once

#include "flite_guard.h"

namespace znt {

// Deletes an utterance under the error jump: a library error there leaks it instead of ending
// the process. Null does nothing.
void DeleteUtteranceGuarded(cst_utterance* u);

// The same for a voice.
void DeleteVoiceGuarded(cst_voice* v);

// Deletes the utterance the slot holds; the slot is cleared first.
void DeleteUtterance(cst_utterance*& slot);

// Replaces the slot's utterance by a new one of `text` for `voice`, analysed by `analyse` (the
// module's text-analysis chain), all under the error jump. 0 with the new utterance in the slot;
// `onError` when the library fails or the analysis returns non-zero, with the slot empty and the
// partly made utterance deleted.
int BuildUtterance(cst_utterance*& slot, const char* text, cst_voice* voice,
                   int (*analyse)(cst_utterance*), int onError);

// Whether the analysed utterance has a segment other than the voice's silence ("pau" unless the
// voice's "silence" feature names another). One without (a piece of spaces, control bytes or
// symbols read as nothing) has only the pauses the analysis puts around it: nothing to say.
bool HasSpeech(cst_utterance* u);

}  // namespace znt
