// Loaded resources: a reference-counted holder of one payload, keyed by its
// handle in the resource manager; the factory picks the subclass for a mime
// key. Payload classes without a home elsewhere: raw blocks and key sets.
#ifndef VAYLO_CRESOURCE_H
#define VAYLO_CRESOURCE_H

#include <stdint.h>

#include "CBigFileReader.h"
#include "CClass.h"
#include "CSingleton.h"
#include "CStrChar.h"

class CInputStream;
class CResourceManager;

// A raw block: every byte of the stream it is loaded from.
class CBinary : public CClass {
 public:
  static constexpr uint32_t kClassId = 0x374F8659;

  CBinary() : CClass(kClassId) {}
  ~CBinary() override { Destroy(); }
  int Load(CInputStream& in, uint32_t mime);
  void Destroy();

  uint8_t* m_pData = nullptr;
  uint32_t m_nSize = 0;
  uint32_t m_mimeKey = 0;

 private:
  CBinary(const CBinary&) = delete;
  CBinary& operator=(const CBinary&) = delete;
};

// A list of resource handles: 16-bit count, then the 32-bit handles.
class CKeysetResource {
 public:
  CKeysetResource() = default;
  ~CKeysetResource() { Destroy(); }
  static void* operator new(size_t size) noexcept { return np_malloc(static_cast<int>(size)); }
  static void operator delete(void* block) { np_free(block); }

  int Load(CInputStream& in, uint32_t mime);
  uint32_t GetCount() const { return m_count; }
  uint32_t GetKey(uint32_t i) const { return i < m_count ? m_keys[i] : 0; }
  const uint32_t* GetKeys() const { return m_keys; }
  void Destroy();

  uint32_t m_count = 0;
  uint32_t* m_keys = nullptr;

 private:
  CKeysetResource(const CKeysetResource&) = delete;
  CKeysetResource& operator=(const CKeysetResource&) = delete;
};

class CResource : public CClass {
 public:
  static constexpr uint32_t kClassId = 0x42582483;
  static constexpr uint32_t kDefaultPriority = 0x3FFFFFFF;

  explicit CResource(uint32_t classId = kClassId) : CClass(classId) {}
  // Subclasses destroy their payload; then the resource leaves its manager.
  ~CResource() override;

  virtual void Destroy() {}
  virtual uint32_t GetSize() { return 0; }
  virtual void* GetData() { return nullptr; }
  // 0 failure, 1 created without data, 3 created and loaded from the stream.
  virtual int CreateInternal(uint32_t, CInputStream*, uint32_t) { return 0; }
  virtual void ResetMembers();

  // CreateInternal, then registration with the application's manager; a
  // refused resource loses its payload and the result is 0.
  int Create(uint32_t handle, CInputStream* stream, uint32_t mime);

  bool operator<(const CResource& other) const {
    return static_cast<int32_t>(m_priority) < static_cast<int32_t>(other.m_priority);
  }

  uint32_t m_priority = kDefaultPriority;
  uint32_t m_handle = 0;
  uint8_t m_bLoaded = 0;
  uint32_t m_refCount = 0;
  CResourceManager* m_pManager = nullptr;
};

// Size estimates of payloads.
inline uint32_t PayloadSize(const CBinary& p) {
  return static_cast<uint32_t>(sizeof(p)) + p.m_nSize;
}
inline uint32_t PayloadSize(const CKeysetResource& p) {
  return static_cast<uint32_t>(sizeof(p)) + 4 * p.m_count;
}
inline uint32_t PayloadSize(const CStrWChar& p) {
  return static_cast<uint32_t>(sizeof(p)) + 4 * (static_cast<uint32_t>(p.m_nLength) + 1);
}
inline uint32_t PayloadSize(const CAggregateResource& p) {
  return static_cast<uint32_t>(sizeof(p)) + p.m_dataSize;
}

// A resource whose payload loads itself with Load(stream, mime).
template <class Payload, uint32_t ClassId>
class CResourceOf : public CResource {
 public:
  static constexpr uint32_t kClassId = ClassId;

  CResourceOf() : CResource(ClassId) {}
  ~CResourceOf() override { Destroy(); }

  void Destroy() override {
    delete m_pData;
    m_pData = nullptr;
  }
  uint32_t GetSize() override { return m_pData != nullptr ? PayloadSize(*m_pData) : 0; }
  void* GetData() override { return m_pData; }
  int CreateInternal(uint32_t handle, CInputStream* stream, uint32_t mime) override {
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

  Payload* m_pData = nullptr;
};

class CResourceBinary : public CResourceOf<CBinary, 0xE70DDE7D> {};
class CResourceKeyset : public CResourceOf<CKeysetResource, 0xE790BD00> {};
class CResourceStrWChar : public CResourceOf<CStrWChar, 0x012B7B64> {};
class CResourceAggregate : public CResourceOf<CAggregateResource, 0x35C14556> {};

// Kinds whose payloads belong to the graphics engine or the media player;
// their members are defined beside the payload headers, in CResourceKinds.cpp.
class CDIB;
class CMedia;
class CTarga;
class CTexture;
class Color_Palette;

template <class Payload, uint32_t ClassId>
class CResourceLoaded : public CResource {
 public:
  static constexpr uint32_t kClassId = ClassId;

  CResourceLoaded() : CResource(ClassId) {}
  ~CResourceLoaded() override;

  void Destroy() override;
  uint32_t GetSize() override;
  void* GetData() override { return m_pData; }
  int CreateInternal(uint32_t handle, CInputStream* stream, uint32_t mime) override;

  Payload* m_pData = nullptr;
};

class CResourceDIB : public CResourceLoaded<CDIB, 0x824D74F7> {};
class CResourceMedia : public CResourceLoaded<CMedia, 0x4F7F1773> {};
class CResourcePalette : public CResourceLoaded<Color_Palette, 0x625FA174> {};

// Images the game may also wrap after making them itself: given a payload,
// the resource owns it and counts as loaded.
class CResourceTarga : public CResourceLoaded<CTarga, 0x4F664193> {
 public:
  CResourceTarga() = default;
  CResourceTarga(CTarga* payload, uint32_t handle);
};
class CResourceTexture : public CResourceLoaded<CTexture, 0x660AB014> {
 public:
  CResourceTexture() = default;
  CResourceTexture(CTexture* payload, uint32_t handle);
};

// Render surfaces made by the graphics device; the mime key picks the
// abstraction and targetability, and which key the surface's Load sees.
class ICRenderSurface;
class ICShader;
class ICTextureObject;

class CResourceRenderSurface : public CResource {
 public:
  static constexpr uint32_t kClassId = 0x23441AF5;
  CResourceRenderSurface() : CResource(kClassId) {}
  ~CResourceRenderSurface() override;
  void Destroy() override;
  uint32_t GetSize() override;
  void* GetData() override { return m_pData; }
  int CreateInternal(uint32_t handle, CInputStream* stream, uint32_t mime) override;

  ICRenderSurface* m_pData = nullptr;
};

// Shaders: none exists on this platform, so every creation fails.
class CResourceShader : public CResource {
 public:
  static constexpr uint32_t kClassId = 0xE61C2A06;
  CResourceShader() : CResource(kClassId) {}
  ~CResourceShader() override;
  void Destroy() override;
  void* GetData() override { return m_pData; }
  int CreateInternal(uint32_t handle, CInputStream* stream, uint32_t mime) override;

  ICShader* m_pData = nullptr;
};

// Texture objects of the software layer (none on this platform): created
// without a stream the resource is loaded; they never load from a stream.
class CResourceTextureObject : public CResource {
 public:
  static constexpr uint32_t kClassId = 0x16F2C9F4;
  CResourceTextureObject() : CResource(kClassId) {}
  ~CResourceTextureObject() override;
  void Destroy() override;
  void* GetData() override { return m_pData; }
  int CreateInternal(uint32_t handle, CInputStream* stream, uint32_t mime) override;

  ICTextureObject* m_pData = nullptr;
};

class CResourceFactory : public CSingleton {
 public:
  static constexpr uint32_t kClassId = 0x7451AA08;

  CResourceFactory() : CSingleton(kClassId) {}
  ~CResourceFactory() override {}

  // The game's mapping from mime key to a new, empty resource (application
  // shell); null for a key it does not know.
  static CResource* CreateResource(uint32_t mime);
  // 1 and the new resource in out, else 0 and null.
  int CreateResource(uint32_t mime, CResource** out);
  // The singleton of the running application, made on first use; null
  // without an application.
  static CResourceFactory* GetInstance();
};

#endif  // VAYLO_CRESOURCE_H
