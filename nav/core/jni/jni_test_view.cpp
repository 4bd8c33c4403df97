// Natives of com.quillfen.jvq.Kartova for the GL test view: the engine smoke test (start-up, a
// planned route between two fixed points, the simulated drive), the renderer callbacks of a
// spinning textured cube and the natives that do nothing.
#include <android/log.h>
#include <jni.h>

#include <cstdlib>
#include <vector>

#include "jvq_api.h"
#include "jvq_route_api.h"
#include "kq/export.h"
#include "map_bind.h"
#include "test_view.h"

namespace {

// The smoke test's data root (map, POI and user data alike); KARTOVA46_ROOT, read once, replaces
// it (a folder path ending with the separator).
constexpr const char* kTestViewRoot = "/sdcard/pelorindata46/mapdata/";
constexpr int32_t kTestStartLon = 116410896, kTestStartLat = 39920891;
constexpr int32_t kTestDestLon = 116304575, kTestDestLat = 39992922;
constexpr int kTestRoutePoints = 5;  // room of the route-point block

const char* TestViewRoot() {
  static const char* root = [] {
    const char* env = std::getenv("KARTOVA46_ROOT");
    return env != nullptr && env[0] != '\0' ? env : kTestViewRoot;
  }();
  return root;
}

// Parameters of the test view, in the order they are written.
struct TestViewParam {
  int id;
  int value;
};
constexpr TestViewParam kTestViewParams[] = {
    {0, 800 << 16 | 480},   // screen 480 x 800
    {1, 800 << 16 | 240},   // junction zoom rectangle
    {2, 800 << 16 | 480},   // whole-route rectangle
    {64, 1},                // 3D style
    {7, 1},                 // 3D buildings shown
    {3, 2},                 // perspective view
    {10, 666 << 16 | 240},  // screen centre
};
constexpr int kParamRouteStyle = 22, kParamReadOnly17 = 17;

// The first road bound at (lon, lat) with the point itself as its position; false when none.
bool BindTestPoint(int32_t lon, int32_t lat, ROADINFO* out) {
  ROADINFO* roads = nullptr;
  if (JVQ_GetBindRoad(&roads, lon, lat, 0) < 1 || roads == nullptr) return false;
  *out = roads[0];
  out->lLon = lon;
  out->lLat = lat;
  return true;
}

}  // namespace

extern "C" {

// 1 simulated drive started; 0 start-up or planning failed; -1 / -2 the start / destination binds
// to no road. The engine stays as far as it got.
KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_nativeInit(JNIEnv*, jclass) {
  __android_log_print(ANDROID_LOG_INFO, "jni", "nativeInit");
  const char* root = TestViewRoot();
  if (JVQ_Initialize(root, root, root) != 1) return 0;
  __android_log_print(ANDROID_LOG_INFO, "jni", "JVQ_Initialize");
  for (const TestViewParam& p : kTestViewParams) JVQ_SetParam(p.id, p.value);
  JVQ_MoveMap(1, kTestStartLon, kTestStartLat);
  JVQ_MoveMap(3, 0, 0);
  ROADINFO points[kTestRoutePoints] = {};
  if (!BindTestPoint(kTestStartLon, kTestStartLat, &points[0])) return -1;
  if (!BindTestPoint(kTestDestLon, kTestDestLat, &points[1])) return -2;
  JVQ_SetParam(kParamRouteStyle, 0);
  if (JVQ_GetRoutePlan(2, points) == 0) return 0;
  JVQ_SetParam(kParamReadOnly17, 1);
  JVQ_MoveMap(2, 0, 0);
  JVQ_StartSimulate();
  return 1;
}

KQ_EXPORT void Java_com_quillfen_jvq_Kartova_nativeResize(JNIEnv*, jclass, jint, jint) {}

KQ_EXPORT void Java_com_quillfen_jvq_Kartova_nativeRender(JNIEnv*, jclass) {}

KQ_EXPORT void Java_com_quillfen_jvq_Kartova_nativeDone(JNIEnv*, jclass) {}

KQ_EXPORT void Java_com_quillfen_jvq_Kartova_nativePause(JNIEnv*, jclass) {}

KQ_EXPORT jint Java_com_quillfen_jvq_Kartova_setTextureData(JNIEnv* env, jclass, jbyteArray pixels,
                                                            jint spare, jint width, jint height) {
  const jsize n = pixels != nullptr ? env->GetArrayLength(pixels) : 0;
  if (n < 1) return 0;
  std::vector<uint8_t> bytes(static_cast<size_t>(n));
  env->GetByteArrayRegion(pixels, 0, n, reinterpret_cast<jbyte*>(bytes.data()));
  return kqnav::TestView_SetTexture(bytes.data(), bytes.size(), spare, width, height);
}

KQ_EXPORT void Java_com_quillfen_jvq_Kartova_onSurfaceCreated(JNIEnv*, jclass, jobject, jobject) {
  kqnav::TestView_SurfaceCreated();
}

KQ_EXPORT void Java_com_quillfen_jvq_Kartova_onSurfaceChanged(JNIEnv*, jclass, jint width,
                                                              jint height) {
  kqnav::TestView_SurfaceChanged(width, height);
}

KQ_EXPORT void Java_com_quillfen_jvq_Kartova_onDrawFrame(JNIEnv*, jclass, jobject) {
  kqnav::TestView_DrawFrame();
}

}  // extern "C"
