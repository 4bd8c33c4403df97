// Readers of the mark bitmaps and the junction pictures.
#include "map_errors.h"
#include "map_pictures.h"

#include <cstdlib>
#include <cstring>

#include <cstdint>
#include "map_files.h"
#include "pub_error.h"
#include "pub_path.h"
#include "sys_param.h"
#include "kq/user_file.h"

// Reads two kinds of compressed pictures from files that keep an item count at byte 112 and
// fixed-size records, numbered from 1, from byte 116. A mark record carries its own data and is
// unpacked into a static buffer. A junction entry points to a stream elsewhere in its file, which
// is unpacked into heap memory held by this pointer. Callers get a pointer into these buffers and
// do not own it: a later read of the same kind overwrites or frees the picture.
unsigned char* g_szCrossBuf = nullptr;

namespace {

constexpr long kCountAt = 112;
constexpr long kMarkFirst = 116;
// Two length bytes followed by the 700 bytes of kMarkData.
constexpr long kMarkRecord = 702;
constexpr int kMarkData = 700;
constexpr int kMarkCap = 1208;
constexpr long kCrossEntry = 28;
// Deflate expands at most 1032 to 1; a zlib stream adds a 6-byte frame.
constexpr int64_t kMaxInflateRatio = 1032;
constexpr int kZlibFrame = 6;

unsigned char m_szMarkBuf[kMarkCap];

// Seeks from the start of the file, so earlier reads or FileSize leave no position to restore. A
// short read counts as failure.
bool ReadAt(FILE* fp, long at, void* out, std::size_t n) {
  return std::fseek(fp, at, SEEK_SET) == 0 && std::fread(out, 1, n, fp) == n;
}

// Assembles the value byte by byte, so it does not depend on the byte order of the machine: 10 27
// 00 00 in hex gives 10000. A top byte of 80 or more gives a negative number, which the callers
// reject by their range tests.
int32_t Le32(const unsigned char* b) {
  return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                              static_cast<uint32_t>(b[2]) << 16 |
                              static_cast<uint32_t>(b[3]) << 24);
}

bool ReadCount(FILE* fp, int32_t* count) {
  unsigned char b[4];
  if (!ReadAt(fp, kCountAt, b, sizeof b)) return false;
  *count = Le32(b);
  return true;
}

// Returns -1 when the seek or the position query fails, and leaves the file position at the end.
long FileSize(FILE* fp) {
  if (std::fseek(fp, 0, SEEK_END) != 0) return -1;
  return std::ftell(fp);
}

int CloseAnd(FILE* fp, int result) {
  std::fclose(fp);
  return result;
}

}  // namespace

// Unpacks mark n into the static buffer and leaves the file open for the next query. Until
// unpacking succeeds *size holds the buffer capacity, so it is meaningful only when the result is
// 1.
int Maptext_KqMarkBmp(FILE* fp, int16_t n, int32_t* size, unsigned char** data) {
  if (fp == nullptr || data == nullptr) return 0;
  int32_t count = 0;
  if (!ReadCount(fp, &count) || n <= 0 || n > count) return 0;
  if (size != nullptr) *size = kMarkCap;
  unsigned char record[2 + kMarkData];
  *data = nullptr;
  // Record 3 starts at 116 + 702 * 2 = 1520. The whole record is read whatever its data length, so
  // one cut off by the end of the file fails.
  if (!ReadAt(fp, kMarkFirst + kMarkRecord * (n - 1), record, sizeof record)) return 0;
  const int len = record[0] | record[1] << 8;
  // A length above 700 would make the unpacker read past the record.
  if (len > kMarkData) return 0;
  unsigned long produced = kMarkCap;
  // produced goes in as the room in the buffer and comes back as the number of bytes written.
  if (PUB_uncompress(m_szMarkBuf, &produced, record + 2, static_cast<unsigned long>(len)) != 0)
    return 0;
  if (size != nullptr) *size = static_cast<int32_t>(produced);
  *data = m_szMarkBuf;
  return 1;
}

// Takes over fp: once it is not null, the file is closed on every way out, so the caller must not
// use it again.
int Maptext_KqCrossBmp(FILE* fp, int32_t n, int32_t* size, unsigned char** data) {
  if (fp == nullptr) return 0;
  if (data == nullptr) return CloseAnd(fp, 0);
  *data = nullptr;
  int32_t count = 0;
  if (!ReadCount(fp, &count) || n <= 0 || n > count) return CloseAnd(fp, 0);
  unsigned char entry[kCrossEntry];
  if (!ReadAt(fp, kMarkFirst + kCrossEntry * (n - 1), entry, sizeof entry)) return CloseAnd(fp, 0);
  // The previous picture is released once the new entry has been read, so a bad number leaves it
  // in place. The pointer is cleared at once because the checks below may return before a new
  // buffer exists, and the next call would free it twice.
  std::free(g_szCrossBuf);
  g_szCrossBuf = nullptr;
  const int32_t offset = Le32(entry + 16), inflated = Le32(entry + 20), packed = Le32(entry + 24);
  // The stream must lie within the file, and the stated size must be one a stream of that length
  // can give.
  const long fileSize = FileSize(fp);
  // The sum is made in 64 bits so that large offsets cannot wrap. The size limit stops a damaged
  // entry from causing a huge allocation: 106 packed bytes leave 100 after the frame and allow at
  // most 103200 unpacked.
  if (offset < 0 || inflated <= 0 || packed <= kZlibFrame || fileSize < 0 ||
      static_cast<int64_t>(offset) + packed > fileSize ||
      static_cast<int64_t>(inflated) > kMaxInflateRatio * (packed - kZlibFrame)) {
    return CloseAnd(fp, 0);
  }
  if (size != nullptr) *size = inflated;
  g_szCrossBuf = static_cast<unsigned char*>(std::calloc(static_cast<std::size_t>(inflated), 1));
  auto* stream = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(packed)));
  if (g_szCrossBuf == nullptr || stream == nullptr) {
    // If the picture buffer itself was allocated it stays in g_szCrossBuf and is freed by a later
    // call.
    std::free(stream);
    kqnav::SetError(kqnav::kErrMapNoMemory);
    return CloseAnd(fp, 0);
  }
  const bool read = ReadAt(fp, offset, stream, static_cast<std::size_t>(packed));
  std::fclose(fp);
  unsigned long produced = static_cast<unsigned long>(inflated);
  // The unpacker runs only on a completely read stream. On failure the buffer stays allocated, but
  // *data remains null.
  const bool ok = read && PUB_uncompress(g_szCrossBuf, &produced, stream,
                                         static_cast<unsigned long>(packed)) == 0;
  std::free(stream);
  if (!ok) return 0;
  if (size != nullptr) *size = static_cast<int32_t>(produced);
  *data = g_szCrossBuf;
  return 1;
}

int MAP_MarkBmp(int32_t n, int32_t* size, unsigned char** data) {
  if (g_pbmpfp == nullptr) return 0;
  // Numbers outside the 16-bit range are no mark.
  if (n <= 0 || n > INT16_MAX) return 0;
  return Maptext_KqMarkBmp(g_pbmpfp, static_cast<int16_t>(n), size, data);
}

// Clears both outputs first, so a failure to open the file leaves no old values behind. A path
// that could not be formatted leaves fp null and is reported like a failed open.
int MAP_CrossBmp(int32_t n, int32_t* size, unsigned char** data) {
  if (size != nullptr) *size = 0;
  if (data != nullptr) *data = nullptr;
  char path[KQ_MAX_PATH];
  FILE* fp = nullptr;
  if (kqnav::FormatPath(path, sizeof path, "%s%s%c%s", g_pMapDir != nullptr ? g_pMapDir : "",
                        "china", g_chSlash, "cross.dat")) {
    fp = kq::userfile::OpenReadStream(path);
  }
  if (fp == nullptr) {
    kqnav::SetError(kqnav::kErrMapOpenFailed);
    return 0;
  }
  return Maptext_KqCrossBmp(fp, n, size, data);
}
