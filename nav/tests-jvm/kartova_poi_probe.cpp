// Test-only natives for KartovaPoiTest: batches handed to the POI hit callback and generated area,
// class and predictive-word records given to the record builders of libKartova46.
#include <jni.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "jni_builders_user.h"
#include "kq/export.h"
#include "poi_hit_store.h"
#include "poi_facade.h"

namespace {

// Positions of the hits a direct search delivers, in delivery order.
std::vector<POI> g_probeHits;

// Appends copies of the batch, so hits from several callback calls within one search accumulate in
// order; a null list adds nothing whatever its count.
int CollectHits(POI* list, int count) {
  for (int i = 0; list != nullptr && i < count; ++i) g_probeHits.push_back(list[i]);
  return 0;
}

}  // namespace

extern "C" {

// The POI facade's search called directly with a collecting callback: lon, lat of the delivered
// hits in pairs into `positions` (as many as it holds); the search's result.
KQ_EXPORT jint Java_KartovaPoiProbe_searchDirect(JNIEnv* env, jclass, jshort type, jshort cls,
                                                 jint admin, jint lon, jint lat, jint range,
                                                 jintArray positions) {
  // The vector outlives the call, so without this the hits of an earlier search would come first
  // in the output.
  g_probeHits.clear();
  SEARCHCONDITION c{};
  c.nSearchType = type;
  c.nClassType = cls;
  c.lAdminCode = admin;
  c.lLon = lon;
  c.lLat = lat;
  c.lAroundRange = range;
  const int result = POI_SearchPOI(c, CollectHits);
  // Counted in pairs: an array of 5 ints takes at most 2 hits and its last element stays
  // untouched. Hits beyond the array's room are dropped without changing the returned result.
  const jsize n =
      std::min<jsize>(env->GetArrayLength(positions) / 2, static_cast<jsize>(g_probeHits.size()));
  for (jsize i = 0; i < n; ++i) {
    const POI& p = g_probeHits[static_cast<size_t>(i)];
    const jint pos[2] = {p.lLon, p.lLat};
    env->SetIntArrayRegion(positions, 2 * i, 2, pos);
  }
  return result;
}

// Numbers the records from `first`, so a reader can tell batches apart: first 5 and count 2 give
// positions (5, 10) and (6, 12) with names "p5" and "p6".
KQ_EXPORT void Java_KartovaPoiProbe_deliver(JNIEnv*, jclass, jint count, jint first) {
  std::vector<POI> hits(static_cast<size_t>(count > 0 ? count : 0));
  for (jint i = 0; i < count; ++i) {
    POI& p = hits[static_cast<size_t>(i)];
    p = POI{};
    p.lLon = first + i;
    p.lLat = 2 * (first + i);
    p.nPOIType = 101;
    std::snprintf(p.szName, sizeof p.szName, "p%d", first + i);
    // Fills the whole field and leaves no terminating zero, so a reader has to stop at the field's
    // size.
    std::memset(p.szTown, 'T', sizeof p.szTown);
  }
  // A negative count arrives here unchanged, with an empty vector behind it. The records live only
  // until this function returns.
  PoiSearchCallback(hits.data(), count);
}

// Three batches without a usable record: a null list with a positive count, then a real record
// with a negative and a zero count.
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
    // No terminating zero here either, unlike the name above, which snprintf always ends.
    std::memset(a.szAdminSpell, 'S', sizeof a.szAdminSpell);
  }
  return GetAdminInfoList(env, cls, recs.data(), count);
}

KQ_EXPORT jobjectArray Java_KartovaPoiProbe_classes(JNIEnv* env, jclass cls, jint count) {
  std::vector<CLASSINFO> recs(static_cast<size_t>(count > 0 ? count : 0));
  for (jint i = 0; i < count; ++i) {
    CLASSINFO& c = recs[static_cast<size_t>(i)];
    // The sum fits 16 bits up to i = 32667, which gives 32767.
    c.nType = static_cast<int16_t>(100 + i);
    c.nUpperLimit = static_cast<int16_t>(i);
    std::snprintf(c.szName, sizeof c.szName, "c%d", i);
  }
  return GetClassInfoList(env, cls, recs.data(), count);
}

KQ_EXPORT jobjectArray Java_KartovaPoiProbe_words(JNIEnv* env, jclass cls, jint count) {
  std::vector<LWORD> recs(static_cast<size_t>(count > 0 ? count : 0));
  // Record 2, for example, holds 0xB0A3 and 6; the 16-bit value wraps once i passes 20318.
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
  // The town name takes up its whole field unterminated, while the two names before it are one
  // character and a zero.
  std::memset(a.szTownName, 'T', sizeof a.szTownName);
  FillADMININFOEX(env, cls, info, &a);
}

}  // extern "C"
