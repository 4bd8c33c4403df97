// Device information for the firmware update service: memory-card directories, battery, the
// device information text and whether the image writer is installed. Debug lines go to standard
// output without a line end.
#include "tolvu_engine.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "device_machine.h"
#include "kq/mount_text.h"

using tolvu_engine::kPropertyCapacity;

namespace {

constexpr char kMountsPath[] = "/proc/mounts";
constexpr char kCapacityPath[] = "/sys/class/power_supply/battery/capacity";
constexpr char kStatusPath[] = "/sys/class/power_supply/battery/status";
constexpr char kImageWriterPath[] = "/sbin/tolvu";
constexpr char kInternalCard[] = "/mnt/sdcard";
constexpr char kExternalCard[] = "/mnt/sdcard/external_sd";
constexpr char kPlatformCode[] = "QOLVE";
constexpr char kVersion[] = "1.0";
constexpr int kInfoCapacity = 1024;
constexpr int kInstallUnknown = 999;

int m_installed = kInstallUnknown;

// Properties whose values identify the subscriber: never logged.
bool IsPrivateProperty(const char* name) {
  return strcmp(name, "ril.IMEI") == 0 || strcmp(name, "gsm.sim.msisdn") == 0;
}

// `text` into `out` of `capacity` bytes, cut to fit and always terminated: items and the record
// are as long as their buffers allow, and what does not fit is left off the end.
void CopyCut(char* out, size_t capacity, std::string_view text) {
  const size_t n = std::min(text.size(), capacity - 1);
  memcpy(out, text.data(), n);
  out[n] = '\0';
}

void CopyItem(char* out, const char* text) { CopyCut(out, kTolvuItemCapacity, text); }

int ItemLength(const char* out) { return static_cast<int>(strlen(out)); }

// "%s/%s/%s<tail>" over three properties, empty unless all three are non-empty.
int JoinVersion(char* out, const char* first, const char* last) {
  char a[kTolvuItemCapacity] = {}, official[kTolvuItemCapacity] = {}, sw[kTolvuItemCapacity] = {};
  GetPropData(first, a);
  GetPropData("ril.official_kzqver", official);
  GetPropData("ril.sw_ver", sw);
  out[0] = '\0';
  if (a[0] != '\0' && official[0] != '\0' && sw[0] != '\0') {
    const std::string joined =
        std::string(a) + "/" + official + "/" + sw + "/" + (last != nullptr ? a : "");
    CopyCut(out, kTolvuItemCapacity, joined);
  }
  return ItemLength(out);
}

}  // namespace

namespace tolvu_engine {
void ForgetInstallCheckForTesting() { m_installed = kInstallUnknown; }
}  // namespace tolvu_engine

int IsExistFile(const char* path) {
  if (path == nullptr || path[0] == '\0') return 1;
  struct stat st;
  if (stat(path, &st) == 0) {
    printf("VQM FILE:0x%08X", static_cast<unsigned>(st.st_mode));
    return 0;
  }
  int error = errno;
  printf("VQM ERR:[0x%08X:%s]%d", static_cast<unsigned>(error), strerror(error), error);
  return 1;
}

int IsMountPath(const char* path) {
  if (path == nullptr) return 0;
  char full[tolvu_engine::kPathMax];
  FILE* f = nullptr;
  if (tolvu_engine::MachinePath(kMountsPath, full, sizeof full)) f = fopen(full, "re");
  if (f == nullptr) {
    printf("IsMountPath open error");
    return 0;
  }
  // Whole lines, whatever their length: a mount point is any path the system accepts. The
  // device and the mount point are compared as the paths they stand for (the table escapes
  // blanks, tabs, line ends and backslashes).
  char* line = nullptr;
  size_t cap = 0;
  int found = 0;
  ssize_t length;
  while (!found && (length = getline(&line, &cap, f)) > 0) {
    std::vector<std::string> fields =
        kq::mounttext::Fields(std::string_view(line, static_cast<size_t>(length)), 2);
    if (fields.size() < 2) continue;
    if (fields[0] == path || fields[1] == path) {
      printf("IsMountPath FIND[%s]", path);
      found = 1;
    }
  }
  free(line);
  fclose(f);
  return found;
}

int GetPropData(const char* name, char* out) {
  if (name == nullptr || strlen(name) < 3) {
    printf("GPD INPUT ERROR");
    return -1;
  }
  printf("GetPropData ++");
  char text[kPropertyCapacity];
  if (!tolvu_engine::RunGetprop(name, text, sizeof text)) text[0] = '\0';
  char* end = strchr(text, '\n');
  if (end != nullptr) *end = '\0';
  CopyItem(out, text);
  int length = ItemLength(out);
  const char* shown = length == 0 ? "NO DATA" : (IsPrivateProperty(name) ? "(not logged)" : out);
  printf("GetPropData %s(%d) [%s]", name, length, shown);
  printf("GetPropData --");
  return length;
}

int IsSupportIntStorage() {
  char state[kTolvuItemCapacity] = {}, stateSd[kTolvuItemCapacity] = {};
  GetPropData("EXTERNAL_STORAGE_STATE", state);
  GetPropData("EXTERNAL_STORAGE_STATE_SD", stateSd);
  int supported = state[0] != '\0' && stateSd[0] != '\0';
  printf("[IsSupportIntStorage]state %s[%s:%s]", supported ? "true" : "false", state, stateSd);
  return supported;
}

bool IsSupportTolvu() {
  if (m_installed == kInstallUnknown) {
    char full[tolvu_engine::kPathMax];
    bool exists =
        tolvu_engine::MachinePath(kImageWriterPath, full, sizeof full) && IsExistFile(full) == 0;
    m_installed = exists ? 1 : 0;
  }
  return m_installed == 1;
}

int _tolvuStart(char*, char*, char*) { return 0; }

int _tolvuGetIntSDCARD(char* out) {
  // Not mounted: the text is left as it is.
  if (!IsSupportIntStorage() || !IsMountPath(kInternalCard)) return 0;
  snprintf(out, kTolvuItemCapacity, "%s/", kInternalCard);
  return ItemLength(out);
}

int _tolvuGetExtSDCARD(char* out) {
  const char* dir = IsSupportIntStorage() ? kExternalCard : kInternalCard;
  if (!IsMountPath(dir)) return 0;
  snprintf(out, kTolvuItemCapacity, "%s%s", dir, "/");
  return ItemLength(out);
}

int _tolvuGetBattLevel(char* out) {
  char text[64];
  long level = 0;
  if (tolvu_engine::ReadSmallFile(kCapacityPath, text, sizeof text)) {
    level = strtol(text, nullptr, 10);
    if (level > INT_MAX) level = INT_MAX;
    if (level < INT_MIN) level = INT_MIN;
  }
  snprintf(out, kTolvuItemCapacity, "%ld", level);
  return ItemLength(out);
}

int _tolvuGetChargingMode(char* out) {
  char text[64];
  int charging = 0;
  if (tolvu_engine::ReadSmallFile(kStatusPath, text, sizeof text)) {
    // Charging and Full: on the charger; Discharging, Empty and anything else: not.
    charging = text[0] == 'C' || text[0] == 'F';
  }
  snprintf(out, kTolvuItemCapacity, "%d", charging);
  return ItemLength(out);
}

int _tolvuGetModelName(char* out) {
  out[0] = '\0';
  GetPropData("ro.product.model", out);
  return ItemLength(out);
}

int _tolvuGetSWVersion(char* out) { return JoinVersion(out, "ro.build.PDA", "last"); }
int _tolvuGetHIDVersion(char* out) { return JoinVersion(out, "ro.build.hidden_ver", "last"); }
int _tolvuGetDISPVersion(char* out) { return JoinVersion(out, "ro.build.PDA", nullptr); }

int _tolvuGetProductCode(char* out) {
  out[0] = '\0';
  GetPropData("ril.product_code", out);
  if (strlen(out) < 3 || strcmp(out, "Not Active") == 0) CopyItem(out, "XXX");
  return ItemLength(out);
}

int _tolvuGetBuyerCode(char* out) {
  char pda[kTolvuItemCapacity] = {};
  GetPropData("ro.build.PDA", pda);
  size_t n = strlen(pda);
  out[0] = '\0';
  if (n > 5) {
    out[0] = pda[n - 5];
    out[1] = pda[n - 4];
    out[2] = '\0';
  }
  return ItemLength(out);
}

int _tolvuGetPlatformCode(char* out) {
  CopyItem(out, kPlatformCode);
  return ItemLength(out);
}

int _tolvuGetIMEI(char* out) {
  out[0] = '\0';
  GetPropData("ril.IMEI", out);
  return ItemLength(out);
}

int _tolvuGetSN(char* out) {
  out[0] = '\0';
  return 0;
}

int _tolvuGetPN(char* out) {
  out[0] = '\0';
  GetPropData("gsm.sim.msisdn", out);
  return ItemLength(out);
}

int _tolvuGetVersion(char* buffer) {
  CopyItem(buffer, kVersion);
  return ItemLength(buffer);
}

extern "C" {

int tolvuStart(char* a, char* b, char* c) {
  _tolvuStart(a, b, c);
  return 0;
}

int tolvuLocation(char* internalDir, char* externalDir) {
  if (internalDir != nullptr) _tolvuGetIntSDCARD(internalDir);
  if (externalDir != nullptr) _tolvuGetExtSDCARD(externalDir);
  return 0;
}

int tolvuGetBattery(int* level, int* charging) {
  char text[kTolvuItemCapacity];
  _tolvuGetBattLevel(text);
  if (level != nullptr) *level = atoi(text);
  _tolvuGetChargingMode(text);
  if (charging != nullptr) *charging = atoi(text);
  return 0;
}

int selfGetDeviceInfo(char* buffer, int* length) {
  int capacity = length != nullptr ? *length : 0;
  if (buffer != nullptr && capacity > 0) memset(buffer, 0, static_cast<size_t>(capacity));

  char model[kTolvuItemCapacity] = {}, sw[kTolvuItemCapacity] = {}, hid[kTolvuItemCapacity] = {},
       disp[kTolvuItemCapacity] = {}, product[kTolvuItemCapacity] = {},
       buyer[kTolvuItemCapacity] = {}, platform[kTolvuItemCapacity] = {},
       imei[kTolvuItemCapacity] = {}, sn[kTolvuItemCapacity] = {}, pn[kTolvuItemCapacity] = {};
  // The first seven in order; the first empty one is the result.
  int (*const readers[])(char*) = {_tolvuGetModelName,   _tolvuGetSWVersion,   _tolvuGetHIDVersion,
                                   _tolvuGetDISPVersion, _tolvuGetProductCode, _tolvuGetBuyerCode,
                                   _tolvuGetPlatformCode};
  char* items[] = {model, sw, hid, disp, product, buyer, platform};
  int result = 0;
  for (int i = 0; i < 7 && result == 0; ++i) {
    if (readers[i](items[i]) == 0) result = i + 1;
  }
  if (result == 0) {
    _tolvuGetIMEI(imei);
    _tolvuGetSN(sn);
    _tolvuGetPN(pn);
  }

  // Each field holds at most 255 bytes: a record longer than the buffer is cut at its end, as the
  // caller's capacity cuts it below.
  std::string record;
  const std::pair<const char*, const char*> fields[] = {
      {"MN", model},  {"VER", sw}, {"HIDVER", hid},  {"PRD", product},       {"SN", sn},
      {"IMEI", imei}, {"PN", pn},  {"BUYER", buyer}, {"PLATFORM", platform}, {"DISPVER", disp}};
  for (const auto& [key, value] : fields) record += std::string(key) + "(" + value + ");";
  char info[kInfoCapacity];
  CopyCut(info, sizeof info, record);
  int written = 0;
  if (buffer != nullptr && capacity > 0) {
    // The caller's length is the capacity: keep room for the zero.
    size_t n = strnlen(info, static_cast<size_t>(capacity) - 1);
    memcpy(buffer, info, n);
    buffer[n] = '\0';
    written = static_cast<int>(n);
  }
  if (length != nullptr) *length = written;
  return result;
}

int tolvuGetVersion(char* buffer) {
  if (buffer == nullptr) return 1;
  if (!IsSupportTolvu()) return 5;
  _tolvuGetVersion(buffer);
  return 0;
}

}  // extern "C"
