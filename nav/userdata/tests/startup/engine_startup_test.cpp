// The user data inside the whole engine: its start-up, on an empty user folder, is the engine's
// last step.
#include <gtest/gtest.h>

#include <filesystem>

#include "jvq_api.h"
#include "kq/testing.h"
#include "nav_fixture.h"
#include "often.h"

namespace {

namespace fx = kqnav::fixture;

TEST(EngineStartup, EmptyUserFolderGetsItsFavouritesAndTracks) {
  kq::testing::TempDir dir;
  fx::Roots roots;
  ASSERT_TRUE(fx::WriteSampleRoots(dir.path(), &roots));
  std::filesystem::remove_all(roots.user);
  std::filesystem::create_directories(roots.user);
  ASSERT_EQ(JVQ_Initialize(roots.map.c_str(), roots.poi.c_str(), roots.user.c_str()), 1);
  EXPECT_TRUE(kqnav::often::Up());
  for (int c = 0; c < 8; ++c) {
    EXPECT_EQ(
        std::filesystem::file_size(roots.user + "address/address" + std::to_string(c) + ".addr"),
        116u)
        << c;
  }
  EXPECT_TRUE(std::filesystem::is_directory(roots.user + "trc"));
  JVQ_Release();
  EXPECT_FALSE(kqnav::often::Up());
}

}  // namespace
