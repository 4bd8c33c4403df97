// Files on C stdio with UTF-8 paths, and the pack embedded in the package file.
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "CApp.h"
#include "CFileMgr_Android.h"
#include "CUtf.h"
#include "JNILink.h"
#include "WideString.h"
#include "kq/user_file.h"

namespace {

// A mode outside the three gives null, which Open turns into a failed open.
const char* StdioMode(ICFileMgr::eFileAccessMode mode) {
  switch (mode) {
    case ICFileMgr::FILE_READ:
      return "rb";
    case ICFileMgr::FILE_WRITE:
      return "wb";
    case ICFileMgr::FILE_APPEND:
      return "ab";
  }
  return nullptr;
}

// Reads take regular files only, never through a link at the last component and never waiting on
// a FIFO (kq/user_file.h); writes and appends go to the name as given.
FILE* OpenStdio(const char* path, const char* stdioMode) {
  if (strcmp(stdioMode, "rb") == 0) return kq::userfile::OpenReadStream(path);
  return fopen(path, stdioMode);
}

// A name that opens the resource pack: ends in ".big", case kept.
bool IsResourcePackName(const wchar_t* path, uint32_t length) {
  // The length test comes first because path + length - 4 would point before the start of a
  // shorter name.
  return length >= 4 && _wcscmp(path + length - 4, L".big") == 0;
}

// The first operand is widened before the addition, so a pack lying near the 2 GB mark can't
// overflow 32 bits.
int64_t PackEnd() {
  return static_cast<int64_t>(CFile_Android::sm_resourceFileOffset) +
         CFile_Android::sm_resourceFileLength;
}

}  // namespace

ICFile* ICFile::CreateInstance() { return new CFile_Android(); }

ICFileMgr* ICFileMgr::CreateInstance() { return new CFileMgr_Android(); }

ICFileMgr* ICFileMgr::GetInstance() {
  return CApp::GetSingleton<ICFileMgr>(&CApp::m_fileMgr, kClassId, &ICFileMgr::CreateInstance);
}

// The app's pointer is cleared only if it refers to this manager, so destroying another instance
// leaves the registered one in place.
ICFileMgr::~ICFileMgr() {
  CApp* app = CApp::Running();
  if (app != nullptr && app->m_fileMgr == this) app->m_fileMgr = nullptr;
}

CFile_Android::~CFile_Android() {
  if (m_pFile != nullptr) fclose(m_pFile);
  m_pFile = nullptr;
}

// Callers use positions relative to the pack, while the stream runs over the whole package. With
// the pack at 1000 and 500 long, offset 20 from the start becomes 1020, and -10 from the end
// becomes 1490 counted from the start. A relative move needs no correction.
int CFile_Android::Seek(int32_t offset, eFileSeekMode mode) {
  if (m_pFile == nullptr) return 0;
  int origin = mode == FILE_SEEK_CUR ? SEEK_CUR : mode == FILE_SEEK_END ? SEEK_END : SEEK_SET;
  int64_t target = offset;
  if (m_bIsResFile) {
    if (origin == SEEK_SET) {
      target += sm_resourceFileOffset;
    } else if (origin == SEEK_END) {
      ZemraDebugLog(
          "!!!Warning!!! FILE_SEEK_END called on internal resource pack. Something may fail.");
      target += PackEnd();
      origin = SEEK_SET;
    }
  }
  return fseeko(m_pFile, static_cast<off_t>(target), origin) == 0 ? 1 : 0;
}

// Undoes the shift made in Seek: stream position 1020 in a pack at 1000 is reported as 20. A
// result of 0 may also mean no stream or a failed ftello.
int32_t CFile_Android::Tell() {
  if (m_pFile == nullptr) return 0;
  int64_t position = ftello(m_pFile);
  if (position < 0) return 0;
  if (m_bIsResFile) position -= sm_resourceFileOffset;
  return static_cast<int32_t>(position);
}

uint32_t CFile_Android::Read(void* buffer, uint32_t count) {
  if (m_pFile == nullptr || buffer == nullptr || count == 0) return 0;
  if (m_bIsResFile) {
    // The package holds more than the pack: stop at the pack's end.
    int64_t left = PackEnd() - static_cast<int64_t>(ftello(m_pFile));
    // With the pack ending at 1500 and the stream at 1490, a request for 64 bytes is cut to 10,
    // and the next one returns 0.
    if (left <= 0) return 0;
    if (static_cast<int64_t>(count) > left) count = static_cast<uint32_t>(left);
  }
  return static_cast<uint32_t>(fread(buffer, 1, count, m_pFile));
}

uint32_t CFile_Android::Write(const void* bytes, uint32_t count) {
  if (m_pFile == nullptr || bytes == nullptr || count == 0 || m_bIsResFile) return 0;
  return static_cast<uint32_t>(fwrite(bytes, 1, count, m_pFile));
}

// The out buffer must hold kPathChars bytes. A path that would not fit with its terminator is
// refused, not cut, since a shortened path could name another file; out is then left empty.
int CFileMgr_Android::PathToUtf8(const wchar_t* path, char* out) {
  out[0] = '\0';
  if (path == nullptr) return 0;
  if (CUtf::GetUtfLen(path, 0x7FFFFFFF) > kPathChars - 1) return 0;
  CUtf::WcsToUtf8(path, 0x7FFFFFFF, reinterpret_cast<uint8_t*>(out), kPathChars);
  return 1;
}

// The paths are copied from the statics once, so the link layer has to fill those before the
// manager is created.
CFileMgr_Android::CFileMgr_Android() {
  ZemraDebugLog("CFileMgr_Android::CFileMgr_Android...1");
  _wcsncpy(m_appPath, sm_wcsResPath, kPathChars - 1);
  m_appPath[kPathChars - 1] = 0;
  _wcscpy(m_appDataPath, m_appPath);
  _wcsncpy(m_resFileName, sm_wcsResFileName, kPathChars - 1);
  m_resFileName[kPathChars - 1] = 0;
  m_utf8Path[0] = m_utf8Path2[0] = m_namePart[0] = '\0';
}

// The caller owns the returned file. The conversions go through member buffers, so two threads
// must not call this on one manager at the same time.
ICFile* CFileMgr_Android::Open(const wchar_t* path, eFileAccessMode mode) {
  const char* stdioMode = StdioMode(mode);
  if (path == nullptr || stdioMode == nullptr) return nullptr;
  CFile_Android* file = new CFile_Android();
  if (file == nullptr) return nullptr;

  uint32_t length = _wcslen(path);
  const wchar_t* slash = _wcsrchr(path, L'/');
  // The slash stays in the name part: "/data/game.big" gives "/game.big", ready to be put behind
  // the memory-card directory without a separator.
  if (!PathToUtf8(slash != nullptr ? slash : path, m_namePart)) m_namePart[0] = '\0';
  bool isResFile = IsResourcePackName(path, length);
  if (ZEMRAJNI_DEBUG_ENABLED) {
    PathToUtf8(path, m_utf8Path);
    ZemraDebugLog("CFileMgr_Android::Open...1 wcsFileName, mode = %s, %d", m_utf8Path, mode);
    ZemraDebugLog("CFileMgr_Android::Open...2 isResFile = %d", isResFile ? 1 : 0);
  }

  // A descriptor of 0 stands for no embedded pack; such names then go the way of ordinary files.
  if (isResFile && sm_resourceFileDescriptor != 0) {
    ZemraDebugLog("Resource pack is internal.");
    // The pack inside the package is read-only.
    if (mode != FILE_READ) {
      delete file;
      return nullptr;
    }
    file->m_bIsResFile = true;
    // Each file closes its own stream, so it works on a duplicate and the shared descriptor stays
    // open. The duplicate shares the file position too, hence the seek to the pack's start.
    int copy = dup(sm_resourceFileDescriptor);
    if (copy >= 0) {
      file->m_pFile = fdopen(copy, stdioMode);
      if (file->m_pFile == nullptr) {
        // A failed fdopen has not taken over the descriptor, so it is closed directly; after a
        // success fclose closes both.
        close(copy);
      } else if (fseeko(file->m_pFile, static_cast<off_t>(CFile_Android::sm_resourceFileOffset),
                        SEEK_SET) != 0) {
        fclose(file->m_pFile);
        file->m_pFile = nullptr;
      }
    }
  } else if (PathToUtf8(path, m_utf8Path)) {
    ZemraDebugLog("Attempting to open %s", m_utf8Path);
    file->m_pFile = OpenStdio(m_utf8Path, stdioMode);
    if (file->m_pFile == nullptr && isResFile && sm_bResFileIsOnSDCard && m_namePart[0] != '\0') {
      // The memory-card directory followed directly by the name part.
      int written =
          snprintf(m_utf8Path2, sizeof(m_utf8Path2), "%s%s", sm_SDCardResFilePath, m_namePart);
      // A result of kPathChars or more means the joined path was cut, so it isn't tried.
      if (written > 0 && written < kPathChars) {
        ZemraDebugLog("Not found. Attempting to open %s", m_utf8Path2);
        file->m_pFile = OpenStdio(m_utf8Path2, stdioMode);
      }
    }
  }
  // A file object without a stream is not handed out.
  if (file->m_pFile == nullptr) {
    delete file;
    return nullptr;
  }
  return file;
}

// This is a trial open for reading, so a file that is present but unreadable counts as missing.
int CFileMgr_Android::Exists(const wchar_t* path) {
  ICFile* file = Open(path, FILE_READ);
  if (file == nullptr) return 0;
  Close(file);
  return 1;
}

// For the embedded pack the seek goes to the pack's end and Tell takes off its offset, leaving the
// pack's length. Missing and empty files both give 0.
uint32_t CFileMgr_Android::Size(const wchar_t* path) {
  ICFile* file = Open(path, FILE_READ);
  if (file == nullptr) return 0;
  uint32_t size = 0;
  if (file->Seek(0, ICFile::FILE_SEEK_END)) size = static_cast<uint32_t>(file->Tell());
  Close(file);
  return size;
}

// Two separate buffers are needed because both converted paths must be alive in the rename call.
int CFileMgr_Android::Rename(const wchar_t* from, const wchar_t* to) {
  if (!PathToUtf8(from, m_utf8Path) || !PathToUtf8(to, m_utf8Path2)) return 0;
  return rename(m_utf8Path, m_utf8Path2) == 0 ? 1 : 0;
}

int CFileMgr_Android::Delete(const wchar_t* path) {
  if (!PathToUtf8(path, m_utf8Path)) return 0;
  return remove(m_utf8Path) == 0 ? 1 : 0;
}
