/*
 * Builds voice files on disk for tests. CfgBytes lays out a control file in memory, low byte
 * first, and WriteSampleVoice writes it beside the files made by the voice writer, giving up at
 * the first write that fails.
 */
#include "voice_fixture.h"

#include <string.h>

#include "kq/testing.h"
#include "voice_writer.h"

namespace znt::testing {

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
// memcpy takes the bit pattern without breaking aliasing rules; 1.0f goes out as 00 00 80 3F.
void PutF32(std::vector<uint8_t>& out, float f) {
  uint32_t bits;
  memcpy(&bits, &f, 4);
  PutU32(out, bits);
}

}  // namespace

std::vector<uint8_t> CfgBytes(uint32_t language, const CtrlParam& ctrl) {
  std::vector<uint8_t> out;
  PutU32(out, language);
  uint8_t body[ZNT_CTRL_PARAM_SIZE];
  ARBITER_EncodeCtrlParam(&ctrl, body);
  out.insert(out.end(), body, body + sizeof(body));
  const float win2[5] = {0, 1, -2, 1, 0}, win1[5] = {0, -0.5f, 0, 0.5f, 0},
              win0[5] = {0, 0, 1, 0, 0};
  for (int stream = 0; stream < 3; ++stream) {
    PutU32(out, 1);  // maximum width
    // Negative offsets go out in two's complement: -1 becomes four FF bytes.
    for (int32_t left : {0, -1, -1}) PutU32(out, uint32_t(left));
    for (int32_t right : {0, 1, 1}) PutU32(out, uint32_t(right));
    // The second-difference window goes first and the identity window last.
    for (float f : win2) PutF32(out, f);
    for (float f : win1) PutF32(out, f);
    for (float f : win0) PutF32(out, f);
  }
  return out;
}

bool WriteSampleVoice(const std::string& dir, const std::string& name, uint32_t language,
                      const CtrlParam& ctrl) {
  using namespace znt::voicewriter;
  const VoiceBytes voice = BuildVoice(SampleVoice(Encoding::kHalfFloat));
  return kq::testing::WriteFile(dir + name + ".cfg", CfgBytes(language, ctrl)) &&
         WriteVoiceFiles(voice, dir + name);
}

bool Touch(const std::string& path) { return kq::testing::WriteFile(path, std::string()); }

}  // namespace znt::testing
