/*
 * Writes the directory trees of sample navigation data that the readers can be run on: a map root,
 * a POI root and a user root. WriteSampleRoots derives the three paths from one base and runs the
 * writers in turn, stopping at the first that fails. WriteMapRoot makes the directories first,
 * then the version file, a mesh index and mesh file for each level, the route files and, on
 * request, the 3D blocks. The number in the version text ties these together: it is the bias added
 * to the stored mesh positions and handed to the route builder.
 */
#include "nav_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "block3d_fixture.h"
#include "file_head.h"
#include "le_codec.h"
#include "map_fixture.h"
#include "map_mesh_format.h"
#include "map_version_format.h"
#include "poi_fixture.h"
#include "route_fixture.h"

namespace kqnav::fixture {
namespace {

// Matches the whole relative path exactly, so an entry must read like "idx/mapidx0.dat", with no
// leading slash.
bool Omitted(const MapRootOptions& opt, const std::string& rel) {
  return std::find(opt.omit.begin(), opt.omit.end(), rel) != opt.omit.end();
}

// Writes `bytes` at `offset` of a new file and extends it (sparsely) to `size` when larger.
bool WriteAt(const std::string& path, const std::vector<std::pair<long, Bytes>>& pieces,
             long size) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  bool ok = true;
  long end = 0;
  for (const auto& [off, b] : pieces) {
    // A short write counts as failure, and after one the remaining pieces are skipped.
    ok = ok && ::pwrite(fd, b.data(), b.size(), off) == static_cast<ssize_t>(b.size());
    end = std::max(end, off + static_cast<long>(b.size()));
  }
  // Only ever lengthens the file; a size of 0 leaves it ending with its last piece. Gaps and the
  // added tail read as zeros.
  if (ok && size > end) ok = ::ftruncate(fd, size) == 0;
  // The close comes first in the condition so that the descriptor is released even when a write
  // has failed.
  return ::close(fd) == 0 && ok;
}

bool WriteFile(const std::string& path, const Bytes& b) { return WriteAt(path, {{0, b}}, 0); }

Bytes FileHead(const char* version) {
  Bytes b(KQ_FILEHEAD_SIZE, 0);
  std::memcpy(b.data() + KQ_FILEHEAD_OFF_VERSION, version, std::strlen(version));
  return b;
}

// Longer text is cut at kTextSize with no terminator; shorter text leaves the rest of the field as
// it was.
void PutText(Bytes& b, int off, const std::string& text) {
  std::memcpy(b.data() + off, text.data(), std::min<std::size_t>(text.size(), mapver::kTextSize));
}

Bytes MapDat(const MapRootOptions& opt) {
  Bytes b = FileHead("V 2.00");
  // Must precede the writes below, which store into the buffer without growing it.
  b.resize(mapver::kMinFileSize, 0);
  PutText(b, mapver::kOffISBN, "ISBN 978-7-80000-000-0");
  PutText(b, mapver::kOffApproval, "GS(2010)0812");
  PutText(b, mapver::kOffClientId, "KQ-SAMPLE");
  PutText(b, mapver::kOffProductDate, "2010-08-12");
  PutText(b, mapver::kOffVersion, opt.versionText);
  PutText(b, mapver::kOffDataFormat, "KQMAP 4.6");
  b[mapver::kOffDataKind] = 1;
  b[mapver::kOffLanguage] = 0;
  b[mapver::kOffDriverSide] = 0;
  for (int i = 0; i < mapver::kLimitsLCount; ++i)
    EncodeU32(&b[mapver::kOffLimitsL + 4 * i], opt.limitsL[i]);
  for (int i = 0; i < mapver::kLimitsMCount; ++i)
    EncodeU32(&b[mapver::kOffLimitsM + 4 * i], opt.limitsM[i]);
  return b;
}

// One mesh record: a road block with a single two-point road across the mesh, and an empty
// one-part detail block.
Bytes MeshRecord() {
  Bytes road(2, 0);
  EncodeU16(road.data(), 1);  // road count
  Bytes line(mesh::kLineHeadSize + 8, 0);
  line[0] = 1 | 1 << 5;    // display kind 1, both ways
  line[3] = 1;             // link type
  EncodeU16(&line[4], 1);  // road id
  EncodeU16(&line[6], 2);  // point count
  line[9] = 1;             // int16 deltas
  EncodeI16(&line[16], 1000);
  EncodeI16(&line[18], 13889);
  // Being a delta, this pair puts the end of the road at (30000, 13889), level with its start.
  EncodeI16(&line[20], 29000);
  EncodeI16(&line[22], 0);
  road.insert(road.end(), line.begin(), line.end());
  Bytes detail(11, 0);  // one part, 10-byte entry of zero length and counts
  detail[0] = 1;
  return EncodeMeshRecord(road, detail);
}

// Takes the first run of digits anywhere in the text, so "V 12.3" gives 12; text without digits
// gives 0.
int32_t LeadingNumber(const std::string& text) {
  std::size_t i = text.find_first_of("0123456789");
  return i == std::string::npos ? 0 : std::atoi(text.c_str() + i);
}

}  // namespace

// Creates each prefix that ends before a slash, then the whole path: "a/b" makes "a", then "a/b".
// Starting at 1 skips the root slash, and an existing directory is no error.
bool MakeDirs(const std::string& path) {
  for (std::size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos == path.size() || path[pos] == '/') {
      std::string dir = path.substr(0, pos);
      if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}

// The root must end in a slash, as relative paths are appended to it directly.
bool WriteMapRoot(const std::string& root, const MapRootOptions& opt) {
  if (!MakeDirs(root + "china") || !MakeDirs(root + "idx") || !MakeDirs(root + kRegion))
    return false;
  // An omitted file counts as success.
  auto put = [&](const std::string& rel, const Bytes& b) {
    return Omitted(opt, rel) || WriteFile(root + rel, b);
  };
  bool ok = put("china/map.dat", MapDat(opt));

  // Each level: the mesh of the default centre, stored biased at offset 16 of its region file.
  constexpr long kMeshPos = 16;
  const int32_t bias = LeadingNumber(opt.versionText);
  const Bytes rec = MeshRecord();
  for (int level = 0; level < mesh::kLevels; ++level) {
    const int n = mesh::MeshNumber(level, kCentreLon, kCentreLat);
    // Mesh numbers and columns count from 1, rows from 0: with 10 columns, mesh 23 is column 3,
    // row 2.
    const int col = (n - 1) % mesh::kColumns[level] + 1;
    const int row = (n - 1) / mesh::kColumns[level];
    Bytes idx(mesh::kIndexRecordSize, 0);
    // Widths are in minutes of arc, so 60 becomes 1000000 units of 1e-6 degree.
    const int32_t west =
        mesh::kWestLon + static_cast<int32_t>((col - 1) * mesh::kLonWid[level] * 1000000 / 60);
    const int32_t north =
        mesh::kNorthLat - static_cast<int32_t>(row * mesh::kLatWid[level] * 1000000 / 60);
    EncodeI32(&idx[mesh::kRecOffWestLon], west);
    EncodeI32(&idx[mesh::kRecOffNorthLat], north);
    // With a bias of 12 the index holds 28, though the record lies at 16; a reader has to subtract
    // the bias.
    EncodeU32(&idx[mesh::kRecOffPosition], static_cast<uint32_t>(kMeshPos + bias));
    std::memcpy(&idx[mesh::kRecOffRegion], kRegion, std::strlen(kRegion));
    const std::string rel = "idx/mapidx" + std::to_string(level) + ".dat";
    if (!Omitted(opt, rel)) {
      Bytes head(mesh::kIndexHeadSize, 0);
      ok = ok &&
           WriteAt(root + rel,
                   {{0, head},
                    {mesh::kIndexHeadSize + static_cast<long>(mesh::kIndexRecordSize) * n, idx}},
                   mesh::IndexFileSize(level));
    }
    const std::string meshRel = std::string(kRegion) + "/" + mesh::kMeshFileName[level];
    ok = ok && (Omitted(opt, meshRel) || WriteAt(root + meshRel, {{kMeshPos, rec}}, 0));
  }
  {
    // The route network of the sample roots, its index opening with the file head.
    Bytes index, data;
    kqroute::fixture::BuildFiles(kqroute::fixture::SampleNetwork(), bias, &index, &data);
    const Bytes head = FileHead("V 1.00");
    // Overwrites the first 124 bytes in place, so the index must already be at least that long.
    std::copy(head.begin(), head.begin() + std::min(head.size(), size_t{124}), index.begin());
    ok = ok && put("idx/rouidx.dat", index) && put("china/route.dat", data);
  }
  // The 3D blocks of a small city around the centre (block version 2).
  if (opt.with3D) ok = ok && Write3dData(root, SampleCity(kCentreLon, kCentreLat, 2));
  return ok;
}

bool WritePoiRoot(const std::string& poiRoot) {
  kqnav::poifixture::Library lib = kqnav::poifixture::SampleLibrary(0);
  lib.withKeyIndex = true;
  return kqnav::poifixture::WriteLibrary(poiRoot, lib);
}

bool WriteUserRoot(const std::string& userRoot) {
  // Drops the last character unchecked, so the path must end in its slash.
  return MakeDirs(userRoot.substr(0, userRoot.size() - 1));
}

bool WriteSampleRoots(const std::string& base, Roots* out, const MapRootOptions& opt) {
  // An empty base stays empty, which makes the roots relative to the working directory instead of
  // placing them under "/".
  std::string b = base.empty() || base.back() == '/' ? base : base + "/";
  Roots r{b + "map/", b + "poi/", b + "user/"};
  bool ok = WriteMapRoot(r.map, opt) && WritePoiRoot(r.poi) && WriteUserRoot(r.user);
  // Filled in even when writing failed.
  if (out != nullptr) *out = r;
  return ok;
}

}  // namespace kqnav::fixture
