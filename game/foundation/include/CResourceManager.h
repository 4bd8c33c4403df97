// The resource manager: turns handles into shared, reference-counted resources
// loaded from the pack or a caller's stream, and holds the pack's meta data
// (aliases, locales, aggregate ids). CResourceManager keeps the table, the
// meta data and the locale; CResourceManager_v1 creates, looks up and counts.
#ifndef VAYLO_CRESOURCEMANAGER_H
#define VAYLO_CRESOURCEMANAGER_H

#include <stdint.h>
#include <wchar.h>

#include "CClass.h"

class CBigFileReader;
class CHash;
class CInputStream;
class CResource;

class CResourceManager : public CClass {
 public:
  static const uint32_t DefaultTableSize = 500;
  static const uint32_t DefaultNumOfElementsInInitialAlloc = 33;

  // Creation records; arrays of them end with a record whose third field is 0.
  struct CreationInfoHnd {
    uint32_t mime;
    CInputStream* stream;
    uint32_t handle;
  };
  struct CreationInfoStr {
    uint32_t mime;
    CInputStream* stream;
    const char* name;  // handle: CStringToKey(name) with bit 31
  };
  struct CreationInfoWStr {
    uint32_t mime;
    CInputStream* stream;
    const wchar_t* name;
  };

  explicit CResourceManager(uint32_t classId = 0);
  // Frees the table only: Destroy comes first.
  ~CResourceManager() override;

  // Reads the meta stream (pack handle 260) and lends the locale and
  // aggregate tables to the reader; a failure leaves the manager destroyed.
  virtual int Init(CBigFileReader* reader, uint32_t tableSize, uint32_t initialElements,
                   uint8_t tableFlag);
  virtual void Destroy();
  virtual int AddResource(CResource* resource);
  virtual int RemoveResource(uint32_t handle);
  virtual int RemoveResource(CResource* resource);
  virtual int CreateResource(uint32_t handle, CResource** out) { return Nothing(out); }
  virtual int CreateResources(const uint32_t*) { return 0; }
  virtual int CreateResource(const CreationInfoHnd&, CResource** out) { return Nothing(out); }
  virtual int CreateResources(const CreationInfoHnd*) { return 0; }
  virtual int CreateResource(const CreationInfoStr&, CResource** out) { return Nothing(out); }
  virtual int CreateResources(const CreationInfoStr*) { return 0; }
  virtual int CreateResource(const CreationInfoWStr&, CResource** out) { return Nothing(out); }
  virtual int CreateResources(const CreationInfoWStr*) { return 0; }
  virtual int GetResource(uint32_t handle, CResource** out);
  virtual int GetResource(const char* name, CResource** out);
  virtual int ReleaseResource(uint32_t) { return 0; }
  virtual int ReleaseResource(const char*) { return 0; }
  virtual int ReleaseResource(CResource**) { return 0; }
  virtual int ReleaseResources(const uint32_t*) { return 0; }
  virtual int DestroyResource(uint32_t) { return 0; }
  virtual int DestroyResource(const char*) { return 0; }
  virtual int DestroyResources(const uint32_t*) { return 0; }
  virtual int DestroyResources() { return 0; }
  // The worker under every Create.
  virtual int CreateResource(CResource** out, uint32_t handle, uint32_t mime,
                             CInputStream* stream) {
    return Nothing(out);
  }

  uint32_t GetLocale() const;
  void SetLocale(uint32_t index);
  // Code of locale i (NUL-padded text), or null.
  const char* GetLocaleCode(uint32_t i) const;
  // Index of the locale whose code equals text exactly, or -1.
  int FindLocale(const char* text) const;
  uint32_t PossiblyModifyHandleIfMetaAlias(uint32_t handle) const;
  void ClearLocalAggregateAndMetaData();

  CHash* m_pTable = nullptr;
  CBigFileReader* m_pReader = nullptr;
  uint32_t m_localeCount = 0;
  uint32_t m_localeCodeLength = 0;
  uint32_t m_localeNameLength = 0;
  uint32_t* m_localeHandles = nullptr;
  char* m_localeCodes = nullptr;     // count x code length, plus a closing 0
  uint8_t* m_nameScratch = nullptr;  // name length bytes
  wchar_t* m_localeNames = nullptr;  // count x name length
  uint32_t m_aggregateCount = 0;
  uint32_t* m_aggregateHandles = nullptr;
  uint32_t m_aliasCount = 0;
  uint32_t* m_aliases = nullptr;
  uint8_t m_bTestLocalisation = 0;

 protected:
  static int Nothing(CResource** out);
  void FreeMetaData();
  int ReadMetaStream(CInputStream& in);
  // The registered resource under handle, or null.
  CResource* Find(uint32_t handle) const;
};

class CResourceManager_v1 : public CResourceManager {
 public:
  static constexpr uint32_t kClassId = 0xDF375FA4;

  CResourceManager_v1() : CResourceManager(kClassId) {}
  ~CResourceManager_v1() override {}

  int Init(CBigFileReader* reader, uint32_t tableSize, uint32_t initialElements,
           uint8_t tableFlag) override;
  void Destroy() override;
  int AddResource(CResource* resource) override;
  int RemoveResource(uint32_t handle) override;
  int RemoveResource(CResource* resource) override;
  int CreateResource(uint32_t handle, CResource** out) override;
  int CreateResources(const uint32_t* handles) override;
  int CreateResource(const CreationInfoHnd& info, CResource** out) override;
  int CreateResources(const CreationInfoHnd* infos) override;
  int CreateResource(const CreationInfoStr& info, CResource** out) override;
  int CreateResources(const CreationInfoStr* infos) override;
  int CreateResource(const CreationInfoWStr& info, CResource** out) override;
  int CreateResources(const CreationInfoWStr* infos) override;
  int GetResource(uint32_t handle, CResource** out) override;
  int GetResource(const char* name, CResource** out) override;
  int ReleaseResource(uint32_t handle) override;
  int ReleaseResource(const char* name) override;
  int ReleaseResource(CResource** resource) override;
  int ReleaseResources(const uint32_t* handles) override;
  int DestroyResource(uint32_t handle) override;
  int DestroyResource(const char* name) override;
  int DestroyResources(const uint32_t* handles) override;
  int DestroyResources() override;
  int CreateResource(CResource** out, uint32_t handle, uint32_t mime,
                     CInputStream* stream) override;
};

#endif  // VAYLO_CRESOURCEMANAGER_H
