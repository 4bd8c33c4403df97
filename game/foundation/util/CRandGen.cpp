// The Mersenne Twister singleton and the seed-driven sample stream.
#include "CRandGen.h"

#include "CStdUtil_Android.h"

CRandGen::CRandGen() : CSingleton(kClassId) { Seed(CStdUtil_Android::GetTimeSeconds()); }

void CRandGen::Seed(unsigned int seed) {
  m_state[0] = seed;
  for (int i = 1; i < kStateWords; ++i)
    m_state[i] = 1812433253u * (m_state[i - 1] ^ (m_state[i - 1] >> 30)) + static_cast<uint32_t>(i);
  // Marks the state as used up, so the next Generate twists before it reads.
  m_index = kStateWords;
}

void CRandGen::Twist() {
  constexpr int kShift = 397;
  for (int i = 0; i < kStateWords; ++i) {
    const uint32_t y = (m_state[i] & 0x80000000u) | (m_state[(i + 1) % kStateWords] & 0x7FFFFFFFu);
    // The state is renewed in place, so later words mix in ones already renewed in this pass; the
    // ascending order is part of the sequence.
    m_state[i] = m_state[(i + kShift) % kStateWords] ^ (y >> 1) ^ m_mag01[y & 1];
  }
  m_index = 0;
}

unsigned int CRandGen::Generate() {
  if (m_index >= kStateWords) {
    if (m_index == kNeverSeeded) Seed(CStdUtil_Android::GetTimeSeconds());
    Twist();
  }
  // Tempering changes only the returned value; the state word stays as it is for the next Twist.
  uint32_t y = m_state[m_index++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

unsigned int CRandGen::GetRand(unsigned int n) { return n == 0 ? 0 : Generate() % n; }

int CRandGen::GetRandRange(int low, unsigned int high) {
  // Both ends are included, and unsigned wrapping handles a negative low: -2 to 3 gives a span of
  // 6. A span of 0 means all 2^32 values, and r is then used undivided.
  const uint32_t span = high - static_cast<uint32_t>(low) + 1u;
  const uint32_t r = Generate();
  return static_cast<int>(static_cast<uint32_t>(low) + (span != 0 ? r % span : r));
}

int CSyncRand::SetSeed(unsigned char* seed, unsigned char length, unsigned char bitsPerSample) {
  FreeSeed();
  if (bitsPerSample < 1 || bitsPerSample > 16 || seed == nullptr || length == 0) return 0;
  m_pSeed = static_cast<uint8_t*>(np_malloc(length));
  if (m_pSeed == nullptr) return 0;
  np_memcpy(m_pSeed, seed, length);
  m_totalBits = static_cast<uint16_t>(8 * length);
  m_bitsPerSample = bitsPerSample;
  m_range = 1 << bitsPerSample;
  m_bitPos = 0;
  return 1;
}

void CSyncRand::FreeSeed() {
  np_free(m_pSeed);
  m_pSeed = nullptr;
  m_totalBits = 0;
  m_bitPos = 0;
}

int CSyncRand::GetNextSample() {
  if (m_pSeed == nullptr || m_totalBits == 0) return 0;
  uint32_t pos = m_bitPos % m_totalBits;  // a position set past the ring wraps into it
  uint32_t wanted = m_bitsPerSample;
  uint32_t sample = 0;
  while (wanted > 0) {
    if (pos >= m_totalBits) pos = 0;
    const uint32_t offset = pos % 8;
    const uint32_t take = 8 - offset < wanted ? 8 - offset : wanted;
    // Bits come from the low end of each byte. With 6-bit samples and seed bytes A5 3C, the second
    // sample joins the top two bits of A5 (2) and the low four of 3C (12): 2 << 4 | 12 = 44.
    const uint32_t chunk = (static_cast<uint32_t>(m_pSeed[pos / 8]) >> offset) & ((1u << take) - 1);
    wanted -= take;
    sample |= chunk << wanted;  // the first chunk ends up most significant
    pos += take;
  }
  m_bitPos = static_cast<uint16_t>(pos);
  return static_cast<int>(sample & 0xFFFF);
}

int CSyncRand::GetValue(short n) {
  if (n < 1 || n > m_range) return 0;
  // The largest multiple of n within the range; samples from there up are redrawn, so each
  // remainder has equally many samples behind it. With a range of 16 and n = 3 the limit is 15,
  // and only 15 is redrawn.
  const int limit = n * (m_range / n);
  // The positions repeat after at most one turn of the ring, so a seed with
  // no sample below the limit is given up on after that many draws.
  const int draws = m_totalBits > 0 ? m_totalBits : 1;
  int sample = 0;
  for (int i = 0; i < draws; ++i) {
    sample = GetNextSample();
    if (sample < limit) break;
  }
  return sample % n;
}
