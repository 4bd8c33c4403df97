// The kit's contract with its host: plain C functions the host defines and the
// kit calls (on the host's thread) for memory, strings, time, files, stream
// decompression, PNG decoding and its OpenGL ES runtime, and the one function
// the kit offers the host back (decompress_AcceptBytes). Results are 1 for
// success and 0 for failure unless noted; pointers are null on failure.
#ifndef KQ_M3G_HOST_HOOKS_H
#define KQ_M3G_HOST_HOOKS_H

#include <GLES/gl.h>
#include <stdint.h>

#include "m3g/kit.h"

// "ZLIB" packed with 'Z' in the top byte: the one decompression method.
#define SWV_DECOMPRESS_ZLIB 0x5A4C4942

// Seek origins as the kit passes them.
enum { SWV_SEEK_CUR = 0, SWV_SEEK_SET = 1, SWV_SEEK_END = 2 };

// Packing of submeshes the host asks for.
enum { SWV_PACKING_UNSTRIP = 1, SWV_PACKING_STITCH = 2 };

// The sink handle the kit gives to the decompression hooks: each inflated
// chunk goes to accept(self, ...), which answers non-zero when it took it.
struct swvDecompressSink {
  int32_t (*accept)(void* self, int32_t n, const uint8_t* bytes);
  void* self;
};

typedef int32_t (*swvPopulateVBOFn)(const m3g::swvVertexData* data, void* out,
                                    m3g::swvVBOFormat* format);

extern "C" {

// Memory, strings, time and debug output.
void* swvSystemAllocate(int32_t size);
void swvSystemFree(void* block);
void* swvMemCpy(void* dst, const void* src, int32_t n);
void* swvMemSet(void* block, int32_t value, int32_t n);
int32_t swvStrLen(const char* s);
char* swvStrStr(const char* s, const char* pattern);
char* swvStrChr(const char* s, int32_t c);
int32_t swvStrNCmp(const char* a, const char* b, int32_t n);
// A copy the kit frees with swvSystemFree; null for a null or empty text.
char* swvStrDup(const char* s);
char* swvStrLwr(const char* s);
uint32_t swvSystemTimeMS(void);
void swvExit(void);
void swvDbgPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
uint32_t swvAdler32(uint32_t adler, const uint8_t* bytes, int32_t n);

// Files, opened by name for reading only.
void* swvFileManagerGetInstance(void);
void swvFileManagerRelease(void* manager);
int32_t swvFileManagerOpenFileForReading(void* manager, const char* name, void** file);
int32_t swvFileSize(void* file);
int32_t swvFileSeek(void* file, int32_t whence, int32_t offset);
int32_t swvFileReadBytes(void* file, void* buffer, int32_t n);
void swvFileRelease(void* file);

// Stream decompression: a context made by Start, fed chunk by chunk (each
// inflated chunk goes to decompress_AcceptBytes of the sink), ended by End or
// Error, which free it and clear the holder.
int32_t swvDecompressOnDataStart(int32_t method, void* sink, void** context);
int32_t swvDecompressOnData(const uint8_t* bytes, int32_t n, void** context);
int32_t swvDecompressOnDataEnd(void** context);
int32_t swvDecompressError(void** context);
// The kit's entry for a swvDecompressSink: non-zero when the bytes were taken.
int32_t decompress_AcceptBytes(void* sink, int32_t n, const uint8_t* bytes);

// PNG held in memory to a new Image2D. 0 only when the kit refused to make
// or initialise the image; *image is null unless decoding succeeded.
int32_t swvPNGLoadBuffer(m3g::ISwerve* system, int32_t length, const uint8_t* bytes,
                         m3g::IImage2D** image);

// OpenGL ES runtime.
void swvGLRuntimePrepare(void);
void swvGLRuntimeCleanup(void);
int32_t swvGLShareContext(void);
// The host's count of GL contexts: texture and buffer names the kit made under
// another count went with their context; the kit forgets them unused and
// undeleted and makes them again from the pixels and vertices it keeps.
uint32_t swvGLContextGeneration(void);
int32_t swvGLSupportVBO(void);
int32_t swvGetGLSubmeshPacking(void);
int32_t swvGetGLMaxTextureSize(void);
void swvGetGLMaxViewportDims(int32_t dims[2]);
void* swvGetGLStretchBlit(void);
int32_t swvGLUnpalettizeImage2D(m3g::swvImage* image);
int32_t swvGLCanDeleteImage2DData(m3g::swvImage* image);
swvPopulateVBOFn swvGetGLPopulateVBO(void);
// Interleaves the vertex data into out (null: only the size); bytes written or needed.
int32_t swvPopulateVBO_CM_V3F_N3F_T23F_C4UB(const m3g::swvVertexData* data, void* out,
                                            m3g::swvVBOFormat* format);
void glGenBuffersSUPERSCAPE(GLsizei n, GLuint* buffers);
void glBindBufferSUPERSCAPE(GLenum target, GLuint buffer);
void glBufferDataSUPERSCAPE(GLenum target, GLsizeiptr size, const void* data, GLenum usage);
void glBufferSubDataSUPERSCAPE(GLenum target, GLintptr offset, GLsizeiptr size, const void* data);
void glDeleteBuffersSUPERSCAPE(GLsizei n, const GLuint* buffers);
// Image as the drawing target: bind makes the host's surface for it current;
// release reads the drawn pixels back into the image and restores the target.
int32_t swvGLBindImage(m3g::swvImage* image);
int32_t swvGLRebindImage(m3g::swvImage* image, void* context);
int32_t swvGLReleaseImage(m3g::swvImage* image, void* context);

}  // extern "C"

#endif  // KQ_M3G_HOST_HOOKS_H
