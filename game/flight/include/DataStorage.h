// The flight game's persistent key/value store: four tables (ints, floats,
// booleans, byte strings) keyed by 32-bit keys, kept in one binary file of
// the application data folder ("settings.dat"): per table a count, then
// (key, value) entries; strings as (key, size, bytes). Little-endian.
#ifndef VAYLO_DATASTORAGE_H
#define VAYLO_DATASTORAGE_H

#include <stdint.h>
#include <wchar.h>

class DataStorage {
 public:
  static constexpr int kInitialCapacity = 100;
  static constexpr int kInitialStringCapacity = 25;
  static constexpr int kGrowth = 5;
  // Largest file read: keeps a damaged size from asking for the whole heap.
  static constexpr uint32_t kMaxFileBytes = 16u << 20;
  // Appended to the file's name for the copy of a file that did not load.
  static constexpr const wchar_t* kAsideSuffix = L".bad";

  explicit DataStorage(const char* fileName);
  ~DataStorage();
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);

  // Reads the whole file. A missing, empty, unreadable or damaged file (a
  // count below 0, entries or string bytes beyond the file's end) is refused
  // as a whole: false, and the tables stay as they were. Bytes after the four
  // parts are ignored. A file that is there but does not load (damaged,
  // unreadable, larger than kMaxFileBytes) is never written over: the next
  // save first renames it to "<name>.bad" (replacing an older one). A link or
  // FIFO under the name is never read nor written through.
  bool load();
  // The reader under load: the file's bytes, with the same result.
  bool loadBytes(const uint8_t* bytes, uint32_t size);
  // Nothing to do (1) unless something changed or force; else the safe write's
  // result, or 0 without writing when a file that did not load cannot be moved aside.
  int save(bool force);

  int hasInt(int key) const;
  int hasFloat(int key) const;
  int hasBoolean(int key) const;
  int hasString(int key) const;
  int getInt(int key) const;
  float getFloat(int key) const;
  bool getBoolean(int key) const;
  // Owned by the store; null when absent.
  char* getString(int key, int* size) const;
  int addInt(int key, int value);
  int addFloat(int key, float value);
  int addBoolean(int key, bool value);
  // size -1: the zero-terminated text with its terminator.
  int addString(int key, const char* data, int size);
  int clearInt(int key);
  int clearFloat(int key);
  int clearBoolean(int key);
  int clearString(int key);
  void clearAll();

  // Serialises at a running position; a null buffer only counts the bytes.
  void saveData(unsigned char* buffer, int* size) const;

  int intCapacity() const { return m_ints.capacity; }
  int floatCapacity() const { return m_floats.capacity; }
  int booleanCapacity() const { return m_booleans.capacity; }
  int stringCapacity() const { return m_strings.capacity; }
  bool changed() const { return m_changed != 0; }

  // Slots of one table: keys (-1 free) and 32-bit values; strings add data and sizes.
  struct Table {
    int capacity = 0;
    int32_t* keys = nullptr;
    uint32_t* values = nullptr;  // int, float bits or 0/1
    char** data = nullptr;       // strings only
    int32_t* sizes = nullptr;    // strings only
  };

 private:
  DataStorage(const DataStorage&) = delete;
  DataStorage& operator=(const DataStorage&) = delete;

  static bool MakeTable(Table& table, int capacity, bool strings);
  static void FreeTable(Table& table);
  static int Find(const Table& table, int key);
  // The slot for key: its own, the first free one, or a new one after growing.
  int Slot(Table& table, int key, bool strings);
  int SetValue(Table& table, int key, uint32_t value);
  int Clear(Table& table, int key);
  // Renames a file that failed to load out of the way; true when nothing is left to move.
  bool KeepUnloadedFileAside();

  wchar_t* m_fileName = nullptr;
  uint8_t m_changed = 0;
  uint8_t m_keepAside = 0;  // the last load found a file it could not read
  Table m_ints, m_floats, m_booleans, m_strings;
};

#endif  // VAYLO_DATASTORAGE_H
