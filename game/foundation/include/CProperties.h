// Text properties ("key = value" or "key: value" lines, '#' and '!' comments),
// looked up by the key of their name as text, integer or boolean. The first
// line that defines a key wins.
#ifndef VAYLO_CPROPERTIES_H
#define VAYLO_CPROPERTIES_H

#include <stdint.h>

#include "CClass.h"
#include "CStrChar.h"

class CInputStream;

class CProperties : public CClass {
 public:
  static const uint32_t kClassId = 0x8625D957;

  CProperties() : CClass(kClassId) {}
  ~CProperties() override { Destroy(); }

  // Empties the list, then parses the whole stream.
  void Load(CInputStream& stream);
  // 1 when added; 0 for a missing or empty name or value, a key already
  // present, or no memory.
  int Add(const char* name, const char* value);
  // The value's characters, or null.
  const char* GetStr(const char* name) const;
  // The value read as atoi does; 0 when missing.
  int GetInt(const char* name) const;
  // True only for "true" in any case.
  bool GetBool(const char* name) const;
  bool Exists(const char* name) const;
  // Position of the entry with that key, or -1.
  int KeyToIndex(uint32_t key) const;
  // One line (up to a line feed or the end; NUL bytes dropped) into line.
  static void ReadLine(CInputStream& stream, CStrChar& line);
  void Destroy();

  int Count() const { return m_count; }

 private:
  CProperties(const CProperties&) = delete;
  CProperties& operator=(const CProperties&) = delete;

  // Entries in the order added. The entry array holds pointers, so it is a
  // native-width array rather than a vector of 32-bit slots.
  struct Entry {
    uint32_t key;
    CStrChar* value;
  };
  Entry* m_entries = nullptr;
  int m_count = 0;
  int m_capacity = 0;
};

#endif  // VAYLO_CPROPERTIES_H
