// Key rules, localised texts, version texts and the game's font cache.
#include <stdio.h>

#include "CApp.h"
#include "CApplet.h"
#include "CFTFont.h"
#include "CFileUtil.h"
#include "CGameApp.h"
#include "CInputMap.h"
#include "CProperties.h"
#include "CResource.h"
#include "CResourceManager.h"
#include "CUtility.h"
#include "JNILink.h"
#include "WideString.h"

namespace {

// Gives null while no application is running, so AppendString and GetFont test the result first.
// The cast is unchecked: m_resourceManager must really point to a CResourceManager.
CResourceManager* ResourceManager() {
  CApp* app = CApp::Running();
  return app != nullptr ? static_cast<CResourceManager*>(app->m_resourceManager) : nullptr;
}

// A missing properties object counts as not reversed. The property is read when keys are
// registered, so a later change takes effect only after they are registered again.
bool SoftkeysReversed() {
  CAppProperties* properties = CAppProperties::GetInstance();
  return properties != nullptr && properties->m_properties.GetBool("Zemra-Softkey-Reverse");
}

struct KeyRule {
  uint32_t action;
  eKeyCode key;
  uint8_t flags;
};

// RegisterUIKeys compares a rule's flags with kPress for equality; any other combination gets the
// repeat timing.
constexpr uint8_t kPress = CKeyInputMapping::kPostOnPress;
constexpr uint8_t kPressRepeat = CKeyInputMapping::kPostOnPress | CKeyInputMapping::kPostWhileHeld;
constexpr int kRepeatMs = 500;

// Each direction and select sit on two keys (up on 4 and 50), back only on 12. A new action here
// must also join the list in UnregisterUIKeys.
const KeyRule kUiRules[] = {
    {kUiActionUp, eKeyCode(4), kPressRepeat},    {kUiActionDown, eKeyCode(5), kPressRepeat},
    {kUiActionLeft, eKeyCode(6), kPressRepeat},  {kUiActionRight, eKeyCode(7), kPressRepeat},
    {kUiActionSelect, eKeyCode(11), kPress},     {kUiActionBack, eKeyCode(12), kPress},
    {kUiActionUp, eKeyCode(50), kPressRepeat},   {kUiActionDown, eKeyCode(56), kPressRepeat},
    {kUiActionLeft, eKeyCode(52), kPressRepeat}, {kUiActionRight, eKeyCode(54), kPressRepeat},
    {kUiActionSelect, eKeyCode(53), kPress},
};

// The game rules in registration order; the pause soft key is added between
// key 12 and '*' by RegisterGameKeys.
const KeyRule kGameRulesBeforePause[] = {
    {0x20174FB7, eKeyCode(4), kPressRepeat}, {0x172EBF3E, eKeyCode(5), kPressRepeat},
    {0x172E3434, eKeyCode(6), kPressRepeat}, {0x71FD83F5, eKeyCode(7), kPressRepeat},
    {0x172E9965, eKeyCode(11), kPress},      {0x172E9965, eKeyCode(13), kPress},
    {0x172E9965, eKeyCode(14), kPress},      {0x172E9965, eKeyCode(53), kPress},
    {0x172EC5FA, eKeyCode(48), kPress},      {kGameActionPause, eKeyCode(12), kPress},
};
// Keys 49 to 52 appear twice under different actions: 49 carries 0xBD152E06 with repeat and
// 0xFE50251E on press only. These are separate rules, not duplicates to merge.
const KeyRule kGameRulesAfterPause[] = {
    {0x0173EAF6, eKeyCode(42), kPress},       {0xBD152E06, eKeyCode(49), kPressRepeat},
    {0x152F0CA3, eKeyCode(50), kPressRepeat}, {0xD0467C9B, eKeyCode(51), kPress},
    {0x490287B4, eKeyCode(52), kPressRepeat}, {0x9036ABF0, eKeyCode(54), kPressRepeat},
    {0xBD152F06, eKeyCode(55), kPressRepeat}, {0x152E0CA3, eKeyCode(56), kPressRepeat},
    {0x016703B6, eKeyCode(57), kPressRepeat}, {0xFE50251E, eKeyCode(49), kPress},
    {0xFE50251D, eKeyCode(50), kPress},       {0xFE50251C, eKeyCode(51), kPress},
    {0xFE50251B, eKeyCode(52), kPress},
};

void RegisterRule(uint32_t map, const KeyRule& rule, int delay, int period) {
  CKeyInputMapping::Register(map, rule.action, rule.key, rule.flags, delay, period, 1);
}

}  // namespace

void CUtility::RegisterUIKeys() {
  // A press-only rule passes 0 for delay and period; a repeating one passes 500 for both.
  for (const KeyRule& rule : kUiRules)
    RegisterRule(kHandleUIInputMap, rule, rule.flags == kPress ? 0 : kRepeatMs,
                 rule.flags == kPress ? 0 : kRepeatMs);
}

// Reversal swaps the key codes and leaves the actions alone: left is on 15 and right on 16, or
// left on 16 and right on 15.
void CUtility::RegisterUISoftkeys() {
  const bool reversed = SoftkeysReversed();
  RegisterRule(kHandleUIInputMap, {kUiActionSoftkeyLeft, eKeyCode(reversed ? 16 : 15), kPress}, 0,
               0);
  RegisterRule(kHandleUIInputMap, {kUiActionSoftkeyRight, eKeyCode(reversed ? 15 : 16), kPress}, 0,
               0);
}

// Pause ends up on two keys: 12 from the table, and the soft key that carries the right action in
// RegisterUISoftkeys, 16 or, when reversed, 15.
void CUtility::RegisterGameKeys() {
  for (const KeyRule& rule : kGameRulesBeforePause) RegisterRule(kHandleGameInputMap, rule, 0, 0);
  RegisterRule(kHandleGameInputMap,
               {kGameActionPause, eKeyCode(SoftkeysReversed() ? 15 : 16), kPress}, 0, 0);
  for (const KeyRule& rule : kGameRulesAfterPause) RegisterRule(kHandleGameInputMap, rule, 0, 0);
}

void CUtility::UnregisterUIKeys() {
  for (uint32_t action :
       {kUiActionUp, kUiActionDown, kUiActionLeft, kUiActionRight, kUiActionSelect, kUiActionBack})
    CKeyInputMapping::Unregister(kHandleUIInputMap, action, kKeyNone);
}

// Names no key code, so it need not know whether the soft keys were reversed when they were
// registered.
void CUtility::UnregisterUISoftkeys() {
  CKeyInputMapping::Unregister(kHandleUIInputMap, kUiActionSoftkeyLeft, kKeyNone);
  CKeyInputMapping::Unregister(kHandleUIInputMap, kUiActionSoftkeyRight, kKeyNone);
}

void CUtility::UnregisterGameKeys() { CKeyInputMapping::UnregisterAll(kHandleGameInputMap); }

// Adds to what the text already holds; when the resource can't be created or isn't a string, the
// text stays as it was.
void CUtility::AppendString(CStrWChar& text, int id) {
  CResourceManager* manager = ResourceManager();
  CResource* resource = nullptr;
  const uint32_t handle = static_cast<uint32_t>(id);
  if (manager == nullptr || !manager->CreateResource(handle, &resource) || resource == nullptr)
    return;
  // Only a string resource has wide text to give.
  if (resource->GetClassId() == CResourceStrWChar::kClassId) {
    // The characters belong to the resource's data, so they are appended before ReleaseResource.
    const CStrWChar* string = static_cast<const CStrWChar*>(resource->GetData());
    if (string != nullptr && string->m_pData != nullptr) text.Concatenate(string->m_pData);
  }
  // Reached for a resource of another class too, so each successful creation is paired with one
  // release.
  manager->ReleaseResource(handle);
}

// Clearing first means that a failed lookup leaves an empty text, not the previous one.
void CUtility::GetString(CStrWChar& text, int id) {
  text.ReleaseMemory();
  AppendString(text, id);
}

void CUtility::GetVersionString(CStrWChar& text) {
  // Room for 15 characters and the terminator: parts 1, 0 and 4 give "1.0.4", and snprintf cuts
  // anything longer.
  char narrow[16];
  snprintf(narrow, sizeof narrow, "%s.%s.%s", CApplet::sm_versionMajor, CApplet::sm_versionMinor,
           CApplet::sm_versionMicro);
  wchar_t wide[16];
  _mbstowcs(wide, narrow, 16);
  text.ReleaseMemory();
  text.Concatenate(wide);
}

void CUtility::GetTimestampString(CStrWChar& text) {
  // The text is built from literals alone, so it is the same on every call; its 36 characters fit
  // both buffers.
  char narrow[64];
  snprintf(narrow, sizeof narrow, "\n\n\n\n\n\n$Name:  $\n%s %s", "Mar 10 2011", "13:52:11");
  wchar_t wide[64];
  _mbstowcs(wide, narrow, 64);
  text.ReleaseMemory();
  text.Concatenate(wide);
}

// ---- CFontMgr ----

const CFontMgr::FontInfo CFontMgr::kTableGameFontInfo[kFontCount] = {
    {0x0300049F, 0x2E6}, {0x0300036A, 0x22F}, {0x030001D2, 0x2A1},
    {0x0300046B, 0x29B}, {0x0300025F, 0x23B}, {0x03000422, 0x23D},
};

CFontMgr::~CFontMgr() {
  for (int i = 0; i < kFontCount; ++i) FreeFont(i);
}

CFontMgr* CFontMgr::GetInstance() {
  CApp* app = CApp::Running();
  if (app == nullptr || app->m_singletonTable == nullptr) return nullptr;
  // The new manager isn't stored here: later calls find it only through the singleton table under
  // kClassId.
  if (CSingleton* found = CSingleton::GetFromSingletonTable(kClassId))
    return static_cast<CFontMgr*>(found);
  return new CFontMgr();
}

// Builds a font on first use and keeps it in its slot. A failure leaves the slot null, so the next
// call tries again. The manager owns the font: callers must not delete it, and FreeFont
// invalidates their pointer.
CFTFont* CFontMgr::GetFont(int index) {
  if (index < 0 || index >= kFontCount) return nullptr;
  if (m_fonts[index] != nullptr) return m_fonts[index];
  const FontInfo& row = kTableGameFontInfo[index];
  CResourceManager* manager = ResourceManager();
  CResource* resource = nullptr;
  if (manager == nullptr || !manager->CreateResource(row.infoResource, &resource) ||
      resource == nullptr)
    return nullptr;
  // A local copy of the record lets the resource go before the font is built.
  uint8_t info[12];
  bool ok = false;
  if (resource->GetClassId() == CResourceBinary::kClassId) {
    const CBinary* data = static_cast<const CBinary*>(resource->GetData());
    // Bytes 5 and 7 are read: the record must hold its 12 bytes.
    if (data != nullptr && data->m_pData != nullptr && data->m_nSize >= sizeof info) {
      memcpy(info, data->m_pData, sizeof info);
      ok = true;
    }
  }
  manager->ReleaseResource(row.infoResource);
  if (!ok) return nullptr;
  CFTFont* font = new CFTFont();
  if (font == nullptr) return nullptr;
  const float sx = __zemrajni_scale2D_factor_x, sy = __zemrajni_scale2D_factor_y;
  // The smaller factor keeps text from outgrowing either axis: factors 1.67 and 1.5 give 1.5.
  const float scale = sx < sy ? sx : sy;
  // The bytes are signed and the product is cut towards zero: at scale 1.5 a size of 13 becomes
  // 19, and a spacing of -1 stays -1.
  const int size = static_cast<int>(static_cast<float>(static_cast<int8_t>(info[5])) * scale);
  const int spacing = static_cast<int>(static_cast<float>(static_cast<int8_t>(info[7])) * scale);
  font->LoadFont(static_cast<int>(kFaceResource), 0, size, spacing);
  // These ids are table rows 4 and 2. The colour follows the id, not the index, so an id changed
  // in the table must be changed here too.
  if (row.infoResource == 0x0300025F || row.infoResource == 0x030001D2)
    font->SetColor(255, 240, 199);
  else
    font->SetColor(240, 192, 32);
  m_fonts[index] = font;
  return font;
}

void CFontMgr::FreeFont(int index) {
  if (index < 0 || index >= kFontCount || m_fonts[index] == nullptr) return;
  // GetFont holds no resource of the row past its call: only the font goes.
  delete m_fonts[index];
  // The null slot lets GetFont build the font again and keeps the destructor from deleting it
  // twice.
  m_fonts[index] = nullptr;
}
