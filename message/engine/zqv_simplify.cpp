// Stroke simplifier state: initialisation and its two window buffers.
#include "message/zqv_simplify.h"

#include "message/qor_pf.h"

extern "C" {

// Drops the window pointers without freeing them, so a state that owns buffers must go through
// qorZQV_ReleaseSimplficationInfo first.
int qorZQV_InitSimplificationInfo(ZQV_SIMPLIFICATION_INFO* state) {
    if (state == nullptr) return 0;
    state->m_nKeptNum = 0;
    state->m_nWindowFill = 0;
    state->m_nSegmentStart = 0;
    state->m_nNextInput = 0;
    state->m_nKeptIndex = 0;
    state->m_cCapacity = 5;
    state->m_fTolerance = 1.0f;
    state->m_pWindowX = nullptr;
    state->m_pWindowY = nullptr;
    QorPF_MemSet(state->m_pKeepFlag, 0, sizeof state->m_pKeepFlag);
    return 1;
}

int qorZQV_ReleaseSimplficationInfo(ZQV_SIMPLIFICATION_INFO* state) {
    if (state == nullptr) return 0;
    QorPF_MemFreeRelease(state->m_pWindowX);
    QorPF_MemFreeRelease(state->m_pWindowY);
    // Cleared so that a second release, or a later allocation, does not free the same buffers
    // again.
    state->m_pWindowX = nullptr;
    state->m_pWindowY = nullptr;
    return 1;
}

// The state must already be initialised, because its window pointers are released before anything
// else.
int qorZQV_AllocSimplificationInfo(ZQV_SIMPLIFICATION_INFO* state, uint8_t capacity, float tolerance) {
    if (state == nullptr) return 0;
    qorZQV_ReleaseSimplficationInfo(state);
    qorZQV_InitSimplificationInfo(state);
    // Set after the initialisation, which would put back the defaults of 5 and 1.0.
    state->m_cCapacity = capacity;
    state->m_fTolerance = tolerance;
    // Two bytes per uint16_t: a capacity of 5 takes 10 bytes for each window.
    const size_t bytes = static_cast<size_t>(capacity) * 2;
    state->m_pWindowX = static_cast<uint16_t*>(QorPF_MemAllocRelease(bytes));
    state->m_pWindowY = static_cast<uint16_t*>(QorPF_MemAllocRelease(bytes));
    // One of the two may have succeeded; the release frees it and leaves both pointers null.
    if (state->m_pWindowX == nullptr || state->m_pWindowY == nullptr) {
        qorZQV_ReleaseSimplficationInfo(state);
        return 0;
    }
    return 1;
}

}  // extern "C"
