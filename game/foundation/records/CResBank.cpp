/*
 * Loads the resources named by a key set a slice at a time and later gives them back. Create takes
 * the key set, HandleUpdate walks its keys from m_index, and Release walks the same keys again to
 * return one reference per load that succeeded.
 */
#include "CResBank.h"

#include "CApp.h"
#include "CResource.h"
#include "CResourceManager.h"
#include "CStdUtil_Android.h"

namespace {

// Tested between keys, so one slow load can run past the budget.
constexpr uint32_t kBankSliceMs = 99;

CResourceManager* BankManager() {
  CApp* app = CApp::Running();
  return app != nullptr ? static_cast<CResourceManager*>(app->m_resourceManager) : nullptr;
}

}  // namespace

CResBank::~CResBank() { Release(); }

void CResBank::Create(uint32_t bankId) {
  Release();
  // Stays in force on the early returns below, where m_bankId is still zero and Release finds
  // nothing to give back.
  m_state = kFailed;
  CResourceManager* manager = BankManager();
  CResource* resource = nullptr;
  if (manager == nullptr || !manager->CreateResource(bankId, &resource) || resource == nullptr)
    return;
  // Only a key set can be a bank: anything else under the id is given back.
  if (resource->GetClassId() != CResourceKeyset::kClassId || resource->GetData() == nullptr) {
    manager->ReleaseResource(bankId);
    return;
  }
  m_bankId = bankId;
  m_pKeyset = static_cast<CKeysetResource*>(resource->GetData());
  m_count = static_cast<int32_t>(m_pKeyset->GetCount());
  m_state = m_count > 0 ? kLoading : kDone;
}

void CResBank::HandleUpdate(int) {
  CResourceManager* manager = BankManager();
  uint32_t start = CStdUtil_Android::GetUpTimeMS();
  while (m_state == kLoading && CStdUtil_Android::GetUpTimeMS() - start <= kBankSliceMs) {
    uint32_t key = m_pKeyset->GetKey(static_cast<uint32_t>(m_index));
    ++m_index;
    if (key != 0) {
      CResource* resource = nullptr;
      if (manager == nullptr || !manager->CreateResource(key, &resource) || resource == nullptr) {
        // The failed key holds no reference: Release must not give one back for it.
        m_lastKeyFailed = 1;
        m_state = kFailed;
        break;
      }
    }
    if (m_index >= m_count) m_state = kDone;
  }
}

void CResBank::Release() {
  if (m_bankId != 0) {
    CResourceManager* manager = BankManager();
    // m_index moves on before the load, so a failure on the third key leaves it at 3 and only the
    // first two are returned.
    int32_t taken = m_lastKeyFailed ? m_index - 1 : m_index;
    if (manager != nullptr) {
      for (int32_t i = 0; i < taken; ++i) {
        uint32_t key = m_pKeyset->GetKey(static_cast<uint32_t>(i));
        if (key != 0) manager->ReleaseResource(key);
      }
      // The bank goes last because m_pKeyset points into it.
      manager->ReleaseResource(m_bankId);
    }
  }
  m_bankId = 0;
  m_pKeyset = nullptr;
  m_index = 0;
  m_count = 0;
  m_state = kIdle;
  m_lastKeyFailed = 0;
}

int CResBank::GetProgressPercent() const {
  // Idle, done and failed banks also report 100; loading with 3 of 8 keys gives 37.
  if (m_state != kLoading || m_count <= 0) return 100;
  return static_cast<int>(static_cast<int64_t>(m_index) * 100 / m_count);
}
