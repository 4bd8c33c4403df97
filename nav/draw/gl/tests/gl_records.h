// Records the renderer's tests build: block areas, block lines and world lines.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "gl_renderer.h"

namespace gltest {

// A block area with its own point and triangle storage.
struct AreaRecord {
  std::vector<GROUNDPOINT> points;
  std::vector<std::array<uint16_t, 4>> tris;
  BlockAreaObj obj{};

  AreaRecord(std::vector<GROUNDPOINT> pts, std::vector<std::array<uint16_t, 4>> t, int floors = 0)
      : points(std::move(pts)), tris(std::move(t)) {
    obj.cType = 25;
    obj.lFloors = floors;
    obj.lPtNum = static_cast<int32_t>(points.size());
    obj.lTriNum = static_cast<uint32_t>(tris.size());
    obj.pPoints = points.data();
    obj.pTri = tris.empty() ? nullptr : reinterpret_cast<uint16_t(*)[4]>(tris.data());
  }
  AreaRecord(const AreaRecord&) = delete;
  AreaRecord& operator=(const AreaRecord&) = delete;
};

// A closed rectangle x0..x1, z0..z1 (record coordinates) turning so that its corners are convex
// for the integer triangulator, with its two triangles.
inline std::vector<GROUNDPOINT> Rectangle(int x0, int z0, int x1, int z1) {
  return {{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}, {x0, 0, z0}};
}
inline std::vector<std::array<uint16_t, 4>> RectangleTris() { return {{0, 1, 2, 0}, {0, 2, 3, 0}}; }

// A block line with its own points.
struct BlockLineRecord {
  std::vector<GROUNDPOINT> points;
  BlockWorldLine obj{};
  BlockLineRecord(int8_t kind, std::vector<GROUNDPOINT> pts) : points(std::move(pts)) {
    obj.cType = kind;
    obj.lPtNum = static_cast<int32_t>(points.size());
    obj.pPoints = points.data();
  }
  BlockLineRecord(const BlockLineRecord&) = delete;
  BlockLineRecord& operator=(const BlockLineRecord&) = delete;
};

// A world line with its own points.
struct WorldLineRecord {
  std::vector<GROUNDPOINTF> points;
  WorldLineObj obj{};
  WorldLineRecord(int8_t kind, std::vector<GROUNDPOINTF> pts) : points(std::move(pts)) {
    obj.cType = kind;
    obj.nCount = static_cast<int32_t>(points.size());
    obj.pPoints = points.data();
  }
  WorldLineRecord(const WorldLineRecord&) = delete;
  WorldLineRecord& operator=(const WorldLineRecord&) = delete;
};

}  // namespace gltest
