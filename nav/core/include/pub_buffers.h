// The two shared point buffers used as scratch space by clipping, projection and the map queries.
#pragma once
#include "nav_types.h"

constexpr int KQ_PT_BUF_SIZE = 20000;

extern MAPPOINT m_stOutpt[KQ_PT_BUF_SIZE];
extern MAPPOINT g_stPtBuf[KQ_PT_BUF_SIZE];
