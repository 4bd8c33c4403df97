// Registry accelerator: keeps a table from handle to element beside the
// registry's list, so that lookups by handle are one table probe.
#ifndef VAYLO_CREGISTRYACCELERATEHANDLEQUERY_H
#define VAYLO_CREGISTRYACCELERATEHANDLEQUERY_H

#include "CHash.h"
#include "CRegistry.h"

class CRegistryAccelerateHandleQuery : public CRegistry::Accelerator {
 public:
  static constexpr uint32_t kClassId = 0x21D748FF;

  CRegistryAccelerateHandleQuery();
  ~CRegistryAccelerateHandleQuery() override;

  // Sets up the table (CHash::Init); 1 or 0.
  int Init(unsigned int bucketCount, unsigned int nodesPerBlock, unsigned char growth);

  // Records the registry and enters every element already in it.
  void SyncWithRegistry(CRegistry& registry) override;
  void Add(CSystemElement& element) override;
  int Remove(CSystemElement& element) override;
  void RemoveAll() override;
  // Handle given: answered from the table (class id checked when given too);
  // class id only: the registry's own walk; neither: 0.
  int Query(unsigned int classId, unsigned int handle, CSystemElement** out) override;

  CHash* GetTable() const { return m_pTable; }

 private:
  bool Enter(CSystemElement& element);

  CHash* m_pTable;  // owned: handle -> element
  // Cleared when an element could not be entered: handle queries then walk
  // the registry instead of trusting an incomplete table.
  uint8_t m_complete;
};

#endif  // VAYLO_CREGISTRYACCELERATEHANDLEQUERY_H
