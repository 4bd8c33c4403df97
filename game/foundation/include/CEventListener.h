// A registration for events: callback, owner and registry handle. Owners
// embed or allocate it, set the owner, a handle (a factory handle, or the
// owner's name key with bit 31 set for single-instance owners) and the
// callback, then register it for event ids with a priority.
#ifndef VAYLO_CEVENTLISTENER_H
#define VAYLO_CEVENTLISTENER_H

#include "CClass.h"

class CEvent;
class CSystem;

class CEventListener : public CClass {
 public:
  static constexpr uint32_t kClassId = 0xA4303BB2;
  // Called with the event and the listener itself; nonzero marks the event handled.
  typedef unsigned char (*Callback)(CEvent& event, void* listener);

  CEventListener() : CClass(kClassId) {}
  // Unregisters from every id when it has a handle.
  ~CEventListener() override;

  // 1, or 0 without an event system (or with handle 0, or out of memory).
  int Register(unsigned int eventId, int priority);
  // The first id always, then each further one up to the first 0.
  int Register(unsigned int const* ids, int priority);
  int RegisterIdSpecfic(unsigned int eventId, int priority, CSystem& eventSystem);

  void Unregister(unsigned int const* ids);
  // Drops one registration of this listener for the id.
  void UnregisterIdSpecfic(unsigned int eventId, CSystem& eventSystem);
  // Drops every registration of this listener.
  void UnregisterAll();

  void* m_pOwner = nullptr;
  uint32_t m_handle = 0;  // 0: not registered
  Callback m_callback = nullptr;

 private:
  CEventListener(const CEventListener&) = delete;
  CEventListener& operator=(const CEventListener&) = delete;
};

// Whether a new per-id listener registry gets a handle accelerator, and its
// table size. Answers 0 (no accelerator) for every id.
int AccelerateEventSpecificListenerQuery(unsigned int eventId, int& bucketCount,
                                         int& nodesPerBlock);

#endif  // VAYLO_CEVENTLISTENER_H
