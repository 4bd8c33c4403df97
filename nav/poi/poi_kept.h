// Meshes of the system library kept in memory for the search around a point: the mesh-index
// entries of each mesh number asked for, and for each pair of mesh and area searched the mesh's
// records, its places (position, class, road, index word, name, address and telephone, as the
// search and the record builder read them from the files) under a grid of cells, so that a search
// tests only the places near its box and reads no file. A mesh is kept only when every read of it
// succeeded; a mesh that cannot be read whole goes on being read from the files, with the errors
// that brings. The kept bytes are bounded (the least recently searched go first) and everything
// goes when the library is released or opened again.
#pragma once
#include <cstdint>
#include <vector>

#include "poi_params.h"
#include "poi_search.h"

namespace kqnav::poi {

// A place of a kept mesh (24 bytes).
struct KeptPlace {
  int16_t x, y;     // location record: offsets from the mesh's origin (level-0 units)
  uint16_t code;    // class code
  uint16_t roadNo;  // road number
  uint16_t word;    // index word
  uint16_t pad;
  uint32_t nameAt;  // byte offset of its name in the mesh's name bytes (the text offset)
  int32_t addrAt;   // offset of its address in `addr` (units), -1: none
  uint32_t tel;     // telephone number, when bit 15 of the index word is set
};

struct KeptMesh {
  int32_t area = 0;      // area code of the mesh-index entry
  uint32_t recOff = 0;   // offset of its mesh record in the area's place file
  POIMESHINFO rec[2]{};  // the mesh record and the one after it, as read
  bool twoRecs = false;  // the loader also took the record after it (a following mesh)
  POIAREAHEAD head{};    // the area head the loader read
  int32_t count = 0;     // places
  std::vector<KeptPlace> places;
  std::vector<unsigned char> names;  // the mesh's name bytes as the loader read them
  std::vector<uint16_t> addr;        // address units of its places, in place order
  // Places by cell of a 16 x 16 grid over their extent, each cell's in place order.
  int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;  // extent (level-0 units from the origin)
  std::vector<uint16_t> cellStart;                 // 257 entries
  std::vector<uint16_t> byCell;
  uint64_t bytes = 0;
  uint64_t used = 0;
};
constexpr int kKeptCells = 16;

// Budget of the kept meshes and mesh-index entries, in bytes.
constexpr uint64_t kKeptMeshBudget = 8u << 20;
// Test hook: another budget (0: kKeptMeshBudget again).
void SetKeptMeshBudget(uint64_t bytes);

// The kept mesh of a mesh-index entry, or null.
KeptMesh* FindKept(int32_t area, uint32_t recOff);
// Keeps the mesh whose records `rec` were read at `recOff` of the current place file, reading it
// as the loader and the record builder would; null (nothing kept, nothing read beyond what the
// loader read) when a read fails or the mesh does not fit what a kept mesh holds. The loader has
// just loaded it (KQPF_LoadMeshPoiBuf returned above 0).
KeptMesh* KeepLoaded(int32_t area, uint32_t recOff, const POIMESHINFO* rec);
// Mesh-index entries of mesh number m (as KQPF_GetMeshIdxOff reads them), kept.
int KeptMeshIdx(int32_t m, POIMESHIDX* out);
// Forgets every kept mesh and entry list.
void ForgetKeptMeshes();
// Bytes kept now.
uint64_t KeptMeshBytes();

// The library's buffers as the loader leaves them after loading the kept mesh (sizes, area head,
// mesh records), without reading anything.
int LoadKeptMesh(const KeptMesh& m);
// Record builder of the candidates of a kept mesh (KQPF_GetMeshPoiByOff on it).
int BuildKeptMesh(const KeptMesh& m, int n);

}  // namespace kqnav::poi
