#include <EGL/egl.h>
#include <GLES/gl.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>

#include "kq/testing.h"

// A context loads Mesa's code generator (libLLVM) with dlopen, and glibc takes that library's
// thread-local block with malloc. When the block happens to start 16 bytes into a page, the
// sanitizer runtime's __tls_get_addr hook takes the allocator's chunk header before it for an old
// glibc's TLS header and records a range starting near address 0; LeakSanitizer's exit-time
// tracer then dies scanning it ("Tracer caught signal 11"). Where the block lands depends on the
// heap's history (argument and path lengths, TMPDIR, thread timing), so such a process failed now
// and then after passing. Without the hook the block is still scanned (blocks the dynamic loader
// allocates are roots of the leak check, use_ld_allocations) and leaks are reported as before;
// ASAN_OPTIONS can still turn the hook on.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}

namespace kq::testing {

GlesContext::GlesContext(int width, int height) : m_width(width), m_height(height) {
  // Mesa picks its platform from the environment; no display server is needed.
  // The display is opened once per process and kept: terminating it unloads the driver.
  static EGLDisplay s_display = [] {
    setenv("EGL_PLATFORM", "surfaceless", 0);
    EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    return (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) ? d : EGL_NO_DISPLAY;
  }();
  EGLDisplay dpy = s_display;
  if (dpy == EGL_NO_DISPLAY) {
    m_error = "no EGL display";
    return;
  }
  m_display = dpy;
  const EGLint attrs[] = {EGL_SURFACE_TYPE,
                          EGL_PBUFFER_BIT,
                          EGL_RENDERABLE_TYPE,
                          EGL_OPENGL_ES_BIT,
                          EGL_RED_SIZE,
                          8,
                          EGL_GREEN_SIZE,
                          8,
                          EGL_BLUE_SIZE,
                          8,
                          EGL_ALPHA_SIZE,
                          8,
                          EGL_DEPTH_SIZE,
                          16,
                          EGL_NONE};
  EGLConfig config;
  EGLint count = 0;
  if (!eglChooseConfig(dpy, attrs, &config, 1, &count) || count < 1) {
    m_error = "no GLES 1.x pbuffer config";
    return;
  }
  const EGLint pbuf[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  EGLSurface surface = eglCreatePbufferSurface(dpy, config, pbuf);
  if (surface == EGL_NO_SURFACE) {
    m_error = "pbuffer creation failed";
    return;
  }
  m_surface = surface;
  m_config = config;
  eglBindAPI(EGL_OPENGL_ES_API);
  const EGLint ctxAttrs[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
  EGLContext ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, ctxAttrs);
  if (ctx == EGL_NO_CONTEXT) {
    m_error = "GLES 1.x context creation failed";
    return;
  }
  m_context = ctx;
  if (!eglMakeCurrent(dpy, surface, surface, ctx)) {
    m_error = "eglMakeCurrent failed";
    return;
  }
  glViewport(0, 0, width, height);
  m_ok = true;
}

GlesContext::~GlesContext() {
  if (m_display == nullptr) return;
  EGLDisplay dpy = static_cast<EGLDisplay>(m_display);
  eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (m_context != nullptr) eglDestroyContext(dpy, static_cast<EGLContext>(m_context));
  if (m_surface != nullptr) eglDestroySurface(dpy, static_cast<EGLSurface>(m_surface));
  eglReleaseThread();
}

bool GlesContext::Renew() {
  if (!m_ok) return false;
  EGLDisplay dpy = static_cast<EGLDisplay>(m_display);
  const EGLint ctxAttrs[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
  EGLContext fresh =
      eglCreateContext(dpy, static_cast<EGLConfig>(m_config), EGL_NO_CONTEXT, ctxAttrs);
  if (fresh == EGL_NO_CONTEXT) return false;
  EGLSurface surface = static_cast<EGLSurface>(m_surface);
  if (!eglMakeCurrent(dpy, surface, surface, fresh)) {
    eglDestroyContext(dpy, fresh);
    return false;
  }
  eglDestroyContext(dpy, static_cast<EGLContext>(m_context));
  m_context = fresh;
  glViewport(0, 0, m_width, m_height);
  return true;
}

std::vector<uint8_t> GlesContext::ReadPixels() const {
  std::vector<uint8_t> px(static_cast<size_t>(m_width) * m_height * 4);
  if (m_ok) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  }
  return px;
}

bool GlesContext::SavePng(const std::string& path) const {
  std::vector<uint8_t> px = ReadPixels();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // Set across setjmp: must not live in a register that longjmp restores.
  volatile bool ok = false;
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_set_IHDR(png, info, m_width, m_height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = m_height - 1; y >= 0; --y) {
      png_write_row(png, px.data() + static_cast<size_t>(y) * m_width * 4);
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0 && ok;
}

}  // namespace kq::testing
