// Where Java says the game's files lie: the store directory, the resource pack
// name, an optional memory-card resource directory and the position of a pack
// embedded in an already open package file. The link layer writes them; the
// file layer reads them.
#ifndef VAYLO_CFILEMGR_ANDROID_H
#define VAYLO_CFILEMGR_ANDROID_H

#include <stdint.h>
#include <wchar.h>

class CFileMgr_Android {
public:
    static constexpr int kPathChars = 256;
    static wchar_t sm_wcsResPath[kPathChars];      // wide text
    static wchar_t sm_wcsResFileName[kPathChars];  // wide text
    static char sm_SDCardResFilePath[kPathChars];
    static bool sm_bResFileIsOnSDCard;
    static int sm_resourceFileDescriptor;  // 0 = no embedded pack
};

class CFile_Android {
public:
    static int32_t sm_resourceFileOffset;
    static int32_t sm_resourceFileLength;
};

#endif  // VAYLO_CFILEMGR_ANDROID_H
