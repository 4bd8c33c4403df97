// Shared part of the voice fuzz targets. An input is one file of the synthetic US English voice
// set: its first byte picks the file (.qs, .dt, .am or .cfg, by value modulo 4), the rest is the
// file's content; the other files stay those of the good voice, written once under a private
// TTSZNT_ROOT. The engine is driven through the plug-in, as the speech service drives it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "synthetic_voice.h"
#include "tts/tts_engine.h"
#include "kq/fuzz_dir.h"

namespace voicefuzz {

inline const char* const kSuffix[4] = {".qs", ".dt", ".am", ".cfg"};
inline const char kVoiceBase[] = "znt_en_US_f01";

struct VoiceFiles {
  std::string folder;
  std::vector<uint8_t> good[4];
};

inline bool ReadAll(const std::string& path, std::vector<uint8_t>* out) {
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  uint8_t buf[65536];
  size_t n;
  out->clear();
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out->insert(out->end(), buf, buf + n);
  fclose(f);
  return true;
}

inline void WriteAll(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) abort();
  if (size > 0 && fwrite(data, 1, size, f) != size) abort();
  if (fclose(f) != 0) abort();
}

// The good voice under a private root; set before the engine first reads TTSZNT_ROOT.
inline VoiceFiles& Voice() {
  static VoiceFiles v = [] {
    const std::string& root = kq::fuzz::WorkDir("ttsznt_fuzz");
    setenv("TTSZNT_ROOT", root.c_str(), 1);
    VoiceFiles files;
    files.folder = znt::synthetic::CardFolder(root);
    if (!znt::synthetic::WriteVoice(files.folder)) abort();
    for (int i = 0; i < 4; ++i) {
      if (!ReadAll(files.folder + kVoiceBase + kSuffix[i], &files.good[i])) abort();
    }
    return files;
  }();
  return v;
}

// Writes the input's file over the good one; returns the file's index for Restore.
inline int Place(const uint8_t* data, size_t size) {
  VoiceFiles& v = Voice();
  if (size == 0) return -1;
  const int which = data[0] % 4;
  WriteAll(v.folder + kVoiceBase + kSuffix[which], data + 1, size - 1);
  return which;
}

inline void Restore(int which) {
  if (which < 0) return;
  VoiceFiles& v = Voice();
  WriteAll(v.folder + kVoiceBase + kSuffix[which], v.good[which].data(), v.good[which].size());
}

}  // namespace voicefuzz
