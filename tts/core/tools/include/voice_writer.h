// Writer of complete voice file sets (".qs", ".dt", ".am") from a small description, and of
// corrupted copies for the loader's error paths. Used by tests and the demo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CtrlParam;  // the engine's control parameters (arbiter.h)

namespace znt::voicewriter {

struct QuestionSpec {
  std::string name;
  std::vector<std::string> patterns;  // empty: the question never matches
};

// One node record as stored: the node's id is -(index in Tree::nodes). A leaf child holds a
// 1-based pdf number of its tree, an inner child the id (0, -1, -2 ...) of a later record.
struct NodeSpec {
  int question;
  int no;
  int yes;
  bool noLeaf;
  bool yesLeaf;
};

// A tree and its pdfs. Each pdf holds the values stored in the file: L means then L variance
// values (for the log F0 stream: mean and variance of each of the three windows, interleaved,
// then the voiced weight).
struct TreeSpec {
  int state;  // 2..6 (ignored by the loader for the duration stream)
  std::vector<NodeSpec> nodes;
  std::vector<std::vector<float>> pdfs;
};

enum class Encoding { kHalfFloat, kCodebook };

struct VoiceSpec {
  std::vector<QuestionSpec> questions;
  std::vector<TreeSpec> trees[4];  // streams 0-3
  std::vector<float> gv[3];        // streams 4-6: one pdf each (L means, L variances)
  Encoding encoding = Encoding::kHalfFloat;
  uint32_t formatWord = 0;  // 0: the plain word of the encoding
};

struct VoiceBytes {
  std::vector<uint8_t> qs, dt, am;
  size_t dtSection[4] = {};  // offsets of the section headers
  size_t amSection[7] = {};
  double medianF0Hz = 0;  // of the voiced log F0 pdfs' static means; 0 when none is voiced
};

// A small valid voice: four questions over the current phone, one duration tree, a tree for
// every parameter stream and state 2-6, deterministic pdf values.
VoiceSpec SampleVoice(Encoding encoding);

VoiceBytes BuildVoice(const VoiceSpec& spec);

enum class Corruption {
  kDtMarker,        // first ".dt" block without its marker: 211
  kSpectrumLength,  // spectrum ".am" section with vector length 74: 402 / 602
  kGvKind,          // codebook GV spectrum section with a non-zero kind: 612
  kFormatWord,      // unknown format word on the first ".dt" section: 181
};
void Corrupt(VoiceBytes& voice, Corruption c);

// Writes base + ".qs", ".dt", ".am"; false when a file cannot be written.
bool WriteVoiceFiles(const VoiceBytes& voice, const std::string& base);

// Writes base + ".cfg" with the engine's current control parameters and windows under the given
// language code (uses the engine core, which the caller links).
bool WriteControlFile(const std::string& base, uint32_t language);

// The pitch steps of a voice whose median F0 is `medianF0Hz`: the pitch setting moves the pitch
// period by samples, so the steps are fractions of the median period that put pitch 200 half an
// octave above the median and pitch 50 half an octave below it (the steps of the converted
// voices too). Nothing changes for a voice without voiced pdfs.
void SetPitchSteps(CtrlParam* ctrl, double medianF0Hz);

// Makes `folder` (and its parents), then writes `folder`/`name` + ".qs", ".dt", ".am" and a ".cfg"
// with the engine's default control parameters, the voice's pitch steps and speaking-rate steps
// that keep each faster rate faster under `language`.
// False when a file cannot be written.
bool WriteVoiceSet(const std::string& folder, const std::string& name, const VoiceBytes& voice,
                   uint32_t language);

}  // namespace znt::voicewriter
