// A store folder holding the generated sample pack "vaylo2.big", handed to
// the link layer as Java does (store path and pack name) for the scope of a
// test, so the game's application starts over it.
#ifndef VAYLO_TESTS_SAMPLEPACKFILES_H
#define VAYLO_TESTS_SAMPLEPACKFILES_H

#include <string>

#include "PackWriter.h"
#include "kq/testing.h"

class SamplePackFiles {
 public:
  using PathFn = void (*)(const char*, int);

  // The link entries are passed in so a library loaded with dlopen is served too.
  SamplePackFiles(PathFn storeDir, PathFn resFileName, bool withPack = true)
      : m_storeDir(storeDir), m_resFileName(resFileName) {
    if (withPack)
      packwriter::WriteFile(dir.file("vaylo2.big"),
                            packwriter::BuildPack(packwriter::SamplePack()));
    m_storeDir(dir.path().c_str(), static_cast<int>(dir.path().size()));
    m_resFileName("vaylo2.big", 10);
  }
  ~SamplePackFiles() {
    m_storeDir(nullptr, 0);
    m_resFileName(nullptr, 0);
  }

  kq::testing::TempDir dir;

 private:
  PathFn m_storeDir;
  PathFn m_resFileName;
};

#endif  // VAYLO_TESTS_SAMPLEPACKFILES_H
