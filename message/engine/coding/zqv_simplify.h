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
  uint8_t m_cCapacity;   // points examined at once
  float m_fTolerance;    // in normalised units
  uint16_t* m_pWindowX;  // capacity entries, owned
  uint16_t* m_pWindowY;
  uint16_t m_nWindowFill;
  uint16_t m_nSegmentStart;
  uint16_t m_nNextInput;
  uint16_t m_nKeptIndex;
};

struct ZQV_PAGE_CFG;
struct ZQV_OBJECT;

int qorZQV_InitSimplificationInfo(ZQV_SIMPLIFICATION_INFO* state);
int qorZQV_AllocSimplificationInfo(ZQV_SIMPLIFICATION_INFO* state, uint8_t capacity,
                                   float tolerance);
int qorZQV_ReleaseSimplficationInfo(ZQV_SIMPLIFICATION_INFO* state);
int qorZQV_Change_SimplificationParam(ZQV_SIMPLIFICATION_INFO* state, float tolerance,
                                      uint8_t capacity);
int qorZQV_ReAllocSimplificationBuffer(ZQV_SIMPLIFICATION_INFO* state, uint8_t capacity);
int qorZQV_ResetSimplificationParam(ZQV_SIMPLIFICATION_INFO* state);

// Coordinates in the coder's normalised space (the page configuration's tables).
int QorZQV_DataCoding_NormaizePoint(int x, int y, const ZQV_PAGE_CFG* cfg, uint16_t* nx,
                                    uint16_t* ny);

// Segment tests on normalised points.
int qorZQV_CheckPointAngle(const uint16_t* xs, const uint16_t* ys, int* flag);
int _qorZQV_CheckSegmentPointsTolerence(const uint16_t* xs, const uint16_t* ys, int count,
                                        float tolerance, int* flag);
int _qorZQV_SimplifySegment(const uint16_t* xs, const uint16_t* ys, int count, float tolerance,
                            uint16_t* outX, uint16_t* outY, uint16_t* outIndex);

// One pass over a stroke of count points; the outputs point into the state.
int qorZQV_PointSimplificationOnEndStroke(ZQV_SIMPLIFICATION_INFO* state, const ZQV_PAGE_CFG* cfg,
                                          const int16_t* xs, const int16_t* ys, int count,
                                          int start, uint16_t** keptX, uint16_t** keptY,
                                          uint8_t** flags, int* keptCount);
int qorZQV_PointSimplificationBatch(ZQV_SIMPLIFICATION_INFO* state, const ZQV_PAGE_CFG* cfg, int,
                                    int, const int16_t* xs, const int16_t* ys, int count,
                                    uint16_t** keptX, uint16_t** keptY, uint8_t** flags,
                                    int* keptCount);
// Thins a pen object's own points with the given parameters, then restores the state's own.
int qorZQV_ResizedPointSimplification(ZQV_SIMPLIFICATION_INFO* state, const ZQV_PAGE_CFG* cfg,
                                      float tolerance, uint8_t capacity, ZQV_OBJECT* obj);

}  // extern "C"
