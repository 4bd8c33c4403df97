// User data start-up and release: the favourites in "address" and the tracks in "trc".
#include <cstring>

#include "nav_modules.h"
#include "pub_error.h"
#include "pub_path.h"
#include "sys_param.h"

// User path in use and the one given at start-up.
char g_pcMapDir[KQ_MAX_PATH];
namespace {
char m_pcMapDir[KQ_MAX_PATH];
bool m_bRecording = false;  // track recording switched on

constexpr uint32_t kErrNullArg = kqnav::ErrorWord(kqnav::kModMisce, kqnav::kCatNormal, 0x1A);
constexpr uint32_t kErrStartFailed = kqnav::ErrorWord(kqnav::kModMisce, kqnav::kCatNormal, 0x22);
constexpr int kParamTrackValidDist = 62;
constexpr int32_t kStartTrackValidDist = 30;  // metres, set by the track store at its start

// Creates "<user path><name>"; an existing directory is fine and failures are ignored.
void MakeUserDir(const char* name) {
  char path[KQ_MAX_PATH];
  if (kqnav::FormatPath(path, sizeof path, "%s%s", g_pcMapDir, name)) PUB_CreateDirectory(path);
}

int FavoritesStart() {
  MakeUserDir("address");
  return 1;
}

int TracksStart() {
  MakeUserDir("trc");
  PUB_SetParam(kParamTrackValidDist, kStartTrackValidDist);
  return 1;
}

}  // namespace

int MIS_Initialize(const char* userRoot) {
  if (userRoot == nullptr) {
    kqnav::SetError(kErrNullArg);
    return 0;
  }
  if (!kqnav::CopyRoot(g_pcMapDir, userRoot) || !kqnav::CopyRoot(m_pcMapDir, userRoot)) {
    kqnav::SetError(kqnav::ErrorWord(kqnav::kModMisce, kqnav::kCatIO, kqnav::kIOInvalidPath));
    return 0;
  }
  int favorites = FavoritesStart();
  int tracks = TracksStart();
  if (favorites != tracks) {
    kqnav::SetError(kErrStartFailed);
    return 0;
  }
  return tracks;
}

int MIS_Release(void) { return 1; }

int MIS_SetRecodeState(int on) {
  m_bRecording = on != 0;
  return 1;
}

int MIS_StopRecode(void) {
  m_bRecording = false;
  return 1;
}

int MIS_SetFavoriteNum(void) { return 1; }
