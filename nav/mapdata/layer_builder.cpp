// The point work buffers of the display-layer passes.
#include "layer_builder.h"

namespace kqnav {

namespace {
MAPPOINT m_stPassPts[2][kPassPoints];
}

MAPPOINT* PassPoints(int which) { return m_stPassPts[which == 0 ? 0 : 1]; }

}  // namespace kqnav
