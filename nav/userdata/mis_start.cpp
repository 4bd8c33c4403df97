// User data start-up and release: the favourites in "address", then the tracks in "trc" with the
// avoided roads.
#include <cstring>

#include "nav_modules.h"
#include "pub_error.h"
#include "pub_path.h"
#include "sys_param.h"
#include "track.h"

// User path in use and the one given at start-up.
char g_pcMapDir[KQ_MAX_PATH];
namespace {
char m_pcMapDir[KQ_MAX_PATH];

constexpr uint32_t kErrNullArg = kqnav::ErrorWord(kqnav::kModMisce, kqnav::kCatNormal, 0x1A);
constexpr uint32_t kErrStartFailed = kqnav::ErrorWord(kqnav::kModMisce, kqnav::kCatNormal, 0x22);

// Creates "<user path><name>"; an existing directory is fine and failures are ignored.
void MakeUserDir(const char* name) {
  char path[KQ_MAX_PATH];
  if (kqnav::FormatPath(path, sizeof path, "%s%s", g_pcMapDir, name)) PUB_CreateDirectory(path);
}

int FavoritesStart() {
  MakeUserDir("address");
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
  int tracks = Track_Init();
  if (favorites != tracks) {
    kqnav::SetError(kErrStartFailed);
    return 0;
  }
  return tracks;
}

int MIS_Release(void) { return Track_Quit(); }

int MIS_SetRecodeState(int on) { return Track_SetRecodeState(on); }

int MIS_StopRecode(void) { return Track_Stop(); }

int MIS_SetFavoriteNum(void) { return 1; }
