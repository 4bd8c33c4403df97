// Base of engine singletons. Construction enters the object in the running
// application's singleton table under its class id; destruction removes it.
//
// Table values are CSingleton pointers (stored as void*): with multiple bases
// the CSingleton part may not sit at the object's start, so readers convert
// a found value back with static_cast from CSingleton*.
#ifndef VAYLO_CSINGLETON_H
#define VAYLO_CSINGLETON_H

#include <stdint.h>

#include "CClass.h"

class CSingleton : public CClass {
 public:
  explicit CSingleton(uint32_t classId);
  ~CSingleton() override;

  // The object registered under classId in the application's table, or
  // null (also without an application or table).
  static CSingleton* GetFromSingletonTable(uint32_t classId);
};

#endif  // VAYLO_CSINGLETON_H
