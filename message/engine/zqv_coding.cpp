// Coding data of a page.
#include "message/zqv_coding.h"

#include "message/qor_pf.h"

extern "C" {

int qorZQV_ZQVData_Reset_CodingData(ZQV_CODING_DATA* coding) {
    if (coding == nullptr) return 0;
    coding->m_pUnused = nullptr;
    QorPF_MemSet(coding, 0, sizeof(ZQV_CODING_DATA));
    return 1;
}

}  // extern "C"
