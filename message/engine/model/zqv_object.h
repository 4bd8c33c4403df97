// Object records: one drawn object (pen stroke, text, stamp, diagram) with the buffers it owns.
#pragma once

#include <cstdint>

extern "C" {

// Screen rectangle in drawing pixels; right and bottom lie one past the last column and row.
struct ZQV_RECT {
  int16_t nLeft;
  int16_t nRight;
  int16_t nTop;
  int16_t nBottom;
};

enum : int32_t {
  ZQV_OBJECT_PEN = 1,
  ZQV_OBJECT_TEXT = 2,
  ZQV_OBJECT_STAMP = 3,
  ZQV_OBJECT_DIAGRAM = 4,
};

struct ZQV_TEXT {
  uint16_t m_nTextLength;
  uint16_t* m_pText;  // m_nTextLength code units and a 0
  uint16_t m_nFontFaceLength;
  uint16_t* m_pFontFace;  // m_nFontFaceLength code units and a 0
};

struct ZQV_POINT {
  uint16_t m_nPointNum;
  uint16_t m_nSimpleNum;
  int16_t* m_pX;
  int16_t* m_pY;
  uint8_t* m_pSimpleFlag;  // one per point
};

struct ZQV_IMAGE {
  uint8_t* m_pImage;  // width x height x 3 bytes
  uint8_t m_cPreparedStyle;
  uint16_t m_nImageKind;
  uint16_t m_nWidth;
  uint16_t m_nHeight;
};

struct ZQV_OBJECT {
  int32_t m_eType;
  uint8_t m_cStyle;
  int8_t m_cSize;
  uint8_t m_nColorR;
  uint8_t m_nColorG;
  uint8_t m_nColorB;
  uint8_t m_cPage;
  uint8_t m_cAdditionalID;
  uint8_t m_cAniParam;
  uint8_t m_cAniRepeat;
  uint8_t m_cAniDurationInSteps;
  uint16_t m_nAniDuration;
  uint8_t m_cAniEffect;
  ZQV_RECT m_TRect;
  ZQV_TEXT m_TText;
  ZQV_POINT m_TPoint;
  ZQV_IMAGE m_TImage;
  uint16_t m_nColor565;
  int32_t m_nSpecialCodingBitSize;
  uint16_t m_nDrawingMapID;
  uint8_t m_nIsThisSimplified;
  uint8_t m_bObjectInputFlag;
  // Playback
  int32_t m_nAniStartIndex;
  int32_t m_nAniLastStep;
  int32_t m_nAniStepCount;
  int32_t m_nAniState;  // 0 not shown, 1 appearing, 2 shown, -1 finished or drawn plainly
  uint16_t m_nAniLifeTime;
  void* m_pAniOrderTable;  // owned
  void* m_pAniFrame;       // owned
  ZQV_RECT m_TAniRect;
  // The draw-map stamp (qorZQV_DrawMap_Stamp) when its frame was last written; 0: never.
  uint64_t m_nAniDrawnStamp;
};

ZQV_OBJECT* QorZQV_ObjectData_Alloc(const ZQV_OBJECT* tmpl);
int QorZQV_ObjectData_Init(ZQV_OBJECT* obj, const ZQV_OBJECT* tmpl);
int QorZQV_ObjectData_SetInfo(ZQV_OBJECT* obj, const ZQV_OBJECT* tmpl);
int QorZQV_ObjectData_Free(ZQV_OBJECT* obj);
int QorZQV_ObjectData_FreePoint(ZQV_OBJECT* obj);
int QorZQV_ObjectData_FreeText(ZQV_OBJECT* obj);
int QorZQV_ObjectData_FreeImage(ZQV_OBJECT* obj);
int QorZQV_ObjectData_AllocPoint(ZQV_OBJECT* obj, int count);
int QorZQV_ObjectData_SetPoint(ZQV_OBJECT* obj, const int16_t* xs, const int16_t* ys,
                               const uint8_t* flags, int count, int simpleCount);
int QorZQV_ObjectData_SetPointRef(ZQV_OBJECT* obj, const ZQV_POINT* points);
int QorZQV_ObjectData_SetText(ZQV_OBJECT* obj, const uint16_t* text, int textLength,
                              const uint16_t* font, int fontLength);
int QorZQV_ObjectData_SetTextRef(ZQV_OBJECT* obj, const ZQV_TEXT* text);
int QorZQV_ObjectData_SetImage(ZQV_OBJECT* obj, const uint8_t* pixels, int kind, int width,
                               int height);
int QorZQV_ObjectData_SetImageRef(ZQV_OBJECT* obj, const ZQV_IMAGE* image);
int QorZQV_ObjectData_SetRect(ZQV_OBJECT* obj, int16_t left, int16_t right, int16_t top,
                              int16_t bottom);
int QorZQV_ObjectData_SetRectRef(ZQV_OBJECT* obj, const ZQV_RECT* rect);

ZQV_OBJECT* qorZQV_AllocCopyObject(const ZQV_OBJECT* src);
int qorZQV_UpdateStrokeObjectRect(ZQV_OBJECT* obj);
int qorZQV_GetObjectOriginalDataByteSize(const ZQV_OBJECT* obj);

}  // extern "C"
