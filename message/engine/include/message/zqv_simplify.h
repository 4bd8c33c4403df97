// State of the stroke point simplifier, one per page's coding data.
#pragma once

#include <cstdint>

extern "C" {

constexpr int kZqvMaxStrokePoints = 9000;

struct ZQV_SIMPLIFICATION_INFO {
    int32_t m_nKeptNum;
    uint16_t m_pKeptX[kZqvMaxStrokePoints];
    uint16_t m_pKeptY[kZqvMaxStrokePoints];
    uint8_t m_pKeepFlag[kZqvMaxStrokePoints];
    uint8_t m_cCapacity;  // points examined at once
    float m_fTolerance;   // in normalised units
    uint16_t* m_pWindowX;  // capacity entries, owned
    uint16_t* m_pWindowY;
    uint16_t m_nWindowFill;
    uint16_t m_nSegmentStart;
    uint16_t m_nNextInput;
    uint16_t m_nKeptIndex;
};

int qorZQV_InitSimplificationInfo(ZQV_SIMPLIFICATION_INFO* state);
int qorZQV_AllocSimplificationInfo(ZQV_SIMPLIFICATION_INFO* state, uint8_t capacity, float tolerance);
int qorZQV_ReleaseSimplficationInfo(ZQV_SIMPLIFICATION_INFO* state);

}  // extern "C"
