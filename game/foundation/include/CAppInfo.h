// The application's name, variant, build tag and version numbers.
#ifndef VAYLO_CAPPINFO_H
#define VAYLO_CAPPINFO_H

#include <stdint.h>

#include "CSingleton.h"
#include "CStrChar.h"

class CAppInfo : public CSingleton {
 public:
  static const uint32_t kClassId = 0x7674F803;

  // The singleton of the running application, made on first use; null
  // without an application (nothing would own it) or when memory is short.
  static CAppInfo* GetInstance();

  const CStrWChar& GetApplicationName() const { return m_name; }
  const CStrWChar& GetApplicationVariant() const { return m_variant; }
  const CStrWChar& GetBuildTag() const { return m_buildTag; }
  int32_t GetVersionMajor() const { return m_versionMajor; }
  int32_t GetVersionMinor() const { return m_versionMinor; }
  int32_t GetVersionMicro() const { return m_versionMicro; }

  // The tag between the first ':' and the last '$' after it, trimmed; empty
  // without either. Exposed for tests.
  static CStrWChar ParseBuildTag(const char* keyword);

 private:
  CAppInfo();

  CStrWChar m_name;
  CStrWChar m_variant;
  CStrWChar m_buildTag;
  int32_t m_versionMajor = 0;
  int32_t m_versionMinor = 0;
  int32_t m_versionMicro = 0;
};

#endif  // VAYLO_CAPPINFO_H
