// The game pack the shell's screens and scenes run over, for tests and the
// demo: locales with every text the scenes show, soft-key, frame, arrow and
// logo images, the jingle and the preview sound, the two resource banks, the
// fonts, the properties and a stand-in 3D scene.
#ifndef VAYLO_SHELL_TOOLS_SHELLPACK_H
#define VAYLO_SHELL_TOOLS_SHELLPACK_H

#include <stdint.h>

#include <string>
#include <vector>

#include "PackWriter.h"

namespace shellpack {

// Colours of the generated images (0xAARRGGBB), so a picture can be checked.
constexpr uint32_t kAcceptColour = 0xFF20C020u;  // soft key 0x2BB
constexpr uint32_t kBackColour = 0xFFD02020u;    // soft key 0x45A
constexpr uint32_t kFrameColour = 0xFF4060A0u;
constexpr int kSoftkeyW = 32, kSoftkeyH = 20;
constexpr int kFrameEdge = 6;
constexpr int kLogoW = 160, kLogoH = 48;
constexpr uint32_t kLoadingSky = 0xFF10284Cu;  // background of the opening and loading scenes

constexpr uint32_t kSoftkeyAccept = 0x2BB, kSoftkeyBack = 0x45A;
constexpr uint32_t kArrowLeft = 0x530, kArrowRight = 0x34B;
constexpr uint32_t kLogo = 0x21E;
constexpr uint32_t kJingle = 0x09000388, kPreviewSound = 0x090001D9;
constexpr uint32_t kBankResources = 0x05000100, kBankScenes = 0x05000101;
// The intro's 3D loading screen: an opening scene, then the loading scene
// (one id with ads, one without), each one short animation of kSceneMs.
constexpr uint32_t kSceneOpening = 0x03000325;
constexpr uint32_t kSceneLoadingAds = 0x03000236, kSceneLoading = 0x030003D8;
constexpr uint32_t kSceneMs = 160;

struct Text {
  uint32_t id;
  const char* en;
  const char* de;
};
// Every text id the screens and scenes read.
extern const std::vector<Text> kTexts;

struct Options {
  int locales = 2;       // 1 to 12; past the second, generated names
  std::string fontFace;  // TrueType bytes; empty: no fonts in the pack
  std::string properties = "Zemra-Softkey-Offset=0\n";
  // Replaces the text of id in every locale (a damaged or hostile pack).
  std::vector<std::pair<uint32_t, std::string>> overrides;
  // Further members of every locale (the flight game's texts and images).
  std::vector<packwriter::Member> localeMembers;
};

packwriter::Pack GamePack(const Options& options);
// The system's TrueType face used for the pack's fonts, or empty.
std::string SystemFontFace();
// The intro's opening and loading scenes, so its 3D loading screen runs through.
void AddIntroScenes(packwriter::Pack& pack);

}  // namespace shellpack

#endif  // VAYLO_SHELL_TOOLS_SHELLPACK_H
