// Android media player: software mixing of 16-bit mono PCM at 44,100 Hz into
// the block Java pulls, vibration and stream control through Java callbacks,
// and the platform factories of the media player and its events.
#include <string.h>

#include "CApplet.h"
#include "CMedia.h"
#include "CMediaPlayer_Android.h"
#include "ICCore.h"
#include "JNILink.h"

// Mixes the playing sounds into one block each time BufferCB runs, and passes stream and vibration
// commands to Java. Sound events hold a byte position and a state: the control methods only set
// these, and AddSamplesToBuffer moves the position on while it mixes. PlayInternal and
// VibrateInternal settle by priority whether a sound or a vibration gives way when the core does
// not let them run together. Java is reached through function pointers that are tested for null
// first, so a command without a receiver is dropped.
int CMediaPlayer_Android::sm_notificationPeriod = 2048;

namespace {

enum : int {
  kMp3StreamStop = 5,
  kMp3EngineDown = 6,
  kMp3EngineUp = 7,
  kSoundStreamStop = 1,
  kSoundStreamStart = 2,
};

void Mp3Event(int code) {
  if (zemrajni_mp3Event != nullptr) zemrajni_mp3Event(code, 0, nullptr);
}

void SoundEvent(int code) {
  if (zemrajni_javaSoundEvent != nullptr) zemrajni_javaSoundEvent(code);
}

void VibrationEvent(int on, int ms) {
  if (zemrajni_javaVibrationEvent != nullptr) zemrajni_javaVibrationEvent(on, ms);
}

}  // namespace

// ---- factories ----

ICMediaPlayer* ICMediaPlayer::CreateInstance() { return new CMediaPlayer_Android(); }
CSoundEvent* CSoundEvent::CreateInstance() { return new CSoundEventPCM(); }
CVibrationEvent* CVibrationEvent::CreateInstance() { return new CVibrationEvent_Android(); }

// ---- player ----

CMediaPlayer_Android::CMediaPlayer_Android() {
  int period = sm_notificationPeriod;
  if (period > 0 && period <= kMaxNotificationPeriod) {
    // The period counts 16-bit samples, so 2048 of them need 4096 bytes. The byte count is set
    // only after the allocation succeeds.
    m_pMixBuffer = static_cast<int16_t*>(np_malloc(period * 2));
    if (m_pMixBuffer != nullptr) m_mixBytes = period * 2;
  }
}

CMediaPlayer_Android::~CMediaPlayer_Android() {
  // These stops are needed even though DestroySoundEngine also stops everything, because it
  // returns early when the engine is not up. The mix buffer is freed last.
  Stop(0);
  StopVibrate(0);
  DestroySoundEngine();
  DestroyVibrationEngine();
  np_free(m_pMixBuffer);
  m_pMixBuffer = nullptr;
  m_mixBytes = 0;
}

bool CMediaPlayer_Android::SoundWithVibration() {
  return CApplet::m_pCore != nullptr && CApplet::m_pCore->m_soundWithVibration != 0;
}

int CMediaPlayer_Android::CanSetProperty(SoundProperty property) {
  return property == kVolume || property == kOffsetBytes || property == kOffsetMS ? 1 : 0;
}

int CMediaPlayer_Android::CanGetProperty(SoundProperty property) {
  return CanSetProperty(property);
}

int CMediaPlayer_Android::InitializeSoundEngine() {
  // The MP3 side is told on each call, even when the PCM engine is already up and the call returns
  // 0.
  Mp3Event(kMp3EngineUp);
  if (m_soundEngineUp) return 0;
  if (zemrajni_initAudioPlayback != nullptr) zemrajni_initAudioPlayback(16, 1, 44100);
  m_soundEngineUp = 1;
  return 1;
}

void CMediaPlayer_Android::DestroySoundEngine() {
  Mp3Event(kMp3EngineDown);
  if (!m_soundEngineUp) return;
  Stop(0);
  StopVibrate(0);
  StreamStop();
  m_soundEngineUp = 0;
}

void CMediaPlayer_Android::StreamStart() {
  SoundEvent(kSoundStreamStart);
  m_streamStarted = 1;
}

void CMediaPlayer_Android::StreamStop() {
  SoundEvent(kSoundStreamStop);
  Mp3Event(kMp3StreamStop);
  m_streamStarted = 0;
}

int CMediaPlayer_Android::HandleUpdate(int milliseconds) {
  int result = CMediaPlayer::HandleUpdate(milliseconds);
  // The stream is started from here rather than by the play calls. After VibrateInternal has shut
  // it down, it comes back on the first update that finds the vibration list empty, or at once if
  // both may run together.
  if (!m_suspended && m_soundEnabled && !m_streamStarted &&
      (SoundWithVibration() || m_vibrationList.GetHead() == nullptr))
    StreamStart();
  return result;
}

int CMediaPlayer_Android::PlayInternal(CSoundEvent* event) {
  if (!SoundWithVibration() && m_soundList.GetHead() == nullptr &&
      m_vibrationList.GetTail() != nullptr) {
    const CMediaEvent* oldest = static_cast<const CMediaEvent*>(m_vibrationList.GetTail());
    // A smaller number is the stronger priority, and a tie goes to the newcomer: against a
    // vibration of priority 3, a sound of 3 or 2 takes over and one of 4 is refused.
    if (event->GetPriority() > oldest->GetPriority()) return 0;
    StopVibrate(0);
  }
  return event->Initialize() && event->Play() ? 1 : 0;
}

int CMediaPlayer_Android::VibrateInternal(CVibrationEvent* event) {
  if (m_soundList.GetHead() == nullptr) {
    // With no sound in the list, a vibration already there blocks the new one whatever their
    // priorities.
    if (m_vibrationList.GetHead() != nullptr) return 0;
  } else if (!SoundWithVibration()) {
    bool yields = false;
    for (CLinkListNode* n = m_soundList.GetHead(); n != nullptr; n = n->GetNext())
      if (static_cast<const CMediaEvent*>(n)->GetPriority() >= event->GetPriority()) yields = true;
    if (!yields) return 0;
    Stop(0);
    // Also clears m_streamStarted, which lets HandleUpdate start the stream again later.
    StreamStop();
  }
  return event->Initialize() && event->Play() ? 1 : 0;
}

void CMediaPlayer_Android::BufferCB() {
  // Before start-up and after shutdown there is no application: no player
  // is found or made, and Java gets nothing.
  ICMediaPlayer* player = ICMediaPlayer::GetInstance();
  if (player == nullptr) return;
  CMediaPlayer_Android* android = static_cast<CMediaPlayer_Android*>(player);
  android->OnBufferCB(android->m_pMixBuffer, android->m_mixBytes);
}

int CMediaPlayer_Android::OnBufferCB(int16_t* buffer, int byteCount) {
  if (buffer == nullptr || byteCount <= 0) return 0;
  // The events add to what is already in the block, so it must begin as silence. With no sounds,
  // that silence is still sent.
  memset(buffer, 0, static_cast<size_t>(byteCount));
  for (CLinkListNode* n = m_soundList.GetHead(); n != nullptr; n = n->GetNext())
    static_cast<CSoundEventPCM*>(n)->AddSamplesToBuffer(buffer, byteCount);
  if (zemrajni_writeAudioData == nullptr) return 0;
  zemrajni_writeAudioData(reinterpret_cast<const char*>(buffer), byteCount);
  return 1;
}

// ---- sound event ----

CSoundEventPCM::~CSoundEventPCM() {
  Stop();
  Destroy();
}

int CSoundEventPCM::Initialize() {
  Destroy();
  if (m_pMedia == nullptr) return 0;
  m_lastErr = 0;
  SetGain();
  SetPitch();
  SetPan();
  return 1;
}

namespace {

// Whole samples of the media's data: an odd last byte is never read.
uint32_t SampleBytes(const CSoundEvent& e) {
  // A length of 5 gives 4. The cap is the largest even value that fits the signed m_position.
  uint32_t length = e.MediaLength() & ~1u;
  return length > 0x7FFFFFFEu ? 0x7FFFFFFEu : length;
}

}  // namespace

int CSoundEventPCM::Play() {
  if (m_pMedia == nullptr) {
    m_lastErr = 1;
    return 0;
  }
  // Play starts over from the first sample; Resume goes on from the kept position.
  m_position = 0;
  m_state = kPlaying;
  m_lastErr = 0;
  return 1;
}

int CSoundEventPCM::Stop() {
  if (m_pMedia == nullptr) {
    m_lastErr = 1;
    return 0;
  }
  // Parks the position at the end of the data, where the mixer finds nothing left to play.
  m_position = static_cast<int32_t>(SampleBytes(*this));
  m_state = kEnded;
  m_lastErr = 0;
  return 1;
}

int CSoundEventPCM::Pause() {
  if (m_pMedia == nullptr) {
    m_lastErr = 1;
    return 0;
  }
  m_state = kPaused;
  m_lastErr = 0;
  return 1;
}

int CSoundEventPCM::Resume() {
  if (m_pMedia == nullptr) {
    m_lastErr = 1;
    return 0;
  }
  // After Stop the position is at the end, so the next mix ends the sound again, or starts it from
  // 0 if the loop flag is set.
  m_state = kPlaying;
  m_lastErr = 0;
  return 1;
}

int CSoundEventPCM::SetOffsetBytes(int bytes) {
  uint32_t length = SampleBytes(*this);
  // Out-of-range offsets are clamped: with 100 bytes of data, -4 gives 0, 7 gives 6 and 500 gives
  // 100.
  uint32_t n = bytes < 0 ? 0 : static_cast<uint32_t>(bytes);
  // Whole samples: an odd offset would mix byte pairs across samples.
  m_position = static_cast<int32_t>((n < length ? n : length) & ~1u);
  return 1;
}

int CSoundEventPCM::SetOffsetMS(int milliseconds) {
  uint32_t length = SampleBytes(*this);
  uint32_t n = ConvertMSToBytes(milliseconds < 0 ? 0u : static_cast<uint32_t>(milliseconds));
  m_position = static_cast<int32_t>((n < length ? n : length) & ~1u);
  return 1;
}

int CSoundEventPCM::GetOffsetBytes(int& bytes) {
  bytes = m_position;
  return 1;
}

int CSoundEventPCM::GetOffsetMS(int& milliseconds) {
  milliseconds = static_cast<int>(ConvertBytesToMS(static_cast<uint32_t>(m_position)));
  return 1;
}

int CSoundEventPCM::SetGain() {
  // The master volume (0..10) scales the event's own volume; at 10 the
  // event's volume applies as it is.
  int master = m_pPlayer != nullptr ? m_pPlayer->GetVolume() : 10;
  m_effectiveVolume = m_volume * master / 10;
  // Volume becomes a right shift of 0 to 7 bits. An event volume of 80 under master 5 gives 40,
  // then 60 * 7 / 100 = 4, so samples are divided by 16. The clamp covers volumes outside 0 to
  // 100.
  int shift = ((100 - m_effectiveVolume) * 7) / 100;
  m_gainShift = static_cast<int8_t>(shift < 0 ? 0 : (shift > 7 ? 7 : shift));
  return 1;
}

void CSoundEventPCM::AddSamplesToBuffer(int16_t* buffer, int byteCount) {
  if (buffer == nullptr || byteCount < 2 || m_pMedia == nullptr) return;
  const int16_t* data = reinterpret_cast<const int16_t*>(m_pMedia->m_pData);
  const uint32_t length = data != nullptr ? SampleBytes(*this) : 0;
  if (m_state == kPlaying && length < 2) {
    // Nothing to play, not even one sample: a looping sound would never
    // move on, so it ends like a sound that ran out.
    m_position = static_cast<int32_t>(length);
    m_state = kEnded;
    return;
  }
  const uint32_t total = static_cast<uint32_t>(byteCount) & ~1u;
  uint32_t remaining = total;
  // Each pass runs to the end of the block or of the data, whichever is nearer. A looping sound of
  // 3000 bytes at position 1000 fills a 4096-byte block in two passes: 2000 bytes up to its end,
  // then 2096 from the start.
  while (remaining > 0 && m_state == kPlaying) {
    uint32_t position = static_cast<uint32_t>(m_position) & ~1u;
    if (position > length) position = length;
    uint32_t left = length - position;
    uint32_t n = (remaining < left ? remaining : left) / 2;
    if (n == 0) {
      // Only a position already at the end gives n = 0; the end handling below then loops or ends
      // the sound, so the loop cannot hang.
      position = length;
    } else {
      int16_t* dst = buffer + (total - remaining) / 2;
      const int16_t* src = data + position / 2;
      // The position moves before volume is looked at, so a muted sound still runs its course and
      // ends on time.
      position += 2 * n;
      remaining -= 2 * n;
      if (m_effectiveVolume >= 100) {
        for (uint32_t i = 0; i < n; ++i) {
          // The sum is formed in int and then clamped: 30000 + 30000 becomes 32767 instead of
          // wrapping to a negative sample.
          int sum = dst[i] + src[i];
          dst[i] = static_cast<int16_t>(sum < -32768 ? -32768 : (sum > 32767 ? 32767 : sum));
        }
      } else if (m_effectiveVolume > 0) {
        const int shift = m_gainShift;
        for (uint32_t i = 0; i < n; ++i) {
          int sum = dst[i] + (src[i] >> shift);
          dst[i] = static_cast<int16_t>(sum < -32768 ? -32768 : (sum > 32767 ? 32767 : sum));
        }
      }
    }
    m_position = static_cast<int32_t>(position);
    if (position >= length) {
      if (m_flags & ICMediaPlayer::kFlagLoop) {
        m_position = 0;
      } else {
        m_state = kEnded;
      }
    }
  }
}

// ---- vibration event ----

CVibrationEvent_Android::~CVibrationEvent_Android() {
  Stop();
  Destroy();
}

int CVibrationEvent_Android::Play() {
  // The duration is unsigned but the callback takes an int, so larger values are capped rather
  // than turning negative.
  VibrationEvent(1, static_cast<int>(m_duration > 0x7FFFFFFFu ? 0x7FFFFFFFu : m_duration));
  return 1;
}

int CVibrationEvent_Android::Stop() {
  VibrationEvent(0, 0);
  return 1;
}
