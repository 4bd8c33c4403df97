// Properties text and the application information singleton.
#include <gtest/gtest.h>

#include <string>

#include "CAppInfo.h"
#include "CInputStream.h"
#include "CProperties.h"

namespace {

void LoadText(CProperties& p, const std::string& text) {
  CArrayInputStream s;
  s.Open(text.data(), static_cast<uint32_t>(text.size()));
  p.Load(s);
}

TEST(Properties, LinesKeysAndValues) {
  CProperties p;
  LoadText(p,
           "Zemra-Softkey-Offset: 12\n"
           "# comment=1\n"
           "! also=1\n"
           "  #x=1\n"
           "a:b=c\n"
           "first=one\n"
           "first=two\n"
           "=novalue\n"
           "   =blank\n"
           "empty=   \n"
           "nosep\n"
           "crlf = yes\r\n"
           "t1=TRUE\nt2=true\nt3=yes\nt4=1\n"
           "num=42abc\n"
           "last=end");
  // A colon separates key and value when the line has no equals sign. In "a:b=c" the equals sign
  // wins and the colon stays in the key.
  EXPECT_EQ(p.GetInt("Zemra-Softkey-Offset"), 12);
  EXPECT_FALSE(p.Exists("# comment"));
  EXPECT_FALSE(p.Exists("! also"));
  // A # starts a comment only in the first column; after blanks it belongs to the key.
  EXPECT_STREQ(p.GetStr("#x"), "1");
  EXPECT_STREQ(p.GetStr("a:b"), "c");
  // The first of two equal keys is kept.
  EXPECT_STREQ(p.GetStr("first"), "one");
  EXPECT_FALSE(p.Exists("empty"));
  EXPECT_FALSE(p.Exists("nosep"));
  EXPECT_STREQ(p.GetStr("crlf"), "yes");
  EXPECT_TRUE(p.GetBool("t1"));
  EXPECT_TRUE(p.GetBool("t2"));
  // Only the word true, in either case, is true; yes and 1 are not.
  EXPECT_FALSE(p.GetBool("t3"));
  EXPECT_FALSE(p.GetBool("t4"));
  EXPECT_FALSE(p.GetBool("missing"));
  EXPECT_EQ(p.GetInt("num"), 42);
  EXPECT_EQ(p.GetInt("missing"), 0);
  EXPECT_EQ(p.GetStr("missing"), nullptr);
  EXPECT_STREQ(p.GetStr("last"), "end");
  // The 11 are the offset, #x, a:b, first, crlf, t1 to t4, num and last. Lines without a key, a
  // value or a separator add nothing.
  EXPECT_EQ(p.Count(), 11);
}

TEST(Properties, NulBytesAreDroppedAndLoadReplaces) {
  CProperties p;
  const char text[] = "k=a\0b\nz=1";
  CArrayInputStream s;
  // The size leaves out the closing NUL but keeps the one inside the text.
  s.Open(text, sizeof(text) - 1);
  p.Load(s);
  EXPECT_STREQ(p.GetStr("k"), "ab");
  LoadText(p, "other=2");
  EXPECT_FALSE(p.Exists("k"));
  EXPECT_EQ(p.GetInt("other"), 2);
  // Add refuses a key already present, an empty key and an empty value.
  EXPECT_EQ(p.Add("other", "3"), 0);
  EXPECT_EQ(p.Add("", "3"), 0);
  EXPECT_EQ(p.Add("n", ""), 0);
  EXPECT_EQ(p.Add("n", "v"), 1);
}

TEST(AppInfo, BuildTagFromTheKeyword) {
  // A tag needs both the colon after Name and the closing dollar sign; blanks around it are cut.
  EXPECT_EQ(CAppInfo::ParseBuildTag("$Name:  $").m_nLength, 0);
  EXPECT_EQ(std::wstring(CAppInfo::ParseBuildTag("$Name: rel_1_0 $").m_pData), L"rel_1_0");
  EXPECT_EQ(CAppInfo::ParseBuildTag("$Name rel $").m_nLength, 0);
  EXPECT_EQ(CAppInfo::ParseBuildTag("$Name: rel").m_nLength, 0);
  EXPECT_EQ(CAppInfo::GetInstance(), nullptr) << "no application, no owner";
}

}  // namespace
