// Mark bitmaps (china/3dpin32.dat) and junction pictures (china/cross.dat): zlib blocks that
// inflate to one BMP file each, numbered from 1.
#pragma once
#include <cstdint>
#include <cstdio>

#include "kq/export.h"

extern "C" {
// Mark n of the open mark file into the engine's 1208-byte buffer (valid until the next mark);
// 1 with size and data set, else 0 with data null. The file stays open.
KQ_EXPORT int Maptext_KqMarkBmp(FILE* fp, int16_t n, int32_t* size, unsigned char** data);
// Picture n into the engine's picture buffer (freed by the next read); 1 with size and data
// set, else 0. Takes the file and closes it on every path.
KQ_EXPORT int Maptext_KqCrossBmp(FILE* fp, int32_t n, int32_t* size, unsigned char** data);
// Mark n of the mark file opened at start-up; 0 when it is not open.
KQ_EXPORT int MAP_MarkBmp(int32_t n, int32_t* size, unsigned char** data);
// Junction picture n; 0 with error word 0x1020001 when the picture file cannot be opened.
KQ_EXPORT int MAP_CrossBmp(int32_t n, int32_t* size, unsigned char** data);
}

extern unsigned char* g_szCrossBuf;
