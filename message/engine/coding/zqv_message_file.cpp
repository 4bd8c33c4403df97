// Message file writer and reader: the rendered picture of all pages, the message payload in
// APP2 segments, and the extraction of the payload with every length checked.
#include <climits>
#include <cstdio>

#include "zqv_errors.h"
#include "qor_pf.h"
#include "zqv_callbacks.h"
#include "zqv_imageutil.h"
#include "zqv_message.h"

namespace {

using namespace zqv_error;

// The square side of the saved picture, used for both sides by the single-page encoder. The
// multi-page encoder takes its width from the allocated picture and uses this only as the height.
constexpr int kPictureSide = 480;
constexpr int kPictureQuality = 60;
constexpr int kPictureLimit = 71680;
// Eleven characters with no terminator, so sizeof kMagic is 11 and the header check compares
// exactly these and no closing zero.
constexpr char kMagic[11] = {'V', 'A', 'N', 'T', 'R', 'E', 'L', ' ', 'Z', 'Q', 'V'};

// JPEG segment lengths are big-endian: the bytes 0x12 0x34 give 0x1234.
uint16_t BE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
// User image lengths inside the payload are little-endian, matching the four bytes WriteMessage
// builds. Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more does
// not reach the sign bit of an int.
uint32_t LE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// TEM and the restart markers carry no length field. Reading one after them would take the next
// marker for a length, so both walkers step over two bytes only.
bool Standalone(uint8_t m) { return m == 0x01 || (m >= 0xD0 && m <= 0xD7); }

// Walks the marker segments after SOI up to the first DQT, handing each message segment's
// payload to take. 1 when the walk was well formed and the sequence numbers in order.
template <typename F>
bool WalkMessageSegments(const uint8_t* b, uint32_t size, F take) {
  // An empty buffer counts as well formed with no segments, and size is tested first so that b may
  // be null then. Anything else must open with SOI.
  if (size < 2 || b[0] != 0xFF || b[1] != 0xD8) return size == 0;
  uint32_t pos = 2;
  // The counter is eight bits wide, as in the writer, so both go from 255 back to 0 and a message
  // may span more than 256 segments.
  uint8_t expected = 0;
  while (pos + 2 <= size) {
    if (b[pos] != 0xFF) return true;  // not a marker: the header area ends here
    const uint8_t m = b[pos + 1];
    if (m == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    // The writer puts the message segments ahead of the picture's tables, so the first DQT ends
    // the search. EOI and SOS end it too, for a file that has no DQT before them.
    if (m == 0xDB || m == 0xD9 || m == 0xDA) return true;
    if (Standalone(m)) {
      pos += 2;
      continue;
    }
    if (pos + 4 > size) return false;
    const uint32_t len = BE16(b + pos + 2);
    // The length counts its own two bytes but not the marker. A segment at 2 with length 16
    // therefore ends at 20, where the next marker is expected.
    if (len < 2 || pos + 2 + len > size) return false;
    // A length of at least 6 covers the length field and the four tag bytes, so the tag is read
    // inside the segment. APP2 segments with another tag are stepped over like any foreign segment
    // and use up no sequence number.
    if (m == kZqvApp2Marker && len >= 6 && b[pos + 4] == 'Z' && b[pos + 5] == 'Q' &&
        b[pos + 6] == 'V' && b[pos + 7] == 0) {
      // A gap, repeat or swap in the sequence fails the whole walk, because the payload blocks
      // only make sense when joined in the order they were written.
      if (len < kZqvSegmentOverhead || b[pos + 8] != expected) return false;
      take(b + pos + kZqvSegmentHeadSize, len - kZqvSegmentOverhead);
      expected = static_cast<uint8_t>(expected + 1);
    }
    pos += 2 + len;
  }
  return true;
}

// Bounded reads from the gathered payload.
struct PayloadReader {
  // pos never exceeds size, so size - pos cannot wrap. Testing n against the remainder also avoids
  // overflow: with size 100 and pos 90, an n of 0xFFFFFFFF is refused, while pos + n would have
  // wrapped to 89. A refused Take leaves pos alone, and Take(0) returns a non-null pointer, so an
  // empty block counts as present.
  const uint8_t* data;
  uint32_t size;
  uint32_t pos;
  const uint8_t* Take(uint32_t n) {
    if (n > size - pos) return nullptr;
    const uint8_t* p = data + pos;
    pos += n;
    return p;
  }
};

// Owns one block from the QorPF allocator and releases it on every return path. Pass it by
// address: a copy would release the same block a second time.
struct Buffer {
  uint8_t* p = nullptr;
  ~Buffer() { QorPF_MemFreeRelease(p); }
};

// A nonzero result from the callback becomes the context's error code. A missing callback, a null
// buffer or a negative count fails without setting one, while a count of 0 is accepted.
bool Load(void* app, const char* name, Buffer* out, int* count, ZQV_CONTEXT* ctx) {
  if (QorZQV_AppCB_LoadJPEGFileToJPEGImage == nullptr) return false;
  const int rc = QorZQV_AppCB_LoadJPEGFileToJPEGImage(app, name, &out->p, count);
  if (rc != 0) {
    qorZQV_ForceErrorCode(ctx, static_cast<uint32_t>(rc));
    return false;
  }
  return out->p != nullptr && *count >= 0;
}

// Saving and loading both build the memo's name here, so the same temporary file key leads to the
// same file. snprintf returns the length it needed, so a result of size or more means a truncated
// name and is refused.
bool VoiceMemoName(const ZQV_CONTEXT* ctx, char* out, size_t size) {
  const int n =
      std::snprintf(out, size, "%s%d%s%s", qorZQV_GetTempFilePath(),
                    ctx->m_TPageData.m_TCoding.m_nTempFileKey, "EmbededZQVAudioMemo", ".3gp");
  return n >= 0 && static_cast<size_t>(n) < size;
}

// Writes the message file made from a picture held in memory to an open file: the prefix, the
// message blocks (the media they name read first) and the picture's tables.
bool WriteMessage(ZQV_CONTEXT* ctx, void* app, const uint8_t* picture, uint32_t pictureSize,
                  QORPF_FILE* f) {
  ZQV_HEADER& h = ctx->m_THeader;
  ZQV_DRAWING_DATA& d = ctx->m_TPageData.m_TDrawing;
  // Bits are rounded up to whole bytes: 17 bits need (17 + 7) / 8 = 3. The extraction rounds the
  // same way, and the two must agree or every later block would be read from the wrong offset.
  const uint32_t codeBytes = (h.m_TCoding.m_nCodeBitSize + 7) / 8;
  if (codeBytes > kZqvCodeBufferSize) return false;
  uint32_t tablesBegin = 0, tablesEnd = 0;
  if (picture == nullptr ||
      !qorZQV_FindPictureTables(picture, pictureSize, &tablesBegin, &tablesEnd))
    return false;

  // All media are loaded before the first byte is written, because the header goes out first and
  // carries the background and memo sizes, which are known only after loading.
  Buffer background, memo;
  int backgroundSize = 0, memoSize = 0;
  char name[kZqvPathArea + 64];
  if (h.m_TBackground.m_cBackgroundStyle == 4) {
    if (!qorZQV_MakeBackgroundTempFileName(ctx, name, sizeof name) ||
        !Load(app, name, &background, &backgroundSize, ctx))
      return false;
    h.m_nBackgroundJpegSize = static_cast<uint32_t>(backgroundSize);
  }
  h.m_cUserImageNum = d.m_cUserImageInUse;
  Buffer images[kZqvMaxUserImagesInFile];
  int imageSizes[kZqvMaxUserImagesInFile] = {};
  // The count indexes the two fixed arrays above, so it is bounded before the loop uses it.
  if (h.m_cUserImageNum > kZqvMaxUserImagesInFile ||
      (h.m_cUserImageNum > 0 && d.m_pUserImages == nullptr))
    return false;
  for (int i = 0; i < h.m_cUserImageNum; ++i) {
    // Images are written in compact-index order, but their temporary files are numbered by slot,
    // starting at 1. If slot k = 4 holds compact index 0, image 0 is read from file number 5. When
    // no slot matches, n stays one past the last slot number.
    int n = kZqvUserImageSlots + 1;
    for (int k = 0; k < kZqvUserImageSlots; ++k)
      if (d.m_pUserImages[k].m_cCompactIndex == i) {
        n = k + 1;
        break;
      }
    if (!qorZQV_MakeUserImageTempFileName(ctx, n, name, sizeof name) ||
        !Load(app, name, &images[i], &imageSizes[i], ctx))
      return false;
  }
  if (h.m_cBGAudioStyle == 2) {
    if (!VoiceMemoName(ctx, name, sizeof name) || !Load(app, name, &memo, &memoSize, ctx))
      return false;
    h.m_nVoiceMemoSize = static_cast<uint32_t>(memoSize);
  }
  // The page table keeps the index of the last page and the header keeps a count: last page 2 is
  // stored as 3. The extraction subtracts the one again.
  h.m_cPageNum = static_cast<uint8_t>(ctx->m_TPageData.m_TPages.m_cLastPage + 1);

  uint8_t header[kZqvHeaderSize];
  // One sequence runs through all blocks of the file, since the reader expects consecutive numbers
  // across block boundaries.
  uint8_t seq = 0;
  // The header is encoded only now, after the sizes, the image count and the page count have been
  // set in h. A field changed below this line would not reach the file.
  _qorZQV_ImageBlockCoding_EncodeHeaderToBuffer(&h, header);
  // The blocks go out in the order in which the extraction takes them: header, code, background,
  // user images, memo. The prefix has to supply the SOI, because the picture is copied only from
  // its first DQT on.
  bool ok =
      QorPF_FileWrite(g_ZQVHand_Writing_Exif_Header, kZqvExifPrefixSize, f) == kZqvExifPrefixSize &&
      qorZQV_WriteZQVDataInFile(header, kZqvHeaderSize, &seq, f) &&
      qorZQV_WriteZQVDataInFile(ctx->m_TPageData.m_TCoding.m_pCode, codeBytes, &seq, f);
  if (ok && h.m_TBackground.m_cBackgroundStyle == 4)
    ok = qorZQV_WriteZQVDataInFile(background.p, static_cast<uint32_t>(backgroundSize), &seq, f);
  for (int i = 0; ok && i < h.m_cUserImageNum; ++i) {
    // The header has no field for the single image sizes, so each image is preceded by its length
    // in four little-endian bytes: 70000 is 0x11170 and is written as 70 11 01 00.
    const uint8_t length[4] = {
        static_cast<uint8_t>(imageSizes[i]), static_cast<uint8_t>(imageSizes[i] >> 8),
        static_cast<uint8_t>(imageSizes[i] >> 16), static_cast<uint8_t>(imageSizes[i] >> 24)};
    ok = qorZQV_WriteZQVDataInFile(length, 4, &seq, f) &&
         qorZQV_WriteZQVDataInFile(images[i].p, static_cast<uint32_t>(imageSizes[i]), &seq, f);
  }
  if (ok && h.m_cBGAudioStyle == 2)
    ok = qorZQV_WriteZQVDataInFile(memo.p, static_cast<uint32_t>(memoSize), &seq, f);
  return ok && QorPF_FileWrite(picture + tablesBegin, tablesEnd - tablesBegin, f) ==
                   tablesEnd - tablesBegin;
}

}  // namespace

extern "C" {

// Splits one block into APP2 segments of at most kZqvSegmentMaxPayload bytes. The caller owns the
// sequence counter and passes the same one for each block. The counter moves on before the bytes
// are written, so after a failure it no longer tells how many segments are complete.
int qorZQV_WriteZQVDataInFile(const uint8_t* data, uint32_t length, uint8_t* sequence,
                              QORPF_FILE* file) {
  // An empty block succeeds before the null checks, writes no segment and uses no sequence number.
  // An image of size 0 thus leaves only its length in the file.
  if (length == 0) return 1;
  if (data == nullptr || sequence == nullptr || file == nullptr) return 0;
  uint32_t done = 0;
  while (done < length) {
    const uint32_t left = length - done;
    const uint32_t n = left > kZqvSegmentMaxPayload ? kZqvSegmentMaxPayload : left;
    // The length field covers the overhead as well as the payload. A full segment gets 0xFFFF, the
    // largest value the field can hold, and a shorter tail gets its real sum. The reader subtracts
    // kZqvSegmentOverhead again, so that constant and kZqvSegmentMaxPayload must add up to 0xFFFF.
    const uint32_t field = left > kZqvSegmentMaxPayload - 1 ? 0xFFFF : left + kZqvSegmentOverhead;
    const uint8_t head[kZqvSegmentHeadSize] = {0xFF,
                                               kZqvApp2Marker,
                                               static_cast<uint8_t>(field >> 8),
                                               static_cast<uint8_t>(field),
                                               'Z',
                                               'Q',
                                               'V',
                                               0,
                                               *sequence};
    *sequence = static_cast<uint8_t>(*sequence + 1);
    if (QorPF_FileWrite(head, sizeof head, file) != sizeof head) return 0;
    if (QorPF_FileWrite(data + done, n, file) != n) return 0;
    done += n;
  }
  return 1;
}

// Finds the part of a JPEG that a message file reuses: from the first DQT up to and including EOI.
// It succeeds only when the whole picture parses that far. On failure *begin may already have been
// written, so both outputs count only after a return of 1.
int qorZQV_FindPictureTables(const uint8_t* b, uint32_t size, uint32_t* begin, uint32_t* end) {
  if (b == nullptr || begin == nullptr || end == nullptr || size < 4 || b[0] != 0xFF ||
      b[1] != 0xD8)
    return 0;
  uint32_t pos = 2;
  bool dqt = false;
  // Marker segments by their lengths; entropy-coded data after SOS up to the next marker.
  while (pos + 2 <= size) {
    // Stricter than WalkMessageSegments, which just stops here: a stray byte between segments
    // means that the end of the picture cannot be found.
    if (b[pos] != 0xFF) return 0;
    const uint8_t m = b[pos + 1];
    if (m == 0xFF) {
      ++pos;
      continue;
    }
    // EOI closes the range, so bytes trailing the picture are not carried into the message file. A
    // picture that reaches EOI without a DQT is refused.
    if (m == 0xD9) {
      if (!dqt) return 0;
      *end = pos + 2;
      return 1;
    }
    if (Standalone(m)) {
      pos += 2;
      continue;
    }
    if (pos + 4 > size) return 0;
    const uint32_t len = BE16(b + pos + 2);
    if (len < 2 || pos + 2 + len > size) return 0;
    // Only the first DQT sets the start. Later tables already lie inside the range.
    if (m == 0xDB && !dqt) {
      dqt = true;
      *begin = pos;
    }
    pos += 2 + len;
    if (m == 0xDA) {
      // Inside a scan, FF 00 is a stuffed data byte and FF D0 to FF D7 are restart markers, so
      // neither ends it. In 12 FF 00 34 FF D3 56 FF D9 the skip stops at FF D9. The outer loop
      // then goes on, which lets pictures with several scans pass.
      while (pos + 1 < size &&
             !(b[pos] == 0xFF && b[pos + 1] != 0 && !(b[pos + 1] >= 0xD0 && b[pos + 1] <= 0xD7)))
        ++pos;
    }
  }
  // The data ran out before EOI, so a cut-off picture is refused.
  return 0;
}

int qorZQV_AppendZQVDataInJPEG(ZQV_CONTEXT* ctx, void* app, const char* path, int) {
  if (ctx == nullptr || path == nullptr) return 0;
  Buffer picture;
  uint32_t pictureSize = 0;
  // path is both source and target, so the picture is read whole into memory before the temporary
  // is made.
  picture.p = qorZQV_LoadFileData(nullptr, path, &pictureSize);
  if (picture.p == nullptr) return 0;
  // The message file is written beside the picture and replaces it only when complete.
  QORPF_FILE f{};
  char tmp[PATH_MAX + 64];
  if (!QorPF_FileCreateBeside(path, &f, tmp, sizeof tmp)) return 0;
  if (!WriteMessage(ctx, app, picture.p, pictureSize, &f)) {
    QorPF_FileAbandonBeside(&f, tmp);
    return 0;
  }
  return QorPF_FileCommitBeside(&f, tmp, path);
}

int qorZQV_SaveZQVFile(ZQV_CONTEXT* ctx, void* app, const char* path, int flag) {
  if (ctx == nullptr || path == nullptr) return 0;
  // One temporary beside the target holds first the rendered picture, which the application
  // codes into it by name, then the whole message file; only a complete, synced file replaces
  // the target, so a save that fails anywhere leaves the earlier file as it was.
  QORPF_FILE f{};
  char tmp[PATH_MAX + 64];
  if (!QorPF_FileCreateBeside(path, &f, tmp, sizeof tmp)) return 0;
  bool ok = qorZQV_EncodeMultiFrameImage(ctx, app, tmp, flag) != 0;
  // The picture is read back through the file this engine created, not by its name.
  Buffer picture;
  uint32_t pictureSize = 0;
  if (ok) {
    const long size = QorPF_FileGetSize(&f);
    // The size is held in a long but used as 32 bits from here on, so empty and larger files are
    // refused before the cast.
    ok = size > 0 && static_cast<unsigned long>(size) <= UINT32_MAX &&
         QorPF_FileSeek(&f, 0, SEEK_SET) == 0;
    if (ok) {
      pictureSize = static_cast<uint32_t>(size);
      picture.p = static_cast<uint8_t*>(QorPF_MemAllocRelease(pictureSize));
      // Truncation comes last, after a complete read, because until then the temporary holds the
      // only copy of the rendered picture. WriteMessage then fills the same open file.
      ok = picture.p != nullptr && QorPF_FileRead(picture.p, pictureSize, &f) == pictureSize &&
           QorPF_FileTruncate(&f);
    }
  }
  if (ok) {
    // WriteMessage looks images up by m_cCompactIndex, so indexing has to come first. The
    // de-indexing call runs whether or not the write worked.
    qorZQV_UserImage_Indexing(ctx);
    ok = WriteMessage(ctx, app, picture.p, pictureSize, &f);
    qorZQV_UserImage_DeIndexing(ctx);
  }
  if (!ok) {
    QorPF_FileAbandonBeside(&f, tmp);
    return 0;
  }
  return QorPF_FileCommitBeside(&f, tmp, path);
}

int qorZQV_ImageBlockCoding_IsValidHeader(ZQV_CONTEXT* ctx) {
  if (ctx == nullptr) return 0;
  for (size_t i = 0; i < sizeof kMagic; ++i)
    if (ctx->m_THeader.m_szMagic[i] != kMagic[i]) {
      qorZQV_ForceErrorCode(ctx, kErrorBadHeader);
      return 0;
    }
  // Zero is the only version accepted. The two failures set different error codes, so a caller can
  // tell a foreign header from an unsupported version.
  if (ctx->m_THeader.m_cAppVersion != 0) {
    qorZQV_ForceErrorCode(ctx, kErrorAppVersion);
    return 0;
  }
  return 1;
}

// Compares the count the header promises with the count decoding produced, so it tells something
// only after the objects have been decoded.
int qorZQV_ImageBlockCoding_IsValidObjectNum(ZQV_CONTEXT* ctx) {
  if (ctx == nullptr) return 0;
  if (ctx->m_THeader.m_TCoding.m_nObjectNum == ctx->m_TPageData.m_TCoding.m_nDecodedObjectNum)
    return 1;
  qorZQV_ForceErrorCode(ctx, kErrorBadHeader);
  return 0;
}

// Walks the segments twice, first to add up their sizes and then to copy them into one block,
// which the caller must release. A buffer with no message segments still succeeds, with size 0 and
// a non-null one-byte block, so callers must check the size before they read.
int QorZQV_ExtractZQVDataFromJpegBuffer(const uint8_t* bytes, uint32_t size, uint8_t** payload,
                                        uint32_t* payloadSize) {
  if (payload == nullptr || payloadSize == nullptr) return 0;
  *payload = nullptr;
  *payloadSize = 0;
  if (bytes == nullptr && size != 0) return 0;
  uint64_t total = 0;
  if (!WalkMessageSegments(bytes, size, [&](const uint8_t*, uint32_t n) { total += n; })) return 0;
  // Both walks see the same segments, so the copy fills exactly what the count found.
  auto* out = static_cast<uint8_t*>(QorPF_MemAllocRelease(total > 0 ? total : 1));
  if (out == nullptr) return 0;
  uint32_t at = 0;
  WalkMessageSegments(bytes, size, [&](const uint8_t* p, uint32_t n) {
    QorPF_MemCopy(out + at, p, n);
    at += n;
  });
  *payload = out;
  *payloadSize = at;
  return 1;
}

// Acts on the size of the decoded background. At 480 by 480 the JPEG bytes are stored unchanged,
// at 240 by 240 the pixels are enlarged and coded again, and any other size returns 1 without
// writing a file.
int QorZQV_RawImageToTwoBackGroundJpegTempFile(void* app, const uint8_t* jpeg, int jpegSize,
                                               const uint8_t* raw, int width, int height, int bpp,
                                               int32_t key) {
  char name[kZqvPathArea + 64];
  // The key is followed by a literal 0, so key 7 gives a name part of 70 here, where the
  // extraction's own background file has just 7.
  const int n = std::snprintf(name, sizeof name, "%s%d%d%s", qorZQV_GetTempFilePath(), key, 0,
                              "TempZQVSaveBackGroundJPEG.zqv");
  if (n < 0 || static_cast<size_t>(n) >= sizeof name) return 0;
  if (width == kPictureSide && height == kPictureSide)
    return QorZQV_AppCB_SaveJPEGMemoryToFile != nullptr &&
           QorZQV_AppCB_SaveJPEGMemoryToFile(app, name, jpeg, jpegSize) == 0;
  if (width != kPictureSide / 2 || height != kPictureSide / 2) return 1;
  if (raw == nullptr || (bpp != 16 && bpp != 24)) return 0;
  Buffer big;
  // Two or three bytes per pixel: 480 * 480 * 3 = 691200 for 24 bits and 460800 for 16.
  big.p = static_cast<uint8_t*>(
      QorPF_MemAllocRelease(static_cast<size_t>(kPictureSide) * kPictureSide * (bpp / 8)));
  if (big.p == nullptr) return 0;
  const int ok =
      bpp == 24
          ? _qorZQV_ImageResizeNN24(big.p, kPictureSide, kPictureSide, raw, width, height)
          : _qorZQV_ImageResizeBL16(reinterpret_cast<uint16_t*>(big.p), kPictureSide, kPictureSide,
                                    reinterpret_cast<const uint16_t*>(raw), width, height);
  return ok && QorZQV_AppCB_SaveJPEGToFileWithLimitSizeChar != nullptr &&
         QorZQV_AppCB_SaveJPEGToFileWithLimitSizeChar(app, name, big.p, kPictureSide, kPictureSide,
                                                      bpp, kPictureQuality, kPictureLimit) == 0;
}

// Gathers the payload, decodes and checks the header, allocates from it, then takes the blocks in
// written order. The header is decoded straight into ctx, so a return of 0 can leave ctx partly
// changed and its earlier contents gone.
int qorZQV_ExtractZQVDataInJPEGMemory(ZQV_CONTEXT* ctx, void* app, const uint8_t* bytes,
                                      uint32_t size) {
  if (ctx == nullptr) return 0;
  Buffer payload;
  uint32_t payloadSize = 0;
  // A header alone is a whole message: uncompressed coding of no objects has no coded block.
  if (!QorZQV_ExtractZQVDataFromJpegBuffer(bytes, size, &payload.p, &payloadSize) ||
      payloadSize < kZqvHeaderSize)
    return 0;
  ZQV_HEADER& h = ctx->m_THeader;
  if (!_qorZQV_ImageBlockCoding_DecodeBufferToHeader(payload.p, &h)) {
    qorZQV_SetErrorCode(ctx, kErrorHeaderDecode);
    return 0;
  }
  if (!qorZQV_ImageBlockCoding_IsValidHeader(ctx)) return 0;
  // Counts that index fixed tables are checked before use.
  if (h.m_cPageNum < 1 || h.m_cPageNum > kZqvPageCapacity ||
      h.m_cUserImageNum > kZqvMaxUserImagesInFile || h.m_TCoding.m_nCodeBitSize > kZqvMaxCodeBits) {
    qorZQV_ForceErrorCode(ctx, kErrorBadHeader);
    return 0;
  }
  ZQV_PAGE_TABLE& pages = ctx->m_TPageData.m_TPages;
  if (pages.m_pPageState == nullptr) return 0;
  // The check above guarantees at least one page, so the subtraction cannot wrap to 255.
  pages.m_cLastPage = static_cast<uint8_t>(h.m_cPageNum - 1);
  for (int i = 0; i < h.m_cPageNum; ++i) pages.m_pPageState[i] = 1;
  ZQV_DRAWING_DATA& d = ctx->m_TPageData.m_TDrawing;
  // The allocations are sized from the header, so they must follow its checks and precede the copy
  // into m_pCode.
  if (!qorZQV_AllocPageCodingData(&ctx->m_TPageData.m_TCoding, &ctx->m_TOption, &h) ||
      !qorZQV_AllocPageDrawingData(&d, &h, ctx->m_TOption.m_nImageBPP))
    return 0;
  PayloadReader r{payload.p, payloadSize, static_cast<uint32_t>(kZqvHeaderSize)};
  const uint32_t codeBytes = (h.m_TCoding.m_nCodeBitSize + 7) / 8;
  const uint8_t* code = r.Take(codeBytes);
  if (code == nullptr) return 0;
  QorPF_MemCopy(ctx->m_TPageData.m_TCoding.m_pCode, code, codeBytes);
  // A check-only context ends with the header and code in place. No media are unpacked and no
  // temporary files are written.
  if (ctx->m_bCheckOnly) return 1;

  if (h.m_TBackground.m_cBackgroundStyle == 4) {
    const uint8_t* jpeg = r.Take(h.m_nBackgroundJpegSize);
    // Take bounds the size by what the payload really holds. The INT32_MAX test is there because
    // the callbacks take the size as an int.
    if (jpeg == nullptr || h.m_nBackgroundJpegSize > INT32_MAX) return 0;
    char name[kZqvPathArea + 64];
    const int n =
        std::snprintf(name, sizeof name, "%s%d%s", qorZQV_GetTempFilePath(),
                      ctx->m_TPageData.m_TCoding.m_nTempFileKey, "TempZQVSaveBackGroundJPEG.zqv");
    if (n < 0 || static_cast<size_t>(n) >= sizeof name ||
        QorZQV_AppCB_LoadTempJPEGMemoryToRawImage == nullptr)
      return 0;
    Buffer raw;
    int w = 0, hgt = 0, bpp = 0;
    const int rc = QorZQV_AppCB_LoadTempJPEGMemoryToRawImage(
        app, jpeg, static_cast<int>(h.m_nBackgroundJpegSize), name, &raw.p, &w, &hgt, &bpp);
    if (rc != 0) {
      qorZQV_ForceErrorCode(ctx, static_cast<uint32_t>(rc));
      return 0;
    }
    if (raw.p == nullptr ||
        !QorZQV_RawImageToTwoBackGroundJpegTempFile(
            app, jpeg, static_cast<int>(h.m_nBackgroundJpegSize), raw.p, w, hgt, bpp,
            ctx->m_TPageData.m_TCoding.m_nTempFileKey) ||
        !qorZQV_SetBackgroundImage(ctx, raw.p, w, hgt, bpp))
      return 0;
  }
  d.m_cUserImageInUse = h.m_cUserImageNum;
  d.m_cUserImageFileNum = h.m_cUserImageNum;
  for (int i = 0; i < h.m_cUserImageNum; ++i) {
    const uint8_t* len = r.Take(4);
    if (len == nullptr) return 0;
    // This length comes from the file itself, so it is trusted no further than Take allows: a
    // value beyond the remaining payload yields null and fails the load.
    const uint32_t n = LE32(len);
    const uint8_t* jpeg = r.Take(n);
    char name[kZqvPathArea + 64];
    // Image i is stored under number i + 1, so after a load the slots follow the order of the
    // images in the file.
    if (jpeg == nullptr || n > INT32_MAX ||
        !qorZQV_MakeUserImageTempFileName(ctx, i + 1, name, sizeof name) ||
        QorZQV_AppCB_SaveJPEGMemoryToFile == nullptr)
      return 0;
    const int rc = QorZQV_AppCB_SaveJPEGMemoryToFile(app, name, jpeg, static_cast<int>(n));
    if (rc != 0) {
      qorZQV_ForceErrorCode(ctx, static_cast<uint32_t>(rc));
      return 0;
    }
    d.m_pUserImages[i].m_nSize = n;
  }
  if (h.m_cBGAudioStyle == 2) {
    const uint8_t* memo = r.Take(h.m_nVoiceMemoSize);
    char name[kZqvPathArea + 64];
    if (memo == nullptr || h.m_nVoiceMemoSize > INT32_MAX || !VoiceMemoName(ctx, name, sizeof name))
      return 0;
    // A memo that cannot be written leaves its code but not the load.
    const int rc = QorZQV_AppCB_SaveJPEGMemoryToFile != nullptr
                       ? QorZQV_AppCB_SaveJPEGMemoryToFile(app, name, memo,
                                                           static_cast<int>(h.m_nVoiceMemoSize))
                       : 0;
    // Without a save callback rc is 0 and the memo is passed over without an error, whereas a user
    // image without that callback fails the load.
    if (rc != 0) qorZQV_ForceErrorCode(ctx, static_cast<uint32_t>(rc));
  }
  return 1;
}

int qorZQV_ExtractZQVDataInJPEGFile(ZQV_CONTEXT* ctx, void* app, const char* path) {
  Buffer data;
  uint32_t size = 0;
  data.p = qorZQV_LoadFileData(nullptr, path, &size);
  if (data.p == nullptr) return 0;
  return qorZQV_ExtractZQVDataInJPEGMemory(ctx, app, data.p, size);
}

// Draws each page, scales it into its place in one shared picture and has the application save
// that as a JPEG under path. qorZQV_SaveZQVFile passes the name of its temporary here.
int qorZQV_EncodeMultiFrameImage(ZQV_CONTEXT* ctx, void* app, const char* path, int) {
  if (ctx == nullptr || path == nullptr) return 0;
  const int last = ctx->m_TPageData.m_TPages.m_cLastPage;
  // last is an index, so at most three pages fit into one picture.
  if (last > 2 || !qorZQV_AllocMMSImageMemoryForMultiFrame(&ctx->m_TPageData)) {
    qorZQV_SetErrorCode(ctx, kErrorWrite);
    return 0;
  }
  ZQV_RENDERED_IMAGE& pic = ctx->m_TPageData.m_TRendered;
  ZQV_DRAWING_DATA& d = ctx->m_TPageData.m_TDrawing;
  const int current = ctx->m_TPageData.m_TPages.m_cCurrentPage;
  const int pages = last + 1;
  int ok = 1;
  for (int i = 0; ok && i < pages; ++i) {
    // A single page is already the current one. With several, each must be made current before it
    // is drawn, and a failure here leaves img null and ends the loop.
    if (pages > 1) ok = QorZQV_GetFrameIdxBuffer(ctx, app, i);
    int mustFree = 0;
    uint8_t* img =
        ok ? qorZQV_Draw_Make24bitSaveBufferImage(&d, 0, &mustFree, ctx->m_TOption.m_bBGROrder)
           : nullptr;
    if (img == nullptr) {
      ok = 0;
      break;
    }
    ok = _qorZQV_24BitColorImageResizeOffsetMappingForMultiFrame(
        img, static_cast<int>(d.m_nWidth), static_cast<int>(d.m_nHeight), pic.m_pBuffer,
        static_cast<int>(pic.m_nWidth), static_cast<int>(pic.m_nHeight), pages, i);
    // mustFree tells whether the drawing call handed over a buffer of its own. Otherwise img stays
    // with its owner and must not be released here.
    if (mustFree) QorPF_MemFreeRelease(img);
  }
  // Runs after a failed page as well, so the page that was current on entry is selected again
  // either way.
  if (pages > 1 && !QorZQV_GetFrameIdxBuffer(ctx, app, current)) ok = 0;
  if (ok) {
    const int rc = QorZQV_AppCB_SaveJPEGToFileWithLimitSizeVoid != nullptr
                       ? QorZQV_AppCB_SaveJPEGToFileWithLimitSizeVoid(
                             app, path, pic.m_pBuffer, static_cast<int>(pic.m_nWidth), kPictureSide,
                             24, kPictureQuality, kPictureLimit)
                       : kErrorWrite;
    if (rc != 0) {
      qorZQV_ForceErrorCode(ctx, static_cast<uint32_t>(rc));
      ok = 0;
    }
  }
  qorZQV_FreeMMSImageMemory(&ctx->m_TPageData);
  return ok;
}

int qorZQV_EncodeImage(ZQV_CONTEXT* ctx, void* app, const char* path, int) {
  if (ctx == nullptr || path == nullptr) return 0;
  if (!qorZQV_AllocMMSImageMemory(&ctx->m_TPageData)) {
    qorZQV_SetErrorCode(ctx, kErrorWrite);
    return 0;
  }
  ZQV_RENDERED_IMAGE& pic = ctx->m_TPageData.m_TRendered;
  ZQV_DRAWING_DATA& d = ctx->m_TPageData.m_TDrawing;
  int mustFree = 0;
  uint8_t* img = qorZQV_Draw_Make24bitSaveBufferImage(&d, 0, &mustFree, ctx->m_TOption.m_bBGROrder);
  int ok = img != nullptr && _qorZQV_24BitColorImageResizeOffsetMapping(
                                 img, static_cast<int>(d.m_nWidth), static_cast<int>(d.m_nHeight),
                                 pic.m_pBuffer, kPictureSide, kPictureSide, 0, 1);
  // The scaled copy is in pic by now, so the full-size drawing can go before the save.
  if (mustFree) QorPF_MemFreeRelease(img);
  if (ok) {
    const int rc = QorZQV_AppCB_SaveJPEGToFileWithLimitSizeVoid != nullptr
                       ? QorZQV_AppCB_SaveJPEGToFileWithLimitSizeVoid(
                             app, path, pic.m_pBuffer, kPictureSide, kPictureSide, 24,
                             kPictureQuality, kPictureLimit)
                       : kErrorWrite;
    if (rc != 0) {
      qorZQV_ForceErrorCode(ctx, static_cast<uint32_t>(rc));
      ok = 0;
    }
  }
  qorZQV_FreeMMSImageMemory(&ctx->m_TPageData);
  return ok;
}

// Replaces the JPEG at path with a 120 by 120 version and returns the new file's bytes, which the
// caller must release. The sides are scaled independently, so 640 by 480 also becomes a square.
// Once the save has succeeded the earlier picture is gone, even if reading it back fails.
int QorZQV_ReEncodingForCDMAChina(ZQV_CONTEXT* ctx, void* app, const char* path, uint8_t** bytes,
                                  uint32_t* size, int limit) {
  constexpr int kSide = 120, kQuality = 50;
  // The outputs are cleared before the other checks, so a caller sees null and 0 after every early
  // failure.
  if (bytes != nullptr) *bytes = nullptr;
  if (size != nullptr) *size = 0;
  if (ctx == nullptr || path == nullptr || bytes == nullptr || size == nullptr ||
      QorZQV_AppCB_LoadJPEGFileToRawImageChar == nullptr ||
      QorZQV_AppCB_SaveJPEGToFileWithLimitSizeChar == nullptr)
    return 0;
  Buffer raw;
  int w = 0, h = 0, bpp = 0;
  const int rc = QorZQV_AppCB_LoadJPEGFileToRawImageChar(app, path, &raw.p, &w, &h, &bpp);
  if (rc != 0) {
    qorZQV_ForceErrorCode(ctx, static_cast<uint32_t>(rc));
    return 0;
  }
  if (raw.p == nullptr || bpp != 24 || w < 1 || h < 1 || w > 0x7FFF || h > 0x7FFF) return 0;
  Buffer small;
  small.p = static_cast<uint8_t*>(QorPF_MemAllocRelease(kSide * kSide * 3));
  if (small.p == nullptr || !_qorZQV_ImageResizeNN24(small.p, kSide, kSide, raw.p, w, h)) return 0;
  const int saved = QorZQV_AppCB_SaveJPEGToFileWithLimitSizeChar(app, path, small.p, kSide, kSide,
                                                                 24, kQuality, limit);
  if (saved != 0) {
    qorZQV_ForceErrorCode(ctx, static_cast<uint32_t>(saved));
    return 0;
  }
  *bytes = qorZQV_LoadFileData(nullptr, path, size);
  return *bytes != nullptr;
}

}  // extern "C"
