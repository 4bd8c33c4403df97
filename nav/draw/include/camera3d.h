// The 3D camera of a perspective view: ClipInit / ClipInitEx call
// Graph_3Dinit_f for views in mode 1; Graph_3DTransf_f then projects rotated
// world points. Angles of the camera are in 1/256 of a turn.
#pragma once

#include <cstdint>

#include "clip_info.h"
#include "map_object.h"
#include "matrix3d.h"
#include "nav_types.h"

inline constexpr double kCameraFov = 42.0;      // field of view, 1/256 turns
inline constexpr double kVerticalSlope = 2e10;  // dK of a vertical double line
inline constexpr int32_t kDefaultDepthLimit = 4000;

extern int32_t m_height;  // screen row of the far edge's middle

// Camera snapshot of the main view handed to the renderer at each frame.
struct MatrixInfo {
  FIXMATRIX mCameraFix;
  FIXMATRIX mTransfFix;
  DBLMATRIX mCamera;
  DBLMATRIX mTransf;
  DBLMATRIX mView;
  int32_t lMapAngleFix;
  int32_t lViewAngleFix;
  double dMapAngle;
  double dViewAngle;
  int32_t ptEyeFix[3];
  double dEyeX;
  double dEyeY;
  double dEyeZ;
  double dGround[4][3];
  int32_t rcViewport[4];
  int32_t lUnitY10;
};

// The 3D set-up of one view: camera, eye geometry, visible ground, trapezium
// and projection viewport, written to `clip`. Returns `out` holding the world
// rectangle the view can show, or nullptr (clip untouched) for a screen
// without width or height or a view without scale units.
RECT* Graph_3Dinit_f(RECT* out, int32_t left, int32_t top, int32_t right, int32_t bottom,
                     const MAPOBJ* view, int32_t lon, int32_t lat, int32_t angle, int32_t level,
                     CLIPINFO* clip, int32_t screenClass);
void Graph_SetcameraMatrix_f(CAMERAINFO* cam, double width, double height);
void Graph_SetcameraMatrix(CAMERAINFOFIX* cam, int32_t width, int32_t height);
void Graph_SetTransfMatrix_f(CAMERAINFO* cam, double ratio, int32_t viewAngle, double width,
                             double height);
void Graph_SetTransfMatrix(CAMERAINFOFIX* cam, double ratio, int32_t viewAngle, int32_t width,
                           int32_t height);
// Visible ground of the set-up camera; writes the sky height. `level` 0..9.
void Graph_GetTrapeZium_f(TRAPINFO* info, CAMERAINFO* cam, int32_t level, int32_t scaleLevel,
                          int32_t screenClass);

// Rotated world point to the screen of a 3D view. 1 when projected; a point
// at depth 0 or a view without scale units gives 0 and leaves x, y alone.
int32_t Graph_3DTransf_f(const MAPOBJ* view, int32_t lon, int32_t lat, int32_t* x, int32_t* y);
int32_t Graph_3DTransfClip(const CLIPINFO* clip, int32_t unitX, int32_t unitY, int32_t lon,
                           int32_t lat, int32_t* x, int32_t* y);
// Ground point of a rotated world point (x negated, y 0, z northward).
void Graph_LocTransf_f(const MAPOBJ* view, int32_t lon, int32_t lat, int32_t ignored, double* x,
                       double* y, double* z);

// Lines in the side view and on the ground.
void Graph_X2PToLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, LINEKB* out);
void Graph_X2LToPoint(const LINEKB* l1, const LINEKB* l2, MAPPOINT* out);
void Graph_XPAtToFixLine_f(double k, double x0, double y0, LINEKB* out);
void Graph_X2PToFixLine_f(double x1, double y1, double x2, double y2, LINEKB* out);
void Graph_X2LToFixPoint_f(const LINEKB* l1, const LINEKB* l2, double* x, double* y);
void Graph_XPAtToFixLine(int32_t k, int32_t x0, int32_t y0, LINEKBFIX* out);
void Graph_X2PToFixLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, LINEKBFIX* out);
void Graph_X2LToFixPoint(const LINEKBFIX* l1, const LINEKBFIX* l2, int32_t* x, int32_t* y);

// Fixed-point twins of the set-up, the visible ground and the projection (no caller uses them):
// the depth limit is 1200 above scale level 10 and 800 otherwise, the top ray lies at H x (sky -
// 0.5) at once, and the viewport's second case keeps right as the width. Graph_3Dinit writes the
// fixed camera block, the trapezium, the viewport and m_height; refusals as Graph_3Dinit_f.
RECT* Graph_3Dinit(RECT* out, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   const MAPOBJ* view, int32_t lon, int32_t lat, int32_t angle, int32_t level,
                   CLIPINFO* clip, int32_t screenClass);
void Graph_GetTrapeZium(TRAPINFOFIX* info, CAMERAINFOFIX* cam, int32_t level, int32_t scaleLevel,
                        int32_t screenClass);
// Through mViewFix; 0 (outputs untouched) at depth 0 or without scale units.
int32_t Graph_3DTransf(const MAPOBJ* view, int32_t lon, int32_t lat, int32_t* x, int32_t* y);
int32_t Graph_3DTransfFixClip(const CLIPINFO* clip, int32_t unitX, int32_t unitY, int32_t lon,
                              int32_t lat, int32_t* x, int32_t* y);
// Ground point in 16.16 (each axis clamped to the 16.16 range).
void Graph_LocTransf(const MAPOBJ* view, int32_t lon, int32_t lat, int32_t ignored, int32_t* x,
                     int32_t* y, int32_t* z);
// Graph_SetTransfMatrix_f with mTransf moving the ground point under the bottom row, (E, -H/2),
// to the origin's place instead of the view centre's.
void Graph_SetCurPosMatrix_f(CAMERAINFO* cam, double ratio, int32_t viewAngle, double width,
                             double height);

namespace kqnav::draw {
// Last steps of both set-ups once the visible ground is known: projection viewport, trapezium on
// the 2D view and in world units, the world rectangle into `out` (also the result) and m_height.
RECT* PlaceGround(RECT* out, int32_t left, int32_t top, int32_t right, int32_t height,
                  const MAPOBJ* view, int32_t lon, int32_t lat, int32_t angle, CLIPINFO* clip,
                  int32_t farWidth, int32_t nearWidth, int32_t depth, double share,
                  bool fixedSetUp);
}  // namespace kqnav::draw

// Level and map angle of g_MainMap for the next set-up.
void Graph_Set3DMapInfo(int32_t level, int32_t angle);
// Snapshot of g_MainMap's camera (the record is cleared first).
void Graph_GetMatrixInfo(MatrixInfo* info);
