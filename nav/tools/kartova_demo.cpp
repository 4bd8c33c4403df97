// Generates sample data roots in a temporary folder, starts the navigation engine on them,
// prints its versions and error word, and releases it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "jvq_api.h"
#include "nav_fixture.h"

namespace {

void RemoveTree(const std::string& dir) {
  std::string cmd = "rm -rf '" + dir + "'";
  if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", dir.c_str());
}

}  // namespace

int main() {
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/kartova_demo.XXXXXX";
  if (mkdtemp(tmpl.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string base = tmpl;
  kqnav::fixture::Roots roots;
  if (!kqnav::fixture::WriteSampleRoots(base, &roots)) {
    std::fprintf(stderr, "could not write the sample roots under %s\n", base.c_str());
    RemoveTree(base);
    return 1;
  }
  std::printf("map root:  %s\npoi root:  %s\nuser root: %s\n", roots.map.c_str(), roots.poi.c_str(),
              roots.user.c_str());

  int started = JVQ_Initialize(roots.map.c_str(), roots.poi.c_str(), roots.user.c_str());
  std::printf("JVQ_Initialize: %d\n", started);
  std::printf("error word: 0x%08X\n", JVQ_GetLastError());

  NAVIVERSION v;
  if (JVQ_GetVersion(roots.map.c_str(), &v) == 1) {
    std::printf("engine version: %s\n", v.Engine.szVersion);
    std::printf("map data version: %s\n", v.Map.szVersion);
    std::printf("map data: client %s, format %s, product date %s\n", v.szClientId, v.szDataFormat,
                v.szProductDate);
  } else {
    std::printf("map data version: unreadable\n");
  }
  JVQ_Release();
  std::printf("released; error word: 0x%08X\n", JVQ_GetLastError());
  RemoveTree(base);
  return started == 1 ? 0 : 1;
}
