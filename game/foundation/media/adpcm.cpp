// IMA ADPCM with this system's difference formula: (step >> 3) plus
// (step × magnitude) >> 2, instead of the usual bit-by-bit sum.
#include <string.h>

#include "CMedia.h"

namespace {

// Indexed by the whole 4-bit code. Magnitudes 0 to 3 lower the step index by one, 4 to 7 raise it
// by 2 to 8. The second half repeats the first because the sign bit does not affect the step size.
const int kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

const int kStepsizeTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

int ClampIndex(int index) { return index < 0 ? 0 : (index > 88 ? 88 : index); }
int ClampSample(int value) { return value < -32768 ? -32768 : (value > 32767 ? 32767 : value); }

// Between samples, step equals kStepsizeTable[index]. That is why the saved state needs only value
// and index.
struct Channel {
  int value;
  int index;
  int step;
};

void LoadState(const adpcm_state* state, Channel ch[2]) {
  for (int c = 0; c < 2; ++c) {
    ch[c].value = state->valprev[c];
    // The index comes from the caller's state, so it is clamped before it is used to read the
    // 89-entry table.
    ch[c].index = ClampIndex(state->index[c]);
    ch[c].step = kStepsizeTable[ch[c].index];
  }
}

void SaveState(adpcm_state* state, const Channel ch[2]) {
  for (int c = 0; c < 2; ++c) {
    // Neither cast loses anything: ClampSample keeps value within 16 bits and ClampIndex keeps
    // index within 0 to 88.
    state->valprev[c] = static_cast<int16_t>(ch[c].value);
    state->index[c] = static_cast<int8_t>(ch[c].index);
  }
}

// The difference uses the step from before this code; the new step takes effect with the next
// sample. From value 0, index 0 and step 7, nibble 5 gives 0 + (35 >> 2) = 8, so the value becomes
// 8, the index 4 and the step 11. Nibble 13 gives -8 instead.
int16_t DecodeNibble(Channel& ch, int nibble) {
  ch.index = ClampIndex(ch.index + kIndexTable[nibble]);
  int diff = (ch.step >> 3) + ((ch.step * (nibble & 7)) >> 2);
  ch.value = ClampSample((nibble & 8) ? ch.value - diff : ch.value + diff);
  ch.step = kStepsizeTable[ch.index];
  return static_cast<int16_t>(ch.value);
}

// Follows the value the decoder will rebuild, not the true input, so rounding errors do not pile
// up. From value 0 and step 7, sample 100 gives 400 / 7 = 57, cut to 7; the move is 49 >> 2 = 12,
// so the value becomes 12, the index 8 and the step 16. The arithmetic must stay in line with
// DecodeNibble.
int EncodeSample(Channel& ch, int sample) {
  int d = sample - ch.value;
  int magnitude = (d < 0 ? -d : d) * 4 / ch.step;
  if (magnitude > 7) magnitude = 7;
  int move = (ch.step >> 3) + ((magnitude * ch.step) >> 2);
  ch.value = ClampSample(d < 0 ? ch.value - move : ch.value + move);
  int code = magnitude + (d < 0 ? 8 : 0);
  ch.index = ClampIndex(ch.index + kIndexTable[code]);
  ch.step = kStepsizeTable[ch.index];
  return code;
}

}  // namespace

// Here count is in input bytes, and each byte yields two samples, high nibble first. In stereo the
// high nibble belongs to channel 0 and the low one to channel 1; in mono both continue channel 0.
void adpcm_decoder(const uint8_t* in, int16_t* out, int count, int channels, adpcm_state* state) {
  Channel ch[2];
  LoadState(state, ch);
  const int low = channels == 2 ? 1 : 0;
  for (int i = 0; i < count; ++i) {
    *out++ = DecodeNibble(ch[0], in[i] >> 4);
    *out++ = DecodeNibble(ch[low], in[i] & 0x0F);
  }
  SaveState(state, ch);
}

// Here count is in samples, not bytes as in the decoder. Stereo input is interleaved.
void adpcm_coder(const int16_t* in, uint8_t* out, int count, int channels, adpcm_state* state) {
  Channel ch[2];
  LoadState(state, ch);
  for (int i = 0; i < count; ++i) {
    int c = channels == 2 ? (i & 1) : 0;
    int code = EncodeSample(ch[c], in[i]);
    // An even sample overwrites the byte and an odd one completes it and moves on. With an odd
    // count the last byte keeps a zero low nibble.
    if ((i & 1) == 0)
      *out = static_cast<uint8_t>(code << 4);
    else
      *out++ |= static_cast<uint8_t>(code);
  }
  SaveState(state, ch);
}

// ---- CADPCMInputStream ----

void CADPCMInputStream::Close() {
  ADPCMClose();
  m_outFill = m_outPos = 0;
  m_pAdpcmSource = nullptr;
  m_sourceLength = m_sourceConsumed = 0;
  m_totalLength = m_delivered = 0;
  CInputStream::Close();
}

int CADPCMInputStream::Open(CInputStream* source, uint32_t length, int channels) {
  Close();
  m_pAdpcmSource = source;
  m_sourceLength = length;
  m_channels = channels == 2 ? 2 : 1;
  // Four PCM bytes a source byte; a longer source is cut so the total fits.
  if (m_sourceLength > 0x3FFFFFFFu) m_sourceLength = 0x3FFFFFFFu;
  // The largest length allowed, 0x3FFFFFFF, gives 0xFFFFFFFC, which still fits in 32 bits.
  m_totalLength = 4 * m_sourceLength;
  ADPCMOpen();
  return 1;
}

void CADPCMInputStream::ADPCMOpen() {
  // A zeroed state starts both channels at value 0 and index 0, which is step 7.
  memset(&m_state, 0, sizeof m_state);
  m_bOpen = 1;
  m_bError = 0;
}

void CADPCMInputStream::ADPCMReadChunk() {
  m_outFill = m_outPos = 0;
  if (!m_bOpen || m_pAdpcmSource == nullptr || m_sourceConsumed >= m_sourceLength) {
    m_bError = 1;
    return;
  }
  uint32_t n = m_sourceLength - m_sourceConsumed;
  if (n > sizeof m_in) n = sizeof m_in;
  m_pAdpcmSource->Read(m_in, n);
  m_bError = m_pAdpcmSource->m_bError;
  if (m_bError) return;
  // Counted only after the source has read without error.
  m_sourceConsumed += n;
  adpcm_decoder(m_in, m_out, static_cast<int>(n), m_channels, &m_state);
  // Each source byte gives two 16-bit samples, hence four bytes.
  m_outFill = 4 * n;
  // The decoded bytes stay readable after this, since ReadInternal and SkipInternal go by m_outPos
  // and m_outFill and do not test m_bOpen.
  if (m_sourceConsumed == m_sourceLength) ADPCMClose();
}

uint32_t CADPCMInputStream::AvailableInternal() {
  return m_bError ? 0 : m_totalLength - m_delivered;
}

void CADPCMInputStream::ReadInternal(void* buffer, uint32_t count) {
  if (buffer == nullptr || count == 0) return;
  // A request for more than is left is refused whole: with 10 bytes left, asking for 12 gives 12
  // zeros and sets the error.
  if (count > AvailableInternal()) {
    m_bError = 1;
    memset(buffer, 0, count);
    return;
  }
  uint8_t* dst = static_cast<uint8_t*>(buffer);
  const uint8_t* out = reinterpret_cast<const uint8_t*>(m_out);
  while (count > 0) {
    if (m_outPos >= m_outFill) {
      ADPCMReadChunk();
      if (m_bError || m_outFill == 0) {
        m_bError = 1;
        // Bytes copied from earlier chunks stay; only the remainder is zeroed.
        memset(dst, 0, count);
        return;
      }
    }
    uint32_t n = m_outFill - m_outPos;
    if (n > count) n = count;
    memcpy(dst, out + m_outPos, n);
    m_outPos += n;
    m_delivered += n;
    dst += n;
    count -= n;
  }
}

void CADPCMInputStream::SkipInternal(uint32_t count) {
  if (count == 0) return;
  if (count > AvailableInternal()) {
    m_bError = 1;
    return;
  }
  // Skipped audio is still decoded, because each sample builds on the value and step left by the
  // one before.
  while (count > 0) {
    if (m_outPos >= m_outFill) {
      ADPCMReadChunk();
      if (m_bError || m_outFill == 0) {
        m_bError = 1;
        return;
      }
    }
    uint32_t n = m_outFill - m_outPos;
    if (n > count) n = count;
    m_outPos += n;
    m_delivered += n;
    count -= n;
  }
}
