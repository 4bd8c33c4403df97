// The settings store and its file.
#include "DataStorage.h"

#include <errno.h>
#include <string.h>

#include <initializer_list>
#include <vector>

#include "CFileUtil.h"
#include "CStrChar.h"
#include "ICFile.h"
#include "WideString.h"
#include "np_mem.h"

namespace {

// Writes v lowest byte first, so 0x01020304 goes out as 04 03 02 01. A null buffer writes nothing
// yet still moves *at by 4; saveData relies on that to measure the file before allocating it.
void PutU32(unsigned char* buffer, int* at, uint32_t v) {
  if (buffer != nullptr)
    for (int i = 0; i < 4; ++i) buffer[*at + i] = static_cast<unsigned char>(v >> (8 * i));
  *at += 4;
}

// Reader over the loaded bytes: every read checked against the end.
struct SettingsReader {
  const uint8_t* bytes;
  uint32_t size;
  uint32_t at = 0;
  bool U32(uint32_t* v) {
    // Subtracting from size, not adding to at, keeps the test free of overflow. It holds because
    // at never passes size: each advance is checked against the remaining bytes first.
    if (size - at < 4) return false;
    *v = static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
    at += 4;
    return true;
  }
  // A count whose entries (each at least entryBytes) fit in what is left.
  bool Count(int* n, uint32_t entryBytes) {
    uint32_t v;
    // U32 has already moved past the count, so the division sees only the bytes after it. With 20
    // bytes left and 8 per entry, 2 is accepted and 3 refused, so a damaged count cannot trigger a
    // huge allocation.
    if (!U32(&v) || static_cast<int32_t>(v) < 0 || v > (size - at) / entryBytes) return false;
    *n = static_cast<int>(v);
    return true;
  }
};

template <class T>
T* AllocArray(int count) {
  // The product is formed in 64 bits and held to the int range that np_malloc is given here. A
  // count of zero or less yields null, which callers treat as a failed allocation.
  const uint64_t bytes = static_cast<uint64_t>(count) * sizeof(T);
  if (count <= 0 || bytes > 0x7FFFFFFF) return nullptr;
  return static_cast<T*>(np_malloc(static_cast<int>(bytes)));
}

}  // namespace

// Being noexcept, a null result makes the new expression yield null and skip the constructor,
// which is why the creator of a store has to test the pointer.
void* DataStorage::operator new(size_t size) noexcept {
  return size > 0x7FFFFFFF ? nullptr : np_malloc(static_cast<int>(size));
}

void DataStorage::operator delete(void* block) { np_free(block); }

DataStorage::DataStorage(const char* fileName) {
  const size_t n = fileName != nullptr ? strlen(fileName) : 0;
  m_fileName = AllocArray<wchar_t>(static_cast<int>(n + 1));
  if (m_fileName != nullptr)
    _mbstowcs(m_fileName, fileName != nullptr ? fileName : "", static_cast<uint32_t>(n + 1));
  MakeTable(m_ints, kInitialCapacity, false);
  MakeTable(m_floats, kInitialCapacity, false);
  MakeTable(m_booleans, kInitialCapacity, false);
  MakeTable(m_strings, kInitialStringCapacity, true);
  m_changed = 0;
}

// Nothing is written here: unsaved changes are lost unless the owner calls save first.
DataStorage::~DataStorage() {
  np_free(m_fileName);
  FreeTable(m_ints);
  FreeTable(m_floats);
  FreeTable(m_booleans);
  FreeTable(m_strings);
}

// Builds the arrays in a local table and swaps them in only once all of them exist, so on failure
// the caller's table keeps its old contents. On success the old contents are freed, strings
// included.
bool DataStorage::MakeTable(Table& table, int capacity, bool strings) {
  Table made;
  made.capacity = capacity;
  made.keys = AllocArray<int32_t>(capacity);
  made.values = AllocArray<uint32_t>(capacity);
  if (strings) {
    made.data = AllocArray<char*>(capacity);
    made.sizes = AllocArray<int32_t>(capacity);
  }
  if (made.keys == nullptr || made.values == nullptr ||
      (strings && (made.data == nullptr || made.sizes == nullptr))) {
    FreeTable(made);
    return false;
  }
  for (int i = 0; i < capacity; ++i) {
    // Key -1 marks a free slot, so a new table has to be filled with it; zeroed keys would read as
    // entries for key 0.
    made.keys[i] = -1;
    made.values[i] = 0;
    if (strings) {
      made.data[i] = nullptr;
      made.sizes[i] = 0;
    }
  }
  FreeTable(table);
  table = made;
  return true;
}

// Owns the string blocks as well as the arrays, so the blocks go first, while data and capacity
// are still valid. Whoever moves strings to another table must null the old pointers beforehand,
// as Slot does.
void DataStorage::FreeTable(Table& table) {
  if (table.data != nullptr)
    for (int i = 0; i < table.capacity; ++i) np_free(table.data[i]);
  np_free(table.keys);
  np_free(table.values);
  np_free(table.data);
  np_free(table.sizes);
  table = Table{};
}

int DataStorage::Find(const Table& table, int key) {
  for (int i = 0; i < table.capacity; ++i)
    if (table.keys[i] == key) return i;
  return -1;
}

// Returns the slot holding key, else the first free one, else grows the table by kGrowth. The
// whole table is scanned before a free slot is used, because the key may sit behind a gap left by
// Clear. The key is not written here; the caller does that. Returns -1 when growing fails, with
// the table unchanged.
int DataStorage::Slot(Table& table, int key, bool strings) {
  int free = -1;
  for (int i = 0; i < table.capacity; ++i) {
    if (table.keys[i] == key) return i;
    if (free < 0 && table.keys[i] == -1) free = i;
  }
  if (free >= 0) return free;
  Table grown;
  if (!MakeTable(grown, table.capacity + kGrowth, strings)) return -1;
  for (int i = 0; i < table.capacity; ++i) {
    grown.keys[i] = table.keys[i];
    grown.values[i] = table.values[i];
    if (strings) {
      grown.data[i] = table.data[i];
      grown.sizes[i] = table.sizes[i];
      // The block now belongs to grown; left in place, it would be freed by the FreeTable call
      // below and grown would hold a dangling pointer.
      table.data[i] = nullptr;
    }
  }
  // The first slot past the old entries is free in the grown table. The old capacity has to be
  // read before FreeTable resets it.
  const int slot = table.capacity;
  FreeTable(table);
  table = grown;
  return slot;
}

int DataStorage::SetValue(Table& table, int key, uint32_t value) {
  if (key == -1) return 0;  // marks a free slot: never a key
  const int slot = Slot(table, key, false);
  if (slot < 0) return 0;
  table.keys[slot] = key;
  table.values[slot] = value;
  // Set even when the stored value is the same as before, so any successful add makes the next
  // save write the file.
  m_changed = 1;
  return 1;
}

// Empties the slot without shrinking or compacting the table; Slot hands the gap out again later.
int DataStorage::Clear(Table& table, int key) {
  const int slot = key != -1 ? Find(table, key) : -1;
  if (slot < 0) return 0;
  m_changed = 1;
  table.keys[slot] = -1;
  table.values[slot] = 0;
  if (table.data != nullptr) {
    np_free(table.data[slot]);
    table.data[slot] = nullptr;
    table.sizes[slot] = 0;
  }
  return 1;
}

int DataStorage::hasInt(int key) const { return Find(m_ints, key) >= 0 ? 1 : 0; }
int DataStorage::hasFloat(int key) const { return Find(m_floats, key) >= 0 ? 1 : 0; }
int DataStorage::hasBoolean(int key) const { return Find(m_booleans, key) >= 0 ? 1 : 0; }
int DataStorage::hasString(int key) const { return Find(m_strings, key) >= 0 ? 1 : 0; }

int DataStorage::getInt(int key) const {
  const int slot = Find(m_ints, key);
  return slot >= 0 ? static_cast<int>(m_ints.values[slot]) : 0;
}

float DataStorage::getFloat(int key) const {
  const int slot = Find(m_floats, key);
  float v = 0;
  // Floats are kept as their raw 32 bits, so 1.0f is stored as 0x3F800000. Copying the bytes
  // restores the value exactly, where a cast would convert the number.
  if (slot >= 0) memcpy(&v, &m_floats.values[slot], 4);
  return v;
}

bool DataStorage::getBoolean(int key) const {
  const int slot = Find(m_booleans, key);
  return slot >= 0 && m_booleans.values[slot] != 0;
}

// Hands out the store's own block, not a copy: it dies when this key is replaced or cleared, or
// when the store is reloaded or destroyed. An entry of size 0 also returns null, but sets *size to
// 0, while a missing key leaves *size untouched.
char* DataStorage::getString(int key, int* size) const {
  const int slot = Find(m_strings, key);
  if (slot < 0) return nullptr;
  if (size != nullptr) *size = m_strings.sizes[slot];
  return m_strings.data[slot];
}

int DataStorage::addInt(int key, int value) {
  return SetValue(m_ints, key, static_cast<uint32_t>(value));
}

int DataStorage::addFloat(int key, float value) {
  uint32_t bits;
  memcpy(&bits, &value, 4);
  return SetValue(m_floats, key, bits);
}

int DataStorage::addBoolean(int key, bool value) {
  return SetValue(m_booleans, key, value ? 1 : 0);
}

int DataStorage::addString(int key, const char* data, int size) {
  if (key == -1 || (data == nullptr && size != 0)) return 0;
  // Size -1 means a terminated string, stored with its terminator: "abc" takes 4 bytes. Other
  // sizes are copied as given, with no terminator added. The test above keeps a null pointer from
  // reaching strlen.
  const int bytes = size == -1 ? static_cast<int>(strlen(data)) + 1 : size;
  if (bytes < 0) return 0;
  char* copy = nullptr;
  if (bytes > 0) {
    // Copied before the table is touched, so a failed allocation leaves the old value in place,
    // and data may even point at the string now stored under this key.
    copy = static_cast<char*>(np_malloc(bytes));
    if (copy == nullptr) return 0;
    memcpy(copy, data, static_cast<size_t>(bytes));
  }
  const int slot = Slot(m_strings, key, true);
  if (slot < 0) {
    np_free(copy);
    return 0;
  }
  np_free(m_strings.data[slot]);
  m_strings.keys[slot] = key;
  m_strings.data[slot] = copy;
  m_strings.sizes[slot] = bytes;
  m_changed = 1;
  return 1;
}

int DataStorage::clearInt(int key) { return Clear(m_ints, key); }
int DataStorage::clearFloat(int key) { return Clear(m_floats, key); }
int DataStorage::clearBoolean(int key) { return Clear(m_booleans, key); }
int DataStorage::clearString(int key) { return Clear(m_strings, key); }

void DataStorage::clearAll() {
  for (Table* table : {&m_ints, &m_floats, &m_booleans, &m_strings})
    for (int i = 0; i < table->capacity; ++i) {
      table->keys[i] = -1;
      table->values[i] = 0;
      if (table->data != nullptr) {
        np_free(table->data[i]);
        table->data[i] = nullptr;
        table->sizes[i] = 0;
      }
    }
}

// Writes four parts in the order ints, floats, booleans, strings, which loadBytes reads by
// position. Each part is a count followed by its entries: key and value, or key, length and bytes
// for strings. A store with one int takes 24 bytes: four counts of 4 plus one entry of 8.
void DataStorage::saveData(unsigned char* buffer, int* size) const {
  int at = 0;
  for (const Table* table : {&m_ints, &m_floats, &m_booleans, &m_strings}) {
    int used = 0;
    // The count precedes the entries in the file, so used slots are tallied in a pass of their
    // own.
    for (int i = 0; i < table->capacity; ++i) used += table->keys[i] != -1 ? 1 : 0;
    PutU32(buffer, &at, static_cast<uint32_t>(used));
    for (int i = 0; i < table->capacity; ++i) {
      if (table->keys[i] == -1) continue;
      PutU32(buffer, &at, static_cast<uint32_t>(table->keys[i]));
      if (table->data == nullptr) {
        PutU32(buffer, &at, table->values[i]);
        continue;
      }
      PutU32(buffer, &at, static_cast<uint32_t>(table->sizes[i]));
      if (buffer != nullptr && table->sizes[i] > 0)
        memcpy(buffer + at, table->data[i], static_cast<size_t>(table->sizes[i]));
      at += table->sizes[i];
    }
  }
  if (size != nullptr) *size = at;
}

// Returns false when the old file could not be moved, which makes save stop before overwriting it.
// The flag is dropped only after the move, so a later save tries again.
bool DataStorage::KeepUnloadedFileAside() {
  if (!m_keepAside) return true;
  if (m_fileName == nullptr) return false;
  CStrWChar path;
  CFileUtil::GetApplicationDataPathForFile(path, m_fileName);
  if (path.m_pData == nullptr) return false;
  CStrWChar aside;
  aside.Concatenate(path.m_pData);
  aside.Concatenate(kAsideSuffix);
  if (aside.m_pData == nullptr) return false;
  // Replaces an older copy in one step; a file that is gone has nothing left to keep.
  if (!CFileUtil::KeepFileAside(path.m_pData, aside.m_pData) && errno != ENOENT) return false;
  m_keepAside = 0;
  return true;
}

int DataStorage::save(bool force) {
  if (!m_changed && !force) return 1;
  // The file that did not load is moved aside before anything is written over it.
  if (!KeepUnloadedFileAside()) return 0;
  int size = 0;
  // The first pass measures, the second fills. Even an empty store has its four counts, 16 bytes,
  // so a null from AllocArray means failure and not an empty file.
  saveData(nullptr, &size);
  unsigned char* bytes = AllocArray<unsigned char>(size);
  if (bytes == nullptr) return 0;
  saveData(bytes, &size);
  const int result =
      CFileUtil::SafeWriteApplicationDataFile(m_fileName, bytes, static_cast<uint32_t>(size));
  np_free(bytes);
  return result;
}

bool DataStorage::load() {
  if (m_fileName == nullptr || ICFileMgr::GetInstance() == nullptr) return false;
  CStrWChar path;
  CFileUtil::GetApplicationDataPathForFile(path, m_fileName);
  if (path.m_pData == nullptr) return false;
  std::vector<unsigned char> bytes;
  const kq::userfile::Status status = CFileUtil::ReadWholeFile(path.m_pData, kMaxFileBytes, &bytes);
  const bool loaded = status == kq::userfile::Status::kOk && !bytes.empty() &&
                      loadBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  // Missing or empty, or an entry that is not a regular file (a link, a FIFO: never read, and the
  // save replaces it by rename, never writing through it): nothing of the user's to lose.
  // Anything else that does not load (damaged, too large, unreadable) is kept, to be moved aside
  // before the first write (see save).
  const bool nothingToKeep = status == kq::userfile::Status::kMissing ||
                             status == kq::userfile::Status::kNotRegular ||
                             (status == kq::userfile::Status::kOk && bytes.empty());
  m_keepAside = loaded || nothingToKeep ? 0 : 1;
  return loaded;
}

bool DataStorage::loadBytes(const uint8_t* bytes, uint32_t size) {
  if (bytes == nullptr) return false;
  // Read into new tables; the store changes only when the whole file is sound.
  SettingsReader in{bytes, size};
  Table read[4];
  bool ok = true;
  for (int part = 0; part < 4 && ok; ++part) {
    const bool strings = part == 3;
    const Table& current = part == 0   ? m_ints
                           : part == 1 ? m_floats
                           : part == 2 ? m_booleans
                                       : m_strings;
    int n = 0;
    ok = in.Count(&n, 8) &&
         MakeTable(read[part], n >= current.capacity ? n + kGrowth : current.capacity, strings);
    for (int i = 0; ok && i < n; ++i) {
      uint32_t key = 0, value = 0;
      ok = in.U32(&key) && in.U32(&value);
      if (!ok) break;
      read[part].keys[i] = static_cast<int32_t>(key);
      if (!strings) {
        read[part].values[i] = part == 2 ? (value != 0 ? 1 : 0) : value;
        continue;
      }
      const int32_t length = static_cast<int32_t>(value);
      // The length is checked against the remaining bytes before it is used for allocating or
      // copying. Zero is valid and leaves data null.
      ok = length >= 0 && static_cast<uint32_t>(length) <= in.size - in.at;
      if (!ok) break;
      read[part].sizes[i] = length;
      if (length > 0) {
        read[part].data[i] = static_cast<char*>(np_malloc(length));
        ok = read[part].data[i] != nullptr;
        if (ok) memcpy(read[part].data[i], bytes + in.at, static_cast<size_t>(length));
        in.at += static_cast<uint32_t>(length);
      }
    }
  }
  // Bytes after the four parts are not the store's: the parts read above are whole.
  if (!ok) {
    for (Table& t : read) FreeTable(t);
    return false;
  }
  // The old strings are freed here and the new tables are then copied as plain pointers, so
  // ownership passes to the members and read must not be freed afterwards.
  FreeTable(m_ints);
  FreeTable(m_floats);
  FreeTable(m_booleans);
  FreeTable(m_strings);
  m_ints = read[0];
  m_floats = read[1];
  m_booleans = read[2];
  m_strings = read[3];
  m_changed = 0;
  return true;
}
