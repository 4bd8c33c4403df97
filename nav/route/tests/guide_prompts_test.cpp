// Voice prompt tables after the guidance start-up.
#include <gtest/gtest.h>
#include <iconv.h>

#include <set>
#include <stdexcept>
#include <string>

#include "guide_prompts.h"
#include "nav_modules.h"

namespace {

// Checks the prompt tables after GUIDE_VarInit by comparing their raw bytes with GBK text. GbkOf
// turns the readable UTF-8 expectations into GBK, while IsGbk converts in the other direction to
// prove that an entry decodes. The fixture runs GUIDE_VarInit before each test, and a non-zero
// return stops the test before its body reads a table.
std::string GbkOf(const std::string& utf8) {
  iconv_t cd = iconv_open("GBK", "UTF-8");
  if (cd == (iconv_t)-1) throw std::runtime_error("iconv_open");
  // Two output bytes per input byte leave room to spare, since a three-byte UTF-8 character
  // becomes two GBK bytes.
  std::string out(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* o = out.data();
  size_t outLeft = out.size();
  const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  if (r == size_t(-1)) throw std::runtime_error("not GBK: " + utf8);
  out.resize(out.size() - outLeft);
  return out;
}

// Every text must decode as GBK (no torn double-byte characters from the escapes).
bool IsGbk(const char* text) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  std::string src(text);
  std::string out(src.size() * 3 + 4, '\0');
  char* in = src.data();
  size_t inLeft = src.size();
  char* o = out.data();
  size_t outLeft = out.size();
  const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  // A lead byte without its second byte at the end of the text makes iconv return -1, so a torn
  // character fails here.
  return r != size_t(-1) && inLeft == 0;
}

class GuidePromptTables : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(GUIDE_VarInit(), 0); }
};

TEST_F(GuidePromptTables, EveryEntryIsATextAndTheEmptyOnesAreShared) {
  struct Table {
    const char* const* rows;
    int count;
    int empties;
  };
  // The last number is the count of empty rows expected in each table: 13 + 14 + 9 + 9 + 9 gives
  // the total of 54 checked below.
  const Table tables[] = {{g_strSound, GUIDE_SOUND_COUNT, 13},
                          {g_strESound, GUIDE_SOUND_COUNT, 14},
                          {g_strCommon, GUIDE_COMMON_COUNT, 9},
                          {g_strTCommon, GUIDE_COMMON_COUNT, 9},
                          {g_strECommon, GUIDE_COMMON_COUNT, 9}};
  // Holds addresses, not contents, so a size of 1 proves that all empty rows point to the same
  // storage.
  std::set<const char*> emptyTexts;
  int entries = 0, empties = 0;
  for (const Table& t : tables) {
    int tableEmpties = 0;
    for (int i = 0; i < t.count; ++i, ++entries) {
      ASSERT_NE(t.rows[i], nullptr) << i;
      EXPECT_TRUE(IsGbk(t.rows[i])) << i;
      if (t.rows[i][0] == '\0') {
        ++tableEmpties;
        emptyTexts.insert(t.rows[i]);
      }
    }
    EXPECT_EQ(tableEmpties, t.empties);
    empties += tableEmpties;
  }
  EXPECT_EQ(entries, 302);
  EXPECT_EQ(empties, 54);
  EXPECT_EQ(emptyTexts.size(), 1u);
}

TEST_F(GuidePromptTables, ChosenRowsAsGbkBytes) {
  struct Row {
    const char* const* table;
    int index;
    const char* utf8;
  };
  const Row rows[] = {
      {g_strSound, 95, "您已超速行驶;请注意安全"},
      {g_strSound, 0, "进入*环岛*到达途经地[=di4]"},
      {g_strSound, 23, "请直行[=xing2]上坡道"},
      {g_strSound, 40, "请下坡道"},
      {g_strSound, 51, "进入*环岛*请从*第壹*出口*驶出"},
      {g_strSound, 57, "进入*环岛*请从*第七*出口*驶出"},
      {g_strSound, 73, "向右前方行驶"},
      {g_strSound, 79, "向左前方行驶"},
      {g_strSound, 15, "请靠左侧行驶"},
      {g_strCommon, 0, "未命名道路"},
      {g_strTCommon, 1, "起點"},
      {g_strTCommon, 28, "前方道路擁擠，請注意行駛。"},
      {g_strECommon, 0, "Unnamed Road"},
      {g_strECommon, 29, "前方道路有交通事故，请注意行驶。"},
      {g_strESound, 83, "enter internal roads "},
      {g_strESound, 84, "leave internal roads "},
      {g_strESound, 58, "surround the traffic circle then choose the eight exit"},
      {g_strESound, 94, "Keep straight; till get the next prompt information"},
  };
  for (const Row& r : rows) EXPECT_EQ(std::string(r.table[r.index]), GbkOf(r.utf8)) << r.utf8;
  EXPECT_EQ(g_strESound[0][0], '\0');
}

TEST_F(GuidePromptTables, WayPointCodesShareOneText) {
  for (int code = 87; code <= 89; ++code) {
    // Both sides are char pointers, so this compares addresses: equal text in separate storage
    // would fail.
    EXPECT_EQ(g_strSound[code], g_strSound[86]);
    EXPECT_EQ(g_strESound[code], g_strESound[86]);
  }
  EXPECT_EQ(std::string(g_strSound[86]), GbkOf("接近途经地[=di4]"));
}

}  // namespace
