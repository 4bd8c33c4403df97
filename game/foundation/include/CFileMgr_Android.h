// The Android file layer on C stdio with UTF-8 paths. Java says where the
// game's files lie through the link layer: the store directory, the resource
// pack name, an optional memory-card resource directory and the position of a
// pack embedded in an already open package file; the link layer writes those
// statics, the file layer reads them.
#ifndef VAYLO_CFILEMGR_ANDROID_H
#define VAYLO_CFILEMGR_ANDROID_H

#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <wchar.h>

#include "ICFile.h"

class CFile_Android : public ICFile {
 public:
  static constexpr uint32_t kClassId = 0x02D70FA5;
  // Stretch of the package file that holds the embedded pack.
  static int32_t sm_resourceFileOffset;
  static int32_t sm_resourceFileLength;

  CFile_Android() : ICFile(kClassId) {}
  ~CFile_Android() override;

  int IsOpen() override { return m_pFile != nullptr ? 1 : 0; }
  int Seek(int32_t offset, eFileSeekMode mode) override;
  int32_t Tell() override;
  // On the embedded pack reads stop at the pack's end.
  uint32_t Read(void* buffer, uint32_t count) override;
  uint32_t Write(const void* bytes, uint32_t count) override;

  bool m_bIsResFile = false;  // reads the pack inside the package file
  FILE* m_pFile = nullptr;
};

class CFileMgr_Android : public ICFileMgr {
 public:
  // Paths of this machine: any the system accepts, with the terminator.
  static constexpr int kPathChars = PATH_MAX;
  static wchar_t sm_wcsResPath[kPathChars];      // store directory
  static wchar_t sm_wcsResFileName[kPathChars];  // resource pack file name
  static char sm_SDCardResFilePath[kPathChars];  // memory-card resource directory
  static bool sm_bResFileIsOnSDCard;
  static int sm_resourceFileDescriptor;  // package file; 0 = no embedded pack

  // UTF-8 form of path in out (kPathChars bytes); 0 for a null path or one
  // whose UTF-8 form does not fit, which is refused rather than cut.
  static int PathToUtf8(const wchar_t* path, char* out);

  CFileMgr_Android();
  ~CFileMgr_Android() override {}

  const wchar_t* GetApplicationPath() override { return m_appPath; }
  const wchar_t* GetApplicationDataPath() override { return m_appDataPath; }
  const wchar_t* GetPathSeparator() override { return L"/"; }
  const wchar_t* GetApplicationResFileName() override { return m_resFileName; }
  ICFile* Open(const wchar_t* path, eFileAccessMode mode) override;
  void Close(ICFile* file) override { delete file; }
  int Exists(const wchar_t* path) override;
  uint32_t Size(const wchar_t* path) override;
  int Rename(const wchar_t* from, const wchar_t* to) override;
  int Delete(const wchar_t* path) override;
  int MkDir(const wchar_t*) override { return 0; }
  int RmDir(const wchar_t*) override { return 0; }
  int DeleteFilesInDir(const wchar_t*) override { return 0; }
  uint32_t GetFreeDiskSpace() override { return 0x7FFFFFFF; }

 private:
  wchar_t m_appPath[kPathChars];
  wchar_t m_appDataPath[kPathChars];
  wchar_t m_resFileName[kPathChars];
  char m_utf8Path[kPathChars];
  char m_utf8Path2[kPathChars];
  char m_namePart[kPathChars];  // UTF-8 of the last opened name from its last "/" on
};

#endif  // VAYLO_CFILEMGR_ANDROID_H
