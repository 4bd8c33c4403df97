// Registries: ordered directories of live things. Each element names one
// object (or one resource) by a 32-bit handle and a class id and carries a
// priority; walks and queries start at the highest priority, and among equal
// priorities the element added first comes first.
#ifndef VAYLO_CREGISTRY_H
#define VAYLO_CREGISTRY_H

#include "CExecutable.h"

// One entry of a registry. Owns nothing: deleting it leaves its data alive.
class CSystemElement : public CClass {
 public:
  static constexpr int kDefaultPriority = 0x3FFFFFFF;

  CSystemElement() : CClass() {}
  explicit CSystemElement(uint32_t classId) : CClass(classId) {}
  ~CSystemElement() override {}

  // Data = the data of the resource named by the handle. 1 when the
  // resource manager has it, else 0 and data unchanged.
  int FetchDataFromResourceManager();

  int32_t m_priority = kDefaultPriority;
  uint32_t m_handle = 0;
  uint32_t m_dataClassId = 0;         // kind of object the element stands for
  void* m_pData = nullptr;            // null: the resource named by the handle
  CSystemElement* m_pNext = nullptr;  // toward the high-priority end
  CSystemElement* m_pPrev = nullptr;  // toward the low-priority end
};

// How registry elements reach resources. The resource manager installs these;
// until it does, resource-backed elements find nothing.
struct SystemElementResourceHooks {
  // Data of the loaded resource under handle; when create is set and it is
  // not loaded, creates it first. Null when there is none.
  void* (*getData)(unsigned int handle, int create);
  // Releases the resource under handle once; 1 or 0.
  int (*release)(unsigned int handle);
};
void SetSystemElementResourceHooks(const SystemElementResourceHooks* hooks);
const SystemElementResourceHooks* GetSystemElementResourceHooks();

class CRegistryElement : public CSystemElement {
 public:
  static constexpr uint32_t kClassId = 0xB79257B5;

  CRegistryElement() : CSystemElement(kClassId) {}
  CRegistryElement(unsigned int handle, unsigned int classId, int priority);
  CRegistryElement(void* data, unsigned int classId, int priority);
  CRegistryElement(unsigned int handle, void* data, unsigned int classId, int priority);
};

// The abstract registry.
class CSystem : public CExecutable {
 public:
  static constexpr uint32_t kClassId = 0x364E423D;

  explicit CSystem(uint32_t classId = kClassId) : CExecutable(classId) {}
  ~CSystem() override {}

  virtual CSystemElement* CreateSystemElement(unsigned int handle, void* data, unsigned int classId,
                                              int priority) = 0;
  virtual CSystemElement* CreateSystemElement(unsigned int handle, int priority) = 0;
  virtual void Add(CSystemElement& element) = 0;
  virtual int Remove(CSystemElement& element) = 0;
  virtual void RemoveAll() = 0;
  virtual int Query(unsigned int classId, unsigned int handle, CSystemElement** out) = 0;
};

class CRegistry : public CSystem {
 public:
  static constexpr uint32_t kClassId = 0x431E438F;

  // A lookup cache that a registry hands its Add, Remove, RemoveAll and
  // Query to. While busy it calls back into the registry, which then does
  // the list work itself.
  class Accelerator : public CClass {
   public:
    explicit Accelerator(uint32_t classId) : CClass(classId) {}
    ~Accelerator() override {}
    virtual void SyncWithRegistry(CRegistry& registry) { m_pRegistry = &registry; }
    virtual void Add(CSystemElement& element) = 0;
    virtual int Remove(CSystemElement& element) = 0;
    virtual void RemoveAll() = 0;
    virtual int Query(unsigned int classId, unsigned int handle, CSystemElement** out) = 0;

    uint8_t m_busy = 0;
    CRegistry* m_pRegistry = nullptr;
  };

  explicit CRegistry(uint32_t classId = kClassId);
  // Deletes the accelerator; the elements stay with their owners.
  ~CRegistry() override;

  void OnExecute() override {}

  // A new heap element (null when memory runs out); not added.
  CSystemElement* CreateSystemElement(unsigned int handle, void* data, unsigned int classId,
                                      int priority) override;
  CSystemElement* CreateSystemElement(unsigned int handle, int priority) override;
  // Below the elements of equal priority, above every lower one.
  void Add(CSystemElement& element) override;
  // Unlinks the element (not deleted): 1, or 0 when it is linked nowhere.
  int Remove(CSystemElement& element) override;
  // Forgets every element; each one comes out unlinked, nothing is deleted.
  void RemoveAll() override;
  // Both ids: class id and handle; one of them: that one; neither: 0 and out untouched.
  int Query(unsigned int classId, unsigned int handle, CSystemElement** out) override;

  // First match from the high end: 1 and the element, else 0 and null.
  int QueryClassId(unsigned int classId, CSystemElement** out) const;
  int QueryHandle(unsigned int handle, CSystemElement** out) const;
  int QueryClassIdAndHandle(unsigned int classId, unsigned int handle, CSystemElement** out) const;

  // Takes ownership, enters every element already here. Null detaches.
  void AttachAccelerator(Accelerator* accelerator);
  Accelerator* GetAccelerator() const { return m_pAccelerator; }

  // Walks go from GetHighEnd() along m_pPrev until IsEnd().
  CSystemElement* GetHighEnd() const { return m_pHigh; }
  CSystemElement* GetLowEnd() const { return m_pLow; }
  bool IsEnd(const CSystemElement* element) const {
    return element == &m_sentinel || element == nullptr;
  }
  bool IsEmpty() const { return m_pHigh == &m_sentinel; }

 private:
  CRegistry(const CRegistry&) = delete;
  CRegistry& operator=(const CRegistry&) = delete;

  bool UseAccelerator() const { return m_pAccelerator != nullptr && m_pAccelerator->m_busy == 0; }

  CRegistryElement m_sentinel;  // priority 0, below the lowest element
  CSystemElement* m_pHigh;
  CSystemElement* m_pLow;
  Accelerator* m_pAccelerator;
};

// A registry whose pass runs its elements' executables. Element data is a
// CExecutable*, or null for an executable held by the resource named by the
// handle.
class CExecutableRegistry : public CRegistry {
 public:
  static constexpr uint32_t kClassId = 0x773D40D7;

  explicit CExecutableRegistry(uint32_t classId = kClassId) : CRegistry(classId) {}
  ~CExecutableRegistry() override {}

  // One pass from the high end; finished executables that deleted
  // themselves lose their element here.
  void OnExecute() override;
};

// A registry holding two sub-registries of owned objects.
class CSceneElement : public CRegistry {
 public:
  static constexpr uint32_t kClassId = 0x1335E6AC;
  static constexpr uint32_t kSubRegistryA = 0xA0E4D381;
  static constexpr uint32_t kSubRegistryB = 0xFEDB6515;

  CSceneElement() : CRegistry(kClassId) {}
  ~CSceneElement() override;

  // 1 with both sub-registries in place, else 0 (nothing left behind).
  virtual int Initialize();
  // Deletes the sub-registries' objects (or releases their resources),
  // their elements and the sub-registries. Nothing unless initialised.
  virtual void Destroy();
  virtual void DestroyAllVisuals() {}
  virtual void DestroyAllPhysicals() {}

  uint8_t m_initialised = 0;

 private:
  void DestroySubRegistry(unsigned int handle);
};

#endif  // VAYLO_CREGISTRY_H
