// The platform's graphics classes: the device facade on the Java side's GL
// context, its OpenGL ES device, the window surface and the factories of the
// graphics interfaces.
#include <new>

#include "CApplet.h"
#include "CEvent.h"
#include "CEventListener.h"
#include "CGraphics_Android.h"
#include "CStringToKey.h"
#include "GL_Android.h"
#include "ICCore.h"
#include "JNILink.h"

namespace {

// This one priority is used for all three events registered in CGraphics_Android::Initialize.
constexpr int kGraphicsListenerPriority = 0x3FFFFFFF;
// All three ids reach GraphicsListenerCallback, but only the window reset makes it act; for the
// other two it just returns 0.
const unsigned int kGraphicsListenerEvents[3] = {
    kEventFocusGained, CGraphics_Android::kEventWindowReset, kEventScreenSizeChanged};

// Stands for the screen's pixels, which live in GL: never read or written.
uint8_t g_windowPixelsMarker;

// The listener argument must be the CEventListener whose m_pOwner the facade's Initialize filled
// with its own pointer. Destroy nulls m_windowSurface, hence the check for a facade that has no
// surface at the moment.
unsigned char GraphicsListenerCallback(CEvent& event, void* listener) {
  auto* self = static_cast<CGraphics_Android*>(static_cast<CEventListener*>(listener)->m_pOwner);
  if (event.m_eventId == CGraphics_Android::kEventWindowReset && self != nullptr &&
      self->m_windowSurface != nullptr) {
    // Initializing the same surface object again drops its old buffers and reads the applet's size
    // afresh, so pointers to the surface stay valid across a reset.
    self->InitializeWindowSurface(self->m_windowSurface);
    self->m_windowSurface->Bind();
  }
  return 0;
}

// 2^32 / scale: the 16.16 reciprocal; 0 has none.
int32_t ReciprocalScale(int32_t scale) {
  // The numerator is 64 bits wide because 2^32 does not fit in 32. A scale of 1.5 (0x18000 =
  // 98304) gives 43690, or 0xAAAA, about 0.6667; the remainder is cut off.
  return scale == 0 ? 0 : static_cast<int32_t>((int64_t{1} << 32) / scale);
}

}  // namespace

// Factories.

ICGraphics* ICGraphics::CreateInstance() { return new CGraphics_Android(); }

// The layer is tested first, then the type, and targetability last, so a window surface comes out
// the same whatever targetability is passed. The caller owns the returned object, and must expect
// null for the software layer.
ICRenderSurface* ICRenderSurface::CreateInstance(ICGraphics::Abstraction layer, Type type,
                                                 Targetability targetability) {
  if (layer == ICGraphics::Software) return nullptr;
  ICGraphics::GetInstance();
  if (type == Window) return new CRenderSurface_OGLES_Window_Android();
  if (targetability == TargetableByHardware || targetability == TargetableBySoftwareAndHardware)
    return new CRenderSurface_OGLES_Texture_FBO();
  return new CRenderSurface_OGLES_Texture();
}

// The facade's hardware device.

int CGraphics_HAL::InitializeHardware(const Param* params) {
  // The device is stored before it is initialized, so one that fails stays in m_activeDevice with
  // m_hardwareReady at 0 until DestroyHardware frees it.
  CGraphics_OGLES_Android* device = new CGraphics_OGLES_Android();
  m_activeDevice = device;
  m_hardwareReady = device != nullptr && device->Initialize(params) ? 1 : 0;
  return m_hardwareReady;
}

// Clearing the pointer and the ready flag lets this run again, or run when no device was ever
// made.
void CGraphics_HAL::DestroyHardware() {
  if (m_activeDevice != nullptr) {
    m_activeDevice->Destroy();
    delete m_activeDevice;
  }
  m_activeDevice = nullptr;
  m_hardwareReady = 0;
}

// The device facade.

CGraphics_Android::~CGraphics_Android() { CGraphics_Android::Destroy(); }

// Builds the facade in dependency order: parameters, event listener, device, window surface, then
// clear values. Each failure goes through Destroy, so a false return leaves no listener, device or
// surface behind. The parameter list ends at tag 0, and a null list is accepted.
bool CGraphics_Android::Initialize(const Param* params) {
  if (m_initialized) Destroy();
  for (const Param* p = params; p != nullptr && p->tag != 0; ++p) {
    switch (p->tag) {
      case 2:
        // Only the low byte counts as the switch: 0x100 reads as off, 0x101 as on. m_refused is
        // not reset by Destroy, so it outlasts this failed call.
        if (p->value & 0xFF) {
          m_refused = 1;
          Destroy();
          return false;
        }
        break;
      case 3:
        m_background = p->value;
        break;
      case 4:
        // Scales are 16.16 fixed point; without tags 4 and 5 the fields keep their earlier values,
        // which Destroy sets to 0x10000, that is 1.0.
        m_scaleX = static_cast<int32_t>(p->value);
        break;
      case 5:
        m_scaleY = static_cast<int32_t>(p->value);
        break;
      default:
        break;
    }
  }
  CEventListener* listener = new CEventListener();
  if (listener == nullptr) {
    Destroy();
    return false;
  }
  // The callback finds the facade through m_pOwner, so it is set before the listener is registered
  // for any event.
  listener->m_pOwner = this;
  listener->m_handle = CStringToKey("Graphics", 0) | 0x80000000u;
  listener->m_callback = GraphicsListenerCallback;
  for (unsigned int id : kGraphicsListenerEvents) listener->Register(id, kGraphicsListenerPriority);
  m_eventListener = listener;

  // The same list goes to the device, which reads these tags into its own fields. The result is
  // taken from m_hardwareReady below.
  InitializeHardware(params);
  // With m_fboTargets set, a failed device gets past this test, but the layer is then Software,
  // CreateInstance returns null, and the surface check further down ends the call.
  if (!m_fboTargets && !m_hardwareReady) {
    Destroy();
    return false;
  }
  const Abstraction layer = m_hardwareReady ? Hardware : Software;
  SetDefaultActiveAbstractionLayer(layer);
  const ICRenderSurface::Targetability targetability =
      !m_hardwareReady ? ICRenderSurface::TargetableBySoftware
                       : (m_fboTargets ? ICRenderSurface::TargetableBySoftwareAndHardware
                                       : ICRenderSurface::TargetableByHardware);
  m_windowSurface = ICRenderSurface::CreateInstance(layer, ICRenderSurface::Window, targetability);
  // Both directions are stored together so they stay reciprocal: a scale of 2.0 (0x20000) is
  // paired with 0.5 (0x8000).
  if (ICCore* core = CApplet::m_pCore) {
    core->m_windowToDisplayScale[0] = m_scaleX;
    core->m_windowToDisplayScale[1] = m_scaleY;
    core->m_displayToWindowScale[0] = ReciprocalScale(m_scaleX);
    core->m_displayToWindowScale[1] = ReciprocalScale(m_scaleY);
  }
  if (m_windowSurface == nullptr || !InitializeWindowSurface(m_windowSurface)) {
    Destroy();
    return false;
  }
  m_windowSurface->Bind();
  // The format is asked of the surface only after its buffers exist, since they take the applet's
  // GL colour format and not the one in the parameter list.
  SetDefaultColorFormat(m_windowSurface->GetColorFormat());
  SetClearColor(0, 0, 0, 0);
  // 0x10000 is 1.0 in 16.16, the far end of the GL depth range.
  SetClearDepth(0x10000);
  SetClearStencil(0);
  m_initialized = 1;
  return true;
}

// Works on a half-built facade as well, since each part is checked or may be null. Parameter
// fields return to their defaults, so a later Initialize does not inherit old scales.
void CGraphics_Android::Destroy() {
  delete m_windowSurface;
  m_windowSurface = nullptr;
  DestroyHardware();
  if (m_eventListener != nullptr) {
    CEventListener* listener = static_cast<CEventListener*>(m_eventListener);
    // Unregistering comes before the delete, so that no event is sent to a freed listener.
    listener->UnregisterAll();
    delete listener;
    m_eventListener = nullptr;
  }
  m_background = 0xFF000000;
  m_scaleX = 0x10000;
  m_scaleY = 0x10000;
  m_initialized = 0;
}

// Shared by the first setup and the window reset, so both ask for the same surface. The window
// surface tests only that a colour format tag is present and does not read its value.
int CGraphics_Android::InitializeWindowSurface(ICRenderSurface* surface) {
  const ICRenderSurface::Param window[] = {{ICRenderSurface::FullScreen, 1},
                                           {ICRenderSurface::Lockable, 1},
                                           {ICRenderSurface::ColorBufferFormat, RSBFormat_R5G6B5},
                                           {0, 0}};
  return surface->Initialize(window);
}

// The OpenGL ES device.

bool CGraphics_OGLES_Android::Initialize(const Param* params) {
  for (const Param* p = params; p != nullptr && p->tag != 0; ++p) {
    switch (p->tag) {
      case 1:
        m_tag1 = static_cast<int32_t>(p->value);
        break;
      case 2:
        if (p->value & 0xFF) {
          m_refused = 1;
          Destroy();
          return false;
        }
        break;
      case 3:
        m_background = p->value;
        break;
      case 4:
        m_scaleX = static_cast<int32_t>(p->value);
        break;
      case 5:
        m_scaleY = static_cast<int32_t>(p->value);
        break;
      default:
        break;
    }
  }
  // The limits start at 0 so that they are defined even if GL writes nothing, as after a failed
  // query. These calls need a current GL context on this thread.
  GLint maxTextureSize = 0, textureUnits = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
  glGetIntegerv(GL_MAX_TEXTURE_UNITS, &textureUnits);
  const GLubyte* text = glGetString(GL_VERSION);
  // The old text is released first, otherwise a second Initialize would append to it. glGetString
  // can return null, which leaves the text empty.
  m_version.text.ReleaseMemory();
  if (text != nullptr) m_version.text.Concatenate(reinterpret_cast<const char*>(text));
  m_version.major = CApplet::sm_glVersionMajor;
  m_version.minor = CApplet::sm_glVersionMinor;
  for (int32_t& size : m_version.maxTextureSizes) size = maxTextureSize;

  InitializeIntrinsicHardwareShaderManagement();

  m_description.abstraction = Hardware;
  // The description points into this device's own m_version, so it must not be used after the
  // device is deleted.
  m_description.version = &m_version;
  for (int32_t& size : m_description.sizeLimits) size = maxTextureSize;
  m_description.textureUnits = textureUnits;
  m_description.vertexBatchCount = 96;
  m_description.indexBatchCount = 192;

  m_hardwareReady = 1;
  m_deviceReady = 1;
  m_hash.Destroy();
  // If the table cannot be set up, Destroy is relied on to clear m_deviceReady, as
  // CGraphics_OGLES::Destroy does, so that the return below yields false.
  if (!m_hash.Init(100, 50, 1)) Destroy();
  return m_deviceReady != 0;
}

// A discarded target is cleared once, at the first begin after the discard, unless the settings
// ask to keep its contents. Null settings mean clear.
void CGraphics_OGLES_Android::RenderBegin(const RenderBeginSettings* settings) {
  CRenderSurface* target = static_cast<CRenderSurface*>(m_boundTarget);
  if (target != nullptr) {
    if (target->m_flags & CRenderSurface::kDiscarded) {
      if (settings == nullptr || !settings->keepContents)
        ClearBuffers(ClearColor | ClearDepth | ClearStencil);
      // ClearBuffers drops this flag itself, but on the keepContents path it is not called, so the
      // flag is dropped here too.
      target->m_flags &= ~CRenderSurface::kDiscarded;
    }
  } else {
    ZemraDebugLog("!!!!!!!!!!!!!!!!NO ABSTRACT SURFACE!!!!!!!!!!!!!!!!!!");
  }
  m_rendering = 1;
}

// The window surface.

CRenderSurface_OGLES_Window_Android::~CRenderSurface_OGLES_Window_Android() {
  CRenderSurface_OGLES_Texture::Destroy();
}

// Accepts only a full-screen surface with a colour buffer and without mipmaps; anything else is
// destroyed again and gives 0. It begins with Destroy, so it can be repeated on a live surface.
int CRenderSurface_OGLES_Window_Android::Initialize(const Param* params) {
  Destroy();
  bool fullScreen = false;
  for (const Param* p = params; p != nullptr && p->tag != 0; ++p) {
    switch (p->tag) {
      case FullScreen:
        fullScreen = (p->value & 0xFF) != 0;
        break;
      case MipMappable:
        if (p->value & 0xFF) {
          Destroy();
          return 0;
        }
        break;
      case ColorBufferFormat:
        m_flags |= kColorBuffer;
        break;
      case DepthBufferFormat:
        m_flags |= kDepthBuffer;
        break;
      case StencilBufferFormat:
        m_flags |= kStencilBuffer;
        break;
      default:
        break;
    }
  }
  if (fullScreen) m_flags |= kFullScreen;
  if (!fullScreen || !(m_flags & kColorBuffer)) {
    Destroy();
    return 0;
  }
  CApplet* applet = CApplet::m_pThis;
  // The size comes from the applet and not from the parameters; with no applet it is 0 by 0.
  const uint16_t width = static_cast<uint16_t>(applet != nullptr ? applet->m_width : 0);
  const uint16_t height = static_cast<uint16_t>(applet != nullptr ? applet->m_height : 0);
  // Depth is flagged even if no parameter asked for it, because ClearBuffers clears depth only on
  // targets with this flag.
  m_flags |= kDepthBuffer | kTrueSwap | kSwapDiscard;
  const RSBFormat formats[3] = {static_cast<RSBFormat>(CApplet::sm_glColorDepth),
                                static_cast<RSBFormat>(CApplet::sm_glDepthFormat),
                                static_cast<RSBFormat>(CApplet::sm_glStencilFormat)};
  ICGraphics::GetInstance();
  if (!CreateBuffers(formats, width, height, nullptr, nullptr, CRenderSurfaceBuffer::PitchGiven, 1,
                     &g_windowPixelsMarker, 1)) {
    Destroy();
    return 0;
  }
  m_flags |= kInitialized;
  m_lockCount = 0;
  return 1;
}

void CRenderSurface_OGLES_Window_Android::Bind() {
  CGraphics_HAL* facade = static_cast<CGraphics_HAL*>(ICGraphics::GetInstance());
  if (facade == nullptr) return;
  // A surface that is already the device's target needs no GL call. Without a device the test is
  // skipped and the binding goes ahead.
  if (facade->m_activeDevice != nullptr && facade->m_activeDevice->GetTargetSurface() == this)
    return;
  // Drawing goes to the screen again, not into the last framebuffer surface.
  glBindFramebufferOES_Android(GL_FRAMEBUFFER_OES, 0);
  facade->SetBoundTarget(this);
}

void CRenderSurface_OGLES_Window_Android::Lock(uint8_t** pixels, int& pitch, LockType,
                                               const CRectangle* area) {
  uint8_t* p = nullptr;
  if ((m_flags & kLocked) && FetchFromBuffer(0, &p, pitch, area)) {
    ++m_lockCount;
    if (pixels != nullptr) *pixels = p;
    return;
  }
  // A refused lock gives a null pointer and pitch 0, so callers can test the pointer. The pointer
  // argument itself may be null.
  if (pixels != nullptr) *pixels = nullptr;
  pitch = 0;
}

void CRenderSurface_OGLES_Window_Android::Unlock() {
  if (!(m_flags & kLocked)) return;
  // Locks nest: with a count of 2, the first call leaves 1 and keeps kLocked, and the second
  // reaches 0 and drops it. Resetting the count stops it from going negative.
  if (--m_lockCount > 0) return;
  m_lockCount = 0;
  m_flags &= ~kLocked;
}

int CRenderSurface_OGLES_Window_Android::GetWidthAndHeight(uint32_t& width, uint32_t& height) {
  CRenderSurfaceBuffer* b = Buffer(0);
  if (b == nullptr) {
    width = height = 0;
    return 0;
  }
  width = b->m_imageWidth;
  // The subtraction is done signed, since an unsigned one would wrap to a huge height. With an
  // adjustment of 48, a height of 800 gives 752 and a height of 20 gives 0.
  const int h = static_cast<int>(b->m_imageHeight) - __zemrajni_screen_height_adjust;
  height = h > 0 ? static_cast<uint32_t>(h) : 0;
  return 1;
}
