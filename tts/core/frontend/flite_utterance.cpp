/*
 * Builds, checks and frees a Flite utterance, running the library's construction, analysis and
 * deletion as callbacks of FliteGuarded. BuildUtterance empties the caller's slot, sends a
 * PieceJob through MakeAndAnalyse and fills the slot only on success. HasSpeech then reads the
 * finished segments outside that guard.
 */
#include "flite_utterance.h"

#include <string.h>

namespace znt {

namespace {

struct PieceJob {
  const char* text;
  cst_voice* voice;
  int (*analyse)(cst_utterance*);
  cst_utterance* utt;  // set as soon as it exists, so that a library error can still free it
};

int MakeAndAnalyse(void* ctx) {
  PieceJob* job = static_cast<PieceJob*>(ctx);
  job->utt = new_utterance();
  utt_set_input_text(job->utt, job->text);
  utt_init(job->utt, job->voice);
  return job->analyse(job->utt);
}

// Runs the library's `Delete` on `p` under the error jump.
template <typename T, void (*Delete)(T*)>
void DeleteGuarded(T* p) {
  if (p == nullptr) return;
  FliteGuarded(
      [](void* ctx) {
        Delete(static_cast<T*>(ctx));
        return 0;
      },
      p, 0);
}

}  // namespace

void DeleteUtteranceGuarded(cst_utterance* u) { DeleteGuarded<cst_utterance, delete_utterance>(u); }

void DeleteVoiceGuarded(cst_voice* v) { DeleteGuarded<cst_voice, delete_voice>(v); }

void DeleteUtterance(cst_utterance*& slot) {
  cst_utterance* u = slot;
  // Cleared before the delete, so a library error there cannot leave the slot pointing at a
  // half-freed utterance.
  slot = nullptr;
  DeleteUtteranceGuarded(u);
}

int BuildUtterance(cst_utterance*& slot, const char* text, cst_voice* voice,
                   int (*analyse)(cst_utterance*), int onError) {
  DeleteUtterance(slot);
  PieceJob job = {text, voice, analyse, nullptr};
  // Non-zero covers both a library error and a failing analysis. job.utt is still null if
  // new_utterance itself was cut short, which the delete accepts.
  if (FliteGuarded(MakeAndAnalyse, &job, onError) != 0) {
    DeleteUtteranceGuarded(job.utt);
    return onError;
  }
  slot = job.utt;
  return 0;
}

bool HasSpeech(cst_utterance* u) {
  if (u == nullptr) return false;
  const char* silence = get_param_string(u->features, "silence", "pau");
  for (cst_item* s = relation_head(utt_relation(u, "Segment")); s != nullptr; s = item_next(s))
    if (strcmp(item_feat_string(s, "name"), silence) != 0) return true;
  return false;
}

}  // namespace znt
