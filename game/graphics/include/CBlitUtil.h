// The blit registry: back ends register the blit operations they offer,
// users look one up by formats, tests and blend, then call it. Also the
// clipping of blit rectangles and lines.
#ifndef VAYLO_CBLITUTIL_H
#define VAYLO_CBLITUTIL_H

#include <stdint.h>

#include "CSingleton.h"
#include "RSBFormat.h"

class CBlitUtil : public CSingleton {
 public:
  static constexpr uint32_t kClassId = 0x4AE1222B;

  enum ColorKeyTest : uint32_t {
    NoColorKey = 0,
    ColorKeyE = 1,   // key from the argument record, switched per call
    ColorKeyGC = 2,  // the source format's fixed magenta
  };
  enum AlphaTest : uint32_t {
    NoAlphaTest = 0,
    SrcAlphaTest = 1,  // pixels of alpha 0 are not drawn
  };
  enum Blend : uint32_t {
    NoBlending = 0,
    ConstAlphaInvConstAlphaAdd = 1,
    ConstAlphaOneAdd = 2,
    SrcAlphaInvSrcAlphaAdd = 3,
    SrcAlphaOneAdd = 4,
    OneOneAdd = 5,
  };
  enum BlitOpId : uint32_t {
    Buffer = 0,     // CBlit::BufferOpDesc
    Stream = 2,     // CBlit::StreamOpDesc
    Rectangle = 3,  // CBlit::RectangleOpDesc
    Line = 4,       // CBlit::LineOpDesc
  };

  // A request; GetBlitOp fills blitOp, which the caller casts back to
  // void (*)(const <record of blitOpId>&).
  struct BlitOpDesc {
    RSBFormat srcFormat;  // 0 in a registration: any source format
    RSBFormat dstFormat;
    ColorKeyTest colorKeyTest;
    AlphaTest alphaTest;
    Blend blend;
    BlitOpId blitOpId;
    void* blitOp;
  };

  // Result bits of the clipping functions.
  enum ClipResult : uint32_t {
    ClipLeft = 0x01,
    ClipRight = 0x02,
    ClipTop = 0x04,
    ClipBottom = 0x08,
    ClipRejected = 0x10,  // lines: both ends beyond one edge
    ClipVisible = 0x20,
    ClipNothingLeft = 0x40,
    ClipStartLeft = 0x01000000,  // lines: the start lay outside there
    ClipStartRight = 0x02000000,
    ClipStartTop = 0x04000000,
    ClipStartBottom = 0x08000000,
  };

  ~CBlitUtil() override;

  // Appends an entry; the same key may be registered more than once.
  static void AddBlitOp(RSBFormat srcFormat, RSBFormat dstFormat, ColorKeyTest colorKeyTest,
                        AlphaTest alphaTest, Blend blend, BlitOpId blitOpId, void* operation);
  // 1 and desc.blitOp set to the first matching operation, else 0 and null.
  static int GetBlitOp(BlitOpDesc& desc);

  // Trims a w x h image drawn at (x, y), and its source window (srcX, srcY),
  // to the clip rectangle; right and bottom are exclusive.
  static uint32_t ClipSubRectangle(int& x, int& y, int16_t clipX, int16_t clipY, int16_t clipW,
                                   int16_t clipH, int16_t& srcX, int16_t& srcY, int16_t& w,
                                   int16_t& h, uint8_t mirrorX, uint8_t mirrorY);
  // Trims a line from (x, y) by (dx, dy), end point exclusive, in 13-bit
  // fixed point so that it keeps its slope. Serves lines whose delta times
  // the clip extent of the other axis stays below 2^21 pixels.
  static uint32_t ClipLine(int& x, int& y, int16_t clipX, int16_t clipY, int16_t clipW,
                           int16_t clipH, int16_t& dx, int16_t& dy);

 private:
  struct Entry {
    RSBFormat srcFormat;
    RSBFormat dstFormat;
    ColorKeyTest colorKeyTest;
    AlphaTest alphaTest;
    Blend blend;
    BlitOpId blitOpId;
    void* operation;
    Entry* next;
  };

  CBlitUtil() : CSingleton(kClassId) {}
  static CBlitUtil* Reach();

  Entry* m_head = nullptr;
  Entry* m_tail = nullptr;
};

#endif  // VAYLO_CBLITUTIL_H
