// Device folders of the speech engine. The defaults are the device's own paths; the environment
// variable TTSZNT_ROOT, read once, moves all of them under another folder (tests, demo).
#pragma once

namespace znt {

// "/mnt/sdcard/ZNT/": voices on the memory card.
const char* CardVoiceRoot();
// "/system/tts/lang_ZNT/": voices in the system folder.
const char* SystemVoiceRoot();
// The companion settings application's preferences file.
const char* EngineSettingsPath();

}  // namespace znt
