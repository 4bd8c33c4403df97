// Object records: defaults, property hand-over from a template, owned blocks, deep copies.
#include "zqv_object.h"

#include <algorithm>

#include "qor_pf.h"
#include "zqv_data_mm.h"

namespace {

// Builds, fills, copies and releases drawing objects that own their coordinate, text and pixel
// blocks. Creation runs from Alloc through Init to SetInfo, which takes the plain properties from
// a template or from fixed defaults. Each block setter copies the caller's data: it drops the old
// block, allocates a new one, copies, and records the lengths only once the block exists. The Ref
// variants unpack a struct and hand over to the plain setters. A deep copy chains these same steps
// and frees the half-built object if one of them fails.
template <typename T>
T* AllocArray(int count) {
  return static_cast<T*>(QorPF_MemAllocRelease(sizeof(T) * static_cast<size_t>(count)));
}

}  // namespace

extern "C" {

// Copies scalar properties only. The rectangle and the pointers to points, text and image are left
// alone, so an object never ends up sharing blocks with its template.
int QorZQV_ObjectData_SetInfo(ZQV_OBJECT* obj, const ZQV_OBJECT* tmpl) {
  if (obj == nullptr) return 0;
  if (tmpl != nullptr) {
    obj->m_eType = tmpl->m_eType;
    obj->m_cStyle = tmpl->m_cStyle;
    obj->m_cSize = tmpl->m_cSize;
    obj->m_nColorR = tmpl->m_nColorR;
    obj->m_nColorG = tmpl->m_nColorG;
    obj->m_nColorB = tmpl->m_nColorB;
    obj->m_nColor565 = tmpl->m_nColor565;
    obj->m_cAdditionalID = tmpl->m_cAdditionalID;
    obj->m_bObjectInputFlag = tmpl->m_bObjectInputFlag;
    obj->m_cPage = tmpl->m_cPage;
    obj->m_cAniParam = tmpl->m_cAniParam;
    obj->m_cAniRepeat = tmpl->m_cAniRepeat;
    obj->m_cAniDurationInSteps = tmpl->m_cAniDurationInSteps;
    obj->m_nAniDuration = tmpl->m_nAniDuration;
    obj->m_cAniEffect = tmpl->m_cAniEffect;
    obj->m_nAniState = tmpl->m_nAniState;
    return 1;
  }
  obj->m_eType = ZQV_OBJECT_PEN;
  obj->m_cStyle = 0;
  obj->m_cSize = 2;
  obj->m_nColorR = 128;
  obj->m_nColorG = 255;
  obj->m_nColorB = 128;
  obj->m_nColor565 = 123;  // the number, not the 5-6-5 form of the colour above
  obj->m_cAdditionalID = 0;
  obj->m_bObjectInputFlag = 0;
  obj->m_cPage = 0;
  obj->m_cAniParam = 0;
  obj->m_cAniRepeat = 0;
  obj->m_cAniDurationInSteps = 0;
  obj->m_nAniDuration = 0;
  obj->m_cAniEffect = 0;
  obj->m_nAniState = -1;
  return 1;
}

// Overwrites the block pointers without freeing them, so an object that already owns points, text
// or an image must have them freed first. The playback fields, apart from m_nAniState, are not
// touched here; Alloc zeroes them beforehand.
int QorZQV_ObjectData_Init(ZQV_OBJECT* obj, const ZQV_OBJECT* tmpl) {
  if (obj == nullptr || !QorZQV_ObjectData_SetInfo(obj, tmpl)) return 0;
  obj->m_TRect = ZQV_RECT{-1, -1, -1, -1};
  obj->m_TText = ZQV_TEXT{};
  obj->m_TPoint = ZQV_POINT{};
  obj->m_TImage = ZQV_IMAGE{};
  obj->m_nSpecialCodingBitSize = 0;
  obj->m_nDrawingMapID = 0;
  obj->m_nIsThisSimplified = 0;
  return 1;
}

// The caller owns the result and releases it with QorZQV_ObjectData_Free.
ZQV_OBJECT* QorZQV_ObjectData_Alloc(const ZQV_OBJECT* tmpl) {
  auto* obj = static_cast<ZQV_OBJECT*>(QorPF_MemAllocRelease(sizeof(ZQV_OBJECT)));
  if (obj == nullptr) return nullptr;
  // Zeroed so that the playback fields and owned animation buffers start empty.
  QorPF_MemSet(obj, 0, sizeof(ZQV_OBJECT));
  if (!QorZQV_ObjectData_Init(obj, tmpl)) {
    QorPF_MemFreeRelease(obj);
    return nullptr;
  }
  return obj;
}

// Clearing the whole struct resets the counts together with the pointers, so no count can outlive
// its arrays.
int QorZQV_ObjectData_FreePoint(ZQV_OBJECT* obj) {
  if (obj == nullptr) return 0;
  QorPF_MemFreeRelease(obj->m_TPoint.m_pX);
  QorPF_MemFreeRelease(obj->m_TPoint.m_pY);
  QorPF_MemFreeRelease(obj->m_TPoint.m_pSimpleFlag);
  obj->m_TPoint = ZQV_POINT{};
  return 1;
}

int QorZQV_ObjectData_FreeText(ZQV_OBJECT* obj) {
  if (obj == nullptr) return 0;
  QorPF_MemFreeRelease(obj->m_TText.m_pText);
  QorPF_MemFreeRelease(obj->m_TText.m_pFontFace);
  obj->m_TText = ZQV_TEXT{};
  return 1;
}

int QorZQV_ObjectData_FreeImage(ZQV_OBJECT* obj) {
  if (obj == nullptr) return 0;
  QorPF_MemFreeRelease(obj->m_TImage.m_pImage);
  obj->m_TImage = ZQV_IMAGE{};
  return 1;
}

// Releases the record itself as well as its blocks, so it suits objects from
// QorZQV_ObjectData_Alloc only. An object embedded in another struct, such as the page template,
// needs the three block functions instead.
int QorZQV_ObjectData_Free(ZQV_OBJECT* obj) {
  if (obj == nullptr) return 0;
  qorZQV_NoteDataListLeave();
  QorZQV_ObjectData_FreePoint(obj);
  QorZQV_ObjectData_FreeText(obj);
  QorZQV_ObjectData_FreeImage(obj);
  QorPF_MemFreeRelease(obj->m_pAniOrderTable);
  QorPF_MemFreeRelease(obj->m_pAniFrame);
  QorPF_MemFreeRelease(obj);
  return 1;
}

// The old points are gone even when this returns 0, for example for a count of 0.
int QorZQV_ObjectData_AllocPoint(ZQV_OBJECT* obj, int count) {
  if (obj == nullptr) return 0;
  QorZQV_ObjectData_FreePoint(obj);
  if (count < 1) return 0;
  auto* xs = AllocArray<int16_t>(count);
  auto* ys = AllocArray<int16_t>(count);
  auto* flags = AllocArray<uint8_t>(count);
  // The three arrays come as a set: if one allocation fails, the others are given back and the
  // object stays without points.
  if (xs == nullptr || ys == nullptr || flags == nullptr) {
    QorPF_MemFreeRelease(xs);
    QorPF_MemFreeRelease(ys);
    QorPF_MemFreeRelease(flags);
    return 0;
  }
  // The point counts are still 0 here; SetPoint fills them in after the data has been copied.
  obj->m_TPoint.m_pX = xs;
  obj->m_TPoint.m_pY = ys;
  obj->m_TPoint.m_pSimpleFlag = flags;
  return 1;
}

// The source arrays must not be the object's own, because AllocPoint frees those before the copy.
// The upper limit on count exists because m_nPointNum has 16 bits; counts below 1 are refused by
// AllocPoint, after the old points are freed.
int QorZQV_ObjectData_SetPoint(ZQV_OBJECT* obj, const int16_t* xs, const int16_t* ys,
                               const uint8_t* flags, int count, int simpleCount) {
  if (obj == nullptr || xs == nullptr || ys == nullptr || count > 0xFFFF) return 0;
  if (!QorZQV_ObjectData_AllocPoint(obj, count)) return 0;
  const size_t n = static_cast<size_t>(count);
  QorPF_MemCopy(obj->m_TPoint.m_pX, xs, n * sizeof(int16_t));
  QorPF_MemCopy(obj->m_TPoint.m_pY, ys, n * sizeof(int16_t));
  // Passing flags is what marks the object as simplified. Without them the flag array still
  // exists, zeroed, so there is one entry per point in both cases.
  if (flags != nullptr) {
    QorPF_MemCopy(obj->m_TPoint.m_pSimpleFlag, flags, n);
    obj->m_nIsThisSimplified = 1;
    obj->m_TPoint.m_nSimpleNum = static_cast<uint16_t>(simpleCount);
  } else {
    QorPF_MemSet(obj->m_TPoint.m_pSimpleFlag, 0, n);
    obj->m_nIsThisSimplified = 0;
    obj->m_TPoint.m_nSimpleNum = 0;
  }
  obj->m_TPoint.m_nPointNum = static_cast<uint16_t>(count);
  return 1;
}

int QorZQV_ObjectData_SetPointRef(ZQV_OBJECT* obj, const ZQV_POINT* points) {
  if (points == nullptr) return 0;
  return QorZQV_ObjectData_SetPoint(obj, points->m_pX, points->m_pY, points->m_pSimpleFlag,
                                    points->m_nPointNum, points->m_nSimpleNum);
}

// Lengths are in 16-bit code units without the terminator. A null pointer is accepted only with
// length 0, which stores an empty string.
int QorZQV_ObjectData_SetText(ZQV_OBJECT* obj, const uint16_t* text, int textLength,
                              const uint16_t* font, int fontLength) {
  if (obj == nullptr || textLength < 0 || fontLength < 0 || textLength > 0xFFFF ||
      fontLength > 0xFFFF)
    return 0;
  if ((textLength > 0 && text == nullptr) || (fontLength > 0 && font == nullptr)) return 0;
  // All argument checks come before this, so a refused call keeps the old text, while a failed
  // allocation leaves the object with none. The source must not be the object's own text, since it
  // is freed here.
  QorZQV_ObjectData_FreeText(obj);
  auto* t = AllocArray<uint16_t>(textLength + 1);
  auto* f = AllocArray<uint16_t>(fontLength + 1);
  if (t == nullptr || f == nullptr) {
    QorPF_MemFreeRelease(t);
    QorPF_MemFreeRelease(f);
    return 0;
  }
  // Each unit takes two bytes: a text of 3 units copies 6 bytes into a block of 8, and the last 2
  // hold the terminator.
  QorPF_MemCopy(t, text, static_cast<size_t>(textLength) * 2);
  QorPF_MemCopy(f, font, static_cast<size_t>(fontLength) * 2);
  t[textLength] = 0;
  f[fontLength] = 0;
  obj->m_TText =
      ZQV_TEXT{static_cast<uint16_t>(textLength), t, static_cast<uint16_t>(fontLength), f};
  return 1;
}

int QorZQV_ObjectData_SetTextRef(ZQV_OBJECT* obj, const ZQV_TEXT* text) {
  if (text == nullptr) return 0;
  return QorZQV_ObjectData_SetText(obj, text->m_pText, text->m_nTextLength, text->m_pFontFace,
                                   text->m_nFontFaceLength);
}

// Pixels are read as three bytes each without row padding, so a 200 x 100 image needs 60000
// readable bytes. The sides are limited to what the 16-bit fields can hold.
int QorZQV_ObjectData_SetImage(ZQV_OBJECT* obj, const uint8_t* pixels, int kind, int width,
                               int height) {
  if (obj == nullptr || pixels == nullptr || width <= 0 || height <= 0 || width > 0xFFFF ||
      height > 0xFFFF)
    return 0;
  QorZQV_ObjectData_FreeImage(obj);
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
  auto* copy = static_cast<uint8_t*>(QorPF_MemAllocRelease(bytes));
  if (copy == nullptr) return 0;
  QorPF_MemCopy(copy, pixels, bytes);
  // m_cPreparedStyle is not set here: FreeImage has just cleared it, so a new image starts at 0.
  obj->m_TImage.m_pImage = copy;
  obj->m_TImage.m_nImageKind = static_cast<uint16_t>(kind);
  obj->m_TImage.m_nWidth = static_cast<uint16_t>(width);
  obj->m_TImage.m_nHeight = static_cast<uint16_t>(height);
  return 1;
}

int QorZQV_ObjectData_SetImageRef(ZQV_OBJECT* obj, const ZQV_IMAGE* image) {
  if (image == nullptr) return 0;
  return QorZQV_ObjectData_SetImage(obj, image->m_pImage, image->m_nImageKind, image->m_nWidth,
                                    image->m_nHeight);
}

int QorZQV_ObjectData_SetRect(ZQV_OBJECT* obj, int16_t left, int16_t right, int16_t top,
                              int16_t bottom) {
  if (obj == nullptr) return 0;
  obj->m_TRect = ZQV_RECT{left, right, top, bottom};
  return 1;
}

int QorZQV_ObjectData_SetRectRef(ZQV_OBJECT* obj, const ZQV_RECT* rect) {
  if (rect == nullptr) return 0;
  return QorZQV_ObjectData_SetRect(obj, rect->nLeft, rect->nRight, rect->nTop, rect->nBottom);
}

// The result shares no block with the source and belongs to the caller. Drawing map ID, special
// coding size and the playback fields other than m_nAniState are not carried over.
ZQV_OBJECT* qorZQV_AllocCopyObject(const ZQV_OBJECT* src) {
  if (src == nullptr) return nullptr;
  ZQV_OBJECT* copy = QorZQV_ObjectData_Alloc(src);
  if (copy == nullptr) return nullptr;
  copy->m_TRect = src->m_TRect;
  bool ok = true;
  if (src->m_TPoint.m_nPointNum > 0 && src->m_TPoint.m_pX != nullptr) {
    // The flags are passed only for a simplified source. Passing them otherwise would make
    // SetPoint mark the copy as simplified.
    ok =
        QorZQV_ObjectData_SetPoint(copy, src->m_TPoint.m_pX, src->m_TPoint.m_pY,
                                   src->m_nIsThisSimplified ? src->m_TPoint.m_pSimpleFlag : nullptr,
                                   src->m_TPoint.m_nPointNum, src->m_TPoint.m_nSimpleNum) != 0;
  }
  // A source without text still gives the copy two empty strings.
  ok = ok && QorZQV_ObjectData_SetText(
                 copy, src->m_TText.m_pText,
                 src->m_TText.m_pText != nullptr ? src->m_TText.m_nTextLength : 0,
                 src->m_TText.m_pFontFace,
                 src->m_TText.m_pFontFace != nullptr ? src->m_TText.m_nFontFaceLength : 0);
  if (ok && src->m_TImage.m_pImage != nullptr) {
    ok = QorZQV_ObjectData_SetImageRef(copy, &src->m_TImage) != 0;
    // SetImage leaves this field at 0, so it has to be carried over after the call.
    copy->m_TImage.m_cPreparedStyle = src->m_TImage.m_cPreparedStyle;
  }
  if (!ok) {
    // Free also releases whatever points or text were already copied.
    QorZQV_ObjectData_Free(copy);
    return nullptr;
  }
  return copy;
}

// Only pen strokes derive their rectangle from points; other types return 1 with the rectangle
// unchanged. A stroke without points gets the same -1 rectangle that Init sets.
int qorZQV_UpdateStrokeObjectRect(ZQV_OBJECT* obj) {
  if (obj == nullptr) return 0;
  if (obj->m_eType != ZQV_OBJECT_PEN) return 1;
  const ZQV_POINT& p = obj->m_TPoint;
  if (p.m_nPointNum == 0 || p.m_pX == nullptr || p.m_pY == nullptr) {
    obj->m_TRect = ZQV_RECT{-1, -1, -1, -1};
    return 1;
  }
  int16_t left = p.m_pX[0], right = p.m_pX[0], top = p.m_pY[0], bottom = p.m_pY[0];
  for (int i = 1; i < p.m_nPointNum; ++i) {
    left = std::min(left, p.m_pX[i]);
    right = std::max(right, p.m_pX[i]);
    top = std::min(top, p.m_pY[i]);
    bottom = std::max(bottom, p.m_pY[i]);
  }
  // The 1 is added because right and bottom are exclusive: points (3,7) and (10,5) give left 3,
  // right 11, top 5, bottom 8.
  obj->m_TRect =
      ZQV_RECT{left, static_cast<int16_t>(right + 1), top, static_cast<int16_t>(bottom + 1)};
  return 1;
}

// Computed from the type and the stored lengths alone. A pen stroke of 10 points gives 2 * 10 + 8
// = 28, and a text of 5 units with a font name of 4 gives 2 * 9 + 17 = 35. An unknown type gives
// 0.
int qorZQV_GetObjectOriginalDataByteSize(const ZQV_OBJECT* obj) {
  if (obj == nullptr) return 0;
  switch (obj->m_eType) {
    case ZQV_OBJECT_PEN:
      return 2 * obj->m_TPoint.m_nPointNum + 8;
    case ZQV_OBJECT_TEXT:
      return 2 * (obj->m_TText.m_nTextLength + obj->m_TText.m_nFontFaceLength) + 17;
    case ZQV_OBJECT_STAMP:
      return 10;
    case ZQV_OBJECT_DIAGRAM:
      return 14;
    default:
      return 0;
  }
}

}  // extern "C"
