// Writes the seed inputs of the voice fuzz targets into a folder: each file of the synthetic voice
// set behind its selector byte (see voice_fuzz.h), and the loader's corrupted copies of the small
// sample voice.
// Usage: ttsznt_fuzz_seeds <folder>
#include <cstdio>
#include <string>
#include <vector>

#include "synthetic_voice.h"
#include "voice_writer.h"

namespace {

namespace vw = znt::voicewriter;

bool Put(const std::string& path, uint8_t selector, const std::vector<uint8_t>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = fputc(selector, f) != EOF && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  bool ok = true;
  const vw::VoiceBytes synthetic = vw::BuildVoice(znt::synthetic::BuildVoiceSpec());
  ok = ok && Put(dir + "synthetic.qs", 0, synthetic.qs) &&
       Put(dir + "synthetic.dt", 1, synthetic.dt) && Put(dir + "synthetic.am", 2, synthetic.am);
  // The control file the writer gives the synthetic voice.
  const std::string cfg = dir + "synthetic";
  if (ok && vw::WriteControlFile(cfg, 256)) {
    std::vector<uint8_t> bytes;
    if (FILE* f = fopen((cfg + ".cfg").c_str(), "rb")) {
      int c;
      while ((c = fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
      fclose(f);
    }
    std::remove((cfg + ".cfg").c_str());
    ok = Put(dir + "synthetic.cfg", 3, bytes);
  } else {
    ok = false;
  }
  for (vw::Encoding e : {vw::Encoding::kHalfFloat, vw::Encoding::kCodebook}) {
    const std::string name = e == vw::Encoding::kHalfFloat ? "half" : "codebook";
    const vw::VoiceBytes sample = vw::BuildVoice(vw::SampleVoice(e));
    ok = ok && Put(dir + name + ".dt", 1, sample.dt) && Put(dir + name + ".am", 2, sample.am);
  }
  vw::VoiceBytes bad = vw::BuildVoice(vw::SampleVoice(vw::Encoding::kHalfFloat));
  vw::Corrupt(bad, vw::Corruption::kSpectrumLength);
  ok = ok && Put(dir + "bad-spectrum.am", 2, bad.am);
  if (!ok) fprintf(stderr, "cannot write the seeds into %s\n", dir.c_str());
  return ok ? 0 : 1;
}
