// One frame of the generated city through the renderer bridge on the headless GLES 1.x context:
// the buildings in front of the view centre cover pixels of the cleared frame.
#include <GLES/gl.h>
#include <gtest/gtest.h>
#include <jni.h>

#include <cstring>
#include <vector>

#include "block3d_fixture.h"
#include "jvq_api.h"
#include "clip_window.h"
#include "kq/testing.h"
#include "map_block3d.h"
#include "map_env.h"
#include "map_files.h"
#include "map_mesh_format.h"
#include "nav_fixture.h"
#include "nav_modules.h"
#include "pub_error.h"
#include "pub_path.h"
#include "scale_tables.h"
#include "sys_param.h"
#include "version_check.h"

extern "C" {
jint Java_com_quillfen_jvq_Kartova_GRE_1InitGLES(JNIEnv*, jclass, jint, jint);
jint Java_com_quillfen_jvq_Kartova_GRE_1ClearGLES(JNIEnv*, jclass);
jint Java_com_quillfen_jvq_Kartova_GRE_1GetMapData(JNIEnv*, jclass);
jint Java_com_quillfen_jvq_Kartova_GRE_1BeginRend3DES(JNIEnv*, jclass, jint);
jint Java_com_quillfen_jvq_Kartova_GRE_1DrawBuildingES(JNIEnv*, jclass, jint, jint);
jint Java_com_quillfen_jvq_Kartova_GRE_1DrawAreaES(JNIEnv*, jclass, jint);
jint Java_com_quillfen_jvq_Kartova_GRE_1EndRend3DES(JNIEnv*, jclass, jint);
}

namespace b3dframe {

using namespace kqnav::fixture;

constexpr int kW = 240, kH = 400;

TEST(Block3dFrame, BuildingsReachTheRealRenderer) {
  kqnav::testing::ResetMapState();
  kq::testing::GlesContext gl(kW, kH);
  ASSERT_TRUE(gl.ok()) << gl.error();
  kq::testing::TempDir dir;
  const std::string root = dir.path() + "/map/";
  MapRootOptions opt;
  opt.with3D = true;
  ASSERT_TRUE(WriteMapRoot(root, opt));
  // A row of tall buildings just north of the view centre, in the centre's sub-block.
  {
    const int mesh = kqnav::mesh::MeshNumber(0, kCentreLon, kCentreLat);
    Block3d b;
    b.mesh = mesh;
    b.subBlock = SubBlockOf(mesh, kCentreLon, kCentreLat);
    for (int i = -2; i <= 2; ++i) {
      const int32_t w = kCentreLon + 300 * i - 100, n = kCentreLat + 900;
      Block3dArea a;
      a.kind = 28;
      a.height = 40;
      a.pts = {LocalOf(mesh, w, n), LocalOf(mesh, w + 200, n), LocalOf(mesh, w + 200, n - 600),
               LocalOf(mesh, w, n - 600)};
      a.tris = {{0, 1, 2}, {0, 2, 3}};
      b.areas.push_back(a);
    }
    Block3dData d;
    d.blocks = {b};
    ASSERT_TRUE(Write3dData(root, d));
  }
  int32_t savedAngles[kViewAngleLevels];
  double savedSky[kViewAngleLevels];
  std::memcpy(savedAngles, g_lViewAngle, sizeof savedAngles);
  std::memcpy(savedSky, g_dskyht, sizeof savedSky);
  const int32_t start[kViewAngleLevels] = {42, 37, 30, 26, 22, 18, 14, 10, 8, 6};
  std::memcpy(g_lViewAngle, start, sizeof g_lViewAngle);
  for (double& h : g_dskyht) h = 1.0;
  MAP_VarInit();
  g_lDataoff = 12;
  g_chSlash = '/';
  MAP_FileOpen(root.c_str());
  ASSERT_EQ(MAP_MapInit(root.c_str()), 1);
  g_kqNEGlobal.l3DBuilding = 1;
  g_kqNEGlobal.l3DBlockJudge = 1;
  MAPOBJ v{};
  v.lCenterLon = kCentreLon;
  v.lCenterLat = kCentreLat;
  v.lUnitX = v.lUnitY = 4;
  v.rcScreen = {0, 0, kW, kH};
  v.lScreenCX = kW / 2;
  v.lScreenCY = kH * 2 / 3;
  v.cViewMode = 2;
  v.nScaleLevel = 10;
  RECT out{};
  ClipInitEx(&out, 0, 0, 0, 0, 0, 0, kW, kH, v.lCenterLon, v.lCenterLat, 1, 0, 0, &v.stClip, &v,
             kScreenBigPortrait);
  v.rcWorld = out;
  g_MainMap = v;

  ASSERT_EQ(Java_com_quillfen_jvq_Kartova_GRE_1InitGLES(nullptr, nullptr, kW, kH), 1);
  ASSERT_EQ(Java_com_quillfen_jvq_Kartova_GRE_1GetMapData(nullptr, nullptr), 1);
  ASSERT_EQ(g_stBlockAreaLayer.lCount, 5);
  // Clear to blue (Java colour 0xRRGGBBAA), then the buildings without textures.
  ASSERT_EQ(Java_com_quillfen_jvq_Kartova_GRE_1BeginRend3DES(nullptr, nullptr, 0x0000FFFF), 1);
  const int clear = static_cast<int>(gl.ReadPixels().size());
  ASSERT_EQ(clear, kW * kH * 4);
  const int drawn = Java_com_quillfen_jvq_Kartova_GRE_1DrawBuildingES(nullptr, nullptr, 0, 0);
  EXPECT_EQ(drawn, g_stBlockAreaLayer.lCount);
  Java_com_quillfen_jvq_Kartova_GRE_1EndRend3DES(nullptr, nullptr, 0);
  glFinish();
  const std::vector<uint8_t> px = gl.ReadPixels();
  int changed = 0;
  for (size_t i = 0; i + 3 < px.size(); i += 4)
    if (!(px[i] == 0 && px[i + 1] == 0 && px[i + 2] == 255)) ++changed;
  // Five buildings 40 high right in front of the eye cover a good part of the frame.
  EXPECT_GT(changed, kW * kH / 50) << "too few building pixels in the frame";

  // Freeing the map objects takes the frame's lists from the bridge too: nothing freed is drawn
  // (ASan) until the next fetch.
  ASSERT_EQ(Java_com_quillfen_jvq_Kartova_GRE_1GetMapData(nullptr, nullptr), 1);
  ASSERT_EQ(g_stBlockAreaLayer.lCount, 5);
  ASSERT_EQ(JVQ_FreeAllMapObjects(), 1);
  EXPECT_EQ(Java_com_quillfen_jvq_Kartova_GRE_1DrawBuildingES(nullptr, nullptr, 0, 0), 0);
  EXPECT_EQ(Java_com_quillfen_jvq_Kartova_GRE_1DrawAreaES(nullptr, nullptr, 0), 0);
  ASSERT_EQ(Java_com_quillfen_jvq_Kartova_GRE_1GetMapData(nullptr, nullptr), 1);
  EXPECT_EQ(Java_com_quillfen_jvq_Kartova_GRE_1DrawBuildingES(nullptr, nullptr, 0, 0), 5);
  Java_com_quillfen_jvq_Kartova_GRE_1ClearGLES(nullptr, nullptr);
  MAP_MapallFinal();
  MAP_FileClose();
  std::memcpy(g_lViewAngle, savedAngles, sizeof savedAngles);
  std::memcpy(g_dskyht, savedSky, sizeof savedSky);
  g_kqNEGlobal.l3DBuilding = 0;
  g_kqNEGlobal.l3DBlockJudge = 0;
}

}  // namespace b3dframe
