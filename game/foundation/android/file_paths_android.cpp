// Storage of the file locations Java hands over through the link layer.
#include "CFileMgr_Android.h"

wchar_t CFileMgr_Android::sm_wcsResPath[kPathChars] = {0};
wchar_t CFileMgr_Android::sm_wcsResFileName[kPathChars] = {0};
char CFileMgr_Android::sm_SDCardResFilePath[kPathChars] = {0};
bool CFileMgr_Android::sm_bResFileIsOnSDCard = false;
int CFileMgr_Android::sm_resourceFileDescriptor = 0;
int32_t CFile_Android::sm_resourceFileOffset = 0;
int32_t CFile_Android::sm_resourceFileLength = 0;
