// Installing stand-ins of the application's services (the callbacks the Java side registers) in
// the engine, for the engine tests' fakes and the playback fuzz target's stand-ins alike.
#pragma once

#include "zqv_callbacks.h"

namespace zqvfix {

// `Services` has every service as a static function of its callback's type, under these names.
template <class Services>
void InstallServices() {
  QorZQV_SetCallback_LoadTempJPEGMemoryToRawImage(Services::DecodeJpeg);
  QorZQV_SetCallback_GetTextSize(Services::TextSize);
  QorZQV_SetCallback_GetStampObjectImageBuffer(Services::Stamp);
  QorZQV_SetCallback_GetImageObjectImageBuffer(Services::Picture);
  QorZQV_SetCallback_UpdateImageRegion(Services::Update);
  QorZQV_SetCallback_SaveJPEGFileWithLimitSizeVoid(Services::SaveLimit);
  QorZQV_SetCallback_SaveJPEGFileWithLimitSizeChar(Services::SaveLimit);
  QorZQV_SetCallback_LoadJPEGFileToJPEGImage(Services::LoadBytes);
  QorZQV_SetCallback_SaveJPEGMemoryToFile(Services::SaveBytes);
  QorZQV_SetCallback_GetTempFileNameKey(Services::Key);
  QorZQV_SetCallback_GetTextObjectImageBuffer(Services::Text);
}

}  // namespace zqvfix
