// Speaks through the TTS plug-in and writes the audio to a WAV file:
//   --english            an English sentence through the English module and the converted English
//                        voice (made by the build from the packaged statistical voice);
//   --english-synthetic  the same through the synthetic test voice;
//   --spanish            a Spanish sentence through the Spanish module and the Spanish voice (made
//                        by the build from the packaged Catalan statistical voice);
//   --korean             a Korean sentence through the Korean module and the Korean voice (made by
//                        the build: language files and the voice trained from espeak-ng's Korean);
//   --chinese            a Mandarin sentence through the Chinese module and the Chinese voice (made
//                        by the build: language files and the voice trained from espeak-ng's
//                        Mandarin);
//   (none)               a line of phones through the synthetic voice, phones it does not have
//                        taking the sound of its last phone.
// The voice and the settings file are placed under $TTSZNT_ROOT; when it is unset, under a
// temporary folder in $TMPDIR (or /tmp) that is removed at the end. One root takes the voices of
// every language, run after run; a voice file already there is never written over: a run whose
// voice differs from the one under its name stops before speaking (the synthetic voice and the
// converted English voice share their names). The audio goes to
// speech_<voice>.wav in the current folder unless named, the engine's log (every plug-in call logs
// at error priority) beside it as speech_<voice>.log; the log is also shown when a step fails.
// Prints where the audio went, its length, peak and RMS. Usage: ttsznt_demo [--english |
// --english-synthetic | --spanish | --korean | --chinese] ["phones ..." | "sentence"] [out.wav]
#include <dirent.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "arbiter.h"
#include "chinese_voice.h"
#include "converted_voice.h"
#include "kq/log_capture.h"
#include "korean_voice.h"
#include "pcm_collector.h"
#include "kq/testing.h"
#include "kq/user_file.h"
#include "engine_stages.h"
#include "spanish_voice.h"
#include "synthetic_voice.h"
#include "tts/tts_engine.h"
#include "znt_engine.h"

namespace {

znt::pcm::Collected g_audio;

// The engine's log lines, kept for the log file.
std::vector<std::string> g_log;

void KeepLogLine(int prio, const char* tag, const char* msg, void*) {
  static const char kLetters[] = "??VDIWEFS";
  const char letter = prio >= 0 && prio < int(sizeof kLetters) - 1 ? kLetters[prio] : '?';
  g_log.push_back(std::string(1, letter) + "/" + tag + ": " + msg);
}

bool WriteLog(const std::string& path) {
  FILE* f = fopen(path.c_str(), "w");
  if (f == nullptr) return false;
  for (const std::string& line : g_log) fprintf(f, "%s\n", line.c_str());
  return fclose(f) == 0;
}

// A failed step shows what the engine logged.
int Fail(const char* what) {
  fprintf(stderr, "%s; the engine's log:\n", what);
  for (const std::string& line : g_log) fprintf(stderr, "  %s\n", line.c_str());
  return 1;
}

// The settings file the plug-in reads at init and when no variant is named: every variant f01.
bool WriteSettings(const std::string& root) {
  return kq::testing::WriteFile(root + "/data/data/com.vantrel.ZNT/shared_prefs/EngineSettings.xml",
                                "<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\n"
                                "<map>\n"
                                "<int name=\"ZNT Voice Effects\" value=\"0\" />\n"
                                "<int name=\"ZNT Korean Variant\" value=\"0\" />\n"
                                "<int name=\"ZNT USEnglish Variant\" value=\"0\" />\n"
                                "<int name=\"ZNT CNChinese Variant\" value=\"0\" />\n"
                                "<int name=\"ZNT ESSpanish Variant\" value=\"0\" />\n"
                                "</map>\n");
}

// Places the voice files written into `staging` in `folder` (made when missing): a file that is
// not there yet is created (never through a link, and whole or not at all); one that is there
// with the same bytes is left; one with other bytes, or an entry that is not a regular file, is
// left as it is and fails the placement (`*why` says which), so that no voice the demo did not
// place is written over.
bool PlaceVoice(const std::string& staging, const std::string& folder, std::string* why) {
  for (size_t at = 1; at <= folder.size(); ++at) {
    if (at == folder.size() || folder[at] == '/') ::mkdir(folder.substr(0, at).c_str(), 0755);
  }
  std::vector<std::string> names;
  if (DIR* dir = opendir(staging.c_str())) {
    while (const dirent* e = readdir(dir))
      if (e->d_name[0] != '.') names.emplace_back(e->d_name);
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  if (names.empty()) {
    *why = "no voice files were written";
    return false;
  }
  constexpr size_t kMaxVoiceFile = size_t(1) << 30;
  for (const std::string& name : names) {
    std::vector<unsigned char> bytes, there;
    const std::string target = folder + (folder.back() == '/' ? "" : "/") + name;
    if (kq::userfile::ReadAll((staging + "/" + name).c_str(), kMaxVoiceFile, &bytes) !=
        kq::userfile::Status::kOk) {
      *why = "cannot read the written " + name;
      return false;
    }
    const kq::userfile::Status status =
        kq::userfile::ReadAll(target.c_str(), kMaxVoiceFile, &there);
    if (status == kq::userfile::Status::kOk) {
      if (there == bytes) continue;
      *why = target + " holds another voice (left as it is)";
      return false;
    }
    if (status != kq::userfile::Status::kMissing) {
      *why = target + ": " + kq::userfile::StatusText(status) + " (left as it is)";
      return false;
    }
    if (!kq::userfile::CreateNew(target.c_str(), bytes.data(), bytes.size())) {
      *why = "cannot create " + target + ": " + strerror(errno);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool converted = argc > 1 && strcmp(argv[1], "--english") == 0;
  const bool english = converted || (argc > 1 && strcmp(argv[1], "--english-synthetic") == 0);
  const bool spanish = argc > 1 && strcmp(argv[1], "--spanish") == 0;
  const bool korean = argc > 1 && strcmp(argv[1], "--korean") == 0;
  const bool chinese = argc > 1 && strcmp(argv[1], "--chinese") == 0;
  if (english || spanish || korean || chinese) {
    --argc;
    ++argv;
  }
  const char* text =
      argc > 1  ? argv[1]
      : english ? "The next train to Baker Street leaves at half past nine."
      : spanish ? "Hola, \xC2\xBF"
                  "c\xC3\xB3mo est\xC3\xA1s? Son las 13:05."
      // "오늘은 날씨가 좋습니다. 내일 다시 만나요."
      : korean  ? "\xEC\x98\xA4\xEB\x8A\x98\xEC\x9D\x80 \xEB\x82\xA0\xEC\x94\xA8\xEA\xB0\x80 "
                  "\xEC\xA2\x8B\xEC\x8A\xB5\xEB\x8B\x88\xEB\x8B\xA4. \xEB\x82\xB4\xEC\x9D\xBC "
                  "\xEB\x8B\xA4\xEC\x8B\x9C \xEB\xA7\x8C\xEB\x82\x98\xEC\x9A\x94."
      : chinese ? "今天天气很好，我们下午三点去公园散步。"
                : "pau m aa n iy pau l ow s eh n uw pau";
  // Set before the engine first reads $TTSZNT_ROOT; removed on return when made here.
  std::unique_ptr<kq::testing::TempDir> work;
  std::string root;
  if (const char* env = getenv("TTSZNT_ROOT"); env != nullptr && env[0] != '\0') {
    root = env;
  } else {
    work = std::make_unique<kq::testing::TempDir>();
    root = work->path();
    setenv("TTSZNT_ROOT", root.c_str(), 1);
  }
  const char* name = converted ? "english"
                     : english ? "english_synthetic"
                     : spanish ? "spanish"
                     : korean  ? "korean"
                     : chinese ? "chinese"
                               : "phones";
  const std::string out = argc > 2 ? argv[2] : std::string("speech_") + name + ".wav";
  const std::string logPath =
      (out.size() > 4 && out.compare(out.size() - 4, 4, ".wav") == 0 ? out.substr(0, out.size() - 4)
                                                                     : out) +
      ".log";
  const std::string folder = znt::synthetic::CardFolder(root);
  // The voice is written to a folder of its own first and then placed beside whatever the root
  // holds: a file already there is kept, and one that holds another voice stops the demo.
  const char* voiceName = converted ? "converted English"
                          : korean  ? "Korean"
                          : spanish ? "Spanish"
                          : chinese ? "Chinese"
                                    : "synthetic";
  const std::string voiceDir = converted ? znt::english::ConvertedVoiceDir()
                               : korean  ? korean::voice::BuiltVoiceDir()
                               : spanish ? znt::spanish_voice::ConvertedVoiceDir()
                               : chinese ? zh::voice::BuiltVoiceDir()
                                         : std::string("(written here)");
  kq::testing::TempDir staging;
  const bool written = converted ? znt::english::CopyConvertedVoice(staging.path())
                       : korean  ? korean::voice::CopyBuiltVoice(staging.path())
                       : spanish ? znt::spanish_voice::CopyConvertedVoice(staging.path())
                       : chinese ? zh::voice::CopyBuiltVoice(staging.path())
                                 : znt::synthetic::WriteVoice(staging.path());
  if (!written) {
    fprintf(stderr, "cannot write the %s voice (%s)\n", voiceName, voiceDir.c_str());
    return 1;
  }
  if (std::string why; !PlaceVoice(staging.path(), folder, &why)) {
    fprintf(stderr, "cannot place the %s voice under %s: %s\n", voiceName, root.c_str(),
            why.c_str());
    return 1;
  }
  if (!WriteSettings(root)) {
    fprintf(stderr, "cannot write the settings file under %s\n", root.c_str());
    return 1;
  }
  // The synthetic voice speaks lines of phone names: bind the phone-line module for US English.
  if (!english && !spanish && !korean && !chinese) {
    for (znt::ModuleBinding& m : znt::Stages().modules)
      if (m.language == 256) m.bind = znt::synthetic::PhoneModule_SetAPIs;
  }

  kq_log_set_capture(KeepLogLine, nullptr);
  // The voice files are selected before init, as the service finds them after an earlier session,
  // so init loads a voice instead of reporting that none is selected.
  ZNTSet_Language(spanish   ? ZNT_LANG_SPANISH
                  : korean  ? ZNT_LANG_KOREAN
                  : chinese ? ZNT_LANG_CHINESE
                            : ZNT_LANG_US_ENGLISH,
                  0, ZNT_FOLDER_CARD);
  std::unique_ptr<android::TtsEngine> engine(getTtsEngine());
  if (engine == nullptr || engine->init(znt::pcm::Collect, nullptr) != android::TTS_SUCCESS ||
      engine->setLanguage(spanish   ? "spa"
                          : korean  ? "kor"
                          : chinese ? "zho"
                                    : "eng",
                          spanish   ? "ESP"
                          : korean  ? "KOR"
                          : chinese ? "CHN"
                                    : "USA",
                          "f01") != android::TTS_SUCCESS) {
    kq_log_set_capture(nullptr, nullptr);
    return Fail(converted ? "the engine did not start with the converted voice"
                : spanish ? "the engine did not start with the converted Spanish voice"
                : korean  ? "the engine did not start with the Korean voice"
                : chinese ? "the engine did not start with the Chinese voice"
                          : "the engine did not start with the synthetic voice");
  }
  static int8_t buffer[160];
  const bool spoken =
      engine->synthesizeText(text, buffer, sizeof buffer, &g_audio) == android::TTS_SUCCESS;
  engine->shutdown();
  kq_log_set_capture(nullptr, nullptr);
  if (!spoken) return Fail("synthesis failed");
  if (g_audio.samples.empty()) return Fail("no audio was delivered");
  if (!WriteLog(logPath)) {
    fprintf(stderr, "cannot write %s\n", logPath.c_str());
    return 1;
  }
  if (ZNTSaveWave(out.c_str(), g_audio.samples.data(),
                  static_cast<int>(g_audio.samples.size() * 2)) != 0) {
    fprintf(stderr, "cannot write %s\n", out.c_str());
    return 1;
  }
  int peak = 0;
  size_t clipped = 0;
  double energy = 0;
  for (short s : g_audio.samples) {
    peak = std::max(peak, abs(int(s)));
    clipped += s == 32767 || s == -32768;
    energy += double(s) * s;
  }
  const double rms = std::sqrt(energy / double(g_audio.samples.size()));
  printf(
      "%s: \"%s\" (%s voice)\n%.3f s, peak %d (%.1f dBFS), rms %.0f (%.1f dBFS), %zu samples at "
      "full scale\n",
      out.c_str(), text,
      converted ? "converted English"
      : spanish ? "converted Spanish"
      : korean  ? "trained Korean"
      : chinese ? "trained Chinese"
                : "synthetic",
      double(g_audio.samples.size()) / 16000.0, peak, 20 * std::log10(std::max(peak, 1) / 32768.0),
      rms, 20 * std::log10(std::max(rms, 1.0) / 32768.0), clipped);
  printf("engine log: %s (%zu lines)\n", logPath.c_str(), g_log.size());
  return 0;
}
