// The audio pull mixing 1, 8 and 32 looping sounds (the block Java receives
// checked against a sample-by-sample reference first), and the decoding of a
// 60 s mono Ogg Vorbis fixture by the game's loader next to oggdec on the
// same file (outputs compared first). Runs are interleaved; medians and
// spreads are printed.
#include <stdio.h>
#include <stdlib.h>
#include <math.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "../fuzz/pack_harness.h"
#include "CApplet.h"
#include "CMedia.h"
#include "CMediaPlayer_Android.h"
#include "JNILink.h"
#include "SoundWriter.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace sw = sound_writer;
constexpr int kRuns = 7;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

std::vector<uint8_t> g_lastBlock;
void WriteAudio(const char* pcm, int bytes) {
  memcpy(g_lastBlock.data(), pcm, static_cast<size_t>(bytes));
}

void Summary(const char* what, std::vector<double> values, const char* unit) {
  std::sort(values.begin(), values.end());
  printf("%-44s median %.3f %s, spread %.3f .. %.3f over %zu runs\n", what,
         values[values.size() / 2], unit, values.front(), values.back(), values.size());
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

std::string ReadBytes(const std::string& path) {
  std::string out;
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return out;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
  fclose(f);
  return out;
}

int Mixing() {
  pack_harness::HarnessApp* app = new pack_harness::HarnessApp();
  CApplet::m_pApp = app;
  CMediaPlayer_Android::sm_notificationPeriod = 2048;
  g_lastBlock.assign(4096, 0);
  JNILink_initCallbacks(nullptr, nullptr, &WriteAudio, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  CMediaPlayer* player = static_cast<CMediaPlayer*>(ICMediaPlayer::GetInstance());
  player->SetSoundEnabled(1);
  player->SetVolume(10);

  std::vector<std::unique_ptr<CMedia>> media;
  std::vector<std::vector<int16_t>> tones;
  for (int i = 0; i < 32; ++i) {
    tones.push_back(sw::Tone(5000 + 37 * i, 200.0 + 50 * i, 3000));
    media.emplace_back(new CMedia());
    CArrayInputStream in;
    in.Open(tones.back().data(), static_cast<uint32_t>(tones.back().size() * 2));
    media.back()->Load(in, kMimePcm);
  }

  int status = 0;
  for (int count : {1, 8, 32}) {
    player->Stop(0);
    for (int i = 0; i < count; ++i) {
      unsigned int id = player->Play(media[i].get(), ICMediaPlayer::kFlagLoop, 0);
      player->SetProperty(id, ICMediaPlayer::kVolume, 40 + i);
    }
    // The first block against a reference: newest sound first, each sum clamped.
    JNILink_requestAudioData();
    std::vector<int> reference(2048, 0);
    for (int i = count - 1; i >= 0; --i) {
      int shift = ((100 - (40 + i)) * 7) / 100;
      for (size_t s = 0; s < 2048; ++s) {
        int v = reference[s] + (tones[i][s % tones[i].size()] >> shift);
        reference[s] = std::clamp(v, -32768, 32767);
      }
    }
    for (size_t s = 0; s < 2048; ++s) {
      int16_t got;
      memcpy(&got, &g_lastBlock[2 * s], 2);
      if (got != reference[s]) {
        fprintf(stderr, "mix of %d sounds differs from the reference at sample %zu\n", count, s);
        return 1;
      }
    }
    std::vector<double> perPull;
    for (int run = 0; run < kRuns; ++run) {
      const int pulls = 2000;
      Clock::time_point a = Clock::now();
      for (int p = 0; p < pulls; ++p) JNILink_requestAudioData();
      perPull.push_back(Seconds(a, Clock::now()) / pulls * 1e6);
    }
    char what[64];
    snprintf(what, sizeof what, "pull of 2048 samples, %d looping sound%s", count,
             count == 1 ? "" : "s");
    Summary(what, perPull, "us");
  }
  player->Stop(0);
  media.clear();
  delete app;
  CApplet::m_pApp = nullptr;
  return status;
}

int Vorbis() {
  char folder[] = "/tmp/vaylo_sound_bench_XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  const std::string dir = folder, wav = dir + "/tone.wav", ogg = dir + "/tone.ogg",
                    raw = dir + "/tone.raw";
  // Sixty seconds of a chord whose pitch drifts, so every block differs.
  std::vector<int16_t> samples(60 * 44100);
  for (size_t i = 0; i < samples.size(); ++i) {
    double t = static_cast<double>(i) / 44100.0;
    samples[i] = static_cast<int16_t>(6000 * sin(2 * M_PI * (220 + 20 * sin(t)) * t) +
                                      3000 * sin(2 * M_PI * 1760 * t));
  }
  if (!WriteBytes(wav, sw::Wav(samples)) ||
      system(("oggenc -Q -q 4 -o " + ogg + " " + wav).c_str()) != 0) {
    fprintf(stderr, "sound_bench: oggenc (vorbis-tools) cannot run: the peer is missing\n");
    return 1;
  }
  const std::string oggBytes = ReadBytes(ogg);
  const std::string peerCommand = "oggdec -Q -R -b 16 -e 0 -s 1 -o " + raw + " " + ogg;

  auto ours = [&](std::vector<uint8_t>& out) {
    CMedia media;
    CArrayInputStream in;
    in.Open(oggBytes.data(), static_cast<uint32_t>(oggBytes.size()));
    if (!media.Load(in, kMimeOggVorbis)) return false;
    out.assign(media.m_pData, media.m_pData + media.m_nSize);
    return true;
  };
  std::vector<uint8_t> decoded;
  if (!ours(decoded) || system(peerCommand.c_str()) != 0) {
    fprintf(stderr, "sound_bench: a decoder failed on the fixture\n");
    return 1;
  }
  const std::string reference = ReadBytes(raw);
  if (reference.size() != decoded.size()) {
    fprintf(stderr, "sound_bench: %zu bytes decoded, oggdec gives %zu\n", decoded.size(),
            reference.size());
    return 1;
  }
  int worst = 0;
  for (size_t i = 0; i + 1 < decoded.size(); i += 2) {
    int a = static_cast<int16_t>(decoded[i] | (decoded[i + 1] << 8));
    int b = static_cast<int16_t>(static_cast<uint8_t>(reference[i]) |
                                 (static_cast<uint8_t>(reference[i + 1]) << 8));
    worst = std::max(worst, abs(a - b));
  }
  if (worst > 16) {
    fprintf(stderr, "sound_bench: samples differ from oggdec's by up to %d\n", worst);
    return 1;
  }
  printf("60 s fixture: %zu Ogg bytes, %zu PCM bytes, largest difference from oggdec %d\n",
         oggBytes.size(), decoded.size(), worst);

  std::vector<double> oursTimes, peerTimes, ratios;
  for (int run = 0; run < kRuns; ++run) {
    Clock::time_point a = Clock::now();
    ours(decoded);
    Clock::time_point b = Clock::now();
    if (system(peerCommand.c_str()) != 0) {
      fprintf(stderr, "sound_bench: oggdec failed\n");
      return 1;
    }
    Clock::time_point c = Clock::now();
    oursTimes.push_back(Seconds(a, b) * 1e3);
    peerTimes.push_back(Seconds(b, c) * 1e3);
    ratios.push_back(Seconds(a, b) / Seconds(b, c));
  }
  Summary("Vorbis 60 s, game loader (Tremor)", oursTimes, "ms");
  Summary("Vorbis 60 s, oggdec to a raw file", peerTimes, "ms");
  Summary("Vorbis 60 s, ratio (ours / oggdec)", ratios, "");
  remove(wav.c_str());
  remove(ogg.c_str());
  remove(raw.c_str());
  rmdir(dir.c_str());
  return 0;
}

}  // namespace

int main() {
  int status = Mixing();
  if (status == 0) status = Vorbis();
  return status;
}
