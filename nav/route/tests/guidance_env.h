// Guidance test support: user data in the temporary root, a guided route over straight roads.
#pragma once
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "guide_env.h"
#include "kq/text_convert.h"
#include "guide_facade.h"
#include "guide_file_fixture.h"

namespace guidetest {

// GBK bytes of a readable UTF-8 text, made by iconv.
inline std::string Gbk(const char* utf8) { return kq::ConvertText(utf8, "UTF-8", "GBK"); }

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& b) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

class GuidanceEnv : public GuideEnv {
 protected:
  // The straight route's first road: 海淀路, its sign 北京路.
  const gfx::CodedName kRingName = gfx::SampleRoadName(0), kExitSign = gfx::SampleRoadName(1);
  void SetUp() override {
    GuideEnv::SetUp();
    GUIDE_VarInit();
    std::snprintf(g_szUserDataPath, sizeof g_szUserDataPath, "%s", files_.root().c_str());
    g_kqNEGlobal.ulFlags &= ~KQFLAG_GUIDING;
    g_kqNEGlobal.cGuideMode = 0;
    g_kqNEGlobal.cLanguage = 0;
  }
  std::string UserFile() const { return files_.root() + "GuideRoad.dat"; }
  // A guided straight-line route start - way point - destination, with texts on its roads.
  void GuideStraight() {
    g_kqNEGlobal.cRouteStyle = 5;
    auto pts = Points(At(0, 0), At(4000, 2000));
    pts[2].lLon = kLon + 2000;
    pts[2].lLat = kLat + 1500;
    pts[2].lMeshNo = 7;
    std::snprintf(pts[0].szRoadName, sizeof pts[0].szRoadName, "start");
    ASSERT_EQ(RoutePro_GetGuideRouteEx(pts.data(), 6, 0, nullptr), 1);
    g_pMultGuideData[0] = g_pGuideData;
    g_lCurRoute = 0;
    GuideRoad& r = g_pGuideData->pGuideRoad[0];
    auto text = [](const char* s) {
      auto* t = static_cast<uint8_t*>(std::calloc(std::strlen(s) + 2, 1));
      std::memcpy(t, s, std::strlen(s));
      return t;
    };
    auto coded = [](const gfx::Bytes& b) {
      auto* t = static_cast<uint8_t*>(std::calloc(b.size() + 2, 1));
      std::memcpy(t, b.data(), b.size());
      return t;
    };
    // Name and sign in text index words, as the guide data holds them; the English ones in text.
    std::free(r.pName);
    r.pName = coded(kRingName.words);
    r.cNameLen = static_cast<uint8_t>(kRingName.words.size());
    r.szLane = reinterpret_cast<char*>(text("LLR"));
    r.cLaneLen = 3;
    r.pSign = coded(kExitSign.words);
    r.cSignLen = static_cast<uint8_t>(kExitSign.words.size());
    r.szEName = reinterpret_cast<char*>(text("Ring"));
    r.cENameLen = 4;
    r.szESign = reinterpret_cast<char*>(text("E4"));
    r.cESignLen = 2;
    r.lPicNo = 77;
    r.lArrNo = 5;
  }
};

}  // namespace guidetest
