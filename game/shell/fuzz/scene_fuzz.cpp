// Fuzz target of the M3G kit's scene reader (with its PNG, decompression and
// file hooks, and the animation of what it read) and of the host's PNG hook:
// the first byte chooses which one reads the rest. Bit 0: a PNG file; bit 1:
// scene files whose checksums the target writes first, so that mutations
// reach the records behind them; bit 2: up to four scene files, each a u32
// little-endian length and its bytes, written as p0.kqsc to p3.kqsc into the
// target's folder, which a file manager of the target's own serves as the
// application folder, and p0.kqsc read by name, so that external sections
// open the others.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "CApp.h"
#include "CApplet.h"
#include "CHash.h"
#include "JNILink.h"
#include "kq/fuzz_dir.h"
#include "m3g/host_hooks.h"
#include "m3g/kit.h"

namespace {

// The least application under which the file manager singleton lives; made
// once, its folder the target's own.
class FilesApp : public CApp {
 public:
  FilesApp() {
    m_singletonTable = new CHash();
    m_singletonTable->Init(20, 20, 1);
  }
  int OnInit() override { return 0; }
  void OnFree() override {}
  void OnTimer() override {}
  void OnSystemEvent(unsigned int, unsigned int, unsigned int) override {}
};

const std::string& Folder() {
  static const std::string& folder = []() -> const std::string& {
    const std::string& dir = kq::fuzz::WorkDir("game_scene_fuzz");
    JNILink_initStoreDirPath(dir.c_str(), static_cast<int>(dir.size()));
    CApplet::m_pApp = new FilesApp();
    return dir;
  }();
  return folder;
}

void RepairChecksum(std::vector<uint8_t>& scene) {
  if (scene.size() < 12) return;
  const uint32_t adler =
      static_cast<uint32_t>(adler32(1, scene.data() + 12, static_cast<uInt>(scene.size() - 12)));
  for (int i = 0; i < 4; ++i) scene[8 + i] = static_cast<uint8_t>(adler >> (8 * i));
}

// Writes the records as p0.kqsc..p3.kqsc (absent ones removed); false without p0.
bool WriteFiles(const uint8_t* p, size_t n, bool repair) {
  const std::string& folder = Folder();
  int written = 0;
  for (; written < 4 && n >= 4; ++written) {
    const uint32_t length = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                            static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    p += 4;
    n -= 4;
    const size_t take = length < n ? length : n;
    std::vector<uint8_t> file(p, p + take);
    p += take;
    n -= take;
    if (repair) RepairChecksum(file);
    const std::string name = folder + "/p" + std::to_string(written) + ".kqsc";
    FILE* out = fopen(name.c_str(), "wb");
    if (out == nullptr) return false;
    const bool ok = fwrite(file.data(), 1, file.size(), out) == file.size();
    if (fclose(out) != 0 || !ok) return false;
  }
  for (int i = written; i < 4; ++i) remove((folder + "/p" + std::to_string(i) + ".kqsc").c_str());
  return written > 0;
}

void Animate(m3g::ILoader* loader) {
  m3g::IObject3D* root = nullptr;
  if (loader->getRoot(0, &root) == 0 && root != nullptr) {
    // The file's tracks applied: keyframes sampled and set on their objects.
    for (int32_t t : {0, 37, 1000000}) root->animate(t);
    root->Release();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 22)) return 0;
  m3g::ISwerve* system = nullptr;
  if (swvNew(&system) != 0) return 0;
  const uint8_t* body = data + 1;
  const int32_t length = static_cast<int32_t>(size - 1);
  std::vector<uint8_t> repaired;
  if ((data[0] & 7) == 2 && length >= 12) {
    repaired.assign(body, body + length);
    RepairChecksum(repaired);
    body = repaired.data();
  }
  if (data[0] & 4) {
    m3g::ILoader* loader = nullptr;
    if (WriteFiles(body, static_cast<size_t>(length), (data[0] & 2) != 0) &&
        system->createObject(m3g::kTypeLoader, reinterpret_cast<void**>(&loader)) == 0) {
      if (loader->loadNamed("p0.kqsc", 0) == 0) Animate(loader);
      loader->Release();
    }
  } else if (data[0] & 1) {
    m3g::IImage2D* image = nullptr;
    swvPNGLoadBuffer(system, length, body, &image);
    if (image != nullptr) image->Release();
  } else {
    m3g::ILoader* loader = nullptr;
    if (system->createObject(m3g::kTypeLoader, reinterpret_cast<void**>(&loader)) == 0) {
      if (loader->loadBuffer(length, body, 0) == 0) Animate(loader);
      loader->Release();
    }
  }
  system->Release();
  return 0;
}
