// Object coding: property blocks and change masks, the payload of each kind, both compression
// methods, rescaling on load, the editor's size estimates and damaged coded streams.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "qor_pf.h"
#include "zqv_callbacks.h"
#include "zqv_coding.h"
#include "zqv_context.h"

namespace {

// Encodes small messages built by hand and compares the bytes, the sizes and the objects decoded
// from them. Each coder owns a context with one page; objects are added to its list, encoded into
// the code buffer, and the buffer is usually copied into a second coder that decodes it. The raw
// stream does not carry the object count, so a test that skips the header copy must set it in the
// summary before decoding. The text size callback is shared by all contexts, so each test that
// sets it clears it again.
struct Coder {
  ZQV_CONTEXT* ctx;
  ZQV_CODING_DATA* c;
  ZQV_CODING_SUMMARY* s;

  // The page configuration gets the size of the drawing in memory, and the summary the size the
  // coordinates were coded for. Different sizes make decoding rescale.
  explicit Coder(uint8_t method, int width = 480, int height = 480, int codedW = 480,
                 int codedH = 480) {
    ctx = QorZQV_Open(nullptr);
    EXPECT_EQ(qorZQV_CreatePage(ctx, nullptr), 1);
    // Set before the coding data is allocated, since the header is passed to that call.
    ctx->m_THeader.m_TCoding.m_cCompressMethod = method;
    c = &ctx->m_TPageData.m_TCoding;
    s = c->m_pSummary;
    EXPECT_EQ(qorZQV_AllocPageCodingData(c, &ctx->m_TOption, &ctx->m_THeader), 1);
    EXPECT_EQ(qorZQV_AllocPageCfgData(&ctx->m_TPageCfg, width, height, 1), 1);
    s->m_nDrawingWidth = static_cast<uint16_t>(codedW);
    s->m_nDrawingHeight = static_cast<uint16_t>(codedH);
  }
  ~Coder() { QorZQV_Close(ctx, nullptr); }

  ZQV_OBJECT* Add(ZQV_OBJECT* obj) {
    EXPECT_EQ(QorZQV_DataMM_Add(ctx->m_TPageData.m_pDataMM, obj), 1);
    return obj;
  }
  std::vector<ZQV_OBJECT*> Objects() const {
    std::vector<ZQV_OBJECT*> out;
    for (ZQV_DATA_NODE* n = ctx->m_TPageData.m_pDataMM->m_pList->m_pHead; n != nullptr;
         n = n->m_pNext)
      out.push_back(n->m_pData);
    return out;
  }
  // Takes everything up to the write position, which suits the uncompressed stream. For compressed
  // data the tests take the length from the bit size in the summary.
  std::vector<uint8_t> Code() const {
    return std::vector<uint8_t>(c->m_pCode, c->m_pCode + c->m_nCodePosition);
  }
};

// The rectangle arguments run left, right, top, bottom, so this one is a point without size. Only
// left and top are written for a stamp.
ZQV_OBJECT* Stamp(int16_t left, int16_t top, uint8_t r = 1, uint8_t g = 2, uint8_t b = 3) {
  ZQV_OBJECT* o = QorZQV_ObjectData_Alloc(nullptr);
  o->m_eType = ZQV_OBJECT_STAMP;
  o->m_nColorR = r, o->m_nColorG = g, o->m_nColorB = b;
  QorZQV_ObjectData_SetRect(o, left, left, top, top);
  return o;
}

// No type is set, because a newly allocated object is already a pen.
ZQV_OBJECT* Pen(const std::vector<std::pair<int, int>>& pts, uint8_t style = 0) {
  ZQV_OBJECT* o = QorZQV_ObjectData_Alloc(nullptr);
  o->m_cStyle = style;
  std::vector<int16_t> xs, ys;
  for (auto [x, y] : pts)
    xs.push_back(static_cast<int16_t>(x)), ys.push_back(static_cast<int16_t>(y));
  EXPECT_EQ(
      QorZQV_ObjectData_SetPoint(o, xs.data(), ys.data(), nullptr, static_cast<int>(pts.size()), 0),
      1);
  qorZQV_UpdateStrokeObjectRect(o);  // as a finished stroke has it
  return o;
}

ZQV_OBJECT* Text(const std::u16string& text, const std::u16string& font, int16_t left,
                 int16_t top) {
  ZQV_OBJECT* o = QorZQV_ObjectData_Alloc(nullptr);
  o->m_eType = ZQV_OBJECT_TEXT;
  o->m_cSize = 3;
  QorZQV_ObjectData_SetText(
      o, reinterpret_cast<const uint16_t*>(text.data()), static_cast<int>(text.size()),
      reinterpret_cast<const uint16_t*>(font.data()), static_cast<int>(font.size()));
  QorZQV_ObjectData_SetRect(o, left, left, top, top);
  return o;
}

// The stream is little-endian: the bytes 0x34, 0x12 read as 0x1234.
uint16_t At16(const std::vector<uint8_t>& v, size_t i) {
  return static_cast<uint16_t>(v[i] | v[i + 1] << 8);
}

// Lets a test check how often decoding asked for a text size; reset it before the part that is
// counted.
int g_textCalls = 0;
// Returns 0 for success, with a size that is easy to predict: five characters of size 3 measure 50
// x 3.
int MeasureText(void*, const uint16_t*, int length, const uint16_t*, int, int8_t size, int* w,
                int* h) {
  ++g_textCalls;
  *w = 10 * length;
  *h = size;
  return 0;
}
// Any result other than 0 is a refusal, and the value is expected to come back as the context's
// error code.
int RefuseText(void*, const uint16_t*, int, const uint16_t*, int, int8_t, int*, int*) { return 77; }

TEST(ObjectCoding, PropertyBlocksCarryOnlyWhatChanged) {
  Coder k(0);
  k.Add(Stamp(7, 9, 1, 2, 3));
  k.Add(Stamp(7, 9, 4, 2, 3));
  ASSERT_EQ(qorZQV_DataConverting_Encoding_All(k.ctx), 1);
  const std::vector<uint8_t> code = k.Code();
  // The first object writes a 2-byte mask, 14 bytes of properties and 4 bytes of position. The
  // second writes its mask, three colour bytes and its position, because only the colour differs:
  // 20 + 9 = 29 bytes.
  ASSERT_EQ(code.size(), 2u + 14 + 4 + 5 + 4);
  EXPECT_EQ(At16(code, 0), 0x07FF);
  EXPECT_EQ(code[2], ZQV_OBJECT_STAMP);
  EXPECT_EQ(At16(code, 16), 7);
  EXPECT_EQ(At16(code, 18), 9);
  EXPECT_EQ(At16(code, 20), 0x0008);
  // Colour travels as one group: only red changed, yet all three channels are written.
  EXPECT_EQ(std::vector<uint8_t>(code.begin() + 22, code.begin() + 25),
            (std::vector<uint8_t>{4, 2, 3}));
  EXPECT_EQ(k.s->m_nObjectNum, 2);
  EXPECT_EQ(k.c->m_nStampCount, 2u);
}

TEST(ObjectCoding, PenPointsAbsoluteOrAsDifferences) {
  struct Case {
    uint8_t method;
    std::vector<std::pair<int, int>> pts;
    std::vector<uint16_t> payload;  // after the 16-byte property block
  };
  for (const Case& c : std::vector<Case>{
           {1, {{10, 5}, {12, 4}}, {2, 10, 5, 0xFFFE, 1}},
           {0, {{10, 5}, {12, 4}}, {2, 10, 5, 12, 4}},
           {1, {{-3, 7}}, {1, 0xFFFD, 7}},
           {0, {{-3, 7}}, {1, 0xFFFD, 7}},
       }) {
    Coder k(c.method);
    k.Add(Pen(c.pts));
    ASSERT_EQ(qorZQV_DataConverting_Encoding_All(k.ctx), 1);
    const std::vector<uint8_t> code = k.Code();
    ASSERT_EQ(code.size(), 16 + 2 * c.payload.size());
    for (size_t i = 0; i < c.payload.size(); ++i)
      EXPECT_EQ(At16(code, 16 + 2 * i), c.payload[i]) << i;
    // And back.
    Coder back(c.method);
    std::memcpy(back.c->m_pCode, k.c->m_pCode, code.size());
    // This path copies only the code bytes, so the number of objects has to be given by hand.
    back.s->m_nObjectNum = 1;
    back.ctx->m_bCheckOnly = 1;
    ASSERT_EQ(qorZQV_DataConverting_Decoding_All(back.ctx, nullptr), 1);
    const ZQV_OBJECT* o = back.Objects().at(0);
    ASSERT_EQ(o->m_TPoint.m_nPointNum, c.pts.size());
    for (size_t i = 0; i < c.pts.size(); ++i) {
      EXPECT_EQ(o->m_TPoint.m_pX[i], c.pts[i].first);
      EXPECT_EQ(o->m_TPoint.m_pY[i], c.pts[i].second);
    }
  }
}

void ExpectSameObject(const ZQV_OBJECT* a, const ZQV_OBJECT* b) {
  EXPECT_EQ(a->m_eType, b->m_eType);
  EXPECT_EQ(a->m_cStyle, b->m_cStyle);
  EXPECT_EQ(a->m_cSize, b->m_cSize);
  EXPECT_EQ(a->m_nColorR, b->m_nColorR);
  EXPECT_EQ(a->m_nColorG, b->m_nColorG);
  EXPECT_EQ(a->m_nColorB, b->m_nColorB);
  EXPECT_EQ(a->m_cPage, b->m_cPage);
  EXPECT_EQ(a->m_nAniDuration, b->m_nAniDuration);
  EXPECT_EQ(a->m_cAniEffect, b->m_cAniEffect);
  EXPECT_EQ(a->m_TPoint.m_nPointNum, b->m_TPoint.m_nPointNum);
  for (int i = 0; i < a->m_TPoint.m_nPointNum; ++i) {
    EXPECT_EQ(a->m_TPoint.m_pX[i], b->m_TPoint.m_pX[i]);
    EXPECT_EQ(a->m_TPoint.m_pY[i], b->m_TPoint.m_pY[i]);
  }
  EXPECT_EQ(a->m_TText.m_nTextLength, b->m_TText.m_nTextLength);
  if (a->m_TText.m_nTextLength > 0) {
    EXPECT_EQ(std::memcmp(a->m_TText.m_pText, b->m_TText.m_pText, 2 * a->m_TText.m_nTextLength), 0);
  }
  // Right and bottom are left out on purpose: a text gets them from the size callback when it is
  // decoded, so they can differ from the object that was coded. The tests check them one by one
  // where they are known.
  EXPECT_EQ(a->m_TRect.nLeft, b->m_TRect.nLeft);
  EXPECT_EQ(a->m_TRect.nTop, b->m_TRect.nTop);
}

// A message of every kind with varied properties.
void Fill(Coder& k) {
  ZQV_OBJECT* p = k.Add(Pen({{10, 10}, {12, 14}, {300, 200}, {479, 0}}, 1));
  p->m_nColorR = 200, p->m_cSize = 4, p->m_nAniDuration = 1234, p->m_cPage = 1;
  k.Add(Text(u"hello", u"serif", 40, 50))->m_cAniEffect = 3;
  ZQV_OBJECT* d = QorZQV_ObjectData_Alloc(nullptr);
  d->m_eType = ZQV_OBJECT_DIAGRAM;
  QorZQV_ObjectData_SetRect(d, 20, 120, 30, 90);
  k.Add(d);
  k.Add(Stamp(5, 6, 9, 9, 9));
  k.Add(Pen({{1, 1}, {2, 2}, {3, 3}}, 3));
}

TEST(ObjectCoding, WholeMessageRoundTripsWithBothMethods) {
  QorZQV_SetCallback_GetTextSize(MeasureText);
  for (uint8_t method : {0, 1}) {
    Coder k(method);
    Fill(k);
    ASSERT_EQ(qorZQV_ZQVData_Encoding_All(k.ctx), 1);
    EXPECT_EQ(k.s->m_nCodeBitSize, k.c->m_nTotalCodeBits);
    if (method == 1) {
      // The compressed size is only required to shrink for method 1.
      EXPECT_LT(k.s->m_nCodeBitSize, k.s->m_nRawCodeBitSize);
    }
    uint32_t estimate = 0;
    ASSERT_EQ(qorZQV_DataConverting_GetUpdateCodingBitSize(k.ctx, nullptr, nullptr, &estimate), 1);
    // The estimate has to match the real coded size to the bit, not just come close.
    EXPECT_EQ(estimate, k.s->m_nCodeBitSize);

    Coder back(method);
    // The whole buffer is copied, so the length need not be known; the header copied next brings
    // the sizes and the object count.
    std::memcpy(back.c->m_pCode, k.c->m_pCode, kZqvCodeBufferSize);
    back.ctx->m_THeader.m_TCoding = k.ctx->m_THeader.m_TCoding;
    g_textCalls = 0;
    ASSERT_EQ(qorZQV_ZQVData_Decoding_All(back.ctx, nullptr), 1);
    // Only one of the five objects is a text, so one measurement is enough.
    EXPECT_EQ(g_textCalls, 1);
    EXPECT_EQ(back.c->m_nDecodedObjectNum, 5);
    const auto want = k.Objects(), got = back.Objects();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) ExpectSameObject(got[i], want[i]);
    EXPECT_EQ(got[1]->m_TRect.nRight, 40 + 50);  // measured by the service
    EXPECT_EQ(got[1]->m_TRect.nBottom, 50 + 3);
    EXPECT_EQ(got[2]->m_TRect.nRight, 120);
    EXPECT_EQ(got[3]->m_TRect.nRight, 5);  // a stamp's size comes later from its image
    // A stroke's rectangle follows from its points, so a loaded stroke can be picked.
    EXPECT_EQ(got[0]->m_TRect.nRight, 480);
    EXPECT_EQ(got[0]->m_TRect.nBottom, 201);
    // Each channel is rounded down to 5, 6 and 5 bits: 200 gives 24, 255 gives 63 and 128 gives
    // 16. Only red was set by the test; green 255 and blue 128 are the values of a new object.
    EXPECT_EQ(got[0]->m_nColor565, ((200 * 31 + 127) / 255) << 11 | ((255 * 63 + 127) / 255) << 5 |
                                       ((128 * 31 + 127) / 255));
    // Loading must not leave anything behind that could be redone.
    EXPECT_EQ(QorZQV_IsEnableRedo(back.ctx), 0);
  }
  QorZQV_SetCallback_GetTextSize(nullptr);
}

TEST(ObjectCoding, LoadingIntoASmallerDrawingHalvesEveryCoordinate) {
  // The second size halves only the height, yet x is expected to halve too: one scale, the smaller
  // of the two, applies to both axes so that shapes keep their proportions.
  for (auto [w, h] : std::vector<std::pair<int, int>>{{240, 240}, {480, 240}}) {
    Coder k(1);
    k.Add(Pen({{10, 20}, {479, 301}}));
    ZQV_OBJECT* d = QorZQV_ObjectData_Alloc(nullptr);
    d->m_eType = ZQV_OBJECT_DIAGRAM;
    QorZQV_ObjectData_SetRect(d, 100, 201, 50, 99);
    k.Add(d);
    ASSERT_EQ(qorZQV_ZQVData_Encoding_All(k.ctx), 1);
    Coder back(1, w, h);
    std::memcpy(back.c->m_pCode, k.c->m_pCode, kZqvCodeBufferSize);
    back.ctx->m_THeader.m_TCoding = k.ctx->m_THeader.m_TCoding;
    ASSERT_EQ(qorZQV_ZQVData_Decoding_All(back.ctx, nullptr), 1);
    const auto got = back.Objects();
    EXPECT_EQ(got[0]->m_TPoint.m_pX[0], 5);
    EXPECT_EQ(got[0]->m_TPoint.m_pY[0], 10);
    // Halves are cut off, not rounded: 479 gives 239, 301 gives 150, 201 gives 100 and 99 gives
    // 49.
    EXPECT_EQ(got[0]->m_TPoint.m_pX[1], 239);
    EXPECT_EQ(got[0]->m_TPoint.m_pY[1], 150);
    EXPECT_EQ(got[1]->m_TRect.nLeft, 50);
    EXPECT_EQ(got[1]->m_TRect.nRight, 100);
    EXPECT_EQ(got[1]->m_TRect.nTop, 25);
    EXPECT_EQ(got[1]->m_TRect.nBottom, 49);
  }
  // A summary without a drawing size cannot be rescaled.
  Coder k(0, 480, 480, 0, 0);
  ZQV_RECT r{1, 2, 3, 4};
  EXPECT_EQ(QorZQV_DataCoding_Rect_DeNormalization_2Byte(&r, k.s, &k.ctx->m_TPageCfg), 0);
}

TEST(ObjectCoding, TextMeasurementAndCheckOnlyMode) {
  Coder k(0);
  k.Add(Text(u"ab", u"f", 30, 40));
  ASSERT_EQ(qorZQV_DataConverting_Encoding_All(k.ctx), 1);
  // Mode 0 only checks the data, mode 1 measures the text and mode 2 has the measurement refused.
  for (int mode : {0, 1, 2}) {
    Coder back(0);
    std::memcpy(back.c->m_pCode, k.c->m_pCode, kZqvCodeBufferSize);
    back.s->m_nObjectNum = 1;
    back.ctx->m_bCheckOnly = mode == 0 ? 1 : 0;
    // Mode 0 gets the refusing callback as well; its success shows that checking alone never asks
    // for a size.
    QorZQV_SetCallback_GetTextSize(mode == 1 ? MeasureText : RefuseText);
    const int ok = qorZQV_DataConverting_Decoding_All(back.ctx, nullptr);
    // Cleared before the assertions, because a failed ASSERT leaves the test at once and would
    // keep the callback set for the tests that follow.
    QorZQV_SetCallback_GetTextSize(nullptr);
    if (mode == 2) {
      EXPECT_EQ(ok, 0);
      EXPECT_EQ(QorZQV_GetErrorCode(back.ctx), 77u);
      // An object whose measurement was refused must not stay on the list.
      EXPECT_TRUE(back.Objects().empty());
      continue;
    }
    ASSERT_EQ(ok, 1);
    const ZQV_OBJECT* o = back.Objects().at(0);
    // Without a measurement the text gets a fixed 100 x 100 box: 30 + 100 and 40 + 100. Measured,
    // two characters give 30 + 20 and 40 + 3.
    EXPECT_EQ(o->m_TRect.nRight, mode == 0 ? 130 : 50);
    EXPECT_EQ(o->m_TRect.nBottom, mode == 0 ? 140 : 43);
    // The stored text ends in a zero unit behind its two characters.
    EXPECT_EQ(o->m_TText.m_pText[2], 0);
  }
}

TEST(ObjectCoding, ReplacedAndAddedObjectsInTheWalk) {
  Coder k(0);
  ZQV_OBJECT* a = k.Add(Stamp(1, 1, 1, 1, 1));
  ZQV_OBJECT* b = k.Add(Stamp(2, 2, 2, 2, 2));
  k.Add(Stamp(3, 3, 2, 2, 2));
  ZQV_OBJECT* n = Stamp(4, 4, 9, 9, 9);
  // The pair describes a change that is not made to the list: no replaced object means the new one
  // is appended, and no replacement means the object is left out. The masks are those expected in
  // the resulting stream, in order.
  struct Case {
    ZQV_OBJECT* replaced;
    ZQV_OBJECT* replacement;
    uint16_t objects;
    std::vector<uint16_t> masks;
  };
  for (const Case& c : std::vector<Case>{
           {nullptr, nullptr, 3, {0x7FF, 0x008, 0}},
           {nullptr, n, 4, {0x7FF, 0x008, 0, 0x008}},
           {b, n, 3, {0x7FF, 0x008, 0}},  // the object after b still refers to b
           {a, nullptr, 2, {0x008, 0}},
       }) {
    // All cases write into the same coder, so the write position and counts have to start anew
    // each time.
    qorZQV_DataConverting_Encoding_Initilize(k.c, k.s);
    ASSERT_EQ(qorZQV_DataConverting_Encoding_Total_Object(k.ctx, c.replaced, c.replacement), 1);
    EXPECT_EQ(k.s->m_nObjectNum, c.objects);
    const std::vector<uint8_t> code = k.Code();
    size_t at = 0;
    for (uint16_t mask : c.masks) {
      ASSERT_LT(at + 1, code.size());
      EXPECT_EQ(At16(code, at), mask);
      // Steps over one stamp: 2 bytes of mask, the properties it announces (14 for all, 3 for
      // colour, 0 for none) and 4 bytes of position. The first case ends at 20 + 9 + 6 = 35.
      at += 2 + (mask == 0x7FF ? 14 : mask == 0x008 ? 3 : 0) + 4;
    }
    EXPECT_EQ(at, code.size());
  }
  // This object was only passed in and never added to a list, so the test has to free it.
  QorZQV_ObjectData_Free(n);
}

TEST(ObjectCoding, SizeEstimateOfAStrokeInProgress) {
  Coder k(0);
  uint32_t bits = 0;
  ASSERT_EQ(qorZQV_DataConverting_GetUpdateCodingBitSize(k.ctx, nullptr, nullptr, &bits), 1);
  EXPECT_EQ(bits, 0u);
  ZQV_OBJECT* pen = Pen({{1, 1}});
  // The pen holds one point, while the points under way are passed separately as arrays.
  const int16_t xs[3] = {5, 6, 8}, ys[3] = {5, 7, 9};
  // First call: property block, count and (method 0) the last point; plus the block count.
  ASSERT_EQ(qorZQV_DataConverting_GetTempCodingBitSize(k.ctx, pen, xs, ys, 3, 1, &bits), 1);
  EXPECT_EQ(bits, (16u + 2 + 4) * 8 + 16);
  ASSERT_EQ(qorZQV_DataConverting_GetTempCodingBitSize(k.ctx, pen, xs, ys, 3, 0, &bits), 1);
  // The flag 0 continues from the call before it, which passed 1. One more point of 4 bytes is
  // counted, giving 26 * 8 = 208 bits, so the order of the two calls matters.
  EXPECT_EQ(bits, (16u + 2 + 4 + 4) * 8);
  EXPECT_EQ(At16(std::vector<uint8_t>(k.c->m_pCode, k.c->m_pCode + 4), 0), 8);

  Coder h(1);
  h.Add(Pen({{1, 1}, {2, 2}}));
  ASSERT_EQ(qorZQV_DataConverting_GetUpdateCodingBitSize(h.ctx, nullptr, nullptr, &bits), 1);
  const uint32_t full = bits;
  ASSERT_EQ(qorZQV_DataConverting_GetTempCodingBitSize(h.ctx, pen, xs, ys, 3, 1, &bits), 1);
  // Compressed sizes are hard to state by hand, so only their growth is checked: above the full
  // message after the first call, and above that again after the second.
  EXPECT_GT(bits, full);
  const uint32_t more = bits;
  ASSERT_EQ(qorZQV_DataConverting_GetTempCodingBitSize(h.ctx, pen, xs, ys, 3, 0, &bits), 1);
  EXPECT_GT(bits, more);
  QorZQV_ObjectData_Free(pen);
}

TEST(ObjectCoding, RefusedObjectsAndMethods) {
  Coder k(0);
  ZQV_OBJECT* odd = k.Add(Stamp(1, 1));
  // A type the coder does not know makes the whole encoding fail; the type is then restored so
  // that the next checks fail for the method alone.
  odd->m_eType = 9;
  EXPECT_EQ(qorZQV_DataConverting_Encoding_All(k.ctx), 0);
  odd->m_eType = ZQV_OBJECT_STAMP;
  k.s->m_cCompressMethod = 2;
  EXPECT_EQ(qorZQV_ZQVData_Encoding_All(k.ctx), 0);
  EXPECT_EQ(qorZQV_ZQVData_Decoding_All(k.ctx, nullptr), 0);
  // A stroke that does not fit in the code buffer.
  Coder big(0);
  // At 4 bytes a point, each stroke needs 36,000 bytes for its points.
  std::vector<std::pair<int, int>> pts(9000, {1, 1});
  for (int i = 0; i < 4; ++i) big.Add(Pen(pts));
  EXPECT_EQ(qorZQV_DataConverting_Encoding_All(big.ctx), 0);
  // Even when encoding gives up, the write position must not have passed the limit.
  EXPECT_LE(big.c->m_nCodePosition, kZqvCodedDataLimit);
}

TEST(ObjectCoding, StreamEndingInsideAnObjectFails) {
  Coder k(0);
  // One stamp, then a pen whose points would run past the end of the code buffer.
  k.Add(Stamp(1, 2));
  ASSERT_EQ(qorZQV_DataConverting_Encoding_All(k.ctx), 1);
  const uint32_t end = k.c->m_nCodePosition;
  // The mask 0x0001 announces only the type, so the other properties carry over from the stamp.
  // The bytes 0x28, 0x23 are 0x2328, which is 9000.
  std::vector<uint8_t> pen = {0x01, 0x00, 1, 0x28, 0x23};  // mask: type pen; count 9000
  std::memcpy(k.c->m_pCode + end, pen.data(), pen.size());
  std::memset(k.c->m_pCode + end + pen.size(), 0x11, kZqvCodeBufferSize - end - pen.size());
  // 9000 points need 36,000 bytes: more than the buffer holds after the first object.
  Coder back(0);
  std::memcpy(back.c->m_pCode, k.c->m_pCode, kZqvCodeBufferSize);
  back.s->m_nObjectNum = 2;
  EXPECT_EQ(qorZQV_DataConverting_Decoding_All(back.ctx, nullptr), 0);
  // The failure keeps what was complete before it: the stamp stays on the list and is counted, and
  // the broken pen is neither.
  EXPECT_EQ(back.Objects().size(), 1u);
  EXPECT_EQ(back.c->m_nDecodedObjectNum, 1);
  // A stroke must have at least one point; 9001 lies one above the count used before and is
  // refused too.
  for (uint16_t count : {0, 9001}) {
    Coder bad(0);
    const uint8_t bytes[] = {
        0x01, 0x00, 1, static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8), 0, 0, 0, 0};
    std::memcpy(bad.c->m_pCode, bytes, sizeof bytes);
    bad.s->m_nObjectNum = 1;
    EXPECT_EQ(qorZQV_DataConverting_Decoding_All(bad.ctx, nullptr), 0) << count;
  }
}

TEST(ObjectCoding, DamagedCodedStreamsDecodeSafely) {
  // Truncations and bit flips of a real compressed message; ASan watches every read.
  QorZQV_SetCallback_GetTextSize(MeasureText);
  Coder k(1);
  Fill(k);
  ASSERT_EQ(qorZQV_ZQVData_Encoding_All(k.ctx), 1);
  // Rounds the bit count up to whole bytes, so a last byte that is only partly filled is still
  // included.
  const uint32_t bytes = (k.s->m_nCodeBitSize + 7) / 8;
  std::vector<uint8_t> code(k.c->m_pCode, k.c->m_pCode + bytes);
  // A fixed seed gives the same damage in every run, so a failing round can be repeated. The
  // unsigned arithmetic wraps as intended.
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 300; ++round) {
    // Odd rounds read the compressed bytes with method 0, which makes them wrong from the start
    // even without flipped bits.
    Coder back(round % 2 == 0 ? 1 : 0);
    std::vector<uint8_t> damaged = code;
    // The new length can be 0, which is why the bit flips below check for an empty vector first.
    if (round % 3 == 0) damaged.resize(next() % bytes);
    for (int f = 0; f < 1 + round % 4; ++f)
      if (!damaged.empty())
        damaged[next() % damaged.size()] ^= static_cast<uint8_t>(1u << (next() % 8));
    std::memcpy(back.c->m_pCode, damaged.data(), damaged.size());
    back.ctx->m_THeader.m_TCoding = k.ctx->m_THeader.m_TCoding;
    back.s->m_cCompressMethod = round % 2 == 0 ? 1 : 0;
    back.s->m_nCodeBitSize = static_cast<uint32_t>(damaged.size() * 8);
    // Between 0 and 39, whatever the message really holds, so the decoder is also told to expect
    // far too many objects.
    back.s->m_nObjectNum = static_cast<uint16_t>(next() % 40);
    // The result is ignored, since some damaged streams may still decode. What counts is that no
    // access leaves the buffers and the position stays within its limit.
    qorZQV_ZQVData_Decoding_All(back.ctx, nullptr);
    EXPECT_LE(back.c->m_nCodePosition, kZqvCodedDataLimit);
  }
  QorZQV_SetCallback_GetTextSize(nullptr);
}

TEST(ObjectCoding, ByteBlocksStopAtTheLimit) {
  uint8_t buf[8] = {};
  // Each call returns the position after the block. Starting at 6, two bytes end exactly at the
  // limit of 8 and are still allowed.
  EXPECT_EQ(qorZQV_MemBlock_WriteShort(buf, 6, 8, 0x1234), 8u);
  EXPECT_EQ(buf[6], 0x34);
  // Only one byte is left, so nothing is written. The limit is returned just as after a write that
  // ends there, so the buffer has to be checked to tell the two apart.
  EXPECT_EQ(qorZQV_MemBlock_WriteShort(buf, 7, 8, 0xFFFF), 8u);
  EXPECT_EQ(buf[7], 0x12);
  EXPECT_EQ(qorZQV_MemBlock_WriteInt(buf, 0, 8, 0xA1B2C3D4), 4u);
  uint32_t v = 0;
  EXPECT_EQ(qorZQV_MemBlock_ReadInt(buf, 0, 8, &v), 4u);
  EXPECT_EQ(v, 0xA1B2C3D4u);
  // Four bytes from 5 would end at 9, so the read is refused and the limit comes back.
  EXPECT_EQ(qorZQV_MemBlock_ReadInt(buf, 5, 8, &v), 8u);
  uint8_t ch = 0;
  EXPECT_EQ(qorZQV_MemBlock_WriteChar(buf, 8, 8, 1), 8u);
  EXPECT_EQ(qorZQV_MemBlock_ReadChar(buf, 7, 8, &ch), 8u);
  EXPECT_EQ(ch, 0x12);
  const uint8_t src[4] = {9, 9, 9, 9};
  // A block that would end past the limit is refused whole.
  EXPECT_EQ(qorZQV_MemBlock_WriteBlock(buf, 6, 8, src, 4), 8u);
  EXPECT_EQ(buf[6], 0x34);
  // The same four bytes fit from 4, ending exactly at 8.
  EXPECT_EQ(qorZQV_MemBlock_WriteBlock(buf, 4, 8, src, 4), 8u);
  EXPECT_EQ(buf[7], 9);
  uint8_t out[4] = {};
  EXPECT_EQ(qorZQV_MemBlock_ReadBlock(buf, 5, 8, out, 4), 8u);
  // A refused read leaves the destination untouched.
  EXPECT_EQ(out[0], 0);
}

TEST(ObjectCoding, ListTotals) {
  Coder k(0);
  ZQV_OBJECT* p = k.Add(Pen({{1, 1}, {2, 2}, {3, 3}}));
  // Set apart from the three real points, so the two totals below cannot be mixed up.
  p->m_TPoint.m_nSimpleNum = 2;
  k.Add(Text(u"abc", u"de", 0, 0));
  k.Add(Stamp(0, 0));
  ZQV_DATA_LIST* list = k.ctx->m_TPageData.m_pDataMM->m_pList;
  EXPECT_EQ(QorZQV_DataCoding_GetTotalNodePointNum(list), 3);
  EXPECT_EQ(QorZQV_DataCoding_GetTotalNodeSimplePointNum(list), 2);
  // The pen counts 14 bytes, the text 27 for its five characters of text and font name, and the
  // stamp 10: 51 in all.
  EXPECT_EQ(QorZQV_DataCoding_GetTotalOriginDataByteSize(list), (2 * 3 + 8) + (2 * 5 + 17) + 10);
  EXPECT_EQ(QorZQV_DataCoding_GetTotalNodePointNum(nullptr), 0);
}

}  // namespace
