// POI library writer for tests, fuzz seeds and the sample data roots.
#include "poi_fixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <map>

#include "le_codec.h"
#include "poi_file_format.h"
#include "poi_idx_writer.h"

namespace kqnav::poifixture {
namespace {

namespace fmt = kqnav::poifmt;
using Bytes = std::vector<unsigned char>;

void U8(Bytes& b, uint32_t v) { b.push_back(static_cast<unsigned char>(v)); }
// Low byte first whatever the host's byte order, so a GBK code held as 0xA1B0 comes out as B0 A1,
// lead byte in front.
void U16(Bytes& b, uint32_t v) {
  U8(b, v);
  U8(b, v >> 8);
}
void U32(Bytes& b, uint32_t v) {
  U16(b, v);
  U16(b, v >> 16);
}
void Units16(Bytes& b, const Units& u) {
  for (uint16_t v : u) U16(b, v);
}
// Fills in a slot reserved earlier, once the offset it holds is known. The four bytes at `at` must
// already exist in b.
void Put32(Bytes& b, std::size_t at, uint32_t v) { kqnav::EncodeU32(&b[at], v); }

// Creates the path one prefix at a time: "a/b" makes "a", then "a/b". Starting at 1 skips the
// empty prefix of an absolute path, and a directory that already exists counts as success.
bool MakeDirs(const std::string& path) {
  for (std::size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      const std::string part = path.substr(0, i);
      if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}

// Replaces an existing file. A failed open leaves the stream in a failed state, which the result
// reports too.
bool WriteFile(const std::string& path, const Bytes& b) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  return static_cast<bool>(out);
}

// Takes at most 4 letters, and no more than the name has bytes: TIANJIN with two characters gives
// "TIAN", JING with one character gives "JI". Callers append the area number to get the directory
// name.
std::string DirLetters(const Area& a) {
  const std::size_t len = std::min<std::size_t>({a.name.size() * 2, a.spell.size(), 4});
  return a.spell.substr(0, len);
}

// Running maxima over the cities written so far, name sizes in bytes. Write puts them in the count
// block of the index file where the library leaves a field negative.
struct Totals {
  int32_t maxName = 0, maxPoi = 0, maxMesh = 0, maxMeshName = 0, maxMeshPoi = 0;
};

// Mesh index entries: mesh number -> (city key, mesh record offset).
using MeshEntries = std::map<int32_t, std::vector<std::pair<int32_t, uint32_t>>>;

// Appends one city's data (area head .. road block) to a place file and returns its entry.
std::pair<uint32_t, uint32_t> WriteCity(Bytes& f, const Area& city, int32_t code, Totals* tot,
                                        MeshEntries* idx, CityLayout* lay) {
  // PlaceOrder sorts by mesh first, so places of one mesh are neighbours and comparing with the
  // last mesh is enough to list each mesh once.
  const std::vector<std::size_t> order = PlaceOrder(city);
  std::vector<int32_t> meshes;
  for (std::size_t i : order) {
    const int32_t m = MeshOf(city.places[i].lon, city.places[i].lat);
    if (meshes.empty() || meshes.back() != m) meshes.push_back(m);
  }
  // Offsets are absolute in the place file, and earlier cities may already be in f, so the start
  // must be taken before anything is appended.
  const uint32_t head = static_cast<uint32_t>(f.size());
  const int32_t n = static_cast<int32_t>(order.size()),
                mcount = static_cast<int32_t>(meshes.size());
  // The blocks follow one another in the order head, mesh records, index words (2 bytes per
  // place), location records (8 bytes per place), names, addresses, telephones. With one mesh and
  // two places, locations start 4 bytes after the index words and names 16 bytes after the
  // locations.
  const uint32_t meshOff = head + fmt::kAreaHeadSize;
  const uint32_t indexOff = meshOff + fmt::kMeshRecSize * mcount;
  const uint32_t locOff = indexOff + 2 * n;
  const uint32_t nameOff = locOff + 8 * n;
  Bytes index, loc, names, addrs, tels;
  std::vector<std::vector<int32_t>> words(meshes.size(), std::vector<int32_t>(fmt::kMeshWords, 0));
  uint32_t nameEnd = nameOff;
  for (const std::size_t i : order)
    nameEnd += 2 * static_cast<uint32_t>(city.places[i].name.size());
  // The mesh records hold address and telephone offsets, so both block starts must be known before
  // the loop below fills those blocks. Summing in list order gives the same size as summing in
  // place order.
  const uint32_t telOff = nameEnd + [&] {
    uint32_t s = 0;
    for (const Place& p : city.places) s += 2 * static_cast<uint32_t>(p.address.size());
    return s;
  }();
  // Runs on across the meshes: the inner loop stops at the first place of the next mesh, which
  // becomes that mesh's first place number.
  std::size_t k = 0;
  for (std::size_t mi = 0; mi < meshes.size(); ++mi) {
    std::vector<int32_t>& w = words[mi];
    const int32_t m = meshes[mi];
    const int32_t col = m % fmt::kGridSide, row = m / fmt::kGridSide;
    // Columns count from 1 and rows from 0, as in MeshOf, hence the col - 1. The two words are the
    // west and north edges of the mesh, from which place offsets are measured.
    w[fmt::kMwLon] = fmt::kGridWest + (col - 1) * fmt::kMeshWidth;
    w[fmt::kMwLat] = fmt::kGridNorth - row * fmt::kMeshHeight;
    w[fmt::kMwFirst] = static_cast<int32_t>(k);
    w[fmt::kMwHeadOff] = static_cast<int32_t>(head);
    // Names, addresses and telephones are stored without separators. The mesh record gives where
    // its own run starts, and the lengths and telephone bits in the index words lead on from
    // there.
    w[fmt::kMwNameOff] = static_cast<int32_t>(nameOff + names.size());
    w[fmt::kMwAddrOff] = static_cast<int32_t>(nameEnd + addrs.size());
    w[fmt::kMwTelOff] = static_cast<int32_t>(telOff + tels.size());
    int32_t meshName = 0;
    for (; k < order.size() && MeshOf(city.places[order[k]].lon, city.places[order[k]].lat) == m;
         ++k) {
      const Place& p = city.places[order[k]];
      // Bits 0-4 hold the name length, 5-9 the address length, 10-14 the district. Name 2, address
      // 1, district 2 gives 2 + 32 + 2048 = 2082. Lengths must stay within 31 units, because the
      // mask drops higher bits while the text is written in full.
      uint16_t iw = static_cast<uint16_t>((p.name.size() & 0x1F) | (p.address.size() & 0x1F) << 5 |
                                          (p.district & 0x1F) << 10);
      if (p.hasTel) iw |= fmt::kIwTelBit;
      U16(index, iw);
      U16(loc, p.roadNo);
      U16(loc, p.cls);
      // Offsets run east and south from the mesh corner in steps of 4 and 3; the division drops a
      // remainder, so exact positions need multiples of these, as PlaceAt expects.
      U16(loc, static_cast<uint16_t>((p.lon - w[fmt::kMwLon]) / 4));
      U16(loc, static_cast<uint16_t>((w[fmt::kMwLat] - p.lat) / 3));
      Units16(names, p.name);
      Units16(addrs, p.address);
      // Places without a telephone take no room here, so the n-th number belongs to the n-th place
      // with the telephone bit set.
      if (p.hasTel) U32(tels, p.tel);
      meshName += 2 * static_cast<int32_t>(p.name.size());
      const int major = p.cls / 100;
      // Places are sorted by major class inside a mesh, so these counts also mark out runs of one
      // class. A major class outside 1..17 counts in the mesh total but in no class word.
      if (major >= 1 && major <= 17) ++w[fmt::kMwClass1 + major - 1];
      ++w[fmt::kMwCount];
    }
    tot->maxMeshName = std::max(tot->maxMeshName, meshName);
    tot->maxMeshPoi = std::max(tot->maxMeshPoi, w[fmt::kMwCount]);
    (*idx)[m].push_back({code / 100, meshOff + fmt::kMeshRecSize * static_cast<uint32_t>(mi)});
    if (lay != nullptr)
      lay->meshOffs.push_back(meshOff + fmt::kMeshRecSize * static_cast<uint32_t>(mi));
  }
  tot->maxName = std::max(tot->maxName, static_cast<int32_t>(names.size()));
  tot->maxPoi = std::max(tot->maxPoi, n);
  tot->maxMesh = std::max(tot->maxMesh, mcount);

  // These fields take 32 bytes and must fill kAreaHeadSize, since the offsets above were computed
  // from that constant.
  U16(f, static_cast<uint16_t>(mcount));
  U16(f, 0);
  U32(f, static_cast<uint32_t>(n));
  U32(f, indexOff);
  U32(f, 0);
  U32(f, nameOff);
  U32(f, nameEnd);
  U32(f, telOff);
  U32(f, 0);
  for (const auto& w : words) {
    for (int32_t v : w) U32(f, static_cast<uint32_t>(v));
  }
  // The append order has to match the order in which the offsets were computed.
  f.insert(f.end(), index.begin(), index.end());
  f.insert(f.end(), loc.begin(), loc.end());
  f.insert(f.end(), names.begin(), names.end());
  f.insert(f.end(), addrs.begin(), addrs.end());
  f.insert(f.end(), tels.begin(), tels.end());

  // The road block starts with its totals, followed by parallel arrays: crossing counts, point
  // counts, name words, names, crossings and points, each in road order. The variable parts are
  // found by adding up the counts.
  const uint32_t road = static_cast<uint32_t>(f.size());
  uint32_t nameBytes = 0, cross = 0;
  for (const Road& r : city.roads) {
    nameBytes += 2 * static_cast<uint32_t>(r.name.size());
    cross += static_cast<uint32_t>(r.crossings.size());
  }
  U32(f, static_cast<uint32_t>(city.roads.size()));
  U32(f, nameBytes);
  U32(f, cross);
  U32(f, 0);
  for (const Road& r : city.roads) U16(f, static_cast<uint32_t>(r.crossings.size()));
  for (const Road& r : city.roads) U16(f, static_cast<uint32_t>(r.points.size()));
  // Same bit places as a place's index word for name length and district; the address bits stay
  // zero.
  for (const Road& r : city.roads) U16(f, (r.name.size() & 0x1F) | (r.district & 0x1F) << 10);
  for (const Road& r : city.roads) Units16(f, r.name);
  for (std::size_t i = 0; i < city.roads.size(); ++i) {
    for (const Crossing& c : city.roads[i].crossings) {
      U16(f, static_cast<uint16_t>(c.road));
      // Road numbers count from 1, so road i of the list is written as i + 1.
      U16(f, static_cast<uint32_t>(i + 1));
      U32(f, static_cast<uint32_t>(c.lon));
      U32(f, static_cast<uint32_t>(c.lat));
    }
  }
  for (const Road& r : city.roads) {
    for (uint32_t p : r.points) U32(f, p);
  }
  if (lay != nullptr) {
    lay->code = code;
    lay->headOff = head;
    lay->roadOff = road;
  }
  return {head, road};
}

// The common start of place files and index file: zeros, the data mode, and the version text from
// byte 4, cut to 99 bytes.
Bytes FileHead(const Library& lib) {
  Bytes b(fmt::kHeadSize, 0);
  b[fmt::kOffDataMode] = lib.mode;
  std::copy(lib.version.begin(),
            lib.version.begin() + std::min<std::size_t>(lib.version.size(), 99), b.begin() + 4);
  return b;
}

// Builds the place files in memory, writes them, then builds the index file, which needs the
// totals and mesh record offsets that WriteCity collected. Paths are formed by joining strings, so
// a non-empty root must end in "/". On failure it returns false at once and leaves files already
// written.
bool Write(const std::string& root, const Library& lib, std::vector<CityLayout>* layout) {
  Totals tot;
  MeshEntries idx;
  // Place files by relative path, in the order they are written.
  std::map<std::string, Bytes> files;
  std::map<std::string, std::vector<IdxCity>> keyIndexes;  // by place file path
  // Gives the buffer of a directory's place file, adding the head on first use. References into a
  // std::map stay valid when other entries are inserted, so callers may hold on to one.
  auto fileOf = [&](const std::string& dir) -> Bytes& {
    Bytes& f = files[dir + "/allpoi.pdt"];
    if (f.empty()) f = FileHead(lib);
    return f;
  };
  const uint8_t mode = lib.mode;
  // One file for the whole country: a table of province directory offsets, then for each province
  // its directory followed by its cities' data.
  if (mode != 2 && mode != 3) {
    Bytes& f = fileOf("china");
    U8(f, static_cast<uint32_t>(lib.provinces.size()));  // province count: written, not read
    const std::size_t table = f.size();
    // Zeroed slots, patched as the directories get their positions.
    f.resize(f.size() + 4 * lib.provinces.size(), 0);
    for (std::size_t i = 0; i < lib.provinces.size(); ++i) {
      const Area& prov = lib.provinces[i];
      const std::size_t dir = f.size();
      Put32(f, table + 4 * i, static_cast<uint32_t>(dir));
      U8(f, static_cast<uint32_t>(prov.children.size()));
      f.resize(f.size() + 8 * prov.children.size(), 0);
      for (std::size_t c = 0; c < prov.children.size(); ++c) {
        const Area& city = prov.children[c];
        // The directory entry of such a city stays zero, and the city adds nothing to the mesh
        // index or the layout list.
        if (city.noData) continue;
        CityLayout lay;
        lay.file = root + "china/allpoi.pdt";
        // Province 11 and city 1 give 110100; the last two digits are left zero.
        const int32_t code = prov.code * 10000 + city.code * 100;
        auto e = WriteCity(f, city, code, &tot, &idx, &lay);
        // The 1 skips the city count byte. An entry is 8 bytes, area head then road block, so city
        // c = 1 has them at dir + 9 and dir + 13.
        Put32(f, dir + 1 + 8 * c, e.first);
        Put32(f, dir + 5 + 8 * c, e.second);
        if (lib.withKeyIndex) keyIndexes[lay.file].push_back(IndexCity(lib, city, code));
        if (layout) layout->push_back(lay);
      }
    }
  } else {
    for (const Area& prov : lib.provinces) {
      const std::string pdir = DirLetters(prov) + std::to_string(prov.code);
      bool any = false;
      for (const Area& city : prov.children) any = any || !city.noData;
      // A province without city data gets no place file in mode 2. Mode 3 needs no such test,
      // since its files are made city by city below.
      if (mode == 2 && !any) continue;
      std::size_t dir = 0;
      if (mode == 2) {
        Bytes& f = fileOf(pdir);
        dir = f.size();
        U8(f, static_cast<uint32_t>(prov.children.size()));
        f.resize(f.size() + 8 * prov.children.size(), 0);
      }
      for (std::size_t c = 0; c < prov.children.size(); ++c) {
        const Area& city = prov.children[c];
        if (city.noData) continue;
        const int32_t number = prov.code * 100 + city.code;
        // For city 1 of Beijing this is "BEIJ11" in mode 2, shared by the province's cities, and
        // "BEIJ1101" in mode 3.
        const std::string d = mode == 2 ? pdir : DirLetters(city) + std::to_string(number);
        Bytes& f = fileOf(d);
        // A file per city holds a single directory entry at a fixed place. The resize adds that
        // room to a new file that has just its head.
        if (mode == 3) f.resize(fmt::kDirStart + fmt::kDirEntry, 0);
        CityLayout lay;
        lay.file = root + d + "/allpoi.pdt";
        auto e = WriteCity(f, city, number * 100, &tot, &idx, &lay);
        const std::size_t at = mode == 2 ? dir + 1 + 8 * c : fmt::kDirStart;
        Put32(f, at, e.first);
        Put32(f, at + 4, e.second);
        if (lib.withKeyIndex) keyIndexes[lay.file].push_back(IndexCity(lib, city, number * 100));
        if (layout) layout->push_back(lay);
      }
    }
  }
  for (const auto& [rel, bytes] : files) {
    const std::string path = root + rel;
    if (!MakeDirs(path.substr(0, path.rfind('/'))) || !WriteFile(path, bytes)) return false;
    // The path equals the lay.file under which the city indexes were collected, so the lookup
    // finds them in the order the cities were written.
    if (lib.withKeyIndex && !WriteFile(path.substr(0, path.rfind('/') + 1) + "allpoi.idx",
                                       KeyIndexBytes(keyIndexes[path]))) {
      return false;
    }
  }

  // Index file.
  Bytes b = FileHead(lib);
  // The fixed part stays zero until the section offsets are patched in; the count block follows
  // directly.
  b.resize(fmt::kIdxFixedSize, 0);
  const uint32_t countOff = fmt::kIdxFixedSize;
  Bytes cnt(fmt::kCountSize, 0);
  // Zero counts as a given value, so a library can force a field to 0; a negative one takes the
  // computed maximum.
  auto pick = [](int32_t given, int32_t computed) { return given >= 0 ? given : computed; };
  // Areas of the three levels are counted together, and classes with their subclasses.
  // SampleLibrary has 5 areas for Beijing and 2 for Tianjin, so 7, and 3 classes.
  int areaNum = 0, classNum = 0;
  for (const Area& p : lib.provinces) {
    areaNum += 1 + static_cast<int>(p.children.size());
    for (const Area& c : p.children) areaNum += static_cast<int>(c.children.size());
  }
  for (const Class& c : lib.classes) classNum += 1 + static_cast<int>(c.subs.size());
  kqnav::EncodeI32(&cnt[fmt::kCntMaxDataSize], pick(lib.maxDataSize, tot.maxName));
  kqnav::EncodeI32(&cnt[fmt::kCntMaxPoiNum], pick(lib.maxPoiNum, tot.maxPoi));
  kqnav::EncodeI32(&cnt[fmt::kCntMeshDataSize], pick(lib.meshDataSize, tot.maxMeshName));
  kqnav::EncodeI32(&cnt[fmt::kCntMeshPoiNum], pick(lib.meshPoiNum, tot.maxMeshPoi));
  kqnav::EncodeI16(&cnt[fmt::kCntMaxMeshNum],
                   static_cast<int16_t>(pick(lib.maxMeshNum, tot.maxMesh)));
  kqnav::EncodeI16(&cnt[fmt::kCntAreaNum], static_cast<int16_t>(areaNum));
  kqnav::EncodeI16(&cnt[fmt::kCntClassNum], static_cast<int16_t>(classNum));
  kqnav::EncodeI16(&cnt[fmt::kCntCharNum], static_cast<int16_t>(lib.chars.size()));
  kqnav::EncodeI16(&cnt[fmt::kCntWordNum], static_cast<int16_t>(lib.words.size()));
  kqnav::EncodeI16(&cnt[fmt::kCntSpellNum], static_cast<int16_t>(lib.syllables.size()));
  kqnav::EncodeI16(&cnt[fmt::kCntEqCharNum], static_cast<int16_t>(lib.eqPairs.size()));
  b.insert(b.end(), cnt.begin(), cnt.end());
  // The character table is stored by column: simplified codes, traditional codes, 4 zero bytes per
  // character, then syllable numbers.
  for (const Char& c : lib.chars) U16(b, c.gbk);
  for (const Char& c : lib.chars) U16(b, c.trad);
  b.resize(b.size() + 4 * lib.chars.size(), 0);
  for (const Char& c : lib.chars) U16(b, c.spell);
  for (const Word& w : lib.words) {
    // The length byte covers the characters alone. The syllable numbers follow with no length of
    // their own, so a word needs as many spells as chars.
    U8(b, static_cast<uint32_t>(2 * w.chars.size()));
    for (uint16_t v : w.chars) U16(b, v);
    for (uint16_t v : w.spells) U16(b, v);
  }
  for (const std::string& s : lib.syllables) {
    U8(b, static_cast<uint32_t>(s.size()));
    // Stored as 0..25, which is why syllables must be upper-case letters.
    for (char ch : s) U8(b, static_cast<uint32_t>(ch - 65));
  }
  // Without pairs, both the pair list and the empty table after it are left out.
  if (!lib.eqPairs.empty()) {
    for (const auto& [a, c] : lib.eqPairs) {
      U16(b, a);
      U16(b, c);
    }
    U32(b, 0);  // the string pair table, empty
  }
  // The sections before this one vary in length, so the offset is known only now.
  Put32(b, fmt::kOffClassOff, static_cast<uint32_t>(b.size()));
  U32(b, static_cast<uint32_t>(lib.classes.size()));
  for (const Class& c : lib.classes) {
    U16(b, c.number);
    // The count includes the class's own entry, which has the same layout as a subclass entry with
    // zero minor and second numbers.
    U16(b, static_cast<uint32_t>(1 + c.subs.size()));
    U16(b, static_cast<uint32_t>(2 * c.name.size()));
    Units16(b, c.name);
    U16(b, static_cast<uint32_t>(c.english.size()));
    b.insert(b.end(), c.english.begin(), c.english.end());
    U16(b, 0);
    U16(b, 0);
    for (const SubClass& s : c.subs) {
      U16(b, static_cast<uint32_t>(2 * s.name.size()));
      Units16(b, s.name);
      U16(b, static_cast<uint32_t>(s.english.size()));
      b.insert(b.end(), s.english.begin(), s.english.end());
      U16(b, s.minor);
      U16(b, s.second);
    }
  }
  Put32(b, fmt::kOffAreaOff, static_cast<uint32_t>(b.size()));
  U8(b, static_cast<uint32_t>(lib.provinces.size()));
  // An area entry has 16 fixed bytes, then the name and the spelling. One length byte serves both
  // texts.
  auto entry = [&](const Area& a) {
    const std::size_t len = 2 * a.name.size();
    U8(b, a.code);
    U8(b, static_cast<uint32_t>(a.children.size()));
    U8(b, static_cast<uint32_t>(len));
    U8(b, 0);
    U32(b, 0);
    U32(b, static_cast<uint32_t>(a.lon));
    U32(b, static_cast<uint32_t>(a.lat));
    Units16(b, a.name);
    // The spelling is cut or zero-padded to the name's byte length: BEIJINGSHI with three
    // characters is stored as BEIJIN.
    for (std::size_t i = 0; i < len; ++i)
      U8(b, i < a.spell.size() ? static_cast<unsigned char>(a.spell[i]) : 0);
  };
  // Entries go level by level, provinces, cities, districts, in parent order, so the child counts
  // tell which entries belong to which parent.
  for (const Area& p : lib.provinces) entry(p);
  for (const Area& p : lib.provinces) {
    for (const Area& c : p.children) entry(c);
  }
  for (const Area& p : lib.provinces) {
    for (const Area& c : p.children) {
      for (const Area& d : c.children) entry(d);
    }
  }
  const uint32_t meshIdx = static_cast<uint32_t>(b.size());
  Put32(b, fmt::kOffMeshIdxOff, meshIdx);
  Put32(b, fmt::kOffCountOff, countOff);
  uint32_t at = meshIdx + 4u * fmt::kMeshIdxWords;
  // A mesh without places gets the same offset as the mesh after it, so the difference between
  // neighbouring words is the size of a mesh's entries. Mesh numbers must lie in 0..kMeshIdxWords
  // - 1, or their entries would have no word.
  for (int32_t m = 0; m < fmt::kMeshIdxWords; ++m) {
    U32(b, at);
    auto it = idx.find(m);
    if (it != idx.end()) at += fmt::kMeshIdxEntry * static_cast<uint32_t>(it->second.size());
  }
  // The map iterates in ascending mesh order, the order the offsets above assume. A mesh shared by
  // two cities has two entries, told apart by the city key; the offset counts within that city's
  // place file.
  for (const auto& [m, list] : idx) {
    for (const auto& [key, off] : list) {
      U32(b, static_cast<uint32_t>(key));
      U32(b, off);
    }
  }
  return MakeDirs(root + "idx") && WriteFile(root + "idx/allidx.pdt", b);
}

}  // namespace

// Columns count from 1 at the west edge, rows from 0 at the north edge. A point on a dividing line
// belongs to the mesh east or south of it. The point must not lie west or north of the grid,
// because integer division rounds toward zero.
int32_t MeshOf(int32_t lon, int32_t lat) {
  const int32_t col = (lon - fmt::kGridWest) / fmt::kMeshWidth + 1;
  const int32_t row = (fmt::kGridNorth - lat) / fmt::kMeshHeight;
  return row * fmt::kGridSide + col;
}

bool WriteLibrary(const std::string& root, const Library& lib, std::vector<CityLayout>* layout) {
  return Write(root, lib, layout);
}

// As the directory name is simply appended, a non-empty userRoot must end in "/".
bool WriteUserLibrary(const std::string& userRoot, const Library& lib,
                      std::vector<CityLayout>* layout) {
  return Write(userRoot + "userpoi/", lib, layout);
}

Library SampleLibrary(uint8_t mode) {
  Library lib;
  lib.mode = mode;
  // 1 北 2 京 3 天 4 津 5 市 6 区 7 海 8 淀 9 路 10 店
  const uint16_t gbk[] = {0xB1B1, 0xA9BE, 0xECCC, 0xF2BD, 0xD0CA,
                          0xF8C7, 0xA3BA, 0xEDB5, 0xB7C2, 0xEAB5};
  lib.syllables = {"BEI", "JING", "TIAN", "JIN", "SHI", "QU", "HAI", "DIAN", "LU"};
  // Character 10 shares syllable 8 (DIAN) with character 8, giving two characters of one reading.
  // Character 6 alone gets a traditional code that differs from its simplified one.
  for (int i = 0; i < 10; ++i) {
    lib.chars.push_back({gbk[i], static_cast<uint16_t>(gbk[i] ^ (i == 5 ? 0x0101 : 0)),
                         static_cast<uint16_t>(i < 9 ? i + 1 : 8)});
  }
  lib.words = {{{1, 2}, {1, 2}}, {{7, 8}, {7, 8}}};  // 北京 (unit 11), 海淀 (unit 12)
  lib.eqPairs = {{6, 5}, {0, 3}, {11, 2}};
  // Numbers are the major class less 1, so 0 and 7 match places of classes 1xx and 8xx.
  lib.classes = {{0, {5}, "Food", {{{10}, "Shop", 1, 0}}}, {7, {9}, "Traffic", {}}};
  auto place = [](uint16_t cls, int32_t lon, int32_t lat, Units name, Units addr,
                  uint8_t district) {
    Place p;
    p.cls = cls;
    p.lon = lon;
    p.lat = lat;
    p.name = std::move(name);
    p.address = std::move(addr);
    p.district = district;
    // The telephone follows the address, so the sample has places with both and places with
    // neither.
    p.hasTel = !p.address.empty();
    p.tel = 10086;
    return p;
  };
  Area bj{11, {1, 2}, "BEIJING", 116400000, 39900000, {}, {}, {}, false};
  Area bjCity{1, {1, 2, 5}, "BEIJINGSHI", 116400000, 39900000, {}, {}, {}, false};
  bjCity.children = {Area{1, {2, 6}, "JINGQU", 116410000, 39910000, {}, {}, {}, false},
                     Area{5, {12, 6}, "HAIDIANQU", 116300000, 39960000, {}, {}, {}, false}};
  bjCity.places = {place(101, 116310000, 39950000, {11, 10}, {9}, 2),
                   place(800, 116320000, 39955000, {9}, {}, 2),
                   place(101, 116400000, 39900000, {1, 10}, {11, 9}, 1),
                   place(100, 116410000, 39910000, {10}, {}, 0),
                   place(801, 116420000, 39905000, {12, 9}, {}, 0)};
  // The two roads share one crossing point, and each names the other by its number counted from 1.
  // Points are place numbers as PlaceOrder assigns them.
  bjCity.roads = {Road{{12, 9}, 2, {{2, 116310000, 39950000}}, {0, 1}},
                  Road{{11, 9}, 1, {{1, 116310000, 39950000}}, {2}}};
  Area bjCounty{2, {2}, "JING", 116600000, 40300000, {}, {}, {}, false};
  bjCounty.places = {place(100, 116600000, 40300000, {2, 10}, {}, 0)};
  bj.children = {bjCity, bjCounty};
  Area tj{12, {3, 4}, "TIANJIN", 117200000, 39100000, {}, {}, {}, false};
  Area tjCity{1, {3, 4, 5}, "TIANJINSHI", 117200000, 39100000, {}, {}, {}, false};
  tjCity.places = {place(101, 117200000, 39100000, {3, 10}, {3, 9}, 0),
                   place(100, 117210000, 39110000, {4, 10}, {}, 0)};
  tj.children = {tjCity};
  lib.provinces = {bj, tj};
  return lib;
}

Library SearchLibrary() {
  Library lib;
  lib.mode = 0;
  for (int i = 0; i < 26; ++i) {
    lib.syllables.push_back(std::string(1, static_cast<char>('A' + i)));
    // For i = 1 this is 0xA2B0, written to the file as B0 A2.
    const uint16_t gbk = static_cast<uint16_t>((0xA1 + i) << 8 | 0xB0);  // B0A1 onwards
    lib.chars.push_back({gbk, gbk, static_cast<uint16_t>(i + 1)});
  }
  for (int i = 0; i < 10; ++i) {
    const uint16_t gbk = static_cast<uint16_t>((0xB0 + i) << 8 | 0xA3);
    lib.chars.push_back({gbk, gbk, 12});  // "L"
  }
  const uint16_t numerals[10] = {0xE3C1, 0xBBD2, 0xFEB6, 0xFDC8, 0xC4CB,
                                 0xE5CE, 0xF9C1, 0xDFC6, 0xCBB0, 0xC5BE};
  const char* readings[10] = {"LING", "YI", "ER", "SAN", "SI", "WU", "LIU", "QI", "BA", "JIU"};
  for (int i = 0; i < 10; ++i) {
    // The syllable is added first, so the list size is its number counted from 1: LING gets 27,
    // JIU gets 36.
    lib.syllables.push_back(readings[i]);
    lib.chars.push_back({numerals[i], numerals[i], static_cast<uint16_t>(lib.syllables.size())});
  }
  lib.chars.push_back({0xE1A3, 0xE1A3, 1});
  lib.words = {{{1, 2, 3}, {1, 2, 3}}};
  lib.classes = {{0, {1}, "One", {}}, {4, {5}, "Five", {}}};
  Area prov{31, {1}, "AA", 121400000, 31200000, {}, {}, {}, false};
  Area city{1, {1, 2}, "ABAB", 121400000, 31200000, {}, {}, {}, false};
  city.children = {Area{1, {3}, "CC", 121410000, 31210000, {}, {}, {}, false},
                   Area{2, {4}, "DD", 121420000, 31220000, {}, {}, {}, false}};
  prov.children = {city};
  lib.provinces = {prov};
  return lib;
}

// The reference points into lib's vectors, so replacing or resizing the provinces or their
// children invalidates it.
Area& SearchCity(Library& lib) { return lib.provinces[0].children[0]; }

Place PlaceAt(uint16_t cls, int col, int row, int32_t dx, int32_t dy, Units name) {
  Place p;
  p.cls = cls;
  // Column 0, row 0 is mesh 298 * 576 + 396 = 172044. MeshOf returns the intended mesh as long as
  // dx and dy are not negative and stay below the mesh width and height; dy moves the place south.
  const int32_t c = 396 + col, r = 298 + row;  // meshes around the city
  p.lon = fmt::kGridWest + (c - 1) * fmt::kMeshWidth + dx;
  p.lat = fmt::kGridNorth - r * fmt::kMeshHeight - dy;
  p.name = std::move(name);
  return p;
}

std::vector<std::size_t> PlaceOrder(const Area& city) {
  std::vector<std::size_t> order(city.places.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto key = [&](std::size_t i) {
    const Place& p = city.places[i];
    return std::make_pair(MeshOf(p.lon, p.lat), p.cls / 100);
  };
  // A stable sort keeps places of the same mesh and major class in list order, so place numbers
  // are well defined. WriteCity relies on the mesh coming first in the key.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
  return order;
}

}  // namespace kqnav::poifixture
