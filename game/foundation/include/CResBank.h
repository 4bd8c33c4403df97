// A resource bank: a key set of the pack listing the resources of one phase of
// the game, loaded through the resource manager a few at a time (up to about
// 100 ms per frame) so a loading screen can show the progress.
#ifndef VAYLO_CRESBANK_H
#define VAYLO_CRESBANK_H

#include <stdint.h>

class CKeysetResource;

class CResBank {
 public:
  enum State : int32_t { kIdle = 0, kLoading = 1, kFailed = 2, kDone = 3 };

  CResBank() = default;
  virtual ~CResBank();

  // Releases the bank held, then takes the key set of bankId: loading, or
  // failed when it cannot be made. A key set without keys is done at once.
  void Create(uint32_t bankId);
  // Creates keys until the bank is done or failed or 100 ms have passed.
  void HandleUpdate(int ms);
  // Gives back every key taken and the bank; all fields 0.
  void Release();

  int32_t GetState() const { return m_state; }
  int32_t GetIdx() const { return m_index; }
  int32_t GetCount() const { return m_count; }
  // index x 100 / count while loading, else 100.
  int GetProgressPercent() const;

  uint32_t m_bankId = 0;
  CKeysetResource* m_pKeyset = nullptr;
  int32_t m_index = 0;
  int32_t m_count = 0;
  int32_t m_state = kIdle;
  uint8_t m_lastKeyFailed = 0;  // the key at index - 1 was not created

 private:
  CResBank(const CResBank&) = delete;
  CResBank& operator=(const CResBank&) = delete;
};

#endif  // VAYLO_CRESBANK_H
