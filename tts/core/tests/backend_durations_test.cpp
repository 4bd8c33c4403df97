// State durations and parameter generation over the synthetic voice and small variants of it.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "arbiter.h"
#include "backend_fixture.h"
#include "label_queue.h"
#include "pstream.h"
#include "synthesis_back_end.h"
#include "synthetic_voice.h"

namespace {

using znt::testing::LoadedVoice;
namespace syn = znt::synthetic;
namespace vw = znt::voicewriter;

int PhoneIndex(const char* name) {
  const auto& phones = syn::Phones();
  for (size_t i = 0; i < phones.size(); ++i)
    if (std::string(phones[i].name) == name) return static_cast<int>(i);
  return -1;
}

int Sum(const std::vector<int>& v) { return std::accumulate(v.begin(), v.end(), 0); }

// Pauses cut the sentence into groups, each pause shortened to a third in both groups it
// appears in; inner phones last exactly their frames; every group's frame count is its sum.
TEST(StateDurations, BreathGroupsAndFrameCounts) {
  LoadedVoice voice(syn::BuildVoiceSpec(), ZNT_LANG_US_ENGLISH);
  ASSERT_EQ(voice.loadResult(), 0);
  const std::vector<std::string> phones = {"pau", "m", "aa", "n", "pau", "s", "iy", "pau"};
  voice.Queue(syn::Labels(phones));
  ASSERT_EQ(SSTREAM_Initialize(), 0);
  EXPECT_EQ(SSTREAM_Initialize(), SSTREAM_ERR_NOT_EMPTY);
  const StateStream* s = ARBITER_GetSStreamSet();
  std::vector<std::vector<int>> groups;
  std::vector<int> labels;
  int r;
  while ((r = SSTREAM_Step()) == 0) {
    groups.emplace_back(s->pDurations, s->pDurations + s->nStates);
    labels.push_back(s->nLabels);
    EXPECT_EQ(s->nFrames, Sum(groups.back()));
  }
  EXPECT_EQ(r, SSTREAM_ERR_LABELS_DONE);
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(labels, (std::vector<int>{1, 5, 4, 1}));
  const auto inner = [](const char* p) { return syn::InnerPhoneFrames(*syn::FindPhone(p)); };
  const std::vector<int> firstPause = {0, 0, 3, 0, 0};  // 2, 2, 10, 2, 2 divided by 3
  const std::vector<int> lastPause = {1, 1, 66, 1, 1};  // 3, 3, 200, 3, 3 divided by 3
  const std::vector<int> innerPause = {1, 1, 1, 1, 1};  // 0.9 x 5.55 = 5, divided by 3
  EXPECT_EQ(groups[0], firstPause);
  EXPECT_EQ(std::vector<int>(groups[1].begin(), groups[1].begin() + 5), firstPause);
  EXPECT_EQ(Sum(groups[1]), 3 + inner("m") + inner("aa") + inner("n") + 5);
  EXPECT_EQ(std::vector<int>(groups[1].end() - 5, groups[1].end()), innerPause);
  EXPECT_EQ(Sum(groups[2]), 5 + inner("s") + inner("iy") + Sum(lastPause));
  EXPECT_EQ(groups[3], lastPause);
  // The spectrum mean of the group's first and last labels is replaced by 0.
  voice.Queue(syn::Labels({"aa", "iy", "uw"}));
  ASSERT_EQ(SSTREAM_Initialize(), 0);
  ASSERT_EQ(SSTREAM_Step(), 0);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(s->pSpectrum[i].fValue == 0.0f, i < 5 || i >= 10) << i;
  EXPECT_EQ(SSTREAM_Step(), SSTREAM_ERR_LABELS_DONE);
  SSTREAM_Finalize();
  LABEL_Finalize();
  EXPECT_EQ(SSTREAM_Initialize(), SSTREAM_ERR_NO_LABELS);
}

// 0.9 x 4.2 = 3.78 gives 4 frames and carries -0.22: the next state's 2.7 becomes 2, not 3.
TEST(StateDurations, RoundingCarriesToTheNextState) {
  vw::VoiceSpec spec = syn::BuildVoiceSpec();
  std::vector<float>& aa = spec.trees[0][0].pdfs[PhoneIndex("aa")];
  aa[0] = 4.2f;
  aa[1] = 3.0f;
  aa[2] = 3.0f;
  aa[3] = 0.5f;  // 0.45 rounds to 1 frame (after a carry of 0.18)
  LoadedVoice voice(spec, ZNT_LANG_US_ENGLISH);
  ASSERT_EQ(voice.loadResult(), 0);
  voice.Queue(syn::Labels({"m", "aa", "m"}));
  const auto groups = voice.AllGroups();
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(std::vector<int>(groups[0].begin() + 5, groups[0].begin() + 9),
            (std::vector<int>{4, 2, 3, 1}));
}

// A state mean far beyond the state cap (or far below zero) passes no carry on: the states
// after it keep their own lengths instead of being pushed to the cap or held at one frame, and
// the phone's limit shortens the huge state alone.
TEST(StateDurations, CappedOrNegativeStatesPassNoCarry) {
  for (float wild : {1e6f, -1e6f}) {
    vw::VoiceSpec spec = syn::BuildVoiceSpec();
    std::vector<float>& aa = spec.trees[0][0].pdfs[PhoneIndex("aa")];
    aa[0] = wild;
    aa[1] = aa[2] = aa[3] = 3.0f;  // 2.7 frames each at speed 1
    LoadedVoice voice(spec, ZNT_LANG_US_ENGLISH);
    ASSERT_EQ(voice.loadResult(), 0);
    // Enough labels that the sentence's frame limit is not what bounds it.
    std::vector<std::string> phones(60, "m");
    phones[1] = "aa";
    voice.Queue(syn::Labels(phones));
    const auto groups = voice.AllGroups();
    ASSERT_EQ(groups.size(), 1u);
    for (int st = 1; st < 4; ++st) {
      EXPECT_GE(groups[0][5 + st], 2) << wild << " state " << st;
      EXPECT_LE(groups[0][5 + st], 3) << wild << " state " << st;
    }
    // The huge state takes what the phone's 2 s leave it.
    const int phone = Sum(std::vector<int>(groups[0].begin() + 5, groups[0].begin() + 10));
    EXPECT_EQ(groups[0][5], wild > 0 ? 400 - (phone - groups[0][5]) : 1) << wild;
    if (wild > 0) {
      EXPECT_EQ(phone, 400);
    }
  }
}

// Durations are bounded by what speech can be: a phone whose every state hits the state cap
// lasts 2 s (400 frames), a pause that closes one breath group and opens the next 1 s in each,
// and a sentence of such phones is cut at 2 s plus 1 s per label. The sentence's first and last
// phones take their middle states from the control parameters (18 and 212 frames).
TEST(StateDurations, PhonesAndSentencesAreCutToWhatSpeechCanBe) {
  vw::VoiceSpec spec = syn::BuildVoiceSpec();
  for (const char* phone : {"aa", "pau"})
    for (float& m : spec.trees[0][0].pdfs[PhoneIndex(phone)]) m = 1e6f;
  LoadedVoice voice(spec, ZNT_LANG_US_ENGLISH);
  ASSERT_EQ(voice.loadResult(), 0);
  const struct {
    std::vector<std::string> phones;
    int frames;
  } cases[] = {
      {{"m", "aa", "m"}, 18 + 400 + 212},
      {{"m", "pau", "m"}, 18 + 200 + 200 + 212},
      {{"m", "aa", "pau", "aa", "m"}, 400 + 200 * 5},             // 1,430 frames asked
      {{"m", "aa", "aa", "aa", "aa", "aa", "m"}, 400 + 200 * 7},  // 2,230 frames asked
  };
  for (const auto& c : cases) {
    voice.Queue(syn::Labels(c.phones));
    int total = 0;
    for (const std::vector<int>& group : voice.AllGroups()) {
      total += Sum(group);
      for (size_t at = 0; at + 5 <= group.size(); at += 5)
        EXPECT_LE(Sum(std::vector<int>(group.begin() + long(at), group.begin() + long(at) + 5)),
                  400);
    }
    EXPECT_EQ(total, c.frames) << c.phones.size() << " phones";
  }
}

// Sentence-initial middle state: 10 frames at speed 1, 20 at speed 3 for English; Spanish uses
// the ordinary rule.
TEST(StateDurations, SpeedAndLanguageRules) {
  const struct {
    uint32_t language;
    float speed;
    std::vector<int> first;
  } cases[] = {
      {ZNT_LANG_US_ENGLISH, 1.0f, {2, 2, 10, 2, 2}},
      {ZNT_LANG_US_ENGLISH, 3.0f, {4, 4, 20, 4, 4}},
      {ZNT_LANG_US_ENGLISH, 0.5f, {1, 1, 5, 1, 1}},
      {ZNT_LANG_SPANISH, 1.0f, {2, 2, 3, 2, 2}},  // 0.9 x m of "m"
      {ZNT_LANG_SPANISH, 3.0f, {4, 5, 7, 4, 4}},  // 2 x m: 4.44, 4.44 + 0.44, 6.67 - 0.11 ...
  };
  for (const auto& c : cases) {
    LoadedVoice voice(syn::BuildVoiceSpec(), c.language);
    ASSERT_EQ(voice.loadResult(), 0);
    ARBITER_GetCtrlParam()->fSpeed = c.speed;
    voice.Queue(syn::Labels({"m", "aa", "m"}));
    const auto groups = voice.AllGroups();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(std::vector<int>(groups[0].begin(), groups[0].begin() + 5), c.first)
        << c.language << " speed " << c.speed;
  }
}

// Recorded log F0 values 5.0, 5.5, 5.0 lose their isolated jump.
TEST(StateDurations, LogF0SmoothingRemovesIsolatedJumps) {
  vw::VoiceSpec spec = syn::BuildVoiceSpec();
  const float values[5] = {5.0f, 5.5f, 5.0f, 5.0f, 5.0f};
  for (int st = 0; st < 5; ++st) spec.trees[2][st].pdfs[PhoneIndex("aa")][0] = values[st];
  LoadedVoice voice(spec, ZNT_LANG_US_ENGLISH);
  ASSERT_EQ(voice.loadResult(), 0);
  voice.Queue(syn::Labels({"aa"}));
  ASSERT_EQ(SSTREAM_Initialize(), 0);
  ASSERT_EQ(SSTREAM_Step(), 0);
  const StateStream* s = ARBITER_GetSStreamSet();
  for (int st = 0; st < 5; ++st) EXPECT_FLOAT_EQ(s->pLogF0[st].fValue, 5.0f) << st;
}

// Trajectories: long states reach their means, voicing follows the phones, unvoiced
// neighbours switch the dynamic windows off.
TEST(ParameterGeneration, TrajectoriesAndVoicing) {
  LoadedVoice voice(syn::BuildVoiceSpec(), ZNT_LANG_US_ENGLISH);
  ASSERT_EQ(voice.loadResult(), 0);
  voice.Queue(syn::Labels({"s", "aa", "aa", "aa", "s"}));
  ASSERT_EQ(SSTREAM_Initialize(), 0);
  ASSERT_EQ(SSTREAM_Step(), 0);
  ASSERT_EQ(PSTREAM_Create(), 0);
  const StateStream* s = ARBITER_GetSStreamSet();
  ASSERT_EQ(PSTREAM_nFrames(), s->nFrames);
  EXPECT_EQ(PSTREAM_StaticLength(0), 25);
  EXPECT_EQ(PSTREAM_StaticLength(1), 1);
  EXPECT_EQ(PSTREAM_StaticLength(2), 5);
  int frame = 0, voicedRow = 0;
  const std::vector<float> aaCep = syn::MelCepstrum(*syn::FindPhone("aa"));
  for (int st = 0; st < s->nStates; ++st) {
    const bool vowel = st >= 5 && st < 20;
    for (int n = 0; n < s->pDurations[st]; ++n, ++frame) {
      ASSERT_EQ(PSTREAM_MsdFlag(frame), vowel ? 1 : 0) << frame;
      if (!vowel) {
        // Far from the vowel the aperiodicity is at its unvoiced mean.
        if ((st == 2 && n == 0) || (st == 22 && n == 100)) {
          EXPECT_NEAR(PSTREAM_Parameter(2, frame, 0), 0.0f, 0.05f);
        }
        continue;
      }
      EXPECT_LT(PSTREAM_Parameter(2, frame, 0), -15.0f);
      const float lf0 = PSTREAM_Parameter(1, voicedRow++, 0);
      EXPECT_NEAR(lf0, s->pLogF0[st].fValue, 0.07f) << frame;
      if (st == 12) {
        EXPECT_NEAR(PSTREAM_Parameter(0, frame, 3), aaCep[3], 0.05f);
      }
    }
  }
  EXPECT_EQ(voicedRow, ARBITER_GetPStreamSet()->pStreams[1].nT);
  EXPECT_EQ(PSTREAM_pParameters(1, voicedRow), nullptr);
  // The first vowel state borders an unvoiced frame: both dynamic windows off; inner states not.
  EXPECT_EQ(s->pLogF0[5].nFlags, 6);
  EXPECT_EQ(s->pLogF0[12].nFlags, 0);
  EXPECT_EQ(s->pLogF0[19].nFlags, 6);
  PSTREAM_Free();
  EXPECT_EQ(PSTREAM_nFrames(), 0);
  EXPECT_EQ(PSTREAM_MsdFlag(0), 0);
}

TEST(ParameterGeneration, MonotoneVoiceHasNoLogF0Rows) {
  LoadedVoice voice(syn::BuildVoiceSpec(), ZNT_LANG_US_ENGLISH);
  ASSERT_EQ(voice.loadResult(), 0);
  ARBITER_Get()->bVoiced = 0;
  voice.Queue(syn::Labels({"m", "aa", "m"}));
  ASSERT_EQ(SSTREAM_Initialize(), 0);
  ASSERT_EQ(SSTREAM_Step(), 0);
  ASSERT_EQ(PSTREAM_Create(), 0);
  EXPECT_EQ(ARBITER_GetPStreamSet()->pStreams[1].nT, 0);
  EXPECT_EQ(PSTREAM_pParameters(1, 0), nullptr);
  EXPECT_GT(PSTREAM_nFrames(), 0);
}

// A group of one frame: (p0 m0 - 2 p2 m2) / (p0 + 4 p2) per dimension; the delta window adds
// nothing (its centre is 0).
TEST(ParameterGeneration, SingleFrameClosedForm) {
  vw::VoiceSpec spec = syn::BuildVoiceSpec();
  std::vector<float>& pdf = spec.trees[1][0].pdfs[PhoneIndex("aa")];
  pdf[50 + 1] = 0.5f;  // delta-delta mean of coefficient 1
  LoadedVoice voice(spec, ZNT_LANG_US_ENGLISH);
  ASSERT_EQ(voice.loadResult(), 0);
  // One state of one frame, built by hand.
  voice.Queue(syn::Labels({"aa"}));
  ASSERT_EQ(SSTREAM_Initialize(), 0);
  ASSERT_EQ(SSTREAM_Step(), 0);
  StateStream* s = ARBITER_GetSStreamSet();
  s->nStates = 1;
  s->nLabels = 1;
  s->pDurations[0] = 1;
  s->nFrames = 1;
  s->pSpectrum[0].fValue = 2.0f;
  ASSERT_EQ(PSTREAM_Create(), 0);
  const float p0 = 100, p2 = 20;
  EXPECT_NEAR(PSTREAM_Parameter(0, 0, 0), p0 * 2.0f / (p0 + 4 * p2), 1e-4);
  EXPECT_NEAR(PSTREAM_Parameter(0, 0, 1), (p0 * pdf[1] - 2 * p2 * 0.5f) / (p0 + 4 * p2), 2e-3);
}

// A voiced state without any precision used to divide 0 by 0: NaN would reach the integer
// vocoder. The diagonal is floored and every value stays finite.
TEST(ParameterGeneration, ZeroPrecisionStaysFinite) {
  vw::VoiceSpec spec = syn::BuildVoiceSpec();
  for (auto& tree : spec.trees[2]) {
    std::vector<float>& lf0 = tree.pdfs[PhoneIndex("aa")];
    lf0[1] = lf0[3] = lf0[5] = 0.0f;
  }
  for (auto& tree : spec.trees[1]) {
    std::vector<float>& cep = tree.pdfs[PhoneIndex("aa")];
    for (int j = 75; j < 150; ++j) cep[j] = 0.0f;
  }
  LoadedVoice voice(spec, ZNT_LANG_US_ENGLISH);
  ASSERT_EQ(voice.loadResult(), 0);
  voice.Queue(syn::Labels({"s", "aa", "s"}));
  ASSERT_EQ(SSTREAM_Initialize(), 0);
  ASSERT_EQ(SSTREAM_Step(), 0);
  ASSERT_EQ(PSTREAM_Create(), 0);
  const ParameterStreamSet* set = ARBITER_GetPStreamSet();
  ASSERT_GT(set->pStreams[1].nT, 0);
  for (int t = 0; t < set->pStreams[1].nT; ++t)
    EXPECT_TRUE(std::isfinite(PSTREAM_Parameter(1, t, 0))) << t;
  for (int t = 0; t < set->nFrames; ++t)
    for (int d = 0; d < 25; ++d)
      ASSERT_TRUE(std::isfinite(PSTREAM_Parameter(0, t, d))) << t << " " << d;
}

}  // namespace
