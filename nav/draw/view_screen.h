// A view's conversions to the screen for the many points of one pass: the scale units'
// reciprocals, the rotation test and the window taken once.
#pragma once

#include <cstdint>

#include "clip_window.h"
#include "map_object.h"
#include "unit_quotient.h"

namespace kqnav::draw {

// Global_WorToSen of one view.
class ViewScreen {
 public:
  explicit ViewScreen(const MAPOBJ& view)
      : m_cx(view.lCenterLon),
        m_cy(view.lCenterLat),
        m_sx(view.lScreenCX),
        m_sy(view.lScreenCY),
        m_qx(view.lUnitX),
        m_qy(view.lUnitY) {}

  MAPPOINT operator()(int32_t lon, int32_t lat) const {
    return {static_cast<int32_t>(m_qx(lon - m_cx) + m_sx),
            static_cast<int32_t>(m_qy(m_cy - lat) + m_sy)};
  }

 private:
  int64_t m_cx, m_cy, m_sx, m_sy;
  UnitQuotient m_qx, m_qy;
};

// PointClip(lon, lat, out, &view, 0) of one view: a rotated view goes through PointClip itself.
class ViewPointClip {
 public:
  explicit ViewPointClip(const MAPOBJ& view)
      : m_view(view),
        m_screen(view),
        m_window(view.stClip.rcView),
        m_rotated(Graph_IsRotated(&view.stClip)) {}

  int32_t operator()(int32_t lon, int32_t lat, MAPPOINT* out) const {
    if (m_rotated) return PointClip(lon, lat, out, &m_view, 0);
    *out = m_screen(lon, lat);
    return InViewWindow(m_window, lon, lat) ? 1 : 0;
  }

 private:
  const MAPOBJ& m_view;
  ViewScreen m_screen;
  RECT m_window;
  bool m_rotated;
};

}  // namespace kqnav::draw
