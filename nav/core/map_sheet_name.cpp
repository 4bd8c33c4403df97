#include "map_sheet_name.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kColumns = 576;  // 7.5-minute columns from 72 to 144 degrees east
constexpr int32_t kBandRows = 48;  // 5-minute rows in one 4-degree band
constexpr int32_t kBandMeshes = kColumns * kBandRows;
constexpr int32_t kBands = 12;  // 56 degrees north down to 8
constexpr int32_t kFirstMillionColumn = 43;
constexpr char kFirstBandLetter = 'N';  // 52..56 degrees north

}  // namespace

int32_t GetMapFileName(char* out, int32_t mesh) {
  if (out == nullptr) return 0;
  // The letter and the two-digit fields only exist inside the grid.
  if (mesh < 1 || mesh > kBands * kBandMeshes) {
    out[0] = '\0';
    return 0;
  }
  const int32_t a = mesh - 1;
  const int32_t band = a / kBandMeshes;
  const char letter = static_cast<char>(kFirstBandLetter - band);
  const int32_t millionColumn = (a % kColumns) / kBandRows + kFirstMillionColumn;
  const int32_t row = a / kColumns - band * kBandRows + 1;
  const int32_t column = (a % kColumns) % kBandRows + 1;
  // Inside the grid every field has its width: the text is 10 characters.
  char text[32];
  std::snprintf(text, sizeof text, "%c%02ldF%03ld%03ld", letter, static_cast<long>(millionColumn),
                static_cast<long>(row), static_cast<long>(column));
  std::memcpy(out, text, kMapSheetNameLen + 1);
  return kMapSheetNameLen;
}

int32_t PUB_GetMapFileName(char* out, int32_t mesh) { return GetMapFileName(out, mesh); }
