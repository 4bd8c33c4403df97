// Platform file interfaces: one open file (ICFile) and the file manager
// singleton (ICFileMgr) that opens, measures, renames and deletes files by
// wide path and tells the engine where its files live.
#ifndef VAYLO_ICFILE_H
#define VAYLO_ICFILE_H

#include <stdint.h>
#include <wchar.h>

#include "CClass.h"
#include "CSingleton.h"

class ICFile : public CClass {
 public:
  enum eFileSeekMode : int32_t { FILE_SEEK_SET = 0, FILE_SEEK_CUR = 1, FILE_SEEK_END = 2 };

  // A closed file that nothing can open: files are opened by the manager.
  static ICFile* CreateInstance();

  explicit ICFile(uint32_t classId) : CClass(classId) {}
  ~ICFile() override {}

  virtual int IsOpen() = 0;
  // 1 on success, 0 when not open or the seek fails.
  virtual int Seek(int32_t offset, eFileSeekMode mode) = 0;
  virtual int32_t Tell() = 0;
  // Bytes moved; 0 when not open.
  virtual uint32_t Read(void* buffer, uint32_t count) = 0;
  virtual uint32_t Write(const void* bytes, uint32_t count) = 0;
};

class ICFileMgr : public CSingleton {
 public:
  enum eFileAccessMode : int32_t { FILE_READ = 0, FILE_WRITE = 1, FILE_APPEND = 2 };
  static constexpr uint32_t kClassId = 0x70FA1BDF;

  static ICFileMgr* CreateInstance();
  // The application's cached manager, else the one in the singleton table,
  // else a new one; null without a running application.
  static ICFileMgr* GetInstance();

  ICFileMgr() : CSingleton(kClassId) {}
  // Clears the application's cached pointer; the base leaves the table.
  ~ICFileMgr() override;

  virtual const wchar_t* GetApplicationPath() = 0;
  virtual const wchar_t* GetApplicationDataPath() = 0;
  virtual const wchar_t* GetPathSeparator() = 0;
  virtual const wchar_t* GetApplicationResFileName() = 0;
  // A new open file owned by the caller until Close, or null.
  virtual ICFile* Open(const wchar_t* path, eFileAccessMode mode) = 0;
  virtual void Close(ICFile* file) = 0;
  virtual int Exists(const wchar_t* path) = 0;
  virtual uint32_t Size(const wchar_t* path) = 0;
  virtual int Rename(const wchar_t* from, const wchar_t* to) = 0;
  virtual int Delete(const wchar_t* path) = 0;
  virtual int MkDir(const wchar_t* path) = 0;
  virtual int RmDir(const wchar_t* path) = 0;
  virtual int DeleteFilesInDir(const wchar_t* path) = 0;
  virtual uint32_t GetFreeDiskSpace() = 0;
};

#endif  // VAYLO_ICFILE_H
