// Random numbers: the application's Mersenne Twister (MT19937) singleton, and
// a reproducible stream of samples read bit by bit from a shared seed.
#ifndef VAYLO_CRANDGEN_H
#define VAYLO_CRANDGEN_H

#include <stdint.h>

#include "CSingleton.h"

class CRandGen : public CSingleton {
 public:
  static constexpr uint32_t kClassId = 0x64780132;
  static constexpr int kStateWords = 624;
  static constexpr int kNeverSeeded = 625;

  // Enters the singleton table and seeds with the time in seconds.
  CRandGen();
  ~CRandGen() override {}

  void Seed(unsigned int seed);
  // The next MT19937 output (seeding with the time first when never seeded).
  unsigned int Generate();
  // Generate() mod n; 0 for n = 0.
  unsigned int GetRand(unsigned int n);
  // low + (Generate() mod (high - low + 1)) in unsigned 32-bit arithmetic;
  // the number is added unreduced when that span is the whole 32-bit range.
  int GetRandRange(int low, unsigned int high);

  int32_t m_index = kNeverSeeded;  // next state word to temper; 624: twist first
  uint32_t m_mag01[2] = {0, 0x9908B0DFu};
  uint32_t m_state[kStateWords] = {};

 private:
  void Twist();
};

// Samples of 1 to 16 bits read from a seed of at most 255 bytes taken as a
// ring of bits. Two parties with one seed and one bit position draw the same
// samples.
class CSyncRand {
 public:
  CSyncRand() {}
  virtual ~CSyncRand() { FreeSeed(); }

  // Copies the seed: 1, or 0 (no seed held) when length is 0, the copy
  // cannot be allocated or bitsPerSample lies outside 1..16.
  int SetSeed(unsigned char* seed, unsigned char length, unsigned char bitsPerSample);
  void SetBitPos(int position) { m_bitPos = static_cast<uint16_t>(position); }
  // The next sample; 0 without a seed.
  int GetNextSample();
  // A sample reduced without bias to 0..n-1; 0 for n outside 1..range.
  int GetValue(short n);
  void FreeSeed();

  uint16_t m_bitPos = 0;
  uint16_t m_totalBits = 0;
  uint16_t m_bitsPerSample = 0;
  int32_t m_range = 0;  // 2^bitsPerSample
  uint8_t* m_pSeed = nullptr;

 private:
  CSyncRand(const CSyncRand&) = delete;
  CSyncRand& operator=(const CSyncRand&) = delete;
};

#endif  // VAYLO_CRANDGEN_H
