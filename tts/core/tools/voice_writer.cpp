// Voice file writer: the byte layouts of voice_format.h, written field by field.
#include "voice_writer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "arbiter.h"
#include "voice_format.h"
#include "znt_runtime.h"

namespace znt::voicewriter {

namespace v = znt::voice;

namespace {

// Keeps the low 8 bits of x and drops the rest silently. The wider writers all end here, low byte
// first, so the files are little-endian whatever the host's byte order.
void PutU8(std::vector<uint8_t>& b, uint32_t x) { b.push_back(static_cast<uint8_t>(x)); }
void PutU16(std::vector<uint8_t>& b, uint32_t x) {
  PutU8(b, x & 0xFF);
  PutU8(b, (x >> 8) & 0xFF);
}
void PutU32(std::vector<uint8_t>& b, uint32_t x) {
  PutU16(b, x & 0xFFFF);
  PutU16(b, x >> 16);
}
void PutF32(std::vector<uint8_t>& b, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  PutU32(b, bits);
}
void PutF64(std::vector<uint8_t>& b, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  PutU32(b, static_cast<uint32_t>(bits));
  PutU32(b, static_cast<uint32_t>(bits >> 32));
}
// Overwrites four bytes in place, low byte first as PutU32 does; at + 4 must not pass the end of
// b.
void SetU32(std::vector<uint8_t>& b, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

// Nine bytes: format word, a zero byte, size word. BuildVoice notes the section's offset just
// before calling this, so a body starts one header after that offset.
void PutHeader(std::vector<uint8_t>& b, uint32_t format, uint32_t size) {
  PutU32(b, format);
  PutU8(b, 0);
  PutU32(b, size);
}

// Lays out the counts, an offset table, then the strings: all question names first, then all
// patterns. It also appends to patternNumbers the numbers that BuildDtBody writes, so it must run
// first and be given an empty vector.
std::vector<uint8_t> BuildQs(const VoiceSpec& spec, std::vector<std::vector<int>>& patternNumbers) {
  std::vector<std::string> strings;
  for (const QuestionSpec& q : spec.questions) strings.push_back(q.name);
  // Patterns are numbered across all questions. In SampleVoice the questions hold 3, 1, 1 and 0
  // patterns, which gives {0, 1, 2}, {3}, {4} and {}.
  int next = 0;
  for (const QuestionSpec& q : spec.questions) {
    std::vector<int> numbers;
    for (const std::string& p : q.patterns) {
      strings.push_back(p);
      numbers.push_back(next++);
    }
    patternNumbers.push_back(numbers);
  }
  std::vector<uint8_t> head, text;
  PutU16(head, static_cast<uint32_t>(spec.questions.size()));
  PutU16(head, static_cast<uint32_t>(next));
  // The two-byte offsets come first, so text starts after them. SampleVoice has 4 names and 5
  // patterns: the first offset is 18, and "C-Vowel" with its terminator takes 8 bytes, so the
  // second is 26. Offsets are 16 bits wide, which limits table and text together to 64 KB.
  size_t textStart = strings.size() * 2;  // offsets count from byte 4
  for (const std::string& s : strings) {
    PutU16(head, static_cast<uint32_t>(textStart + text.size()));
    text.insert(text.end(), s.begin(), s.end());
    text.push_back(0);
  }
  head.insert(head.end(), text.begin(), text.end());
  // Masking comes last because it covers the whole buffer, counts and offsets included; nothing
  // may be appended or patched after it.
  XOR_MASK(head.data(), static_cast<int>(head.size()));
  return head;
}

// The stored length counts the kind word and the payload, hence the + 4, but neither the marker
// nor the length word itself.
void PutBlock(std::vector<uint8_t>& body, uint32_t kind, const std::vector<uint8_t>& payload) {
  PutU32(body, v::kBlockMarker);
  PutU32(body, static_cast<uint32_t>(payload.size() + 4));
  PutU32(body, kind);
  body.insert(body.end(), payload.begin(), payload.end());
}

// Writes one question block, then one block per tree of the stream. The question block is repeated
// in each stream's body, and its pattern numbers must be those BuildQs gave out.
std::vector<uint8_t> BuildDtBody(const VoiceSpec& spec, int stream,
                                 const std::vector<std::vector<int>>& patternNumbers) {
  std::vector<uint8_t> body, q;
  PutU32(q, v::kQuestionsStart);
  size_t total = 0;
  for (const auto& n : patternNumbers) total += n.size();
  PutU16(q, static_cast<uint32_t>(spec.questions.size()));
  PutU16(q, static_cast<uint32_t>(total));
  for (size_t i = 0; i < spec.questions.size(); ++i) {
    PutU16(q, static_cast<uint32_t>(i));
    PutU16(q, static_cast<uint32_t>(patternNumbers[i].size()));
    for (int n : patternNumbers[i]) PutU16(q, static_cast<uint32_t>(n));
  }
  PutU32(q, v::kQuestionsEnd);
  PutBlock(body, v::kKindQuestions, q);
  for (const TreeSpec& t : spec.trees[stream]) {
    std::vector<uint8_t> p;
    PutU32(p, v::kTreeStart);
    PutU8(p, static_cast<uint32_t>(t.state));
    PutU16(p, static_cast<uint32_t>(t.nodes.size()));
    for (size_t i = 0; i < t.nodes.size(); ++i) {
      const NodeSpec& n = t.nodes[i];
      // A node's id is its negated index in 16 bits: node 0 is 0, node 1 is 0xFFFF, node 2 is
      // 0xFFFE. Inner children are named in the same way, so the order of t.nodes must match the
      // links.
      PutU16(p, static_cast<uint32_t>(-static_cast<int>(i)) & 0xFFFF);
      PutU16(p, static_cast<uint32_t>(n.question));
      PutU16(p, static_cast<uint32_t>(n.no) & 0xFFFF);
      PutU16(p, static_cast<uint32_t>(n.yes) & 0xFFFF);
      // The flags tell how to read the two links: a leaf link is a pdf number counted from 1, any
      // other is a negated node index.
      PutU8(p, (n.yesLeaf ? v::kYesIsLeaf : 0) | (n.noLeaf ? v::kNoIsLeaf : 0));
    }
    PutU32(p, v::kTreeEnd);
    PutBlock(body, v::kKindTree, p);
  }
  return body;
}

// All pdfs of a stream, in tree order.
std::vector<std::vector<float>> StreamPdfs(const VoiceSpec& spec, int stream,
                                           std::vector<int>& counts) {
  std::vector<std::vector<float>> pdfs;
  // Streams past the trees have a single global vector and report one count, so the callers can
  // treat them as one tree with one pdf.
  if (stream >= v::kTreeStreams) {
    pdfs.push_back(spec.gv[stream - v::kTreeStreams]);
    counts.push_back(1);
    return pdfs;
  }
  for (const TreeSpec& t : spec.trees[stream]) {
    counts.push_back(static_cast<int>(t.pdfs.size()));
    pdfs.insert(pdfs.end(), t.pdfs.begin(), t.pdfs.end());
  }
  return pdfs;
}

uint32_t FloatBits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

// Packs each value into 16 bits as exponent index, sign and leading mantissa bits. A first pass
// collects the exponents in use, a second encodes against that table, which is stored ahead of the
// words.
std::vector<uint8_t> BuildHalfFloatBody(int stream, const std::vector<std::vector<float>>& pdfs,
                                        const std::vector<int>& counts) {
  // The set leaves the exponents distinct and ascending, which the lower_bound search below
  // depends on.
  std::set<uint32_t> exps;
  for (const auto& p : pdfs)
    for (float f : p) exps.insert((FloatBits(f) >> 23) & 0xFF);
  std::vector<uint32_t> list(exps.begin(), exps.end());
  if (list.size() > 255) list.resize(255);  // unreachable for sane values
  WordToFloatInfo info{};
  info.nExponents = static_cast<uint8_t>(list.size());
  // nExponents has to be set before this call, and nIndexBits read after it. A wider index leaves
  // fewer mantissa bits.
  Set_WordToFloatInfo(&info);
  const int k = info.nIndexBits;
  std::vector<uint8_t> b;
  PutU32(b, static_cast<uint32_t>(v::kVectorLength[stream]));
  for (int c : counts) PutU32(b, static_cast<uint32_t>(c));
  PutU8(b, static_cast<uint32_t>(list.size()));
  for (uint32_t e : list) PutU8(b, e);
  const int words = v::HalfFloatWords(stream);
  for (const auto& p : pdfs) {
    for (int i = 0; i < words; ++i) {
      uint32_t bits = FloatBits(i < static_cast<int>(p.size()) ? p[i] : 0.0f);
      uint32_t e = (bits >> 23) & 0xFF;
      uint32_t index =
          static_cast<uint32_t>(std::lower_bound(list.begin(), list.end(), e) - list.begin());
      // With k = 3 the index fills bits 13 to 15, the sign is bit 12 and 12 mantissa bits remain.
      // The value 1.5 at index 5 gives 0xA000 | 0x0800 = 0xA800. Lower mantissa bits are cut off,
      // not rounded. With k = 0 no index is stored and the sign moves to bit 15.
      uint32_t word = (k ? index << (16 - k) : 0) | ((bits >> 31) << (15 - k)) |
                      ((bits & 0x7FFFFF) >> (23 - (15 - k)));
      PutU16(b, word & 0xFFFF);
    }
  }
  return b;
}

// Codebook row of up to 256 values and the index of each input value (nearest entry).
struct Row {
  std::vector<float> values;
  // Strict comparison makes the lower index win a tie. The row must not be empty, which MakeRow
  // ensures, and its limit of 256 entries lets the result fit a byte.
  uint8_t Index(float x) const {
    size_t best = 0;
    for (size_t i = 1; i < values.size(); ++i)
      if (std::fabs(values[i] - x) < std::fabs(values[best] - x)) best = i;
    return static_cast<uint8_t>(best);
  }
};

Row MakeRow(std::vector<float> xs) {
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  Row r;
  // Up to 256 distinct values are kept as they are, so Index finds them exactly.
  if (xs.size() <= 256) {
    r.values = xs;
  } else {
    // Picks evenly spaced ranks, both ends included: with 511 distinct values, i * 510 / 255 takes
    // every second one. Values in between are later mapped to their nearest neighbour.
    for (int i = 0; i < 256; ++i) r.values.push_back(xs[i * (xs.size() - 1) / 255]);
  }
  if (r.values.empty()) r.values.push_back(0.0f);
  return r;
}

// After a common head the body takes one of three layouts: linear steps for the global vectors,
// regrouped rows plus a weight for the kMsdStream stream, and one row per column for the others.
std::vector<uint8_t> BuildCodebookBody(int stream, const std::vector<std::vector<float>>& pdfs,
                                       const std::vector<int>& counts) {
  const int L = v::kVectorLength[stream];
  std::vector<uint8_t> b;
  PutU32(b, static_cast<uint32_t>(L));
  for (int c : counts) PutU32(b, static_cast<uint32_t>(c));
  PutU32(b, v::kCodebookSize);
  PutU8(b, stream < v::kTreeStreams ? 1 : 0);
  // Gathers one position across all pdfs; a pdf too short to have it counts as 0.
  auto column = [&pdfs](int i) {
    std::vector<float> xs;
    for (const auto& p : pdfs) xs.push_back(i < static_cast<int>(p.size()) ? p[i] : 0.0f);
    return xs;
  };
  // Pads with zeros to kCodebookSize, so all rows take the same space and can be found by
  // position.
  auto putRow = [&b](const Row& r) {
    for (int i = 0; i < v::kCodebookSize; ++i)
      PutF32(b, i < static_cast<int>(r.values.size()) ? r.values[i] : 0.0f);
  };
  if (stream >= v::kTreeStreams) {
    // Linear steps: min[d] + step[d] x index, all mins then all steps.
    std::vector<double> mins, steps;
    for (int d = 0; d < 2 * L; ++d) {
      std::vector<float> xs = column(d);
      double lo = *std::min_element(xs.begin(), xs.end());
      double hi = *std::max_element(xs.begin(), xs.end());
      mins.push_back(lo);
      // Equal values give step 0, which also guards the division below. StreamPdfs returns one
      // vector for these streams, so min carries the value itself and the index is 0.
      steps.push_back(hi > lo ? (hi - lo) / 255.0 : 0.0);
    }
    for (double m : mins) PutF64(b, m);
    for (double s : steps) PutF64(b, s);
    for (const auto& p : pdfs)
      for (int d = 0; d < 2 * L; ++d)
        PutU8(b,
              steps[d] > 0 ? static_cast<uint32_t>(std::lround((p[d] - mins[d]) / steps[d])) : 0);
    return b;
  }
  if (stream == v::kMsdStream) {
    // Rows 0-2 means, 3-5 variances of the three windows; voiced weight as min + step x byte 0.
    std::vector<Row> rows;
    // A pdf here alternates mean and variance, with the weight at position 6. Even positions fill
    // rows 0 to 2 and odd ones rows 3 to 5.
    for (int j = 0; j < 3; ++j) rows.push_back(MakeRow(column(2 * j)));
    for (int j = 0; j < 3; ++j) rows.push_back(MakeRow(column(2 * j + 1)));
    for (const Row& r : rows) putRow(r);
    const double minW = 0.0, stepW = 1.0 / 255.0;
    PutF64(b, minW);
    PutF64(b, stepW);
    for (const auto& p : pdfs) {
      // Clamping keeps the result within a byte. A weight of 0.75 gives 191.25, stored as 191,
      // which reads back as about 0.749.
      PutU8(b, static_cast<uint32_t>(std::lround(std::clamp(p[6], 0.0f, 1.0f) / stepW)));
      for (int j = 0; j < 3; ++j) PutU8(b, rows[j].Index(p[2 * j]));
      for (int j = 0; j < 3; ++j) PutU8(b, rows[3 + j].Index(p[2 * j + 1]));
    }
    return b;
  }
  std::vector<Row> rows;
  // Rows follow the pdf's own order, the first L positions and then the second L. Each pdf must
  // hold all 2 * L values, as the index loop reads them directly.
  for (int r = 0; r < 2 * L; ++r) rows.push_back(MakeRow(column(r)));
  for (const Row& r : rows) putRow(r);
  for (const auto& p : pdfs)
    for (int r = 0; r < 2 * L; ++r) PutU8(b, rows[r].Index(p[r]));
  return b;
}

uint32_t FormatWord(const VoiceSpec& spec) {
  // A nonzero formatWord replaces the word in the headers alone; BuildVoice still chooses the body
  // layout by encoding.
  if (spec.formatWord) return spec.formatWord;
  return spec.encoding == Encoding::kHalfFloat ? v::kFormatHalf : v::kFormatCodebook;
}

std::vector<float> PdfValues(int stream, int tree, int pdf) {
  const int L = v::kVectorLength[stream];
  std::vector<float> p;
  if (stream == v::kMsdStream) {
    for (int j = 0; j < 3; ++j) {
      p.push_back(4.5f + 0.25f * pdf + 0.125f * j + 0.0625f * tree);  // mean
      p.push_back(2.0f + j);                                          // precision / variance
    }
    p.push_back(pdf == 0 ? 0.75f : 0.25f);  // voiced weight
    return p;
  }
  for (int j = 0; j < L; ++j) {
    p.push_back(stream == 0 ? 3.0f + pdf + 0.5f * j + 0.25f * tree
                            : 0.5f * (pdf + 1) - 0.125f * (j % 8) + 0.0625f * tree);
  }
  for (int j = 0; j < L; ++j) p.push_back(stream == 0 ? 1.5f + 0.25f * j : 4.0f + 0.5f * (j % 4));
  return p;
}

}  // namespace

VoiceSpec SampleVoice(Encoding encoding) {
  VoiceSpec s;
  s.encoding = encoding;
  s.questions = {
      {"C-Vowel", {"*-a+*", "*-i+*", "*-u+*"}},
      {"C-Pause", {"*-pau+*"}},
      {"R-Pause", {"*+pau=*"}},
      {"Never", {}},
  };
  // Root: vowel? yes -> pdf 1; no -> node -1: pause? yes -> pdf 2; no -> pdf 3.
  const std::vector<NodeSpec> threeLeaves = {{0, -1, 1, false, true}, {1, 3, 2, true, true}};
  for (int stream = 0; stream < v::kTreeStreams; ++stream) {
    // Stream 0 gets a single tree, marked state 2; the other tree streams get one per state.
    int first = stream == 0 ? 2 : v::kFirstState;
    int last = stream == 0 ? 2 : v::kLastState;
    for (int state = first; state <= last; ++state) {
      TreeSpec t;
      t.state = state;
      t.nodes = threeLeaves;
      int tree = static_cast<int>(s.trees[stream].size());
      for (int pdf = 0; pdf < 3; ++pdf) t.pdfs.push_back(PdfValues(stream, tree, pdf));
      s.trees[stream].push_back(t);
    }
  }
  for (int g = 0; g < 3; ++g) {
    const int L = v::kVectorLength[v::kTreeStreams + g];
    for (int j = 0; j < L; ++j) s.gv[g].push_back(0.25f * (j + 1));
    for (int j = 0; j < L; ++j) s.gv[g].push_back(2.0f);
  }
  return s;
}

VoiceBytes BuildVoice(const VoiceSpec& spec) {
  VoiceBytes out;
  std::vector<double> voiced;
  // Collects the static means of leaves with weight above 0.5; they are natural logs, so exp turns
  // them into Hz.
  for (const TreeSpec& t : spec.trees[v::kMsdStream])
    for (const std::vector<float>& pdf : t.pdfs)
      if (pdf.size() == 7 && pdf[6] > 0.5f) voiced.push_back(std::exp(double(pdf[0])));
  if (!voiced.empty()) {
    // For an even count this takes the upper of the two middle values. BuildVoiceSpec's voice has
    // 8 voiced phones in 5 states; entry 20 of the 40 falls in the middle state, at 120 Hz.
    std::nth_element(voiced.begin(), voiced.begin() + long(voiced.size() / 2), voiced.end());
    out.medianF0Hz = voiced[voiced.size() / 2];
  }
  std::vector<std::vector<int>> patternNumbers;
  out.qs = BuildQs(spec, patternNumbers);
  const uint32_t format = FormatWord(spec);
  for (int stream = 0; stream < v::kTreeStreams; ++stream) {
    std::vector<uint8_t> body = BuildDtBody(spec, stream, patternNumbers);
    out.dtSection[stream] = out.dt.size();
    PutHeader(out.dt, format, static_cast<uint32_t>(body.size()));
    out.dt.insert(out.dt.end(), body.begin(), body.end());
  }
  for (int stream = 0; stream < v::kStreams; ++stream) {
    std::vector<int> counts;
    std::vector<std::vector<float>> pdfs = StreamPdfs(spec, stream, counts);
    const int64_t trees = static_cast<int64_t>(counts.size());
    const int64_t total = static_cast<int64_t>(pdfs.size());
    std::vector<uint8_t> body;
    uint32_t size;
    if (spec.encoding == Encoding::kHalfFloat) {
      body = BuildHalfFloatBody(stream, pdfs, counts);
      // This size differs from the body's byte count: each word counts as four bytes, and the
      // exponent table is left out. Five trees with 15 pdfs of 7 words give 24 + 420 = 444.
      size = static_cast<uint32_t>(4 * (trees + 1) + total * 4 * v::HalfFloatWords(stream));
    } else {
      body = BuildCodebookBody(stream, pdfs, counts);
      size = static_cast<uint32_t>(body.size());
    }
    out.amSection[stream] = out.am.size();
    PutHeader(out.am, format, size);
    out.am.insert(out.am.end(), body.begin(), body.end());
  }
  return out;
}

// Changes one field in place and leaves all lengths alone, using the section offsets BuildVoice
// recorded.
void Corrupt(VoiceBytes& voice, Corruption c) {
  const size_t header = v::kSectionHeaderBytes;
  switch (c) {
    case Corruption::kDtMarker:
      SetU32(voice.dt, voice.dtSection[0] + header, 0x00000000);
      break;
    case Corruption::kSpectrumLength:
      SetU32(voice.am, voice.amSection[1] + header, 74);
      break;
    // The offset fits the codebook layout, where BuildCodebookBody writes 0 here for a global
    // vector.
    case Corruption::kGvKind: {
      // Kind byte after L, the single count and the codebook size word.
      voice.am[voice.amSection[4] + header + 4 + 4 + 4] = 1;
      break;
    }
    case Corruption::kFormatWord:
      SetU32(voice.dt, voice.dtSection[0], 0x12345678);
      break;
  }
}

// Stops at the first failure; files written before it stay on disk.
bool WriteVoiceFiles(const VoiceBytes& voice, const std::string& base) {
  const std::pair<const char*, const std::vector<uint8_t>*> files[] = {
      {".qs", &voice.qs}, {".dt", &voice.dt}, {".am", &voice.am}};
  for (const auto& [ext, bytes] : files) {
    FILE* fp = std::fopen((base + ext).c_str(), "wb");
    if (!fp) return false;
    bool ok = std::fwrite(bytes->data(), 1, bytes->size(), fp) == bytes->size();
    // Buffered data may fail to reach the disk until fclose, so its result counts too. Calling it
    // on the left of && closes the file even after a short write.
    ok = std::fclose(fp) == 0 && ok;
    if (!ok) return false;
  }
  return true;
}

// The save call takes just a path, so the language travels through the shared arbiter and is put
// back afterwards. Nothing else may use the arbiter meanwhile.
bool WriteControlFile(const std::string& base, uint32_t language) {
  Arbiter* arbiter = ARBITER_Get();
  const uint32_t saved = arbiter->eLanguage;
  arbiter->eLanguage = language;
  const int ok = ARBITER_SaveCtrlParam((base + ".cfg").c_str());
  arbiter->eLanguage = saved;
  return ok == 1;
}

void SetPitchSteps(CtrlParam* ctrl, double medianF0Hz) {
  // Written as a negation so that NaN is turned away along with zero and negative values; the
  // steps then stay as they were.
  if (!(medianF0Hz > 0)) return;
  const double period = ctrl->nSamplingRate / medianF0Hz;
  // At 16000 samples per second and 120 Hz the period is 133.3 samples, so the step up is about
  // -19.5 and the step down about 22.1. The full range is half an octave either way.
  ctrl->fPeriodStepUp = float(-(1.0 - std::pow(2.0, -0.5)) / 2.0 * period);  // x 2 at pitch 200
  ctrl->fPeriodStepDown = float((std::pow(2.0, 0.5) - 1.0) / 2.5 * period);  // x 2.5 at pitch 50
}

bool WriteVoiceSet(const std::string& folder, const std::string& name, const VoiceBytes& voice,
                   uint32_t language) {
  for (size_t at = 1; at <= folder.size(); ++at) {
    // Makes each parent in turn. Results are ignored because existing folders report an error; a
    // folder that could not be made shows up when the files are opened.
    if (at == folder.size() || folder[at] == '/') ::mkdir(folder.substr(0, at).c_str(), 0755);
  }
  const std::string base = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + name;
  // Returning here needs no clean-up, as the engine's parameters have not been touched yet.
  if (!WriteVoiceFiles(voice, base)) return false;
  // The control file carries the defaults, the voice's pitch steps and the rate steps, whatever
  // the engine holds now.
  CtrlParam* ctrl = ARBITER_GetCtrlParam();
  const CtrlParam saved = *ctrl;
  ARBITER_DefaultCtrlParam(ctrl);
  // Must follow the defaults, which supply the sampling rate it reads and would otherwise
  // overwrite its steps.
  SetPitchSteps(ctrl, voice.medianF0Hz);
  // The speaking-rate steps of the converted and trained voices (htsvoice_convert.py, BASE_SPEED):
  // rate 200 at about half the durations of rate 100, rate 50 at about 1.7 times, each faster
  // rate faster. The speed factor itself and the first and last phones' durations keep the
  // defaults, which the exact figures of the tests that drive the engine without the plug-in are
  // worked out from.
  ctrl->fBaseSpeed = 0.9f;
  ctrl->fSlowStep = 0.022f;
  ctrl->fFastStep = 0.004f;
  // The result is held so that the saved parameters go back whether or not the write worked.
  const bool ok = WriteControlFile(base, language);
  *ctrl = saved;
  return ok;
}

}  // namespace znt::voicewriter
