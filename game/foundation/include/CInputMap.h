// Input mapping: key events become action events. An input map is an
// executable registry in the frame executor's registry whose elements are key
// mappings; each mapping listens to key down and key up for one engine key and
// posts a message with its action id on press, on release and repeatedly
// while the key is held. The messages join the executor's registry and are
// delivered on its next pass, with p1 = the key and p2 = the up-time of posting.
#ifndef VAYLO_CINPUTMAP_H
#define VAYLO_CINPUTMAP_H

#include <stdint.h>

#include "CApplet.h"
#include "CRegistry.h"

class CEvent;
class CEventListener;

// The abstract mapping: runs on every executor update.
class CInputMapping : public CExecutable {
 public:
  static constexpr uint32_t kClassId = 0x0BF096F5;

  explicit CInputMapping(uint32_t classId = kClassId) : CExecutable(classId) {
    m_runsLeft = InfinitelyRunning;
  }
  ~CInputMapping() override {}

  uint32_t m_targetHandle = 0;  // target of the action messages; 0: every listener
};

class CKeyInputMapping : public CInputMapping {
 public:
  static constexpr uint32_t kClassId = 0x764A96E1;
  enum : uint8_t {
    kPostOnPress = 1,
    kPostWhileHeld = 2,
    kPostOnRelease = 4,
  };
  // Events that end a hold without a release action (0x75424363 is focus gained).
  static constexpr uint32_t kResetEventA = 0x6740942F;
  static constexpr uint32_t kResetEventB = 0x518E1A3B;

  CKeyInputMapping() : CInputMapping(kClassId) {}
  ~CKeyInputMapping() override { CKeyInputMapping::Destroy(); }

  // Adds a mapping to the input map under mapHandle in the executor's
  // registry: 1, or 0 without that map or memory. Equal mappings each post.
  static int Register(unsigned int mapHandle, unsigned int actionId, eKeyCode key,
                      unsigned char flags, int delay, int period, unsigned char continuous);
  // Deletes every key mapping of the map whose action (any for 0) and key
  // (any for 0) match, with its element.
  static void Unregister(unsigned int mapHandle, unsigned int actionId, eKeyCode key);
  static void UnregisterAll(unsigned int mapHandle) { Unregister(mapHandle, 0, kKeyNone); }

  // The repeat step, once per executor pass.
  void OnExecute() override;
  // Creates and registers the listener: 1, or 0 when it cannot be allocated.
  virtual int Init();
  virtual void Destroy();

  void ResetState();
  static unsigned char EventCB(CEvent& event, void* listener);
  int HandleEvent(unsigned int eventId, unsigned int p1, unsigned int p2);
  void PostAction();

  CEventListener* m_pListener = nullptr;  // owned
  eKeyCode m_key = kKeyNone;
  uint8_t m_flags = 0;
  uint32_t m_actionId = 0;           // 0 posts nothing
  int32_t m_repeatDelay = 0;         // ms held before the first repeat
  int32_t m_repeatPeriod = 0;        // ms between repeats
  uint8_t m_repeatContinuously = 1;  // 0: only the first repeat of a hold
  uint8_t m_held = 0;
  uint8_t m_clockStarted = 0;  // set by the first pass of a hold
  int32_t m_heldTime = 0;      // ms, from the executor's frame intervals
  int32_t m_repeatTime = 0;    // ms of held time past the delay paid out in repeats
};

class CInputMap : public CExecutableRegistry {
 public:
  static constexpr uint32_t kClassId = 0xF9720BB7;

  CInputMap() : CExecutableRegistry(kClassId) {}
  ~CInputMap() override { UnregisterAll(); }

  // Deletes every mapping with its element.
  void UnregisterAll();

  // The input map under handle in the running executor's registry, or null.
  static CInputMap* Find(unsigned int handle);
};

// An executable registry of mappings with one field of its own; nothing more.
class CInputSequenceMapping : public CExecutableRegistry {
 public:
  static constexpr uint32_t kClassId = 0x0F56A570;

  CInputSequenceMapping() : CExecutableRegistry(kClassId) {}
  ~CInputSequenceMapping() override {}

  uint32_t m_sequenceState = 0;
};

#endif  // VAYLO_CINPUTMAP_H
