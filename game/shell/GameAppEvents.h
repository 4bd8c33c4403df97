// The application's side of the event system: the event and message pools,
// the event registry, and the wrapping of a system event into a message that
// is delivered at once to the listeners of its id.
#ifndef VAYLO_GAMEAPPEVENTS_H
#define VAYLO_GAMEAPPEVENTS_H

class CApp;
class CRegistry;

void CreateEventPools();
void DestroyEventPools();
// The event system: a registry with a handle accelerator; null without memory.
CRegistry* CreateEventSystem();
void DeliverSystemEvent(CApp* sender, unsigned int id, unsigned int param1, unsigned int param2);

#endif  // VAYLO_GAMEAPPEVENTS_H
