// The applet's queue of system events: 500 records allocated on first use,
// at most 499 queued (one slot stays free).
#include "CApplet.h"
#include "np_mem.h"

CSystemEventQueue::~CSystemEventQueue() { ReleaseMemory(); }

void CSystemEventQueue::Queue(unsigned int id, unsigned int param1, unsigned int param2) {
  SystemEvent event = {id, param1, param2};
  Queue(event);
}

void CSystemEventQueue::Queue(const SystemEvent& event) {
  if (m_capacity == 0) {
    m_items =
        static_cast<SystemEvent*>(np_malloc(kCapacity * static_cast<int>(sizeof(SystemEvent))));
    if (m_items == nullptr) return;  // dropped; the next record tries again
    m_capacity = kCapacity;
  }
  if (m_count >= m_capacity - 1) return;
  m_items[m_count] = event;
  ++m_count;
}

void CSystemEventQueue::GetEvent(SystemEvent& out, int index) const {
  out = SystemEvent{0, 0, 0};
  if (index >= 0 && index < m_count) out = m_items[index];
}

void CSystemEventQueue::ReleaseMemory() {
  np_free(m_items);
  m_items = nullptr;
  m_capacity = 0;
  m_count = 0;
}
