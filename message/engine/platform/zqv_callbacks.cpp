// Registry of the application's services: one slot each, replaced by its setter.
#include "zqv_callbacks.h"

extern "C" {

// Holds the application's services as global function pointers, which start out null and are read
// directly by whoever calls a service. Each setter overwrites its own slot and does nothing else:
// it neither calls the service nor checks the pointer. Registering again replaces the earlier
// function, and passing null empties the slot.
ZQV_CB_UpdateImageRegion QorZQV_AppCB_UpdateImageRegion = nullptr;
ZQV_CB_GetTextObjectImageBuffer QorZQV_AppCB_GetTextObjectImageBuffer = nullptr;
ZQV_CB_GetStampObjectImageBuffer QorZQV_AppCB_GetStampObjectImageBuffer = nullptr;
ZQV_CB_GetImageObjectImageBuffer QorZQV_AppCB_GetImageObjectImageBuffer = nullptr;
ZQV_CB_GetTextSize QorZQV_AppCB_GetTextSize = nullptr;
// This slot and the next share one signature but are set separately; filling one leaves the other
// null.
ZQV_CB_LoadJPEGFileToRawImage QorZQV_AppCB_LoadJPEGFileToRawImageVoid = nullptr;
ZQV_CB_LoadJPEGFileToRawImage QorZQV_AppCB_LoadJPEGFileToRawImageChar = nullptr;
ZQV_CB_LoadTempJPEGMemoryToRawImage QorZQV_AppCB_LoadTempJPEGMemoryToRawImage = nullptr;
ZQV_CB_LoadJPEGFileToJPEGImage QorZQV_AppCB_LoadJPEGFileToJPEGImage = nullptr;
ZQV_CB_SaveRawImageToJPEGFile QorZQV_AppCB_SaveRawImageToJPEGFile = nullptr;
ZQV_CB_SaveRawImageToJPEGMemory QorZQV_AppCB_SaveRawImageToJPEGMemory = nullptr;
// The setters for this pair are spelled differently from the slots: SaveJPEGFileWithLimitSize,
// without the "To".
ZQV_CB_SaveJPEGToFileWithLimitSize QorZQV_AppCB_SaveJPEGToFileWithLimitSizeVoid = nullptr;
ZQV_CB_SaveJPEGToFileWithLimitSize QorZQV_AppCB_SaveJPEGToFileWithLimitSizeChar = nullptr;
ZQV_CB_GetTempFileNameKey QorZQV_AppCB_GetTempFileNameKey = nullptr;
ZQV_CB_DeleteTempFIle QorZQV_AppCB_DeleteTempFIle = nullptr;
ZQV_CB_DeleteAllTempFIle QorZQV_AppCB_DeleteAllTempFIle = nullptr;
ZQV_CB_SaveJPEGMemoryToFile QorZQV_AppCB_SaveJPEGMemoryToFile = nullptr;
ZQV_CB_SaveFlash QorZQV_AppCB_SaveFlash = nullptr;
ZQV_CB_GetBackgroundIndexImageBuffer QorZQV_AppCB_GetBackgroundIndexImageBuffer = nullptr;

// The pointer is stored as given, so the function has to stay loaded for as long as the slot holds
// it.
void QorZQV_SetCallback_UpdateImageRegion(ZQV_CB_UpdateImageRegion cb) {
  QorZQV_AppCB_UpdateImageRegion = cb;
}
void QorZQV_SetCallback_GetTextObjectImageBuffer(ZQV_CB_GetTextObjectImageBuffer cb) {
  QorZQV_AppCB_GetTextObjectImageBuffer = cb;
}
void QorZQV_SetCallback_GetStampObjectImageBuffer(ZQV_CB_GetStampObjectImageBuffer cb) {
  QorZQV_AppCB_GetStampObjectImageBuffer = cb;
}
void QorZQV_SetCallback_GetImageObjectImageBuffer(ZQV_CB_GetImageObjectImageBuffer cb) {
  QorZQV_AppCB_GetImageObjectImageBuffer = cb;
}
void QorZQV_SetCallback_GetTextSize(ZQV_CB_GetTextSize cb) { QorZQV_AppCB_GetTextSize = cb; }
// Sets only the Void slot; an application that wants one function behind both slots must also call
// the Char setter.
void QorZQV_SetCallback_LoadJPEGFileToRawImageVoid(ZQV_CB_LoadJPEGFileToRawImage cb) {
  QorZQV_AppCB_LoadJPEGFileToRawImageVoid = cb;
}
void QorZQV_SetCallback_LoadJPEGFileToRawImageChar(ZQV_CB_LoadJPEGFileToRawImage cb) {
  QorZQV_AppCB_LoadJPEGFileToRawImageChar = cb;
}
void QorZQV_SetCallback_LoadTempJPEGMemoryToRawImage(ZQV_CB_LoadTempJPEGMemoryToRawImage cb) {
  QorZQV_AppCB_LoadTempJPEGMemoryToRawImage = cb;
}
void QorZQV_SetCallback_LoadJPEGFileToJPEGImage(ZQV_CB_LoadJPEGFileToJPEGImage cb) {
  QorZQV_AppCB_LoadJPEGFileToJPEGImage = cb;
}
void QorZQV_SetCallback_SaveRawImageToJPEGFile(ZQV_CB_SaveRawImageToJPEGFile cb) {
  QorZQV_AppCB_SaveRawImageToJPEGFile = cb;
}
void QorZQV_SetCallback_SaveRawImageToJPEGMemory(ZQV_CB_SaveRawImageToJPEGMemory cb) {
  QorZQV_AppCB_SaveRawImageToJPEGMemory = cb;
}
// Fills QorZQV_AppCB_SaveJPEGToFileWithLimitSizeVoid; a search for the slot's exact name stem will
// not find this setter's name.
void QorZQV_SetCallback_SaveJPEGFileWithLimitSizeVoid(ZQV_CB_SaveJPEGToFileWithLimitSize cb) {
  QorZQV_AppCB_SaveJPEGToFileWithLimitSizeVoid = cb;
}
void QorZQV_SetCallback_SaveJPEGFileWithLimitSizeChar(ZQV_CB_SaveJPEGToFileWithLimitSize cb) {
  QorZQV_AppCB_SaveJPEGToFileWithLimitSizeChar = cb;
}
void QorZQV_SetCallback_GetTempFileNameKey(ZQV_CB_GetTempFileNameKey cb) {
  QorZQV_AppCB_GetTempFileNameKey = cb;
}
// Registers the removal of a single named file; the service that takes no path has its own slot
// and setter below.
void QorZQV_SetCallback_DeleteTempFIle(ZQV_CB_DeleteTempFIle cb) {
  QorZQV_AppCB_DeleteTempFIle = cb;
}
void QorZQV_SetCallback_DeleteAllTempFIle(ZQV_CB_DeleteAllTempFIle cb) {
  QorZQV_AppCB_DeleteAllTempFIle = cb;
}
void QorZQV_SetCallback_SaveJPEGMemoryToFile(ZQV_CB_SaveJPEGMemoryToFile cb) {
  QorZQV_AppCB_SaveJPEGMemoryToFile = cb;
}
void QorZQV_SetCallback_SaveFlash(ZQV_CB_SaveFlash cb) { QorZQV_AppCB_SaveFlash = cb; }
// The slot starts null like the others, so a caller has to test it until this setter has run.
void QorZQV_SetCallback_GetBackgroundIndexImageBuffer(ZQV_CB_GetBackgroundIndexImageBuffer cb) {
  QorZQV_AppCB_GetBackgroundIndexImageBuffer = cb;
}

}  // extern "C"
