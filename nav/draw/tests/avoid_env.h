// The user's avoided roads as the layer tests set them (the test program's
// MIS_GetAllAvoidInfo answers with this list).
#pragma once

#include <vector>

#include "nav_modules.h"

namespace drawtest {
extern std::vector<AVOIDINFO> g_testAvoid;
}
