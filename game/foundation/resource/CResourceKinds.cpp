// Resource kinds over the graphics engine's images, sounds and palettes, and
// the two kinds that have no payload on this platform.
#include "CDIB.h"
#include "CMedia.h"
#include "CResource.h"
#include "CTexture.h"
#include "Color_Palette.h"

namespace {

uint32_t KindPayloadSize(const CDIB& p) { return static_cast<uint32_t>(sizeof(p)); }
uint32_t KindPayloadSize(const CTexture& p) { return static_cast<uint32_t>(sizeof(p)); }
uint32_t KindPayloadSize(const CMedia& p) { return static_cast<uint32_t>(sizeof(p)) + p.m_nSize; }
uint32_t KindPayloadSize(const Color_Palette& p) { return static_cast<uint32_t>(sizeof(p)) + 4 * p.m_count; }

}  // namespace

template <class Payload, uint32_t ClassId>
CResourceLoaded<Payload, ClassId>::~CResourceLoaded() {
    Destroy();
}

template <class Payload, uint32_t ClassId>
void CResourceLoaded<Payload, ClassId>::Destroy() {
    delete m_pData;
    m_pData = nullptr;
}

template <class Payload, uint32_t ClassId>
uint32_t CResourceLoaded<Payload, ClassId>::GetSize() {
    return m_pData != nullptr ? KindPayloadSize(*m_pData) : 0;
}

template <class Payload, uint32_t ClassId>
int CResourceLoaded<Payload, ClassId>::CreateInternal(uint32_t handle, CInputStream* stream, uint32_t mime) {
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

template class CResourceLoaded<CDIB, 0x824D74F7>;
template class CResourceLoaded<CMedia, 0x4F7F1773>;
template class CResourceLoaded<Color_Palette, 0x625FA174>;
template class CResourceLoaded<CTarga, 0x4F664193>;
template class CResourceLoaded<CTexture, 0x660AB014>;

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

int CResourceShader::CreateInternal(uint32_t handle, CInputStream*, uint32_t) {
    m_handle = handle;
    return 0;
}

int CResourceTextureObject::CreateInternal(uint32_t handle, CInputStream* stream, uint32_t) {
    m_handle = handle;
    if (stream != nullptr) return 0;
    m_bLoaded = 1;
    return 1;
}
