// The favourite store: class lists, address files with their backups, start-up and release.
// Every write replaces the whole class file through a synced temporary and then refreshes the
// backup with the same bytes.
#include <cstring>

#include "often.h"
#include "pub_error.h"
#include "pub_path.h"
#include "sys_param.h"
#include "user_file.h"

extern char g_pcMapDir[KQ_MAX_PATH];

namespace kqnav::often {
namespace {

struct Store {
  bool up = false;
  char root[KQ_MAX_PATH] = {};  // user path of the files, taken at start-up
  ClassList classes[kClasses];
};
Store g_store;

bool VersionIs(const std::vector<unsigned char>& b, const char (&v)[7]) {
  return std::memcmp(&b[kOffVersion], v, sizeof v) == 0;
}

int DefaultCapacity(int cls) { return cls == kHistory ? kHistoryDefault : kMaxCap; }
int MaxCapacity(int cls) { return cls == kHistory ? kHistoryMax : kMaxCap; }

bool FavInBox(const POI& p) {
  return p.lLon >= 72000000 && p.lLon <= 144000000 && p.lLat >= 8000000 && p.lLat <= 56000000;
}

// A class file read and checked: its favourites oldest first and the capacity it states (0 for
// the layout without slot index).
struct Loaded {
  std::vector<Favorite> oldestFirst;
  int32_t capacity = 0;
  bool rewrite = false;  // an older layout, or something dropped or cut
};

// False for a damaged file: a wrong check code, an unknown version, a class head of another
// class, a slot index that leaves the capacity or names a slot twice.
bool Parse(const std::vector<unsigned char>& b, int cls, Loaded* out) {
  *out = Loaded{};
  if (b.size() < kHeadSize) return false;
  std::size_t body = b.size();
  if (VersionIs(b, kVersion)) {
    if (b.size() < kEmptySize) return false;
    body = b.size() - 4;
    if (CheckCode(b.data(), body) != static_cast<uint32_t>(le::Get32(&b[body]))) return false;
  } else if (VersionIs(b, kVersion1) || VersionIs(b, kVersion2)) {
    out->rewrite = true;  // no check code; converted
  } else {
    return false;
  }
  out->capacity = le::Get32(&b[kOffCapacity]);
  if (body == kHeadSize) return true;
  if (body < kOffSlots) return false;
  const char* name = reinterpret_cast<const char*>(&b[kOffClassName]);
  if (strnlen(name, kClassNameSize) == kClassNameSize || std::strcmp(name, kClassNames[cls]) != 0)
    return false;
  int32_t count = le::Get16(&b[kOffCount]);
  if (count < 0) return false;
  std::vector<std::size_t> offsets;
  if (out->capacity != 0) {
    // A capacity out of range still places the records; the class then takes its default.
    const int32_t cap = out->capacity;
    if (cap < 1 || body < kOffSlots + 2 * static_cast<std::size_t>(cap)) return false;
    if (count > cap) {
      count = cap;
      out->rewrite = true;
    }
    std::vector<bool> seen(static_cast<std::size_t>(cap), false);
    const std::size_t first = kOffSlots + 2 * static_cast<std::size_t>(cap);
    for (int32_t k = 0; k < count; ++k) {
      const int16_t s = le::Get16(&b[kOffSlots + 2 * static_cast<std::size_t>(k)]);
      if (s < 0 || s >= cap || seen[static_cast<std::size_t>(s)]) return false;
      seen[static_cast<std::size_t>(s)] = true;
      offsets.push_back(first + kRecordSize * static_cast<std::size_t>(s));
    }
  } else {
    out->rewrite = true;
    const std::size_t avail = (body - kOffSlots) / kRecordSize;
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), avail);
    for (std::size_t k = 0; k < n; ++k) offsets.push_back(kOffSlots + kRecordSize * k);
  }
  for (std::size_t off : offsets) {
    Favorite f{};
    if (off + kRecordSize <= body) DecodeRecord(&b[off], &f);
    if (!FavInBox(f.poi)) {
      out->rewrite = true;  // dropped (a slot past the end reads as zeros)
      continue;
    }
    out->oldestFirst.push_back(f);
  }
  return true;
}

void AddrMakeDir(const char* fmt, const char* a) {
  char path[KQ_MAX_PATH];
  if (kqnav::FormatPath(path, sizeof path, fmt, a, g_chSlash)) PUB_CreateDirectory(path);
}

bool WriteEmpty(int cls) {
  ClassList& c = g_store.classes[cls];
  c.list.clear();
  return WriteClass(cls);
}

// Reads and checks the class file; a damaged one is restored from its backup when that is good.
// False when neither can be used.
bool ReadClassFile(int cls, Loaded* out, bool* missing) {
  char path[KQ_MAX_PATH], backup[KQ_MAX_PATH];
  *missing = false;
  if (!ClassPath(cls, path) || !BackupPath(cls, backup)) return false;
  std::vector<unsigned char> bytes;
  const userfile::Read r = userfile::ReadAll(path, kMaxFileSize, &bytes);
  if (r == userfile::Read::kMissing) {
    *missing = true;
    return false;
  }
  if (r == userfile::Read::kOk && Parse(bytes, cls, out)) return true;
  if (r == userfile::Read::kTooLarge) kqnav::SetError(kErrTooLong);
  if (userfile::ReadAll(backup, kMaxFileSize, &bytes) != userfile::Read::kOk ||
      !Parse(bytes, cls, out))
    return false;
  return userfile::Replace(path, bytes.data(), bytes.size());
}

// Adds a loaded favourite at the head, a favourite at the same position giving way.
void PushLoaded(std::vector<Favorite>* list, const Favorite& f) {
  for (auto it = list->begin(); it != list->end(); ++it) {
    if (it->poi.lLon == f.poi.lLon && it->poi.lLat == f.poi.lLat) {
      list->erase(it);
      break;
    }
  }
  list->insert(list->begin(), f);
}

}  // namespace

ClassList& Class(int cls) { return g_store.classes[cls]; }
bool Up() { return g_store.up; }

bool ClassPath(int cls, char out[KQ_MAX_PATH]) {
  return kqnav::FormatPath(out, KQ_MAX_PATH, "%saddress%caddress%d.addr", g_store.root, g_chSlash,
                           cls);
}
bool BackupPath(int cls, char out[KQ_MAX_PATH]) {
  return kqnav::FormatPath(out, KQ_MAX_PATH, "%saddress%cbackup%caddress%d.addr", g_store.root,
                           g_chSlash, g_chSlash, cls);
}

bool WriteClass(int cls) {
  ClassList& c = g_store.classes[cls];
  char path[KQ_MAX_PATH], backup[KQ_MAX_PATH];
  if (!ClassPath(cls, path) || !BackupPath(cls, backup)) return false;
  if (c.list.size() > static_cast<std::size_t>(c.capacity))
    c.list.resize(static_cast<std::size_t>(c.capacity));
  const std::vector<unsigned char> image = ClassImage(cls, c.capacity, c.list);
  if (!userfile::Replace(path, image.data(), image.size())) {
    kqnav::SetError(kErrCreate);
    return false;
  }
  c.changed = false;
  AddrMakeDir("%saddress%cbackup", g_store.root);
  userfile::Replace(backup, image.data(), image.size());
  return true;
}

bool ClearClass(int cls) {
  g_store.classes[cls].list.clear();
  return WriteClass(cls);
}

bool AddToList(int cls, const Favorite& f) {
  ClassList& c = g_store.classes[cls];
  for (auto it = c.list.begin(); it != c.list.end(); ++it) {
    if (it->poi.lLon == f.poi.lLon && it->poi.lLat == f.poi.lLat) {
      c.list.erase(it);
      c.list.insert(c.list.begin(), f);
      c.changed = true;
      return true;
    }
  }
  if (c.list.size() >= static_cast<std::size_t>(c.capacity)) {
    if (cls != kHistory) {
      kqnav::SetError(kErrFull);
      return false;
    }
    c.list.resize(static_cast<std::size_t>(c.capacity) - 1);  // the oldest go
  }
  c.list.insert(c.list.begin(), f);
  c.changed = true;
  return true;
}

void CopyGbk(char* dst, std::size_t size, const char* src) {
  std::size_t n = 0;
  while (src[n] != 0) {
    const std::size_t w = static_cast<unsigned char>(src[n]) >= 0x81 && src[n + 1] != 0 ? 2 : 1;
    if (n + w > size - 1) break;
    n += w;
  }
  std::memcpy(dst, src, n);
  std::memset(dst + n, 0, size - n);
}

}  // namespace kqnav::often

using namespace kqnav::often;

int Often_Init(void) {
  if (g_store.up) Often_Quit();
  std::memcpy(g_store.root, g_pcMapDir, sizeof g_store.root);
  AddrMakeDir("%saddress", g_store.root);
  AddrMakeDir("%saddress%cbackup", g_store.root);
  for (int c = 0; c < kClasses; ++c) g_store.classes[c] = ClassList{{}, DefaultCapacity(c), false};
  g_kqNEGlobal.nFavoriteCap1 = kHistoryDefault;
  g_store.up = true;

  Loaded loaded[kClasses];
  bool usable[kClasses] = {};
  for (int c = 0; c < kClasses; ++c) {
    bool missing = false;
    usable[c] = ReadClassFile(c, &loaded[c], &missing);
  }
  // Capacities from the file heads: out of range takes the default, a history of 200 is 50, and
  // a sum above 3550 gives the defaults.
  int total = 0;
  for (int c = 0; c < kClasses; ++c) {
    int32_t cap = usable[c] ? loaded[c].capacity : 0;
    if (c == kHistory && cap == 200) cap = kHistoryDefault;
    if (cap < 1 || cap > MaxCapacity(c)) cap = DefaultCapacity(c);
    g_store.classes[c].capacity = cap;
    total += cap;
  }
  if (total > kTotalMax) {
    for (int c = 0; c < kClasses; ++c) g_store.classes[c].capacity = DefaultCapacity(c);
  }
  for (int c = 0; c < kClasses; ++c) {
    ClassList& cl = g_store.classes[c];
    if (!usable[c]) {
      WriteEmpty(c);
      continue;
    }
    for (const Favorite& f : loaded[c].oldestFirst) PushLoaded(&cl.list, f);
    bool rewrite = loaded[c].rewrite || cl.list.size() != loaded[c].oldestFirst.size();
    if (cl.list.size() > static_cast<std::size_t>(cl.capacity)) {
      cl.list.resize(static_cast<std::size_t>(cl.capacity));
      rewrite = true;
    }
    if (loaded[c].capacity != cl.capacity && !cl.list.empty()) rewrite = true;
    if (rewrite && !WriteClass(c)) cl.changed = true;
  }
  return 1;
}

int Often_SaveOne(int cls) {
  if (cls < 0 || cls >= kClasses) {
    kqnav::SetError(kErrClass);
    return 0;
  }
  if (!g_store.up) return 0;
  return WriteClass(cls) ? 1 : 0;
}

int Often_BackUp(void) {
  if (!g_store.up) return 0;
  AddrMakeDir("%saddress%cbackup", g_store.root);
  for (int c = 0; c < kClasses; ++c) {
    char path[KQ_MAX_PATH], backup[KQ_MAX_PATH];
    if (!ClassPath(c, path) || !BackupPath(c, backup)) return 0;
    std::vector<unsigned char> bytes;
    Loaded check;
    // The source is read and checked first; a bad one leaves its backup alone.
    if (kqnav::userfile::ReadAll(path, kMaxFileSize, &bytes) != kqnav::userfile::Read::kOk ||
        !Parse(bytes, c, &check)) {
      return 0;
    }
    if (!kqnav::userfile::Replace(backup, bytes.data(), bytes.size())) return 0;
  }
  return 1;
}

namespace kqnav::often {
void ReleaseArrays();
}

int Often_Quit(void) {
  if (g_store.up) {
    for (int c = 0; c < kClasses; ++c) {
      if (g_store.classes[c].changed) WriteClass(c);
    }
  }
  for (ClassList& c : g_store.classes) c = ClassList{};
  g_store.up = false;
  kqnav::often::ReleaseArrays();
  return 1;
}
