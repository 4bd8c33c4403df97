// Coding data of a page: the code buffer, its scratch copy, the coder state and the counters
// that the editor keeps for the coding budget.
#pragma once

#include <cstdint>

#include "message/zqv_huffman.h"
#include "message/zqv_simplify.h"

extern "C" {

constexpr uint32_t kZqvCodeBufferSize = 36000;
constexpr uint32_t kZqvCompressedBudget = 9000;  // coding byte budget with compression
constexpr uint32_t kZqvHuffmanAlphabet = 256;

// Coding summary of the message header.
struct ZQV_CODING_SUMMARY {
    uint8_t m_cCompressMethod;  // 1 adaptive Huffman, 0 none
    uint32_t m_nRawCodeBitSize;
    uint32_t m_nCodeBitSize;
    uint16_t m_nObjectNum;
    uint16_t m_nDrawingWidth;
    uint16_t m_nDrawingHeight;
};

struct ZQV_CODING_DATA {
    ZQV_CODING_SUMMARY* m_pSummary;
    ZQV_SIMPLIFICATION_INFO m_TSimplification;
    uint8_t m_pScratch[kZqvCodeBufferSize];
    uint8_t m_pCode[kZqvCodeBufferSize];
    uint16_t m_nDecodedObjectNum;
    uint32_t m_nTotalCodeBits;
    uint32_t m_nCodePosition;
    uint32_t m_nCodingByteBudget;
    int32_t m_nFreeSpace;
    uint32_t m_nPenCount;
    uint32_t m_nTextCount;
    uint32_t m_nStampCount;
    uint32_t m_nDiagramCount;
    int32_t m_nTempFileKey;
    void* m_pUnused;  // never set by this library; released with the coding data
    ZQV_ADAPTIVE_HUFFMAN* m_pHuffman;
};

int qorZQV_ZQVData_Reset_CodingData(ZQV_CODING_DATA* coding);

}  // extern "C"
