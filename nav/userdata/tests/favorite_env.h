// The favourite store under a temporary user path, with the favourite file writers at hand. Kept
// free of the track module's header, so that tests of the point objects can see the map view's
// drawing records.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "favorite_fixture.h"
#include "kq/testing.h"
#include "often.h"
#include "pub_error.h"
#include "pub_path.h"
#include "sys_param.h"
#include "kq/user_file.h"

extern char g_pcMapDir[KQ_MAX_PATH];

namespace kqnav::testing {

using kqnav::udfx::Bytes;

class FavEnv : public ::testing::Test {
 protected:
  void SetUp() override {
    g_chSlash = '/';
    g_ul32ErrorCode = 0;
    g_kqNEGlobal.nFavoriteCap1 = 50;
    g_kqNEGlobal.nFavoriteCap2 = 200;
    kq::userfile::SimulateCrashBeforeRename(false);
    user_ = dir_.path() + "/";
    ASSERT_TRUE(kqnav::CopyRoot(g_pcMapDir, user_.c_str()));
  }
  void TearDown() override {
    kq::userfile::SimulateCrashBeforeRename(false);
    Often_Quit();
  }

  void Start() { ASSERT_EQ(Often_Init(), 1); }
  void Restart() {
    Often_Quit();
    Start();
  }
  std::string File(int cls) const { return kqnav::udfx::AddressFile(user_, cls); }
  std::string Backup(int cls) const { return kqnav::udfx::AddressBackup(user_, cls); }
  void Put(int cls, const Bytes& b) {
    std::filesystem::create_directories(user_ + "address/backup");
    ASSERT_TRUE(kqnav::udfx::Write(File(cls), b));
  }
  void PutBackup(int cls, const Bytes& b) {
    std::filesystem::create_directories(user_ + "address/backup");
    ASSERT_TRUE(kqnav::udfx::Write(Backup(cls), b));
  }
  // Names of a class, newest first.
  static std::vector<std::string> Names(int cls) {
    std::vector<std::string> out;
    for (const auto& f : kqnav::often::Class(cls).list) out.emplace_back(f.poi.szName);
    return out;
  }
  static POI At(int cls, int32_t lon, int32_t lat, const std::string& name, int kind = 0) {
    return kqnav::udfx::Place(cls, lon, lat, name, kind).poi;
  }
  // n favourites of a class along a line, oldest first ("p0", "p1", ...).
  static std::vector<kqnav::often::Favorite> Row(int cls, int n, int from = 0) {
    std::vector<kqnav::often::Favorite> v;
    for (int i = from; i < from + n; ++i) {
      v.push_back(kqnav::udfx::Place(cls, 116000000 + 100 * i, 40000000, "p" + std::to_string(i)));
    }
    return v;
  }
  static std::vector<std::string> RowNames(int from,
                                           int to) {  // newest first: "p<to-1>" .. "p<from>"
    std::vector<std::string> v;
    for (int i = to - 1; i >= from; --i) v.push_back("p" + std::to_string(i));
    return v;
  }

  kq::testing::TempDir dir_;
  std::string user_;
};

}  // namespace kqnav::testing
