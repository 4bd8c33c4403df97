// Shared set-up of the POI library tests: a temporary root with generated libraries.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kq/testing.h"
#include "poi_fixture.h"
#include "poi_params.h"
#include "pub_error.h"
#include "pub_path.h"
#include "sys_param.h"

namespace poitest {

namespace pf = kqnav::poifixture;

class PoiLib : public ::testing::Test {
 protected:
  void SetUp() override {
    g_chSlash = '/';
    g_kqNEGlobal.cLanguage = 0;
    g_ul32ErrorCode = 0;
    root_ = dir_.path() + "/poi/";
    user_ = dir_.path() + "/user/";
  }
  void TearDown() override {
    KQPF_RelLibPOI();
    PUSER_RelLibPOI();
    g_kqNEGlobal.cLanguage = 0;
  }
  bool Write(const pf::Library& lib) { return pf::WriteLibrary(root_, lib, &layout_); }
  int Open(const pf::Library& lib) {
    if (!Write(lib)) return -1;
    return KQPF_InitLibPOI(root_.c_str());
  }
  const pf::CityLayout& City(int32_t code) const {
    for (const pf::CityLayout& c : layout_) {
      if (c.code == code) return c;
    }
    static pf::CityLayout none;
    return none;
  }
  static void Patch32(const std::string& path, uint32_t at, uint32_t v) {
    std::vector<uint8_t> b = kq::testing::ReadFile(path);
    ASSERT_GE(b.size(), at + 4u);
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    ASSERT_TRUE(kq::testing::WriteFile(path, b));
  }

  kq::testing::TempDir dir_;
  std::string root_, user_;
  std::vector<pf::CityLayout> layout_;
};

}  // namespace poitest
