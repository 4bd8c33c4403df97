// The software renderer's reader of per-vertex attributes (positions,
// normals, colours, texture coordinates) into 32-bit fixed-point values.
#ifndef VAYLO_CINTERPOLANTFETCHER_H
#define VAYLO_CINTERPOLANTFETCHER_H

#include <stdint.h>

class CMatrix4dh;

class CInterpolantFetcher {
 public:
  void setup(void* data, int componentType, int componentCount, int shift, int destIndex,
             int stride);
  // Components of one vertex into out[destIndex...]; answers count - 1.
  int fetch(int* out, int vertex, const CMatrix4dh* texMatrix);
  int debug_fetch(int* out, int vertex);
  static int raw_fetch_nolookup(int* out, int vertex, int destIndex, int stride, void* data,
                                int type, int count, int shift);
  int fetch_lookup(int vertex) const;
  int debug_fetch_lookup(int vertex) const { return fetch_lookup(vertex); }

  void* data = nullptr;
  int shift = 0;
  uint8_t componentType = 0;
  uint8_t componentCount = 0;
  uint8_t destIndex = 0;
  uint8_t stride = 0;
  void* indices = nullptr;
  int texShift = 0;
  int texCoordMode = -1;
  uint32_t applyTexMatrix = 0;
  uint8_t indexType = 0;
};

#endif  // VAYLO_CINTERPOLANTFETCHER_H
