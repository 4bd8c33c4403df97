// Object coding: the property block with its change mask and the payload of each object kind,
// the byte readers and writers, rescaling to the current drawing, the size estimates of the
// editor and the whole-message passes with compression.
#include "zqv_coding.h"

#include <cstddef>

#include "qor_pf.h"
#include "zqv_callbacks.h"
#include "zqv_context.h"

namespace {

// Pen decoding casts m_pScratch to int16_t*, which is valid only at an aligned address.
static_assert(offsetof(ZQV_CODING_DATA, m_pScratch) % alignof(int16_t) == 0,
              "scratch holds 16-bit points");

// Scale factors are whole numbers in ten-thousandths: 10000 means same size, 20000 means that the
// message was drawn twice as large as the current page.
constexpr int32_t kRescaleUnit = 10000;
// Width and height given to a decoded text when the message is only checked and no text is
// measured.
constexpr int16_t kCheckOnlyTextSize = 100;

// Sequential access to the code buffer from the current code position; every value must end at
// or before kZqvCodedDataLimit, else the part fails and nothing lies beyond the buffer.
class Cursor {
 public:
  // Works on its own copy of the position. The coding data moves on only in Commit, so a part that
  // fails leaves m_nCodePosition at its start, though some of its bytes may already be in the
  // buffer.
  explicit Cursor(ZQV_CODING_DATA* c) : c_(c), pos_(c->m_nCodePosition) {}
  bool ok() const { return ok_; }
  uint32_t pos() const { return pos_; }
  // Moves the code position past what this part wrote or read.
  bool Commit() {
    // The next part builds a new Cursor from this position, so a part has to commit before another
    // one begins.
    if (ok_) c_->m_nCodePosition = pos_;
    return ok_;
  }

  void U8(uint8_t v) {
    // Failure is tracked by Room and not by the returned position: the block functions return the
    // limit on refusal, but also after a value that ends exactly there.
    if (Room(1)) pos_ = qorZQV_MemBlock_WriteChar(c_->m_pCode, pos_, kZqvCodedDataLimit, v);
  }
  void U16(uint16_t v) {
    if (Room(2)) pos_ = qorZQV_MemBlock_WriteShort(c_->m_pCode, pos_, kZqvCodedDataLimit, v);
  }
  // Room for a 16-bit value written later with Patch16.
  void Placeholder16() {
    // Skips two bytes and remembers where they are. One cursor remembers one such place.
    if (!Room(2)) return;
    placeholder_ = pos_;
    pos_ += 2;
  }
  void Patch16(uint16_t v) {
    // The returned position is dropped on purpose, since pos_ already stands behind the values
    // written after the gap.
    if (ok_) qorZQV_MemBlock_WriteShort(c_->m_pCode, placeholder_, kZqvCodedDataLimit, v);
  }
  // After a failure reads yield 0 and do not move, so callers can read a whole run of fields and
  // test once at the end.
  uint8_t R8() {
    uint8_t v = 0;
    if (Room(1)) pos_ = qorZQV_MemBlock_ReadChar(c_->m_pCode, pos_, kZqvCodedDataLimit, &v);
    return v;
  }
  uint16_t R16() {
    uint16_t v = 0;
    if (Room(2)) pos_ = qorZQV_MemBlock_ReadShort(c_->m_pCode, pos_, kZqvCodedDataLimit, &v);
    return v;
  }

 private:
  bool Room(uint32_t n) {
    // Once a value does not fit, ok_ stays false and smaller values after it are refused too;
    // otherwise a later byte could slip in behind the gap.
    if (ok_ && pos_ + n > kZqvCodedDataLimit) ok_ = false;
    return ok_;
  }
  ZQV_CODING_DATA* c_;
  uint32_t pos_;
  uint32_t placeholder_ = 0;
  bool ok_ = true;
};

// Scales each channel to 5, 6 and 5 bits, rounding to the nearest step, with red in the top bits.
// A red of 200 gives (6200 + 127) / 255 = 24, where dropping the low three bits would give 25.
uint16_t Rounded565(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint16_t>(((r * 31 + 127) / 255) << 11 | ((g * 63 + 127) / 255) << 5 |
                               ((b * 31 + 127) / 255));
}

// The object that the next one is coded or decoded against. Without a page list it is null, which
// makes the encoder write every property.
ZQV_OBJECT* LastObject(ZQV_CONTEXT* ctx) {
  ZQV_DATA_LIST* list = qorZQV_PageList(ctx);
  return list != nullptr
             ? QorZQV_DataMM_DataList_GetNodeData(QorZQV_DataMM_DataList_GetTailNode(list))
             : nullptr;
}

// Writes the payload for the object's kind behind its property block. The counter of the kind goes
// up only once the payload is in the buffer.
bool CodeKind(ZQV_CONTEXT* ctx, const ZQV_OBJECT* obj) {
  ZQV_CODING_DATA* c = &ctx->m_TPageData.m_TCoding;
  const ZQV_PAGE_CFG* cfg = &ctx->m_TPageCfg;
  switch (obj->m_eType) {
    case ZQV_OBJECT_PEN:
      if (!qorZQV_DataConverting_Encoding_Object_Pen_Point(c, obj, cfg)) return false;
      ++c->m_nPenCount;
      return true;
    case ZQV_OBJECT_TEXT:
      if (!qorZQV_DataConverting_Encoding_Object_Text(c, obj, cfg)) return false;
      ++c->m_nTextCount;
      return true;
    case ZQV_OBJECT_STAMP:
      if (!qorZQV_DataConverting_Encoding_Object_Stamp(c, obj, cfg)) return false;
      ++c->m_nStampCount;
      return true;
    case ZQV_OBJECT_DIAGRAM:
      if (!qorZQV_DataConverting_Encoding_Object_Diagram(c, obj, cfg)) return false;
      ++c->m_nDiagramCount;
      return true;
    // An object of another kind has no payload form, so the whole pass fails.
    default:
      return false;
  }
}

// Points of a pen payload: the first absolute, then (method 1) previous minus current.
bool WritePoints(Cursor& w, uint8_t method, const int16_t* xs, const int16_t* ys, int from, int to,
                 bool diffFirst) {
  // With diffFirst the point at from is also coded as a difference, so from must then be at least
  // 1. For x values 100 and 103, method 1 writes 100 and then 100 - 103 = -3, stored as FD FF.
  for (int i = from; i < to; ++i) {
    if (method == 1 && (i > from || diffFirst)) {
      // The difference may need 17 bits and is cut to 16. Decoding subtracts modulo 65536 as well,
      // so it comes back whole: 30000 to -30000 stores 60000, and 30000 - 60000 wraps to -30000.
      w.U16(static_cast<uint16_t>(xs[i - 1] - xs[i]));
      w.U16(static_cast<uint16_t>(ys[i - 1] - ys[i]));
    } else {
      w.U16(static_cast<uint16_t>(xs[i]));
      w.U16(static_cast<uint16_t>(ys[i]));
    }
  }
  return w.ok();
}

// How much larger the message's drawing was than the current page, taking the larger of the two
// axes so that the drawing fits both and keeps its proportions. A 480 x 480 drawing on a 240 x 320
// page gives 20000 and 15000, so 20000. The result 0 means no usable size.
int32_t RescaleFactor(const ZQV_PAGE_CFG* cfg, const ZQV_CODING_SUMMARY* s) {
  if (cfg == nullptr || s == nullptr || cfg->m_nWidth <= 0 || cfg->m_nHeight <= 0) return 0;
  const int32_t fx = kRescaleUnit * static_cast<int32_t>(s->m_nDrawingWidth) / cfg->m_nWidth;
  const int32_t fy = kRescaleUnit * static_cast<int32_t>(s->m_nDrawingHeight) / cfg->m_nHeight;
  return fx > fy ? fx : fy;
}

// f must not be 0; both callers turn that away first. The product of a 16-bit value and 10000 fits
// 32 bits. Division cuts towards zero: 101 at factor 20000 becomes 50.
int16_t Rescale(int16_t v, int32_t f) {
  return static_cast<int16_t>(static_cast<int32_t>(v) * kRescaleUnit / f);
}

// Reads a rectangle in the order left, right, top, bottom, or just left and top when full is
// false, then scales it to the current page. The order has to match the encoders of texts, stamps
// and diagrams.
bool DecodeRect(ZQV_CONTEXT* ctx, ZQV_OBJECT* obj, bool full) {
  Cursor r(&ctx->m_TPageData.m_TCoding);
  ZQV_RECT& rect = obj->m_TRect;
  rect.nLeft = static_cast<int16_t>(r.R16());
  if (full) rect.nRight = static_cast<int16_t>(r.R16());
  rect.nTop = static_cast<int16_t>(r.R16());
  if (full) rect.nBottom = static_cast<int16_t>(r.R16());
  // A payload with just a corner gives an empty rectangle at that corner. Text decoding widens it
  // later; a stamp keeps it.
  if (!full) {
    rect.nRight = rect.nLeft;
    rect.nBottom = rect.nTop;
  }
  // Committed before scaling, so that the rest of a text's payload can be read by a new cursor
  // that starts behind the corner.
  if (!r.Commit()) return false;
  return QorZQV_DataCoding_Rect_DeNormalization_2Byte(&rect, ctx->m_TPageData.m_TCoding.m_pSummary,
                                                      &ctx->m_TPageCfg) != 0;
}

}  // namespace

extern "C" {

// Byte blocks

uint32_t qorZQV_MemBlock_WriteChar(uint8_t* buffer, uint32_t pos, uint32_t limit, uint8_t value) {
  // The block functions return the position after the value, or limit when they refuse. A caller
  // cannot tell a refusal from a value that ends exactly at limit, so it has to check the room
  // itself if that matters.
  if (buffer == nullptr || pos >= limit) return limit;
  buffer[pos] = value;
  return pos + 1;
}

uint32_t qorZQV_MemBlock_WriteShort(uint8_t* buffer, uint32_t pos, uint32_t limit, uint16_t value) {
  // pos >= limit is tested first, so the unsigned subtraction cannot wrap. Comparing the remaining
  // room also avoids an overflow of pos + 2.
  if (buffer == nullptr || pos >= limit || limit - pos < 2) return limit;
  buffer[pos] = static_cast<uint8_t>(value);
  buffer[pos + 1] = static_cast<uint8_t>(value >> 8);
  return pos + 2;
}

uint32_t qorZQV_MemBlock_WriteInt(uint8_t* buffer, uint32_t pos, uint32_t limit, uint32_t value) {
  if (buffer == nullptr || pos >= limit || limit - pos < 4) return limit;
  // Low byte first whatever the processor's own order: 0x01020304 is stored as 04 03 02 01.
  for (int k = 0; k < 4; ++k) buffer[pos + k] = static_cast<uint8_t>(value >> (8 * k));
  return pos + 4;
}

uint32_t qorZQV_MemBlock_ReadChar(const uint8_t* buffer, uint32_t pos, uint32_t limit,
                                  uint8_t* value) {
  // On refusal the target keeps its old content, which is why Cursor sets its variable to 0 before
  // reading.
  if (buffer == nullptr || value == nullptr || pos >= limit) return limit;
  *value = buffer[pos];
  return pos + 1;
}

uint32_t qorZQV_MemBlock_ReadShort(const uint8_t* buffer, uint32_t pos, uint32_t limit,
                                   uint16_t* value) {
  if (buffer == nullptr || value == nullptr || pos >= limit || limit - pos < 2) return limit;
  *value = static_cast<uint16_t>(buffer[pos] | buffer[pos + 1] << 8);
  return pos + 2;
}

uint32_t qorZQV_MemBlock_ReadInt(const uint8_t* buffer, uint32_t pos, uint32_t limit,
                                 uint32_t* value) {
  if (buffer == nullptr || value == nullptr || pos >= limit || limit - pos < 4) return limit;
  uint32_t v = 0;
  // The cast comes before the shift, because a byte would otherwise be promoted to signed int and
  // the shift by 24 could reach the sign bit.
  for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(buffer[pos + k]) << (8 * k);
  *value = v;
  return pos + 4;
}

// The block forms refuse a block that would end beyond limit, not only a start at or past it.
uint32_t qorZQV_MemBlock_WriteBlock(uint8_t* buffer, uint32_t pos, uint32_t limit, const void* data,
                                    uint32_t length) {
  // A null data pointer is accepted for an empty block. A refused block copies nothing, not even
  // the part that would fit.
  if (buffer == nullptr || (data == nullptr && length > 0) || pos >= limit || limit - pos < length)
    return limit;
  QorPF_MemCopy(buffer + pos, data, length);
  return pos + length;
}

uint32_t qorZQV_MemBlock_ReadBlock(const uint8_t* buffer, uint32_t pos, uint32_t limit, void* data,
                                   uint32_t length) {
  // The same bounds as for writing; on refusal the caller's memory is left as it was.
  if (buffer == nullptr || (data == nullptr && length > 0) || pos >= limit || limit - pos < length)
    return limit;
  QorPF_MemCopy(data, buffer + pos, length);
  return pos + length;
}

// Coding data

int qorZQV_ZQVData_Reset_CodingData(ZQV_CODING_DATA* coding) {
  // Clears the whole structure, the pointers m_pSummary and m_pHuffman included. What they point
  // at is not freed here, and both have to be set again before the next coding pass.
  if (coding == nullptr) return 0;
  coding->m_pUnused = nullptr;
  QorPF_MemSet(coding, 0, sizeof(ZQV_CODING_DATA));
  return 1;
}

// Prepares a pass over the whole list: empty buffer, position and counters at 0. The compression
// method and the drawing size in the summary stay, as does m_nTotalCodeBits, which the callers set
// after the pass.
int qorZQV_DataConverting_Encoding_Initilize(ZQV_CODING_DATA* coding, ZQV_CODING_SUMMARY* summary) {
  if (coding == nullptr || summary == nullptr) return 0;
  QorPF_MemSet(coding->m_pCode, 0, sizeof coding->m_pCode);
  coding->m_nCodePosition = 0;
  coding->m_nPenCount = coding->m_nTextCount = coding->m_nStampCount = coding->m_nDiagramCount = 0;
  summary->m_nObjectNum = 0;
  return 1;
}

// Writes a 16-bit mask and then only the properties that differ from ref, or the full set when ref
// is null. An object that differs in colour alone takes five bytes: the mask, red, green and blue.
// The order of the tests is the stored order, and the decoder reads in the same one.
int qorZQV_DataConverting_Encoding_Object_BasicProperty(ZQV_CODING_DATA* coding,
                                                        const ZQV_OBJECT* obj,
                                                        const ZQV_OBJECT* ref) {
  if (coding == nullptr || obj == nullptr) return 0;
  Cursor w(coding);
  // The mask stands in front of the values but is known only after the last comparison, so its
  // place is kept free and filled at the end.
  w.Placeholder16();
  uint16_t mask = 0;
  auto differs = [&](auto mine, auto theirs) { return ref == nullptr || mine != theirs; };
  // One byte is stored for the type, so only the low eight bits are compared.
  if (differs(obj->m_eType & 0xFF, ref ? ref->m_eType & 0xFF : 0)) {
    mask |= ZQV_PROP_TYPE;
    w.U8(static_cast<uint8_t>(obj->m_eType));
  }
  if (differs(obj->m_cStyle, ref ? ref->m_cStyle : 0)) {
    mask |= ZQV_PROP_STYLE;
    w.U8(obj->m_cStyle);
  }
  if (differs(obj->m_cSize, ref ? ref->m_cSize : 0)) {
    mask |= ZQV_PROP_SIZE;
    w.U8(static_cast<uint8_t>(obj->m_cSize));
  }
  // The three channels share one mask bit: a change in one of them writes them all.
  if (ref == nullptr || obj->m_nColorR != ref->m_nColorR || obj->m_nColorG != ref->m_nColorG ||
      obj->m_nColorB != ref->m_nColorB) {
    mask |= ZQV_PROP_COLOR;
    w.U8(obj->m_nColorR);
    w.U8(obj->m_nColorG);
    w.U8(obj->m_nColorB);
  }
  if (differs(obj->m_cAniParam, ref ? ref->m_cAniParam : 0)) {
    mask |= ZQV_PROP_ANI_PARAM;
    w.U8(obj->m_cAniParam);
  }
  if (differs(obj->m_cAniRepeat, ref ? ref->m_cAniRepeat : 0)) {
    mask |= ZQV_PROP_ANI_REPEAT;
    w.U8(obj->m_cAniRepeat);
  }
  if (differs(obj->m_cAniDurationInSteps, ref ? ref->m_cAniDurationInSteps : 0)) {
    mask |= ZQV_PROP_ANI_STEPS;
    w.U8(obj->m_cAniDurationInSteps);
  }
  // The duration takes two bytes where the other single properties take one; the decoder reads it
  // with R16 to stay in step.
  if (differs(obj->m_nAniDuration, ref ? ref->m_nAniDuration : 0)) {
    mask |= ZQV_PROP_ANI_DURATION;
    w.U16(obj->m_nAniDuration);
  }
  if (differs(obj->m_cAniEffect, ref ? ref->m_cAniEffect : 0)) {
    mask |= ZQV_PROP_ANI_EFFECT;
    w.U8(obj->m_cAniEffect);
  }
  if (differs(obj->m_cAdditionalID, ref ? ref->m_cAdditionalID : 0)) {
    mask |= ZQV_PROP_ADDITIONAL_ID;
    w.U8(obj->m_cAdditionalID);
  }
  if (differs(obj->m_cPage, ref ? ref->m_cPage : 0)) {
    mask |= ZQV_PROP_PAGE;
    w.U8(obj->m_cPage);
  }
  w.Patch16(mask);
  return w.Commit() ? 1 : 0;
}

// Writes the number of points in 16 bits and then the points. The arrays are passed apart from the
// object, whose own parameter is not used.
int qorZQV_DataConverting_Encoding_Object_Pen_Point_Byte_Per_Point(ZQV_CODING_DATA* coding,
                                                                   const ZQV_OBJECT*,
                                                                   const int16_t* xs,
                                                                   const int16_t* ys, int count) {
  if (coding == nullptr || coding->m_pSummary == nullptr || xs == nullptr || ys == nullptr ||
      count < 0 || count > 0xFFFF)
    return 0;
  const uint8_t method = coding->m_pSummary->m_cCompressMethod;
  // Methods 0 (absolute points) and 1 (differences) are known. Another value is refused before a
  // byte is written.
  if (method > 1) return 0;
  Cursor w(coding);
  w.U16(static_cast<uint16_t>(count));
  // The result can be dropped, because a failed write stays recorded in the cursor and Commit
  // reports it.
  WritePoints(w, method, xs, ys, 0, count, false);
  return w.Commit() ? 1 : 0;
}

int qorZQV_DataConverting_Encoding_Object_Pen_Point(ZQV_CODING_DATA* coding, const ZQV_OBJECT* obj,
                                                    const ZQV_PAGE_CFG*) {
  if (obj == nullptr) return 0;
  return qorZQV_DataConverting_Encoding_Object_Pen_Point_Byte_Per_Point(
      coding, obj, obj->m_TPoint.m_pX, obj->m_TPoint.m_pY, obj->m_TPoint.m_nPointNum);
}

// Writes the top left corner, then the text and the font name, each as a length and its 16-bit
// units. The right and bottom edges are not stored: the decoder finds them by measuring the text.
int qorZQV_DataConverting_Encoding_Object_Text(ZQV_CODING_DATA* coding, const ZQV_OBJECT* obj,
                                               const ZQV_PAGE_CFG*) {
  if (coding == nullptr || obj == nullptr) return 0;
  const ZQV_TEXT& t = obj->m_TText;
  // A missing array is accepted when its length is 0; only the zero length is then written.
  if ((t.m_nTextLength > 0 && t.m_pText == nullptr) ||
      (t.m_nFontFaceLength > 0 && t.m_pFontFace == nullptr))
    return 0;
  Cursor w(coding);
  w.U16(static_cast<uint16_t>(obj->m_TRect.nLeft));
  w.U16(static_cast<uint16_t>(obj->m_TRect.nTop));
  w.U16(t.m_nTextLength);
  // The length counts 16-bit units, not bytes. The loop ends at the first unit that does not fit
  // instead of running through the rest.
  for (int i = 0; i < t.m_nTextLength && w.ok(); ++i) w.U16(t.m_pText[i]);
  w.U16(t.m_nFontFaceLength);
  for (int i = 0; i < t.m_nFontFaceLength && w.ok(); ++i) w.U16(t.m_pFontFace[i]);
  return w.Commit() ? 1 : 0;
}

// A stamp's payload is four bytes, left and top.
int qorZQV_DataConverting_Encoding_Object_Stamp(ZQV_CODING_DATA* coding, const ZQV_OBJECT* obj,
                                                const ZQV_PAGE_CFG*) {
  if (coding == nullptr || obj == nullptr) return 0;
  Cursor w(coding);
  w.U16(static_cast<uint16_t>(obj->m_TRect.nLeft));
  w.U16(static_cast<uint16_t>(obj->m_TRect.nTop));
  return w.Commit() ? 1 : 0;
}

int qorZQV_DataConverting_Encoding_Object_Diagram(ZQV_CODING_DATA* coding, const ZQV_OBJECT* obj,
                                                  const ZQV_PAGE_CFG*) {
  if (coding == nullptr || obj == nullptr) return 0;
  Cursor w(coding);
  // All four edges in the order left, right, top, bottom, which DecodeRect expects when full is
  // set.
  w.U16(static_cast<uint16_t>(obj->m_TRect.nLeft));
  w.U16(static_cast<uint16_t>(obj->m_TRect.nRight));
  w.U16(static_cast<uint16_t>(obj->m_TRect.nTop));
  w.U16(static_cast<uint16_t>(obj->m_TRect.nBottom));
  return w.Commit() ? 1 : 0;
}

int qorZQV_DataConverting_Encoding_Object_Image(ZQV_CODING_DATA*, const ZQV_OBJECT*) { return 1; }
int qorZQV_DataConverting_Decoding_Object_Image(ZQV_CODING_DATA*, ZQV_OBJECT*) { return 1; }

// Property block first, payload second, since the decoder needs the type to know which payload
// follows. If the payload fails, the property block stays committed, so the caller has to give up
// the pass and start again.
int qorZQV_DataConverting_Encoding_Object(ZQV_CONTEXT* ctx, const ZQV_OBJECT* obj,
                                          const ZQV_OBJECT* ref) {
  if (ctx == nullptr || obj == nullptr) return 0;
  if (!qorZQV_DataConverting_Encoding_Object_BasicProperty(&ctx->m_TPageData.m_TCoding, obj, ref))
    return 0;
  return CodeKind(ctx, obj) ? 1 : 0;
}

// Codes the page list as it would look after an edit, without changing it. Both null codes the
// list as it is; both set swaps one object for the other; replaced alone leaves that object out;
// replacement alone adds it at the end. It appends to the buffer and to m_nObjectNum, so the
// coding data must be initialised before.
int qorZQV_DataConverting_Encoding_Total_Object(ZQV_CONTEXT* ctx, const ZQV_OBJECT* replaced,
                                                const ZQV_OBJECT* replacement) {
  if (ctx == nullptr || ctx->m_TPageData.m_TCoding.m_pSummary == nullptr) return 0;
  ZQV_CODING_SUMMARY* s = ctx->m_TPageData.m_TCoding.m_pSummary;
  ZQV_DATA_LIST* list = qorZQV_PageList(ctx);
  const ZQV_OBJECT* prev = nullptr;
  for (ZQV_DATA_NODE* n = list != nullptr ? QorZQV_DataMM_DataList_GetHeadNode(list) : nullptr;
       n != nullptr; n = QorZQV_DataMM_DataList_GetNextNode(list, n)) {
    const ZQV_OBJECT* obj = QorZQV_DataMM_DataList_GetNodeData(n);
    if (obj == nullptr) return 0;
    // Each object is referenced to its list predecessor, whatever was written for it.
    const ZQV_OBJECT* written = obj;
    // A null replacement makes written null, and the object is skipped and not counted.
    if (replaced != nullptr && obj == replaced) written = replacement;
    if (written != nullptr) {
      if (!qorZQV_DataConverting_Encoding_Object(ctx, written, prev)) return 0;
      ++s->m_nObjectNum;
    }
    // With A, B, C in the list and B swapped for D, D is coded against A, and C is still coded
    // against B.
    prev = obj;
  }
  // The added object follows the last one in the list, or is written in full when the list is
  // empty.
  if (replacement != nullptr && replaced == nullptr) {
    if (!qorZQV_DataConverting_Encoding_Object(ctx, replacement, prev)) return 0;
    ++s->m_nObjectNum;
  }
  return 1;
}

int qorZQV_DataConverting_Encoding_All(ZQV_CONTEXT* ctx) {
  if (ctx == nullptr) return 0;
  if (!qorZQV_DataConverting_Encoding_Initilize(&ctx->m_TPageData.m_TCoding,
                                                ctx->m_TPageData.m_TCoding.m_pSummary))
    return 0;
  return qorZQV_DataConverting_Encoding_Total_Object(ctx, nullptr, nullptr);
}

// Codes the whole page list into the buffer and then compresses it if the summary asks for method
// 1. The sizes in the summary are in bits, and decoding later takes m_nCodeBitSize as the length
// of its input.
int qorZQV_ZQVData_Encoding_All(ZQV_CONTEXT* ctx) {
  if (ctx == nullptr) return 0;
  ZQV_CODING_DATA* c = &ctx->m_TPageData.m_TCoding;
  ZQV_CODING_SUMMARY* s = c->m_pSummary;
  if (s == nullptr || !qorZQV_DataConverting_Encoding_All(ctx)) return 0;
  if (s->m_cCompressMethod == 0) {
    // Without compression the raw and the coded size are the same, eight bits for each byte
    // written.
    s->m_nRawCodeBitSize = s->m_nCodeBitSize = c->m_nTotalCodeBits = c->m_nCodePosition * 8;
  } else if (s->m_cCompressMethod == 1) {
    // The coder adapts while it runs, so a whole message starts from a fresh model, as decoding
    // does.
    if (!qorZQV_AdaptiveHuffman_Initialize(c->m_pHuffman, kZqvHuffmanAlphabet,
                                           kZqvHuffmanAlphabet) ||
        !qorZQV_AdaptiveHuffman_Encoding(c, s, 0))
      return 0;
  } else {
    return 0;
  }
  s->m_nCodeBitSize = c->m_nTotalCodeBits;
  return 1;
}

// Codes a stroke while it is being drawn. The first call writes the point count and starts the
// points; later calls add just the newest point. With count 5, that is the point at index 4,
// written under method 1 as its difference from index 3.
int qorZQV_DataConverting_Encoding_Object_Pen_Point_OnMoving_Byte_Per_Point(
    ZQV_CODING_DATA* coding, const int16_t* xs, const int16_t* ys, int count, int, int first) {
  // At least one point is needed, because the newest is read at index count - 1.
  if (coding == nullptr || coding->m_pSummary == nullptr || xs == nullptr || ys == nullptr ||
      count < 1 || count > 0xFFFF)
    return 0;
  const uint8_t method = coding->m_pSummary->m_cCompressMethod;
  if (method > 1) return 0;
  Cursor w(coding);
  if (first == 1) {
    w.U16(static_cast<uint16_t>(count));
    if (method == 1)
      WritePoints(w, method, xs, ys, 0, count, false);
    else
      WritePoints(w, method, xs, ys, count - 1, count, false);
  } else {
    // A single point has no predecessor to subtract, so it is written as an absolute value even
    // under method 1.
    WritePoints(w, method, xs, ys, count - 1, count, count > 1);
  }
  return w.Commit() ? 1 : 0;
}

int qorZQV_DataConverting_Encoding_Object_Pen_Point_OnMoving(ZQV_CODING_DATA* coding,
                                                             const int16_t* xs, const int16_t* ys,
                                                             int count, int first,
                                                             const ZQV_PAGE_CFG*) {
  return qorZQV_DataConverting_Encoding_Object_Pen_Point_OnMoving_Byte_Per_Point(coding, xs, ys,
                                                                                 count, 1, first);
}

// Codes what an object in progress adds to the message, measured against the last object in the
// list. A kind other than pen is coded whole on each call. A pen writes its property block on the
// first call only, and its points come from xs and ys, not from the object.
int qorZQV_DataConverting_Encoding_Total_ObjectMoving(ZQV_CONTEXT* ctx, const ZQV_OBJECT* obj,
                                                      const int16_t* xs, const int16_t* ys,
                                                      int count, int first) {
  if (ctx == nullptr || obj == nullptr) return 0;
  ZQV_CODING_DATA* c = &ctx->m_TPageData.m_TCoding;
  const ZQV_OBJECT* ref = LastObject(ctx);
  if (obj->m_eType != ZQV_OBJECT_PEN) return qorZQV_DataConverting_Encoding_Object(ctx, obj, ref);
  if (first == 1 && !qorZQV_DataConverting_Encoding_Object_BasicProperty(c, obj, ref)) return 0;
  return qorZQV_DataConverting_Encoding_Object_Pen_Point_OnMoving(c, xs, ys, count, first,
                                                                  &ctx->m_TPageCfg);
}

// Running estimate of the message size while an object is drawn. The call codes just the new part
// and adds its bits to the totals kept from earlier calls, so the same point passed twice is
// counted twice. The code buffer is overwritten and no longer holds the message.
int qorZQV_DataConverting_GetTempCodingBitSize(ZQV_CONTEXT* ctx, const ZQV_OBJECT* obj,
                                               const int16_t* xs, const int16_t* ys, int count,
                                               int first, uint32_t* bits) {
  if (ctx == nullptr || bits == nullptr) return 0;
  ZQV_CODING_DATA* c = &ctx->m_TPageData.m_TCoding;
  ZQV_CODING_SUMMARY* s = c->m_pSummary;
  if (s == nullptr) return 0;
  // Starting again at 0 makes m_nCodePosition the size of this addition alone.
  QorPF_MemSet(c->m_pCode, 0, sizeof c->m_pCode);
  c->m_nCodePosition = 0;
  if (!qorZQV_DataConverting_Encoding_Total_ObjectMoving(ctx, obj, xs, ys, count, first)) return 0;
  if (s->m_cCompressMethod == 0) {
    c->m_nTotalCodeBits += c->m_nCodePosition * 8;
    s->m_nRawCodeBitSize += c->m_nCodePosition * 8;
  } else if (s->m_cCompressMethod == 1) {
    // The coder is not initialised here, so its model carries on from the calls before; the 1 sets
    // this use apart from the whole-message passes, which give 0.
    if (!qorZQV_AdaptiveHuffman_Encoding(c, s, 1)) return 0;
  } else {
    return 0;
  }
  // On an empty page the first call reports 16 bits more. They are added to the answer alone and
  // not to m_nTotalCodeBits, so later calls do not include them.
  const bool empty =
      QorZQV_DataMM_DataList_IsEmpty(qorZQV_PageList(ctx)) != 0 || qorZQV_PageList(ctx) == nullptr;
  *bits = c->m_nTotalCodeBits + (empty && first == 1 ? 16 : 0);
  return 1;
}

// The size the message would have after an edit, found by coding and compressing the whole list
// again. Buffer, object count and bit totals then describe the edited list, so the message must be
// encoded anew before it is saved.
int qorZQV_DataConverting_GetUpdateCodingBitSize(ZQV_CONTEXT* ctx, const ZQV_OBJECT* replaced,
                                                 const ZQV_OBJECT* replacement, uint32_t* bits) {
  if (ctx == nullptr || bits == nullptr) return 0;
  ZQV_CODING_DATA* c = &ctx->m_TPageData.m_TCoding;
  ZQV_CODING_SUMMARY* s = c->m_pSummary;
  if (!qorZQV_DataConverting_Encoding_Initilize(c, s) ||
      !qorZQV_DataConverting_Encoding_Total_Object(ctx, replaced, replacement))
    return 0;
  if (s->m_cCompressMethod == 0) {
    // Assigned and not added, as the buffer holds the whole message here, unlike in the running
    // estimate.
    c->m_nTotalCodeBits = s->m_nRawCodeBitSize = c->m_nCodePosition * 8;
  } else if (s->m_cCompressMethod == 1) {
    if (!qorZQV_AdaptiveHuffman_Initialize(c->m_pHuffman, kZqvHuffmanAlphabet,
                                           kZqvHuffmanAlphabet) ||
        !qorZQV_AdaptiveHuffman_Encoding(c, s, 0))
      return 0;
  } else {
    return 0;
  }
  *bits = c->m_nTotalCodeBits;
  return 1;
}

// Decoding

int qorZQV_DataConverting_Decoding_Object_BasicProperty(ZQV_CODING_DATA* coding, ZQV_OBJECT* obj,
                                                        const ZQV_OBJECT*) {
  // Properties without a mask bit are left untouched, so obj must come in with the values of its
  // predecessor. The reference parameter itself is not used.
  if (coding == nullptr || obj == nullptr) return 0;
  Cursor r(coding);
  // If the buffer ends here the mask reads as 0, no property is touched, and Commit reports the
  // failure.
  const uint16_t mask = r.R16();
  if (mask & ZQV_PROP_TYPE) obj->m_eType = r.R8();
  if (mask & ZQV_PROP_STYLE) obj->m_cStyle = r.R8();
  if (mask & ZQV_PROP_SIZE) obj->m_cSize = static_cast<int8_t>(r.R8());
  if (mask & ZQV_PROP_COLOR) {
    obj->m_nColorR = r.R8();
    obj->m_nColorG = r.R8();
    obj->m_nColorB = r.R8();
    // The 16-bit colour is not stored in the message, so it is worked out again whenever the three
    // channels change.
    obj->m_nColor565 = Rounded565(obj->m_nColorR, obj->m_nColorG, obj->m_nColorB);
  }
  if (mask & ZQV_PROP_ANI_PARAM) obj->m_cAniParam = r.R8();
  if (mask & ZQV_PROP_ANI_REPEAT) obj->m_cAniRepeat = r.R8();
  if (mask & ZQV_PROP_ANI_STEPS) obj->m_cAniDurationInSteps = r.R8();
  if (mask & ZQV_PROP_ANI_DURATION) obj->m_nAniDuration = r.R16();
  if (mask & ZQV_PROP_ANI_EFFECT) obj->m_cAniEffect = r.R8();
  if (mask & ZQV_PROP_ADDITIONAL_ID) obj->m_cAdditionalID = r.R8();
  if (mask & ZQV_PROP_PAGE) obj->m_cPage = r.R8();
  return r.Commit() ? 1 : 0;
}

// Reads the points into the scratch area, undoes the differences, scales to the current page and
// hands the result to the object. The scratch is shared by all strokes, so its content lasts only
// until the next one is decoded.
int qorZQV_DataConverting_Decoding_Object_Pen_Point(ZQV_CONTEXT* ctx, ZQV_OBJECT* obj) {
  if (ctx == nullptr || obj == nullptr) return 0;
  ZQV_CODING_DATA* c = &ctx->m_TPageData.m_TCoding;
  if (c->m_pSummary == nullptr) return 0;
  const uint8_t method = c->m_pSummary->m_cCompressMethod;
  if (method > 1) return 0;
  Cursor r(c);
  const uint16_t count = r.R16();
  // The count comes from the message and is bounded before use, since the scratch area has room
  // for kZqvMaxPenPoints values on each axis. A stroke without points is refused.
  if (!r.ok() || count < 1 || count > kZqvMaxPenPoints) return 0;
  auto* xs = reinterpret_cast<int16_t*>(c->m_pScratch);
  int16_t* ys = xs + kZqvMaxPenPoints;
  for (int i = 0; i < count && r.ok(); ++i) {
    // Each initialiser is complete before the next one starts, so x is read before y, as they were
    // written.
    const uint16_t x = r.R16(), y = r.R16();
    if (method == 1 && i > 0) {
      // Undoes previous minus current: after 100, a stored FFFD (-3) gives 100 + 3 = 103. Unsigned
      // arithmetic lets the sum wrap as it did when the difference was written.
      xs[i] = static_cast<int16_t>(static_cast<uint16_t>(xs[i - 1]) - x);
      ys[i] = static_cast<int16_t>(static_cast<uint16_t>(ys[i - 1]) - y);
    } else {
      xs[i] = static_cast<int16_t>(x);
      ys[i] = static_cast<int16_t>(y);
    }
  }
  if (!r.Commit()) return 0;
  // Scaling waits until every point is absolute again. Scaled differences would each lose their
  // fraction, and the error would grow along the stroke.
  if (!qorZQV_DataConverting_Pen_Point_DeNormalization_2Byte(&ctx->m_TPageCfg, c->m_pSummary, count,
                                                             xs, ys))
    return 0;
  // The file keeps no stroke rectangle: it follows from the points as when the stroke was drawn,
  // so a loaded stroke can be picked and redrawn by its region.
  return QorZQV_ObjectData_SetPoint(obj, xs, ys, nullptr, count, 0) &&
         qorZQV_UpdateStrokeObjectRect(obj);
}

// Reads the corner, the text and the font name, then finds the right and bottom edges, which the
// message does not store. app is passed on to the application's measuring function.
int qorZQV_DataConverting_Decoding_Object_Text(ZQV_CONTEXT* ctx, void* app, ZQV_OBJECT* obj) {
  if (ctx == nullptr || obj == nullptr) return 0;
  if (!DecodeRect(ctx, obj, false)) return 0;
  // This cursor starts behind the corner, because DecodeRect has committed its own part.
  Cursor r(&ctx->m_TPageData.m_TCoding);
  uint16_t* units[2] = {nullptr, nullptr};
  uint16_t lengths[2] = {0, 0};
  bool ok = true;
  for (int k = 0; k < 2 && ok; ++k) {
    lengths[k] = r.R16();
    // Reading is bounded by the code buffer, so the length cannot ask for more than it holds.
    if (!r.ok() || static_cast<uint32_t>(lengths[k]) * 2 > kZqvCodedDataLimit - r.pos()) {
      ok = false;
      break;
    }
    // One unit more than the length, for the closing zero set below. Two bytes a unit: a text of 2
    // units takes 6 bytes.
    units[k] =
        static_cast<uint16_t*>(QorPF_MemAllocRelease((static_cast<size_t>(lengths[k]) + 1) * 2));
    if (units[k] == nullptr) {
      ok = false;
      break;
    }
    for (int i = 0; i < lengths[k]; ++i) units[k][i] = r.R16();
    units[k][lengths[k]] = 0;
    ok = r.ok();
  }
  ok = ok && r.Commit() &&
       QorZQV_ObjectData_SetText(obj, units[0], lengths[0], units[1], lengths[1]);
  // The arrays are released whether or not decoding worked; from here on the text is read through
  // obj.
  QorPF_MemFreeRelease(units[0]);
  QorPF_MemFreeRelease(units[1]);
  if (!ok) return 0;
  ZQV_RECT& rect = obj->m_TRect;
  // A check needs no true size, so a fixed box is set and the application is not asked to measure.
  // The text has been read in full by then, so a damaged one still fails.
  if (ctx->m_bCheckOnly) {
    rect.nRight = static_cast<int16_t>(rect.nLeft + kCheckOnlyTextSize);
    rect.nBottom = static_cast<int16_t>(rect.nTop + kCheckOnlyTextSize);
    return 1;
  }
  if (QorZQV_AppCB_GetTextSize == nullptr) return 0;
  int width = 0, height = 0;
  const int rc = QorZQV_AppCB_GetTextSize(app, obj->m_TText.m_pText, obj->m_TText.m_nTextLength,
                                          obj->m_TText.m_pFontFace, obj->m_TText.m_nFontFaceLength,
                                          obj->m_cSize, &width, &height);
  // A result other than 0 from the application becomes the context's error code, which lets the
  // caller see why the message could not be loaded.
  if (rc != 0) {
    qorZQV_ForceErrorCode(ctx, static_cast<uint32_t>(rc));
    return 0;
  }
  // The measured size is in units of the current page and is added to a corner already scaled, so
  // it is not scaled itself.
  rect.nRight = static_cast<int16_t>(rect.nLeft + width);
  rect.nBottom = static_cast<int16_t>(rect.nTop + height);
  return 1;
}

// Right and bottom come out equal to left and top, as a stamp stores just its corner.
int qorZQV_DataConverting_Decoding_Object_Stamp(ZQV_CONTEXT* ctx, ZQV_OBJECT* obj) {
  if (ctx == nullptr || obj == nullptr) return 0;
  return DecodeRect(ctx, obj, false) ? 1 : 0;
}

int qorZQV_DataConverting_Decoding_Object_Diagram(ZQV_CONTEXT* ctx, ZQV_OBJECT* obj) {
  if (ctx == nullptr || obj == nullptr) return 0;
  return DecodeRect(ctx, obj, true) ? 1 : 0;
}

int qorZQV_DataConverting_Decoding_Object(ZQV_CONTEXT* ctx, void* app, ZQV_OBJECT* obj,
                                          const ZQV_OBJECT* ref) {
  if (ctx == nullptr || obj == nullptr) return 0;
  if (!qorZQV_DataConverting_Decoding_Object_BasicProperty(&ctx->m_TPageData.m_TCoding, obj, ref))
    return 0;
  // The type may come from the predecessor when its mask bit is not set, so the switch looks at
  // the object after its properties are read, not at the mask.
  switch (obj->m_eType) {
    case ZQV_OBJECT_PEN:
      return qorZQV_DataConverting_Decoding_Object_Pen_Point(ctx, obj);
    case ZQV_OBJECT_TEXT:
      return qorZQV_DataConverting_Decoding_Object_Text(ctx, app, obj);
    case ZQV_OBJECT_STAMP:
      return qorZQV_DataConverting_Decoding_Object_Stamp(ctx, obj);
    case ZQV_OBJECT_DIAGRAM:
      return qorZQV_DataConverting_Decoding_Object_Diagram(ctx, obj);
    default:
      return 0;
  }
}

// Decodes as many objects as the summary states and appends them to the page list. If one fails,
// those before it stay in the list and m_nDecodedObjectNum says how many there are.
int qorZQV_DataConverting_Decoding_All(ZQV_CONTEXT* ctx, void* app) {
  if (ctx == nullptr || ctx->m_TPageData.m_pDataMM == nullptr) return 0;
  ZQV_CODING_DATA* c = &ctx->m_TPageData.m_TCoding;
  ZQV_DATA_MM* mm = ctx->m_TPageData.m_pDataMM;
  c->m_nDecodedObjectNum = 0;
  // A message of only a background or audio codes no objects and decodes to an empty list.
  if (c->m_pSummary == nullptr) return 0;
  const ZQV_OBJECT* ref = LastObject(ctx);
  for (uint32_t i = 0; i < c->m_pSummary->m_nObjectNum; ++i) {
    // The new object is made from its predecessor, because the property block holds only what
    // changed.
    ZQV_OBJECT* obj = QorZQV_ObjectData_Alloc(ref);
    if (obj == nullptr) return 0;
    ZQV_DATA_NODE* node = nullptr;
    if (!qorZQV_DataConverting_Decoding_Object(ctx, app, obj, ref) ||
        (node = QorZQV_DataMM_DataList_CreateNode()) == nullptr) {
      // The object is not in the list yet and belongs to this function, so it is freed here. Once
      // its node has been added, the list holds it.
      QorZQV_ObjectData_Free(obj);
      return 0;
    }
    // Loaded objects carry no undo history.
    node->m_pData = obj;
    QorZQV_DataMM_DataList_AddTailNode(mm->m_pList, node);
    // m_nCount is kept beside the list and has to go up with every node added.
    ++mm->m_nCount;
    ++c->m_nDecodedObjectNum;
    // The next object is coded against this one, so the order of decoding must be the order of
    // encoding.
    ref = obj;
  }
  return 1;
}

// The reverse of qorZQV_ZQVData_Encoding_All: the code buffer and the summary must be filled
// before the call. Method 1 unpacks first; under method 0 the buffer already holds the plain
// object codes.
int qorZQV_ZQVData_Decoding_All(ZQV_CONTEXT* ctx, void* app) {
  if (ctx == nullptr) return 0;
  ZQV_CODING_DATA* c = &ctx->m_TPageData.m_TCoding;
  ZQV_CODING_SUMMARY* s = c->m_pSummary;
  if (s == nullptr) return 0;
  // The size from the summary has to be in place before the Huffman decoder runs on this coding
  // data.
  c->m_nTotalCodeBits = s->m_nCodeBitSize;
  if (s->m_cCompressMethod == 1) {
    if (!qorZQV_AdaptiveHuffman_Initialize(c->m_pHuffman, kZqvHuffmanAlphabet,
                                           kZqvHuffmanAlphabet) ||
        !qorZQV_AdaptiveHuffman_Decoding(c, s))
      return 0;
  } else if (s->m_cCompressMethod != 0) {
    return 0;
  }
  // The objects are read from the start of the buffer, wherever an earlier pass left the position.
  c->m_nCodePosition = 0;
  return qorZQV_DataConverting_Decoding_All(ctx, app);
}

// Rescaling

int qorZQV_DataConverting_Pen_Point_DeNormalization_2Byte(const ZQV_PAGE_CFG* cfg,
                                                          const ZQV_CODING_SUMMARY* summary,
                                                          int count, int16_t* xs, int16_t* ys) {
  // Scales the points in place. When either size is missing the factor is 0, and the points are
  // left as they were.
  const int32_t f = RescaleFactor(cfg, summary);
  if (f == 0 || xs == nullptr || ys == nullptr || count < 0) return 0;
  for (int i = 0; i < count; ++i) {
    xs[i] = Rescale(xs[i], f);
    ys[i] = Rescale(ys[i], f);
  }
  return 1;
}

int QorZQV_DataCoding_Rect_DeNormalization_2Byte(ZQV_RECT* rect, const ZQV_CODING_SUMMARY* summary,
                                                 const ZQV_PAGE_CFG* cfg) {
  // Each edge is scaled and cut by itself: left 101 and right 111 at factor 20000 become 50 and
  // 55. An empty rectangle stays empty, which text and stamp decoding rely on.
  const int32_t f = RescaleFactor(cfg, summary);
  if (f == 0 || rect == nullptr) return 0;
  rect->nLeft = Rescale(rect->nLeft, f);
  rect->nRight = Rescale(rect->nRight, f);
  rect->nTop = Rescale(rect->nTop, f);
  rect->nBottom = Rescale(rect->nBottom, f);
  return 1;
}

// List totals

int QorZQV_DataCoding_GetTotalNodePointNum(ZQV_DATA_LIST* list) {
  // Follows the node links directly. A null or empty list gives 0, and nodes without an object are
  // passed over.
  int sum = 0;
  for (ZQV_DATA_NODE* n = list != nullptr ? list->m_pHead : nullptr; n != nullptr; n = n->m_pNext)
    if (n->m_pData != nullptr) sum += n->m_pData->m_TPoint.m_nPointNum;
  return sum;
}

int QorZQV_DataCoding_GetTotalNodeSimplePointNum(ZQV_DATA_LIST* list) {
  // The same walk over m_nSimpleNum, the second point count that a stroke keeps next to
  // m_nPointNum.
  int sum = 0;
  for (ZQV_DATA_NODE* n = list != nullptr ? list->m_pHead : nullptr; n != nullptr; n = n->m_pNext)
    if (n->m_pData != nullptr) sum += n->m_pData->m_TPoint.m_nSimpleNum;
  return sum;
}

int QorZQV_DataCoding_GetTotalOriginDataByteSize(ZQV_DATA_LIST* list) {
  // Adds up the bytes the objects report for their original data. The code buffer is not involved,
  // so no encoding has to come first.
  int sum = 0;
  for (ZQV_DATA_NODE* n = list != nullptr ? list->m_pHead : nullptr; n != nullptr; n = n->m_pNext)
    sum += qorZQV_GetObjectOriginalDataByteSize(n->m_pData);
  return sum;
}

}  // extern "C"
