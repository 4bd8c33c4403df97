// Writes the sample resource pack to a path, or with --seeds a set of packs
// (both id-table forms, every table-of-contents variant) into a folder.
#include <stdio.h>
#include <string.h>

#include <string>

#include "BigResourcePack.h"
#include "PackWriter.h"

using namespace packwriter;

namespace {

Pack VariantPack(bool consecutive, bool offsets32, bool mimeKeys, bool compressed) {
  Pack pack = SamplePack(consecutive);
  for (Entry& e : pack.entries) {
    if (e.mime != 0x521B2402) continue;
    Aggregate a;
    a.consecutiveIds = consecutive;
    a.offsets32 = offsets32;
    a.mimeKeys = mimeKeys;
    a.members.push_back({5, 0xF686AADC, Bytes{'x', 'y'}, 4});
    a.members.push_back({6, 0x374F8659, Bytes(40, 7), 12});
    e.data = BuildAggregate(a);
    e.compressed = compressed;
  }
  return pack;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2) return WriteFile(argv[1], BuildPack(SamplePack())) ? 0 : 1;
  // --seeds and the folder, in either order.
  if (argc == 3 && (strcmp(argv[1], "--seeds") == 0 || strcmp(argv[2], "--seeds") == 0)) {
    std::string dir = strcmp(argv[1], "--seeds") == 0 ? argv[2] : argv[1];
    bool ok = WriteFile(dir + "/sample.big", BuildPack(SamplePack(false)));
    ok = WriteFile(dir + "/sample_ranges.big", BuildPack(SamplePack(true))) && ok;
    for (int v = 0; v < 16; ++v) {
      Pack pack = VariantPack(v & 1, v & 2, v & 4, v & 8);
      ok = WriteFile(dir + "/variant" + std::to_string(v) + ".big", BuildPack(pack)) && ok;
    }
    return ok ? 0 : 1;
  }
  fprintf(stderr, "usage: %s <pack path> | --seeds <folder>\n", argv[0]);
  return 2;
}
