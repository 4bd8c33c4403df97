// Writes the seed images of the vacatrim fuzz target into a folder: the smallest FAT16 volume the
// program takes, with free and allocated clusters across several TRIM units, with and without a
// saved trim index, and with folders nested 40 deep.
// Usage: vacatrim_seed_writer <folder>
#include <cstdio>
#include <string>

#include "fat_fixture.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  const bool ok = vacatrim_test::WriteSmallFat16(dir + "free", 0, 0, 0) &&
                  vacatrim_test::WriteSmallFat16(dir + "part-used", 0, 300, 1500) &&
                  vacatrim_test::WriteSmallFat16(dir + "resumed", 7, 2, 40) &&
                  vacatrim_test::WriteSmallFat16Tree(dir + "folders", {40, 3, 1200, 0});
  if (!ok) std::fprintf(stderr, "cannot write the seeds into %s\n", dir.c_str());
  return ok ? 0 : 1;
}
