// The host functions the M3G kit calls: memory, strings, time, debug output,
// files, stream decompression, vertex buffers and image targets.
#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <zlib.h>

#include "CApp.h"
#include "CStdUtil_Android.h"
#include "CSwerve.h"
#include "CUtf.h"
#include "GL_Android.h"
#include "ICFile.h"
#include "ICGraphics.h"
#include "ICRenderSurface.h"
#include "JNILink.h"
#include "WideString.h"
#include "m3g/host_hooks.h"
#include "np_mem.h"
#include "kq/user_file.h"

using m3g::swvImage;
using m3g::swvVBOFormat;
using m3g::swvVertexData;

// ---- Memory, strings, time and debug ----

void* swvSystemAllocate(int32_t size) { return np_malloc(size); }
// Takes back blocks from swvSystemAllocate as well as the copies made by swvStrDup and swvStrLwr,
// since all come from np_malloc.
void swvSystemFree(void* block) { np_free(block); }
// A zero or negative count copies nothing and still returns dst, as memcpy would.
void* swvMemCpy(void* dst, const void* src, int32_t n) {
  return n > 0 ? np_memcpy(dst, src, n) : dst;
}
void* swvMemSet(void* block, int32_t value, int32_t n) {
  return n > 0 ? np_memset(block, value & 0xFF, n) : block;
}
// Like the two searches below, this needs a terminated string that is not null.
int32_t swvStrLen(const char* s) { return static_cast<int32_t>(strlen(s)); }
char* swvStrStr(const char* s, const char* pattern) {
  return const_cast<char*>(strstr(s, pattern));
}
char* swvStrChr(const char* s, int32_t c) {
  return const_cast<char*>(strchr(s, static_cast<char>(c & 0xFF)));
}
// The test keeps a negative count from becoming a huge size_t; such a count compares as equal.
int32_t swvStrNCmp(const char* a, const char* b, int32_t n) {
  return n > 0 ? strncmp(a, b, static_cast<size_t>(n)) : 0;
}

// An empty string gives null just as a null one does, so null does not by itself mean that memory
// ran out. The caller owns the copy.
char* swvStrDup(const char* s) {
  if (s == nullptr || s[0] == 0) return nullptr;
  const size_t length = strlen(s);
  if (length >= 0x7FFFFFFF) return nullptr;
  char* copy = static_cast<char*>(np_malloc(static_cast<int>(length + 1)));
  if (copy != nullptr) memcpy(copy, s, length + 1);
  return copy;
}

// Changes a copy and leaves the input alone. The cast to unsigned char is needed because tolower
// is undefined for negative values, which bytes above 127 can be where char is signed.
char* swvStrLwr(const char* s) {
  char* copy = swvStrDup(s);
  if (copy != nullptr)
    for (char* p = copy; *p != 0; ++p)
      *p = static_cast<char>(tolower(static_cast<unsigned char>(*p)));
  return copy;
}

uint32_t swvSystemTimeMS(void) { return CStdUtil_Android::GetUpTimeMS(); }

void swvExit(void) {}

// Text beyond 1023 characters is cut off. The finished line is logged through "%s", so percent
// signs in it are not read as formats again.
void swvDbgPrintf(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  ICDebug::LogMessage("%s", line);
}

// Continues a running checksum: adler is the value so far, and a negative count returns it
// unchanged.
uint32_t swvAdler32(uint32_t adler, const uint8_t* bytes, int32_t n) {
  if (n < 0) return adler;
  return static_cast<uint32_t>(adler32(adler, bytes, static_cast<uInt>(n)));
}

// ---- Files ----

namespace {

// A scene file opened for reading beneath one of the application's folders.
class CKitFile : public ICFile {
 public:
  static constexpr uint32_t kClassId = 0x5346494B;
  // Takes ownership of the descriptor, which the destructor closes.
  explicit CKitFile(int fd) : ICFile(kClassId), m_fd(fd) {}
  ~CKitFile() override {
    if (m_fd >= 0) close(m_fd);
  }
  int IsOpen() override { return m_fd >= 0 ? 1 : 0; }
  int Seek(int32_t offset, eFileSeekMode mode) override {
    const int whence = mode == FILE_SEEK_SET   ? SEEK_SET
                       : mode == FILE_SEEK_CUR ? SEEK_CUR
                                               : SEEK_END;
    return m_fd >= 0 && lseek(m_fd, offset, whence) >= 0 ? 1 : 0;
  }
  // Gives -1 when the file is not open or the position does not fit 32 bits; swvFileSize turns
  // that into 0.
  int32_t Tell() override {
    const off_t at = m_fd >= 0 ? lseek(m_fd, 0, SEEK_CUR) : -1;
    return at < 0 || at > 0x7FFFFFFF ? -1 : static_cast<int32_t>(at);
  }
  // Loops because read may deliver less than asked. It stops at the end of the file or on an error
  // and returns what arrived until then, so a short count does not tell the two apart.
  uint32_t Read(void* buffer, uint32_t count) override {
    uint32_t done = 0;
    while (m_fd >= 0 && done < count) {
      const ssize_t n = read(m_fd, static_cast<uint8_t*>(buffer) + done, count - done);
      if (n <= 0) break;
      done += static_cast<uint32_t>(n);
    }
    return done;
  }
  uint32_t Write(const void*, uint32_t) override { return 0; }

 private:
  int m_fd;
};

// Names and folders are paths of this machine: any the system accepts.
constexpr int kNameBytes = PATH_MAX;

// The folder's UTF-8 form with no trailing separator; 0 when it does not fit.
int FolderUtf8(const wchar_t* folder, char* out, int size) {
  // Cleared first so that out is a valid empty string on the failing returns. The opener below
  // ignores the result and relies on this: InFolder and OpenBeneath both refuse an empty folder.
  out[0] = 0;
  if (folder == nullptr || folder[0] == 0) return 0;
  // A folder that does not fit is refused as a whole, since a cut-off path could name another
  // place.
  if (CUtf::GetUtfLen(folder, 0x7FFFFFFF) > size - 1) return 0;
  CUtf::WcsToUtf8(folder, 0x7FFFFFFF, reinterpret_cast<uint8_t*>(out), size);
  // "/data/app//" becomes "/data/app". Stopping at length 1 keeps the root folder "/" from
  // becoming empty.
  size_t n = strlen(out);
  while (n > 1 && out[n - 1] == '/') out[--n] = 0;
  return 1;
}

// The rest of name after folder and a separator, or null when name does not
// lie in folder.
const char* InFolder(const char* name, const char* folder) {
  const size_t n = strlen(folder);
  if (n == 0 || strncmp(name, folder, n) != 0) return nullptr;
  // A matching prefix is not enough: "/data/app2/x" starts with "/data/app" but lies outside it.
  // The separator must follow directly, and further ones are skipped.
  if (name[n] != '/') return nullptr;
  const char* rest = name + n;
  while (*rest == '/') ++rest;
  return rest;
}

bool g_walkComponents = false;  // tests take the path of kernels without openat2

// Opens relative beneath dir one component at a time, each with O_NOFOLLOW:
// for kernels (and emulators) without openat2. Absolute names and ".." are
// refused; empty and "." components are skipped.
int WalkBeneath(int dir, const char* relative) {
  if (relative[0] == '/') return -1;
  // The directory reached so far. dir belongs to the caller, so the closes below leave it open and
  // close only descriptors opened here.
  int at = dir;
  const char* p = relative;
  for (;;) {
    const char* end = strchr(p, '/');
    const size_t n = end != nullptr ? static_cast<size_t>(end - p) : strlen(p);
    char part[kNameBytes];
    if (n >= sizeof part) break;
    memcpy(part, p, n);
    part[n] = 0;
    // Trailing slashes don't count as another component, so in "a/b/" the part "b" is the last.
    const bool last = end == nullptr || end[strspn(end, "/")] == 0;
    if (n == 2 && part[0] == '.' && part[1] == '.') break;
    // "a//./b" opens a, skips the empty part and the dot, then opens b. When nothing but such a
    // part is left at the end, the name has no file and is refused.
    if (n == 0 || (n == 1 && part[0] == '.')) {
      if (last) break;
      p = end + 1;
      continue;
    }
    const int next = last ? kq::userfile::OpenReadAt(at, part)
                          : openat(at, part, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Once the next level is opened, or has failed to open, the directory it was looked up in is
    // no longer needed.
    if (at != dir) close(at);
    if (next < 0 || last) return next;
    at = next;
    p = end + 1;
  }
  if (at != dir) close(at);
  return -1;
}

// Opens relative beneath folder without following symbolic links and
// without leaving the folder (".." and absolute names are refused).
ICFile* OpenBeneath(const char* folder, const char* relative) {
  if (folder[0] == 0 || relative[0] == 0) return nullptr;
  // O_PATH is enough here, as the descriptor serves only as the starting point for the lookups.
  const int dir = open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return nullptr;
  int fd = -1;
  bool walk = g_walkComponents;
  if (!walk) {
    struct open_how how;
    memset(&how, 0, sizeof how);
    how.flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;  // a FIFO never blocks the game
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    fd = static_cast<int>(syscall(SYS_openat2, dir, relative, &how, sizeof how));
    // Only ENOSYS, a kernel without the call, leads to the walk. Any other error is a real refusal
    // and must not be tried again by another route.
    walk = fd < 0 && errno == ENOSYS;
    if (!walk) fd = kq::userfile::KeepRegular(fd);  // scene files are regular files only
  }
  if (walk) fd = WalkBeneath(dir, relative);
  close(dir);
  if (fd < 0) return nullptr;
  // From here the file object owns the descriptor; if the object could not be made, it is closed
  // by hand.
  CKitFile* file = new CKitFile(fd);
  if (file == nullptr) close(fd);
  return file;
}

// Whether any component of the name is "..".
bool ClimbsOut(const char* name) {
  for (const char* p = name; *p != 0;) {
    const char* end = strchr(p, '/');
    const size_t n = end != nullptr ? static_cast<size_t>(end - p) : strlen(p);
    // Compares whole components: "a/../b" is caught, while "a..b" and "..x" are ordinary names.
    if (n == 2 && p[0] == '.' && p[1] == '.') return true;
    if (end == nullptr) break;
    p = end + 1;
  }
  return false;
}

}  // namespace

void SwerveFilesWalkComponentsForTesting(bool walk) { g_walkComponents = walk; }

void* swvFileManagerGetInstance(void) { return ICFileMgr::GetInstance(); }

// The manager belongs to the engine and was only lent to the kit, so there is nothing to give
// back.
void swvFileManagerRelease(void*) {}

// Returns 1 and an ICFile that the caller ends with swvFileRelease, or 0 with *file null. Names
// with ".." are refused before the folders are compared, because InFolder compares text only and
// "/data/app/../x" would pass as lying in "/data/app".
int32_t swvFileManagerOpenFileForReading(void* manager, const char* name, void** file) {
  if (file != nullptr) *file = nullptr;
  if (manager == nullptr || name == nullptr || file == nullptr || name[0] == 0 ||
      strlen(name) >= kNameBytes || ClimbsOut(name))
    return 0;
  ICFileMgr* files = static_cast<ICFileMgr*>(manager);
  char appFolder[kNameBytes], dataFolder[kNameBytes];
  FolderUtf8(files->GetApplicationPath(), appFolder, kNameBytes);
  FolderUtf8(files->GetApplicationDataPath(), dataFolder, kNameBytes);
  ICFile* opened = nullptr;
  // An absolute name is opened only beneath the folder that contains it, the application folder
  // being tried first. One in neither folder opens nothing.
  if (const char* rest = InFolder(name, appFolder)) {
    opened = OpenBeneath(appFolder, rest);
  } else if (const char* rest2 = InFolder(name, dataFolder)) {
    opened = OpenBeneath(dataFolder, rest2);
  } else if (name[0] != '/') {
    // A relative name: the application folder, then the data folder.
    opened = OpenBeneath(appFolder, name);
    if (opened == nullptr) opened = OpenBeneath(dataFolder, name);
  }
  if (opened == nullptr) return 0;
  *file = opened;
  return 1;
}

// Measures by seeking to the end and then returns to the earlier position, so a read in progress
// is not disturbed. Failures give 0, the same as an empty file.
int32_t swvFileSize(void* handle) {
  ICFile* file = static_cast<ICFile*>(handle);
  if (file == nullptr) return 0;
  const int32_t at = file->Tell();
  if (!file->Seek(0, ICFile::FILE_SEEK_END)) return 0;
  const int32_t size = file->Tell();
  file->Seek(at, ICFile::FILE_SEEK_SET);
  return size < 0 ? 0 : size;
}

// Takes whence before offset, the reverse of ICFile::Seek. An unknown whence is refused before the
// file moves.
int32_t swvFileSeek(void* handle, int32_t whence, int32_t offset) {
  ICFile* file = static_cast<ICFile*>(handle);
  if (file == nullptr) return 0;
  ICFile::eFileSeekMode mode;
  switch (whence) {
    case SWV_SEEK_CUR:
      mode = ICFile::FILE_SEEK_CUR;
      break;
    case SWV_SEEK_SET:
      mode = ICFile::FILE_SEEK_SET;
      break;
    case SWV_SEEK_END:
      mode = ICFile::FILE_SEEK_END;
      break;
    default:
      return 0;
  }
  return file->Seek(offset, mode) ? 1 : 0;
}

// The count test also keeps a negative n from turning into a huge unsigned length.
int32_t swvFileReadBytes(void* handle, void* buffer, int32_t n) {
  ICFile* file = static_cast<ICFile*>(handle);
  if (file == nullptr || buffer == nullptr || n <= 0) return 0;
  return static_cast<int32_t>(file->Read(buffer, static_cast<uint32_t>(n)));
}

void swvFileRelease(void* handle) { delete static_cast<ICFile*>(handle); }

// ---- Stream decompression ----

namespace {

// State of one decompression between the start and end calls. sink is the kit's receiver, handed
// back to it with each piece, and buffer holds one piece of output.
struct DecompressContext {
  uint32_t method;
  void* sink;
  z_stream* stream;
  uint8_t buffer[1024];
};

}  // namespace

// Once *out is set, the context must be ended with swvDecompressOnDataEnd even if this returns 0,
// because a failed stream setup leaves it allocated.
int32_t swvDecompressOnDataStart(int32_t method, void* sink, void** out) {
  if (out == nullptr) return 0;
  *out = nullptr;
  if (static_cast<uint32_t>(method) != SWV_DECOMPRESS_ZLIB) return 0;
  auto* context =
      static_cast<DecompressContext*>(np_malloc(static_cast<int>(sizeof(DecompressContext))));
  if (context == nullptr) return 0;
  *out = context;
  context->method = SWV_DECOMPRESS_ZLIB;
  context->sink = sink;
  context->stream = nullptr;
  memset(context->buffer, 0, sizeof context->buffer);
  auto* stream = static_cast<z_stream*>(np_malloc(static_cast<int>(sizeof(z_stream))));
  if (stream == nullptr) return 0;  // the context stays for the kit to end
  // zlib reads the allocator and input fields in inflateInit; zeros select its default allocator
  // and say that no input is there yet.
  memset(stream, 0, sizeof *stream);
  context->stream = stream;
  return inflateInit(stream) == Z_OK ? 1 : 0;
}

// Feeds one piece of input. The zlib state lives on in the context, so the data may be split at
// any byte between calls.
int32_t swvDecompressOnData(const uint8_t* bytes, int32_t n, void** holder) {
  if (holder == nullptr || *holder == nullptr || n < 0) return 0;
  auto* context = static_cast<DecompressContext*>(*holder);
  if (context->method != SWV_DECOMPRESS_ZLIB || context->stream == nullptr) return 0;
  z_stream* stream = context->stream;
  stream->next_in = const_cast<Bytef*>(bytes);
  stream->avail_in = static_cast<uInt>(n);
  int ok = 1;
  int rc;
  uInt produced;
  // A full buffer means that more output may be waiting, so the loop goes on; a partly filled one
  // ends it. 2500 bytes of output arrive as 1024, 1024 and 452. It also ends when the sink refuses
  // a piece.
  do {
    stream->next_out = context->buffer;
    stream->avail_out = sizeof context->buffer;
    rc = inflate(stream, Z_SYNC_FLUSH);
    produced = static_cast<uInt>(sizeof context->buffer) - stream->avail_out;
    if (produced > 0)
      ok = decompress_AcceptBytes(context->sink, static_cast<int32_t>(produced), context->buffer);
  } while (rc == Z_OK && ok != 0 && produced == sizeof context->buffer);
  if (ok == 0) return 0;
  if (rc == Z_OK || rc == Z_STREAM_END) return 1;
  // When the output ends exactly at a full buffer, say after 2048 bytes, one more round finds
  // nothing to do and zlib reports Z_BUF_ERROR. That is no failure as long as nothing was
  // produced.
  return rc == Z_BUF_ERROR && produced == 0 ? 1 : 0;
}

// Frees the stream before the context that points to it, then clears the holder, so a second call
// returns 0 and frees nothing twice.
int32_t swvDecompressOnDataEnd(void** holder) {
  if (holder == nullptr || *holder == nullptr) return 0;
  auto* context = static_cast<DecompressContext*>(*holder);
  int32_t result = 0;
  if (context->method == SWV_DECOMPRESS_ZLIB && context->stream != nullptr) {
    result = inflateEnd(context->stream) == Z_OK ? 1 : 0;
    np_free(context->stream);
  }
  np_free(context);
  *holder = nullptr;
  return result;
}

// Giving up needs the same teardown as a normal end.
int32_t swvDecompressError(void** holder) { return swvDecompressOnDataEnd(holder); }

// ---- OpenGL ES runtime ----

void swvGLRuntimePrepare(void) {}
void swvGLRuntimeCleanup(void) {}
int32_t swvGLShareContext(void) { return 1; }

uint32_t swvGLContextGeneration(void) { return GLContextGeneration_Android(); }

int32_t swvGLSupportVBO(void) {
  swvDbgPrintf("swvGLSupportVBO: %s", "TRUE");
  return 1;
}

int32_t swvGetGLSubmeshPacking(void) {
  const bool stitch = ZEMRAJNI_ATITC_COMPRESSION_SUPPORTED == 1;
  swvDbgPrintf("swvGetGLSubmeshPacking: %s", stitch ? "STITCH" : "UNSTRIP");
  return stitch ? SWV_PACKING_STITCH : SWV_PACKING_UNSTRIP;
}

// A constant and not a GL query, so it needs no current context.
int32_t swvGetGLMaxTextureSize(void) { return 1024; }

void swvGetGLMaxViewportDims(int32_t dims[2]) {
  dims[0] = 1024;
  dims[1] = 1024;
}

void* swvGetGLStretchBlit(void) { return nullptr; }
int32_t swvGLUnpalettizeImage2D(swvImage*) { return 0; }
int32_t swvGLCanDeleteImage2DData(swvImage*) { return 0; }
swvPopulateVBOFn swvGetGLPopulateVBO(void) { return &swvPopulateVBO_CM_V3F_N3F_T23F_C4UB; }

namespace {

// Three float components of vertex j from 16-bit (code 4) or 8-bit components.
void Components(uint8_t* out, int32_t code, const void* array, int32_t j) {
  float v[3];
  for (int i = 0; i < 3; ++i)
    v[i] = code == 4 ? static_cast<float>(static_cast<const int16_t*>(array)[j * 3 + i])
                     : static_cast<float>(static_cast<const int8_t*>(array)[j * 3 + i]);
  // Goes through a local array and memcpy, which puts no alignment demand on out; 12 bytes are
  // written.
  memcpy(out, v, sizeof v);
}

// Bytes one vertex takes in the output: 8 for two floats, 12 for three. An unlisted type takes
// none, so the measuring and writing passes still agree.
int32_t TexCoordBytes(int32_t type) {
  return type == 5 || type == 7 ? 8 : type == 6 || type == 8 ? 12 : 0;
}

}  // namespace

// Not used
int32_t swvPopulateVBO_CM_V3F_N3F_T23F_C4UB(const swvVertexData* data, void* out,
                                            swvVBOFormat* format) {
  // Lays out one interleaved record per vertex. A null out fills in the format and returns the
  // size needed; the same data with a buffer then writes it, and the buffer must have at least
  // that size.
  if (data == nullptr || format == nullptr) return 0;
  m3g::swvVBOAttribute* entries[5] = {&format->position, &format->normal, &format->color,
                                      &format->texCoord[0], &format->texCoord[1]};
  // Offset -1 marks an attribute that the data does not have.
  for (m3g::swvVBOAttribute* e : entries) *e = {-1, 0, 0};
  // The running size doubles as the next attribute's offset. Positions, normals, one pair of
  // texture coordinates and colours give offsets 0, 12, 24 and 32 and a size of 36.
  int32_t size = 0;
  if (data->positions != nullptr) {
    format->position = {size, 0, GL_FLOAT};
    size += 12;
  }
  if (data->normals != nullptr) {
    format->normal = {size, 0, GL_FLOAT};
    size += 12;
  }
  for (int unit = 0; unit < 2; ++unit) {
    if (data->texCoords[unit] == nullptr) continue;
    format->texCoord[unit] = {size, 0, GL_FLOAT};
    size += TexCoordBytes(data->texCoordType[unit]);
  }
  if (data->colors != nullptr) {
    format->color = {size, 0, GL_UNSIGNED_BYTE};
    size += 4;
  }
  // The stride is known only after all attributes are counted, so it is filled in last.
  for (m3g::swvVBOAttribute* e : entries) e->stride = size;
  // Multiplied in 64 bits so the range test sees the true product; 100 vertices of 36 bytes give
  // 3600.
  const int64_t total = static_cast<int64_t>(data->count) * size;
  if (data->count < 0 || total > 0x7FFFFFFF) return 0;
  if (out == nullptr) return static_cast<int32_t>(total);
  uint8_t* p = static_cast<uint8_t*>(out);
  // Must write the attributes in the order in which the offsets were given out above, since p just
  // moves forward.
  for (int32_t j = 0; j < data->count; ++j) {
    if (data->positions != nullptr) {
      Components(p, data->positionCode, data->positions, j);
      p += 12;
    }
    if (data->normals != nullptr) {
      Components(p, data->normalCode, data->normals, j);
      p += 12;
    }
    for (int unit = 0; unit < 2; ++unit) {
      const void* coords = data->texCoords[unit];
      if (coords == nullptr) continue;
      const int32_t type = data->texCoordType[unit];
      const int32_t bytes = TexCoordBytes(type);
      if (type == 5 || type == 6) {
        memcpy(p, static_cast<const uint8_t*>(coords) + static_cast<size_t>(j) * bytes,
               static_cast<size_t>(bytes));
      } else if (type == 7 || type == 8) {
        const int32_t n = bytes / 4;
        for (int32_t i = 0; i < n; ++i) {
          // Types 7 and 8 are 16.16 fixed point: 98304 becomes 1.5.
          const float v =
              static_cast<float>(static_cast<const int32_t*>(coords)[j * n + i]) / 65536.0f;
          memcpy(p + i * 4, &v, 4);
        }
      }
      p += bytes;
    }
    if (data->colors != nullptr) {
      // Colour code 2 is packed three bytes to a vertex with no alpha, which is taken as 255;
      // other codes step by four.
      const bool rgb = data->colorCode == 2;
      const uint8_t* c = data->colors + static_cast<size_t>(j) * (rgb ? 3 : 4);
      p[0] = c[0];
      p[1] = c[1];
      p[2] = c[2];
      const int64_t a = rgb ? 255 : c[3];
      // alphaFactor is 16.16 fixed point, and adding 0x8000 rounds to nearest: 255 with a factor
      // of 32768 gives 127.5, stored as 128.
      p[3] = static_cast<uint8_t>((a * data->alphaFactor + 0x8000) >> 16);
      p += 4;
    }
  }
  return static_cast<int32_t>(total);
}

void glGenBuffersSUPERSCAPE(GLsizei n, GLuint* buffers) { glGenBuffers(n, buffers); }
void glBindBufferSUPERSCAPE(GLenum target, GLuint buffer) { glBindBuffer(target, buffer); }
void glBufferDataSUPERSCAPE(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
  glBufferData(target, size, data, usage);
}
void glBufferSubDataSUPERSCAPE(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
  glBufferSubData(target, offset, size, data);
}
void glDeleteBuffersSUPERSCAPE(GLsizei n, const GLuint* buffers) { glDeleteBuffers(n, buffers); }

// ---- Images as drawing targets ----

namespace {

// Lives from swvGLBindImage to swvGLReleaseImage. It only borrows both surfaces.
struct ImageBinding {
  ICRenderSurface* surface;
  ICRenderSurface* previous;
};

}  // namespace

// On success the image carries the binding, which swvGLReleaseImage must free. On failure
// image->binding is not touched and nothing stays allocated.
int32_t swvGLBindImage(swvImage* image) {
  if (image == nullptr) return 0;
  auto* binding = static_cast<ImageBinding*>(np_malloc(static_cast<int>(sizeof(ImageBinding))));
  if (binding == nullptr) return 0;
  binding->surface = nullptr;
  binding->previous = nullptr;
  CSwerve* swerve = CSwerve::GetInstance();
  if (swerve != nullptr && swerve->m_graphics != nullptr)
    binding->surface = swerve->m_graphics->GetMutableSurface(image);
  if (binding->surface == nullptr) {
    np_free(binding);
    return 0;
  }
  ICGraphics* graphics = ICGraphics::GetInstance();
  // Read before Bind so that the release can return to the target in use until now.
  binding->previous = graphics != nullptr ? graphics->GetTargetSurface() : nullptr;
  image->binding = binding;
  binding->surface->Bind();
  return 1;
}

// Makes the image's surface current again without changing the remembered previous target.
int32_t swvGLRebindImage(swvImage* image, void*) {
  if (image == nullptr || image->binding == nullptr) return 0;
  auto* binding = static_cast<ImageBinding*>(image->binding);
  if (binding->surface == nullptr) return 0;
  binding->surface->Bind();
  return 1;
}

// Copies the drawing back into the image's pixels and ends the binding. The rebind comes first
// because glReadPixels reads whatever target is current.
int32_t swvGLReleaseImage(swvImage* image, void* context) {
  if (!swvGLRebindImage(image, context)) return 0;
  int32_t result = 0;
  const int32_t width = image->width, height = image->height;
  const int32_t bpp = m3g::BytesPerPixel(image->format);
  // Always four bytes a pixel, since the read asks for RGBA whatever the image's format; 64 bits
  // keep the product from wrapping.
  const int64_t bytes = static_cast<int64_t>(width) * height * 4;
  uint8_t* rgba = width > 0 && height > 0 && bytes <= 0x7FFFFFFF
                      ? static_cast<uint8_t*>(np_malloc(static_cast<int>(bytes)))
                      : nullptr;
  if (rgba != nullptr && bpp != 0 && image->pixels != nullptr) {
    // Rows must follow each other without padding, as the loop below assumes. An alignment of 8
    // would pad a row of 3 pixels from 12 to 16 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // GL's first row is the image's last; each pixel keeps the image's own
    // bytes (luminance from red, alpha from alpha).
    for (int32_t row = 0; row < height; ++row) {
      const uint8_t* in = rgba + static_cast<size_t>(row) * width * 4;
      // With a height of 4, row 0 of the read goes to row 3 of the image.
      uint8_t* out = image->pixels + static_cast<size_t>(height - 1 - row) * width * bpp;
      for (int32_t x = 0; x < width; ++x, in += 4, out += bpp) {
        switch (image->format) {
          case m3g::kFormatAlpha:
            out[0] = in[3];
            break;
          case m3g::kFormatLuminance:
            out[0] = in[0];
            break;
          case m3g::kFormatLuminanceAlpha:
            out[0] = in[0];
            out[1] = in[3];
            break;
          default:
            // Takes the leading bytes of the RGBA pixel, so a format of three bytes loses the
            // alpha.
            memcpy(out, in, static_cast<size_t>(bpp));
            break;
        }
      }
    }
    result = 1;
  }
  // From here on the steps run even when the pixels could not be read, so the previous target
  // comes back and the binding is freed in either case; only the result tells the difference.
  np_free(rgba);
  auto* binding = static_cast<ImageBinding*>(image->binding);
  if (binding->previous != nullptr) binding->previous->Bind();
  np_free(binding);
  image->binding = nullptr;
  return result;
}
