// The application base object, its teardown and the singleton base.
#include "CApp.h"

#include "CApplet.h"
#include "CHash.h"
#include "CRegistry.h"
#include "CSingleton.h"

CApp* CApp::Running() { return CApplet::m_pApp; }

CApp::CApp() : CClass(kClassIdApp) {}

CApp::~CApp() {
  delete m_executor;
  m_executor = nullptr;
  delete m_registry;
  m_registry = nullptr;
  delete m_resourceManager;
  m_resourceManager = nullptr;
  if (m_singletonTable != nullptr) {
    DeleteSingletons();
    delete m_singletonTable;
    m_singletonTable = nullptr;
  }
}

// Deletes every object still in the table. A singleton's destructor removes
// its own entry (and may delete others), so after each deletion the walk
// starts its bucket again rather than trusting a saved successor.
void CApp::DeleteSingletons() {
  CHash* table = m_singletonTable;
  for (unsigned int bucket = 0; bucket < table->GetTableSize(); ++bucket) {
    for (;;) {
      CHashNode* node = table->GetTableEntry(static_cast<int>(bucket));
      while (node != nullptr && node->m_pValue == nullptr) node = node->m_pNext;
      if (node == nullptr) break;
      CSingleton* object = static_cast<CSingleton*>(node->m_pValue);
      node->m_pValue = nullptr;
      delete object;
    }
  }
}

CSingleton::CSingleton(uint32_t classId) : CClass(classId) {
  CApp* app = CApp::Running();
  if (app != nullptr && app->m_singletonTable != nullptr)
    app->m_singletonTable->Insert(classId, static_cast<CSingleton*>(this));
}

CSingleton::~CSingleton() {
  CApp* app = CApp::Running();
  if (app != nullptr && app->m_singletonTable != nullptr)
    app->m_singletonTable->Remove(m_classId, static_cast<CSingleton*>(this));
}

CSingleton* CSingleton::GetFromSingletonTable(uint32_t classId) {
  CApp* app = CApp::Running();
  if (app == nullptr || app->m_singletonTable == nullptr) return nullptr;
  void* value = nullptr;
  if (!app->m_singletonTable->Find(classId, &value)) return nullptr;
  return static_cast<CSingleton*>(value);
}
