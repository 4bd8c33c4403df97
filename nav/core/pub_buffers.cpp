/*
 * Holds two global point buffers that PUB_VarInit zeroes.
 */
#include "pub_buffers.h"

MAPPOINT m_stOutpt[KQ_PT_BUF_SIZE];
MAPPOINT g_stPtBuf[KQ_PT_BUF_SIZE];
