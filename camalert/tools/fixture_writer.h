// Writers of test and benchmark fixtures: "safedata.pat" and "uspoi.pat" in
// the engine's own format, and points placed at exact engine distances.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "camalert/records.h"

namespace camalert::fixture {

// Writes a camera database holding `points` (grouped by sheet, file order
// within a sheet kept) with a full sheet index and the 16-byte version text
// (cut or zero-padded). Returns false when the file cannot be written.
bool WriteSafeDataFile(const std::string& path, const std::vector<SafeData>& points,
                       const std::string& version);

// Same, with the records of each sheet number given explicitly (a record may
// then sit in a sheet other than its own, or in two sheets).
bool WriteSafeDataSheets(const std::string& path,
                         const std::map<int, std::vector<SafeData>>& sheets,
                         const std::string& version);

// Writes a warning-point file with an arbitrary count word.
bool WriteUspPoiFile(const std::string& path, int32_t countWord,
                     const std::vector<USPPOI>& records);

// Position at exactly `metres` (engine distance) from (lon, lat) along the
// compass bearing (0 north, 90 east). False when no microdegree grid point
// gives that distance.
bool PointAt(int lon, int lat, double bearing, int metres, int* outLon, int* outLat);

SafeData MakePoint(uint8_t kind, uint8_t speed, int16_t angle, int lon, int lat);

}  // namespace camalert::fixture
