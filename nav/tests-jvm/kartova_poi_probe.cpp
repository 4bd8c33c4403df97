// Test-only natives for KartovaPoiTest: batches handed to the POI hit callback and generated area,
// class and predictive-word records given to the record builders of libKartova46.
#include <jni.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "jni_builders_user.h"
#include "kq/export.h"
#include "poi_hit_store.h"
#include "poi_services.h"

extern "C" {

KQ_EXPORT void Java_KartovaPoiProbe_deliver(JNIEnv*, jclass, jint count, jint first) {
  std::vector<POI> hits(static_cast<size_t>(count > 0 ? count : 0));
  for (jint i = 0; i < count; ++i) {
    POI& p = hits[static_cast<size_t>(i)];
    p = POI{};
    p.lLon = first + i;
    p.lLat = 2 * (first + i);
    p.nPOIType = 101;
    std::snprintf(p.szName, sizeof p.szName, "p%d", first + i);
    std::memset(p.szTown, 'T', sizeof p.szTown);
  }
  PoiSearchCallback(hits.data(), count);
}

KQ_EXPORT void Java_KartovaPoiProbe_deliverNothing(JNIEnv*, jclass) {
  POI one{};
  PoiSearchCallback(nullptr, 10);
  PoiSearchCallback(&one, -1);
  PoiSearchCallback(&one, 0);
}

KQ_EXPORT jobjectArray Java_KartovaPoiProbe_admins(JNIEnv* env, jclass cls, jint count) {
  std::vector<ADMININFO> recs(static_cast<size_t>(count > 0 ? count : 0));
  for (jint i = 0; i < count; ++i) {
    ADMININFO& a = recs[static_cast<size_t>(i)];
    a.lAdminCode = 110000 + i;
    std::snprintf(a.szAdminName, sizeof a.szAdminName, "a%d", i);
    std::memset(a.szAdminSpell, 'S', sizeof a.szAdminSpell);
  }
  return GetAdminInfoList(env, cls, recs.data(), count);
}

KQ_EXPORT jobjectArray Java_KartovaPoiProbe_classes(JNIEnv* env, jclass cls, jint count) {
  std::vector<CLASSINFO> recs(static_cast<size_t>(count > 0 ? count : 0));
  for (jint i = 0; i < count; ++i) {
    CLASSINFO& c = recs[static_cast<size_t>(i)];
    c.nType = static_cast<int16_t>(100 + i);
    c.nUpperLimit = static_cast<int16_t>(i);
    std::snprintf(c.szName, sizeof c.szName, "c%d", i);
  }
  return GetClassInfoList(env, cls, recs.data(), count);
}

KQ_EXPORT jobjectArray Java_KartovaPoiProbe_words(JNIEnv* env, jclass cls, jint count) {
  std::vector<LWORD> recs(static_cast<size_t>(count > 0 ? count : 0));
  for (jint i = 0; i < count; ++i)
    recs[static_cast<size_t>(i)] =
        LWORD{static_cast<uint16_t>(0xB0A1 + i), static_cast<uint32_t>(3 * i)};
  return GetLWORDList(env, cls, recs.data(), count);
}

KQ_EXPORT void Java_KartovaPoiProbe_adminEx(JNIEnv* env, jclass cls, jobject info) {
  ADMININFOEX a{};
  a.lAdminCode = 110108;
  std::strcpy(a.szProvName, "P");
  std::strcpy(a.szCityName, "C");
  std::memset(a.szTownName, 'T', sizeof a.szTownName);
  FillADMININFOEX(env, cls, info, &a);
}

}  // extern "C"
