// The map module's long-lived files and the reset of its variables.
#include "map_files.h"
#include "mesh_io.h"

#include <cstring>
#include <initializer_list>

#include "file_head.h"
#include "map_bind.h"
#include "map_errors.h"
#include "map_mesh_format.h"
#include "nav_modules.h"
#include "pub_error.h"
#include "pub_path.h"
#include "kq/user_file.h"

// Owns the map module's long-lived read streams and gives its shared variables their start values.
// MAP_VarInit closes whatever is still open and puts the block version back to 1; MAP_FileOpen
// then fills the streams and may raise that version to 2, and MAP_FileClose closes the ones it
// opened. A null pointer means the stream is not open. Opening or closing the index files also
// drops the index records held by the mesh code.
FILE* g_pIdx0 = nullptr;
FILE* g_pIdx1 = nullptr;
FILE* g_pIdx2 = nullptr;
FILE* g_pbmpfp = nullptr;
FILE* g_p3dIdx = nullptr;
FILE* g_p3dIdx1 = nullptr;
FILE* g_p3Dfp = nullptr;
FILE* g_pMaplayfp = nullptr;

int32_t g_BlockVer = 1;
double g_dLonWid0, g_dLatWid0, g_dLonWid1, g_dLatWid1, g_dLonWid2, g_dLatWid2;
int16_t g_siMapRowLon, g_siMapColLat;
// Both arrays are zero until MAP_VarInit copies kAreaTypeOrder and kBits into them.
int32_t m_stAreaTypeOrder[10];
uint32_t g_ulBit[7];
int32_t g_lLastSclLevel;
int16_t g_siLastMapDetail;
int16_t g_siPOIPriority;
int32_t g_lLastMode;
int32_t g_lLastMemMode;
int32_t g_lLay12Part;
int32_t m_MutexRead, m_MutexmapRead, m_MutexbindRead;

namespace {

FILE** const kOwnedFiles[] = {&g_pIdx0,  &g_pIdx1,   &g_pIdx2, &g_pbmpfp,
                              &g_p3dIdx, &g_p3dIdx1, &g_p3Dfp, &g_pMaplayfp};

constexpr int32_t kAreaTypeOrder[10] = {1, 16, 41, 54, 17, 24, 25, 40, 55, 84};
constexpr uint32_t kBits[7] = {1, 2, 4, 8, 16, 32, 64};
constexpr int kBlockVerByte = 2;  // byte of the 3D index head holding the block version

// The format must take the root as %s and then the separator as %c. With root /map/ and separator
// /, "%sidx%c3didx.dat" gives /map/idx/3didx.dat, so the root has to bring its own trailing
// separator.
FILE* OpenFormatted(const char* fmt, const char* root) {
  char path[KQ_MAX_PATH];
  if (!kqnav::FormatPath(path, sizeof path, fmt, root, g_chSlash)) return nullptr;
  return kq::userfile::OpenReadStream(path);
}

void CloseFile(FILE** fp) {
  if (*fp != nullptr) std::fclose(*fp);
  *fp = nullptr;
}

}  // namespace

int MAP_VarInit(void) {
  // A second start-up without a release closes what the first one opened and frees what it built
  // (cached meshes, display layers, the overview, the map root) instead of leaking it.
  for (FILE** fp : kOwnedFiles) CloseFile(fp);
  kqnav::mesh::ForgetIndexRecords();
  if (g_pMapDir != nullptr) MAP_MapallFinal();
  m_MutexRead = m_MutexmapRead = m_MutexbindRead = 0;
  g_dLonWid0 = kqnav::mesh::kLonWid[0];
  g_dLatWid0 = kqnav::mesh::kLatWid[0];
  g_dLonWid1 = kqnav::mesh::kLonWid[1];
  g_dLatWid1 = kqnav::mesh::kLatWid[1];
  g_dLonWid2 = kqnav::mesh::kLonWid[2];
  g_dLatWid2 = kqnav::mesh::kLatWid[2];
  g_siMapRowLon = g_siMapColLat = 0;
  std::memcpy(m_stAreaTypeOrder, kAreaTypeOrder, sizeof kAreaTypeOrder);
  std::memcpy(g_ulBit, kBits, sizeof kBits);
  g_lLastSclLevel = 7;
  g_siLastMapDetail = 0;
  g_siPOIPriority = 0;
  g_lLastMode = 0;
  g_lLastMemMode = 0;
  g_lLay12Part = 4;
  g_BlockVer = 1;
  Mapbind_VarInit();
  return 0;
}

int MAP_FileOpen(const char* mapRoot) {
  if (mapRoot == nullptr) mapRoot = "";
  kqnav::mesh::ForgetIndexRecords();
  // Only the level index files can turn this to 0; failing to open one of the later files sets no
  // error here.
  int result = 1;
  FILE** const idx[kqnav::mesh::kLevels] = {&g_pIdx0, &g_pIdx1, &g_pIdx2};
  for (int level = 0; level < kqnav::mesh::kLevels; ++level) {
    *idx[level] = OpenFormatted(kqnav::mesh::kIndexFormat[level], mapRoot);
    if (*idx[level] == nullptr) {
      kqnav::SetError(kqnav::kErrMapOpenFailed);
      result = 0;  // the remaining files are still tried
    }
  }
  char path[KQ_MAX_PATH];
  if (kqnav::FormatPath(path, sizeof path, "%s%s%c%s", mapRoot, "china", g_chSlash,
                        "3dpin32.dat")) {
    g_pbmpfp = kq::userfile::OpenReadStream(path);
  }
  g_p3dIdx = OpenFormatted("%sidx%c3didx.dat", mapRoot);
  if (g_p3dIdx != nullptr) {
    unsigned char head[KQ_FILEHEAD_SIZE];
    // A short head, or any other value in that byte, leaves g_BlockVer as it was. The read also
    // moves the stream past the head, so a later reader has to seek.
    if (std::fread(head, 1, sizeof head, g_p3dIdx) == sizeof head && head[kBlockVerByte] == 2) {
      g_BlockVer = 2;
    }
  }
  g_p3dIdx1 = OpenFormatted("%sidx%c3didx1.dat", mapRoot);
  return result;
}

int MAP_FileClose(void) {
  // g_p3Dfp and g_pMaplayfp are not in this list; of the functions here, only MAP_VarInit closes
  // them.
  for (FILE** fp : {&g_pIdx0, &g_pIdx1, &g_pIdx2, &g_pbmpfp, &g_p3dIdx, &g_p3dIdx1}) CloseFile(fp);
  kqnav::mesh::ForgetIndexRecords();
  return 1;
}

int MAP_MapInit(const char* mapRoot) { return Mapall_Init(mapRoot); }
