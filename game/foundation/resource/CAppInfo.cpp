/*
 * Keeps the application's name, variant, build tag and version numbers in one singleton, created
 * on the first GetInstance call made while an app is running and filled from the constants below.
 */
#include "CAppInfo.h"

#include <string.h>

#include "CApp.h"

namespace {

// Revision-control keyword the build tag is read from, and the version texts.
const char kBuildKeyword[] = "$Name:  $";
const char kVersionMajor[] = "1";
const char kVersionMinor[] = "0";
const char kVersionMicro[] = "1";

// Stops at the first character that is not a digit, so an empty text gives 0.
int32_t Decimal(const char* text) {
  int32_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + (*text - '0');
  return value;
}

}  // namespace

CAppInfo::CAppInfo() : CSingleton(kClassId) {
  m_name.Concatenate(L"Vaylo 2");
  m_variant.Concatenate(L"full");
  m_buildTag = ParseBuildTag(kBuildKeyword);
  m_versionMajor = Decimal(kVersionMajor);
  m_versionMinor = Decimal(kVersionMinor);
  m_versionMicro = Decimal(kVersionMicro);
}

CAppInfo* CAppInfo::GetInstance() {
  if (CSingleton* found = CSingleton::GetFromSingletonTable(kClassId))
    return static_cast<CAppInfo*>(found);
  if (CApp::Running() == nullptr) return nullptr;
  return new CAppInfo();
}

CStrWChar CAppInfo::ParseBuildTag(const char* keyword) {
  CStrWChar tag;
  const char* colon = strchr(keyword, ':');
  // Searching from the colon leaves the leading dollar out. "$Name: v1 $" gives "v1"; with only
  // blanks between the marks the tag is empty.
  const char* dollar = colon != nullptr ? strrchr(colon, '$') : nullptr;
  if (colon == nullptr || dollar == nullptr) return tag;
  const char* begin = colon + 1;
  const char* end = dollar;
  while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
  while (end > begin && (end[-1] == ' ' || end[-1] == '\t')) --end;
  for (const char* p = begin; p < end; ++p) {
    // Going through uint8_t stops sign extension: byte 0xE9 becomes character 0x00E9.
    wchar_t one[2] = {static_cast<wchar_t>(static_cast<uint8_t>(*p)), 0};
    tag.Concatenate(one);
  }
  return tag;
}
