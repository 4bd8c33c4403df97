// The teacher of the voice trainer: speaks each line of a text file with espeak-ng (library
// interface, synchronous) and keeps the phoneme events. For line i (from 1) it writes
// OUTDIR/NNNN.raw, the audio as 16-bit little-endian mono samples at espeak-ng's own rate, and
// OUTDIR/NNNN.pho, one phoneme a line: its start in milliseconds, then its IPA name. The first
// line of OUTDIR/rate holds the sample rate. --pitch sets espeak-ng's base pitch (0-100, 50 its
// normal), which scales the voice's own, so that the voices it teaches are set apart in pitch.
// Usage: znt_espeak_teacher [--pitch N] VOICE SENTENCES.txt OUTDIR
#include <espeak-ng/speak_lib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<short> g_samples;
std::vector<std::pair<int, std::string>> g_phonemes;

int Collect(short* wav, int count, espeak_EVENT* events) {
  if (wav != nullptr && count > 0) g_samples.insert(g_samples.end(), wav, wav + count);
  for (espeak_EVENT* e = events; e != nullptr && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
    if (e->type != espeakEVENT_PHONEME) continue;
    const std::string name(e->id.string, strnlen(e->id.string, sizeof e->id.string));
    g_phonemes.emplace_back(e->audio_position, name);
  }
  return 0;
}

// A setting of 0-100 in full (no sign, no trailing characters), or -1.
int Setting(const char* text) {
  char* end = nullptr;
  const long value = strtol(text, &end, 10);
  if (end == text || *end != '\0' || text[0] == '-' || text[0] == '+' || value > 100) return -1;
  return int(value);
}

}  // namespace

int main(int argc, char** argv) {
  int pitch = -1;
  int arg = 1;
  if (argc > 2 && strcmp(argv[1], "--pitch") == 0) {
    if ((pitch = Setting(argv[2])) < 0) {
      fprintf(stderr, "%s: bad pitch %s (0 to 100)\n", argv[0], argv[2]);
      return 2;
    }
    arg = 3;
  }
  if (argc - arg != 3) {
    fprintf(stderr, "usage: %s [--pitch N] VOICE SENTENCES.txt OUTDIR\n", argv[0]);
    return 2;
  }
  const char* voice_name = argv[arg];
  const char* sentences = argv[arg + 1];
  // espeak-ng connects to a sound server at start-up even when it only speaks into memory, and
  // the sound library then makes itself a runtime folder under TMPDIR (a run of the suite leaves it
  // behind). The teacher never plays sound: it names a server that is not there.
  setenv("PULSE_SERVER", "unix:/nonexistent", 1);
  const int rate =
      espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr,
                        espeakINITIALIZE_PHONEME_EVENTS | espeakINITIALIZE_PHONEME_IPA);
  if (rate <= 0 || espeak_SetVoiceByName(voice_name) != EE_OK) {
    fprintf(stderr, "espeak-ng cannot start with the voice %s\n", voice_name);
    return 1;
  }
  // After the voice: the setting scales the pitch that the voice's own file sets.
  if (pitch >= 0 && espeak_SetParameter(espeakPITCH, pitch, 0) != EE_OK) {
    fprintf(stderr, "espeak-ng refuses the pitch %d\n", pitch);
    return 1;
  }
  espeak_SetSynthCallback(Collect);
  const std::string outdir = argv[arg + 2];
  std::ofstream(outdir + "/rate") << rate << '\n';
  std::ifstream in(sentences);
  int status = 0;
  size_t index = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    ++index;
    g_samples.clear();
    g_phonemes.clear();
    if (espeak_Synth(line.c_str(), line.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                     nullptr) != EE_OK ||
        espeak_Synchronize() != EE_OK || g_samples.empty()) {
      fprintf(stderr, "sentence %zu: espeak-ng made no speech\n", index);
      status = 1;
      continue;
    }
    char name[32];
    snprintf(name, sizeof name, "/%04zu", index);
    std::ofstream raw(outdir + name + ".raw", std::ios::binary | std::ios::trunc);
    for (short s : g_samples) raw.put(char(s & 0xFF)).put(char((s >> 8) & 0xFF));
    std::ofstream pho(outdir + name + ".pho", std::ios::trunc);
    for (const auto& [ms, ipa] : g_phonemes) pho << ms << ' ' << ipa << '\n';
    if (!raw.flush() || !pho.flush()) status = 1;
  }
  espeak_Terminate();
  return status;
}
