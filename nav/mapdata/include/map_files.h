// Files the map module keeps open from start-up to release, and the module's grid constants.
#pragma once
#include <cstdint>
#include <cstdio>

extern FILE* g_pIdx0;      // idx/mapidx0.dat, mesh index of level 0 (finest)
extern FILE* g_pIdx1;      // idx/mapidx1.dat
extern FILE* g_pIdx2;      // idx/mapidx2.dat (coarsest)
extern FILE* g_pbmpfp;     // china/3dpin32.dat, mark bitmaps (optional)
extern FILE* g_p3dIdx;     // idx/3didx.dat, 3D block grid index (optional)
extern FILE* g_p3dIdx1;    // idx/3didx1.dat, 3D block coverage index (optional)
extern FILE* g_p3Dfp;      // 3D block data, opened by the block cache
extern FILE* g_pMaplayfp;  // region mesh file, open only while one mesh is read

// Version of the 3D block data: 1, or 2 when byte 2 of the head of 3didx.dat is 2.
extern int32_t g_BlockVer;

// Mesh sizes in minutes of arc per level.
extern double g_dLonWid0, g_dLatWid0, g_dLonWid1, g_dLatWid1, g_dLonWid2, g_dLatWid2;
// Columns and rows of the level last parsed.
extern int16_t g_siMapRowLon, g_siMapColLat;
// Five inclusive area kind ranges in drawing order.
extern int32_t m_stAreaTypeOrder[10];
// Quarter bits of a level-0 mesh and class bits of the point builders.
extern uint32_t g_ulBit[7];

// Last-seen settings of the layer manager.
extern int32_t g_lLastSclLevel;
extern int16_t g_siLastMapDetail;
extern int16_t g_siPOIPriority;
extern int32_t g_lLastMode;
extern int32_t g_lLastMemMode;
extern int32_t g_lLay12Part;

// Re-entrancy words of the readers (plain integers: a nested call returns 0 at once).
extern int32_t m_MutexRead, m_MutexmapRead, m_MutexbindRead;

// Map root the layer manager reads region files under; null before MAP_MapInit.
extern char* g_pMapDir;

int Mapall_Init(const char* mapRoot);
