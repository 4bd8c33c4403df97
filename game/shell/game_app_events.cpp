// Event pools, event system and system-event delivery of the application.
#include "GameAppEvents.h"

#include "CApp.h"
#include "CEvent.h"
#include "CRegistry.h"
#include "CRegistryAccelerateHandleQuery.h"

namespace {

// Pool sizes: events and messages per block; both pools may grow.
constexpr unsigned int kEventsPerBlock = 5;
constexpr unsigned int kMessagesPerBlock = 10;
// Event system accelerator: requested buckets and nodes per block.
constexpr unsigned int kEventSystemBuckets = 150;
constexpr unsigned int kEventSystemNodesPerBlock = 50;

}  // namespace

void CreateEventPools() {
  CEventPool* events = CEventPool::GetInstance();
  if (events == nullptr) events = new CEventPool();
  if (events != nullptr) events->Init(kEventsPerBlock, sizeof(CEvent), 1);
  CMessagePool* messages = CMessagePool::GetInstance();
  if (messages == nullptr) messages = new CMessagePool();
  if (messages != nullptr) messages->Init(kMessagesPerBlock, sizeof(CMessage), 1);
}

void DestroyEventPools() {
  delete CMessagePool::GetInstance();
  delete CEventPool::GetInstance();
}

CRegistry* CreateEventSystem() {
  CRegistry* events = new CRegistry();
  if (events == nullptr) return nullptr;
  CRegistryAccelerateHandleQuery* accelerator = new CRegistryAccelerateHandleQuery();
  if (accelerator == nullptr ||
      !accelerator->Init(kEventSystemBuckets, kEventSystemNodesPerBlock, 1)) {
    delete accelerator;
    delete events;
    return nullptr;
  }
  events->AttachAccelerator(accelerator);
  return events;
}

void DeliverSystemEvent(CApp* sender, unsigned int id, unsigned int param1, unsigned int param2) {
  CMessage* message = CMessage::Create(sender, id, 0, param1, param2);
  if (message == nullptr) return;  // no pool storage: the listeners miss this one
  // One-shot: delivered to the id's listeners, then back to its pool.
  message->Run();
}
