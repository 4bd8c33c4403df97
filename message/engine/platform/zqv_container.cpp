// Message file container: the EXIF prefix, the message header codec and the whole-file reads.
#include "zqv_errors.h"
#include "zqv_container.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "kq/user_file.h"
#include "qor_pf.h"

extern "C" {

// SOI; APP1 "Exif" with a big-endian TIFF header, IFD0 (Make "Vantrel", orientation,
// resolution 72/1, software "Zqv", Exif IFD at 178), "PrintIM" 0300, and the Exif IFD (colour
// space 1, 240 x 320). Compared byte for byte, offsets and all.
const uint8_t g_ZQVHand_Writing_Exif_Header[kZqvExifPrefixSize] = {
    0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0xEA, 0x45, 0x78, 0x69, 0x66, 0x00, 0x00, 0x4D, 0x4D, 0x00, 0x2A,
    0x00, 0x00, 0x00, 0x08, 0x00, 0x08, 0x01, 0x0F, 0x00, 0x02, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00,
    0x00, 0x6E, 0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x01, 0x1A,
    0x00, 0x05, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x80, 0x01, 0x1B, 0x00, 0x05, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x88, 0x01, 0x28, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02,
    0x00, 0x00, 0x01, 0x31, 0x00, 0x02, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x90, 0x02, 0x13,
    0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x87, 0x69, 0x00, 0x04, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0xB2, 0x00, 0x00, 0x00, 0xE2, 0x56, 0x61, 0x6E, 0x74, 0x72, 0x65,
    0x6C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x48,
    0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x48, 0x00, 0x00, 0x00, 0x01, 0x5A, 0x71, 0x76, 0x00,
    0x00, 0x00, 0x50, 0x72, 0x69, 0x6E, 0x74, 0x49, 0x4D, 0x00, 0x30, 0x33, 0x30, 0x30, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x03, 0xA0, 0x01, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00,
    0xA0, 0x02, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xF0, 0xA0, 0x03, 0x00, 0x04,
    0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};

}  // extern "C"

namespace {

using namespace zqv_error;

// Low byte first, whatever the host's byte order: 0x0140 goes out as 40 01. This is the message
// header's order, while the EXIF prefix and the segment lengths are big-endian, so these helpers
// don't fit those.
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  // Storing byte by byte also lets a value sit at an offset that is no multiple of four, such as
  // the u32 at 26.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) {
  // Each byte is widened to 32 bits before its shift. Shifted as a plain int, a top byte of 0x80
  // or more would run into the sign bit.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

extern "C" {

// Writes field by field at the kZqvHdr offsets, so the padding and byte order of ZQV_HEADER never
// reach the file. The buffer must hold kZqvHeaderSize bytes. The decoder below mirrors this list,
// and a field added or moved here must change there too.
int _qorZQV_ImageBlockCoding_EncodeHeaderToBuffer(const ZQV_HEADER* h, uint8_t* b) {
  if (h == nullptr || b == nullptr) return 0;
  // Starting from zeros gives a byte that no field writes a fixed value instead of whatever the
  // caller's buffer held.
  QorPF_MemSet(b, 0, kZqvHeaderSize);
  // The text fills bytes 0 to 10 and the version byte follows at 11, which leaves no room for a
  // terminating NUL in the file.
  QorPF_MemCopy(b + kZqvHdrMagic, h->m_szMagic, sizeof h->m_szMagic);
  b[kZqvHdrAppVersion] = h->m_cAppVersion;
  b[kZqvHdrPageNum] = h->m_cPageNum;
  b[kZqvHdrBackgroundStyle] = h->m_TBackground.m_cBackgroundStyle;
  b[kZqvHdrBackgroundR] = h->m_TBackground.m_cBackgroundColorR;
  b[kZqvHdrBackgroundG] = h->m_TBackground.m_cBackgroundColorG;
  b[kZqvHdrBackgroundB] = h->m_TBackground.m_cBackgroundColorB;
  b[kZqvHdrBackgroundIndex] = h->m_TBackground.m_cBackgroundIndex;
  b[kZqvHdrAnimationMode] = h->m_cAnimationMode;
  b[kZqvHdrTurnPageOption] = h->m_cTurnPageOption;
  Put32(b + kZqvHdrBackgroundJpeg, h->m_nBackgroundJpegSize);
  b[kZqvHdrUserImageNum] = h->m_cUserImageNum;
  b[kZqvHdrCompressMethod] = h->m_TCoding.m_cCompressMethod;
  Put32(b + kZqvHdrRawCodeBits, h->m_TCoding.m_nRawCodeBitSize);
  Put32(b + kZqvHdrCodeBits, h->m_TCoding.m_nCodeBitSize);
  Put16(b + kZqvHdrObjectNum, h->m_TCoding.m_nObjectNum);
  Put16(b + kZqvHdrDrawingWidth, h->m_TCoding.m_nDrawingWidth);
  Put16(b + kZqvHdrDrawingHeight, h->m_TCoding.m_nDrawingHeight);
  b[kZqvHdrBGAudioStyle] = h->m_cBGAudioStyle;
  b[kZqvHdrBGMIndex] = h->m_cBGMIndex;
  Put32(b + kZqvHdrVoiceMemoSize, h->m_nVoiceMemoSize);
  Put16(b + kZqvHdrReserved, h->m_nReserved);
  return 1;
}

// Takes the values as they stand: 1 means only that both pointers were given. Magic, page number,
// counts and sizes are not compared with their limits here, so that is up to the caller before
// using them.
int _qorZQV_ImageBlockCoding_DecodeBufferToHeader(const uint8_t* b, ZQV_HEADER* h) {
  if (h == nullptr || b == nullptr) return 0;
  QorPF_MemCopy(h->m_szMagic, b + kZqvHdrMagic, sizeof h->m_szMagic);
  h->m_cAppVersion = b[kZqvHdrAppVersion];
  h->m_cPageNum = b[kZqvHdrPageNum];
  h->m_TBackground.m_cBackgroundStyle = b[kZqvHdrBackgroundStyle];
  h->m_TBackground.m_cBackgroundColorR = b[kZqvHdrBackgroundR];
  h->m_TBackground.m_cBackgroundColorG = b[kZqvHdrBackgroundG];
  h->m_TBackground.m_cBackgroundColorB = b[kZqvHdrBackgroundB];
  h->m_TBackground.m_cBackgroundIndex = b[kZqvHdrBackgroundIndex];
  h->m_cAnimationMode = b[kZqvHdrAnimationMode];
  h->m_cTurnPageOption = b[kZqvHdrTurnPageOption];
  h->m_nBackgroundJpegSize = Get32(b + kZqvHdrBackgroundJpeg);
  h->m_cUserImageNum = b[kZqvHdrUserImageNum];
  h->m_TCoding.m_cCompressMethod = b[kZqvHdrCompressMethod];
  h->m_TCoding.m_nRawCodeBitSize = Get32(b + kZqvHdrRawCodeBits);
  h->m_TCoding.m_nCodeBitSize = Get32(b + kZqvHdrCodeBits);
  h->m_TCoding.m_nObjectNum = Get16(b + kZqvHdrObjectNum);
  h->m_TCoding.m_nDrawingWidth = Get16(b + kZqvHdrDrawingWidth);
  h->m_TCoding.m_nDrawingHeight = Get16(b + kZqvHdrDrawingHeight);
  h->m_cBGAudioStyle = b[kZqvHdrBGAudioStyle];
  h->m_cBGMIndex = b[kZqvHdrBGMIndex];
  h->m_nVoiceMemoSize = Get32(b + kZqvHdrVoiceMemoSize);
  h->m_nReserved = Get16(b + kZqvHdrReserved);
  return 1;
}

// The caller owns the returned buffer, which comes from QorPF_MemAllocRelease and is given back
// with QorPF_MemFreeRelease.
uint8_t* qorZQV_LoadFileData(void*, const char* path, uint32_t* size) {
  // Cleared before the argument check, so each failure below leaves the size at 0 and it is set
  // only once the data is in place.
  if (size != nullptr) *size = 0;
  if (path == nullptr || size == nullptr) return nullptr;
  // A regular file only: a link or FIFO under a message's name is refused without blocking.
  std::vector<unsigned char> bytes;
  // The UINT32_MAX limit keeps the length within the 32-bit size reported below. An empty file
  // counts as a failure, so a non-null result holds at least one byte.
  if (kq::userfile::ReadAll(path, UINT32_MAX, &bytes) != kq::userfile::Status::kOk || bytes.empty())
    return nullptr;
  // The vector frees its storage on return, so the bytes move to a buffer that outlives it. For a
  // moment the file is in memory twice.
  auto* data = static_cast<uint8_t*>(QorPF_MemAllocRelease(bytes.size()));
  if (data == nullptr) return nullptr;
  QorPF_MemCopy(data, bytes.data(), bytes.size());
  *size = static_cast<uint32_t>(bytes.size());
  return data;
}

// The file must be longer than n, not just as long: with n = 238, a file of 238 bytes gives 0 and
// one of 239 can succeed.
int qorZQV_LoadZQVJpegFileHeader(void*, const char* path, uint8_t* buffer, size_t n) {
  if (path == nullptr || buffer == nullptr || n == 0) return 0;
  QORPF_FILE f{};
  if (QorPF_FileOpen(path, "rb", &f) == nullptr) return 0;
  const long size = QorPF_FileGetSize(&f);
  // The sign is tested before the cast, as a negative size would turn into a huge unsigned one and
  // pass the comparison. A file that is too short is not read at all. The result is kept in ok so
  // that the file is closed on success and failure alike.
  const int ok =
      size > 0 && static_cast<unsigned long>(size) > n && QorPF_FileRead(buffer, n, &f) == n;
  QorPF_FileClose(&f);
  return ok;
}

// 0 also stands for an empty file and for one whose size does not fit in 32 bits, so it does not
// prove that the file is missing.
uint32_t qorZQV_GetFileSize(void*, const char* path) {
  if (path == nullptr) return 0;
  QORPF_FILE f{};
  if (QorPF_FileOpen(path, "rb", &f) == nullptr) return 0;
  const long size = QorPF_FileGetSize(&f);
  QorPF_FileClose(&f);
  return size > 0 && static_cast<unsigned long>(size) <= UINT32_MAX ? static_cast<uint32_t>(size)
                                                                    : 0;
}

// Success is 0 here, the reverse of the loaders above, which return 1.
int QorZQV_IsZQVJPEGExifFile(void* app, const CodingFileInfo* info) {
  if (info == nullptr || info->m_strFileName == nullptr) return kErrorNoFileInfo;
  if (info->m_eExportType != 0) return kErrorNotMessage;
  uint8_t head[kZqvExifPrefixSize];
  // A file that cannot be opened, is too short or holds nothing after the prefix gets the same
  // code as a foreign one.
  if (!qorZQV_LoadZQVJpegFileHeader(app, info->m_strFileName, head, sizeof head))
    return kErrorNotMessage;
  // One differing byte is enough to refuse. An ordinary JFIF picture starts FF D8 FF E0 and fails
  // at index 3, where the prefix has E1; a message whose EXIF data was rewritten by another
  // program fails as well.
  for (size_t i = 0; i < kZqvExifPrefixSize; ++i)
    if (head[i] != g_ZQVHand_Writing_Exif_Header[i]) return kErrorNotMessage;
  return 0;
}

}  // extern "C"
