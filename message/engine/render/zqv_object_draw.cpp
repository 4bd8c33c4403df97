// Object drawing: texts, stamps, user images and diagrams from their images, the user-image
// import with de-duplication, and drawing or erasing any object with the restore of what lay
// around it (partial from the draw map's redraw list, or the whole page).
#include "zqv_errors.h"
#include "zqv_object_draw.h"

#include <cstdio>

#include "qor_pf.h"
#include "zqv_callbacks.h"
#include "zqv_context.h"
#include "zqv_imageutil.h"
#include "zqv_message.h"
#include "zqv_pen.h"

namespace {

using namespace zqv_error;

// A JPEG of this many bytes or more is encoded again before it is stored. The same number goes to
// the encoder as its limit.
constexpr int kReencodeLimit = 10240;
constexpr int kReencodeQuality = 60;

// Tells how image bytes are read and which colour lands on the drawing. Picture holds three bytes
// per pixel and supplies its own colours. Mask also holds three bytes, but only key or non-key
// counts, and the object's colour is written. Diagram16 holds two bytes, low byte first, with
// kZqvKey565 as its transparent value.
enum class Src { Picture, Mask, Diagram16 };

bool IsKey3(const uint8_t* p) { return p[0] == kZqvKeyR && p[1] == kZqvKeyG && p[2] == kZqvKeyB; }
// Keeps the top 5, 6 and 5 bits, with p[0] in the high bits. For example 255, 128, 0 gives 31 <<
// 11 | 32 << 5 | 0 = 0xFC00.
uint16_t To565(const uint8_t* p) {
  return static_cast<uint16_t>((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3));
}
// Stores the low byte first whatever the host's byte order, matching how Writer::Key reads a
// 16-bit pixel: 0xFC00 becomes 00, FC.
void Put16(uint8_t* p, uint16_t w) {
  p[0] = static_cast<uint8_t>(w);
  p[1] = static_cast<uint8_t>(w >> 8);
}

// Grows u to enclose r. A left edge of -1 marks an empty rectangle: an empty r changes nothing,
// and an empty u takes r whole, since otherwise its -1 edges would win the minimum tests.
void Union(ZQV_RECT* u, const ZQV_RECT& r) {
  if (r.nLeft == -1) return;
  if (u->nLeft == -1) {
    *u = r;
    return;
  }
  if (r.nLeft < u->nLeft) u->nLeft = r.nLeft;
  if (r.nTop < u->nTop) u->nTop = r.nTop;
  if (r.nRight > u->nRight) u->nRight = r.nRight;
  if (r.nBottom > u->nBottom) u->nBottom = r.nBottom;
}

// The "no area" value that Union, Finish and qorZQV_DrawPen recognise by nLeft alone.
constexpr ZQV_RECT kEmpty{-1, -1, -1, -1};

// An object whose appearance has begun but whose first frame is not built yet (a page redrawn
// within the step that starts it) shows nothing yet: drawing it succeeds and writes nothing.
bool NoFrameYet(const ZQV_OBJECT* obj, const ZQV_RECT& place, ZQV_RECT* out) {
  // States of 0 and below never stop here, because they fetch their own image instead of using
  // m_pAniFrame.
  if (obj->m_nAniState < 1 || obj->m_pAniFrame != nullptr) return false;
  if (out != nullptr) *out = place;
  return true;
}

// One image pixel onto the drawing. clip null: the whole placement with the depth test of
// drawing or erasing; else only the intersection, always drawn.
struct Writer {
  ZQV_DRAWING_DATA* d;
  const ZQV_OBJECT* obj;
  const uint8_t* image;
  Src src;
  // Matters only for a Mask on a 24-bit drawing, where it selects the byte order of the object's
  // colour. Picture pixels follow reversePicture instead.
  int bgr;
  bool reversePicture;  // region form with the bgr argument set

  // True for a transparent pixel, which both writers skip before the depth test, so it neither
  // changes the drawing nor claims a place in the draw map.
  bool Key(size_t i) const {
    if (src == Src::Diagram16) return (image[2 * i] | image[2 * i + 1] << 8) == kZqvKey565;
    return IsKey3(image + 3 * i);
  }
  // pixel counts pixels in the drawing and i counts pixels in the image; the two differ as soon as
  // the object is not at the origin or is narrower than the drawing. Callers must have checked
  // both ranges, since nothing is checked here.
  void Put(size_t pixel, size_t i, bool erase) const {
    uint8_t* out = d->m_pForeground + pixel * (d->m_nBitsPerPixel / 8);
    if (d->m_nBitsPerPixel == 16) {
      uint16_t w = kZqvKey565;
      if (!erase) {
        // Only a Picture carries colours of its own. Mask and Diagram16 both take the object's
        // ready-made 565 colour, so the image word serves only for the key test.
        if (src == Src::Picture)
          w = To565(image + 3 * i);
        else
          w = obj->m_nColor565;
      }
      Put16(out, w);
      return;
    }
    // Erasing puts back the key colour, not what lay beneath. Objects that were covered come back
    // through qorZQV_RestoreDrawing.
    if (erase) {
      out[0] = kZqvKeyR, out[1] = kZqvKeyG, out[2] = kZqvKeyB;
    } else if (src == Src::Picture) {
      const uint8_t* p = image + 3 * i;
      if (reversePicture)
        out[0] = p[2], out[1] = p[1], out[2] = p[0];
      else
        out[0] = p[0], out[1] = p[1], out[2] = p[2];
    } else if (bgr) {
      out[0] = obj->m_nColorB, out[1] = obj->m_nColorG, out[2] = obj->m_nColorR;
    } else {
      out[0] = obj->m_nColorR, out[1] = obj->m_nColorG, out[2] = obj->m_nColorB;
    }
  }
};

// Counts the pixels that reach the depth test in WholeWrite and RegionWrite, whether or not they
// are then written. Transparent and clipped pixels are not counted.
uint64_t g_pixelTests = 0;

// The armed frame change of obj, which a drawing write of its frame takes (and disarms); null
// when the whole image is to be written.
ZQV_ANI_CHANGE* TakeChange(ZQV_DRAWING_DATA* d, const ZQV_OBJECT* obj, int erase) {
  ZQV_ANI_CHANGE& c = d->m_TAniChange;
  // Erasing never takes the change, so an erase covers the whole image and leaves the change armed
  // for the next drawing write of the same object.
  if (erase != 0 || c.m_bArmed == 0 || c.m_pObject != obj) return nullptr;
  c.m_bArmed = 0;
  c.m_bUsed = 1;
  // Starts empty so that a step which touches no visible pixel reports no area; Finish then treats
  // that as success.
  c.m_TDrawn = kEmpty;
  return &c;
}

// Whether the last write of obj covered only its frame's change; r becomes the drawing rectangle
// that write covered.
bool ChangeOnly(const ZQV_DRAWING_DATA* d, const ZQV_OBJECT* obj, ZQV_RECT* r) {
  const ZQV_ANI_CHANGE& c = d->m_TAniChange;
  // m_bUsed is set by TakeChange, so this must be asked after the write. When it returns false, r
  // keeps the full placement the caller put there.
  if (c.m_bUsed == 0 || c.m_pObject != obj) return false;
  *r = c.m_TDrawn;
  return true;
}

// Writes the image at place, pixel by pixel, or only the armed frame change when there is one. The
// image must be exactly as wide as place, because the width of place is used as its row length.
// The image is not freed here, and parts outside the drawing are skipped, not treated as an error.
int WholeWrite(ZQV_DRAWING_DATA* d, ZQV_OBJECT* obj, const ZQV_RECT& place, const uint8_t* image,
               Src src, int erase, int bgr) {
  if (d == nullptr || obj == nullptr || image == nullptr || d->m_pForeground == nullptr) return 0;
  if (d->m_nBitsPerPixel != 16 && d->m_nBitsPerPixel != 24) return 0;
  // Only a reversed rectangle fails. One with zero width or height passes and writes nothing.
  if (place.nLeft > place.nRight || place.nTop > place.nBottom) return 0;
  const int w = place.nRight - place.nLeft, h = place.nBottom - place.nTop;
  const int W = static_cast<int>(d->m_nWidth), H = static_cast<int>(d->m_nHeight);
  const Writer wr{d, obj, image, src, bgr, false};
  ZQV_RECT drawn = kEmpty;
  // Image pixel (c, r), kept inside the drawing.
  auto pixelAt = [&](int r, int c) {
    const int y = place.nTop + r, x = place.nLeft + c;
    if (y < 0 || y >= H || x < 0 || x >= W) return false;
    // The index follows the unclipped image row, so an object hanging over the left edge still
    // reads the right column: with w = 60, row 2 and column 5 give 125.
    const size_t i = static_cast<size_t>(r) * w + c;
    if (wr.Key(i)) return false;
    ++g_pixelTests;
    const size_t pixel = static_cast<size_t>(y) * W + x;
    // The draw map decides by the object's id whether this pixel may be touched. A refusal still
    // returns true, so the reported rectangle covers visible image pixels even where the depth
    // test kept them off the drawing.
    if (!qorZQV_DrawMap_DrawDepthBuffer(obj->m_nDrawingMapID, d->m_pDrawMap,
                                        static_cast<uint32_t>(pixel),
                                        erase ? ZQV_DEPTH_ERASE : ZQV_DEPTH_DRAW))
      return true;
    wr.Put(pixel, i, erase != 0);
    return true;
  };
  // The drawing rectangle of the image pixels from (c0, r0) to (c1, r1), exclusive, inside the
  // drawing.
  auto cover = [&](int c0, int r0, int c1, int r1) {
    // Clamping to 0..W and 0..H also keeps nLeft from becoming -1, which Union would take for an
    // empty rectangle. The values are listed left, right, top, bottom.
    auto clamp = [](int v, int hi) { return static_cast<int16_t>(v < 0 ? 0 : v > hi ? hi : v); };
    Union(&drawn, ZQV_RECT{clamp(place.nLeft + c0, W), clamp(place.nLeft + c1, W),
                           clamp(place.nTop + r0, H), clamp(place.nTop + r1, H)});
  };
  ZQV_ANI_CHANGE* change = TakeChange(d, obj, erase);
  if (change == nullptr) {
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) pixelAt(r, c);
    return 1;
  }
  // A change comes in two forms: a list of image pixel indices, or, without a list, a rectangle in
  // image coordinates with exclusive right and bottom edges.
  if (change->m_pPixels != nullptr) {
    for (uint32_t k = 0; k < change->m_nPixels; ++k) {
      const uint32_t i = change->m_pPixels[k];
      // Testing w first keeps the division below from dividing by zero; indices past the end of
      // the image are dropped.
      if (w <= 0 || i >= static_cast<uint32_t>(w) * static_cast<uint32_t>(h)) continue;
      // Undoes the row-by-row numbering: with w = 60, index 125 is row 2, column 5.
      const int r = static_cast<int>(i / w), c = static_cast<int>(i % w);
      if (pixelAt(r, c)) cover(c, r, c + 1, r + 1);
    }
  } else {
    // The change rectangle is cut to the image, since pixelAt checks only the drawing's bounds and
    // would otherwise read outside the image buffer.
    const int r0 = change->m_nTop > 0 ? change->m_nTop : 0;
    const int c0 = change->m_nLeft > 0 ? change->m_nLeft : 0;
    const int r1 = change->m_nBottom < h ? change->m_nBottom : h;
    const int c1 = change->m_nRight < w ? change->m_nRight : w;
    bool any = false;
    // The call must stand before "|| any". The other way round, short-circuit evaluation would
    // stop writing pixels after the first visible one.
    for (int r = r0; r < r1; ++r)
      for (int c = c0; c < c1; ++c) any = pixelAt(r, c) || any;
    // One visible pixel is enough to report the whole changed rectangle, while the pixel list
    // above grows its area pixel by pixel.
    if (any) cover(c0, r0, c1, r1);
  }
  change->m_TDrawn = drawn;
  return 1;
}

// Writes the part of the image that lies inside clip, and narrows clip in place to that part, so
// the caller learns the area covered. It never erases and leaves the image allocated on success
// and failure alike.
int RegionWrite(ZQV_DRAWING_DATA* d, ZQV_OBJECT* obj, const ZQV_RECT& place, const uint8_t* image,
                Src src, int bgr, bool reversePicture, ZQV_RECT* clip) {
  if (d == nullptr || obj == nullptr || image == nullptr || clip == nullptr ||
      d->m_pForeground == nullptr)
    return 0;
  const int W = static_cast<int>(d->m_nWidth), H = static_cast<int>(d->m_nHeight);
  // The clip must already lie inside the drawing. This one check replaces the bounds test per
  // pixel that WholeWrite makes, since the intersection below can only shrink the area.
  if (clip->nLeft < 0 || clip->nTop < 0 || clip->nRight > W || clip->nBottom > H) return 0;
  if (place.nLeft > place.nRight || place.nTop > place.nBottom) return 0;
  // Intersects clip with the placement: a clip of 20..80 against a placement of 30..70 becomes
  // 30..70. If they do not meet, the loops below do not run and the call still succeeds.
  if (place.nLeft > clip->nLeft) clip->nLeft = place.nLeft;
  if (place.nTop > clip->nTop) clip->nTop = place.nTop;
  if (place.nRight < clip->nRight) clip->nRight = place.nRight;
  if (place.nBottom < clip->nBottom) clip->nBottom = place.nBottom;
  const int w = place.nRight - place.nLeft;
  const Writer wr{d, obj, image, src, bgr, reversePicture};
  for (int y = clip->nTop; y < clip->nBottom; ++y)
    for (int x = clip->nLeft; x < clip->nRight; ++x) {
      // Turns a drawing position into an image index: with place at left 30, top 10 and 50 pixels
      // wide, the point (35, 12) gives 2 * 50 + 5 = 105.
      const size_t i = static_cast<size_t>(y - place.nTop) * w + (x - place.nLeft);
      if (wr.Key(i)) continue;
      ++g_pixelTests;
      const size_t pixel = static_cast<size_t>(y) * W + x;
      if (!qorZQV_DrawMap_DrawDepthBuffer(obj->m_nDrawingMapID, d->m_pDrawMap,
                                          static_cast<uint32_t>(pixel), ZQV_DEPTH_DRAW))
        continue;
      wr.Put(pixel, i, false);
    }
  return 1;
}

// Sets the ownership rule of the qorZQV_Update...OnRegion functions: a failed call has freed the
// image, and after a successful one the caller still owns it.
int RegionOwned(int ok, uint8_t* image) {
  if (!ok) QorPF_MemFreeRelease(image);
  return ok;
}

// Numbers start at 1 and are padded to three digits: key 7 and number 3 give the temp path
// followed by "7TmpZQVUserImage_003.zqv", and number 12 ends in "_012.zqv". Importing, reloading
// and comparing all go through here, so changing the format cuts off pictures already stored.
bool UserImageName(int32_t key, int number, char* out, size_t size) {
  const char* format = number <= 9    ? "%s%d%s_00%d%s"
                       : number <= 99 ? "%s%d%s_0%d%s"
                                      : "%s%d%s_%d%s";
  const int n = std::snprintf(out, size, format, qorZQV_GetTempFilePath(), key, "TmpZQVUserImage",
                              number, ".zqv");
  // snprintf returns the length it needed, so a value of size or more means the name was cut
  // short. It is refused, because a shortened path could name another file.
  return n >= 0 && static_cast<size_t>(n) < size;
}

// A w x h copy of a 3-byte picture (nearest neighbour when the size differs); null on failure.
uint8_t* FitPicture(const uint8_t* pixels, int pw, int ph, int w, int h) {
  // Widening before the multiplication keeps the product out of int range problems. The caller
  // owns the returned buffer and frees it.
  const size_t bytes = static_cast<size_t>(w) * h * 3;
  auto* out = static_cast<uint8_t*>(QorPF_MemAllocRelease(bytes));
  if (out == nullptr) return nullptr;
  if (pw == w && ph == h)
    QorPF_MemCopy(out, pixels, bytes);
  else if (!_qorZQV_ImageResizeNN24(out, w, h, pixels, pw, ph)) {
    QorPF_MemFreeRelease(out);
    return nullptr;
  }
  return out;
}

// The side in pixels of a square user image: 60 for size 1, 120 for every other value.
int SideOfSize(int8_t size) { return size == 1 ? 60 : 120; }

// The object's drawable picture of its size class: its cached source image when it matches, else
// loaded from its file, fitted, made drawable and cached. Null on failure.
const uint8_t* UserPicture(void* app, ZQV_OBJECT* obj, int32_t key, int w, int h) {
  ZQV_IMAGE& img = obj->m_TImage;
  // The style belongs to the match because the cached pixels were already shaped for it by
  // QorZQV_MakeDrawableImageBuffer. The returned pointer stays with the object, so callers must
  // not free it.
  if (img.m_pImage != nullptr && img.m_nWidth == w && img.m_nHeight == h &&
      img.m_cPreparedStyle == obj->m_cStyle)
    return img.m_pImage;
  if (QorZQV_AppCB_GetImageObjectImageBuffer == nullptr) return nullptr;
  char name[kZqvPathArea + 64];
  // m_cAdditionalID counts from 0 while the file numbers count from 1, hence the + 1.
  if (!UserImageName(key, obj->m_cAdditionalID + 1, name, sizeof name)) return nullptr;
  int pw = 0, ph = 0, bpp = 0, jpegCount = 0;
  uint8_t* jpeg = nullptr;
  uint8_t* pixels = QorZQV_AppCB_GetImageObjectImageBuffer(
      app, name, obj->m_cAdditionalID, obj->m_cStyle, 0, &pw, &ph, &bpp, &jpeg, &jpegCount);
  // Only the decoded pixels are needed here, so the JPEG copy that comes with them is dropped at
  // once.
  QorPF_MemFreeRelease(jpeg);
  if (pixels == nullptr) return nullptr;
  // The upper bound of 0x7FFF per side keeps oversized pictures out of the scaler; they count as a
  // failed load.
  uint8_t* fitted =
      pw > 0 && ph > 0 && pw <= 0x7FFF && ph <= 0x7FFF ? FitPicture(pixels, pw, ph, w, h) : nullptr;
  QorPF_MemFreeRelease(pixels);
  if (fitted == nullptr) return nullptr;
  QorZQV_MakeDrawableImageBuffer(app, fitted, w, h, obj->m_cStyle, obj->m_cSize, kZqvKeyR, kZqvKeyG,
                                 kZqvKeyB);
  // The old cached image is given up only now that its replacement is ready, so each earlier
  // failure leaves the object's cache as it was.
  QorPF_MemFreeRelease(img.m_pImage);
  img.m_pImage = fitted;
  img.m_nWidth = static_cast<uint16_t>(w);
  img.m_nHeight = static_cast<uint16_t>(h);
  img.m_cPreparedStyle = obj->m_cStyle;
  return fitted;
}

// Brings a newly chosen picture into the message's user images; 1 when the object may be drawn.
int ImportUserImage(void* app, ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int32_t key) {
  // Fetches the picked picture, brings it to the standard square, makes sure a JPEG of it exists,
  // then either finds the same JPEG among the stored files or adds a new one. m_cAdditionalID ends
  // up naming the slot, which UserPicture afterwards loads from.
  if (QorZQV_AppCB_GetImageObjectImageBuffer == nullptr || d->m_pUserImages == nullptr) return 0;
  int pw = 0, ph = 0, bpp = 0, count = 0;
  uint8_t* jpeg = nullptr;
  // A null name together with the input flag asks for the newly chosen picture; UserPicture passes
  // a file name and 0 to the same callback to read a stored one.
  uint8_t* pixels = QorZQV_AppCB_GetImageObjectImageBuffer(app, nullptr, obj->m_cAdditionalID,
                                                           obj->m_cStyle, obj->m_bObjectInputFlag,
                                                           &pw, &ph, &bpp, &jpeg, &count);
  if (pixels == nullptr) {
    QorPF_MemFreeRelease(jpeg);
    return 0;
  }
  // Cleared as soon as a picture has arrived, so later draws of this object load the stored file
  // instead of importing again.
  obj->m_bObjectInputFlag = 0;
  const bool sized = pw == kZqvUserImageSide && ph == kZqvUserImageSide;
  if (!sized) {
    uint8_t* fitted = pw > 0 && ph > 0 && pw <= 0x7FFF && ph <= 0x7FFF
                          ? FitPicture(pixels, pw, ph, kZqvUserImageSide, kZqvUserImageSide)
                          : nullptr;
    QorPF_MemFreeRelease(pixels);
    pixels = fitted;
    if (pixels == nullptr) {
      QorPF_MemFreeRelease(jpeg);
      return 0;
    }
  }
  // The JPEG that came with the picture is kept only if the picture had the right size and the
  // JPEG is present and under the limit. After a resize it would no longer match the pixels. For
  // example 10239 bytes pass and 10240 are encoded again.
  if (count >= kReencodeLimit || !sized || jpeg == nullptr || count <= 0) {
    QorPF_MemFreeRelease(jpeg);
    jpeg = nullptr;
    count = 0;
    char name[kZqvPathArea + 64];
    const int n = std::snprintf(name, sizeof name, "%s%s", qorZQV_GetTempFilePath(),
                                "TempZQVSaveMemoryJPEG.zqv");
    const int rc =
        n >= 0 && static_cast<size_t>(n) < sizeof name && QorZQV_AppCB_SaveRawImageToJPEGMemory
            ? QorZQV_AppCB_SaveRawImageToJPEGMemory(app, name, pixels, kZqvUserImageSide,
                                                    kZqvUserImageSide, 24, kReencodeQuality,
                                                    kReencodeLimit, &jpeg, &count)
            : 1;
    // The file and JPEG callbacks report success with 0, so a missing callback or a name that was
    // cut short is given 1 above and fails here too.
    if (rc != 0 || jpeg == nullptr || count <= 0) {
      QorPF_MemFreeRelease(pixels);
      QorPF_MemFreeRelease(jpeg);
      return 0;
    }
  }
  // From here on only the JPEG bytes count: they are what is compared and stored.
  QorPF_MemFreeRelease(pixels);
  // A picture stored before is used again.
  for (int k = 0; k < d->m_cUserImageFileNum; ++k) {
    // Comparing the recorded sizes first avoids loading files that cannot be equal. Only a file of
    // equal length is read and compared byte by byte.
    if (d->m_pUserImages[k].m_nSize != static_cast<uint32_t>(count)) continue;
    char name[kZqvPathArea + 64];
    uint8_t* stored = nullptr;
    int storedCount = 0;
    if (!UserImageName(key, k + 1, name, sizeof name) ||
        QorZQV_AppCB_LoadJPEGFileToJPEGImage == nullptr ||
        QorZQV_AppCB_LoadJPEGFileToJPEGImage(app, name, &stored, &storedCount) != 0) {
      QorPF_MemFreeRelease(stored);
      QorPF_MemFreeRelease(jpeg);
      return 0;
    }
    bool same = stored != nullptr && storedCount == count;
    for (int i = 0; same && i < count; ++i) same = stored[i] == jpeg[i];
    QorPF_MemFreeRelease(stored);
    if (!same) continue;
    // The object now shares slot k with the other users of that picture, and no new file is
    // written.
    obj->m_cAdditionalID = static_cast<uint8_t>(k);
    QorPF_MemFreeRelease(jpeg);
    // A picture already in use adds nothing to the number in use, so it passes even at the limit.
    // One that is stored but unused needs a free place.
    if (d->m_pUserImages[k].m_bInUse || d->m_cUserImageInUse < kZqvMaxUserImagesInUse) return 1;
    d->m_cUserImageInUse = kZqvMaxUserImagesInUse + 1;
    return 0;
  }
  obj->m_cAdditionalID = d->m_cUserImageFileNum;
  if (d->m_cUserImageInUse >= kZqvMaxUserImagesInUse) {
    // One above the limit is a signal: DrawImageKind tests for exactly that excess to report
    // kErrorUserImagesInUse instead of the general drawing error.
    d->m_cUserImageInUse = kZqvMaxUserImagesInUse + 1;
    QorPF_MemFreeRelease(jpeg);
    return 0;
  }
  // The count is left equal to kZqvUserImageSlots, which is how DrawImageKind recognises this case
  // and reports kErrorUserImageFiles.
  if (d->m_cUserImageFileNum >= kZqvUserImageSlots) {
    QorPF_MemFreeRelease(jpeg);
    return 0;
  }
  ++d->m_cUserImageFileNum;
  // This size is what the search above compares, so it must be the byte count of the JPEG that is
  // saved below.
  d->m_pUserImages[obj->m_cAdditionalID].m_nSize = static_cast<uint32_t>(count);
  char name[kZqvPathArea + 64];
  const int rc = UserImageName(key, obj->m_cAdditionalID + 1, name, sizeof name) &&
                         QorZQV_AppCB_SaveJPEGMemoryToFile
                     ? QorZQV_AppCB_SaveJPEGMemoryToFile(app, name, jpeg, count)
                     : 1;
  QorPF_MemFreeRelease(jpeg);
  return rc == 0;
}

int Thickness(ZQV_CONTEXT* ctx, const ZQV_OBJECT* obj) {
  // Sizes are clamped to the six entries 0 to 5, so a size of 7 uses entry 5 and a negative one
  // entry 0.
  const int s = obj->m_cSize < 0 ? 0 : obj->m_cSize > 5 ? 5 : obj->m_cSize;
  return ctx->m_TPageCfg.m_pThickness[s];
}

// Finishes a type operation: restore, then the refresh of the union.
int Finish(ZQV_CONTEXT* ctx, void* app, ZQV_OBJECT* obj, int bgr, int restore, int notify,
           ZQV_RECT* u, bool changeOnly = false) {
  // The restore comes before the refresh, so the screen update shows the finished state and its
  // area includes what the restore redrew.
  if (restore != 0) {
    ZQV_RECT r = kEmpty;
    if (!qorZQV_RestoreDrawing(ctx, app, obj, bgr, restore, notify, &r)) return 0;
    if (notify) Union(u, r);
  }
  if (notify == 0) return 1;
  // A frame step that changed nothing has nothing to show.
  if (u->nLeft == -1) return changeOnly ? 1 : 0;
  return QorZQV_UpdateUIDrawing(ctx, app, u, 1) ? 1 : 0;
}

// The image of o for the partial redraw, fetched once per object.
uint8_t* RedrawImage(ZQV_CONTEXT* ctx, void* app, ZQV_OBJECT* o, int bgr, Src* src, ZQV_RECT* place,
                     bool* ok) {
  *ok = false;
  // The stored rectangle is taken as final: unlike the first drawing, a redraw never resizes the
  // object and fails if the image has another size.
  const int w = o->m_TRect.nRight - o->m_TRect.nLeft, h = o->m_TRect.nBottom - o->m_TRect.nTop;
  *place = o->m_TRect;
  ZQV_DRAWING_DATA* d = &ctx->m_TPageData.m_TDrawing;
  uint8_t* image = nullptr;
  int iw = 0, ih = 0;
  switch (o->m_eType) {
    case ZQV_OBJECT_TEXT:
      *src = Src::Mask;
      if (QorZQV_AppCB_GetTextObjectImageBuffer == nullptr) return nullptr;
      image = QorZQV_AppCB_GetTextObjectImageBuffer(
          app, o->m_TText.m_pText, o->m_TText.m_nTextLength, o->m_TText.m_pFontFace,
          o->m_TText.m_nFontFaceLength, o->m_nColorR, o->m_nColorG, o->m_nColorB,
          static_cast<int8_t>(o->m_cSize < 2 ? o->m_cSize : 2), &iw, &ih);
      break;
    case ZQV_OBJECT_STAMP:
      *src = Src::Picture;
      if (o->m_cStyle == 0) {
        if (QorZQV_AppCB_GetStampObjectImageBuffer == nullptr) return nullptr;
        iw = w, ih = h;
        image = QorZQV_AppCB_GetStampObjectImageBuffer(app, o->m_cAdditionalID, &iw, &ih);
      } else {
        const int side = SideOfSize(o->m_cSize);
        const uint8_t* pic =
            UserPicture(app, o, ctx->m_TPageData.m_TCoding.m_nTempFileKey, side, side);
        if (pic == nullptr) return nullptr;
        // The picture's side no longer fits the rectangle the object was drawn with. The cached
        // copy is dropped, so the next use loads it afresh.
        if (side != w || side != h) {
          QorPF_MemFreeRelease(o->m_TImage.m_pImage);
          o->m_TImage.m_pImage = nullptr;
          return nullptr;
        }
        // A copy is needed because qorZQV_RestoreDrawing frees what it gets from here, while pic
        // belongs to the object's cache.
        image = FitPicture(pic, side, side, side, side);
        iw = ih = side;
      }
      break;
    case ZQV_OBJECT_DIAGRAM: {
      // The builder gets a copy of the rectangle and may set place to the area its image really
      // covers, so the size check below does not apply to diagrams.
      ZQV_RECT rect = o->m_TRect;
      image = static_cast<uint8_t*>(QorZQV_GetDiagramImageBuffer(
          nullptr, place, &rect, o->m_cStyle, 0, bgr, o->m_nColorR, o->m_nColorG, o->m_nColorB,
          static_cast<int>(d->m_nBitsPerPixel), Thickness(ctx, o)));
      *src = d->m_nBitsPerPixel == 16 ? Src::Diagram16 : Src::Picture;
      *ok = image != nullptr;
      return image;
    }
    default:
      return nullptr;
  }
  if (image == nullptr) return nullptr;
  // The writers use the width of the placement as the row length, so an image of another size
  // would be read askew or past its end.
  if (iw != w || ih != h) {
    QorPF_MemFreeRelease(image);
    return nullptr;
  }
  *ok = true;
  return image;
}

}  // namespace

extern "C" {

// The four functions here only choose how the image is read, Picture or Mask. The image remains
// the caller's, and a null object gives 0.
int qorZQV_DrawStampOnMemory_RGB24bit(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, const uint8_t* image,
                                      int erase, int bgr) {
  return obj != nullptr && WholeWrite(d, obj, obj->m_TRect, image, Src::Picture, erase, bgr);
}
// The byte order is passed as 0 because 16-bit pixels are written as whole words and never look at
// it.
int qorZQV_DrawStampOnMemory_RGB16bit(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, const uint8_t* image,
                                      int erase) {
  return obj != nullptr && WholeWrite(d, obj, obj->m_TRect, image, Src::Picture, erase, 0);
}
int qorZQV_DrawTextOnMemory_RGB24bit(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, const uint8_t* image,
                                     int erase, int bgr) {
  return obj != nullptr && WholeWrite(d, obj, obj->m_TRect, image, Src::Mask, erase, bgr);
}
int qorZQV_DrawTextOnMemory_RGB16bit(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, const uint8_t* image,
                                     int erase) {
  return obj != nullptr && WholeWrite(d, obj, obj->m_TRect, image, Src::Mask, erase, 0);
}

int qorZQV_UpdateStampOnRegion(void*, ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, uint8_t* image, int bgr,
                               ZQV_RECT* clip) {
  if (obj == nullptr || d == nullptr || (d->m_nBitsPerPixel != 16 && d->m_nBitsPerPixel != 24))
    return RegionOwned(0, image);
  // bgr is passed twice: as the colour order, which a Picture ignores, and as reversePicture,
  // which swaps the first and third byte of each pixel on a 24-bit drawing.
  return RegionOwned(RegionWrite(d, obj, obj->m_TRect, image, Src::Picture, bgr, bgr != 0, clip),
                     image);
}
int qorZQV_UpdateImageOnRegion(void* app, ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, uint8_t* image,
                               int bgr, ZQV_RECT* clip) {
  return qorZQV_UpdateStampOnRegion(app, obj, d, image, bgr, clip);
}
int qorZQV_UpdateTextOnRegion(void*, ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, uint8_t* image, int bgr,
                              ZQV_RECT* clip) {
  if (obj == nullptr || d == nullptr || (d->m_nBitsPerPixel != 16 && d->m_nBitsPerPixel != 24))
    return RegionOwned(0, image);
  // A text is a mask, so bgr only chooses the order of the object's colour and nothing is
  // reversed.
  return RegionOwned(RegionWrite(d, obj, obj->m_TRect, image, Src::Mask, bgr, false, clip), image);
}
// The byte-order argument is ignored, because the diagram builder was already given it and made
// the pixels in that order.
int qorZQV_UpdateDiagramOnRegion(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, uint8_t* image, int,
                                 ZQV_RECT* clip) {
  if (obj == nullptr || d == nullptr || (d->m_nBitsPerPixel != 16 && d->m_nBitsPerPixel != 24))
    return RegionOwned(0, image);
  const Src src = d->m_nBitsPerPixel == 16 ? Src::Diagram16 : Src::Picture;
  return RegionOwned(RegionWrite(d, obj, obj->m_TRect, image, src, 0, false, clip), image);
}

int qorZQV_DrawTextOnMemory(void* app, ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int erase, int bgr,
                            ZQV_RECT* out) {
  if (obj == nullptr || d == nullptr) return 0;
  const int w = obj->m_TRect.nRight - obj->m_TRect.nLeft,
            h = obj->m_TRect.nBottom - obj->m_TRect.nTop;
  uint8_t* image = nullptr;
  int iw = w, ih = h;
  if (NoFrameYet(obj, obj->m_TRect, out)) return 1;
  // The animation state decides where the image comes from and who owns it. Below 0 it is fetched,
  // drawn and freed. At 0 it is fetched and handed to the object as the source for its frames.
  // From 1 on, m_pAniFrame is drawn and stays with the object.
  if (obj->m_nAniState < 1) {
    if (QorZQV_AppCB_GetTextObjectImageBuffer == nullptr) return 0;
    image = QorZQV_AppCB_GetTextObjectImageBuffer(
        app, obj->m_TText.m_pText, obj->m_TText.m_nTextLength, obj->m_TText.m_pFontFace,
        obj->m_TText.m_nFontFaceLength, obj->m_nColorR, obj->m_nColorG, obj->m_nColorB,
        static_cast<int8_t>(obj->m_cSize < 2 ? obj->m_cSize : 2), &iw, &ih);
  } else {
    image = static_cast<uint8_t*>(obj->m_pAniFrame);
  }
  if (image == nullptr) return 0;
  // A text must come back in exactly the size of its rectangle. Only a fetched image is freed on a
  // mismatch, since a frame belongs to the object.
  if (iw != w || ih != h) {
    if (obj->m_nAniState < 1) QorPF_MemFreeRelease(image);
    return 0;
  }
  if (out != nullptr) *out = obj->m_TRect;
  // At state 0 no pixel is written: the image replaces the former source and the call succeeds
  // with the rectangle it will occupy.
  if (obj->m_nAniState == 0) {
    QorPF_MemFreeRelease(obj->m_TImage.m_pImage);
    obj->m_TImage.m_pImage = image;
    obj->m_TAniRect = obj->m_TRect;
    return 1;
  }
  const int ok = WholeWrite(d, obj, obj->m_TRect, image, Src::Mask, erase, bgr);
  if (obj->m_nAniState < 0) QorPF_MemFreeRelease(image);
  return ok;
}

int qorZQV_DrawStampOnMemory(void* app, ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int erase, int bgr,
                             ZQV_RECT* out) {
  if (obj == nullptr || d == nullptr) return 0;
  int w = obj->m_TRect.nRight - obj->m_TRect.nLeft, h = obj->m_TRect.nBottom - obj->m_TRect.nTop;
  uint8_t* image = nullptr;
  if (NoFrameYet(obj, obj->m_TRect, out)) return 1;
  if (obj->m_nAniState < 1) {
    if (QorZQV_AppCB_GetStampObjectImageBuffer == nullptr) return 0;
    // w and h go in as the present size and come back as the picture's size; a frame at state 1 or
    // above leaves them at the rectangle's size.
    image = QorZQV_AppCB_GetStampObjectImageBuffer(app, obj->m_cAdditionalID, &w, &h);
  } else {
    image = static_cast<uint8_t*>(obj->m_pAniFrame);
  }
  if (image == nullptr) return 0;
  // The stamp keeps its top-left corner and takes the picture's size.
  // A picture must fit the drawing and the 16-bit rectangle.
  if (w < 0 || h < 0 || w > static_cast<int>(d->m_nWidth) || h > static_cast<int>(d->m_nHeight) ||
      obj->m_TRect.nLeft + w > 0x7FFF || obj->m_TRect.nTop + h > 0x7FFF) {
    if (obj->m_nAniState < 1) QorPF_MemFreeRelease(image);
    return 0;
  }
  // The rectangle must be updated before the write, which takes the row length from it.
  obj->m_TRect.nRight = static_cast<int16_t>(obj->m_TRect.nLeft + w);
  obj->m_TRect.nBottom = static_cast<int16_t>(obj->m_TRect.nTop + h);
  if (out != nullptr) *out = obj->m_TRect;
  if (obj->m_nAniState == 0) {
    QorPF_MemFreeRelease(obj->m_TImage.m_pImage);
    obj->m_TImage.m_pImage = image;
    obj->m_TImage.m_nWidth = static_cast<uint16_t>(w);
    obj->m_TImage.m_nHeight = static_cast<uint16_t>(h);
    obj->m_TAniRect = obj->m_TRect;
    return 1;
  }
  const int ok = WholeWrite(d, obj, obj->m_TRect, image, Src::Picture, erase, bgr);
  if (obj->m_nAniState < 0) QorPF_MemFreeRelease(image);
  return ok;
}

int qorZQV_DrawImageOnMemory(void* app, ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int32_t key,
                             int erase, int bgr, ZQV_RECT* out) {
  if (obj == nullptr || d == nullptr) return 0;
  const int w0 = obj->m_TRect.nRight - obj->m_TRect.nLeft,
            h0 = obj->m_TRect.nBottom - obj->m_TRect.nTop;
  int w = w0, h = h0;
  const uint8_t* picture = nullptr;
  if (NoFrameYet(obj, obj->m_TRect, out)) return 1;
  if (obj->m_nAniState >= 1) {
    picture = static_cast<const uint8_t*>(obj->m_pAniFrame);
  } else {
    // The import must come first, because it sets the m_cAdditionalID from which UserPicture
    // builds the file name.
    if (obj->m_bObjectInputFlag != 0 && !ImportUserImage(app, obj, d, key)) return 0;
    w = h = SideOfSize(obj->m_cSize);
    picture = UserPicture(app, obj, key, w, h);
  }
  if (picture == nullptr) return 0;
  // The object keeps its centre.
  if (w0 > 0 && h0 > 0) {
    // Half the size difference moves the corner: a width of 100 at left 20 shrinking to 60 gives
    // left 40 and right 100, and growing to 120 gives left 10 and right 130, with the centre at 70
    // each time. An object without a size keeps its corner instead.
    obj->m_TRect.nLeft = static_cast<int16_t>(obj->m_TRect.nLeft + (w0 - w) / 2);
    obj->m_TRect.nTop = static_cast<int16_t>(obj->m_TRect.nTop + (h0 - h) / 2);
  }
  obj->m_TRect.nRight = static_cast<int16_t>(obj->m_TRect.nLeft + w);
  obj->m_TRect.nBottom = static_cast<int16_t>(obj->m_TRect.nTop + h);
  if (out != nullptr) *out = obj->m_TRect;
  // Nothing is handed over here, as UserPicture has already stored the picture in m_TImage. For
  // the same reason no path of this function frees it.
  if (obj->m_nAniState == 0) {
    obj->m_TAniRect = obj->m_TRect;
    return 1;
  }
  return WholeWrite(d, obj, obj->m_TRect, picture, Src::Picture, erase, bgr);
}

int qorZQV_DrawDiagramOnMemory(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int erase, int bgr,
                               int thickness, ZQV_RECT* out) {
  if (obj == nullptr || d == nullptr) return 0;
  // place starts as the object's rectangle, but the builder may change it to the image's own area.
  // That area, not m_TRect, is drawn, reported and kept in m_TAniRect for the frames.
  ZQV_RECT place = obj->m_TRect;
  uint8_t* image = nullptr;
  if (NoFrameYet(obj, obj->m_TAniRect, out)) return 1;
  if (obj->m_nAniState < 1) {
    ZQV_RECT rect = obj->m_TRect;
    image = static_cast<uint8_t*>(QorZQV_GetDiagramImageBuffer(
        nullptr, &place, &rect, obj->m_cStyle, 0, bgr, obj->m_nColorR, obj->m_nColorG,
        obj->m_nColorB, static_cast<int>(d->m_nBitsPerPixel), thickness));
  } else {
    image = static_cast<uint8_t*>(obj->m_pAniFrame);
    place = obj->m_TAniRect;
  }
  if (image == nullptr) return 0;
  if (out != nullptr) *out = place;
  if (obj->m_nAniState == 0) {
    QorPF_MemFreeRelease(obj->m_TImage.m_pImage);
    obj->m_TImage.m_pImage = image;
    obj->m_TAniRect = place;
    return 1;
  }
  // The diagram image is made in the drawing's byte order: its pixels are copied.
  const Src src = d->m_nBitsPerPixel == 16 ? Src::Diagram16 : Src::Picture;
  const int ok = WholeWrite(d, obj, place, image, src, erase, bgr);
  if (obj->m_nAniState < 0) QorPF_MemFreeRelease(image);
  return ok;
}

int qorZQV_DrawPen(ZQV_CONTEXT* ctx, void* app, ZQV_OBJECT* obj, int erase, int bgr, int restore,
                   int notify) {
  ZQV_DRAWING_DATA* d = &ctx->m_TPageData.m_TDrawing;
  // A shiny pen needs its reference buffer before the first segment; erasing does without it.
  if (erase == 0 && obj->m_cStyle == ZQV_PEN_SHINY && !qorZQV_Draw_MakeReferDrawingBuffer(d))
    return 0;
  const int t = Thickness(ctx, obj);
  ZQV_RECT u = kEmpty;
  // These two values live in the context and outlast a stroke, so they are reset to let each
  // replay start from the same state.
  ctx->m_nDotLastX = ctx->m_nDotLastY = -1;
  // Each step draws the segment ending at point i, so n points give n - 1 steps, and a stroke of
  // one point draws nothing.
  for (int i = 1; i < obj->m_TPoint.m_nPointNum; ++i) {
    ZQV_RECT seg = kEmpty;
    if (!qorZQV_DrawStrokePoint(ctx, app, obj->m_TPoint.m_pX, obj->m_TPoint.m_pY,
                                obj->m_TPoint.m_nPointNum, i, obj, t, erase, bgr, &seg))
      return 0;
    if (notify && seg.nLeft != -1) Union(&u, seg);
  }
  return Finish(ctx, app, obj, bgr, restore, notify, &u);
}

static int DrawUserImage(ZQV_CONTEXT* ctx, void* app, ZQV_OBJECT* obj, int erase, int bgr,
                         ZQV_RECT* r) {
  // Runs ahead of the drawing, whose import tests m_cUserImageInUse against its limit and may
  // raise it past that.
  qorZQV_UserImage_Counting(ctx);
  return qorZQV_DrawImageOnMemory(app, obj, &ctx->m_TPageData.m_TDrawing,
                                  ctx->m_TPageData.m_TCoding.m_nTempFileKey, erase, bgr, r);
}

static int DrawImageKind(ZQV_CONTEXT* ctx, void* app, ZQV_OBJECT* obj, int erase, int bgr,
                         int restore, int notify) {
  ZQV_DRAWING_DATA* d = &ctx->m_TPageData.m_TDrawing;
  ZQV_RECT r = kEmpty, u = kEmpty;
  int ok = 0;
  switch (obj->m_eType) {
    case ZQV_OBJECT_TEXT:
      ok = qorZQV_DrawTextOnMemory(app, obj, d, erase, bgr, &r);
      break;
    case ZQV_OBJECT_DIAGRAM:
      ok = qorZQV_DrawDiagramOnMemory(obj, d, erase, bgr, Thickness(ctx, obj), &r);
      break;
    default:
      if (obj->m_cStyle == 0) {
        ok = qorZQV_DrawStampOnMemory(app, obj, d, erase, bgr, &r);
      } else {
        ok = DrawUserImage(ctx, app, obj, erase, bgr, &r);
        if (!ok) {
          // The in-use limit is tested first, so it wins when both limits have been reached.
          const uint32_t code =
              d->m_cUserImageInUse > kZqvMaxUserImagesInUse     ? kErrorUserImagesInUse
              : d->m_cUserImageFileNum > kZqvUserImageSlots - 1 ? kErrorUserImageFiles
                                                                : kErrorDrawing;
          qorZQV_ForceErrorCode(ctx, code);
        }
      }
  }
  if (!ok) return 0;
  // Narrows r to the changed part before it enters the union, so a frame step refreshes no more
  // than it changed.
  const bool changeOnly = ChangeOnly(d, obj, &r);
  if (notify) Union(&u, r);
  return Finish(ctx, app, obj, bgr, restore, notify, &u, changeOnly);
}

int qorZQV_DrawText(ZQV_CONTEXT* ctx, void* app, ZQV_OBJECT* obj, int erase, int bgr, int restore,
                    int notify) {
  return DrawImageKind(ctx, app, obj, erase, bgr, restore, notify);
}
int qorZQV_DrawStamp(ZQV_CONTEXT* ctx, void* app, ZQV_OBJECT* obj, int erase, int bgr, int restore,
                     int notify) {
  return DrawImageKind(ctx, app, obj, erase, bgr, restore, notify);
}
int qorZQV_DrawDiagram(ZQV_CONTEXT* ctx, void* app, ZQV_OBJECT* obj, int erase, int bgr,
                       int restore, int notify) {
  return DrawImageKind(ctx, app, obj, erase, bgr, restore, notify);
}

int qorZQV_DrawImage(ZQV_CONTEXT* ctx, void* app, ZQV_OBJECT* obj, int erase, int bgr, int restore,
                     int notify) {
  // Only user-image stamps; the error word is left to the caller.
  if (ctx == nullptr || app == nullptr || obj == nullptr || obj->m_eType != ZQV_OBJECT_STAMP ||
      obj->m_cStyle == 0)
    return 0;
  // Its pixels are owned in the draw map under its own id, as for any drawn object.
  if (!qorZQV_DrawMap_UpdateDepthInfo(ctx->m_TPageData.m_TDrawing.m_pDrawMap,
                                      &obj->m_nDrawingMapID))
    return 0;
  ZQV_RECT r = kEmpty, u = kEmpty;
  if (!DrawUserImage(ctx, app, obj, erase, bgr, &r)) return 0;
  if (notify) Union(&u, r);
  return Finish(ctx, app, obj, bgr, restore, notify, &u);
}

int qorZQV_DrawObject(ZQV_CONTEXT* ctx, void* app, ZQV_OBJECT* obj, int erase, int bgr, int restore,
                      int notify) {
  if (ctx == nullptr) return 0;
  if (app == nullptr || obj == nullptr) {
    qorZQV_SetErrorCode(ctx, kErrorMissingObject);
    return 0;
  }
  // Must come before any pixel is drawn: the depth test works with m_nDrawingMapID, which this
  // call receives by address and can set.
  if (!qorZQV_DrawMap_UpdateDepthInfo(ctx->m_TPageData.m_TDrawing.m_pDrawMap,
                                      &obj->m_nDrawingMapID)) {
    qorZQV_SetErrorCode(ctx, kErrorDrawing);
    return 0;
  }
  int ok = 0;
  switch (obj->m_eType) {
    case ZQV_OBJECT_PEN:
      ok = qorZQV_DrawPen(ctx, app, obj, erase, bgr, restore, notify);
      break;
    case ZQV_OBJECT_TEXT:
      ok = qorZQV_DrawText(ctx, app, obj, erase, bgr, restore, notify);
      break;
    case ZQV_OBJECT_STAMP:
      ok = qorZQV_DrawStamp(ctx, app, obj, erase, bgr, restore, notify);
      break;
    case ZQV_OBJECT_DIAGRAM:
      ok = qorZQV_DrawDiagram(ctx, app, obj, erase, bgr, restore, notify);
      break;
    default:
      break;
  }
  // Covers failures of every type and also an unknown object type, for which ok is still 0.
  if (!ok) qorZQV_SetErrorCode(ctx, kErrorDrawing);
  return ok;
}

// Brings back what an operation on obj disturbed. If the draw map can name the affected areas,
// only those tiles are redrawn; otherwise the page is cleared and drawn again. out receives an
// area only from the first way and stays empty after the second.
int qorZQV_RestoreDrawing(ZQV_CONTEXT* ctx, void* app, ZQV_OBJECT* obj, int bgr, int restore,
                          int notify, ZQV_RECT* out) {
  if (out != nullptr) *out = kEmpty;
  if (ctx == nullptr || obj == nullptr) return 0;
  ZQV_DRAWING_DATA* d = &ctx->m_TPageData.m_TDrawing;
  ZQV_DEPTH_INFO* map = d->m_pDrawMap;
  if (map == nullptr) return 0;
  ZQV_DATA_LIST* list = qorZQV_PageList(ctx);
  const uint8_t page = ctx->m_TPageData.m_TPages.m_cCurrentPage;
  if (qorZQV_DrawMap_FindAllPreNode_WholeDepthTable(map, obj->m_nDrawingMapID, obj, restore)) {
    ZQV_RECT u = kEmpty;
    // Nothing to redraw: the walk over the page's objects would find no entry.
    ZQV_DEPTH_NODE* first = nullptr;
    if (!qorZQV_DrawMap_GetRedrawInfo(map, nullptr, nullptr, nullptr, &first)) list = nullptr;
    for (ZQV_DATA_NODE* n = list ? QorZQV_DataMM_DataList_GetHeadNode(list) : nullptr; n != nullptr;
         n = QorZQV_DataMM_DataList_GetNextNode(list, n)) {
      ZQV_OBJECT* o = QorZQV_DataMM_DataList_GetNodeData(n);
      if (o == nullptr) return 0;
      if (o->m_cPage != page) continue;
      uint8_t* image = nullptr;
      bool fetched = false;
      Src src = Src::Picture;
      ZQV_RECT place{};
      ZQV_DEPTH_NODE* cursor = nullptr;
      uint16_t id = 0;
      ZQV_RECT tile{};
      // The cursor starts at null for each object, so the whole redraw list is walked once per
      // object. Following the page's object list on the outside keeps the stacking order: later
      // objects are drawn over earlier ones.
      while (qorZQV_DrawMap_GetRedrawInfo(map, nullptr, &id, &tile, &cursor)) {
        if (id != o->m_nDrawingMapID) continue;
        if (!qorZQV_DrawMap_UpdateDepthInfo(map, &o->m_nDrawingMapID)) {
          QorPF_MemFreeRelease(image);
          return 0;
        }
        int ok = 0;
        // Pens are redrawn from their points within the tile and need no image, so image stays
        // null for them.
        if (o->m_eType == ZQV_OBJECT_PEN) {
          ok = (o->m_cStyle != ZQV_PEN_SHINY || qorZQV_Draw_MakeReferDrawingBuffer(d)) &&
               qorZQV_UpdateLineOnRegion(o, d, bgr, Thickness(ctx, o), &tile);
        } else {
          // The image is fetched at the object's first tile and reused for its others, so objects
          // without a tile cost no callback.
          if (!fetched) {
            bool got = false;
            image = RedrawImage(ctx, app, o, bgr, &src, &place, &got);
            fetched = true;
            // RedrawImage returns null whenever it reports failure, so there is nothing to free
            // here.
            if (!got) return 0;
          }
          // The region writer frees the image when it fails.
          ok = RegionWrite(d, o, place, image, src, o->m_eType == ZQV_OBJECT_TEXT ? bgr : 0, false,
                           &tile);
          if (!ok) {
            QorPF_MemFreeRelease(image);
            return 0;
          }
        }
        if (!ok) return 0;
        // tile was already cut to the object's placement by RegionWrite, so the union grows only
        // by the part in question.
        if (notify) Union(&u, tile);
      }
      QorPF_MemFreeRelease(image);
    }
    // The list is emptied only after each object has been through it, since all of them read it.
    if (!qorZQV_DrawMap_ClearRedrawInfo(map)) return 0;
    if (out != nullptr) *out = u;
    return 1;
  }
  // The range test relies on text, stamp and diagram lying next to each other in the type
  // enumeration, with the pen outside.
  const bool renumber =
      restore == 2 && obj->m_eType >= ZQV_OBJECT_TEXT && obj->m_eType <= ZQV_OBJECT_DIAGRAM;
  if (!qorZQV_Draw_ClearDrawingBufferData(d, renumber ? 1 : 0)) return 0;
  for (ZQV_DATA_NODE* n = list ? QorZQV_DataMM_DataList_GetHeadNode(list) : nullptr; n != nullptr;
       n = QorZQV_DataMM_DataList_GetNextNode(list, n)) {
    ZQV_OBJECT* o = QorZQV_DataMM_DataList_GetNodeData(n);
    if (o == nullptr) return 0;
    if (o->m_cPage != page) continue;
    // With restore 1 the object itself is left out of the redraw; with other values it is drawn
    // again with the rest.
    if (restore == 1 && o == obj) continue;
    // The cleared buffer no longer knows the old ids, so each object goes to qorZQV_DrawObject
    // with 0 and takes its id from the update made there.
    if (renumber) o->m_nDrawingMapID = 0;
    // restore and notify must be 0 here: a restore inside this draw would come back into this
    // function, and each object would trigger a refresh of its own.
    if (!qorZQV_DrawObject(ctx, app, o, 0, ctx->m_TOption.m_bBGROrder, 0, 0)) return 0;
  }
  if (d->m_pDrawMap != nullptr) d->m_pDrawMap->m_bNoOverlap = 0;
  return 1;
}

uint64_t qorZQV_ObjectPixelTests() { return g_pixelTests; }

}  // extern "C"
