// A map module started on a sample map written into a temporary folder.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kq/testing.h"
#include "map_files.h"
#include "map_fixture.h"
#include "map_object.h"
#include "nav_fixture.h"
#include "mesh_cache.h"
#include "nav_modules.h"
#include "pub_path.h"
#include "pub_error.h"
#include "scale_tables.h"
#include "sys_param.h"
#include "version_check.h"

namespace kqnav::testing {

constexpr int32_t kBias = 12;

// What the map module reads of the engine, as a start-up leaves it, whatever an earlier test
// changed: the main view, the settings record, the scale and view tables, the map caches.
inline void ResetMapState() {
  std::memset(&g_MainMap, 0, sizeof g_MainMap);
  std::memset(&g_GpsMap, 0, sizeof g_GpsMap);
  std::memset(&g_kqNEGlobal, 0, sizeof g_kqNEGlobal);
  Scale_InitTables();
  MAP_VarInit();
}

class MapEnv : public ::testing::Test {
 protected:
  // Before any fixture's own set-up, which may place the main view before starting.
  MapEnv() { ResetMapState(); }
  void SetUp() override { Start(kqnav::fixture::SampleMeshes()); }
  void TearDown() override { Stop(); }

  void Start(const std::vector<kqnav::fixture::MeshEntry>& meshes, bool overview = true) {
    root_ = dir_.path() + "/map/";
    ASSERT_TRUE(kqnav::fixture::WriteMeshes(root_, meshes, kBias));
    if (overview) {
      ASSERT_TRUE(kqnav::fixture::WriteOverview(root_, kqnav::fixture::SampleOverview()));
    }
    MAP_VarInit();
    g_lDataoff = kBias;
    g_chSlash = '/';
    g_kqNEGlobal.cMemMode = 0;
    g_kqNEGlobal.ulFlags = 0;
    g_ul32ErrorCode = 0;
    MAP_FileOpen(root_.c_str());
    ASSERT_EQ(MAP_MapInit(root_.c_str()), 1);
    // The start-up's road-line load around the main view's centre may meet missing meshes.
    g_ul32ErrorCode = 0;
  }
  void Stop() {
    kqnav::mesh::SetAllocFailure(-1);
    MAP_MapallFinal();
    MAP_FileClose();
  }

  kq::testing::TempDir dir_;
  std::string root_;
};

}  // namespace kqnav::testing
