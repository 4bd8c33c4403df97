// Event pools, event system and system-event delivery of the application.
#include "GameAppEvents.h"

#include "CRegistry.h"

void CreateEventPools() {}

void DestroyEventPools() {}

CRegistry* CreateEventSystem() { return new CRegistry(); }

void DeliverSystemEvent(CApp*, unsigned int, unsigned int, unsigned int) {}
