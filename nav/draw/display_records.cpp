// The shared object list and the release of records a pass built.
#include <cstdlib>

#include "draw_objects.h"

OBJNO g_stObjNo[kObjNoSize];
int32_t g_lArrowObjCnt = 0;

namespace kqnav::draw {

namespace {
template <typename Rec>
void FreeRecords(Rec* recs, int32_t count) {
  if (recs == nullptr) return;
  for (int32_t i = 0; i < count; ++i) {
    if (recs[i].nCount > 0 && recs[i].pPntArray != nullptr) std::free(recs[i].pPntArray);
  }
  std::free(recs);
}
}  // namespace

void FreeAreaRecords(AREAOBJECT* recs, int32_t count) { FreeRecords(recs, count); }
void FreeLineRecords(LINEOBJECT* recs, int32_t count) { FreeRecords(recs, count); }

}  // namespace kqnav::draw
