// The favourite store: class lists, address files with their backups, start-up and release.
// Every write replaces the whole class file through a synced temporary; the backup takes the same
// bytes once the file reads back as written. A class that comes up empty because its file was
// missing or damaged never writes its backup: the backup restores the file instead.
#include <algorithm>
#include <cstring>

#include "kq/user_file.h"
#include "misce_errors.h"
#include "often.h"
#include "pub_error.h"
#include "pub_path.h"
#include "sys_param.h"

extern char g_pcMapDir[KQ_MAX_PATH];

namespace kqnav::often {
namespace userfile = kq::userfile;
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

// How a class came out of its files at start-up.
enum class Source {
  kMain,          // its own file, sound
  kBackup,        // its file missing or damaged, the backup sound: restored from it
  kNone,          // no file and no usable backup: an empty class
  kDamaged,       // a damaged file and no usable backup: the file kept aside, an empty class
  kNotRegular,    // a link, FIFO or folder (or an unreadable file) under the file's name: left as
                  // it is, an empty class
  kBesideBackup,  // the same, the class read from its sound backup
};

// Reads the class from its file, or from its backup when the file is missing or damaged (a sound
// backup then replaces a missing or damaged file). A damaged file without a sound backup is kept
// aside; an entry that is not a regular file is never read, moved or replaced here.
Source ReadClassFile(int cls, Loaded* out) {
  char path[KQ_MAX_PATH], backup[KQ_MAX_PATH];
  if (!ClassPath(cls, path) || !BackupPath(cls, backup)) return Source::kNone;
  std::vector<unsigned char> bytes;
  const userfile::Status r = userfile::ReadAll(path, kMaxFileSize, &bytes);
  if (r == userfile::Status::kOk && Parse(bytes, cls, out)) return Source::kMain;
  if (r == userfile::Status::kTooLarge) kqnav::SetError(kqnav::kErrMisFileTooLong);
  if (r == userfile::Status::kNotRegular || r == userfile::Status::kFailed)
    kqnav::SetError(kqnav::kErrMisFileFailed);
  const bool damaged = r == userfile::Status::kOk || r == userfile::Status::kTooLarge;
  std::vector<unsigned char> saved;
  Loaded fromBackup;
  const bool backupSound =
      userfile::ReadAll(backup, kMaxFileSize, &saved) == userfile::Status::kOk &&
      Parse(saved, cls, &fromBackup);
  if (r == userfile::Status::kNotRegular || r == userfile::Status::kFailed) {
    if (!backupSound) return Source::kNotRegular;
    *out = fromBackup;
    return Source::kBesideBackup;
  }
  // What a damaged file held may still be recovered by hand (it may be newer than the backup).
  if (damaged) userfile::KeepAside(path);
  if (!backupSound) return damaged ? Source::kDamaged : Source::kNone;
  *out = fromBackup;
  userfile::Replace(path, saved.data(), saved.size());
  return Source::kBackup;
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

bool WriteClass(int cls) { return WriteClassFile(cls, true); }

bool WriteClassFile(int cls, bool refreshBackup) {
  ClassList& c = g_store.classes[cls];
  char path[KQ_MAX_PATH], backup[KQ_MAX_PATH];
  if (!ClassPath(cls, path) || !BackupPath(cls, backup)) return false;
  if (c.list.size() > static_cast<std::size_t>(c.capacity))
    c.list.resize(static_cast<std::size_t>(c.capacity));
  const std::vector<unsigned char> image = ClassImage(cls, c.capacity, c.list);
  if (!userfile::Replace(path, image.data(), image.size())) {
    kqnav::SetError(kqnav::kErrMisFileFailed);
    return false;
  }
  c.changed = false;
  if (!refreshBackup) return true;
  // The backup follows only a file that reads back as written.
  std::vector<unsigned char> back;
  if (userfile::ReadAll(path, kMaxFileSize, &back) != userfile::Status::kOk || back != image)
    return true;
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
      kqnav::SetError(kqnav::kErrMisClassFull);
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
  Source source[kClasses];
  bool usable[kClasses] = {};
  for (int c = 0; c < kClasses; ++c) {
    source[c] = ReadClassFile(c, &loaded[c]);
    usable[c] = source[c] == Source::kMain || source[c] == Source::kBackup ||
                source[c] == Source::kBesideBackup;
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
      // A class read as empty gets an empty file, never an empty backup: the backup keeps
      // whatever it holds until a save of the user's own favourites.
      cl.list.clear();
      if (source[c] != Source::kNotRegular) WriteClassFile(c, false);
      continue;
    }
    for (const Favorite& f : loaded[c].oldestFirst) PushLoaded(&cl.list, f);
    bool rewrite = loaded[c].rewrite || cl.list.size() != loaded[c].oldestFirst.size();
    if (cl.list.size() > static_cast<std::size_t>(cl.capacity)) {
      cl.list.resize(static_cast<std::size_t>(cl.capacity));
      rewrite = true;
    }
    if (loaded[c].capacity != cl.capacity && !cl.list.empty()) rewrite = true;
    // A link or FIFO under the file's name stays until the user saves this class.
    if (source[c] == Source::kBesideBackup) continue;
    if (rewrite && !WriteClass(c)) cl.changed = true;
  }
  return 1;
}

int Often_SaveOne(int cls) {
  if (cls < 0 || cls >= kClasses) {
    kqnav::SetError(kqnav::kErrMisBadClass);
    return 0;
  }
  if (!g_store.up) return 0;
  return WriteClass(cls) ? 1 : 0;
}

int Often_SaveAll(int cls) { return Often_SaveOne(cls); }

int OftenIn_UpdateFile(int cls) {
  if (cls < 0 || cls >= kClasses) {
    kqnav::SetError(kqnav::kErrMisBadClass);
    return 0;
  }
  char path[KQ_MAX_PATH];
  std::vector<unsigned char> b;
  if (!g_store.up || !ClassPath(cls, path) ||
      userfile::ReadAll(path, kMaxFileSize, &b) != userfile::Status::kOk) {
    return 0;
  }
  if (b.size() == kHeadSize) {
    // A bare head: the class's empty file. Only the file changes, as for every conversion here.
    const std::vector<unsigned char> empty = ClassImage(cls, g_store.classes[cls].capacity, {});
    return userfile::Replace(path, empty.data(), empty.size()) ? 1 : 0;
  }
  if (b.size() < kOffSlots) return 0;
  const int32_t cap = le::Get32(&b[kOffCapacity]);
  const int32_t count = le::Get16(&b[kOffCount]);
  // The slot index has at most 500 entries; its first `count` name distinct slots.
  if (cap < 1 || cap > kMaxCap || count < 0 || count > cap) return 0;
  const std::size_t records = kOffSlots + 2 * static_cast<std::size_t>(cap);
  if (b.size() < records) return 0;
  std::vector<bool> seen(static_cast<std::size_t>(cap), false);
  int32_t highest = -1;
  for (int32_t k = 0; k < count; ++k) {
    const int16_t slot = le::Get16(&b[kOffSlots + 2 * static_cast<std::size_t>(k)]);
    if (slot < 0 || slot >= cap || seen[static_cast<std::size_t>(slot)]) return 0;
    seen[static_cast<std::size_t>(slot)] = true;
    highest = std::max<int32_t>(highest, slot);
  }
  if (b.size() != records + kRecordSize * static_cast<std::size_t>(highest + 1)) return 0;
  // Heads as they were but the version, slot index 0..cap-1, position k in slot k, check code.
  std::vector<unsigned char> out(records + kRecordSize * static_cast<std::size_t>(count) + 4, 0);
  std::memcpy(out.data(), b.data(), kOffSlots);
  std::memset(&out[kOffVersion], 0, sizeof kVersion);
  std::memcpy(&out[kOffVersion], kVersion, sizeof kVersion);
  for (int32_t k = 0; k < cap; ++k)
    le::Put16(&out[kOffSlots + 2 * static_cast<std::size_t>(k)], static_cast<uint16_t>(k));
  for (int32_t k = 0; k < count; ++k) {
    const int16_t slot = le::Get16(&b[kOffSlots + 2 * static_cast<std::size_t>(k)]);
    std::memcpy(&out[records + kRecordSize * static_cast<std::size_t>(k)],
                &b[records + kRecordSize * static_cast<std::size_t>(slot)], kRecordSize);
  }
  const std::size_t body = out.size() - 4;
  le::Put32(&out[body], CheckCode(out.data(), body));
  return userfile::Replace(path, out.data(), out.size()) ? 1 : 0;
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
    if (kq::userfile::ReadAll(path, kMaxFileSize, &bytes) != kq::userfile::Status::kOk ||
        !Parse(bytes, c, &check)) {
      return 0;
    }
    if (!kq::userfile::Replace(backup, bytes.data(), bytes.size())) return 0;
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
