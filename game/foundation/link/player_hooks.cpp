// The frame's movie check and the audio pull. The movie and media players are
// not part of this build yet: no movie plays, and a pull mixes nothing. Both
// allocate nothing.
#include "JNILink.h"

int JNILinkMovieIsPlaying() { return 0; }

void JNILinkPullAudio() {}
