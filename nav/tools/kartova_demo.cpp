// Generates sample data roots in a temporary folder, starts the navigation engine on them,
// prints its versions and error word, and releases it.
#include <iconv.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "jvq_api.h"
#include "nav_fixture.h"
#include "poi_facade.h"

namespace {

// GBK text of a place record as UTF-8 for the terminal.
std::string Utf8(const char* gbk, size_t cap) {
  std::string in(gbk, strnlen(gbk, cap)), out(in.size() * 2 + 4, '\0');
  iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) return in;
  char* src = in.data();
  char* dst = out.data();
  size_t left = in.size(), room = out.size();
  const bool ok = iconv(cd, &src, &left, &dst, &room) != static_cast<size_t>(-1);
  iconv_close(cd);
  out.resize(out.size() - room);
  return ok ? out : in;
}

int PrintHits(POI* list, int n) {
  for (int i = 0; i < n && i < 5; ++i) {
    std::printf("  %-16s class %4d  %d,%d  key %d\n",
                Utf8(list[i].szName, sizeof list[i].szName).c_str(), list[i].nPOIType, list[i].lLon,
                list[i].lLat, list[i].lDistance);
  }
  return 0;
}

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
  // The roots lie in a temporary folder whose path may be long: each is named below it.
  const auto below = [&](const std::string& root) {
    return root.compare(0, base.size(), base) == 0 ? "<work folder>" + root.substr(base.size())
                                                   : root;
  };
  std::printf("map root:  %s\npoi root:  %s\nuser root: %s\n", below(roots.map).c_str(),
              below(roots.poi).c_str(), below(roots.user).c_str());

  int started = JVQ_Initialize(roots.map.c_str(), roots.poi.c_str(), roots.user.c_str());
  std::printf("JVQ_Initialize: %d\n", started);
  std::printf("error word: 0x%08X\n", JVQ_GetLastError());

  if (started == 1) {
    // A keyword search over the whole country and a search around a point (GBK "店", "shop").
    SEARCHCONDITION c{};
    c.szKeyWord = "\xB5\xEA";
    std::printf("keyword search, whole country:\n");
    std::printf("  %d hits\n", POI_SearchPOI(c, PrintHits));
    c = SEARCHCONDITION{};
    c.nSearchType = 4;
    c.lLon = 116400000;
    c.lLat = 39900000;
    c.lAroundRange = 20000;
    std::printf("search within 20 km of 116.4E 39.9N, nearest first (metres):\n");
    std::printf("  %d hits\n", POI_SearchPOI(c, PrintHits));
  }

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
