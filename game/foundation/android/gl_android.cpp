/*
 * Gives the engine an OpenGL ES 1.x interface whose functions end in _Android and lead to the
 * driver. Three of them, glOrthox, glViewport and glScissor, first convert coordinates with the
 * upscale factors and screen offsets held by the link layer. Functions with OES in their names are
 * looked up through EGL on first use and do nothing, or return 0, if the lookup fails. The rest
 * pass their arguments on unchanged. At the end, a generation counter tells holders of GL names
 * whether the context that made them has been lost.
 */
#include "GL_Android.h"

#include <EGL/egl.h>
#include <android/log.h>

#include "JNILink.h"

extern "C" {

// Scales the four side planes and then subtracts the screen offset; the depth planes pass through.
// With a factor of 2 and an x offset of 16, planes 0 and 480 become -16 and 944, so the range is
// shifted but still 960 wide.
void glOrthox_Android(GLfixed left, GLfixed right, GLfixed bottom, GLfixed top, GLfixed zNear,
                      GLfixed zFar) {
  // The offset is in whole pixels and the planes are in 16.16, so 16 pixels become 16 * 65536 =
  // 1048576. Shifting as unsigned keeps a negative offset well defined: -1 turns into 0xFFFF0000,
  // which is -1.0.
  const int offsetX = static_cast<int>(static_cast<unsigned>(__zemrajni_screen_offset_x) << 16);
  const int offsetY = static_cast<int>(static_cast<unsigned>(__zemrajni_screen_offset_y) << 16);
  left = zemrajni_fixedmul(left, __zemrajni_upscale_factor_x) - offsetX;
  right = zemrajni_fixedmul(right, __zemrajni_upscale_factor_x) - offsetX;
  bottom = zemrajni_fixedmul(bottom, __zemrajni_upscale_factor_y) - offsetY;
  top = zemrajni_fixedmul(top, __zemrajni_upscale_factor_y) - offsetY;
  glOrthox(left, right, bottom, top, zNear, zFar);
}

// Multiplying a whole pixel count by a fixed-point factor gives whole pixels again, so x 10 at a
// factor of 2 becomes 20. The screen offset is not applied here, unlike in glOrthox_Android and
// glScissor_Android.
void glViewport_Android(GLint x, GLint y, GLsizei width, GLsizei height) {
  glViewport(zemrajni_fixedmul(x, __zemrajni_upscale_factor_x),
             zemrajni_fixedmul(y, __zemrajni_upscale_factor_y),
             zemrajni_fixedmul(width, __zemrajni_upscale_factor_x),
             zemrajni_fixedmul(height, __zemrajni_upscale_factor_y));
}

// The offset is subtracted as plain pixels, without the 16-bit shift that glOrthox_Android needs.
// With a factor of 2 and an x offset of 16, a box at x 10 and 100 wide becomes x 4 and 200 wide;
// the size isn't touched by the offset.
void glScissor_Android(GLint x, GLint y, GLsizei width, GLsizei height) {
  glScissor(zemrajni_fixedmul(x, __zemrajni_upscale_factor_x) - __zemrajni_screen_offset_x,
            zemrajni_fixedmul(y, __zemrajni_upscale_factor_y) - __zemrajni_screen_offset_y,
            zemrajni_fixedmul(width, __zemrajni_upscale_factor_x),
            zemrajni_fixedmul(height, __zemrajni_upscale_factor_y));
}

// The first message is written before GL is asked for errors, so it appears even when there are
// none. Call and args are printed back to back, so any brackets have to be part of args.
void __zemrajnidebug_print_gl_error(const char *file, int line, const char *call,
                                    const char *args) {
  static constexpr const char *kTag = "ZemraGame";
  __android_log_print(ANDROID_LOG_ERROR, kTag, "%s%s made at %s:%d", call, args, file, line);
  // glGetError hands out one recorded flag at a time and clears it, so the loop goes on until
  // GL_NO_ERROR. Stopping earlier would leave a flag behind to be blamed on a later call.
  for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
    const char *name = nullptr;
    switch (error) {
      case GL_INVALID_ENUM:
        name = "GL_INVALID_ENUM";
        break;
      case GL_INVALID_VALUE:
        name = "GL_INVALID_VALUE";
        break;
      case GL_INVALID_OPERATION:
        name = "GL_INVALID_OPERATION";
        break;
      case GL_STACK_OVERFLOW:
        name = "GL_STACK_OVERFLOW";
        break;
      case GL_STACK_UNDERFLOW:
        name = "GL_STACK_UNDERFLOW";
        break;
      case GL_OUT_OF_MEMORY:
        name = "GL_OUT_OF_MEMORY";
        break;
      // Codes without a case, such as the framebuffer extension's error 0x0506, keep a null name
      // and are logged in hex below.
      default:
        break;
    }
    if (name != nullptr) {
      __android_log_print(ANDROID_LOG_ERROR, kTag, "For call %s%s, GL error %s at %s:%d", call,
                          args, name, file, line);
    } else {
      __android_log_print(ANDROID_LOG_ERROR, kTag,
                          "For call %s%s, unknown GL error at %s:%d    error: %x", call, args, file,
                          line, error);
    }
  }
}

// Selects the unit that later texture binds and environment calls act on;
// glClientActiveTexture_Android selects separately for the texture coordinate array.
void glActiveTexture_Android(GLenum texture) { glActiveTexture(texture); }

void glAlphaFunc_Android(GLenum func, GLfloat ref) { glAlphaFunc(func, ref); }

// The reference value is 16.16, so 0x8000 stands for an alpha of 0.5.
void glAlphaFuncx_Android(GLenum func, GLfixed ref) { glAlphaFuncx(func, ref); }

// The binding changes how later pointer arguments are read: with a buffer bound to GL_ARRAY_BUFFER
// the array pointer calls take a byte offset, and with 0 bound they take a client address.
void glBindBuffer_Android(GLenum target, GLuint buffer) { glBindBuffer(target, buffer); }

// Binding 0 returns to the default framebuffer of the surface. Without the extension the call has
// no effect and later drawing still goes to the target bound before.
void glBindFramebufferOES_Android(GLenum target, GLuint framebuffer) {
  // The static is filled once, on the first call, and C++ makes that initialisation thread-safe. A
  // null result is kept as well, so the lookup isn't repeated. The pointer does not depend on the
  // current context and stays usable after a context is lost. The other OES wrappers follow the
  // same pattern.
  static const auto fn =
      reinterpret_cast<PFNGLBINDFRAMEBUFFEROESPROC>(eglGetProcAddress("glBindFramebufferOES"));
  if (!fn) return;
  fn(target, framebuffer);
}

void glBindRenderbufferOES_Android(GLenum target, GLuint renderbuffer) {
  static const auto fn =
      reinterpret_cast<PFNGLBINDRENDERBUFFEROESPROC>(eglGetProcAddress("glBindRenderbufferOES"));
  if (!fn) return;
  fn(target, renderbuffer);
}

void glBindTexture_Android(GLenum target, GLuint texture) { glBindTexture(target, texture); }

void glBlendFunc_Android(GLenum sfactor, GLenum dfactor) { glBlendFunc(sfactor, dfactor); }

// A null data pointer reserves the storage and leaves its contents undefined until
// glBufferSubData_Android fills them.
void glBufferData_Android(GLenum target, GLsizeiptr size, const void *data, GLenum usage) {
  glBufferData(target, size, data, usage);
}

// The range must lie within the storage made by glBufferData_Android, because this call can't
// enlarge it.
void glBufferSubData_Android(GLenum target, GLintptr offset, GLsizeiptr size, const void *data) {
  glBufferSubData(target, offset, size, data);
}

GLenum glCheckFramebufferStatusOES_Android(GLenum target) {
  static const auto fn = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSOESPROC>(
      eglGetProcAddress("glCheckFramebufferStatusOES"));
  // The fallback 0 differs from GL_FRAMEBUFFER_COMPLETE_OES, so a caller that tests for
  // completeness takes its failure path when the extension is missing.
  if (!fn) return 0;
  return fn(target);
}

// The scissor box and the write masks limit a clear, so a depth mask left at GL_FALSE keeps the
// depth buffer from being cleared.
void glClear_Android(GLbitfield mask) { glClear(mask); }

void glClearColor_Android(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
  glClearColor(red, green, blue, alpha);
}

// Components are 16.16: 0x10000 is full intensity and 0x8000 is half.
void glClearColorx_Android(GLfixed red, GLfixed green, GLfixed blue, GLfixed alpha) {
  glClearColorx(red, green, blue, alpha);
}

void glClearDepthf_Android(GLfloat d) { glClearDepthf(d); }

void glClearDepthx_Android(GLfixed depth) { glClearDepthx(depth); }

void glClearStencil_Android(GLint s) { glClearStencil(s); }

void glClientActiveTexture_Android(GLenum texture) { glClientActiveTexture(texture); }

// GL transforms the plane by the model-view matrix current at this call, so the matrix has to be
// set beforehand.
void glClipPlanef_Android(GLenum p, const GLfloat *eqn) { glClipPlanef(p, eqn); }

void glClipPlanex_Android(GLenum plane, const GLfixed *equation) { glClipPlanex(plane, equation); }

void glColor4f_Android(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
  glColor4f(red, green, blue, alpha);
}

// Bytes map onto 0.0 to 1.0, so 255 is 1.0 and 51 is 0.2.
void glColor4ub_Android(GLubyte red, GLubyte green, GLubyte blue, GLubyte alpha) {
  glColor4ub(red, green, blue, alpha);
}

void glColor4x_Android(GLfixed red, GLfixed green, GLfixed blue, GLfixed alpha) {
  glColor4x(red, green, blue, alpha);
}

void glColorMask_Android(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha) {
  glColorMask(red, green, blue, alpha);
}

// GL keeps the pointer and reads through it only at the draw call, so with no buffer bound the
// array has to outlive this call. The vertex, normal, texture coordinate, point size, matrix index
// and weight pointers behave alike.
void glColorPointer_Android(GLint size, GLenum type, GLsizei stride, const void *pointer) {
  glColorPointer(size, type, stride, pointer);
}

// imageSize is the byte count of the compressed data and has to match what the format needs for
// this width and height, otherwise GL rejects the upload.
void glCompressedTexImage2D_Android(GLenum target, GLint level, GLenum internalformat,
                                    GLsizei width, GLsizei height, GLint border, GLsizei imageSize,
                                    const void *data) {
  glCompressedTexImage2D(target, level, internalformat, width, height, border, imageSize, data);
}

void glCompressedTexSubImage2D_Android(GLenum target, GLint level, GLint xoffset, GLint yoffset,
                                       GLsizei width, GLsizei height, GLenum format,
                                       GLsizei imageSize, const void *data) {
  glCompressedTexSubImage2D(target, level, xoffset, yoffset, width, height, format, imageSize,
                            data);
}

// The source rectangle is in window pixels and isn't scaled here, so it has to allow for the
// scaling done in glViewport_Android.
void glCopyTexImage2D_Android(GLenum target, GLint level, GLenum internalformat, GLint x, GLint y,
                              GLsizei width, GLsizei height, GLint border) {
  glCopyTexImage2D(target, level, internalformat, x, y, width, height, border);
}

void glCopyTexSubImage2D_Android(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x,
                                 GLint y, GLsizei width, GLsizei height) {
  glCopyTexSubImage2D(target, level, xoffset, yoffset, x, y, width, height);
}

void glCullFace_Android(GLenum mode) { glCullFace(mode); }

// Chooses the palette matrix that is changed while the matrix mode is GL_MATRIX_PALETTE_OES.
void glCurrentPaletteMatrixOES_Android(GLuint matrixpaletteindex) {
  static const auto fn = reinterpret_cast<PFNGLCURRENTPALETTEMATRIXOESPROC>(
      eglGetProcAddress("glCurrentPaletteMatrixOES"));
  if (!fn) return;
  fn(matrixpaletteindex);
}

// GL ignores the name 0 and names it doesn't know. A deleted buffer that is bound goes back to
// binding 0, after which array pointers are read as client addresses.
void glDeleteBuffers_Android(GLsizei n, const GLuint *buffers) { glDeleteBuffers(n, buffers); }

// Deleting the framebuffer that is bound puts the default one back in its place. If the lookup
// fails, the names are not released.
void glDeleteFramebuffersOES_Android(GLsizei n, const GLuint *framebuffers) {
  static const auto fn = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSOESPROC>(
      eglGetProcAddress("glDeleteFramebuffersOES"));
  if (!fn) return;
  fn(n, framebuffers);
}

void glDeleteRenderbuffersOES_Android(GLsizei n, const GLuint *renderbuffers) {
  static const auto fn = reinterpret_cast<PFNGLDELETERENDERBUFFERSOESPROC>(
      eglGetProcAddress("glDeleteRenderbuffersOES"));
  if (!fn) return;
  fn(n, renderbuffers);
}

// A deleted texture that is bound is replaced by texture 0 on its binding, so drawing afterwards
// needs a fresh bind.
void glDeleteTextures_Android(GLsizei n, const GLuint *textures) { glDeleteTextures(n, textures); }

void glDepthFunc_Android(GLenum func) { glDepthFunc(func); }

void glDepthMask_Android(GLboolean flag) { glDepthMask(flag); }

void glDepthRangef_Android(GLfloat n, GLfloat f) { glDepthRangef(n, f); }

void glDepthRangex_Android(GLfixed n, GLfixed f) { glDepthRangex(n, f); }

void glDisable_Android(GLenum cap) { glDisable(cap); }

void glDisableClientState_Android(GLenum array) { glDisableClientState(array); }

// Uses the client arrays enabled at this moment, so the pointers and enables must be set up first.
void glDrawArrays_Android(GLenum mode, GLint first, GLsizei count) {
  glDrawArrays(mode, first, count);
}

// With a buffer bound to GL_ELEMENT_ARRAY_BUFFER, indices is a byte offset into it; otherwise it
// is a client address.
void glDrawElements_Android(GLenum mode, GLsizei count, GLenum type, const void *indices) {
  glDrawElements(mode, count, type, indices);
}

// Draws a screen-aligned rectangle in window coordinates. The matrices don't apply to it, and
// neither do the scale and offset used in glOrthox_Android, so callers have to pass real pixels.
void glDrawTexfOES_Android(GLfloat x, GLfloat y, GLfloat z, GLfloat width, GLfloat height) {
  static const auto fn = reinterpret_cast<PFNGLDRAWTEXFOESPROC>(eglGetProcAddress("glDrawTexfOES"));
  if (!fn) return;
  fn(x, y, z, width, height);
}

// coords points to five values in the order x, y, z, width, height, as for the other vector forms
// of this call.
void glDrawTexfvOES_Android(const GLfloat *coords) {
  static const auto fn =
      reinterpret_cast<PFNGLDRAWTEXFVOESPROC>(eglGetProcAddress("glDrawTexfvOES"));
  if (!fn) return;
  fn(coords);
}

void glDrawTexiOES_Android(GLint x, GLint y, GLint z, GLint width, GLint height) {
  static const auto fn = reinterpret_cast<PFNGLDRAWTEXIOESPROC>(eglGetProcAddress("glDrawTexiOES"));
  if (!fn) return;
  fn(x, y, z, width, height);
}

void glDrawTexivOES_Android(const GLint *coords) {
  static const auto fn =
      reinterpret_cast<PFNGLDRAWTEXIVOESPROC>(eglGetProcAddress("glDrawTexivOES"));
  if (!fn) return;
  fn(coords);
}

void glDrawTexsOES_Android(GLshort x, GLshort y, GLshort z, GLshort width, GLshort height) {
  static const auto fn = reinterpret_cast<PFNGLDRAWTEXSOESPROC>(eglGetProcAddress("glDrawTexsOES"));
  if (!fn) return;
  fn(x, y, z, width, height);
}

void glDrawTexsvOES_Android(const GLshort *coords) {
  static const auto fn =
      reinterpret_cast<PFNGLDRAWTEXSVOESPROC>(eglGetProcAddress("glDrawTexsvOES"));
  if (!fn) return;
  fn(coords);
}

// The values are 16.16, so 10 pixels are passed as 655360; the integer forms take 10 as it is.
void glDrawTexxOES_Android(GLfixed x, GLfixed y, GLfixed z, GLfixed width, GLfixed height) {
  static const auto fn = reinterpret_cast<PFNGLDRAWTEXXOESPROC>(eglGetProcAddress("glDrawTexxOES"));
  if (!fn) return;
  fn(x, y, z, width, height);
}

void glDrawTexxvOES_Android(const GLfixed *coords) {
  static const auto fn =
      reinterpret_cast<PFNGLDRAWTEXXVOESPROC>(eglGetProcAddress("glDrawTexxvOES"));
  if (!fn) return;
  fn(coords);
}

void glEnable_Android(GLenum cap) { glEnable(cap); }

void glEnableClientState_Android(GLenum array) { glEnableClientState(array); }

// Blocks until GL has completed the commands issued so far, whereas glFlush_Android only sees that
// they get started.
void glFinish_Android(void) { glFinish(); }

void glFlush_Android(void) { glFlush(); }

void glFogf_Android(GLenum pname, GLfloat param) { glFogf(pname, param); }

void glFogfv_Android(GLenum pname, const GLfloat *params) { glFogfv(pname, params); }

void glFogx_Android(GLenum pname, GLfixed param) { glFogx(pname, param); }

void glFogxv_Android(GLenum pname, const GLfixed *param) { glFogxv(pname, param); }

// Works on the framebuffer that is bound, so the bind must come first. A renderbuffer of 0
// detaches what is attached.
void glFramebufferRenderbufferOES_Android(GLenum target, GLenum attachment,
                                          GLenum renderbuffertarget, GLuint renderbuffer) {
  static const auto fn = reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFEROESPROC>(
      eglGetProcAddress("glFramebufferRenderbufferOES"));
  if (!fn) return;
  fn(target, attachment, renderbuffertarget, renderbuffer);
}

// A texture name of 0 detaches the current image. After changing attachments, callers can ask
// glCheckFramebufferStatusOES_Android whether the set is usable.
void glFramebufferTexture2DOES_Android(GLenum target, GLenum attachment, GLenum textarget,
                                       GLuint texture, GLint level) {
  static const auto fn = reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DOESPROC>(
      eglGetProcAddress("glFramebufferTexture2DOES"));
  if (!fn) return;
  fn(target, attachment, textarget, texture, level);
}

void glFrontFace_Android(GLenum mode) { glFrontFace(mode); }

// Near and far must both be positive, or GL reports an error and leaves the matrix as it was.
void glFrustumf_Android(GLfloat l, GLfloat r, GLfloat b, GLfloat t, GLfloat n, GLfloat f) {
  glFrustumf(l, r, b, t, n, f);
}

void glFrustumx_Android(GLfixed l, GLfixed r, GLfixed b, GLfixed t, GLfixed n, GLfixed f) {
  glFrustumx(l, r, b, t, n, f);
}

void glGenBuffers_Android(GLsizei n, GLuint *buffers) { glGenBuffers(n, buffers); }

// If the lookup fails, the array is left as the caller passed it. Setting it to 0 beforehand lets
// the caller tell that no names were made.
void glGenFramebuffersOES_Android(GLsizei n, GLuint *framebuffers) {
  static const auto fn =
      reinterpret_cast<PFNGLGENFRAMEBUFFERSOESPROC>(eglGetProcAddress("glGenFramebuffersOES"));
  if (!fn) return;
  fn(n, framebuffers);
}

// As with framebuffers, a failed lookup writes nothing to the array.
void glGenRenderbuffersOES_Android(GLsizei n, GLuint *renderbuffers) {
  static const auto fn =
      reinterpret_cast<PFNGLGENRENDERBUFFERSOESPROC>(eglGetProcAddress("glGenRenderbuffersOES"));
  if (!fn) return;
  fn(n, renderbuffers);
}

// This only reserves names; a texture object comes into being when its name is first bound. The
// names end with the context, which is what GLContextGeneration_Android lets a holder detect.
void glGenTextures_Android(GLsizei n, GLuint *textures) { glGenTextures(n, textures); }

// Builds the smaller levels from the base level of the bound texture, so it has to follow the
// upload. Without the extension those levels stay missing, and a minifying filter that uses
// mipmaps would make the texture incomplete.
void glGenerateMipmapOES_Android(GLenum target) {
  static const auto fn =
      reinterpret_cast<PFNGLGENERATEMIPMAPOESPROC>(eglGetProcAddress("glGenerateMipmapOES"));
  if (!fn) return;
  fn(target);
}

void glGetBooleanv_Android(GLenum pname, GLboolean *data) { glGetBooleanv(pname, data); }

void glGetBufferParameteriv_Android(GLenum target, GLenum pname, GLint *params) {
  glGetBufferParameteriv(target, pname, params);
}

void glGetClipPlanef_Android(GLenum plane, GLfloat *equation) { glGetClipPlanef(plane, equation); }

void glGetClipPlanex_Android(GLenum plane, GLfixed *equation) { glGetClipPlanex(plane, equation); }

// Reading an error also clears it, so what is fetched here no longer shows up in
// __zemrajnidebug_print_gl_error.
GLenum glGetError_Android(void) { return glGetError(); }

void glGetFixedv_Android(GLenum pname, GLfixed *params) { glGetFixedv(pname, params); }

void glGetFloatv_Android(GLenum pname, GLfloat *data) { glGetFloatv(pname, data); }

// Leaves params untouched if the lookup fails, so the caller should set a default value before
// asking.
void glGetFramebufferAttachmentParameterivOES_Android(GLenum target, GLenum attachment,
                                                      GLenum pname, GLint *params) {
  static const auto fn = reinterpret_cast<PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVOESPROC>(
      eglGetProcAddress("glGetFramebufferAttachmentParameterivOES"));
  if (!fn) return;
  fn(target, attachment, pname, params);
}

void glGetIntegerv_Android(GLenum pname, GLint *data) { glGetIntegerv(pname, data); }

void glGetLightfv_Android(GLenum light, GLenum pname, GLfloat *params) {
  glGetLightfv(light, pname, params);
}

void glGetLightxv_Android(GLenum light, GLenum pname, GLfixed *params) {
  glGetLightxv(light, pname, params);
}

void glGetMaterialfv_Android(GLenum face, GLenum pname, GLfloat *params) {
  glGetMaterialfv(face, pname, params);
}

void glGetMaterialxv_Android(GLenum face, GLenum pname, GLfixed *params) {
  glGetMaterialxv(face, pname, params);
}

void glGetPointerv_Android(GLenum pname, void **params) { glGetPointerv(pname, params); }

// Here too params keeps its old contents when the extension is missing.
void glGetRenderbufferParameterivOES_Android(GLenum target, GLenum pname, GLint *params) {
  static const auto fn = reinterpret_cast<PFNGLGETRENDERBUFFERPARAMETERIVOESPROC>(
      eglGetProcAddress("glGetRenderbufferParameterivOES"));
  if (!fn) return;
  fn(target, pname, params);
}

// The string belongs to GL and must not be freed; the result is null if the name is invalid or no
// context is current.
const GLubyte *glGetString_Android(GLenum name) { return glGetString(name); }

void glGetTexEnvfv_Android(GLenum target, GLenum pname, GLfloat *params) {
  glGetTexEnvfv(target, pname, params);
}

void glGetTexEnviv_Android(GLenum target, GLenum pname, GLint *params) {
  glGetTexEnviv(target, pname, params);
}

void glGetTexEnvxv_Android(GLenum target, GLenum pname, GLfixed *params) {
  glGetTexEnvxv(target, pname, params);
}

void glGetTexParameterfv_Android(GLenum target, GLenum pname, GLfloat *params) {
  glGetTexParameterfv(target, pname, params);
}

void glGetTexParameteriv_Android(GLenum target, GLenum pname, GLint *params) {
  glGetTexParameteriv(target, pname, params);
}

void glGetTexParameterxv_Android(GLenum target, GLenum pname, GLfixed *params) {
  glGetTexParameterxv(target, pname, params);
}

void glHint_Android(GLenum target, GLenum mode) { glHint(target, mode); }

GLboolean glIsBuffer_Android(GLuint buffer) { return glIsBuffer(buffer); }

GLboolean glIsEnabled_Android(GLenum cap) { return glIsEnabled(cap); }

// With no extension the answer is 0, the same as GL_FALSE. A name that was generated but has not
// yet been bound gives GL_FALSE too.
GLboolean glIsFramebufferOES_Android(GLuint framebuffer) {
  static const auto fn =
      reinterpret_cast<PFNGLISFRAMEBUFFEROESPROC>(eglGetProcAddress("glIsFramebufferOES"));
  if (!fn) return 0;
  return fn(framebuffer);
}

GLboolean glIsRenderbufferOES_Android(GLuint renderbuffer) {
  static const auto fn =
      reinterpret_cast<PFNGLISRENDERBUFFEROESPROC>(eglGetProcAddress("glIsRenderbufferOES"));
  if (!fn) return 0;
  return fn(renderbuffer);
}

GLboolean glIsTexture_Android(GLuint texture) { return glIsTexture(texture); }

void glLightModelf_Android(GLenum pname, GLfloat param) { glLightModelf(pname, param); }

void glLightModelfv_Android(GLenum pname, const GLfloat *params) { glLightModelfv(pname, params); }

void glLightModelx_Android(GLenum pname, GLfixed param) { glLightModelx(pname, param); }

void glLightModelxv_Android(GLenum pname, const GLfixed *param) { glLightModelxv(pname, param); }

void glLightf_Android(GLenum light, GLenum pname, GLfloat param) { glLightf(light, pname, param); }

// A light position is transformed by the model-view matrix current at this call, so setting it
// before or after the camera transform gives different results.
void glLightfv_Android(GLenum light, GLenum pname, const GLfloat *params) {
  glLightfv(light, pname, params);
}

void glLightx_Android(GLenum light, GLenum pname, GLfixed param) { glLightx(light, pname, param); }

void glLightxv_Android(GLenum light, GLenum pname, const GLfixed *params) {
  glLightxv(light, pname, params);
}

void glLineWidth_Android(GLfloat width) { glLineWidth(width); }

void glLineWidthx_Android(GLfixed width) { glLineWidthx(width); }

void glLoadIdentity_Android(void) { glLoadIdentity(); }

// Takes 16 values in column order, which places a translation in elements 12 to 14.
void glLoadMatrixf_Android(const GLfloat *m) { glLoadMatrixf(m); }

void glLoadMatrixx_Android(const GLfixed *m) { glLoadMatrixx(m); }

// Copies the current model-view matrix into the palette entry chosen with
// glCurrentPaletteMatrixOES_Android, so that choice and the matrix have to be made first.
void glLoadPaletteFromModelViewMatrixOES_Android(void) {
  static const auto fn = reinterpret_cast<PFNGLLOADPALETTEFROMMODELVIEWMATRIXOESPROC>(
      eglGetProcAddress("glLoadPaletteFromModelViewMatrixOES"));
  if (!fn) return;
  fn();
}

void glLogicOp_Android(GLenum opcode) { glLogicOp(opcode); }

void glMaterialf_Android(GLenum face, GLenum pname, GLfloat param) {
  glMaterialf(face, pname, param);
}

void glMaterialfv_Android(GLenum face, GLenum pname, const GLfloat *params) {
  glMaterialfv(face, pname, params);
}

void glMaterialx_Android(GLenum face, GLenum pname, GLfixed param) {
  glMaterialx(face, pname, param);
}

void glMaterialxv_Android(GLenum face, GLenum pname, const GLfixed *param) {
  glMaterialxv(face, pname, param);
}

// Names the palette matrices that act on each vertex; glWeightPointerOES_Android supplies the
// matching weights, and both should use the same size.
void glMatrixIndexPointerOES_Android(GLint size, GLenum type, GLsizei stride, const void *pointer) {
  static const auto fn = reinterpret_cast<PFNGLMATRIXINDEXPOINTEROESPROC>(
      eglGetProcAddress("glMatrixIndexPointerOES"));
  if (!fn) return;
  fn(size, type, stride, pointer);
}

// Selects the stack that load, multiply, push and pop calls work on, glOrthox_Android included.
// Code that switches to the projection has to switch back before it positions objects.
void glMatrixMode_Android(GLenum mode) { glMatrixMode(mode); }

// The new matrix is multiplied on the right, so the transform given last is the first to act on a
// vertex.
void glMultMatrixf_Android(const GLfloat *m) { glMultMatrixf(m); }

void glMultMatrixx_Android(const GLfixed *m) { glMultMatrixx(m); }

void glMultiTexCoord4f_Android(GLenum target, GLfloat s, GLfloat t, GLfloat r, GLfloat q) {
  glMultiTexCoord4f(target, s, t, r, q);
}

void glMultiTexCoord4x_Android(GLenum texture, GLfixed s, GLfixed t, GLfixed r, GLfixed q) {
  glMultiTexCoord4x(texture, s, t, r, q);
}

void glNormal3f_Android(GLfloat nx, GLfloat ny, GLfloat nz) { glNormal3f(nx, ny, nz); }

void glNormal3x_Android(GLfixed nx, GLfixed ny, GLfixed nz) { glNormal3x(nx, ny, nz); }

void glNormalPointer_Android(GLenum type, GLsizei stride, const void *pointer) {
  glNormalPointer(type, stride, pointer);
}

// Unlike glOrthox_Android, this applies neither the upscale factor nor the screen offset; the
// planes reach GL as given.
void glOrthof_Android(GLfloat l, GLfloat r, GLfloat b, GLfloat t, GLfloat n, GLfloat f) {
  glOrthof(l, r, b, t, n, f);
}

// GL_UNPACK_ALIGNMENT starts at 4, so an RGB image 3 pixels wide is expected to have rows of 12
// bytes, not 9, unless it is set to 1.
void glPixelStorei_Android(GLenum pname, GLint param) { glPixelStorei(pname, param); }

void glPointParameterf_Android(GLenum pname, GLfloat param) { glPointParameterf(pname, param); }

void glPointParameterfv_Android(GLenum pname, const GLfloat *params) {
  glPointParameterfv(pname, params);
}

void glPointParameterx_Android(GLenum pname, GLfixed param) { glPointParameterx(pname, param); }

void glPointParameterxv_Android(GLenum pname, const GLfixed *params) {
  glPointParameterxv(pname, params);
}

void glPointSize_Android(GLfloat size) { glPointSize(size); }

// The pointer type is spelled out by hand here, with GL_APIENTRYP supplying the calling convention
// and the star, so the parameter list must be kept equal to the extension's own.
void glPointSizePointerOES_Android(GLenum type, GLsizei stride, const void *pointer) {
  static const auto fn = reinterpret_cast<void(GL_APIENTRYP)(GLenum, GLsizei, const void *)>(
      eglGetProcAddress("glPointSizePointerOES"));
  if (!fn) return;
  fn(type, stride, pointer);
}

void glPointSizex_Android(GLfixed size) { glPointSizex(size); }

void glPolygonOffset_Android(GLfloat factor, GLfloat units) { glPolygonOffset(factor, units); }

void glPolygonOffsetx_Android(GLfixed factor, GLfixed units) { glPolygonOffsetx(factor, units); }

// Each pop has to match an earlier push on the same stack; one too many raises GL_STACK_UNDERFLOW
// and leaves the matrix unchanged.
void glPopMatrix_Android(void) { glPopMatrix(); }

void glPushMatrix_Android(void) { glPushMatrix(); }

// x and y count window pixels from the lower left and are not scaled here. The buffer needs room
// for the row padding set through GL_PACK_ALIGNMENT.
void glReadPixels_Android(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                          GLenum type, void *pixels) {
  glReadPixels(x, y, width, height, format, type, pixels);
}

// Gives storage to the renderbuffer that is bound and drops what it held before, so this is also
// the call for a change of size.
void glRenderbufferStorageOES_Android(GLenum target, GLenum internalformat, GLsizei width,
                                      GLsizei height) {
  static const auto fn = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEOESPROC>(
      eglGetProcAddress("glRenderbufferStorageOES"));
  if (!fn) return;
  fn(target, internalformat, width, height);
}

void glRotatef_Android(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
  glRotatef(angle, x, y, z);
}

// The angle is in degrees as 16.16, so 90 degrees is 90 * 65536 = 5898240.
void glRotatex_Android(GLfixed angle, GLfixed x, GLfixed y, GLfixed z) {
  glRotatex(angle, x, y, z);
}

void glSampleCoverage_Android(GLfloat value, GLboolean invert) { glSampleCoverage(value, invert); }

void glSampleCoveragex_Android(GLclampx value, GLboolean invert) {
  glSampleCoveragex(value, invert);
}

void glScalef_Android(GLfloat x, GLfloat y, GLfloat z) { glScalef(x, y, z); }

void glScalex_Android(GLfixed x, GLfixed y, GLfixed z) { glScalex(x, y, z); }

void glShadeModel_Android(GLenum mode) { glShadeModel(mode); }

void glStencilFunc_Android(GLenum func, GLint ref, GLuint mask) { glStencilFunc(func, ref, mask); }

void glStencilMask_Android(GLuint mask) { glStencilMask(mask); }

void glStencilOp_Android(GLenum fail, GLenum zfail, GLenum zpass) {
  glStencilOp(fail, zfail, zpass);
}

void glTexCoordPointer_Android(GLint size, GLenum type, GLsizei stride, const void *pointer) {
  glTexCoordPointer(size, type, stride, pointer);
}

void glTexEnvf_Android(GLenum target, GLenum pname, GLfloat param) {
  glTexEnvf(target, pname, param);
}

void glTexEnvfv_Android(GLenum target, GLenum pname, const GLfloat *params) {
  glTexEnvfv(target, pname, params);
}

void glTexEnvi_Android(GLenum target, GLenum pname, GLint param) {
  glTexEnvi(target, pname, param);
}

void glTexEnviv_Android(GLenum target, GLenum pname, const GLint *params) {
  glTexEnviv(target, pname, params);
}

void glTexEnvx_Android(GLenum target, GLenum pname, GLfixed param) {
  glTexEnvx(target, pname, param);
}

void glTexEnvxv_Android(GLenum target, GLenum pname, const GLfixed *params) {
  glTexEnvxv(target, pname, params);
}

// Null pixels allocate the level without filling it, as is usual for a texture that will be
// rendered to. In OpenGL ES 1.x internalformat has to equal format, because no conversion takes
// place.
void glTexImage2D_Android(GLenum target, GLint level, GLint internalformat, GLsizei width,
                          GLsizei height, GLint border, GLenum format, GLenum type,
                          const void *pixels) {
  glTexImage2D(target, level, internalformat, width, height, border, format, type, pixels);
}

void glTexParameterf_Android(GLenum target, GLenum pname, GLfloat param) {
  glTexParameterf(target, pname, param);
}

void glTexParameterfv_Android(GLenum target, GLenum pname, const GLfloat *params) {
  glTexParameterfv(target, pname, params);
}

// Settings belong to the texture bound at the time, not to the unit, so they have to be made for
// each texture.
void glTexParameteri_Android(GLenum target, GLenum pname, GLint param) {
  glTexParameteri(target, pname, param);
}

void glTexParameteriv_Android(GLenum target, GLenum pname, const GLint *params) {
  glTexParameteriv(target, pname, params);
}

void glTexParameterx_Android(GLenum target, GLenum pname, GLfixed param) {
  glTexParameterx(target, pname, param);
}

void glTexParameterxv_Android(GLenum target, GLenum pname, const GLfixed *params) {
  glTexParameterxv(target, pname, params);
}

// Replaces part of an existing level; the rectangle must lie inside the size given to
// glTexImage2D_Android.
void glTexSubImage2D_Android(GLenum target, GLint level, GLint xoffset, GLint yoffset,
                             GLsizei width, GLsizei height, GLenum format, GLenum type,
                             const void *pixels) {
  glTexSubImage2D(target, level, xoffset, yoffset, width, height, format, type, pixels);
}

void glTranslatef_Android(GLfloat x, GLfloat y, GLfloat z) { glTranslatef(x, y, z); }

void glTranslatex_Android(GLfixed x, GLfixed y, GLfixed z) { glTranslatex(x, y, z); }

void glVertexPointer_Android(GLint size, GLenum type, GLsizei stride, const void *pointer) {
  glVertexPointer(size, type, stride, pointer);
}

// Weights are used together with the indices from glMatrixIndexPointerOES_Android when the matrix
// palette is enabled.
void glWeightPointerOES_Android(GLint size, GLenum type, GLsizei stride, const void *pointer) {
  static const auto fn =
      reinterpret_cast<PFNGLWEIGHTPOINTEROESPROC>(eglGetProcAddress("glWeightPointerOES"));
  if (!fn) return;
  fn(size, type, stride, pointer);
}

}  // extern "C"

namespace {
// Starts at 1, so a holder whose stored generation is 0 differs from it from the outset and makes
// its names on first use.
unsigned s_glContextGeneration = 1;
}  // namespace

// Holders store this value beside the names they create. If it differs later, those names went
// with the old context and have to be made anew, without deleting them, because the same numbers
// may already belong to new objects.
unsigned GLContextGeneration_Android() { return s_glContextGeneration; }

// Has to be called once the context is gone and before GL names are used again. The counter is a
// plain variable without a lock, so this and the reads belong on one thread. After 0xFFFFFFFF the
// count wraps to 0 and is moved on to 1.
void GLContextLost_Android() {
  // Never 0, so that 0 may stand for "no names made yet".
  if (++s_glContextGeneration == 0) s_glContextGeneration = 1;
}
