// Resource kinds over the graphics engine's images, sounds and palettes, and
// the two kinds that have no payload on this platform.
#include "CDIB.h"
#include "CRenderSurface_OGLES.h"
#include "ICGraphics.h"
#include "ICRenderSurface.h"
#include "CMedia.h"
#include "CResource.h"
#include "CTexture.h"
#include "Color_Palette.h"

namespace {

// sizeof covers the object alone, not memory it points to, so the figure for images is a small
// constant.
uint32_t KindPayloadSize(const CDIB& p) { return static_cast<uint32_t>(sizeof(p)); }
uint32_t KindPayloadSize(const CTexture& p) { return static_cast<uint32_t>(sizeof(p)); }
uint32_t KindPayloadSize(const CMedia& p) { return static_cast<uint32_t>(sizeof(p)) + p.m_nSize; }
// Adds four bytes per colour: 256 colours add 1024.
uint32_t KindPayloadSize(const Color_Palette& p) {
  return static_cast<uint32_t>(sizeof(p)) + 4 * p.m_count;
}

}  // namespace

template <class Payload, uint32_t ClassId>
CResourceLoaded<Payload, ClassId>::~CResourceLoaded() {
  Destroy();
}

// The resource owns its payload. Clearing the pointer lets Destroy run again, as it does from
// CreateInternal and then from the destructor.
template <class Payload, uint32_t ClassId>
void CResourceLoaded<Payload, ClassId>::Destroy() {
  delete m_pData;
  m_pData = nullptr;
}

template <class Payload, uint32_t ClassId>
uint32_t CResourceLoaded<Payload, ClassId>::GetSize() {
  return m_pData != nullptr ? KindPayloadSize(*m_pData) : 0;
}

// Returns 0 on failure, 1 for an empty payload made without a stream, and 3 for one loaded from
// the stream. The handle is set first because the manager files the resource under it afterwards.
template <class Payload, uint32_t ClassId>
int CResourceLoaded<Payload, ClassId>::CreateInternal(uint32_t handle, CInputStream* stream,
                                                      uint32_t mime) {
  m_handle = handle;
  Destroy();
  m_pData = new Payload();
  if (m_pData == nullptr) return 0;
  if (stream == nullptr) {
    m_bLoaded = 1;
    return 1;
  }
  if (!m_pData->Load(*stream, mime)) {
    Destroy();
    return 0;
  }
  m_bLoaded = 1;
  return 3;
}

// The template bodies are in this .cpp, so each payload type needs a line here for other files to
// link against it, and a KindPayloadSize overload that accepts it.
template class CResourceLoaded<CDIB, 0x824D74F7>;
template class CResourceLoaded<CMedia, 0x4F7F1773>;
template class CResourceLoaded<Color_Palette, 0x625FA174>;
template class CResourceLoaded<CTarga, 0x4F664193>;
template class CResourceLoaded<CTexture, 0x660AB014>;

// Wraps a payload made elsewhere. With a null payload m_bLoaded stays 0, and GetResource in the
// manager will not return the resource.
CResourceTarga::CResourceTarga(CTarga* payload, uint32_t handle) {
  m_pData = payload;
  m_handle = handle;
  m_bLoaded = payload != nullptr ? 1 : 0;
}

CResourceTexture::CResourceTexture(CTexture* payload, uint32_t handle) {
  m_pData = payload;
  m_handle = handle;
  m_bLoaded = payload != nullptr ? 1 : 0;
}

// ---- Render surfaces ----

namespace {

struct SurfaceKind {
  uint32_t mime;
  ICGraphics::Abstraction layer;
  ICRenderSurface::Targetability targetability;
};

// Each row ties a key to the layer and target kind passed to CreateInstance. Keys must differ,
// since the search in CreateInternal would take the last of two equal rows.
constexpr SurfaceKind kSurfaceKinds[] = {
    {0xE179F4BE, ICGraphics::Hardware, ICRenderSurface::NotTargetable},
    {0xE179EFBE, ICGraphics::Software, ICRenderSurface::NotTargetable},
    {0x59F4BC59, ICGraphics::Hardware, ICRenderSurface::TargetableByHardware},
    {0x59EFBC42, ICGraphics::Software, ICRenderSurface::TargetableBySoftware},
    {0x59F4BC42, ICGraphics::Hardware, ICRenderSurface::TargetableBySoftware},
    {0x9F4BC472, ICGraphics::Hardware, ICRenderSurface::TargetableBySoftwareAndHardware},
};

// The keys that follow the device's default layer become the key of that layer.
uint32_t ResolveSurfaceKey(uint32_t mime) {
  // For example, 0xFC31810D becomes 0xE179F4BE on a hardware layer and 0xE179EFBE on a software
  // one. Keys other than these two pass unchanged, known or not.
  if (mime != 0xFC31810D && mime != 0x593F8140) return mime;
  ICGraphics* graphics = ICGraphics::GetInstance();
  const ICGraphics::Abstraction layer =
      graphics != nullptr ? graphics->GetDefaultActiveAbstractionLayer() : ICGraphics::None;
  if (layer == ICGraphics::Hardware) return mime == 0xFC31810D ? 0xE179F4BE : 0x59F4BC59;
  if (layer == ICGraphics::Software) return mime == 0xFC31810D ? 0xE179EFBE : 0x59EFBC42;
  // Zero matches no row in kSurfaceKinds, so creation fails when there is no graphics object or no
  // usable layer.
  return 0;
}

}  // namespace

CResourceRenderSurface::~CResourceRenderSurface() { Destroy(); }

void CResourceRenderSurface::Destroy() {
  delete m_pData;
  m_pData = nullptr;
}

// A flat figure for any surface, whatever its dimensions.
uint32_t CResourceRenderSurface::GetSize() { return m_pData != nullptr ? 64 : 0; }

int CResourceRenderSurface::CreateInternal(uint32_t handle, CInputStream* stream, uint32_t mime) {
  m_handle = handle;
  Destroy();
  // The resolved key is also what Load receives below, so the surface never sees a key that stands
  // for the default layer.
  const uint32_t key = ResolveSurfaceKey(mime);
  const SurfaceKind* kind = nullptr;
  for (const SurfaceKind& k : kSurfaceKinds)
    if (k.mime == key) kind = &k;
  if (kind == nullptr) return 0;
  m_pData =
      ICRenderSurface::CreateInstance(kind->layer, ICRenderSurface::OffScreen, kind->targetability);
  if (m_pData == nullptr) return 0;
  // Without a stream the surface is left as CreateInstance made it, and the result is 1 rather
  // than 3.
  if (stream == nullptr) {
    m_bLoaded = 1;
    return 1;
  }
  if (!m_pData->Load(*stream, key)) {
    Destroy();
    return 0;
  }
  m_bLoaded = 1;
  return 3;
}

// ---- Shaders and texture objects ----

CResourceShader::~CResourceShader() { Destroy(); }

void CResourceShader::Destroy() {
  delete m_pData;
  m_pData = nullptr;
}

// Accepts three keys, two for hardware and one for software; any other leaves the resource without
// a payload.
int CResourceShader::CreateInternal(uint32_t handle, CInputStream* stream, uint32_t mime) {
  m_handle = handle;
  Destroy();
  ICGraphics::Abstraction layer;
  if (mime == 0x2C435E5A || mime == 0x2C435E5C) {
    layer = ICGraphics::Hardware;
  } else if (mime == 0xD65E722E) {
    layer = ICGraphics::Software;
  } else {
    return 0;
  }
  m_pData = ICShader::CreateInstance(layer);
  if (m_pData == nullptr) return 0;
  // The manager leaves the stream null only for handles at or above kHandleNoPack, so shaders have
  // to be created under such handles or under names.
  if (stream == nullptr) {
    m_bLoaded = 1;
    return 1;
  }
  // Shaders have no stored form to load.
  Destroy();
  return 0;
}

CResourceTextureObject::~CResourceTextureObject() { Destroy(); }

void CResourceTextureObject::Destroy() {
  delete m_pData;
  m_pData = nullptr;
}

// The mime key is ignored: the object is software and not targetable whatever is asked for. A
// stream makes the call fail, as with shaders.
int CResourceTextureObject::CreateInternal(uint32_t handle, CInputStream* stream, uint32_t) {
  m_handle = handle;
  Destroy();
  m_pData = ICTextureObject::CreateInstance(ICGraphics::Software, ICRenderSurface::NotTargetable);
  if (stream != nullptr) {
    Destroy();
    return 0;
  }
  m_bLoaded = 1;
  return 1;
}
