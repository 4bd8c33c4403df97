// The M3G kit's host objects: the system wrapper, scene loading and the
// binding of the kit's Graphics3D to engine render surfaces.
#include "CSwerve.h"

#include <android/log.h>
#include <math.h>
#include <string.h>

#include "CApp.h"
#include "CApplet.h"
#include "CInputStream.h"
#include "CResource.h"
#include "CResourceManager.h"
#include "ICCore.h"
#include "ICGraphics.h"
#include "ICRenderSurface.h"
#include "WideString.h"
#include "np_mem.h"

namespace {

constexpr char kLogTag[] = "ZemraGame";

CResourceManager* Resources() {
  CApp* app = CApp::Running();
  return app != nullptr ? static_cast<CResourceManager*>(app->m_resourceManager) : nullptr;
}

// Truncates toward zero into the 16-bit range of a rectangle field; NaN gives 0.
int32_t TruncClamp(float v) {
  if (!(v == v)) return 0;
  // The bounds are tested before the cast because converting a float that does not fit the integer
  // type is undefined. 100000.0f gives 32767.
  if (v > 32767.0f) return 32767;
  if (v < -32768.0f) return -32768;
  return static_cast<int32_t>(v);
}

// Narrows to 16 bits without clamping, so values must already fit. InitBackBufferWithCamera passes
// its computed sizes through TruncClamp first.
CRectangle Rect(int32_t x, int32_t y, int32_t w, int32_t h) {
  CRectangle r;
  r.x = static_cast<int16_t>(x);
  r.y = static_cast<int16_t>(y);
  r.width = static_cast<int16_t>(w);
  r.height = static_cast<int16_t>(h);
  return r;
}

}  // namespace

// np_malloc takes an int, and a larger size would turn negative in the cast. The kit gets this
// function together with SwerveFree, so blocks from one go back through the other.
void* SwerveAllocate(uint32_t size) {
  return size > 0x7FFFFFFFu ? nullptr : np_malloc(static_cast<int>(size));
}

void SwerveFree(void* block) { np_free(block); }

// ---- CSwerve ----

CSwerve::CSwerve() : CSingleton(kClassId) {
  // Registered first: the graphics object finds this one through the table.
  m_system = nullptr;
  Init();
}

CSwerve::~CSwerve() { Free(); }

// Creates the object on first use, but only when a running application has a singleton table to
// hold it. While the constructor is still in Init, a nested call from CSwerveGraphics3D finds the
// half-built object in the table and does not create a second one.
CSwerve* CSwerve::GetInstance() {
  CApp* app = CApp::Running();
  if (app == nullptr || app->m_singletonTable == nullptr) return nullptr;
  if (CSingleton* found = CSingleton::GetFromSingletonTable(kClassId))
    return static_cast<CSwerve*>(found);
  return new CSwerve();
}

// The kit reports success as 0, while this method returns 1 for success. The system must be
// initialised before the graphics object is made, because that object's constructor asks the
// system for the kit's Graphics3D.
int CSwerve::Init() {
  int code = swvNew(&m_system);
  if (code == 0) code = m_system->initialize(m_system, SwerveAllocate, SwerveFree);
  if (code == 0) {
    m_graphics = new CSwerveGraphics3D();
    // This test can succeed because the class's operator new is noexcept and gives null when
    // memory runs out.
    if (m_graphics == nullptr) code = 2;
  }
  return code == 0 ? 1 : 0;
}

// The graphics object goes first: it holds kit objects created through the system and must release
// them while the system still exists.
void CSwerve::Free() {
  delete m_graphics;
  m_graphics = nullptr;
  if (m_system != nullptr) m_system->Release();
  m_system = nullptr;
}

// Returns the first root that is not null, skipping null entries, and stops at the first error
// code. Null therefore covers an empty scene as well as a failed query.
m3g::IObject3D* CSwerve::FirstRoot(m3g::ILoader* loader) {
  int32_t count = 0;
  if (loader->getRootCount(&count) != 0) return nullptr;
  m3g::IObject3D* root = nullptr;
  for (int32_t i = 0; i < count && root == nullptr; ++i) {
    m3g::IObject3D* object = nullptr;
    if (loader->getRoot(i, &object) != 0) break;
    root = object;
  }
  return root;
}

// Needs a fresh loader from the caller, who also releases it. A refused buffer is logged with its
// length and error code.
m3g::IObject3D* CSwerve::LoadM3GRoot(m3g::ILoader* loader, int length, const uint8_t* bytes) {
  if (loader == nullptr) return nullptr;
  const int32_t code = loader->loadBuffer(length, bytes, 0);
  if (code != 0) {
    __android_log_print(ANDROID_LOG_ERROR, kLogTag,
                        "scene of %d bytes refused by the loader (error %d)", length,
                        static_cast<int>(code));
    return nullptr;
  }
  return FirstRoot(loader);
}

// The loader is created first and released at the end. The resource is given back as soon as
// parsing is over, whether or not a root was found, so both calls stay balanced on the failure
// paths too.
m3g::IObject3D* CSwerve::LoadM3GResource(uint32_t resourceId) {
  m3g::ILoader* loader = nullptr;
  if (m_system == nullptr ||
      m_system->createObject(m3g::kTypeLoader, reinterpret_cast<void**>(&loader)) != 0)
    return nullptr;
  m3g::IObject3D* root = nullptr;
  CResourceManager* manager = Resources();
  CResource* resource = nullptr;
  if (manager != nullptr && manager->CreateResource(resourceId, &resource) && resource != nullptr) {
    // Only a raw block holds scene bytes; another kind under the id is no scene.
    if (resource->GetClassId() == CResourceBinary::kClassId) {
      const CBinary* data = static_cast<const CBinary*>(resource->GetData());
      // loadBuffer takes a signed length, so larger blocks are refused before the cast. An empty
      // block is not passed on either and ends in the log line below.
      if (data != nullptr && data->m_nSize > 0 && data->m_nSize <= 0x7FFFFFFFu)
        root = LoadM3GRoot(loader, static_cast<int>(data->m_nSize), data->m_pData);
    }
    manager->ReleaseResource(resourceId);
  }
  loader->Release();
  if (root == nullptr)
    __android_log_print(ANDROID_LOG_ERROR, kLogTag, "scene 0x%08X not loaded", resourceId);
  return root;
}

// Like LoadM3GResource, but the loader opens the scene itself by name, through the file hooks of
// the kit. A null, empty or overlong name gives null without a load attempt.
m3g::IObject3D* CSwerve::LoadM3GFile(const wchar_t* name) {
  m3g::ILoader* loader = nullptr;
  if (m_system == nullptr ||
      m_system->createObject(m3g::kTypeLoader, reinterpret_cast<void**>(&loader)) != 0)
    return nullptr;
  m3g::IObject3D* root = nullptr;
  const uint32_t n = name != nullptr ? _wcslen(name) : 0;
  if (n >= 1 && n <= kMaxFileNameChars) {
    // Up to three UTF-8 bytes a character and the terminator.
    const uint32_t size = 3 * n + 1;
    char* utf8 = static_cast<char*>(np_malloc(static_cast<int>(size)));
    if (utf8 != nullptr) {
      _wcstombs(utf8, name, size);
      // The last byte is set by hand in case the conversion fills the buffer without a terminator.
      // With 5 characters the size is 16 and the forced zero is at index 15.
      utf8[size - 1] = 0;
      const int32_t code = loader->loadNamed(utf8, 0);
      if (code == 0)
        root = FirstRoot(loader);
      else
        __android_log_print(ANDROID_LOG_ERROR, kLogTag, "scene file %s refused (error %d)", utf8,
                            static_cast<int>(code));
      np_free(utf8);
    }
  }
  loader->Release();
  return root;
}

// Hashes the name from its last byte to its first, modulo 2^32, and reduces the result to 30 bits.
// Null and the empty string both give 0. For "A" the single step is 65 + 1013904223 = 1013904288,
// which already fits.
int CSwerve::GenerateUserID(const char* name) {
  if (name == nullptr) return 0;
  uint32_t h = 0;
  for (size_t i = strlen(name); i > 0; --i)
    h = h * 1664525u + (static_cast<uint32_t>(static_cast<uint8_t>(name[i - 1])) + 1013904223u);
  // Negates in unsigned arithmetic, where 0x80000000 stays as it is without signed overflow; the
  // mask then turns it into 0.
  if (static_cast<int32_t>(h) < 0) h = 0u - h;
  return static_cast<int>(h & 0x3FFFFFFFu);
}

// Works out a viewport centred in the current target that keeps the camera's aspect ratio. With
// fill 0 the view fits inside the target; otherwise it covers the target and may overhang. For
// 480x320 and aspect 2, fill 0 gives 0, 40, 480, 240, and fill 1 gives -80, 0, 640, 320.
CRectangle CSwerve::InitBackBufferWithCamera(m3g::ICamera* camera, uint8_t fill) {
  uint32_t width = 0, height = 0;
  ICGraphics* graphics = ICGraphics::GetInstance();
  ICRenderSurface* target = graphics != nullptr ? graphics->GetTargetSurface() : nullptr;
  if (target != nullptr) target->GetWidthAndHeight(width, height);
  float params[4] = {0, 0, 0, 0};
  int32_t type = 0;
  if (camera != nullptr) camera->getProjectionParams(4, params, &type);
  // A generic projection is a free matrix with no aspect ratio to keep, so it gets the whole
  // target, as does a null camera.
  if (camera == nullptr || type == m3g::kProjectionGeneric)
    return Rect(0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height));
  const float aspect = params[1];
  const float W = static_cast<float>(width);
  const float H = static_cast<float>(height);
  const bool wider = aspect > W / H;
  // Keeps the full width when a wide view must fit or a narrow one must cover; the other two cases
  // keep the full height.
  if (wider != (fill != 0)) {
    const int32_t h = TruncClamp(W / aspect);
    return Rect(0, (static_cast<int32_t>(height) - h) >> 1, static_cast<int32_t>(width), h);
  }
  const int32_t w = TruncClamp(aspect * H);
  return Rect((static_cast<int32_t>(width) - w) >> 1, 0, w, static_cast<int32_t>(height));
}

// ---- CSwerveGraphics3D ----

void* CSwerveGraphics3D::operator new(size_t size) noexcept {
  // Being noexcept, a null result here makes the new expression yield null without running the
  // constructor.
  return size > 0x7FFFFFFFu ? nullptr : np_malloc(static_cast<int>(size));
}

void CSwerveGraphics3D::operator delete(void* block) { np_free(block); }

CSwerveGraphics3D::CSwerveGraphics3D() { Init(); }

CSwerveGraphics3D::~CSwerveGraphics3D() { Free(); }

// Reaches the system through the singleton, so CSwerve must be registered with its system set up
// before this runs.
int CSwerveGraphics3D::Init() {
  CSwerve* swerve = CSwerve::GetInstance();
  if (swerve == nullptr || swerve->m_system == nullptr) return 0;
  return swerve->m_system->createObject(m3g::kTypeGraphics3D,
                                        reinterpret_cast<void**>(&m_kitGraphics)) == 0
             ? 1
             : 0;
}

// The mutable surfaces belong to the resource manager's handles, so they are destroyed by handle
// and only the array is freed here. The bound image is detached from the kit before its reference
// is dropped, and the kit object goes last because detaching needs it.
void CSwerveGraphics3D::Free() {
  CResourceManager* manager = Resources();
  for (int32_t i = 0; i < m_surfaceCount; ++i)
    if (manager != nullptr) manager->DestroyResource(m_surfaces[i].handle);
  np_free(m_surfaces);
  m_surfaces = nullptr;
  m_surfaceCount = m_surfaceCapacity = 0;
  if (m_boundImage != nullptr) {
    if (m_kitGraphics != nullptr) m_kitGraphics->setBackBufferImage2D(nullptr);
    m_boundImage->Release();
    m_boundImage = nullptr;
  }
  if (m_kitGraphics != nullptr) m_kitGraphics->Release();
  m_kitGraphics = nullptr;
}

// Points the kit at an engine surface until ReleaseTarget. There is one slot for the previous
// target, so binds of this kind don't nest: a second one would overwrite the target to return to.
// A null viewport means the whole surface.
void CSwerveGraphics3D::BindTarget(ICRenderSurface* surface, const CRectangle* viewport,
                                   uint8_t depth, int hints) {
  if (surface == nullptr || m_kitGraphics == nullptr) return;
  ICGraphics* graphics = ICGraphics::GetInstance();
  // Read before Bind, since afterwards the current target would be the new surface.
  m_previousTarget = graphics != nullptr ? graphics->GetTargetSurface() : nullptr;
  m_boundSurface = surface;
  surface->Bind();
  uint32_t width = 0, height = 0;
  surface->GetWidthAndHeight(width, height);
  m_viewport = viewport != nullptr
                   ? *viewport
                   : Rect(0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height));
  m_kitGraphics->setCroppedBackBufferData(static_cast<int32_t>(width), static_cast<int32_t>(height),
                                          0, 0, m_viewport.x, m_viewport.y, m_viewport.width,
                                          m_viewport.height);
  // With depth on and no hints there is nothing to tell the kit, and the call is left out.
  if (hints != 0 || depth == 0) m_kitGraphics->setHints(depth, hints);
  ICRenderSurface::Description description;
  memset(&description, 0, sizeof description);
  surface->GetDescription(description);
  ICCore* core = CApplet::m_pCore;
  // Only the window turns with the display; off-screen surfaces get no orientation. Orientations
  // 2, 3 and 4 map to 270, 180 and 90 degrees, and any other makes no call.
  if (description.type == ICRenderSurface::Window && core != nullptr &&
      core->m_displayRotationActive) {
    switch (core->m_displayOrientation) {
      case ICCore::kOrientation2:
        m_kitGraphics->setOrientation(270);
        break;
      case ICCore::kOrientation3:
        m_kitGraphics->setOrientation(180);
        break;
      case ICCore::kOrientation4:
        m_kitGraphics->setOrientation(90);
        break;
      default:
        break;
    }
  }
}

void CSwerveGraphics3D::BindTarget(m3g::IImage2D* image, uint8_t depth, int hints) {
  if (image == nullptr || m_kitGraphics == nullptr) return;
  m_kitGraphics->setBackBufferImage2D(image);
  // The new reference is taken before the old one is dropped, so binding the same image twice
  // can't destroy it in between.
  image->AddRef();
  if (m_boundImage != nullptr) m_boundImage->Release();
  m_boundImage = image;
  if (hints != 0 || depth == 0) m_kitGraphics->setHints(depth, hints);
}

// Undoes one bind, with a surface taking precedence over an image. The surface's texture is
// updated from the target before the previous target is bound again, while the drawing is still
// the current target.
void CSwerveGraphics3D::ReleaseTarget() {
  if (m_boundSurface != nullptr) {
    m_boundSurface->UpdateTextureWithTarget();
    m_boundSurface = nullptr;
    if (m_previousTarget != nullptr) m_previousTarget->Bind();
    m_previousTarget = nullptr;
  } else if (m_boundImage != nullptr) {
    if (m_kitGraphics != nullptr) m_kitGraphics->setBackBufferImage2D(nullptr);
    m_boundImage->Release();
    m_boundImage = nullptr;
  }
}

// Looks for a surface at least as large as the image in both directions, and creates one only when
// none fits. A 256x128 surface serves a 200x100 image but not a 100x200 one. The surface stays in
// the list and is not the caller's to destroy.
ICRenderSurface* CSwerveGraphics3D::GetMutableSurface(const m3g::swvImage* image) {
  if (image == nullptr || image->width <= 0 || image->height <= 0) return nullptr;
  for (int32_t i = 0; i < m_surfaceCount; ++i) {
    uint32_t width = 0, height = 0;
    m_surfaces[i].surface->GetWidthAndHeight(width, height);
    if (width >= static_cast<uint32_t>(image->width) &&
        height >= static_cast<uint32_t>(image->height))
      return m_surfaces[i].surface;
  }
  if (m_surfaceCount == m_surfaceCapacity) {
    // Capacity goes 4, 8, 16 and so on. The entries are copied before the old array is freed, and
    // a failed allocation leaves the old array in place.
    const int32_t capacity = m_surfaceCapacity == 0 ? 4 : m_surfaceCapacity * 2;
    auto* grown = static_cast<CSwerveMutableSurface*>(
        np_malloc(static_cast<int>(sizeof(CSwerveMutableSurface)) * capacity));
    if (grown == nullptr) return nullptr;
    if (m_surfaceCount > 0)
      memcpy(grown, m_surfaces, sizeof(CSwerveMutableSurface) * m_surfaceCount);
    np_free(m_surfaces);
    m_surfaces = grown;
    m_surfaceCapacity = capacity;
  }
  constexpr uint32_t kTargetMime = 0x59F4BC59;
  // A list of key and value pairs ended by a pair of zeros, the form in which the render surface
  // resource reads its description from a stream.
  const uint32_t params[12] = {ICRenderSurface::ColorBufferFormat,
                               image->format == m3g::kFormatRGBA ? 0xF4404u : 0u,
                               ICRenderSurface::DepthBufferFormat,
                               0,
                               ICRenderSurface::Lockable,
                               0,
                               ICRenderSurface::Width,
                               static_cast<uint32_t>(image->width),
                               ICRenderSurface::Height,
                               static_cast<uint32_t>(image->height),
                               0,
                               0};
  // Writes each word low byte first, whatever the machine's byte order: 0xF4404 becomes 04 44 0F
  // 00. Twelve words make 48 bytes.
  uint8_t bytes[sizeof params];
  for (size_t i = 0; i < 12; ++i)
    for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<uint8_t>(params[i] >> (8 * b));
  CArrayInputStream stream;
  if (!stream.Open(bytes, sizeof bytes)) return nullptr;
  CResourceFactory* factory = CResourceFactory::GetInstance();
  CResource* resource = nullptr;
  if (factory == nullptr || !factory->CreateResource(kTargetMime, &resource) || resource == nullptr)
    return nullptr;
  // Handles of their own: bit 30 set, so never a pack entry's.
  const uint32_t handle = kMutableHandleBit | (++m_nextHandle & 0x3FFFFFFFu);
  // A resource that fails here has no entry in the list, so Free would not find it and it is
  // deleted on the spot.
  if (resource->Create(handle, &stream, kTargetMime) != 3 || resource->GetData() == nullptr) {
    delete resource;
    return nullptr;
  }
  ICRenderSurface* surface = static_cast<ICRenderSurface*>(resource->GetData());
  // Reached only with a complete surface and with room ensured above; from here on Free destroys
  // it through its handle.
  m_surfaces[m_surfaceCount++] = CSwerveMutableSurface{handle, image, surface};
  return surface;
}

// Gives 0 when the kit object or the system does not exist.
int CSwerveGraphics3D::hashCode() {
  CSwerve* swerve = CSwerve::GetInstance();
  if (m_kitGraphics == nullptr || swerve == nullptr || swerve->m_system == nullptr) return 0;
  return swerve->m_system->getHashCode(m_kitGraphics);
}
