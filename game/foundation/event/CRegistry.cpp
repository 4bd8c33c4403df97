/*
 * Keeps elements in a doubly linked list ordered by priority, with a sentinel inside the registry
 * below the lowest element. Walks from the high end follow m_pPrev until they meet the sentinel;
 * walks from the low end follow m_pNext until null. The registry links elements but does not own
 * them, so whoever removes one also deletes it. An attached accelerator takes over adding,
 * removing and Query. On top of this, CExecutableRegistry runs its elements in priority order, and
 * CSceneElement owns two nested registries.
 */
#include "CRegistry.h"

namespace {
const SystemElementResourceHooks* g_resourceHooks = nullptr;
}  // namespace

// Stores the pointer and not a copy, so the hooks must outlive their use; null turns them off.
void SetSystemElementResourceHooks(const SystemElementResourceHooks* hooks) {
  g_resourceHooks = hooks;
}
const SystemElementResourceHooks* GetSystemElementResourceHooks() { return g_resourceHooks; }

// On failure the result is 0 and m_pData keeps its earlier value.
int CSystemElement::FetchDataFromResourceManager() {
  if (g_resourceHooks == nullptr || g_resourceHooks->getData == nullptr) return 0;
  void* data = g_resourceHooks->getData(m_handle, 0);
  if (data == nullptr) return 0;
  m_pData = data;
  return 1;
}

CRegistryElement::CRegistryElement(unsigned int handle, unsigned int classId, int priority)
    : CSystemElement(kClassId) {
  m_handle = handle;
  m_dataClassId = classId;
  m_priority = priority;
}

CRegistryElement::CRegistryElement(void* data, unsigned int classId, int priority)
    : CSystemElement(kClassId) {
  m_pData = data;
  m_dataClassId = classId;
  m_priority = priority;
}

// The element has two class ids: kClassId is its own, while classId describes the data and is the
// one that queries compare.
CRegistryElement::CRegistryElement(unsigned int handle, void* data, unsigned int classId,
                                   int priority)
    : CSystemElement(kClassId) {
  m_handle = handle;
  m_pData = data;
  m_dataClassId = classId;
  m_priority = priority;
}

CRegistry::CRegistry(uint32_t classId)
    : CSystem(classId),
      m_sentinel(0u, 0u, 0),
      m_pHigh(&m_sentinel),
      m_pLow(&m_sentinel),
      m_pAccelerator(nullptr) {
  m_runsLeft = CExecutable::InfinitelyRunning;
}

// The accelerator belongs to the registry and goes with it; elements still linked are not deleted.
CRegistry::~CRegistry() {
  delete m_pAccelerator;
  m_pAccelerator = nullptr;
}

// The new element is not linked yet: the caller passes it to Add, or deletes it.
CSystemElement* CRegistry::CreateSystemElement(unsigned int handle, void* data,
                                               unsigned int classId, int priority) {
  return new CRegistryElement(handle, data, classId, priority);
}

CSystemElement* CRegistry::CreateSystemElement(unsigned int handle, int priority) {
  return new CRegistryElement(handle, nullptr, 0u, priority);
}

// The search stops at the first element of equal or higher priority, and the new one goes below
// it. Adding a 5 to 5, 9 gives new 5, old 5, 9 from the low end, so among equals the oldest is met
// first from the high end. The element must not be linked elsewhere, since its links are
// overwritten.
void CRegistry::Add(CSystemElement& element) {
  if (UseAccelerator()) {
    m_pAccelerator->Add(element);
    return;
  }
  // Invariant: priorities never decrease along m_pNext; the sentinel's
  // m_pNext is the low end (null when empty).
  CSystemElement* above = IsEmpty() ? nullptr : m_pLow;
  while (above != nullptr && above->m_priority < element.m_priority) above = above->m_pNext;
  if (above != nullptr) {
    element.m_pNext = above;
    element.m_pPrev = above->m_pPrev;
    // For the lowest element m_pPrev is the sentinel, so this also updates the sentinel's link
    // without a special case.
    above->m_pPrev->m_pNext = &element;
    above->m_pPrev = &element;
    if (m_pLow == above) m_pLow = &element;
  } else {
    element.m_pNext = nullptr;
    element.m_pPrev = m_pHigh;
    m_pHigh->m_pNext = &element;
    if (IsEmpty()) m_pLow = &element;
    m_pHigh = &element;
  }
}

int CRegistry::Remove(CSystemElement& element) {
  if (UseAccelerator()) return m_pAccelerator->Remove(element);
  // A linked element has at least the sentinel below it, so a null m_pPrev means it is in no list.
  // Removing twice therefore just returns 0.
  if (element.m_pPrev == nullptr || &element == &m_sentinel) return 0;  // linked nowhere
  element.m_pPrev->m_pNext = element.m_pNext;
  if (element.m_pNext != nullptr)
    element.m_pNext->m_pPrev = element.m_pPrev;
  else
    m_pHigh = element.m_pPrev;
  if (m_pLow == &element) m_pLow = element.m_pNext != nullptr ? element.m_pNext : &m_sentinel;
  element.m_pNext = element.m_pPrev = nullptr;
  return 1;
}

void CRegistry::RemoveAll() {
  if (UseAccelerator()) {
    m_pAccelerator->RemoveAll();
    return;
  }
  // Unlink as well as forget, so that an owner's later Remove of a
  // forgotten element cannot reach into this list.
  CSystemElement* e = m_pHigh;
  while (!IsEnd(e)) {
    CSystemElement* below = e->m_pPrev;
    e->m_pNext = e->m_pPrev = nullptr;
    e = below;
  }
  m_sentinel.m_pNext = nullptr;
  m_pHigh = m_pLow = &m_sentinel;
}

// A zero id means that it is not compared. When both are zero the list path returns 0 without
// writing to out, so callers set their pointer to null beforehand.
int CRegistry::Query(unsigned int classId, unsigned int handle, CSystemElement** out) {
  if (UseAccelerator()) return m_pAccelerator->Query(classId, handle, out);
  if (classId != 0 && handle != 0) return QueryClassIdAndHandle(classId, handle, out);
  if (classId != 0) return QueryClassId(classId, out);
  if (handle != 0) return QueryHandle(handle, out);
  return 0;
}

// Searches from the high end, so the match with the highest priority wins. On a miss out is set to
// null; out itself may be null if just the answer matters.
int CRegistry::QueryClassId(unsigned int classId, CSystemElement** out) const {
  for (CSystemElement* e = m_pHigh; !IsEnd(e); e = e->m_pPrev) {
    if (e->m_dataClassId == classId) {
      if (out != nullptr) *out = e;
      return 1;
    }
  }
  if (out != nullptr) *out = nullptr;
  return 0;
}

// Compares handle 0 like any other value, which is why callers come here directly when an event id
// may be 0.
int CRegistry::QueryHandle(unsigned int handle, CSystemElement** out) const {
  for (CSystemElement* e = m_pHigh; !IsEnd(e); e = e->m_pPrev) {
    if (e->m_handle == handle) {
      if (out != nullptr) *out = e;
      return 1;
    }
  }
  if (out != nullptr) *out = nullptr;
  return 0;
}

int CRegistry::QueryClassIdAndHandle(unsigned int classId, unsigned int handle,
                                     CSystemElement** out) const {
  for (CSystemElement* e = m_pHigh; !IsEnd(e); e = e->m_pPrev) {
    if (e->m_dataClassId == classId && e->m_handle == handle) {
      if (out != nullptr) *out = e;
      return 1;
    }
  }
  if (out != nullptr) *out = nullptr;
  return 0;
}

// Takes ownership of the accelerator and deletes the previous one; null goes back to the plain
// list. Attaching the current one again must do nothing, or it would be deleted while still in
// use.
void CRegistry::AttachAccelerator(Accelerator* accelerator) {
  if (accelerator == m_pAccelerator) return;
  delete m_pAccelerator;
  m_pAccelerator = accelerator;
  if (accelerator != nullptr) accelerator->SyncWithRegistry(*this);
}

void CExecutableRegistry::OnExecute() {
  CSystemElement* e = GetHighEnd();
  while (!IsEnd(e)) {
    CExecutable* executable = static_cast<CExecutable*>(e->m_pData);
    if (executable == nullptr) {
      const SystemElementResourceHooks* hooks = GetSystemElementResourceHooks();
      if (hooks != nullptr && hooks->getData != nullptr)
        executable = static_cast<CExecutable*>(hooks->getData(e->m_handle, 1));
    }
    if (executable == nullptr) {  // resource missing: passed over this time
      e = e->m_pPrev;
      continue;
    }
    const int result = executable->Run();
    CSystemElement* below = e->m_pPrev;  // read after the run
    // A result of 2 takes the element out of the registry. Just the element is deleted here, not
    // the executable it points to.
    if (result == 2) {
      Remove(*e);
      delete e;
    }
    e = below;
  }
}

CSceneElement::~CSceneElement() { Destroy(); }

// Calling it again after success changes nothing and returns 1.
int CSceneElement::Initialize() {
  if (m_initialised) return 1;
  const unsigned int handles[2] = {kSubRegistryA, kSubRegistryB};
  for (int i = 0; i < 2; ++i) {
    CRegistry* sub = new CRegistry();
    CSystemElement* element =
        sub != nullptr ? CreateSystemElement(handles[i], sub, CRegistry::kClassId, kDefaultPriority)
                       : nullptr;
    if (element == nullptr) {
      delete sub;
      // Destroy returns at once while this is 0. If the second registry fails, Destroy then clears
      // the first and passes over the second, whose handle is not found.
      m_initialised = 1;  // let Destroy clear the half-built state
      Destroy();
      return 0;
    }
    Add(*element);
  }
  m_initialised = 1;
  return 1;
}

// Deletes the nested registry with its contents. An element without data stands for a resource
// known by its handle, so it is given back through the release hook instead of being deleted.
void CSceneElement::DestroySubRegistry(unsigned int handle) {
  CSystemElement* holder = nullptr;
  if (!QueryHandle(handle, &holder)) return;
  CRegistry* sub = static_cast<CRegistry*>(holder->m_pData);
  if (sub != nullptr) {
    CSystemElement* e = sub->GetHighEnd();
    while (!sub->IsEnd(e)) {
      CSystemElement* below = e->m_pPrev;
      if (e->m_pData != nullptr) {
        delete static_cast<CClass*>(e->m_pData);
      } else {
        const SystemElementResourceHooks* hooks = GetSystemElementResourceHooks();
        if (hooks != nullptr && hooks->release != nullptr) hooks->release(e->m_handle);
      }
      sub->Remove(*e);
      delete e;
      e = below;
    }
  }
  Remove(*holder);
  delete sub;
  delete holder;
}

// Clearing the flag makes a second call harmless, such as the destructor's after an explicit
// Destroy, and lets Initialize build the registries anew.
void CSceneElement::Destroy() {
  if (!m_initialised) return;
  DestroySubRegistry(kSubRegistryA);
  DestroySubRegistry(kSubRegistryB);
  m_initialised = 0;
}
