// The counter behind every element handle: handles lie in
// 0x40000000..0x7FFFFFFF (bit 30 set, bit 31 clear), so they never meet the
// fixed handles and name keys, which have bit 31 set.
#ifndef VAYLO_CHANDLEFACTORY_H
#define VAYLO_CHANDLEFACTORY_H

#include "CSingleton.h"

class CHandleFactory : public CSingleton {
 public:
  static constexpr uint32_t kClassId = 0x1A0A5073;

  CHandleFactory() : CSingleton(kClassId) {}
  // Leaves the singleton table and clears the application's cached pointer.
  ~CHandleFactory() override;

  // ((counter + 1) & 0x3FFFFFFF) | 0x40000000; the counter then moves on.
  unsigned int NewHandle() {
    m_counter += 1;
    return (m_counter & 0x3FFFFFFFu) | 0x40000000u;
  }

  // The application's factory: cached, else from the table, else created.
  // Null without an application.
  static CHandleFactory* GetInstance();
  // A new handle from the application's factory; 0 when there is none.
  static unsigned int CreateHandle();

  uint32_t m_counter = 0;
};

#endif  // VAYLO_CHANDLEFACTORY_H
