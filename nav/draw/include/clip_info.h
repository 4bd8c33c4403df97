// Clip and transform state of a map view (`CLIPINFO`, the `stClip` member of
// MAPOBJ) with its 3D sub-records. Written only by ClipInit / ClipInitEx and
// read by every clipper and transform.
#pragma once

#include <cstdint>

#include "nav_types.h"

// Line y = dK * x + dB; dK == 0 and dB == 0 together mean the vertical line x = dX.
struct LINEKB {
  double dK;
  double dB;
  double dX;
};

struct LINEKBFIX {  // 16.16 twin of LINEKB
  int32_t lK;
  int32_t lB;
  int32_t lX;
};

// Visible ground of a 3D view: two side lines and two rectangles.
struct TRAPEZIUM {
  LINEKB lnLeft;
  LINEKB lnRight;
  RECT rcOuter;
  RECT rcInner;
};

struct TRAPINFO {
  int32_t lFarWidth;
  int32_t lNearWidth;
  int32_t lDepth;
  double dFarShare;
};

struct TRAPINFOFIX {
  int32_t lFarWidth;
  int32_t lNearWidth;
  int32_t lDepth;
  int32_t lFarShare;
};

// 3x4 matrices: the 3x3 part row by row, then the translation.
struct FIXMATRIX {
  int32_t v[3][3];
  int32_t t[3];
};

struct DBLMATRIX {
  double v[3][3];
  double t[3];
};

// Double-precision camera of a 3D view.
struct CAMERAINFO {
  double dFov;
  double dAspect;
  double dYRot;
  double dXRot;
  double dWidth;
  double dHeight;
  double dEyeDist;
  LINEKB lnGround;
  LINEKB lnTop;
  double dNearDepth;
  double dNearHeight;
  int32_t lViewport[4];
  TRAPINFO stTrapInfo;
  double dGround[4][3];
  double dEyeX;
  double dEyeY;
  double dEyeZ;
  DBLMATRIX mCamera[2];
  DBLMATRIX mTransf;
  DBLMATRIX mView;
};

// 16.16 fixed-point camera of a 3D view.
struct CAMERAINFOFIX {
  int32_t lFov;
  int32_t lAspect;
  int32_t lYRot;
  int32_t lXRot;
  int32_t lWidth;
  int32_t lHeight;
  int32_t lEyeDist;
  LINEKBFIX lnGround;
  LINEKBFIX lnTop;
  int32_t lNearDepth;
  int32_t lNearHeight;
  TRAPINFOFIX stTrapInfo;
  int32_t ptEyeFix[3];
  FIXMATRIX mCameraFix[2];
  FIXMATRIX mTransfFix;
  FIXMATRIX mViewFix;
};

struct CLIPINFO {
  RECT rcClip;       // world rectangle of the screen corners: 2D polyline window
  TRAPEZIUM stTrap;  // visible ground in 3D
  RECT rcView;       // window of points and polygons
  RECT rcCore;       // inner rectangle for PUB_InRectJudge
  CAMERAINFOFIX stCamFix;
  CAMERAINFO stCam;
  int32_t lCenterLon;  // pivot of the rotation
  int32_t lCenterLat;
  int32_t lMode;   // 0 2D transform, 1 3D transform
  double dAngle;   // rotation in radians
  int32_t lCos64;  // (int)(cos * 64)
  int32_t lSin64;
  int32_t lCosX64;  // factors for longitude differences (latitude-corrected)
  int32_t lSinX64;
};
