// Seeds of the sound fuzz target: one kind byte (0 WAV, 1 IMA ADPCM, 2 Ogg
// Vorbis) and a pack entry, written into the folder given after --seeds.
// Ogg seeds are encoded by oggenc (vorbis-tools) when it is installed.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "CMedia.h"
#include "SoundWriter.h"

namespace sw = sound_writer;

namespace {

bool Write(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  // The file is closed even after a short write, and a failing fclose counts as failure because
  // buffered bytes may only reach the file there.
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string Read(const std::string& path) {
  std::string out;
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
  fclose(f);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (strcmp(argv[1], "--seeds") != 0 && strcmp(argv[2], "--seeds") != 0)) {
    fprintf(stderr, "usage: %s --seeds FOLDER\n", argv[0]);
    return 2;
  }
  const std::string dir = strcmp(argv[1], "--seeds") == 0 ? argv[2] : argv[1];
  const std::vector<int16_t> tone = sw::Tone(600, 440.0);
  bool ok = true;

  sw::WavLayout listed;
  // Seven payload bytes are an odd length, so this chunk also carries a pad byte, as does the
  // one-byte chunk after the data.
  listed.beforeFmt = sw::Chunk("LIST", "INFOabc");
  listed.afterFmt = sw::Chunk("fact", std::string(4, '\0'));
  listed.afterData = sw::Chunk("LIST", "x");
  // The kind byte is built by count because a "\0" literal would convert to an empty string.
  ok = Write(dir + "/wav_plain", std::string(1, '\0') + sw::Wav(tone)) && ok;
  ok = Write(dir + "/wav_chunks", std::string(1, '\0') + sw::Wav(tone, listed)) && ok;

  // Each sample takes 4 bits, so 600 samples fill 300 bytes.
  std::string adpcm(tone.size() / 2, '\0');
  adpcm_state state = {};
  adpcm_coder(tone.data(), reinterpret_cast<uint8_t*>(&adpcm[0]), static_cast<int>(tone.size()), 1,
              &state);
  ok = Write(dir + "/adpcm", std::string(1, '\1') + adpcm) && ok;

  const std::string wav = dir + "/.tone.wav", ogg = dir + "/.tone.ogg";
  // The encoder runs only once its input file is written. Failure of either step just skips the
  // Ogg seed and leaves the exit code alone.
  if (Write(wav, sw::Wav(sw::Tone(4410, 440.0))) &&
      system(("oggenc -Q -q 0 -o '" + ogg + "' '" + wav + "' >/dev/null 2>&1").c_str()) == 0) {
    ok = Write(dir + "/ogg", std::string(1, '\2') + Read(ogg)) && ok;
  } else {
    fprintf(stderr, "oggenc not available: no Ogg seed\n");
  }
  // Both temporary files go on either path; removing one that was never created fails without
  // effect.
  remove(wav.c_str());
  remove(ogg.c_str());
  return ok ? 0 : 1;
}
