// The settings store's save cut short: every write, sync, rename and unlink under the store folder
// failed (EIO; the writes alone also with ENOSPC) or killed in turn, in a child that loads
// settings.dat, changes one value and saves. Afterwards settings.dat holds the earlier store or
// the new one, whole; save's result says which; a file that did not load is kept aside whole
// before anything replaces it; and the next good save leaves nothing else behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "AppScope.h"
#include "DataStorage.h"
#include "JNILink.h"
#include "SettingsWriter.h"
#include "kq/fault.h"
#include "kq/testing.h"

namespace settings_save_fault_test {

using kq::testing::FaultAction;
using settingswriter::Bytes;
using Image = std::optional<Bytes>;

constexpr const char kFolderVariable[] = "SETTINGS_WALK_FOLDER";

// Loads the store in `folder`, sets one value and saves it: save's result.
int ChangeAndSave(const std::string& folder) {
  JNILink_initStoreDirPath(folder.c_str(), static_cast<int>(folder.size()));
  int result = -1;
  {
    AppScope scope;
    DataStorage store("settings.dat");
    store.load();
    store.addInt(0x77, 1234);
    result = store.save(false);
  }
  JNILink_initStoreDirPath(nullptr, 0);
  return result;
}

Image ImageOf(const std::string& path) {
  if (!std::filesystem::is_regular_file(path)) return std::nullopt;
  return kq::testing::ReadFile(path);
}

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.insert(e.path().filename().string());
  return names;
}

TEST(SettingsSaveChild, ChangesAValueAndSaves) {
  if (!kq::testing::InFaultChild()) GTEST_SKIP();
  const char* folder = std::getenv(kFolderVariable);
  ASSERT_NE(folder, nullptr);
  kq::testing::ReportSaveResult(ChangeAndSave(folder));
}

struct WalkKind {
  const char* calls;
  int error;
} constexpr kWalks[] = {{"write,fsync,rename,unlink", EIO}, {"write", ENOSPC}};

TEST(SettingsSaveFaults, EveryStepFailedOrKilledLeavesOneWholeStore) {
  const Bytes sound = settingswriter::Build(settingswriter::Sample());
  Bytes damaged = sound;
  damaged.resize(damaged.size() - 3);  // cut short: does not load
  for (const bool isDamaged : {false, true}) {
    for (const WalkKind& kind : kWalks) {
      kq::testing::TempDir dir;
      const std::string file = dir.file("settings.dat"), aside = file + ".bad";
      const Bytes& earlier = isDamaged ? damaged : sound;
      auto reset = [&] {
        std::filesystem::remove(aside);
        ASSERT_TRUE(kq::testing::WriteFile(file, earlier));
      };
      reset();
      ASSERT_EQ(ChangeAndSave(dir.path()), 1);
      const Bytes fresh = kq::testing::ReadFile(file);
      ASSERT_NE(fresh, earlier);
      kq::testing::SaveFiles files{{file}, {earlier}, {fresh}};
      // A file that did not load may stand aside instead (it loads as no file would), and stands
      // aside whole whatever replaced it.
      if (isDamaged) {
        files.others.push_back({{std::nullopt}, "aside", true});
        files.aside = aside;
      }
      std::string survived;
      const long steps = kq::testing::WalkFaults(
          [&](kq::testing::Fault f) {
            f.calls = kind.calls;
            return kq::testing::RunTestWithFault("SettingsSaveChild.ChangesAValueAndSaves", f,
                                                 {std::string(kFolderVariable) + "=" + dir.path()});
          },
          dir.path(),
          [&](long step, FaultAction action, const kq::testing::Outcome& o) {
            const std::string what = kq::testing::Describe(step, action, kind.error) +
                                     (isDamaged ? ", over a file that does not load" : "");
            const auto checked = kq::testing::CheckSaveStep(files, step, action, o, what);
            for (const std::string& failure : checked.failures) ADD_FAILURE() << failure;
            survived += checked.summary;
            ASSERT_EQ(ChangeAndSave(dir.path()), 1) << what;
            EXPECT_EQ(kq::testing::ReadFile(file), fresh) << what;
            std::set<std::string> expected = {"settings.dat"};
            if (isDamaged) expected.insert("settings.dat.bad");
            EXPECT_EQ(Names(dir.path()), expected) << what;
          },
          reset, kind.error);
      EXPECT_GE(steps, 1);
      std::printf("settings save (%s, %s)%s: %ld steps;%s\n", kind.calls, std::strerror(kind.error),
                  isDamaged ? " over a file that does not load" : "", steps, survived.c_str());
    }
  }
}

}  // namespace settings_save_fault_test
