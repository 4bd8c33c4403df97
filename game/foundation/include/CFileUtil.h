// Whole-file access by name (CFileUtil), the CRC-32 of record files (CCrc32)
// and small unrelated helpers (CGenUtil).
#ifndef VAYLO_CFILEUTIL_H
#define VAYLO_CFILEUTIL_H

#include <stdint.h>
#include <wchar.h>

#include <vector>

#include "CSingleton.h"
#include "CStrChar.h"
#include "kq/user_file.h"

class CFileUtil {
 public:
  static constexpr const wchar_t* kTempFileName = L"temp.dat";

  // Directory part: before the last separator ("/x" gives "/"); empty without one.
  static void GetFilePath(CStrWChar& result, const wchar_t* path);
  // After the last separator; the whole path without one.
  static void GetFileName(CStrWChar& result, const wchar_t* path);
  // Data path, separator (when the path is not empty), name.
  static void GetApplicationDataPathForFile(CStrWChar& result, const wchar_t* name);
  // Application path, separator, resource pack name: the name is not used.
  static void GetApplicationPathForFile(CStrWChar& result, const wchar_t* name);

  // 1 when exactly n bytes came (1 at once for a null buffer or n = 0).
  static int ReadFile(const wchar_t* path, void* buffer, uint32_t n);
  // 1 when all n bytes were written; 0 for nothing to write.
  static int WriteFile(const wchar_t* path, const void* data, uint32_t n);
  // Replaces the file through "temp.dat" in its folder: the old content
  // stays until the new one is complete and synced. Nothing to write
  // deletes the file and answers 1.
  static int SafeWriteFile(const wchar_t* path, const void* data, uint32_t n);

  // The user's own files (settings, progress), through the helper every deliverable shares
  // (kq/user_file.h). The whole regular file under path when it holds at most maxSize bytes, read
  // through one open: a link, FIFO or folder is refused without blocking, and what the open found
  // is the answer (out empty unless kOk).
  static kq::userfile::Status ReadWholeFile(const wchar_t* path, uint32_t maxSize,
                                            std::vector<unsigned char>* out);
  // Moves a file that did not load to asidePath, replacing the copy an earlier failure left there:
  // 1, or 0 with errno set (ENOENT when nothing is under path); a folder at asidePath refuses.
  static int KeepFileAside(const wchar_t* path, const wchar_t* asidePath);

  static int ReadApplicationDataFile(const wchar_t* name, void* buffer, uint32_t n);
  static int ReadApplicationSaveGameFile(const wchar_t* name, void* buffer, uint32_t n);
  static int ReadApplicationFile(const wchar_t* name, void* buffer, uint32_t n);
  static int WriteApplicationDataFile(const wchar_t* name, const void* data, uint32_t n);
  static int WriteApplicationSaveGameFile(const wchar_t* name, const void* data, uint32_t n);
  static int SafeWriteApplicationDataFile(const wchar_t* name, const void* data, uint32_t n);
  static int SafeWriteApplicationSaveGameFile(const wchar_t* name, const void* data, uint32_t n);
};

// CRC-32 with polynomial 0x04C11DB7, not reflected, initial value and final
// XOR 0xFFFFFFFF. The table is built on first use; entry 1 marks it built.
class CCrc32 : public CSingleton {
 public:
  static constexpr uint32_t kClassId = 0x02744002;

  CCrc32() : CSingleton(kClassId) { m_table[1] = 0; }
  ~CCrc32() override {}

  void Init_Crc32();
  uint32_t Crc32(const void* bytes, uint32_t count);

  uint32_t m_table[256];
};

class CGenUtil {
 public:
  // Leading hexadecimal digits; no sign, no "0x".
  static int32_t HexAToI(const char* text);
  // Index of key in an ascending table, or -1.
  static int32_t BinarySearch(const int32_t* table, int32_t count, int32_t key);
  // Clips the span to the region in one dimension.
  static void ClipRegionToRegion(int16_t regionStart, int16_t regionLength, int16_t& spanStart,
                                 int16_t& spanLength);
  // One zlib uncompress; 1 only for exactly expectedSize bytes out.
  static int Uncompress(const void* packed, uint32_t packedSize, void* out, uint32_t expectedSize);
};

#endif  // VAYLO_CFILEUTIL_H
