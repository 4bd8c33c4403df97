// Voice prompt tables, filled once at start-up.
#include "guide_prompts.h"

#include <algorithm>
#include <iterator>

namespace {
#include "guide_prompt_texts.inc"
}  // namespace

extern "C" {
// Publishes the prompt texts as pointer arrays with C linkage, which hold null until
// GuidePrompt_InitTables has filled them.
const char* g_strSound[GUIDE_SOUND_COUNT];
const char* g_strESound[GUIDE_SOUND_COUNT];
const char* g_strCommon[GUIDE_COMMON_COUNT];
const char* g_strTCommon[GUIDE_COMMON_COUNT];
const char* g_strECommon[GUIDE_COMMON_COUNT];
}

void GuidePrompt_InitTables() {
  // std::copy does not check the target's size, so no source table may have more entries than its
  // array.
  std::copy(std::begin(kTableSound), std::end(kTableSound), g_strSound);
  std::copy(std::begin(kTableESound), std::end(kTableESound), g_strESound);
  std::copy(std::begin(kTableCommon), std::end(kTableCommon), g_strCommon);
  std::copy(std::begin(kTableTCommon), std::end(kTableTCommon), g_strTCommon);
  std::copy(std::begin(kTableECommon), std::end(kTableECommon), g_strECommon);
}
