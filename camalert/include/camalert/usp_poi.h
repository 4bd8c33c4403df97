// The user's own warning points: at most 200 records in memory, stored in
// "uspoi.pat" (count, then scrambled 140-byte records), with a warning test.
#pragma once

#include <limits.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "camalert/records.h"

extern USPPOI* g_pUspPoi;  // room for kUspMaxCount records, newest first
extern int g_iUspCount;
extern char g_szUspPath[PATH_MAX];  // directory, ends in a separator
extern FILE* g_fpUspPOI;            // open only during a read or write
extern int g_iUspLangType;          // 129 Chinese, 130 English
extern int g_iUspSpeedingFlag;      // 65 on, 66 off

int USP_Init(const char* path);
int USP_Release();
int USP_SetLangType(int value);
int USP_StorePOI(const USPPOI* poi, int save);
int USP_DeletePOI(const USPPOI* poi, int save);
int USP_GetData(int* count, USPPOI** records, int reload);
int USP_WriteAllData();
int USP_ReadAllData();
// Warning test for one fix; the sentence goes into text (textSize bytes,
// always terminated). Returns the slot warned of, or -1.
int USP_GetSoundPOI(int16_t course, uint16_t speed, int lon, int lat, int* count, USPPOI** records,
                    char* text, size_t textSize);
// "rb" opens uspoi.pat; "wb" creates the temporary file that replaces it
// (exclusively, mode 0600, never through a link).
int USP_OpenFile(const char* mode);
void USP_CloseFile();
int USP_IsPointOutAround(int plon, int plat, int lon, int lat, int r);
int USP_IsOutCondition(int lon, int lat, int16_t course, int plon, int plat, uint16_t angle);
int USP_Global_Dist(int lon1, int lat1, int lon2, int lat2);
void USP_Encrypt_Code(uint8_t* buf, int len, int direction);

namespace camalert {
// Test hook: the n-th allocation of the store's record array from now fails
// (n = 0: the next one); -1 never.
void SetUspAllocFailure(int n);
}  // namespace camalert
