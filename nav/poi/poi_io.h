// File access shared by the POI library modules.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace kqnav::poi {

// Opens root + rel for reading; the components of rel (split at '/' and the engine separator)
// are opened one by one without following symbolic links, and may not be "." or "..".
FILE* OpenBeneath(const char* root, const char* rel);
// Size of an open file, -1 when unknown.
int64_t FileSize(FILE* fp);
// n bytes at off; false when the file ends before.
bool ReadAt(FILE* fp, uint64_t off, void* buf, std::size_t n);
// Within a search (a MappedScope alive), a file of the system library is mapped into memory (read
// only) the first time it is read, so that the search's reads are copies from memory; a file that
// cannot be mapped is read as before. A scope checks first that each mapped file is still the
// length it was mapped at (a file cut short since is mapped again), so that nothing reads past the
// end of a file changed between searches. Outside a scope files are read as they are. Every library
// file goes through CloseLibFile to be closed, which lets its mapping go.
class MappedScope {
 public:
  MappedScope();
  ~MappedScope();
  MappedScope(const MappedScope&) = delete;
  MappedScope& operator=(const MappedScope&) = delete;
};
void CloseLibFile(FILE*& fp);
// The mapped bytes of an open library file (its whole length in *size), or null when it is not
// mapped.
const unsigned char* MappedBytes(FILE* fp, std::size_t* size);
// 1 when root + rel opens as a regular file (closed again at once).
int FileExists(const char* root, const char* rel);

// Data mode byte of an index file head: 2 per province, 3 per city, else one country set.
inline uint8_t DataMode(const unsigned char* head) { return head[2]; }

// Area list lookups of a library state record (POIPARAMS or USERPARAMS): the index of the
// province with a code, of a child of a record with a code; -1 when absent.
template <class P>
int FindProvince(const P& p, uint8_t code);
template <class P>
int FindCity(const P& p, int prov, uint8_t code);
// Opens a file of the code's data directory; null when there is no directory or no such file.
template <class P>
FILE* OpenAreaFile(const P& p, int32_t code, const char* name);

}  // namespace kqnav::poi
