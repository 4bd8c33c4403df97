// A resource manager over a small pack of the kinds a stored surface
// description names by handle: a palette PNG for its source image, a short
// and a whole palette and a binary block; beside them a plain software
// surface (which the platform's resource factory makes only on the GL
// device). With it in place, the handles of a stored description resolve as
// in the game. Shared by the image fuzz target, its seed writer and the
// stored-description tests.
#ifndef VAYLO_FUZZ_IMAGE_RESOURCES_H
#define VAYLO_FUZZ_IMAGE_RESOURCES_H

#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "BigResourcePack.h"
#include "CApp.h"
#include "CBigFileReader.h"
#include "CResource.h"
#include "CRenderSurface.h"
#include "CResourceManager.h"
#include "ICRenderSurface.h"
#include "ImageWriters.h"
#include "PackWriter.h"
#include "RSBFormat.h"

namespace image_resources {

// Handles of the pack.
constexpr uint32_t kPalettePng = 0x03000001;    // 8 x 1, 8 palette entries, pixel x has index x
constexpr uint32_t kShortPalette = 0x03000002;  // raw palette of 4 entries
constexpr uint32_t kWholePalette = 0x03000003;  // raw palette of 256 entries
constexpr uint32_t kBinary = 0x03000004;        // a raw block
constexpr uint32_t kSurface = 0x03000005;       // a plain 4 x 2 x8r8g8b8 software surface

constexpr uint32_t kMimeRawPalette = 0x40547DA2;
constexpr uint32_t kMimeBinary = 0x374F8659;

// Colour of entry i of the short palette, as the palette loader keeps it.
inline uint32_t ShortEntry(int i) {
  return 0xFF000000u | (0x112233u * static_cast<uint32_t>(i + 1));
}
// Colour of entry i of the PNG's own palette.
inline uint32_t PngEntry(int i) { return 0xFF000000u | (0x0A0B0Cu * static_cast<uint32_t>(i + 1)); }
// Colour of entry i of the whole palette.
inline uint32_t WholeEntry(int i) {
  return 0xFF000000u | (0x010101u * static_cast<uint32_t>(255 - i));
}

inline packwriter::Bytes RawPalette(int count, uint32_t (*entry)(int)) {
  packwriter::Bytes b;
  for (int i = 0; i < count; ++i) {
    const uint32_t v = entry(i);
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v >> 16));
    b.push_back(0);
  }
  return b;
}

inline packwriter::Pack ResourcePack() {
  std::vector<png_color> own;
  for (int i = 0; i < 8; ++i) {
    const uint32_t v = PngEntry(i);
    own.push_back(png_color{static_cast<png_byte>(v >> 16), static_cast<png_byte>(v >> 8),
                            static_cast<png_byte>(v)});
  }
  const packwriter::Bytes png =
      imagewriters::PalettePng(8, 1, 8, own, [](int x, int) { return x; }).Build();
  const std::pair<uint32_t, std::pair<uint32_t, packwriter::Bytes>> entries[] = {
      {kPalettePng, {0xB7178678, png}},
      {kShortPalette, {kMimeRawPalette, RawPalette(4, ShortEntry)}},
      {kWholePalette, {kMimeRawPalette, RawPalette(256, WholeEntry)}},
      {kBinary, {kMimeBinary, packwriter::Bytes(24, 0x5A)}},
  };
  packwriter::Pack pack;
  for (const auto& [handle, kind] : entries) {
    packwriter::Entry e;
    e.index = BigPack::HandleIndex(handle);
    e.mime = kind.first;
    e.data = kind.second;
    pack.entries.push_back(e);
  }
  packwriter::Entry meta;
  meta.index = BigPack::HandleIndex(BigPack::kMetaHandle);
  meta.data = packwriter::BuildMeta(packwriter::Meta());
  pack.entries.push_back(meta);
  std::sort(
      pack.entries.begin(), pack.entries.end(),
      [](const packwriter::Entry& a, const packwriter::Entry& b) { return a.index < b.index; });
  return pack;
}

// The pack file of a scope the process keeps to its end (the fuzz target's):
// removed when the process exits.
inline std::string& KeptPackPath() {
  static std::string path;
  return path;
}

// The pack in a temporary file, opened, its resources created and the
// manager made the running application's. Needs a running application whose
// resource manager is free; gives it back empty when destroyed.
class Scope {
 public:
  Scope() {
    const char* tmp = getenv("TMPDIR");
    std::string name =
        std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/vaylo_image_res_XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) return;
    close(fd);
    m_path = name;
    KeptPackPath() = name;
    static const bool removed_at_exit = [] {
      atexit([] {
        if (!KeptPackPath().empty()) unlink(KeptPackPath().c_str());
      });
      return true;
    }();
    (void)removed_at_exit;
    if (!packwriter::WriteFile(m_path, packwriter::BuildPack(ResourcePack()))) return;
    const std::wstring wide(m_path.begin(), m_path.end());
    if (!m_reader.Open(wide.c_str())) return;
    if (!m_manager.Init(&m_reader, 16, 4, 1)) return;
    CApp::Running()->m_resourceManager = &m_manager;
    bool all = true;
    for (uint32_t h : {kShortPalette, kWholePalette, kBinary}) {
      CResource* r = nullptr;
      all = m_manager.CreateResource(h, &r) == 3 && all;
    }
    // The manager owns the surface's resource from here.
    auto* surface = new CResourceRenderSurface();
    auto* pixels = new CRenderSurface_SW_OffScreen();
    surface->m_pData = pixels;
    surface->m_handle = kSurface;
    surface->m_bLoaded = 1;
    const ICRenderSurface::Param plain[] = {
        {ICRenderSurface::Width, 4},
        {ICRenderSurface::Height, 2},
        {ICRenderSurface::ColorBufferFormat, RSBFormat_X8R8G8B8},
        {0, 0}};
    all = pixels->Initialize(plain) == 1 && all;
    if (!m_manager.AddResource(surface)) {
      delete surface;
      all = false;
    }
    m_ok = all;
  }
  ~Scope() {
    if (CApp::Running() != nullptr && CApp::Running()->m_resourceManager == &m_manager)
      CApp::Running()->m_resourceManager = nullptr;
    m_manager.Destroy();
    m_reader.Close();
    if (!m_path.empty()) unlink(m_path.c_str());
    if (KeptPackPath() == m_path) KeptPackPath().clear();
  }
  bool ok() const { return m_ok; }

 private:
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

  std::string m_path;
  CBigFileReader m_reader;
  CResourceManager_v1 m_manager;
  bool m_ok = false;
};

// Stored descriptions that name the pack's handles: seeds of the image fuzz
// target, each with the image harness's transform byte 0 last.
inline std::vector<std::pair<std::string, packwriter::Bytes>> DescriptionSeeds() {
  using S = ICRenderSurface;
  const std::pair<const char*, std::vector<std::pair<uint32_t, uint32_t>>> seeds[] = {
      {"surface_short_palette_x8r8g8b8.desc",
       {{S::ColorBufferFormat, RSBFormat_X8R8G8B8},
        {S::PointerToPalette, kShortPalette},
        {S::PointerToSourceImageStream, kPalettePng}}},
      {"surface_short_palette_a8b8g8r8.desc",
       {{S::ColorBufferFormat, RSBFormat_A8B8G8R8},
        {S::PointerToPalette, kShortPalette},
        {S::PointerToSourceImageStream, kPalettePng}}},
      {"surface_whole_palette.desc",
       {{S::ColorBufferFormat, RSBFormat_X8R8G8B8},
        {S::PointerToPalette, kWholePalette},
        {S::PointerToSourceImageStream, kPalettePng}}},
      {"surface_binary_as_palette.desc",
       {{S::ColorBufferFormat, RSBFormat_X8R8G8B8},
        {S::PointerToPalette, kBinary},
        {S::PointerToSourceImageStream, kPalettePng}}},
      {"surface_palette_as_reference.desc",
       {{S::PointerToReferenceImage, kShortPalette}, {S::Width, 2}, {S::Height, 2}}},
      {"surface_reference.desc", {{S::PointerToReferenceImage, kSurface}}},
  };
  std::vector<std::pair<std::string, packwriter::Bytes>> out;
  for (const auto& [name, pairs] : seeds) {
    packwriter::Bytes b = imagewriters::StoredDescription(pairs);
    b.push_back(0);  // the harness reads its transform from the last byte
    out.emplace_back(name, b);
  }
  return out;
}

}  // namespace image_resources

#endif  // VAYLO_FUZZ_IMAGE_RESOURCES_H
