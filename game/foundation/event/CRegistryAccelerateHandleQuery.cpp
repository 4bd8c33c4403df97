/*
 * Answers handle lookups from a hash table kept beside the registry. Add, Remove and RemoveAll
 * change the registry first and then the table, while SyncWithRegistry refills the table from the
 * registry's list. m_complete records whether every insert has succeeded; after a failed one,
 * Query asks the registry instead, until Init, RemoveAll or a new sync sets the flag again.
 */
#include "CRegistryAccelerateHandleQuery.h"

CRegistryAccelerateHandleQuery::CRegistryAccelerateHandleQuery()
    : CRegistry::Accelerator(kClassId), m_pTable(new CHash()), m_complete(1) {}

CRegistryAccelerateHandleQuery::~CRegistryAccelerateHandleQuery() {
  delete m_pTable;
  m_pTable = nullptr;
}

int CRegistryAccelerateHandleQuery::Init(unsigned int bucketCount, unsigned int nodesPerBlock,
                                         unsigned char growth) {
  if (m_pTable == nullptr) return 0;
  m_complete = 1;
  return m_pTable->Init(bucketCount, nodesPerBlock, growth);
}

bool CRegistryAccelerateHandleQuery::Enter(CSystemElement& element) {
  if (m_pTable != nullptr && m_pTable->Insert(element.m_handle, &element) != nullptr) return true;
  m_complete = 0;
  return false;
}

void CRegistryAccelerateHandleQuery::SyncWithRegistry(CRegistry& registry) {
  CRegistry::Accelerator::SyncWithRegistry(registry);
  if (m_pTable != nullptr) m_pTable->RemoveAll();
  // Set before the refill, so that a failing Enter in the loop can still clear it.
  m_complete = 1;
  // From the low end up, so that the table's newest entry of a handle is
  // the one a walk from the high end meets first.
  if (registry.IsEmpty()) return;
  for (CSystemElement* e = registry.GetLowEnd(); e != nullptr; e = e->m_pNext) Enter(*e);
}

void CRegistryAccelerateHandleQuery::Add(CSystemElement& element) {
  m_busy = 1;
  m_pRegistry->Add(element);
  m_busy = 0;
  Enter(element);
}

int CRegistryAccelerateHandleQuery::Remove(CSystemElement& element) {
  m_busy = 1;
  const int result = m_pRegistry->Remove(element);
  m_busy = 0;
  // The handle is read after the registry has dropped the element, so the element must still be
  // alive here.
  if (m_pTable != nullptr) m_pTable->Remove(element.m_handle, &element);
  return result;
}

void CRegistryAccelerateHandleQuery::RemoveAll() {
  m_busy = 1;
  m_pRegistry->RemoveAll();
  m_busy = 0;
  if (m_pTable != nullptr) m_pTable->RemoveAll();
  m_complete = 1;
}

int CRegistryAccelerateHandleQuery::Query(unsigned int classId, unsigned int handle,
                                          CSystemElement** out) {
  // The table is keyed by handle alone, so a query by class only, such as classId 5 with handle 0,
  // goes to the registry. With both zero the result is 0 and out is left untouched.
  if (handle == 0 || !m_complete || m_pTable == nullptr) {
    if (classId == 0 && handle == 0) return 0;
    m_busy = 1;
    const int result = m_pRegistry->Query(classId, handle, out);
    m_busy = 0;
    return result;
  }
  void* found = nullptr;
  CSystemElement* element = nullptr;
  if (m_pTable->Find(handle, &found)) element = static_cast<CSystemElement*>(found);
  if (element != nullptr && classId != 0 && element->m_dataClassId != classId) element = nullptr;
  if (out != nullptr) *out = element;
  return element != nullptr ? 1 : 0;
}
