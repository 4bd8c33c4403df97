// Voice prompt tables: maneuver phrases by prompt code and common phrases, GBK texts.
#pragma once

#include "kq/export.h"

#define GUIDE_SOUND_COUNT 100  // maneuver phrases, indexed by prompt code 0-99
#define GUIDE_COMMON_COUNT 34  // common phrases

extern "C" {
KQ_EXPORT extern const char* g_strSound[GUIDE_SOUND_COUNT];  // simplified (and traditional) Chinese
KQ_EXPORT extern const char* g_strESound[GUIDE_SOUND_COUNT];    // English
KQ_EXPORT extern const char* g_strCommon[GUIDE_COMMON_COUNT];   // simplified Chinese
KQ_EXPORT extern const char* g_strTCommon[GUIDE_COMMON_COUNT];  // traditional Chinese
KQ_EXPORT extern const char* g_strECommon[GUIDE_COMMON_COUNT];  // English
}

// Fills the five tables; called by GUIDE_VarInit. Entries without a text point to one empty text.
void GuidePrompt_InitTables();
