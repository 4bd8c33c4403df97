// The media player with its Android mixer: identifiers, limits, the calls that
// reach Java, and the bytes of the blocks Java pulls.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "AppScope.h"
#include "CApplet.h"
#include "CMedia.h"
#include "CMediaPlayer_Android.h"
#include "FakeJavaCallbacks.h"
#include "ICCore.h"
#include "JNILink.h"

namespace {

using Call = FakeJavaCallbacks::Call;

// Arguments left out stay 0, and comparisons with the log cover them too: C("mp3Event", 7) stands
// for a call with a = 7, b = 0 and c = 0.
Call C(const char* name, int a = 0, int b = 0, int c = 0) {
  Call call;
  call.name = name;
  call.a = a;
  call.b = b;
  call.c = c;
  return call;
}

// Load counts bytes, so the sample count is doubled: 500 samples make a stream of 1000 bytes. The
// check is EXPECT and not ASSERT because a fatal assertion can only be used in a function
// returning void; a failed load is reported and the media is still handed back.
std::unique_ptr<CMedia> Pcm(const std::vector<int16_t>& samples) {
  std::unique_ptr<CMedia> media(new CMedia());
  CArrayInputStream in;
  in.Open(samples.data(), static_cast<uint32_t>(samples.size() * 2));
  EXPECT_EQ(media->Load(in, kMimePcm), 1);
  return media;
}

// Sized in bytes, so a caller can ask for data that ends in half a sample, which Pcm cannot
// produce. A count of 0 skips Load and returns a media that was never loaded.
std::unique_ptr<CMedia> MediaOfBytes(uint32_t count, uint8_t value) {
  std::unique_ptr<CMedia> media(new CMedia());
  std::vector<uint8_t> bytes(count, value);
  CArrayInputStream in;
  in.Open(bytes.data(), count);
  if (count > 0) {
    EXPECT_EQ(media->Load(in, kMimePcm), 1);
  }
  return media;
}

class MediaPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeJavaCallbacks::Install(&JNILink_initCallbacks);
    savedPeriod = CMediaPlayer_Android::sm_notificationPeriod;
    // Must come before CreateInstance, because the player fixes its block size when it is made.
    // 2048 samples of two bytes give the 4096-byte blocks that the tests below expect.
    CMediaPlayer_Android::sm_notificationPeriod = 2048;
    savedCore = CApplet::m_pCore;
    core = ICCore::CreateInstance();
    ASSERT_NE(core, nullptr);
    CApplet::m_pCore = core;
    // The player is borrowed: the fixture never deletes it. The cast is unchecked and relies on
    // the instance being the Android player.
    player = static_cast<CMediaPlayer_Android*>(ICMediaPlayer::GetInstance());
    ASSERT_NE(player, nullptr);
  }
  void TearDown() override {
    // The media go first, while the player still exists, since destroying a CMedia takes its
    // sounds off the player's list.
    media.clear();
    // The previous core is put back before the test's own is deleted, so the static pointer never
    // refers to a dead object. TearDown also runs when an ASSERT in SetUp fails; core may then be
    // null, and deleting null does nothing.
    CApplet::m_pCore = savedCore;
    delete core;
    CMediaPlayer_Android::sm_notificationPeriod = savedPeriod;
  }
  // Sound on at full master volume, the stream started, the log cleared.
  void SoundOn() {
    player->SetSoundEnabled(1);
    player->SetVolume(10);
    // The first update after enabling is what starts the stream and logs soundEvent 2. The log is
    // cleared after it, so a test sees just the calls it causes itself.
    player->HandleUpdate(0);
    FakeJavaCallbacks::calls().log.clear();
  }
  // The fixture takes ownership and the caller gets a plain pointer. It stays good when the vector
  // grows, since the CMedia itself does not move, and it ends with media.clear() or a reset of its
  // entry.
  CMedia* Keep(std::unique_ptr<CMedia> m) {
    media.push_back(std::move(m));
    return media.back().get();
  }
  // One pull as Java asks for it; answers the samples Java received.
  static std::vector<int16_t> Pull() {
    // Enters through the same function Java calls, so the whole path from the request to the bytes
    // handed over is exercised. Two bytes make one sample: 4096 bytes become 2048 values.
    JNILink_requestAudioData();
    std::vector<int16_t> out(FakeJavaCallbacks::calls().lastPcm.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) out[i] = FakeJavaCallbacks::Sample(i);
    return out;
  }

  // Declared first, so it is constructed before the other members and destroyed after them, and
  // also after TearDown has deleted the core.
  AppScope scope;
  ICCore* core = nullptr;
  ICCore* savedCore = nullptr;
  int savedPeriod = 0;
  CMediaPlayer_Android* player = nullptr;
  std::vector<std::unique_ptr<CMedia>> media;
};

TEST_F(MediaPlayerTest, IdentifiersLimitsAndStates) {
  // 500 samples are 1000 bytes, the figure behind the offset limits in the table below.
  CMedia* m = Keep(Pcm(std::vector<int16_t>(500, 1)));
  EXPECT_EQ(player->Play(m, 0, 0), 0u);  // sound disabled: nothing listed
  EXPECT_EQ(player->m_soundList.Count(), 0);
  player->Stop(0);  // harmless on an empty list

  SoundOn();
  player->SetVibrationEnabled(1);
  EXPECT_EQ(player->Play(nullptr, 0, 0), 0u);
  const unsigned int sound = player->Play(m, 0, 0);
  // Sounds and vibrations draw their identifiers from one sequence: the sound gets 1 and the
  // vibration 2, although they are kept in separate lists.
  const unsigned int vibration = player->Vibrate(100, 0);
  EXPECT_EQ(sound, 1u);  // the refused plays took no identifier
  EXPECT_EQ(vibration, 2u);
  EXPECT_EQ(player->Vibrate(0, 0), 0u);

  player->SetVolume(200);
  EXPECT_EQ(player->GetVolume(), 10);

  // "read" is what the getter gives after the set, and "result" is what SetProperty itself
  // returns. A result of 0 does not mean the value was dropped: pitch -250 returns 0 yet reads
  // back as -100. For the time offset, 44100 two-byte samples a second are 88.2 bytes per ms, so
  // 1000 bytes hold 11 whole ms; 11 ms is cut to 970 bytes, and 970 / 88.2 is just under 11, which
  // reads as 10.
  struct {
    ICMediaPlayer::SoundProperty property;
    int set, read, result;
  } cases[] = {
      {ICMediaPlayer::kVolume, 150, 100, 1},
      {ICMediaPlayer::kVolume, -5, 0, 1},
      {ICMediaPlayer::kPitch, -250, -100, 0},  // stored, but pitch is not applied
      {ICMediaPlayer::kPan, 250, 100, 0},
      {ICMediaPlayer::kOffsetBytes, 5000, 1000, 1},  // the data length
      {ICMediaPlayer::kOffsetMS, 999, 10, 1},        // cut to 11 ms = 970 bytes, read back 10 ms
  };
  for (const auto& c : cases) {
    EXPECT_EQ(player->SetProperty(sound, c.property, c.set), c.result) << c.property;
    // A value that no row expects, so a getter that reports success without writing its result is
    // caught.
    int value = 12345;
    EXPECT_EQ(player->GetProperty(sound, c.property, value), 1) << c.property;
    EXPECT_EQ(value, c.read) << c.property;
  }
  int value = 7;
  EXPECT_EQ(player->GetProperty(sound + 100, ICMediaPlayer::kVolume, value), 0);
  // 0 is what a refused Play returns, so it cannot name a sound, and setting a property on it
  // fails just as reading one from an unknown identifier does.
  EXPECT_EQ(player->SetProperty(0u, ICMediaPlayer::kVolume, 50), 0);
  EXPECT_EQ(player->CanSetProperty(ICMediaPlayer::kVolume), 1);
  EXPECT_EQ(player->CanSetProperty(ICMediaPlayer::kPitch), 0);
  EXPECT_EQ(player->CanGetProperty(ICMediaPlayer::kOffsetMS), 1);
  EXPECT_EQ(player->CanSetProperty(ICMediaPlayer::kDopplerFactor), 0);

  player->Pause(sound);
  EXPECT_EQ(player->IsPaused(sound), 1);
  EXPECT_EQ(player->IsPlaying(sound), 1);  // a paused sound counts as playing
  player->Resume(0);
  EXPECT_EQ(player->IsPaused(0), 0);
  EXPECT_EQ(player->IsVibrating(vibration), 1);
  EXPECT_EQ(player->IsPlaying(vibration), 0);  // the lists are apart
}

TEST_F(MediaPlayerTest, JavaSeesEngineStreamAndVibrationCalls) {
  // The log is compared whole, so the order counts as well: the mp3Event request goes out before
  // the audio engine is initialised.
  player->SetSoundEnabled(1);
  EXPECT_EQ(FakeJavaCallbacks::calls().log,
            (std::vector<Call>{C("mp3Event", 7), C("initAudio", 16, 1, 44100)}));
  FakeJavaCallbacks::calls().log.clear();
  player->SetSoundEnabled(1);  // engine already up: only the request
  EXPECT_EQ(FakeJavaCallbacks::calls().log, (std::vector<Call>{C("mp3Event", 7)}));

  FakeJavaCallbacks::calls().log.clear();
  // Enabling sound brings the engine up but does not start the stream. That is left to the next
  // update, and later updates must not repeat it.
  player->HandleUpdate(16);
  EXPECT_EQ(FakeJavaCallbacks::calls().log, (std::vector<Call>{C("soundEvent", 2)}));
  FakeJavaCallbacks::calls().log.clear();
  player->HandleUpdate(16);  // started once
  EXPECT_TRUE(FakeJavaCallbacks::calls().log.empty());

  player->SetVibrationEnabled(1);
  ASSERT_EQ(player->Vibrate(300, 0), 1u);
  EXPECT_EQ(FakeJavaCallbacks::Of("vibration"), (std::vector<Call>{C("vibration", 1, 300)}));
  // No sound, and a vibration that was never stopped: refused.
  EXPECT_EQ(player->Vibrate(200, 0), 0u);

  FakeJavaCallbacks::calls().log.clear();
  player->SetSoundEnabled(0);
  // A reference to the live log, filled by the SetSoundEnabled(0) above. The first call and the
  // last two have fixed places; the vibration stop is searched for because its place between them
  // is left open.
  const std::vector<Call>& log = FakeJavaCallbacks::calls().log;
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), C("mp3Event", 6));
  EXPECT_NE(std::find(log.begin(), log.end(), C("vibration", 0, 0)), log.end());
  EXPECT_EQ(std::vector<Call>(log.end() - 2, log.end()),
            (std::vector<Call>{C("soundEvent", 1), C("mp3Event", 5)}));
  // Switching sound off ends vibrations too, although vibration itself was never disabled.
  EXPECT_EQ(player->m_vibrationList.Count(), 0);
  EXPECT_EQ(player->GetSoundEnabled(), 0);
}

TEST_F(MediaPlayerTest, SuspendEndsEveryEventAndResumeKeepsTheFlags) {
  SoundOn();
  player->SetVibrationEnabled(1);
  CMedia* m = Keep(Pcm(std::vector<int16_t>(100, 5)));
  ASSERT_NE(player->Play(m, 1, 0), 0u);
  ASSERT_NE(player->Vibrate(50, 0), 0u);
  // Both lists must be empty once this returns. The log is cleared only afterwards, so the single
  // initAudio counted below belongs to HandleResume.
  player->HandleSuspend();
  EXPECT_EQ(player->IsSuspended(), 1);
  EXPECT_EQ(player->m_soundList.Count(), 0);
  EXPECT_EQ(player->m_vibrationList.Count(), 0);
  FakeJavaCallbacks::calls().log.clear();
  player->HandleResume();
  EXPECT_EQ(player->IsSuspended(), 0);
  EXPECT_EQ(player->GetSoundEnabled(), 1);
  EXPECT_EQ(player->GetVibrationEnabled(), 1);
  EXPECT_EQ(FakeJavaCallbacks::Of("initAudio").size(), 1u);  // the engine came back
  // Resuming restores the engine and the two flags but not the events: a sound that played before
  // the suspend has to be started again.
  EXPECT_EQ(player->m_soundList.Count(), 0);
}

TEST_F(MediaPlayerTest, DeletingMediaTakesItsSoundsOff) {
  SoundOn();
  CMedia* shared = Keep(Pcm(std::vector<int16_t>(100, 5)));
  CMedia* other = Keep(Pcm(std::vector<int16_t>(100, 7)));
  // The list becomes shared, other, shared, so removing the media must take out two entries that
  // are not neighbours and leave the one between them alone.
  ASSERT_NE(player->Play(shared, 1, 0), 0u);
  const unsigned int kept = player->Play(other, 1, 0);
  ASSERT_NE(player->Play(shared, 0, 0), 0u);
  // reset() deletes the media but leaves an empty slot in the vector, so the entry for "other"
  // keeps its index.
  media[0].reset();
  EXPECT_EQ(player->m_soundList.Count(), 1);
  EXPECT_EQ(player->IsPlaying(kept), 1);
  std::vector<int16_t> block = Pull();
  // Had both shared sounds remained, the mix would begin with 5 + 7 + 5 = 17.
  EXPECT_EQ(block[0], 7);

  // Loading new data into a playing media ends its sounds too.
  std::vector<int16_t> fresh(10, 3);
  CArrayInputStream in;
  in.Open(fresh.data(), 20);
  ASSERT_EQ(other->Load(in, kMimePcm), 1);
  EXPECT_EQ(player->m_soundList.Count(), 0);
}

// Just the first element of a and b is used, as the constant value of a whole sound. They are
// vectors so that an empty one can mean that there is no such sound.
struct MixCase {
  const char* name;
  std::vector<int16_t> a, b;  // b empty: one sound
  int volume;                 // volume property of every sound
  int16_t expected;
};

TEST_F(MediaPlayerTest, MixingAddsAndClamps) {
  // At volumes 99 and 100 samples are added unchanged, and the sum is held to 16 bits: 30000 +
  // 10000 = 40000 becomes 32767. Lower volumes shift right instead of multiplying: 50 shifts by 3,
  // so 8000 becomes 1000, and 1 shifts by 6, so 6400 becomes 100. The shift is arithmetic: -1
  // stays -1, where a division by 8 would give 0.
  const MixCase cases[] = {
      {"loud sum clamps high", {30000}, {10000}, 100, 32767},
      {"loud sum clamps low", {-30000}, {-10000}, 100, -32768},
      {"half volume shifts by 3", {8000}, {}, 50, 1000},
      {"shift keeps the sign", {-1}, {}, 50, -1},
      {"volume 1 shifts by 6", {6400}, {}, 1, 100},
      {"volume 99 adds as is", {1234}, {}, 99, 1234},
      {"volume 0 is silent", {8000}, {}, 0, 0},
  };
  SoundOn();
  for (const MixCase& c : cases) {
    // Deleting the previous case's media also clears its sounds, which the next line confirms; a
    // leftover sound would be added into this case's sum.
    media.clear();
    ASSERT_EQ(player->m_soundList.Count(), 0) << c.name;
    std::vector<unsigned int> ids;
    for (const std::vector<int16_t>* s : {&c.a, &c.b}) {
      if (s->empty()) continue;
      CMedia* m = Keep(Pcm(std::vector<int16_t>(4096, (*s)[0])));
      ids.push_back(player->Play(m, ICMediaPlayer::kFlagLoop, 0));
      // Volume belongs to the playing event and not to the media, so it can only be set once Play
      // has returned an identifier.
      player->SetProperty(ids.back(), ICMediaPlayer::kVolume, c.volume);
    }
    std::vector<int16_t> block = Pull();
    ASSERT_EQ(block.size(), 2048u) << c.name;
    EXPECT_EQ(block[0], c.expected) << c.name;
    // The sounds are constant and longer than a block, so checking the last sample as well as the
    // first shows that the mix reaches the end of the block.
    EXPECT_EQ(block[2047], c.expected) << c.name;
    player->Stop(0);
  }
}

TEST_F(MediaPlayerTest, NothingPlayingGivesSilenceOfOnePeriod) {
  SoundOn();
  JNILink_requestAudioData();
  // An empty list still produces one write, of zeros, so the stream is not left without data.
  // SoundOn clears the log but not this counter, so the value 1 also shows that starting the
  // stream wrote nothing.
  EXPECT_EQ(FakeJavaCallbacks::calls().audioWrites, 1);
  EXPECT_EQ(FakeJavaCallbacks::calls().lastPcm, std::vector<uint8_t>(4096, 0));
}

// The block size is the player's own, fixed when it was made: a later change
// of the period (a second start) cannot make a pull overrun the mix buffer.
TEST_F(MediaPlayerTest, PeriodIsTakenWhenThePlayerIsMade) {
  SoundOn();
  // Four times the period the player was made with. The pull must still deliver 2048 samples, 4096
  // bytes.
  CMediaPlayer_Android::sm_notificationPeriod = 8192;
  JNILink_requestAudioData();
  EXPECT_EQ(FakeJavaCallbacks::calls().lastPcm.size(), 4096u);
}

TEST_F(MediaPlayerTest, OneShotFillsItsBytesThenEndsAndLeavesOnUpdate) {
  SoundOn();
  CMedia* m = Keep(MediaOfBytes(1000, 0x11));
  const unsigned int id = player->Play(m, 0, 0);
  JNILink_requestAudioData();
  const std::vector<uint8_t>& pcm = FakeJavaCallbacks::calls().lastPcm;
  ASSERT_EQ(pcm.size(), 4096u);
  // Both bytes of each sample are 0x11, so the comparison does not depend on byte order. The sound
  // covers the first 1000 of 4096 bytes, and the remaining 3096 must be zeros and not a repeat or
  // old data.
  EXPECT_EQ(std::vector<uint8_t>(pcm.begin(), pcm.begin() + 1000),
            std::vector<uint8_t>(1000, 0x11));
  EXPECT_EQ(std::vector<uint8_t>(pcm.begin() + 1000, pcm.end()), std::vector<uint8_t>(3096, 0));
  // Ended in the mixer, still listed until the frame's update.
  ASSERT_EQ(player->m_soundList.Count(), 1);
  EXPECT_EQ(player->IsPlaying(id), 0);
  player->HandleUpdate(16);
  EXPECT_EQ(player->m_soundList.Count(), 0);
}

TEST_F(MediaPlayerTest, LoopFillsThePullWithBackToBackCopies) {
  SoundOn();
  std::vector<int16_t> ramp(500);
  // The values run from 1 to 500 without repeats or zeros, so a gap, a doubled sample or a stretch
  // of silence at a join shows up at once.
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i + 1);
  CMedia* m = Keep(Pcm(ramp));
  const unsigned int id = player->Play(m, ICMediaPlayer::kFlagLoop, 0);
  std::vector<int16_t> block = Pull();
  ASSERT_EQ(block.size(), 2048u);
  for (size_t i = 0; i < block.size(); ++i) ASSERT_EQ(block[i], ramp[i % 500]) << i;
  block = Pull();  // the next pull goes on where this one stopped
  // 2048 = 4 * 500 + 48: the first pull wraps four times and stops after 48 samples of the fifth
  // copy, so the second starts at ramp[48], which is 49.
  EXPECT_EQ(block[0], ramp[2048 % 500]);
  EXPECT_EQ(player->IsPlaying(id), 1);
}

TEST_F(MediaPlayerTest, SilentSoundStillEndsOnTime) {
  SoundOn();
  CMedia* m = Keep(Pcm(std::vector<int16_t>(3000, 9000)));
  const unsigned int id = player->Play(m, 0, 0);
  // Silence must not stop the clock. The mixer has nothing to add at volume 0 but still has to
  // advance the position, or the sound would never end.
  player->SetProperty(id, ICMediaPlayer::kVolume, 0);
  EXPECT_EQ(Pull(), std::vector<int16_t>(2048, 0));
  EXPECT_EQ(player->IsPlaying(id), 1);
  int position = 0;
  player->GetProperty(id, ICMediaPlayer::kOffsetBytes, position);
  EXPECT_EQ(position, 4096);
  // 4096 of the 6000 bytes are used up, so 1904 remain, less than one block.
  Pull();  // 6000 bytes: the second pull reaches the end
  EXPECT_EQ(player->IsPlaying(id), 0);
}

// A looping sound shorter than one sample could never move on: it ends.
TEST_F(MediaPlayerTest, LoopingSoundWithoutAWholeSampleEnds) {
  SoundOn();
  CMedia* one = Keep(MediaOfBytes(1, 0x7F));
  const unsigned int id = player->Play(one, ICMediaPlayer::kFlagLoop, 0);
  // Play accepts the media although it holds half a sample; it is the pull that ends the sound,
  // and the next update takes it off the list.
  ASSERT_NE(id, 0u);
  EXPECT_EQ(Pull(), std::vector<int16_t>(2048, 0));
  EXPECT_EQ(player->IsPlaying(id), 0);
  player->HandleUpdate(16);
  EXPECT_EQ(player->m_soundList.Count(), 0);
}

// Positions are whole samples: an odd offset is rounded down, and the odd
// last byte of the data is never mixed.
TEST_F(MediaPlayerTest, OffsetsAreWholeSamples) {
  SoundOn();
  // Three samples, low byte first, with the values 1, 2 and 3, and then one byte over. The stream
  // is built by hand because Pcm takes whole samples only and MediaOfBytes repeats a single value.
  std::vector<uint8_t> bytes = {0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x7F};
  std::unique_ptr<CMedia> m(new CMedia());
  CArrayInputStream in;
  in.Open(bytes.data(), static_cast<uint32_t>(bytes.size()));
  ASSERT_EQ(m->Load(in, kMimePcm), 1);
  CMedia* media7 = Keep(std::move(m));
  const unsigned int id = player->Play(media7, 0, 0);
  // Byte 3 lies inside the second sample. The call succeeds and rounds down to byte 2, so the mix
  // starts with the value 2.
  EXPECT_EQ(player->SetProperty(id, ICMediaPlayer::kOffsetBytes, 3), 1);
  int position = -1;
  player->GetProperty(id, ICMediaPlayer::kOffsetBytes, position);
  EXPECT_EQ(position, 2);
  std::vector<int16_t> block = Pull();
  EXPECT_EQ(block[0], 2);
  EXPECT_EQ(block[1], 3);
  EXPECT_EQ(block[2], 0);  // not 0x7F from the odd byte
  // The end is reached after byte 6, the last whole sample; waiting for the seventh byte would
  // keep the sound playing for good.
  EXPECT_EQ(player->IsPlaying(id), 0);
}

// The options screen's master volume scales every sound; at 10 the figures
// above hold as they are.
TEST_F(MediaPlayerTest, MasterVolumeScalesTheMix) {
  SoundOn();
  CMedia* m = Keep(Pcm(std::vector<int16_t>(4096, 8000)));
  // Looped because four pulls follow: the 4096 samples last for two, and a one-shot would be
  // silent for the later cases.
  const unsigned int id = player->Play(m, ICMediaPlayer::kFlagLoop, 0);
  struct {
    unsigned char master;
    // Master 5 of 10 acts like an event volume of 50, a shift by 3: 8000 becomes 1000. The last
    // row returns to 10 to show that turning the volume down and to zero loses nothing for good.
    int16_t expected;
  } cases[] = {{10, 8000}, {5, 1000}, {0, 0}, {10, 8000}};
  for (const auto& c : cases) {
    player->SetVolume(c.master);
    EXPECT_EQ(Pull()[0], c.expected) << int(c.master);
  }
  int volume = 0;
  player->GetProperty(id, ICMediaPlayer::kVolume, volume);
  EXPECT_EQ(volume, 100);  // the event's own volume is untouched
}

TEST_F(MediaPlayerTest, PullWithoutApplicationWritesNothing) {
  SoundOn();
  CApp* app = CApplet::m_pApp;
  // Both ways into the mixer, the JNI function and the callback, must return without writing while
  // there is no application. The pointer is put back before the check, so the teardown finds it in
  // place.
  CApplet::m_pApp = nullptr;
  JNILink_requestAudioData();
  CMediaPlayer_Android::BufferCB();
  CApplet::m_pApp = app;
  EXPECT_EQ(FakeJavaCallbacks::calls().audioWrites, 0);
}

// With the core's "sound and vibration at once" setting clear, priorities
// decide between them.
TEST_F(MediaPlayerTest, ArbitrationWithoutSoundAndVibrationAtOnce) {
  core->m_soundWithVibration = 0;
  SoundOn();
  player->SetVibrationEnabled(1);
  CMedia* m = Keep(Pcm(std::vector<int16_t>(100, 1)));

  // The smaller number is the stronger priority, and the newcomer wins a tie. Against a sound of
  // 5, a vibration of 6 is refused and one of 5 takes over; the same holds the other way round for
  // a sound against a vibration.
  ASSERT_NE(player->Play(m, 1, 5), 0u);
  EXPECT_EQ(player->Vibrate(100, 6), 0u);  // every sound ranks below it
  FakeJavaCallbacks::calls().log.clear();
  EXPECT_NE(player->Vibrate(100, 5), 0u);  // a sound of equal value yields
  EXPECT_EQ(player->m_soundList.Count(), 0);
  // The stream is stopped before anything else is sent to Java, so sound and vibration do not
  // overlap.
  EXPECT_EQ(FakeJavaCallbacks::calls().log.front(), C("soundEvent", 1));
  player->HandleUpdate(16);
  // The one entry is the stop from above. The update, which otherwise starts a stopped stream,
  // leaves it alone while the vibration is listed.
  EXPECT_EQ(FakeJavaCallbacks::Of("soundEvent").size(), 1u);  // no restart while vibrating

  EXPECT_EQ(player->Play(m, 0, 6), 0u);  // above the oldest vibration
  EXPECT_NE(player->Play(m, 0, 5), 0u);  // displaces the vibrations
  EXPECT_EQ(player->m_vibrationList.Count(), 0);
}

}  // namespace

namespace {

// The 3D variants through a test platform whose hooks count their calls.
class TestSound3d : public CSoundEvent3d {
 public:
  // One counter for all the source hooks. Each returns the new count, which is never 0, so the
  // tests check these results with EXPECT_NE; the plain overrides return fixed values and are not
  // counted.
  int hooks = 0;
  int Initialize() override { return 1; }
  void Destroy() override {}
  int Play() override { return 1; }
  int Stop() override { return 1; }
  int Pause() override { return 1; }
  int Resume() override { return 1; }
  int HandleUpdate(int) override { return 1; }
  int GetLastErr() override { return 0; }
  int SetOffsetBytes(int) override { return 1; }
  int SetOffsetMS(int) override { return 1; }
  // The comma operator stores 0 in v and then returns 1, meaning success.
  int GetOffsetBytes(int& v) override { return v = 0, 1; }
  int GetOffsetMS(int& v) override { return v = 0, 1; }
  int SetPitch() override { return 0; }
  int SetGain() override { return 1; }
  int SetPan() override { return 0; }
  int SetSourceRelative() override { return ++hooks; }
  int SetMinGain() override { return ++hooks; }
  int SetMaxGain() override { return ++hooks; }
  int SetMaxDistance() override { return ++hooks; }
  int SetRolloffFactor() override { return ++hooks; }
  int SetReferenceDistance() override { return ++hooks; }
  int SetConeOuterGain() override { return ++hooks; }
  int SetConeInnerAngle() override { return ++hooks; }
  int SetConeOuterAngle() override { return ++hooks; }
  int SetSourcePosition() override { return ++hooks; }
  int SetSourceVelocity() override { return ++hooks; }
  int SetSourceDirection() override { return ++hooks; }
};

TEST(SoundEvent3d, SourcePropertiesAreLimitedStoredAndApplied) {
  TestSound3d e;
  // Values are 16.16 fixed point, 0x10000 being 1.0. A minimum gain of 2.0 is cut to 1.0, negative
  // gains and distances become 0, and an angle of 400 degrees is held to 360. A rolloff of 3.0
  // passes unchanged, so the limit of 1.0 for gains does not apply to it.
  struct {
    ICMediaPlayer::SoundProperty property;
    int set, read;
  } fixed[] = {
      {ICMediaPlayer::kMinGain, 0x20000, 0x10000},
      {ICMediaPlayer::kMaxGain, -5, 0},
      {ICMediaPlayer::kMaxDistance, -1, 0},
      {ICMediaPlayer::kRolloffFactor, 0x30000, 0x30000},
      {ICMediaPlayer::kConeInnerAngle, 400 << 16, 360 << 16},
      {ICMediaPlayer::kConeOuterAngle, 90 << 16, 90 << 16},
  };
  for (const auto& c : fixed) {
    EXPECT_NE(e.SetPropertyF(c.property, c.set), 0) << c.property;
    int value = 0;
    EXPECT_EQ(e.GetPropertyF(c.property, value), 1);
    EXPECT_EQ(value, c.read) << c.property;
  }
  // Each setter takes its own group of properties: the fixed-point one refuses volume, which the
  // integer one accepts a few lines below.
  EXPECT_EQ(e.SetPropertyF(ICMediaPlayer::kVolume, 1), 0);
  // Source-relative is a flag: a nonzero value such as 7 is stored as 1.
  EXPECT_NE(e.SetProperty(ICMediaPlayer::kSourceRelative, 7), 0);
  int value = 0;
  EXPECT_EQ(e.GetProperty(ICMediaPlayer::kSourceRelative, value), 1);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(e.SetProperty(ICMediaPlayer::kVolume, 150), 1);  // the plain properties still work
  EXPECT_EQ(e.GetProperty(ICMediaPlayer::kVolume, value), 1);
  EXPECT_EQ(value, 100);
  int v3[3] = {1, 2, 3}, out[3] = {};
  EXPECT_NE(e.SetPropertyFV(ICMediaPlayer::kSourceVelocity, v3, 3), 0);
  // A vector needs its full three elements. A shorter one is refused before the hook is reached,
  // which the count at the end confirms.
  EXPECT_EQ(e.SetPropertyFV(ICMediaPlayer::kSourceVelocity, v3, 2), 0);
  EXPECT_EQ(e.GetPropertyFV(ICMediaPlayer::kSourceVelocity, out, 3), 1);
  EXPECT_EQ(out[2], 3);
  EXPECT_EQ(e.GetPropertyFV(ICMediaPlayer::kMinGain, out, 3), 0);
  // Six from the table, one for source-relative and one for the velocity. The refused calls and
  // the volume add nothing.
  EXPECT_EQ(e.hooks, 8);
}

// Gives the abstract player just enough platform to be created: the engines report success and
// nothing is ever played. The listener hooks count as in TestSound3d.
class TestPlayer3d : public CMediaPlayer3d {
 public:
  int hooks = 0;
  int InitializeSoundEngine() override { return 1; }
  void DestroySoundEngine() override {}
  int InitializeVibrationEngine() override { return 1; }
  void DestroyVibrationEngine() override {}
  int PlayInternal(CSoundEvent*) override { return 0; }
  int VibrateInternal(CVibrationEvent*) override { return 0; }
  int SetDopplerFactor() override { return ++hooks; }
  int SetSpeedOfSound() override { return ++hooks; }
  int SetDistanceModel() override { return ++hooks; }
  int SetListenerPosition() override { return ++hooks; }
  int SetListenerVelocity() override { return ++hooks; }
  int SetListenerOrientation() override { return ++hooks; }
};

TEST(MediaPlayer3d, ListenerPropertiesAreLimitedStoredAndApplied) {
  TestPlayer3d p;  // no application: not entered in any table
  int value = 0;
  // Read before anything is set, so this is the default: 343.3 in 16.16 fixed point.
  EXPECT_EQ(p.GetPropertyF(ICMediaPlayer::kSpeedOfSound, value), 1);
  EXPECT_EQ(value, 0x01574CCC);
  // 1.5 is cut to the limit of 1.0. The distance model below is limited in the same way, from 9 to
  // 6.
  EXPECT_NE(p.SetPropertyF(ICMediaPlayer::kDopplerFactor, 0x18000), 0);
  EXPECT_EQ(p.GetPropertyF(ICMediaPlayer::kDopplerFactor, value), 1);
  EXPECT_EQ(value, 0x10000);
  EXPECT_NE(p.SetProperty(ICMediaPlayer::kDistanceModel, 9), 0);
  EXPECT_EQ(p.GetProperty(ICMediaPlayer::kDistanceModel, value), 1);
  EXPECT_EQ(value, 6);
  // The Doppler factor is a fixed-point property, so the integer setter refuses it and calls no
  // hook.
  EXPECT_EQ(p.SetProperty(ICMediaPlayer::kDopplerFactor, 1), 0);
  int orientation[6] = {1, 2, 3, 4, 5, 6}, out[6] = {};
  EXPECT_EQ(p.GetPropertyFV(ICMediaPlayer::kListenerOrientation, out, 6), 1);
  // The default orientation, read before the first set: its third element is -1.0.
  EXPECT_EQ(out[2], -0x10000);
  // Orientation takes six values and position three, so a count of 3 is refused here but accepted
  // for the position, which uses the first three elements of the same array.
  EXPECT_EQ(p.SetPropertyFV(ICMediaPlayer::kListenerOrientation, orientation, 3), 0);
  EXPECT_NE(p.SetPropertyFV(ICMediaPlayer::kListenerOrientation, orientation, 6), 0);
  EXPECT_NE(p.SetPropertyFV(ICMediaPlayer::kListenerPosition, orientation, 3), 0);
  EXPECT_EQ(p.GetPropertyFV(ICMediaPlayer::kListenerOrientation, out, 6), 1);
  // Read after the position was set, so it also shows that the two vectors are stored apart.
  EXPECT_EQ(out[5], 6);
  // Doppler factor, distance model, orientation and position, one call each; the refused sets are
  // not counted.
  EXPECT_EQ(p.hooks, 4);
}

}  // namespace
