// The 3D renderer bridge's lists of one frame (fetched and drawn in jni_gre.cpp), in a file of
// their own so that the engine's free paths can clear them without the bridge's dependencies.
#pragma once
#include <cstdint>

struct BlockAreaObj;
struct BlockWorldLine;
struct PATHOBJECT;
struct GuideArrow;
struct Point3DObject;

// One frame's objects, as the engine's getters returned them (the engine owns the lists).
struct GreFrameData {
  BlockAreaObj* pArea;
  int32_t lAreaNum;
  BlockWorldLine* pLine;
  int32_t lLineNum;
  PATHOBJECT* pPath;
  int32_t lPathNum;
  GuideArrow* pArrow;
  int32_t lArrowNum;
  Point3DObject* pPoint;
  int32_t lPointNum;
  bool bPathDrawn;   // the renderer rewrites the path's points: once per fetch
  bool bArrowDrawn;  // likewise the arrow's
};
extern GreFrameData g_stGreFrameData;

extern "C" {
// Forgets the lists fetched for the frame: called wherever the engine frees them (all map
// objects freed, start-up and release), so no draw call reads a freed list.
void GRE_ForgetMapData(void);
}
