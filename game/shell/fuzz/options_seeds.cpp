// Writes the seeds of the options fuzz target into the folder given last. The
// records come from the game's own writers: the game is started in a scratch
// folder, its options, highscore and saved-game managers are given the values
// of a seed and write their files, and those files (with a properties text)
// become one input. Damaged and empty variants are cut from them.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "CGameRecords.h"
#include "FakeJavaCallbacks.h"
#include "JNILink.h"
#include "PackWriter.h"
#include "kq/testing.h"
#include "options_input.h"

namespace {

using options_input::Bytes;

struct Values {
  uint8_t sound, vibration, volume, orientation;
  int32_t locale;
  uint8_t saved;
  std::vector<std::pair<const wchar_t*, int>> scores;
  const char* properties;
};

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The four files as the game wrote them for the values; false when the game
// did not start or a record was not written.
bool Written(const std::string& dir, const Values& v, options_input::Files& out) {
  for (const char* name : options_input::kFileNames) unlink((dir + "/" + name).c_str());
  JNILink_initStoreDirPath(dir.c_str(), static_cast<int>(dir.size()));
  JNILink_initResFileName("vaylo2.big", 10);
  FakeJavaCallbacks::Install(&JNILink_initCallbacks);
  bool ok = JNILink_init(96, 64, 1024, "en", "English", "", "1", "0", "0", "4") == 0 &&
            JNILink_tickAndDraw(16) == 0;
  if (ok) {
    COptionsMgr* options = COptionsMgr::GetInstance();
    options->m_sound = v.sound;
    options->m_vibration = v.vibration;
    options->m_volume = v.volume;
    options->m_orientation = v.orientation;
    options->m_locale = v.locale;
    ok = options->Write() == 1;
    CHighscoreMgr* scores = CHighscoreMgr::GetInstance();
    for (const auto& [name, score] : v.scores) ok = scores->StoreScore(name, 0, score) == 1 && ok;
    CSaveGameMgr* saved = CSaveGameMgr::GetInstance();
    saved->m_payload[0] = v.saved;
    ok = saved->Write() == 1 && ok;
  }
  JNILink_destroy();
  JNILink_initStoreDirPath(nullptr, 0);
  JNILink_initResFileName(nullptr, 0);
  for (int i = 0; i < options_input::kProperties; ++i) {
    out[i] = ReadAll(dir + "/" + options_input::kFileNames[i]);
    ok = ok && !out[i]->empty();
  }
  const std::string properties = v.properties;
  out[options_input::kProperties] = Bytes(properties.begin(), properties.end());
  return ok;
}

Bytes Join(const options_input::Files& files) {
  Bytes out;
  for (int i = 0; i < options_input::kFileCount; ++i)
    if (files[i]) options_input::Append(out, static_cast<options_input::File>(i), *files[i]);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
    return 2;
  }
  const std::string out = argv[argc - 1];
  kq::testing::GlesContext gl(96, 64);
  if (!gl.ok()) {
    fprintf(stderr, "no GLES context: %s\n", gl.error().c_str());
    return 1;
  }
  const char* tmp = getenv("TMPDIR");
  std::string dir =
      std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/vaylo_options_seeds.XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) return 1;
  bool ok =
      packwriter::WriteFile(dir + "/vaylo2.big", packwriter::BuildPack(packwriter::SamplePack()));

  const Values kValues[] = {
      {1,
       1,
       7,
       2,
       2,
       1,
       {{L"ann", 900}, {L"bo", 450}, {L"carlos", 120}},
       "# the game's own keys\nZemra-Test-Localisation = true\nZemra-Softkey-Reverse: true\n"
       "Zemra-Softkey-Offset=12\n"},
      {0,
       0,
       10,
       5,
       0,
       0,
       {{L"", 30}},
       "Zemra-Test-Localisation = false\n! note\nZemra-Softkey-Offset : -3\r\n"},
      // Values outside what the options screen offers, written all the same.
      {1,
       1,
       200,
       9,
       1000,
       7,
       {{L"x", -5}, {L"yy", 2147483647}},
       "Zemra-Softkey-Offset=2147483648\nZemra-Softkey-Reverse=TRUE"},
  };
  std::vector<Bytes> seeds;
  options_input::Files first;
  for (const Values& v : kValues) {
    options_input::Files files;
    if (!Written(dir, v, files)) {
      fprintf(stderr, "the game did not write its records\n");
      ok = false;
      break;
    }
    if (seeds.empty()) first = files;
    seeds.push_back(Join(files));
  }
  if (ok) {
    // Damaged: a preference byte changed under its CRC, a short highscore
    // table, an empty saved game, properties lines without a separator or a value
    // and a NUL byte.
    options_input::Files damaged = first;
    (*damaged[options_input::kPreferences])[10] ^= 0x40;
    damaged[options_input::kHighscores]->resize(100);
    damaged[options_input::kSavedGame]->clear();
    static const char kText[] = "Zemra-Test-Localisation\n= true\nZemra-Softkey-Offset=\n\0x=1";
    damaged[options_input::kProperties] = Bytes(kText, kText + sizeof kText - 1);
    seeds.push_back(Join(damaged));
    // Every file there and empty.
    options_input::Files empty;
    for (auto& file : empty) file = Bytes();
    seeds.push_back(Join(empty));
  }
  int n = 0;
  for (const Bytes& seed : seeds) {
    FILE* f = fopen((out + "/seed" + std::to_string(n++)).c_str(), "wb");
    if (f == nullptr) {
      ok = false;
      break;
    }
    ok = fwrite(seed.data(), 1, seed.size(), f) == seed.size() && ok;
    ok = fclose(f) == 0 && ok;
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return ok ? 0 : 1;
}
