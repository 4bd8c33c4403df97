// One pack image through the pack reader and the resource manager: open,
// meta stream, every kind of handle created, every stream read to its end.
// Shared by the libFuzzer target and the damaged-pack test.
#ifndef VAYLO_FUZZ_PACK_HARNESS_H
#define VAYLO_FUZZ_PACK_HARNESS_H

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "CApp.h"
#include "CApplet.h"
#include "CBigFileReader.h"
#include "CFileMgr_Android.h"
#include "CHash.h"
#include "CResource.h"
#include "CResourceManager.h"

namespace pack_harness {

// The least application that lets singletons (file manager, factory) live.
class HarnessApp : public CApp {
 public:
  HarnessApp() {
    m_singletonTable = new CHash();
    m_singletonTable->Init(20, 20, 1);
  }
  int OnInit() override { return 0; }
  void OnFree() override {}
  void OnTimer() override {}
  void OnSystemEvent(unsigned int, unsigned int, unsigned int) override {}
};

inline const std::string& ScratchPath() {
  // Never destroyed: the exit handler below still needs the name.
  static const std::string& path = *new std::string([] {
    const char* tmp = getenv("TMPDIR");
    std::string name =
        std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/vaylo_pack_harness_XXXXXX";
    int fd = mkstemp(name.data());
    if (fd >= 0) close(fd);
    atexit([] { unlink(ScratchPath().c_str()); });
    return name;
  }());
  return path;
}

inline void Drain(CInputStream& in) {
  uint8_t chunk[700];
  for (uint32_t left = in.Available(); left > 0 && !in.m_bError; left = in.Available())
    in.Read(chunk, left < sizeof(chunk) ? left : sizeof(chunk));
}

inline void Run(const uint8_t* data, size_t size) {
  // A new file each time: truncating the old one would flush it to disk.
  unlink(ScratchPath().c_str());
  FILE* file = fopen(ScratchPath().c_str(), "wb");
  if (file == nullptr) return;
  if (size > 0) fwrite(data, 1, size, file);
  fclose(file);
  std::wstring path(ScratchPath().begin(), ScratchPath().end());

  CApp* saved = CApplet::m_pApp;
  int savedDescriptor = CFileMgr_Android::sm_resourceFileDescriptor;
  CFileMgr_Android::sm_resourceFileDescriptor = 0;
  HarnessApp* app = new HarnessApp();
  CApplet::m_pApp = app;
  {
    CBigFileReader reader;
    if (reader.Open(path.c_str())) {
      CResourceManager_v1 manager;
      std::vector<uint32_t> handles = {260,        0x21FF0005, 0x23FF0006, 0x21FF0000,
                                       0x20200005, 0x23210006, 0x06010000, 0x06010001,
                                       0x06010002, 0x06000001, 0x05000012};
      for (uint32_t i = 0; i < 48; ++i) handles.push_back(0x03000000 | i);
      handles.push_back(0);
      CInputStream view;
      for (uint32_t h : handles) {
        if (reader.GetStream(h, view)) Drain(view);
        reader.GetSize(h);
        reader.GetMimeKey(h);
      }
      if (manager.Init(&reader, 50, 8, 1)) {
        for (uint32_t locale = 0; locale < 3; ++locale) {
          manager.SetLocale(locale);
          manager.m_bTestLocalisation = static_cast<uint8_t>(locale == 2);
          for (uint32_t h : handles) {
            CResource* resource = nullptr;
            manager.CreateResource(h, &resource);
          }
        }
        manager.ReleaseResources(handles.data());
        manager.Destroy();
      }
    }
  }
  delete app;
  CApplet::m_pApp = saved;
  CFileMgr_Android::sm_resourceFileDescriptor = savedDescriptor;
}

}  // namespace pack_harness

#endif  // VAYLO_FUZZ_PACK_HARNESS_H
