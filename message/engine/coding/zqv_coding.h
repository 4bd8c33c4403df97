// Coding data of a page: the code buffer, its scratch copy, the coder state and the counters
// that the editor keeps for the coding budget.
#pragma once

#include <cstdint>

#include "zqv_huffman.h"
#include "zqv_object.h"
#include "zqv_simplify.h"

extern "C" {

// Sizes both arrays inside ZQV_CODING_DATA, so one instance takes more than 72,000 bytes, which is
// a lot for a stack frame. kZqvCodedDataLimit is derived from it and follows any change.
constexpr uint32_t kZqvCodeBufferSize = 36000;
// Counted in bytes, while the code totals and size estimates are in bits: 9000 bytes are 72,000
// bits. Convert before comparing the two.
constexpr uint32_t kZqvCompressedBudget = 9000;  // coding byte budget with compression
constexpr uint32_t kZqvHuffmanAlphabet = 256;

// Coding summary of the message header.
struct ZQV_CODING_SUMMARY {
  // With natural alignment, padding follows this byte and the struct takes 20 bytes although its
  // fields add up to 15. Copying the raw struct is therefore not the same as writing its fields
  // one after another.
  uint8_t m_cCompressMethod;  // 1 adaptive Huffman, 0 none
  // Needs 32 bits: a full code buffer of 36,000 bytes is 288,000 bits, far above the 65,535 a
  // uint16_t can hold.
  uint32_t m_nRawCodeBitSize;
  uint32_t m_nCodeBitSize;
  uint16_t m_nObjectNum;
  uint16_t m_nDrawingWidth;
  uint16_t m_nDrawingHeight;
};

// No field has an initializer, so a plainly allocated instance holds indeterminate pointers and
// counters until they are set. Copying the struct duplicates both buffers but shares whatever the
// pointers refer to.
struct ZQV_CODING_DATA {
  ZQV_CODING_SUMMARY* m_pSummary;
  ZQV_SIMPLIFICATION_INFO m_TSimplification;
  // Same size as m_pCode, so a full code buffer fits here without a separate length check.
  uint8_t m_pScratch[kZqvCodeBufferSize];
  uint8_t m_pCode[kZqvCodeBufferSize];
  uint16_t m_nDecodedObjectNum;
  uint32_t m_nTotalCodeBits;
  uint32_t m_nCodePosition;
  uint32_t m_nCodingByteBudget;
  // Signed, unlike the counters around it, so it can go below zero. Comparing it with a uint32_t
  // converts it first, and -1 would then count as 4,294,967,295.
  int32_t m_nFreeSpace;
  uint32_t m_nPenCount;
  uint32_t m_nTextCount;
  uint32_t m_nStampCount;
  uint32_t m_nDiagramCount;
  int32_t m_nTempFileKey;
  // Must be null or a releasable pointer by the time the coding data is released, since an
  // indeterminate value would be released too.
  void* m_pUnused;  // never set by this library; released with the coding data
  ZQV_ADAPTIVE_HUFFMAN* m_pHuffman;
};

// The last byte a coded value may occupy lies before this position.
constexpr uint32_t kZqvCodedDataLimit = kZqvCodeBufferSize - 1;
// Equals the code buffer size divided by 4, the bytes of one int16_t x and y pair. 9000 such pairs
// would fill all 36,000 bytes, so this count alone does not prove that a stroke fits.
constexpr uint32_t kZqvMaxPenPoints = 9000;

// Change-mask bits of the property block.
enum : uint16_t {
  // Each property has its own bit, so changes combine with OR: type and color together give 0x001
  // | 0x008 = 0x009.
  ZQV_PROP_TYPE = 0x001,
  ZQV_PROP_STYLE = 0x002,
  ZQV_PROP_SIZE = 0x004,
  ZQV_PROP_COLOR = 0x008,
  ZQV_PROP_ANI_PARAM = 0x010,
  ZQV_PROP_ANI_REPEAT = 0x020,
  ZQV_PROP_ANI_STEPS = 0x040,
  ZQV_PROP_ANI_DURATION = 0x080,
  // From here on the flags lie above the low byte. A mask kept in a uint8_t would lose effect,
  // additional id and page.
  ZQV_PROP_ANI_EFFECT = 0x100,
  ZQV_PROP_ADDITIONAL_ID = 0x200,
  ZQV_PROP_PAGE = 0x400,
  // The OR of the eleven flags above. A new flag, with 0x800 the next free bit, must be added here
  // too, giving 0xFFF.
  ZQV_PROP_ALL = 0x7FF,
};

// Only pointers to these types are used here, so forward declarations are enough. Code that reads
// their members needs the full definitions.
struct ZQV_CONTEXT;
struct ZQV_PAGE_CFG;
struct ZQV_DATA_LIST;

// C linkage leaves parameter types out of the symbol, so a caller built with an old parameter list
// still links. Change the declaration, definition and callers together.
int qorZQV_ZQVData_Reset_CodingData(ZQV_CODING_DATA* coding);

// Whole message: code (and compress) the object list, or decompress and decode it.
int qorZQV_ZQVData_Encoding_All(ZQV_CONTEXT* ctx);
int qorZQV_ZQVData_Decoding_All(ZQV_CONTEXT* ctx, void* app);

// Coding
int qorZQV_DataConverting_Encoding_All(ZQV_CONTEXT* ctx);
int qorZQV_DataConverting_Encoding_Initilize(ZQV_CODING_DATA* coding, ZQV_CODING_SUMMARY* summary);
// replaced / replacement: either may be null (see the walk in zqv_coding.cpp).
int qorZQV_DataConverting_Encoding_Total_Object(ZQV_CONTEXT* ctx, const ZQV_OBJECT* replaced,
                                                const ZQV_OBJECT* replacement);
int qorZQV_DataConverting_Encoding_Object(ZQV_CONTEXT* ctx, const ZQV_OBJECT* obj,
                                          const ZQV_OBJECT* ref);
// The change mask is relative to ref, so the decoder needs a ref with the same property values, or
// the properties left out of the code come back different.
int qorZQV_DataConverting_Encoding_Object_BasicProperty(ZQV_CODING_DATA* coding,
                                                        const ZQV_OBJECT* obj,
                                                        const ZQV_OBJECT* ref);
int qorZQV_DataConverting_Encoding_Object_Pen_Point(ZQV_CODING_DATA* coding, const ZQV_OBJECT* obj,
                                                    const ZQV_PAGE_CFG* cfg);
// xs and ys are parallel arrays: point i is xs[i], ys[i], and each must hold at least count
// elements.
int qorZQV_DataConverting_Encoding_Object_Pen_Point_Byte_Per_Point(ZQV_CODING_DATA* coding,
                                                                   const ZQV_OBJECT* obj,
                                                                   const int16_t* xs,
                                                                   const int16_t* ys, int count);
int qorZQV_DataConverting_Encoding_Object_Text(ZQV_CODING_DATA* coding, const ZQV_OBJECT* obj,
                                               const ZQV_PAGE_CFG* cfg);
int qorZQV_DataConverting_Encoding_Object_Stamp(ZQV_CODING_DATA* coding, const ZQV_OBJECT* obj,
                                                const ZQV_PAGE_CFG* cfg);
int qorZQV_DataConverting_Encoding_Object_Diagram(ZQV_CODING_DATA* coding, const ZQV_OBJECT* obj,
                                                  const ZQV_PAGE_CFG* cfg);
int qorZQV_DataConverting_Encoding_Object_Image(ZQV_CODING_DATA* coding, const ZQV_OBJECT* obj);
int qorZQV_DataConverting_Encoding_Total_ObjectMoving(ZQV_CONTEXT* ctx, const ZQV_OBJECT* obj,
                                                      const int16_t* xs, const int16_t* ys,
                                                      int count, int first);
int qorZQV_DataConverting_Encoding_Object_Pen_Point_OnMoving(ZQV_CODING_DATA* coding,
                                                             const int16_t* xs, const int16_t* ys,
                                                             int count, int first,
                                                             const ZQV_PAGE_CFG* cfg);
int qorZQV_DataConverting_Encoding_Object_Pen_Point_OnMoving_Byte_Per_Point(
    ZQV_CODING_DATA* coding, const int16_t* xs, const int16_t* ys, int count, int newPoints,
    int first);
// Size estimates of the editor, in bits.
int qorZQV_DataConverting_GetTempCodingBitSize(ZQV_CONTEXT* ctx, const ZQV_OBJECT* obj,
                                               const int16_t* xs, const int16_t* ys, int count,
                                               int first, uint32_t* bits);
// The estimate comes back through bits, separately from the int result. To compare it with a byte
// budget, round up with (bits + 7) / 8: 9 bits take 2 bytes.
int qorZQV_DataConverting_GetUpdateCodingBitSize(ZQV_CONTEXT* ctx, const ZQV_OBJECT* replaced,
                                                 const ZQV_OBJECT* replacement, uint32_t* bits);

// Decoding
int qorZQV_DataConverting_Decoding_All(ZQV_CONTEXT* ctx, void* app);
// app is handed down from the whole-message call. Among the decoders for the object kinds, only
// the text one takes it.
int qorZQV_DataConverting_Decoding_Object(ZQV_CONTEXT* ctx, void* app, ZQV_OBJECT* obj,
                                          const ZQV_OBJECT* ref);
int qorZQV_DataConverting_Decoding_Object_BasicProperty(ZQV_CODING_DATA* coding, ZQV_OBJECT* obj,
                                                        const ZQV_OBJECT* ref);
int qorZQV_DataConverting_Decoding_Object_Pen_Point(ZQV_CONTEXT* ctx, ZQV_OBJECT* obj);
int qorZQV_DataConverting_Decoding_Object_Text(ZQV_CONTEXT* ctx, void* app, ZQV_OBJECT* obj);
int qorZQV_DataConverting_Decoding_Object_Stamp(ZQV_CONTEXT* ctx, ZQV_OBJECT* obj);
int qorZQV_DataConverting_Decoding_Object_Diagram(ZQV_CONTEXT* ctx, ZQV_OBJECT* obj);
int qorZQV_DataConverting_Decoding_Object_Image(ZQV_CODING_DATA* coding, ZQV_OBJECT* obj);
// There is no separate output, so the converted coordinates replace the input in xs and ys. Run it
// once per decoded stroke, because a second pass would convert values that are already converted.
int qorZQV_DataConverting_Pen_Point_DeNormalization_2Byte(const ZQV_PAGE_CFG* cfg,
                                                          const ZQV_CODING_SUMMARY* summary,
                                                          int count, int16_t* xs, int16_t* ys);
int QorZQV_DataCoding_Rect_DeNormalization_2Byte(ZQV_RECT* rect, const ZQV_CODING_SUMMARY* summary,
                                                 const ZQV_PAGE_CFG* cfg);

// Byte blocks, little-endian: each returns the position after the value, or limit (touching
// nothing) when the value would not end before limit.
uint32_t qorZQV_MemBlock_WriteChar(uint8_t* buffer, uint32_t pos, uint32_t limit, uint8_t value);
// Low byte first: 0x1234 at pos 10 stores 0x34 at 10 and 0x12 at 11, then returns 12. With limit
// 12 it stores nothing and also returns 12, so a result equal to limit always means failure.
uint32_t qorZQV_MemBlock_WriteShort(uint8_t* buffer, uint32_t pos, uint32_t limit, uint16_t value);
uint32_t qorZQV_MemBlock_WriteInt(uint8_t* buffer, uint32_t pos, uint32_t limit, uint32_t value);
// On failure *value keeps its old content, so compare the result with limit before using it.
uint32_t qorZQV_MemBlock_ReadChar(const uint8_t* buffer, uint32_t pos, uint32_t limit,
                                  uint8_t* value);
// Signed values such as coordinates travel as their bit pattern: -1 is stored as 0xFFFF and must
// be cast back to int16_t after reading.
uint32_t qorZQV_MemBlock_ReadShort(const uint8_t* buffer, uint32_t pos, uint32_t limit,
                                   uint16_t* value);
uint32_t qorZQV_MemBlock_ReadInt(const uint8_t* buffer, uint32_t pos, uint32_t limit,
                                 uint32_t* value);
uint32_t qorZQV_MemBlock_WriteBlock(uint8_t* buffer, uint32_t pos, uint32_t limit, const void* data,
                                    uint32_t length);
// The caller supplies length, so a reader must already know it, for example from a count decoded
// earlier.
uint32_t qorZQV_MemBlock_ReadBlock(const uint8_t* buffer, uint32_t pos, uint32_t limit, void* data,
                                   uint32_t length);

// List totals (0 for an empty or absent list).
int QorZQV_DataCoding_GetTotalNodePointNum(ZQV_DATA_LIST* list);
// A total of 0 does not tell an empty list from an absent one, and a ratio of two totals needs a
// check for zero first.
int QorZQV_DataCoding_GetTotalNodeSimplePointNum(ZQV_DATA_LIST* list);
int QorZQV_DataCoding_GetTotalOriginDataByteSize(ZQV_DATA_LIST* list);

}  // extern "C"
