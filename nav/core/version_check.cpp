/*
 * Checks that the map data under g_pPubDir is present and fits this engine, and reads version
 * details out of map.dat. Version_Check runs three steps in order, files present, version
 * matching, limits respected, and stops at the first that fails. The steps also publish what they
 * learn in globals, so a failed check can leave those of earlier steps set. PUB_GetVersion is
 * separate: it reports on a root given by the caller and sets the shared separator g_chSlash on
 * the way.
 */
#include "version_check.h"

#include <cstdio>
#include <cstring>

#include "le_codec.h"
#include "map_version_format.h"
#include "pub_path.h"
#include "sys_param.h"
#include "kq/user_file.h"

int32_t g_lDataoff = 0;
int32_t g_MaxPtNum = 0;
int32_t g_MaxComSize = 0;

namespace {

namespace mv = kqnav::mapver;

// Reads the first n bytes of "<root>china<sep>map.dat"; false when missing or shorter.
bool ReadMapDat(const char* root, char sep, unsigned char* buf, std::size_t n) {
  char path[KQ_MAX_PATH];
  if (!kqnav::FormatPath(path, sizeof path, "%s%s%c%s", root, mv::kDir, sep, mv::kFileName))
    return false;
  FILE* fp = kq::userfile::OpenReadStream(path);
  if (fp == nullptr) return false;
  std::size_t got = std::fread(buf, 1, n, fp);
  std::fclose(fp);
  return got == n;
}

bool FileExists(const char* root, const char* dir, char sep, const char* name) {
  char path[KQ_MAX_PATH];
  if (!kqnav::FormatPath(path, sizeof path, "%s%s%c%s", root, dir, sep, name)) return false;
  FILE* fp = kq::userfile::OpenReadStream(path);
  if (fp == nullptr) return false;
  std::fclose(fp);
  return true;
}

// Copies a fixed 32-byte text field, always terminated.
void CopyText(char (&dst)[32], const unsigned char* src) {
  // Stops at 31 bytes, so a source field that fills all 32 without a terminator loses its last
  // byte and is never read past its end.
  std::size_t n = strnlen(reinterpret_cast<const char*>(src), sizeof dst - 1);
  std::memset(dst, 0, sizeof dst);
  std::memcpy(dst, src, n);
}

// Leading decimal digits of a text (after blanks and a sign), 0 when there are none.
long TextToLong(const char* s) {
  while (*s == ' ' || *s == '\t') ++s;
  bool neg = false;
  if (*s == '-' || *s == '+') neg = *s++ == '-';
  long v = 0;
  for (; *s >= '0' && *s <= '9'; ++s) {
    // Digits past the ninth significant one are dropped, so v stays at or below 999999999 and fits
    // a 32-bit long: "12345678901" gives 123456789.
    if (v < 100000000L) v = v * 10 + (*s - '0');  // saturate: only the low 16 bits are kept
  }
  return neg ? -v : v;
}

// Numbers are cut to 16 bits before printing, so text and fields agree: 3, 5, 120, 7 gives "V
// 3.5.0120.0007".
void SetVersionNumbers(VERSIONDATA* out, const int n[4]) {
  out->nData1 = static_cast<uint16_t>(n[0]);
  out->nData2 = static_cast<uint16_t>(n[1]);
  out->nData3 = static_cast<uint16_t>(n[2]);
  out->nData4 = static_cast<uint16_t>(n[3]);
  std::snprintf(out->szVersion, sizeof out->szVersion, "V %d.%d.%04d.%04d", out->nData1,
                out->nData2, out->nData3, out->nData4);
}

}  // namespace

// Skips to the first digit, then splits at dots: "V 2.10.300" gives 2, 10, 300 and 0, as missing
// parts stay 0 and parts after the fourth are ignored. A null text gives all zeros. The text must
// not lie inside *out, which is cleared before the text is read.
void Version_GetVersionData(VERSIONDATA* out, const char* text) {
  if (out == nullptr) return;
  std::memset(out, 0, sizeof *out);
  int nums[4] = {0, 0, 0, 0};
  if (text != nullptr) {
    // Work on a copy with a '.' appended, so the last number ends like the others.
    char work[mv::kTextSize + 2];
    std::size_t len = strnlen(text, mv::kTextSize);
    std::memcpy(work, text, len);
    work[len] = '.';
    work[len + 1] = '\0';
    const char* p = work;
    while (*p != '\0' && (*p < '0' || *p > '9')) ++p;
    // As large as work, so even a text without inner dots fits with its terminator.
    char field[sizeof work];
    std::size_t flen = 0;
    int count = 0;
    for (; *p != '\0' && count < 4; ++p) {
      if (*p == '.') {
        field[flen] = '\0';
        nums[count++] = static_cast<int>(static_cast<uint16_t>(TextToLong(field)));
        flen = 0;
      } else {
        field[flen++] = *p;
      }
    }
  }
  SetVersionNumbers(out, nums);
}

// Needs map.dat and mapidx0.dat; 3didx.dat is optional, and its absence leaves c3DData unchanged.
int Version_DirCheck(void) {
  if (!FileExists(g_pPubDir, mv::kDir, g_chSlash, mv::kFileName)) return 0;
  if (!FileExists(g_pPubDir, "idx", g_chSlash, "mapidx0.dat")) return 0;
  if (FileExists(g_pPubDir, "idx", g_chSlash, "3didx.dat")) g_kqNEGlobal.c3DData = 1;
  return 1;
}

// Compares only the hundreds of the third number: 312 matches an engine value of 350, 400 does
// not. The data kind and g_lDataoff are stored before the comparison, so they change even when it
// fails.
int Version_VerCheck(void) {
  unsigned char buf[KQ_FILEHEAD_SIZE + mv::kBlockSize];
  if (!ReadMapDat(g_pPubDir, g_chSlash, buf, sizeof buf)) return 0;
  g_kqNEGlobal.cDataKind = buf[mv::kOffDataKind];
  char text[mv::kTextSize + 1];
  std::memcpy(text, buf + mv::kOffVersion, mv::kTextSize);
  text[mv::kTextSize] = '\0';
  VERSIONDATA ver;
  Version_GetVersionData(&ver, text);
  g_lDataoff = ver.nData1;
  return ver.nData3 / 100 == mv::kEngineVersion[2] / 100 ? 1 : 0;
}

// A value equal to its limit passes. The two global maxima are set only after every comparison has
// passed.
int Version_SafeCheck(void) {
  unsigned char buf[mv::kMinFileSize];
  if (!ReadMapDat(g_pPubDir, g_chSlash, buf, sizeof buf)) return 0;
  uint32_t l[mv::kLimitsLCount];
  uint32_t m[mv::kLimitsMCount];
  for (int i = 0; i < mv::kLimitsLCount; ++i)
    l[i] = kqnav::DecodeU32(buf + mv::kOffLimitsL + 4 * i);
  for (int i = 0; i < mv::kLimitsMCount; ++i)
    m[i] = kqnav::DecodeU32(buf + mv::kOffLimitsM + 4 * i);
  if (l[2] > mv::kMaxL2 || l[3] > mv::kMaxL3 || l[4] > mv::kMaxL4 || l[5] > mv::kMaxL5 ||
      m[2] > mv::kMaxM2 || m[3] > mv::kMaxM3) {
    return 0;
  }
  g_MaxPtNum = KQ_MAX_PT_NUM;
  g_MaxComSize = KQ_MAX_COM_SIZE;
  return 1;
}

int Version_Check(void) {
  return Version_DirCheck() && Version_VerCheck() && Version_SafeCheck() ? 1 : 0;
}

// Needs g_chSlash to suit mapRoot already. Map comes from the file and Engine from the built-in
// numbers; when the file cannot be read, *out is left untouched.
int Version_GetVer(const char* mapRoot, NAVIVERSION* out) {
  if (mapRoot == nullptr || out == nullptr) return 0;
  unsigned char buf[KQ_FILEHEAD_SIZE + mv::kBlockSize];
  if (!ReadMapDat(mapRoot, g_chSlash, buf, sizeof buf)) return 0;
  CopyText(out->szClientId, buf + mv::kOffClientId);
  CopyText(out->szDataFormat, buf + mv::kOffDataFormat);
  CopyText(out->szProductDate, buf + mv::kOffProductDate);
  CopyText(out->szISBN, buf + mv::kOffISBN);
  CopyText(out->szShenTu, buf + mv::kOffApproval);
  char text[mv::kTextSize + 1];
  std::memcpy(text, buf + mv::kOffVersion, mv::kTextSize);
  text[mv::kTextSize] = '\0';
  Version_GetVersionData(&out->Map, text);
  out->cLanguage = static_cast<char>(buf[mv::kOffLanguage]);
  out->cDriverSide = static_cast<char>(buf[mv::kOffDriverSide]);
  SetVersionNumbers(&out->Engine, mv::kEngineVersion);
  return 1;
}

// Clears *out on every failure, so the caller never sees stale fields. A null or overlong root is
// refused before g_chSlash changes; otherwise the new separator stays in force for later calls,
// the checks above included.
int PUB_GetVersion(const char* mapRoot, NAVIVERSION* out) {
  if (out == nullptr) return 0;
  int rc = 0;
  if (mapRoot != nullptr && strnlen(mapRoot, KQ_MAX_PATH) < KQ_MAX_PATH) {
    g_chSlash = PUB_GetSlash(mapRoot);
    rc = Version_GetVer(mapRoot, out);
  }
  if (rc != 1) std::memset(out, 0, sizeof *out);
  return rc;
}
