#include "map_sheet_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MapSheetName, GridCorners) {
  const struct {
    int32_t mesh;
    const char* name;
  } cases[] = {
      {1, "N43F001001"},       // north-west corner
      {576, "N54F001048"},     // end of the first row
      {577, "N43F002001"},     // start of the second row
      {49, "N44F001001"},      // next 1:1,000,000 column
      {27648, "N54F048048"},   // last mesh of the first band
      {27649, "M43F001001"},   // first mesh of the second band
      {331776, "C54F048048"},  // south-east corner of the grid
  };
  for (const auto& c : cases) {
    char buf[16];
    EXPECT_EQ(GetMapFileName(buf, c.mesh), 10) << c.mesh;
    EXPECT_EQ(std::string(buf), c.name) << c.mesh;
  }
}

TEST(MapSheetName, OutsideTheGridGivesNothing) {
  char buf[16] = "x";
  EXPECT_EQ(PUB_GetMapFileName(buf, 0), 0);
  EXPECT_EQ(buf[0], '\0');
  EXPECT_EQ(GetMapFileName(buf, 331777), 0);
  EXPECT_EQ(GetMapFileName(buf, -5), 0);
  EXPECT_EQ(GetMapFileName(nullptr, 1), 0);
}

}  // namespace
