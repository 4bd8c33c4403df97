/*
 * Covers raw data and key set payloads, the registration of a resource with the running app's
 * manager, and access to the factory. Both payloads replace their old content on Load and end up
 * empty if it fails. A resource enters the manager after its payload is made, and its destructor
 * takes it out again.
 */
#include "CResource.h"

#include <string.h>

#include "CApp.h"
#include "CInputStream.h"
#include "CResourceManager.h"

// ---- CBinary ----

void CBinary::Destroy() {
  np_free(m_pData);
  m_pData = nullptr;
  m_nSize = 0;
}

int CBinary::Load(CInputStream& in, uint32_t mime) {
  uint32_t available = in.Available();
  Destroy();
  if (available == 0 || available > 0x7FFFFFFFu) return 0;
  m_pData = static_cast<uint8_t*>(np_malloc(static_cast<int>(available)));
  if (m_pData == nullptr) return 0;
  in.Read(m_pData, available);
  if (in.m_bError) {
    Destroy();
    return 0;
  }
  m_nSize = available;
  m_mimeKey = mime;
  return 1;
}

// ---- CKeysetResource ----

void CKeysetResource::Destroy() {
  np_free(m_keys);
  m_keys = nullptr;
  m_count = 0;
}

int CKeysetResource::Load(CInputStream& in, uint32_t) {
  Destroy();
  uint16_t count = in.ReadUInt16();
  if (in.m_bError) return 0;
  // An empty set is valid and leaves m_keys null.
  if (count == 0) return 1;
  // Checked before allocating: a count of 1000 needs 4000 more bytes in the stream.
  if (static_cast<uint64_t>(count) * 4 > in.Available()) {
    in.m_bError = 1;
    return 0;
  }
  m_keys = static_cast<uint32_t*>(np_malloc(count * 4));
  if (m_keys == nullptr) return 0;
  for (uint32_t i = 0; i < count; ++i) m_keys[i] = in.ReadUInt32();
  if (in.m_bError) {
    Destroy();
    return 0;
  }
  m_count = count;
  return 1;
}

// ---- CResource ----

CResource::~CResource() {
  // Managers that delete a resource themselves clear m_pManager first, so this does not call back
  // into them.
  if (m_pManager != nullptr) m_pManager->RemoveResource(this);
}

void CResource::ResetMembers() {
  m_handle = 0;
  m_refCount = 0;
  m_priority = kDefaultPriority;
}

int CResource::Create(uint32_t handle, CInputStream* stream, uint32_t mime) {
  int result = CreateInternal(handle, stream, mime);
  if (result == 0) return 0;
  CApp* app = CApp::Running();
  CResourceManager* manager =
      app != nullptr ? static_cast<CResourceManager*>(app->m_resourceManager) : nullptr;
  // A resource that cannot be registered gives up its payload, and the caller still owns the
  // object.
  if (manager == nullptr || !manager->AddResource(this)) {
    Destroy();
    return 0;
  }
  return result;
}

// ---- CResourceFactory ----

int CResourceFactory::CreateResource(uint32_t mime, CResource** out) {
  *out = CreateResource(mime);
  return *out != nullptr ? 1 : 0;
}

CResourceFactory* CResourceFactory::GetInstance() {
  CApp* app = CApp::Running();
  // Null until the app has its singleton table; CResourceManager_v1 then uses the static
  // CreateResource instead.
  if (app == nullptr || app->m_singletonTable == nullptr) return nullptr;
  CSingleton* found = CSingleton::GetFromSingletonTable(kClassId);
  if (found != nullptr) return static_cast<CResourceFactory*>(found);
  return new CResourceFactory();
}
