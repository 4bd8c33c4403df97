// The game's options and saved values as the game applies them: the input
// becomes the highscore, preference and saved-game records in the data folder
// and the properties file beside the game (options_input.h), then the game
// starts through the link entry points over the shell's game pack on the
// headless GL context. Its start event reads the files (the pack's properties
// when the input has no file), applies the options to the core and the
// players and starts the intro, whose language menu lays its soft-key bar out
// with the properties' keys; three frames run and the game is destroyed.
// The game opens its properties by the bare name, so the run sits in the work
// folder while the game runs: give libFuzzer an absolute -artifact_prefix (the
// fuzz scripts do).
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "CScenes.h"
#include "FakeJavaCallbacks.h"
#include "JNILink.h"
#include "PackWriter.h"
#include "ShellPack.h"
#include "kq/fuzz_dir.h"
#include "kq/testing.h"
#include "options_input.h"

namespace {

constexpr int kWidth = 96, kHeight = 64;
constexpr int kFrames = 3;
const char kPackName[] = "vaylo2.big";

struct Harness {
  kq::testing::GlesContext* gl = nullptr;  // current for the whole run
  std::string dir;
  int home = -1;  // the folder the process started in
};

const Harness& Setup() {
  static const Harness* harness = [] {
    auto* h = new Harness();
    h->gl = new kq::testing::GlesContext(kWidth, kHeight);
    if (!h->gl->ok()) abort();
    h->dir = kq::fuzz::WorkDir("game_options_fuzz");
    h->home = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (h->home < 0) abort();
    if (!packwriter::WriteFile(h->dir + "/" + kPackName,
                               packwriter::BuildPack(shellpack::GamePack(shellpack::Options()))))
      abort();
    // A device that cannot tell its language: the intro opens on the language menu, whose
    // soft-key bar is laid out with the properties' keys.
    SetLanguageDetectionSeam(0);
    FakeJavaCallbacks::Install(&JNILink_initCallbacks);
    return h;
  }();
  return *harness;
}

// Every file a run may leave, the game's temporary among them.
void RemoveFiles(const std::string& dir) {
  for (const char* name : options_input::kFileNames) unlink((dir + "/" + name).c_str());
  unlink((dir + "/temp.dat").c_str());
}

void WriteFile(const std::string& path, const options_input::Bytes& bytes) {
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) abort();
  if (!bytes.empty() && fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) abort();
  if (fclose(file) != 0) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Harness& h = Setup();
  RemoveFiles(h.dir);
  const options_input::Files files = options_input::Split(data, size);
  for (int i = 0; i < options_input::kFileCount; ++i)
    if (files[i]) WriteFile(h.dir + "/" + options_input::kFileNames[i], *files[i]);

  FakeJavaCallbacks::calls().log.clear();
  JNILink_initStoreDirPath(h.dir.c_str(), static_cast<int>(h.dir.size()));
  JNILink_initResFileName(kPackName, static_cast<int>(sizeof kPackName - 1));
  // The game looks for its properties under the bare name.
  if (chdir(h.dir.c_str()) != 0) abort();
  if (JNILink_init(kWidth, kHeight, 1024, "en", "English", "", "1", "0", "0", "4") == 0)
    for (int frame = 0; frame < kFrames; ++frame) JNILink_tickAndDraw(16);
  JNILink_destroy();
  if (fchdir(h.home) != 0) abort();
  JNILink_initStoreDirPath(nullptr, 0);
  JNILink_initResFileName(nullptr, 0);
  RemoveFiles(h.dir);
  return 0;
}
