// A rectangle as {left, right, top, bottom}, for comparing in tests.
#pragma once

#include <vector>

#include "photoselect/er_selection.h"

inline std::vector<int> Rect(const qm_rect& r) { return {r.left, r.right, r.top, r.bottom}; }
