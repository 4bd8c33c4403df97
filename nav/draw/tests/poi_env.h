// POI passes and queries read names through the POI library: a generated one in a temporary root.
#pragma once
#include <string>

#include "kq/testing.h"
#include "label_env.h"
#include "mesh_slots.h"
#include "poi_fixture.h"
#include "poi_params.h"
#include "pub_path.h"

namespace labeltest {

// Name units of the sample dictionary.
inline const std::vector<uint16_t> kNameBeijing = {11};   // 北京
inline const std::vector<uint16_t> kNameLong = {11, 12};  // 北京海淀

class WithPoiLibrary {
 public:
  WithPoiLibrary() {
    g_chSlash = '/';
    const std::string root = dir_.path() + "/poi/";
    ok_ = kqnav::poifixture::WriteLibrary(root, kqnav::poifixture::SampleLibrary(0)) &&
          KQPF_InitLibPOI(root.c_str()) > 0;
  }
  ~WithPoiLibrary() { KQPF_RelLibPOI(); }
  WithPoiLibrary(const WithPoiLibrary&) = delete;
  WithPoiLibrary& operator=(const WithPoiLibrary&) = delete;
  bool ok() const { return ok_; }

 private:
  kq::testing::TempDir dir_;
  bool ok_ = false;
};

// Mesh slots, then the label defaults (the slots reset the settings) on a wide screen.
inline void WideScreen() {
  DefaultCells();
  g_kqNEGlobal.rcScreen = RECT{-1000, -1000, 1000, 1000};
  Maptext_Init();
}

}  // namespace labeltest
