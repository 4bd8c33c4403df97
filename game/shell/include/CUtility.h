// Small services every screen uses: the key rules of the UI and of the game,
// the localised texts of the pack and the version and build texts; and the
// cache of the six game fonts.
#ifndef VAYLO_CUTILITY_H
#define VAYLO_CUTILITY_H

#include <stdint.h>

#include "CSingleton.h"

class CFTFont;
class CStrWChar;

// Action ids the key maps post.
enum UiActionId : uint32_t {
  kUiActionUp = 0x3F972120,
  kUiActionDown = 0x972028C1,
  kUiActionLeft = 0x9720A3CB,
  kUiActionRight = 0x7214FF0D,
  kUiActionSelect = 0x2074D009,
  kUiActionBack = 0x97204784,
  kUiActionSoftkeyLeft = 0x5F61A84A,
  kUiActionSoftkeyRight = 0xD45F52DE,
};
constexpr uint32_t kGameActionPause = 0x71FF1054;

class CUtility {
 public:
  static void RegisterUIKeys();
  static void RegisterUISoftkeys();
  static void RegisterGameKeys();
  static void UnregisterUIKeys();
  static void UnregisterUISoftkeys();
  static void UnregisterGameKeys();

  // Appends the text of string resource id (nothing when it does not exist).
  static void AppendString(CStrWChar& text, int id);
  static void GetString(CStrWChar& text, int id);
  static void GetVersionString(CStrWChar& text);
  static void GetTimestampString(CStrWChar& text);
};

class CFontMgr : public CSingleton {
 public:
  static constexpr uint32_t kClassId = 0x70990B0E;
  static constexpr int kFontCount = 6;
  static constexpr uint32_t kFaceResource = 0x030004DE;
  struct FontInfo {
    uint32_t infoResource;
    uint32_t secondId;
  };
  static const FontInfo kTableGameFontInfo[kFontCount];

  CFontMgr() : CSingleton(kClassId) {}
  ~CFontMgr() override;
  static CFontMgr* GetInstance();

  // The slot's font, loaded on first use; null for a bad index, a missing or
  // short info resource, or no memory.
  CFTFont* GetFont(int index);
  void FreeFont(int index);

  CFTFont* m_fonts[kFontCount] = {};
};

#endif  // VAYLO_CUTILITY_H
