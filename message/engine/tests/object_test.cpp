// Object records: defaults, template hand-over, owned blocks and deep copies.
#include <gtest/gtest.h>

#include "zqv_object.h"

namespace {

// Checks object records by filling them through the setters and reading their fields back. Obj
// allocates a record, optionally from a template, and frees it at the end of the scope, so a test
// stopped by a failed ASSERT still releases it. An Obj must not be copied, as both holders would
// free the same record. Tests that take a deep copy by hand free that copy themselves.
struct Obj {
  ZQV_OBJECT* p;
  explicit Obj(const ZQV_OBJECT* tmpl = nullptr) : p(QorZQV_ObjectData_Alloc(tmpl)) {}
  ~Obj() { QorZQV_ObjectData_Free(p); }
};

TEST(ObjectRecord, DefaultsWithoutTemplate) {
  Obj o;
  ASSERT_NE(o.p, nullptr);
  EXPECT_EQ(o.p->m_eType, 1);
  EXPECT_EQ(o.p->m_cSize, 2);
  EXPECT_EQ(o.p->m_nColorR, 128);
  EXPECT_EQ(o.p->m_nColorG, 255);
  EXPECT_EQ(o.p->m_nColorB, 128);
  EXPECT_EQ(o.p->m_nColor565, 123);
  EXPECT_EQ(o.p->m_nAniState, -1);
  EXPECT_EQ(o.p->m_TRect.nLeft, -1);
  EXPECT_EQ(o.p->m_TRect.nRight, -1);
  EXPECT_EQ(o.p->m_TRect.nTop, -1);
  EXPECT_EQ(o.p->m_TRect.nBottom, -1);
  EXPECT_EQ(o.p->m_TText.m_pText, nullptr);
  EXPECT_EQ(o.p->m_TPoint.m_pX, nullptr);
}

// The source gets a rectangle, a map id and an image on purpose, so that a plain struct copy would
// show up as a value other than -1, 0 or null. A shared image pointer would also be freed twice
// when both holders go out of scope.
TEST(ObjectRecord, TemplateGivesPropertiesButNotBlocks) {
  Obj src;
  src.p->m_eType = 3;
  src.p->m_cStyle = 1;
  src.p->m_cAdditionalID = 9;
  src.p->m_nAniDuration = 300;
  src.p->m_nAniState = 2;
  src.p->m_nDrawingMapID = 44;
  ASSERT_EQ(QorZQV_ObjectData_SetRect(src.p, 1, 2, 3, 4), 1);
  const uint8_t px[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  ASSERT_EQ(QorZQV_ObjectData_SetImage(src.p, px, 5, 2, 2), 1);
  Obj o(src.p);
  EXPECT_EQ(o.p->m_eType, 3);
  EXPECT_EQ(o.p->m_cStyle, 1);
  EXPECT_EQ(o.p->m_cAdditionalID, 9);
  EXPECT_EQ(o.p->m_nAniDuration, 300);
  EXPECT_EQ(o.p->m_nAniState, 2);
  EXPECT_EQ(o.p->m_nDrawingMapID, 0);
  EXPECT_EQ(o.p->m_TRect.nLeft, -1);
  EXPECT_EQ(o.p->m_TImage.m_pImage, nullptr);
}

TEST(ObjectRecord, StrokeRectangleCoversThePoints) {
  Obj o;
  const int16_t xs[] = {10, 11, 12};
  const int16_t ys[] = {5, 5, 7};
  ASSERT_EQ(QorZQV_ObjectData_SetPoint(o.p, xs, ys, nullptr, 3, 0), 1);
  ASSERT_EQ(qorZQV_UpdateStrokeObjectRect(o.p), 1);
  EXPECT_EQ(o.p->m_TRect.nLeft, 10);
  // Right and bottom are exclusive: the largest x is 12 and the largest y is 7, which gives 13 and
  // 8.
  EXPECT_EQ(o.p->m_TRect.nRight, 13);
  EXPECT_EQ(o.p->m_TRect.nTop, 5);
  EXPECT_EQ(o.p->m_TRect.nBottom, 8);
  EXPECT_EQ(o.p->m_nIsThisSimplified, 0);
  // The points were set with null flags, which must read back as zeros.
  EXPECT_EQ(o.p->m_TPoint.m_pSimpleFlag[2], 0);
  QorZQV_ObjectData_FreePoint(o.p);
  // Without points the update still succeeds, but resets the rectangle to -1 instead of keeping
  // the old one.
  ASSERT_EQ(qorZQV_UpdateStrokeObjectRect(o.p), 1);
  EXPECT_EQ(o.p->m_TRect.nRight, -1);
  EXPECT_EQ(QorZQV_ObjectData_AllocPoint(o.p, 0), 0);
  EXPECT_EQ(o.p->m_TPoint.m_pX, nullptr);
}

TEST(ObjectRecord, TextBlocksAndOriginalSize) {
  Obj o;
  // Null text of length 0 still yields terminated empty strings, so readers need no null check
  // after this call.
  ASSERT_EQ(QorZQV_ObjectData_SetText(o.p, nullptr, 0, nullptr, 0), 1);
  ASSERT_NE(o.p->m_TText.m_pText, nullptr);
  EXPECT_EQ(o.p->m_TText.m_pText[0], 0);
  EXPECT_EQ(o.p->m_TText.m_pFontFace[0], 0);
  EXPECT_EQ(o.p->m_TText.m_nTextLength, 0);
  const uint16_t text[] = {'h', 'e', 'l', 'l', 'o'};
  const uint16_t font[] = {'D', 'e', 'f', 'a', 'u', 'l', 't'};
  ASSERT_EQ(QorZQV_ObjectData_SetText(o.p, text, 5, font, 7), 1);
  EXPECT_EQ(o.p->m_TText.m_pText[5], 0);
  o.p->m_eType = ZQV_OBJECT_TEXT;
  EXPECT_EQ(qorZQV_GetObjectOriginalDataByteSize(o.p), 41);
  const struct {
    int32_t type;
    int size;
  } rows[] = {{ZQV_OBJECT_STAMP, 10}, {ZQV_OBJECT_DIAGRAM, 14}, {9, 0}};
  // The same record keeps its text while only the type changes, so the size must follow the type
  // alone; the unknown type 9 gives 0.
  for (const auto& r : rows) {
    o.p->m_eType = r.type;
    EXPECT_EQ(qorZQV_GetObjectOriginalDataByteSize(o.p), r.size) << r.type;
  }
  EXPECT_EQ(qorZQV_GetObjectOriginalDataByteSize(nullptr), 0);
}

TEST(ObjectRecord, CopyOwnsItsBuffers) {
  Obj src;
  src.p->m_eType = ZQV_OBJECT_STAMP;
  const uint8_t px[6] = {9, 8, 7, 6, 5, 4};
  ASSERT_EQ(QorZQV_ObjectData_SetImage(src.p, px, 0, 2, 1), 1);
  const int16_t xs[] = {1, 2};
  const uint8_t flags[] = {1, 0};
  ASSERT_EQ(QorZQV_ObjectData_SetPoint(src.p, xs, xs, flags, 2, 1), 1);
  ZQV_OBJECT* copy = qorZQV_AllocCopyObject(src.p);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->m_TImage.m_pImage, src.p->m_TImage.m_pImage);
  EXPECT_EQ(copy->m_TPoint.m_nSimpleNum, 1);
  EXPECT_EQ(copy->m_nIsThisSimplified, 1);
  ASSERT_NE(copy->m_TText.m_pText, nullptr);  // two empty strings for a source without text
  EXPECT_EQ(copy->m_TText.m_pText[0], 0);
  // The copy goes first and the source is read afterwards: a shared pixel buffer would already be
  // gone here.
  QorZQV_ObjectData_Free(copy);
  EXPECT_EQ(src.p->m_TImage.m_pImage[0], 9);
}

}  // namespace
