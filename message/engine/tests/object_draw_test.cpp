// Drawing objects through the engine: partial restore after an erase, full redraw with
// renumbering after a change, stamp and user-image placement, user-image import with
// de-duplication and its limit, and the stroke limit.
#include <gtest/gtest.h>

#include "zqv_drawmap.h"
#include "zqv_object_draw.h"
#include "message_fakes.h"

namespace {

using namespace zqvtest;

void Colour(Message& m, int r, int g, int b) {
  ASSERT_EQ(QorZQV_SetCurObjectColor(m.ctx, App(), r, g, b), 1);
}

TEST(ObjectDrawing, ErasingTheTopStrokeRestoresTheOthersOnlyInTheOverlapTiles) {
  Message m;
  Colour(m, 255, 0, 0);
  m.Stroke({{5, 15}, {230, 15}});
  Colour(m, 0, 255, 0);
  m.Stroke({{5, 25}, {230, 25}});
  Colour(m, 0, 0, 255);
  m.Stroke({{100, 5}, {100, 60}});
  ASSERT_EQ(m.Fg(100, 15)[2], 255);  // the top stroke covers both
  // A mark outside the overlap tiles: a redraw there would paint it over.
  uint8_t* mark = const_cast<uint8_t*>(m.Fg(10, 15));
  mark[0] = 1, mark[1] = 2, mark[2] = 3;

  ZQV_OBJECT* top = m.Objects()[2];
  Services::lastUpdate = ZQV_RECT{-1, -1, -1, -1};
  ASSERT_EQ(qorZQV_DrawObject(m.ctx, App(), top, 1, 0, 1, 1), 1) << m.ctx->m_nErrorCode;
  EXPECT_EQ(m.Fg(100, 15)[0], 255);
  EXPECT_EQ(m.Fg(100, 15)[1], 0);
  EXPECT_EQ(m.Fg(100, 25)[1], 255);
  EXPECT_TRUE(m.IsKey(100, 45));
  EXPECT_EQ(m.Fg(10, 15)[0], 1);
  // The refresh covers the erased stroke and the restored tiles, not the whole page.
  EXPECT_LE(Services::lastUpdate.nRight - Services::lastUpdate.nLeft, 60);
}

TEST(ObjectDrawing, ChangingATextRedrawsThePageWithIdsInListOrder) {
  Message m;
  m.Stroke({{5, 15}, {230, 15}});
  ASSERT_EQ(QorZQV_SetCurObjectType(m.ctx, App(), ZQV_OBJECT_TEXT), 1);
  const uint16_t text[] = {'a'}, font[] = {'f'};
  const ZQV_RECT r{50, 70, 10, 20};
  ASSERT_EQ(QorZQV_EncodeNewText(m.ctx, App(), &r, 1, text, 1, font, 1, 0, 0), 1)
      << m.ctx->m_nErrorCode;
  m.Stroke({{5, 100}, {230, 100}});
  auto objs = m.Objects();
  ZQV_OBJECT* t = objs[1];
  t->m_nDrawingMapID = 0;  // as a changed object gets
  ASSERT_EQ(qorZQV_DrawObject(m.ctx, App(), t, 0, 0, 2, 0), 1) << m.ctx->m_nErrorCode;
  EXPECT_EQ(objs[0]->m_nDrawingMapID, 1);
  EXPECT_EQ(objs[1]->m_nDrawingMapID, 2);
  EXPECT_EQ(objs[2]->m_nDrawingMapID, 3);
  EXPECT_FALSE(m.IsKey(60, 15));
}

// A received message of hundreds of texts stacked on one place: each covers the one before on
// every pixel, which the draw map records as one overlap pair a text. The viewer's redraw steps
// over a bounded number of list nodes for them, not over the whole list at every pixel.
TEST(ObjectDrawing, StackedTextsInAMessageRedrawAtABoundedDrawMapCost) {
  Message m;
  ASSERT_EQ(QorZQV_SetCurObjectType(m.ctx, App(), ZQV_OBJECT_TEXT), 1);
  const uint16_t text[] = {'h', 'i'}, font[] = {'s'};
  const ZQV_RECT r{30, 50, 40, 50};
  ASSERT_EQ(QorZQV_EncodeNewText(m.ctx, App(), &r, 1, text, 2, font, 1, 0, 0), 1)
      << m.ctx->m_nErrorCode;
  // The editor stops at twenty texts; a received message may carry any number of them.
  constexpr int kTexts = 600;
  ZQV_DATA_MM* mm = m.ctx->m_TPageData.m_pDataMM;
  for (int i = 1; i < kTexts; ++i) {
    ZQV_DATA_NODE* node = QorZQV_DataMM_DataList_CreateNode();
    ASSERT_NE(node, nullptr);
    node->m_pData = qorZQV_AllocCopyObject(m.Objects()[0]);
    ASSERT_NE(node->m_pData, nullptr);
    QorZQV_DataMM_DataList_AddTailNode(mm->m_pList, node);
    ++mm->m_nCount;
  }
  const std::string path = m.dir.file("stacked.jpg");
  const CodingFileInfo info = Info(path);
  ASSERT_EQ(QorZQV_TotalSaveEncoding(m.ctx, App(), &info), 1) << m.ctx->m_nErrorCode;

  ZQV_CONTEXT* viewer = QorZQV_Open(nullptr);
  const ZQV_RECT region{0, 240, 0, 240};
  ASSERT_EQ(QorZQV_TotalDecodingJPEGFile(viewer, App(), &info, &region), 1) << viewer->m_nErrorCode;
  const uint64_t before = qorZQV_DepthTableSteps();
  ASSERT_EQ(QorZQV_Redrawing(viewer, App(), 1), 1) << viewer->m_nErrorCode;
  EXPECT_LE(qorZQV_DepthTableSteps() - before, 4u * kTexts);
  const ZQV_DRAWING_DATA& d = viewer->m_TPageData.m_TDrawing;
  const ZQV_DEPTH_TABLE& tile =
      d.m_pDrawMap->m_pRectList[qorZQV_GetRectIndex(d.m_pDrawMap, 40 * 240 + 30)];
  EXPECT_EQ(tile.m_nNodeCount, kTexts - 1);
  auto key = [&](int x, int y) {
    const uint8_t* p = d.m_pForeground + (static_cast<size_t>(y) * 240 + x) * 3;
    return p[0] == 255 && p[1] == 0 && p[2] == 255;
  };
  EXPECT_FALSE(key(40, 45));  // the texts
  EXPECT_TRUE(key(60, 45));   // beside them
  QorZQV_Close(viewer, App());
}

TEST(ObjectDrawing, StampsTakeThePictureSizeAndUserImagesKeepTheirCentre) {
  Message m;
  Services::stampW = 50, Services::stampH = 40;
  ZQV_OBJECT stamp{};
  QorZQV_ObjectData_Init(&stamp, nullptr);
  stamp.m_eType = ZQV_OBJECT_STAMP;
  stamp.m_TRect = ZQV_RECT{20, 30, 30, 40};
  ASSERT_EQ(qorZQV_DrawObject(m.ctx, App(), &stamp, 0, 0, 0, 0), 1);
  EXPECT_EQ(stamp.m_TRect.nRight, 70);
  EXPECT_EQ(stamp.m_TRect.nBottom, 70);
  EXPECT_EQ(m.Fg(69, 69)[0], 200);
  // A picture larger than the drawing is refused.
  Services::stampW = 241;
  ZQV_OBJECT wide = stamp;
  wide.m_nDrawingMapID = 0;
  EXPECT_EQ(qorZQV_DrawObject(m.ctx, App(), &wide, 0, 0, 0, 0), 0);
  Services::stampW = Services::stampH = 10;

  ZQV_OBJECT image{};
  QorZQV_ObjectData_Init(&image, nullptr);
  image.m_eType = ZQV_OBJECT_STAMP;
  image.m_cStyle = 1;
  image.m_cSize = 1;  // the 60 class
  image.m_TRect = ZQV_RECT{100, 220, 100, 220};
  ASSERT_EQ(qorZQV_DrawObject(m.ctx, App(), &image, 0, 0, 0, 0), 1) << m.ctx->m_nErrorCode;
  EXPECT_EQ(image.m_TRect.nLeft, 130);
  EXPECT_EQ(image.m_TRect.nTop, 130);
  EXPECT_EQ(image.m_TRect.nRight, 190);
  EXPECT_EQ(image.m_TRect.nBottom, 190);
  QorZQV_ObjectData_FreeImage(&image);
}

TEST(ObjectDrawing, UserImagesAreStoredOnceAndLimitedToSix) {
  Message m;
  ASSERT_EQ(QorZQV_SetCurObjectType(m.ctx, App(), ZQV_OBJECT_STAMP), 1);
  const ZQV_RECT r{10, 130, 10, 130};
  Services::pictureId = 1;
  ASSERT_EQ(QorZQV_EncodeNewStamp(m.ctx, App(), &r, 1, 2, 0, 0, 0), 1) << m.ctx->m_nErrorCode;
  ASSERT_EQ(QorZQV_EncodeNewStamp(m.ctx, App(), &r, 1, 2, 0, 0, 0), 1) << m.ctx->m_nErrorCode;
  auto objs = m.Objects();
  EXPECT_EQ(objs[0]->m_cAdditionalID, objs[1]->m_cAdditionalID);
  EXPECT_EQ(m.ctx->m_TPageData.m_TDrawing.m_cUserImageFileNum, 1);
  char name[600];
  ASSERT_EQ(qorZQV_MakeUserImageTempFileName(m.ctx, 1, name, sizeof name), 1);
  EXPECT_EQ(kq::testing::ReadFile(name), Bytes(64, 1));

  for (int id = 2; id <= 6; ++id) {
    Services::pictureId = id;
    ASSERT_EQ(QorZQV_EncodeNewStamp(m.ctx, App(), &r, 1, 2, 0, 0, 0), 1)
        << id << " " << m.ctx->m_nErrorCode;
  }
  Services::pictureId = 7;
  m.ctx->m_nErrorCode = 3;
  EXPECT_EQ(QorZQV_EncodeNewStamp(m.ctx, App(), &r, 1, 2, 0, 0, 0), 0);
  EXPECT_EQ(QorZQV_GetErrorCode(m.ctx), 14u);
  EXPECT_EQ(QorZQV_GetTotalObjectNum(m.ctx), 7);
  // One of the six stored pictures still goes in.
  Services::pictureId = 3;
  EXPECT_EQ(QorZQV_EncodeNewStamp(m.ctx, App(), &r, 1, 2, 0, 0, 0), 1) << m.ctx->m_nErrorCode;
  Services::pictureId = 0;
}

// A user-image stamp of the 60 class as the application places a newly chosen picture.
ZQV_OBJECT NewUserImage() {
  ZQV_OBJECT o{};
  QorZQV_ObjectData_Init(&o, nullptr);
  o.m_eType = ZQV_OBJECT_STAMP;
  o.m_cStyle = 1;
  o.m_cSize = 1;
  o.m_bObjectInputFlag = 1;
  o.m_TRect = ZQV_RECT{100, 220, 100, 220};
  return o;
}

TEST(ObjectDrawing, DrawImageDrawsUserImagesAndLeavesTheErrorWordAlone) {
  Message m;
  Services::pictureId = 2;
  ZQV_OBJECT image = NewUserImage();
  ASSERT_EQ(qorZQV_DrawImage(m.ctx, App(), &image, 0, 0, 0, 0), 1);
  EXPECT_NE(image.m_nDrawingMapID, 0u);
  EXPECT_EQ(image.m_TRect.nLeft, 130);
  EXPECT_EQ(image.m_TRect.nRight, 190);
  EXPECT_EQ(m.Fg(160, 160)[0], 42);  // the picture's grey
  EXPECT_TRUE(m.IsKey(125, 160));
  EXPECT_EQ(QorZQV_GetErrorCode(m.ctx), 0u);
  QorZQV_ObjectData_FreeImage(&image);

  // Only user images: a plain stamp is refused.
  ZQV_OBJECT stamp = NewUserImage();
  stamp.m_cStyle = 0;
  EXPECT_EQ(qorZQV_DrawImage(m.ctx, App(), &stamp, 0, 0, 0, 0), 0);
  EXPECT_EQ(qorZQV_DrawImage(m.ctx, nullptr, &image, 0, 0, 0, 0), 0);

  // A seventh picture in use fails without the stamp drawing's code 14.
  ASSERT_EQ(QorZQV_SetCurObjectType(m.ctx, App(), ZQV_OBJECT_STAMP), 1);
  const ZQV_RECT r{10, 130, 10, 130};
  for (int id = 3; id <= 8; ++id) {
    Services::pictureId = id;
    ASSERT_EQ(QorZQV_EncodeNewStamp(m.ctx, App(), &r, 1, 2, 0, 0, 0), 1) << id;
  }
  Services::pictureId = 9;
  ZQV_OBJECT seventh = NewUserImage();
  m.ctx->m_nErrorCode = 3;
  EXPECT_EQ(qorZQV_DrawImage(m.ctx, App(), &seventh, 0, 0, 0, 0), 0);
  EXPECT_EQ(QorZQV_GetErrorCode(m.ctx), 3u);
  ZQV_OBJECT again = NewUserImage();
  EXPECT_EQ(qorZQV_DrawStamp(m.ctx, App(), &again, 0, 0, 0, 0), 0);
  EXPECT_EQ(QorZQV_GetErrorCode(m.ctx), 14u);
  QorZQV_ObjectData_FreeImage(&seventh);
  QorZQV_ObjectData_FreeImage(&again);
  Services::pictureId = 0;
}

TEST(ObjectDrawing, TheStrokeAfterAThousandFailsAndIsErased) {
  Message m(0);
  for (int i = 0; i < 1000; ++i) {
    ZQV_OBJECT* o = QorZQV_ObjectData_Alloc(nullptr);
    const int16_t xs[] = {1, 2}, ys[] = {1, 1};
    QorZQV_ObjectData_SetPoint(o, xs, ys, nullptr, 2, 0);
    QorZQV_ObjectData_SetRect(o, 1, 3, 1, 2);
    ASSERT_EQ(QorZQV_DataMM_Add(m.ctx->m_TPageData.m_pDataMM, o), 1);
  }
  ASSERT_EQ(QorZQV_EncodeStrokeStart(m.ctx, App()), 1);
  for (int x = 50; x <= 150; x += 50) {
    ASSERT_EQ(QorZQV_EncodePointData(m.ctx, App(), x, 120), 1) << m.ctx->m_nErrorCode;
    ASSERT_EQ(QorZQV_DrawLastStrokePoint(m.ctx, App()), 1);
  }
  EXPECT_FALSE(m.IsKey(100, 120));
  EXPECT_EQ(QorZQV_EncodeStrokeEnd(m.ctx, App()), 0);
  EXPECT_EQ(QorZQV_GetErrorCode(m.ctx), 10u);
  EXPECT_EQ(QorZQV_GetTotalObjectNum(m.ctx), 1000);
  EXPECT_TRUE(m.IsKey(100, 120));
}

}  // namespace

namespace {

using namespace zqvtest;

TEST(ObjectDrawing, SixteenBitDrawingsTakeMasksInTheObjectColourAndPicturesConverted) {
  Services::Install();
  ZQV_OPTION o{16, 0, 5, 1.0f, 0, 2, 3, 60, 8, 3.0f};
  ZQV_CONTEXT* ctx = QorZQV_Open(&o);
  const ZQV_RECT r{0, 240, 0, 240};
  ASSERT_EQ(QorZQV_TotalNewEncoding(ctx, App(), &r, nullptr), 1);
  ASSERT_EQ(QorZQV_SetCurObjectColor(ctx, App(), 255, 0, 0), 1);
  ASSERT_EQ(QorZQV_SetCurObjectType(ctx, App(), ZQV_OBJECT_TEXT), 1);
  const uint16_t text[] = {'a'}, font[] = {'f'};
  const ZQV_RECT tr{50, 70, 10, 20};
  ASSERT_EQ(QorZQV_EncodeNewText(ctx, App(), &tr, 1, text, 1, font, 1, 0, 0), 1)
      << ctx->m_nErrorCode;
  ASSERT_EQ(QorZQV_SetCurObjectType(ctx, App(), ZQV_OBJECT_STAMP), 1);
  const ZQV_RECT sr{100, 110, 100, 110};
  ASSERT_EQ(QorZQV_EncodeNewStamp(ctx, App(), &sr, 0, 2, 4, 0, 0), 1) << ctx->m_nErrorCode;
  const uint8_t* fg = ctx->m_TPageData.m_TDrawing.m_pForeground;
  auto word = [&](int x, int y) { return fg[(y * 240 + x) * 2] | fg[(y * 240 + x) * 2 + 1] << 8; };
  EXPECT_EQ(word(60, 15), 0xF800);
  EXPECT_EQ(word(105, 105), (200 >> 3) << 11 | (100 >> 2) << 5 | (50 >> 3));
  EXPECT_EQ(word(5, 5), 0xF81F);
  QorZQV_Close(ctx, App());
}

}  // namespace
