// The navigation engine's voice prompts spoken by the speech engine, as the phone runs them: the
// simulated drive on the sample data hands out GBK prompts with their reading marks, the
// application turns each into the text the speech service takes (UTF-8) and the plug-in speaks it
// in Mandarin. What a listener would judge: the audio is speech, of a length that fits the text,
// every road name is said, and no mark is read out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kq/text_convert.h"
#include "arbiter.h"
#include "camalert/safe_search.h"
#include "camalert/usp_poi.h"
#include "chinese_voice.h"
#include "converted_voice.h"
#include "engine_stages.h"
#include "fixture_writer.h"
#include "guide_facade.h"
#include "guide_fixture.h"
#include "jvq_api.h"
#include "jvq_route_api.h"
#include "kq/testing.h"
#include "label_capture.h"
#include "linguistic_analysis.h"
#include "map_fixture.h"
#include "nav_fixture.h"
#include "pcm_collector.h"
#include "pub_error.h"
#include "speech_check.h"
#include "sys_param.h"
#include "test_support.h"
#include "tts_plugin.h"
#include "zh_reference.h"
#include "znt_engine.h"

namespace {

namespace fx = kqnav::fixture;
namespace gfx = kqroute::guidefixture;

// `text` from one encoding into another; empty when it does not convert.
std::string Convert(const std::string& text, const char* from, const char* to) {
  return kq::ConvertText(text, from, to);
}

// A prompt as the application hands it to the speech service: Java reads the prompt's bytes as
// GBK and the service passes the string on as UTF-8.
std::string ForSpeech(const std::string& gbk) { return Convert(gbk, "GBK", "UTF-8"); }

// The prompt as it should sound, its marks taken out: the name brackets "[n1]"/"[n2]" (and the
// closing "[n0]"), the readings "[=...]" after characters, the pauses "*".
std::string WithoutMarks(const std::string& gbk) {
  std::string out;
  for (size_t i = 0; i < gbk.size();) {
    const unsigned char c = static_cast<unsigned char>(gbk[i]);
    if (c >= 0x81 && i + 1 < gbk.size()) {
      out.append(gbk, i, 2);
      i += 2;
    } else if (c == '[') {
      const size_t close = gbk.find(']', i);
      if (close == std::string::npos) break;
      i = close + 1;
    } else {
      if (c != '*') out.push_back(static_cast<char>(c));
      ++i;
    }
  }
  return out;
}

// --- the speech engine, with the labels its language module writes kept for the checks ---

using znt::capture::g_labels;

znt::pcm::Collected g_audio;

// The phone of a label ("p2^p1-cur+n1=n2/..."), empty for a pause.
std::string LabelPhone(const std::string& label) {
  const size_t a = label.find('-'), b = label.find('+');
  if (a == std::string::npos || b == std::string::npos || b < a) return {};
  const std::string phone = label.substr(a + 1, b - a - 1);
  return phone.rfind("sp", 0) == 0 || phone.rfind("pa", 0) == 0 ? std::string() : phone;
}

std::vector<std::string> Phones(const std::vector<std::string>& labels) {
  std::vector<std::string> out;
  for (const std::string& l : labels)
    if (std::string p = LabelPhone(l); !p.empty()) out.push_back(p);
  return out;
}

std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& p : v) s += (s.empty() ? "" : " ") + p;
  return s;
}

// Seconds between the first and the last sample that is not near silence.
double SpokenSeconds(const std::vector<short>& pcm) {
  auto loud = [](short s) { return s > 300 || s < -300; };
  const auto first = std::find_if(pcm.begin(), pcm.end(), loud);
  const auto last = std::find_if(pcm.rbegin(), pcm.rend(), loud);
  if (first == pcm.end()) return 0.0;
  return static_cast<double>(pcm.rend() - last - (first - pcm.begin())) / znt::speech::kSampleRate;
}

// Syllables of a GBK text: one per character, one per digit (a lower bound for numbers).
int Syllables(const std::string& gbk) {
  int n = 0;
  for (size_t i = 0; i < gbk.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(gbk[i]);
    if (c >= 0x81) {
      // Punctuation (rows A1-A9) is not said.
      if (c < 0xA1 || c > 0xA9) ++n;
      ++i;
    } else if (c >= '0' && c <= '9') {
      ++n;
    }
  }
  return n;
}

// A voice the build writes, placed where the plug-in looks, with its language selected.
struct Voice {
  uint32_t code;  // engine language code
  const char* language;
  const char* country;
  bool (*place)(const std::string& folder);
};
const Voice kMandarin = {ZNT_LANG_CHINESE, "zho", "CHN", zh::voice::CopyBuiltVoice};
const Voice kEnglish = {ZNT_LANG_US_ENGLISH, "eng", "USA", znt::english::CopyConvertedVoice};

// The plug-in's root (read once per process), shared by every voice of this program.
const std::string& Root() {
  static kq::testing::TempDir root;
  static const bool set = (setenv("TTSZNT_ROOT", root.path().c_str(), 1), true);
  (void)set;
  return root.path();
}

class Speaker {
 public:
  explicit Speaker(const Voice& voice) {
    ok_ = voice.place(Root() + "/mnt/sdcard/ZNT");
    znt::Stages() = znt::DefaultStages();
    znt::capture::CaptureLabels(voice.code);
    android::ResetPluginState();
    engine_.reset(getTtsEngine());
    ok_ = ok_ && engine_->init(znt::pcm::Collect, nullptr) == android::TTS_SUCCESS &&
          engine_->setLanguage(voice.language, voice.country, "f01") == android::TTS_SUCCESS;
  }
  ~Speaker() {
    engine_->shutdown();
    ZNTFinalize();
    android::ResetPluginState();
    znt::Stages() = znt::DefaultStages();
  }
  bool ok() const { return ok_; }
  // Speaks a UTF-8 text; its audio in g_audio, the labels the module wrote in g_labels.
  bool Speak(const std::string& utf8) {
    g_audio = znt::pcm::Collected();
    // A prompt is a sentence or two: a minute of audio means the engine ran away.
    g_audio.haltAfter = 60u * znt::speech::kSampleRate;
    g_labels.clear();
    int8_t buffer[160];
    return engine_->synthesizeText(utf8.c_str(), buffer, sizeof buffer, &g_audio) ==
               android::TTS_SUCCESS &&
           g_audio.doneCalls == 1;
  }

 private:
  bool ok_ = false;
  std::unique_ptr<android::TtsEngine> engine_;
};

struct Prompt {
  std::string gbk;   // as guidance handed it out
  std::string name;  // UTF-8 name of the road it leads into, from the sample data's own table;
                     // empty for a prompt that names no road (arrival, warnings)
};

// The sample map's route between the guidance test's two points, driven to its end: every prompt
// guidance hands out, in order.
std::vector<Prompt> DrivePrompts(const std::string& dir) {
  std::vector<Prompt> out;
  fx::Roots roots;
  if (!fx::WriteSampleRoots(dir, &roots) || !fx::WriteSampleMap(roots.map, 12)) return out;
  if (JVQ_Initialize(roots.map.c_str(), roots.poi.c_str(), roots.user.c_str()) != 1) return out;
  ROADINFO pts[2] = {};
  ROADINFO* bound = nullptr;
  bool planned = JVQ_GetBindRoad(&bound, 116410896, 39920891, 0) >= 1;
  if (planned) pts[0] = bound[0];
  planned = planned && JVQ_GetBindRoad(&bound, 116304575, 39992922, 0) >= 1;
  if (planned) pts[1] = bound[0];
  g_kqNEGlobal.cRouteStyle = 0;
  g_kqNEGlobal.cLanguage = 0;
  planned = planned && JVQ_GetRoutePlan(2, pts) == 1 && g_pGuideData != nullptr;
  if (planned) {
    const GuideRoute* r = g_pGuideData;
    // Each road's name in readable text, found by its stored words in the sample table.
    std::vector<std::string> names;
    for (int i = 0; i < r->lTotalRoad; ++i) {
      const GuideRoad& g = r->pGuideRoad[i];
      std::string w = "未命名道路";
      for (uint32_t k = 0; g.pName != nullptr && k < 16; ++k) {
        const gfx::CodedName n = gfx::SampleRoadName(k);
        if (n.words.size() == g.cNameLen && std::equal(n.words.begin(), n.words.end(), g.pName))
          w = n.utf8;
      }
      names.push_back(w);
    }
    if (DEMO_StartSimulate() == 1) {
      for (int more = 1, steps = 0; more == 1 && steps < 2000; ++steps) {
        more = DEMO_Simulating();
        ROADNODE info{};
        char prompt[400] = {};
        if (GUIDE_GetNavigateInfo(&info, prompt, sizeof prompt) != 1) break;
        if (prompt[0] == '\0') continue;
        const int32_t m = g_GuideStatus.lManeuverRoad;
        Prompt p{prompt, {}};
        // A maneuver's prompt names the road it leads into between "[n1]" and "[n2]"; the
        // destination's prompts name the destination itself, when the request gave it a name.
        if (p.gbk.find("[n1]") != std::string::npos && m >= 0 && m < r->lTotalRoad &&
            r->pGuideRoad[m].cSoundType != 22)
          p.name = names[static_cast<size_t>(m + 1 < r->lTotalRoad ? m + 1 : m)];
        out.push_back(p);
      }
      DEMO_EndSimulate();
    }
    JVQ_FreeGuideInfo();
  }
  JVQ_Release();
  return out;
}

// Speaks `text` and judges it as a listener would: speech-like audio, 0.1 to 0.6 s for each of
// its `syllables`, and no mark read out: the phones spoken are those of `plain`, the text with its
// marks taken out. Returns the phones spoken.
std::vector<std::string> SpeakAndJudge(Speaker& speaker, const std::string& text,
                                       const std::string& plain, int syllables) {
  if (!speaker.Speak(text)) {
    ADD_FAILURE() << "not spoken";
    return {};
  }
  const std::vector<short> pcm = g_audio.samples;
  std::vector<std::string> spoken = Phones(g_labels);
  EXPECT_EQ(znt::speech::SpeechFaults(znt::speech::Measure(pcm)), "");
  const double seconds = SpokenSeconds(pcm);
  EXPECT_GT(syllables, 0);
  if (syllables > 0) {
    EXPECT_GE(seconds / syllables, 0.1) << seconds << " s for " << syllables << " syllables";
    EXPECT_LE(seconds / syllables, 0.6) << seconds << " s for " << syllables << " syllables";
  }
  EXPECT_TRUE(speaker.Speak(plain));
  EXPECT_EQ(Join(spoken), Join(Phones(g_labels))) << "the marks are not read out";
  return spoken;
}

// Every prompt of the drive, in order, spoken and judged; a prompt that names a road says the
// name's syllables as the reference reads them, in order, among the spoken ones.
TEST(GuidancePromptsSpoken, MandarinPromptsSayTheRoadNamesAndNoMarks) {
  kq::testing::TempDir dir;
  const std::vector<Prompt> prompts = DrivePrompts(dir.path() + "/nav");
  const auto naming = std::count_if(prompts.begin(), prompts.end(),
                                    [](const Prompt& p) { return !p.name.empty(); });
  ASSERT_GE(naming, 3) << "prompts naming roads on the simulated drive";
  ASSERT_TRUE(prompts.back().name.empty()) << "the drive ends with the arrival";

  Speaker speaker(kMandarin);
  ASSERT_TRUE(speaker.ok());
  for (size_t i = 0; i < prompts.size(); ++i) {
    const Prompt& p = prompts[i];
    const std::string utf8 = ForSpeech(p.gbk);
    SCOPED_TRACE("prompt " + std::to_string(i + 1) + " of " + std::to_string(prompts.size()) +
                 ": " + utf8);
    ASSERT_FALSE(utf8.empty()) << "the prompt reads as GBK";
    const std::vector<std::string> spoken = SpeakAndJudge(
        speaker, utf8, ForSpeech(WithoutMarks(p.gbk)), Syllables(WithoutMarks(p.gbk)));
    if (p.name.empty()) continue;
    // The name as an outside reference reads it, syllable by syllable (tones aside).
    const zhref::ReferenceRow* name = zhref::FindReference(Convert(p.name, "UTF-8", "GBK"));
    ASSERT_NE(name, nullptr) << "no reference reading of " << p.name;
    const std::string said = " " + zhref::CodesOfPhones(spoken) + " ";
    EXPECT_NE(said.find(" " + std::string(name->codes) + " "), std::string::npos)
        << "the name " << p.name << " (" << name->codes << ") in" << said;
  }
}

// Syllables of an English text, roughly: a group of vowels each, one per digit.
int EnglishSyllables(const std::string& text) {
  int n = 0;
  bool vowel = false;
  for (char c : text) {
    const bool v = std::strchr("aeiouyAEIOUY", c) != nullptr && c != '\0';
    if (v && !vowel) ++n;
    if (c >= '0' && c <= '9') ++n;
    vowel = v;
  }
  return n;
}

constexpr int kCameraEnglish = 130;  // camera engine settings: English sentences,
constexpr int kExactDistances = 0;   // distances as measured

// The camera demo's drive: north at 50 km/h, a fix every 20 m over 1 km, past a restriction
// camera (40 km/h) at 300 m, a surveillance camera at 560 m and a 50 km/h limit sign at 900 m,
// with the user's own warning point (a 60 km/h camera) at 700 m. Its English warnings, each text
// once, in the order they come.
std::vector<std::string> DriveCameraWarnings() {
  std::vector<std::string> out;
  auto add = [&out](const std::string& s) {
    if (!s.empty() && std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
  };
  auto along = [](int metres, uint8_t kind = 0, uint8_t speed = 0) {
    return camtest::PointFrom(camtest::kLon, camtest::kLat, 0, metres, kind, speed);
  };
  camtest::CamDb db({along(300, 1, 40), along(560, 3), along(900, 30)});
  USPPOI user{};
  user.stPH.usType = 1;
  user.stPH.usSpeed = 60;
  const SafeData at = along(700);
  user.stPH.lLon = at.CamXLon;
  user.stPH.lLat = at.CamYLat;
  std::snprintf(user.szName, sizeof user.szName, "school gate");
  if (db.initResult() != 1 ||
      !camalert::fixture::WriteUspPoiFile(db.dir() + "uspoi.pat", 1, {user}) ||
      USP_Init(db.dir().c_str()) != 1)
    return out;
  QEV_SetClientType(kCameraEnglish);
  QEV_SetClientType(kExactDistances);
  USP_SetLangType(kCameraEnglish);
  constexpr double kSpeed = 50.0;
  for (int m = 0; m <= 1000; m += 20) {
    const SafeData car = along(m);
    const camtest::Fix fix =
        camtest::Search(car.CamXLon, car.CamYLat, camtest::kCourseNorth, kSpeed);
    for (int i = 0; i < fix.count && i < static_cast<int>(fix.sentences.size()); ++i)
      add(fix.sentences[static_cast<size_t>(i)]);
    char text[256] = {};
    if (USP_GetSoundPOI(camtest::kCourseNorth, static_cast<uint16_t>(kSpeed), car.CamXLon,
                        car.CamYLat, nullptr, nullptr, text, sizeof text) >= 0)
      add(text);
  }
  USP_Release();
  return out;
}

// The camera engine's English warnings spoken by the English voice and judged as the prompts
// are, the speech tags around them ("[n2]" ... "[n0]") not read out: every warning of the demo's
// drive, and the sentence forms the drive does not reach (the speeding form, another kind).
TEST(CameraWarningsSpoken, EnglishWarningsSayNoTags) {
  std::vector<std::string> sentences = DriveCameraWarnings();
  ASSERT_GE(sentences.size(), 4u) << "warnings on the demo's drive";
  struct Case {
    int metres;
    double speed;  // km/h of the car
    uint8_t kind;
  } cases[] = {{120, 50, 1}, {40, 50, 1}, {120, 60.01, 1}, {150, 50, 4}};
  for (const Case& c : cases) {
    camtest::CamDb db({camtest::PointFrom(camtest::kLon, camtest::kLat, 0, c.metres, c.kind, 60)});
    QEV_SetClientType(kCameraEnglish);
    QEV_SetClientType(kExactDistances);
    globalCount = 10;
    globalAngle = 0;
    const camtest::Fix fix =
        camtest::Search(camtest::kLon, camtest::kLat, camtest::kCourseNorth, c.speed);
    ASSERT_GE(fix.count, 1);
    ASSERT_NE(fix.sentences[0].find("[n2]"), std::string::npos) << fix.sentences[0];
    if (std::find(sentences.begin(), sentences.end(), fix.sentences[0]) == sentences.end())
      sentences.push_back(fix.sentences[0]);
  }
  Speaker speaker(kEnglish);
  ASSERT_TRUE(speaker.ok());
  for (const std::string& s : sentences) {
    SCOPED_TRACE(s);
    const std::string plain = WithoutMarks(s);
    SpeakAndJudge(speaker, s, plain, EnglishSyllables(plain));
  }
}

}  // namespace
