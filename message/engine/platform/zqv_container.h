// Message file container: the fixed EXIF prefix that starts every message file, the 48-byte
// message header, the APP2 segment layout and the whole-file reads. Shared by the engine and the
// message file checker.
//
// File layout: the 238-byte prefix; APP2 segments FF E2, length (big-endian, counting itself, the
// identifier and the sequence byte), "ZQV\0", sequence byte (0, 1, ... modulo 256), payload; then
// the rendered picture from its first DQT through its first EOI. The payload of all message
// segments in file order is: header (48 bytes), coded objects, background JPEG (style 4 only),
// per user image a 4-byte little-endian length block and its JPEG block, voice memo (audio style
// 2 only). A block never shares a segment with the next one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zqv_context.h"

extern "C" {

// The application's name of a message file.
struct CodingFileInfo {
  int32_t m_eExportType;  // 0: the message JPEG file
  char* m_strFileName;    // NUL-terminated, owned
};

constexpr size_t kZqvExifPrefixSize = 238;
extern const uint8_t g_ZQVHand_Writing_Exif_Header[kZqvExifPrefixSize];

// APP2 message segments.
constexpr uint8_t kZqvApp2Marker = 0xE2;
constexpr size_t kZqvSegmentHeadSize = 9;    // FF E2, length, "ZQV\0", sequence
constexpr uint32_t kZqvSegmentOverhead = 7;  // length field counts itself, identifier, sequence
constexpr uint32_t kZqvSegmentMaxPayload = 65528;  // 0xFFFF - 7
constexpr uint8_t kZqvSegmentId[4] = {'Z', 'Q', 'V', 0};

// Message header in the file, little-endian.
constexpr size_t kZqvHeaderSize = 48;
enum : size_t {
  kZqvHdrMagic = 0,             // 11 bytes "VANTREL ZQV"
  kZqvHdrAppVersion = 11,       // u8
  kZqvHdrPageNum = 12,          // u8, 1..3
  kZqvHdrBackgroundStyle = 13,  // u8
  kZqvHdrBackgroundR = 14,      // u8
  kZqvHdrBackgroundG = 15,      // u8
  kZqvHdrBackgroundB = 16,      // u8
  kZqvHdrBackgroundIndex = 17,  // u8
  kZqvHdrAnimationMode = 18,    // u8
  kZqvHdrTurnPageOption = 19,   // u8
  kZqvHdrBackgroundJpeg = 20,   // u32 bytes of the background block
  kZqvHdrUserImageNum = 24,     // u8
  kZqvHdrCompressMethod = 25,   // u8
  kZqvHdrRawCodeBits = 26,      // u32
  kZqvHdrCodeBits = 30,         // u32 bits of the coded-object block
  kZqvHdrObjectNum = 34,        // u16
  kZqvHdrDrawingWidth = 36,     // u16
  kZqvHdrDrawingHeight = 38,    // u16
  kZqvHdrBGAudioStyle = 40,     // u8
  kZqvHdrBGMIndex = 41,         // u8
  kZqvHdrVoiceMemoSize = 42,    // u32 bytes of the voice memo block
  kZqvHdrReserved = 46,         // u16
};
constexpr uint32_t kZqvMaxCodeBits = 288000;  // the 36,000-byte code buffer
constexpr int kZqvMaxUserImagesInFile = 200;  // the user image table

int _qorZQV_ImageBlockCoding_EncodeHeaderToBuffer(const ZQV_HEADER* header, uint8_t* buffer);
int _qorZQV_ImageBlockCoding_DecodeBufferToHeader(const uint8_t* buffer, ZQV_HEADER* header);

// Whole-file reads. LoadFileData: a new buffer (null for a missing or empty file, or one too
// large for memory); LoadZQVJpegFileHeader: 1 when the file is longer than n bytes and its first n
// bytes were read; GetFileSize: 0 when the file cannot be opened.
uint8_t* qorZQV_LoadFileData(void* unused, const char* path, uint32_t* size);
int qorZQV_LoadZQVJpegFileHeader(void* unused, const char* path, uint8_t* buffer, size_t n);
uint32_t qorZQV_GetFileSize(void* unused, const char* path);

// The prefix test: 0 for a message file, 3 for any other file or an export type other than 0
// (the file is then not read), 26 without file information or name.
int QorZQV_IsZQVJPEGExifFile(void* app, const CodingFileInfo* info);

}  // extern "C"
