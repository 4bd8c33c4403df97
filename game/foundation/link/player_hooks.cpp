// The frame's movie check and the audio pull, through the players of the
// running application. Once the players exist neither allocates.
#include "CMediaPlayer_Android.h"
#include "ICMoviePlayer.h"
#include "JNILink.h"

int JNILinkMovieIsPlaying() {
  ICMoviePlayer* player = ICMoviePlayer::GetInstance();
  return player != nullptr && player->IsPlaying(0) ? 1 : 0;
}

void JNILinkPullAudio() { CMediaPlayer_Android::BufferCB(); }
