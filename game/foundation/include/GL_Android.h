// The library's GL call layer: one wrapper per OpenGL ES 1.x entry point the
// engine may use, named after it with the suffix _Android. The projection,
// viewport and scissor wrappers map engine coordinates onto the screen through
// the up-scale factors and the advert offsets of the link layer; all others
// pass their arguments through. Extension (OES) entry points are fetched once
// through eglGetProcAddress; when the driver lacks one, its wrapper does
// nothing and returns 0.
#ifndef VAYLO_GL_ANDROID_H
#define VAYLO_GL_ANDROID_H

#include <GLES/gl.h>
#include <GLES/glext.h>

extern "C" {

// Scaled by the up-scale factors; projection and scissor shifted by the offsets.
void glOrthox_Android(GLfixed left, GLfixed right, GLfixed bottom, GLfixed top, GLfixed zNear,
                      GLfixed zFar);
// The viewport is scaled but not shifted: the advert offset already reaches vertices through the
// projection set by glOrthox_Android, so a second shift here would move the picture twice.
void glViewport_Android(GLint x, GLint y, GLsizei width, GLsizei height);
// The scissor box is measured in screen pixels after projection, so it does not inherit the shift
// put into the projection. It needs the offset as well as the scale, or clipping would drift away
// from the picture.
void glScissor_Android(GLint x, GLint y, GLsizei width, GLsizei height);

// Logs the call, then every pending GL error, at error priority under the game's tag.
void __zemrajnidebug_print_gl_error(const char *file, int line, const char *call, const char *args);

// Pass-through wrappers.
void glActiveTexture_Android(GLenum texture);
void glAlphaFunc_Android(GLenum func, GLfloat ref);
// The x forms take 16.16 fixed point, so a threshold of one half is 0x8000 here and 0.5f in the
// float form; passing a plain 1 means 1/65536.
void glAlphaFuncx_Android(GLenum func, GLfixed ref);
// While a buffer is bound to GL_ARRAY_BUFFER, the pointer argument of later vertex array calls is
// a byte offset into it. Bind 0 before passing client memory again.
void glBindBuffer_Android(GLenum target, GLuint buffer);
void glBindFramebufferOES_Android(GLenum target, GLuint framebuffer);
void glBindRenderbufferOES_Android(GLenum target, GLuint renderbuffer);
void glBindTexture_Android(GLenum target, GLuint texture);
void glBlendFunc_Android(GLenum sfactor, GLenum dfactor);
// GL copies the bytes before returning, and a null data pointer only reserves the space. The copy
// dies with the context, which is why a holder keeps its own data for remaking the buffer.
void glBufferData_Android(GLenum target, GLsizeiptr size, const void *data, GLenum usage);
void glBufferSubData_Android(GLenum target, GLintptr offset, GLsizeiptr size, const void *data);
// Without the extension the answer is 0, which differs from GL_FRAMEBUFFER_COMPLETE_OES; comparing
// with that constant therefore treats a missing entry point as an unusable framebuffer.
GLenum glCheckFramebufferStatusOES_Android(GLenum target);
void glClear_Android(GLbitfield mask);
void glClearColor_Android(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
void glClearColorx_Android(GLfixed red, GLfixed green, GLfixed blue, GLfixed alpha);
void glClearDepthf_Android(GLfloat d);
void glClearDepthx_Android(GLfixed depth);
void glClearStencil_Android(GLint s);
// Chooses the texture unit for glTexCoordPointer_Android and for the texture coordinate array
// switch. It is separate from glActiveTexture_Android, so code that sets up a second unit must
// switch both.
void glClientActiveTexture_Android(GLenum texture);
void glClipPlanef_Android(GLenum p, const GLfloat *eqn);
void glClipPlanex_Android(GLenum plane, const GLfixed *equation);
void glColor4f_Android(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
void glColor4ub_Android(GLubyte red, GLubyte green, GLubyte blue, GLubyte alpha);
void glColor4x_Android(GLfixed red, GLfixed green, GLfixed blue, GLfixed alpha);
void glColorMask_Android(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha);
// With no array buffer bound GL keeps the address, not the data, and reads it at the draw call, so
// the array must live until then. A stride of 0 means packed: four GL_UNSIGNED_BYTE parts step 4
// bytes.
void glColorPointer_Android(GLint size, GLenum type, GLsizei stride, const void *pointer);
void glCompressedTexImage2D_Android(GLenum target, GLint level, GLenum internalformat,
                                    GLsizei width, GLsizei height, GLint border, GLsizei imageSize,
                                    const void *data);
void glCompressedTexSubImage2D_Android(GLenum target, GLint level, GLint xoffset, GLint yoffset,
                                       GLsizei width, GLsizei height, GLenum format,
                                       GLsizei imageSize, const void *data);
// Reads the framebuffer in raw screen pixels: x, y, width and height pass unscaled, unlike those
// of glViewport_Android, so the caller has to apply scale and offset itself.
void glCopyTexImage2D_Android(GLenum target, GLint level, GLenum internalformat, GLint x, GLint y,
                              GLsizei width, GLsizei height, GLint border);
void glCopyTexSubImage2D_Android(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x,
                                 GLint y, GLsizei width, GLsizei height);
void glCullFace_Android(GLenum mode);
void glCurrentPaletteMatrixOES_Android(GLuint matrixpaletteindex);
// Deletion goes by number in the current context. A name from an earlier count may by now belong
// to a newer buffer, so a holder compares counts first; zeros in the list are ignored.
void glDeleteBuffers_Android(GLsizei n, const GLuint *buffers);
void glDeleteFramebuffersOES_Android(GLsizei n, const GLuint *framebuffers);
void glDeleteRenderbuffersOES_Android(GLsizei n, const GLuint *renderbuffers);
void glDeleteTextures_Android(GLsizei n, const GLuint *textures);
void glDepthFunc_Android(GLenum func);
void glDepthMask_Android(GLboolean flag);
void glDepthRangef_Android(GLfloat n, GLfloat f);
void glDepthRangex_Android(GLfixed n, GLfixed f);
void glDisable_Android(GLenum cap);
void glDisableClientState_Android(GLenum array);
void glDrawArrays_Android(GLenum mode, GLint first, GLsizei count);
// With an element array buffer bound, indices is a byte offset instead of an address: starting at
// index 6 of GL_UNSIGNED_SHORT data means passing 12.
void glDrawElements_Android(GLenum mode, GLsizei count, GLenum type, const void *indices);
// The DrawTex family places its rectangle in screen pixels, bypassing modelview and projection.
// Neither scale nor offset is applied on the way, so a caller must work out the final pixel
// position and size.
void glDrawTexfOES_Android(GLfloat x, GLfloat y, GLfloat z, GLfloat width, GLfloat height);
void glDrawTexfvOES_Android(const GLfloat *coords);
void glDrawTexiOES_Android(GLint x, GLint y, GLint z, GLint width, GLint height);
void glDrawTexivOES_Android(const GLint *coords);
void glDrawTexsOES_Android(GLshort x, GLshort y, GLshort z, GLshort width, GLshort height);
void glDrawTexsvOES_Android(const GLshort *coords);
void glDrawTexxOES_Android(GLfixed x, GLfixed y, GLfixed z, GLfixed width, GLfixed height);
void glDrawTexxvOES_Android(const GLfixed *coords);
void glEnable_Android(GLenum cap);
void glEnableClientState_Android(GLenum array);
void glFinish_Android(void);
void glFlush_Android(void);
void glFogf_Android(GLenum pname, GLfloat param);
void glFogfv_Android(GLenum pname, const GLfloat *params);
void glFogx_Android(GLenum pname, GLfixed param);
void glFogxv_Android(GLenum pname, const GLfixed *param);
void glFramebufferRenderbufferOES_Android(GLenum target, GLenum attachment,
                                          GLenum renderbuffertarget, GLuint renderbuffer);
void glFramebufferTexture2DOES_Android(GLenum target, GLenum attachment, GLenum textarget,
                                       GLuint texture, GLint level);
void glFrontFace_Android(GLenum mode);
// Passes straight through, so unlike glOrthox_Android it adds no advert offset. Near and far must
// both be positive and different, else GL_INVALID_VALUE is recorded and the matrix stays
// unchanged.
void glFrustumf_Android(GLfloat l, GLfloat r, GLfloat b, GLfloat t, GLfloat n, GLfloat f);
void glFrustumx_Android(GLfixed l, GLfixed r, GLfixed b, GLfixed t, GLfixed n, GLfixed f);
void glGenBuffers_Android(GLsizei n, GLuint *buffers);
// When the driver lacks the extension nothing is written to the array. Set it to 0 beforehand, or
// the caller takes whatever it held for names.
void glGenFramebuffersOES_Android(GLsizei n, GLuint *framebuffers);
void glGenRenderbuffersOES_Android(GLsizei n, GLuint *renderbuffers);
void glGenTextures_Android(GLsizei n, GLuint *textures);
void glGenerateMipmapOES_Android(GLenum target);
void glGetBooleanv_Android(GLenum pname, GLboolean *data);
void glGetBufferParameteriv_Android(GLenum target, GLenum pname, GLint *params);
void glGetClipPlanef_Android(GLenum plane, GLfloat *equation);
void glGetClipPlanex_Android(GLenum plane, GLfixed *equation);
// Each call takes one recorded error and clears it. __zemrajnidebug_print_gl_error empties the
// pending ones, so a check made after it finds GL_NO_ERROR unless a later call failed.
GLenum glGetError_Android(void);
void glGetFixedv_Android(GLenum pname, GLfixed *params);
// A matrix query writes 16 floats, so the array must have room. GL_PROJECTION_MATRIX comes back
// with the scale and shift that glOrthox_Android put in.
void glGetFloatv_Android(GLenum pname, GLfloat *data);
void glGetFramebufferAttachmentParameterivOES_Android(GLenum target, GLenum attachment,
                                                      GLenum pname, GLint *params);
// Answers GL's own numbers, which for GL_VIEWPORT and GL_SCISSOR_BOX are already scaled. Handing
// them back to the wrappers scales again: with a factor of 2, a width of 320 is read as 640 and
// set as 1280.
void glGetIntegerv_Android(GLenum pname, GLint *data);
void glGetLightfv_Android(GLenum light, GLenum pname, GLfloat *params);
void glGetLightxv_Android(GLenum light, GLenum pname, GLfixed *params);
void glGetMaterialfv_Android(GLenum face, GLenum pname, GLfloat *params);
void glGetMaterialxv_Android(GLenum face, GLenum pname, GLfixed *params);
void glGetPointerv_Android(GLenum pname, void **params);
void glGetRenderbufferParameterivOES_Android(GLenum target, GLenum pname, GLint *params);
const GLubyte *glGetString_Android(GLenum name);
void glGetTexEnvfv_Android(GLenum target, GLenum pname, GLfloat *params);
void glGetTexEnviv_Android(GLenum target, GLenum pname, GLint *params);
void glGetTexEnvxv_Android(GLenum target, GLenum pname, GLfixed *params);
void glGetTexParameterfv_Android(GLenum target, GLenum pname, GLfloat *params);
void glGetTexParameteriv_Android(GLenum target, GLenum pname, GLint *params);
void glGetTexParameterxv_Android(GLenum target, GLenum pname, GLfixed *params);
void glHint_Android(GLenum target, GLenum mode);
GLboolean glIsBuffer_Android(GLuint buffer);
GLboolean glIsEnabled_Android(GLenum cap);
GLboolean glIsFramebufferOES_Android(GLuint framebuffer);
GLboolean glIsRenderbufferOES_Android(GLuint renderbuffer);
GLboolean glIsTexture_Android(GLuint texture);
void glLightModelf_Android(GLenum pname, GLfloat param);
void glLightModelfv_Android(GLenum pname, const GLfloat *params);
void glLightModelx_Android(GLenum pname, GLfixed param);
void glLightModelxv_Android(GLenum pname, const GLfixed *param);
void glLightf_Android(GLenum light, GLenum pname, GLfloat param);
void glLightfv_Android(GLenum light, GLenum pname, const GLfloat *params);
void glLightx_Android(GLenum light, GLenum pname, GLfixed param);
void glLightxv_Android(GLenum light, GLenum pname, const GLfixed *params);
void glLineWidth_Android(GLfloat width);
void glLineWidthx_Android(GLfixed width);
// The glOrtho and glFrustum calls multiply the current matrix instead of replacing it. Without
// this reset first, a projection set each frame would build up on the last one.
void glLoadIdentity_Android(void);
void glLoadMatrixf_Android(const GLfloat *m);
void glLoadMatrixx_Android(const GLfixed *m);
void glLoadPaletteFromModelViewMatrixOES_Android(void);
void glLogicOp_Android(GLenum opcode);
void glMaterialf_Android(GLenum face, GLenum pname, GLfloat param);
void glMaterialfv_Android(GLenum face, GLenum pname, const GLfloat *params);
void glMaterialx_Android(GLenum face, GLenum pname, GLfixed param);
void glMaterialxv_Android(GLenum face, GLenum pname, const GLfixed *param);
void glMatrixIndexPointerOES_Android(GLint size, GLenum type, GLsizei stride, const void *pointer);
void glMatrixMode_Android(GLenum mode);
void glMultMatrixf_Android(const GLfloat *m);
void glMultMatrixx_Android(const GLfixed *m);
void glMultiTexCoord4f_Android(GLenum target, GLfloat s, GLfloat t, GLfloat r, GLfloat q);
void glMultiTexCoord4x_Android(GLenum texture, GLfixed s, GLfixed t, GLfixed r, GLfixed q);
void glNormal3f_Android(GLfloat nx, GLfloat ny, GLfloat nz);
void glNormal3x_Android(GLfixed nx, GLfixed ny, GLfixed nz);
void glNormalPointer_Android(GLenum type, GLsizei stride, const void *pointer);
void glOrthof_Android(GLfloat l, GLfloat r, GLfloat b, GLfloat t, GLfloat n, GLfloat f);
// Rows are taken as starting on multiples of GL_UNPACK_ALIGNMENT, 4 by default. A GL_RGB image 3
// pixels wide has 9-byte rows, which GL steps by 12; tightly packed data needs alignment 1.
void glPixelStorei_Android(GLenum pname, GLint param);
void glPointParameterf_Android(GLenum pname, GLfloat param);
void glPointParameterfv_Android(GLenum pname, const GLfloat *params);
void glPointParameterx_Android(GLenum pname, GLfixed param);
void glPointParameterxv_Android(GLenum pname, const GLfixed *params);
void glPointSize_Android(GLfloat size);
void glPointSizePointerOES_Android(GLenum type, GLsizei stride, const void *pointer);
void glPointSizex_Android(GLfixed size);
void glPolygonOffset_Android(GLfloat factor, GLfloat units);
void glPolygonOffsetx_Android(GLfixed factor, GLfixed units);
void glPopMatrix_Android(void);
void glPushMatrix_Android(void);
void glReadPixels_Android(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                          GLenum type, void *pixels);
void glRenderbufferStorageOES_Android(GLenum target, GLenum internalformat, GLsizei width,
                                      GLsizei height);
void glRotatef_Android(GLfloat angle, GLfloat x, GLfloat y, GLfloat z);
// The angle is in degrees, not radians, as 16.16: 90 degrees is 0x5A0000.
void glRotatex_Android(GLfixed angle, GLfixed x, GLfixed y, GLfixed z);
void glSampleCoverage_Android(GLfloat value, GLboolean invert);
void glSampleCoveragex_Android(GLclampx value, GLboolean invert);
void glScalef_Android(GLfloat x, GLfloat y, GLfloat z);
void glScalex_Android(GLfixed x, GLfixed y, GLfixed z);
void glShadeModel_Android(GLenum mode);
void glStencilFunc_Android(GLenum func, GLint ref, GLuint mask);
void glStencilMask_Android(GLuint mask);
void glStencilOp_Android(GLenum fail, GLenum zfail, GLenum zpass);
void glTexCoordPointer_Android(GLint size, GLenum type, GLsizei stride, const void *pointer);
void glTexEnvf_Android(GLenum target, GLenum pname, GLfloat param);
void glTexEnvfv_Android(GLenum target, GLenum pname, const GLfloat *params);
void glTexEnvi_Android(GLenum target, GLenum pname, GLint param);
void glTexEnviv_Android(GLenum target, GLenum pname, const GLint *params);
void glTexEnvx_Android(GLenum target, GLenum pname, GLfixed param);
void glTexEnvxv_Android(GLenum target, GLenum pname, const GLfixed *params);
void glTexImage2D_Android(GLenum target, GLint level, GLint internalformat, GLsizei width,
                          GLsizei height, GLint border, GLenum format, GLenum type,
                          const void *pixels);
void glTexParameterf_Android(GLenum target, GLenum pname, GLfloat param);
void glTexParameterfv_Android(GLenum target, GLenum pname, const GLfloat *params);
// The default GL_TEXTURE_MIN_FILTER expects mipmaps. A texture with just level 0 stays incomplete
// and draws as though texturing were off until a filter such as GL_LINEAR is set.
void glTexParameteri_Android(GLenum target, GLenum pname, GLint param);
void glTexParameteriv_Android(GLenum target, GLenum pname, const GLint *params);
void glTexParameterx_Android(GLenum target, GLenum pname, GLfixed param);
void glTexParameterxv_Android(GLenum target, GLenum pname, const GLfixed *params);
void glTexSubImage2D_Android(GLenum target, GLint level, GLint xoffset, GLint yoffset,
                             GLsizei width, GLsizei height, GLenum format, GLenum type,
                             const void *pixels);
void glTranslatef_Android(GLfloat x, GLfloat y, GLfloat z);
void glTranslatex_Android(GLfixed x, GLfixed y, GLfixed z);
void glVertexPointer_Android(GLint size, GLenum type, GLsizei stride, const void *pointer);
void glWeightPointerOES_Android(GLint size, GLenum type, GLsizei stride, const void *pointer);

}  // extern "C"

// The GL context the library draws in, counted. When the link layer reports
// lost textures (the activity's context went and a new one is current), the
// next frame starts a new count. Every holder of GL names keeps the count its
// names were made under; names of an earlier count went with their context:
// they are neither used nor deleted, and are made again from the pixels and
// data the holder kept.
unsigned GLContextGeneration_Android();
// Takes and answers nothing: a holder of GL names learns of a loss by comparing the count it kept
// with GLContextGeneration_Android, so that check belongs before a kept name is used.
void GLContextLost_Android();

#endif  // VAYLO_GL_ANDROID_H
