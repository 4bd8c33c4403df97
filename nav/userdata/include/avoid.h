// The user's avoided roads (a ring of 20 slots persisted in "AvoidInfo.ai") and the temporary
// re-plan roads.
#pragma once
#include <cstdint>

#include "avoid_format.h"
#include "nav_modules.h"

struct AVOIDQUEUE {
  int32_t iFront;
  int32_t iRear;
  int32_t iCount;
  AVOIDINFO stItem[kAvoidMax];
};

int Avoid_InitAvoidInfo(void);
int Avoid_AddAvoidInfo(AVOIDINFO info);
int Avoid_ChgAvoidInfo(AVOIDINFO info);
int Avoid_DelAvoidInfo(AVOIDINFO info);
int Avoid_DelAllAvoidInfo(void);
int Avoid_GetAllAvoidInfo(AVOIDINFO** list, int32_t routeFlag);
int Avoid_AddReplanAvoid(AVOIDINFO info);
int Avoid_DelRePlanAvoid(void);
int Avoid_IsValid(AVOIDINFO info);
int Avoid_IsBetween(uint8_t value, uint8_t low, uint8_t high);
int Avoid_SaveAvoidInfo(void);
int Avoid_CheckOut(void);
int Avoid_UpdateFile(void);

int Queue_MakeEmpty(void);
int Queue_IsEmpty(void);
int Queue_IsFull(void);
int Queue_Succ(int32_t slot);
int Queue_Enter(AVOIDINFO info);
int Queue_Del(void);
int Queue_Update(AVOIDINFO info);

namespace kqnav::avoid {
// The ring as it stands (tests and the start-up of the track module).
const AVOIDQUEUE& Ring();
const AVOIDQUEUE& RePlan();
// Start-up resets: the two flags and the ring and output list.
void Reset();
}  // namespace kqnav::avoid
