// The marker search over in-memory streams, and JNI_OnLoad against a stand-in VM.
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "zemrajni.h"

extern "C" jint JNI_OnLoad(JavaVM* vm, void* reserved);

namespace {

long Search(const std::string& content, const std::string& marker, int length = -1) {
  FILE* f = fmemopen(const_cast<char*>(content.data()), content.size(), "r");
  // /dev/null gives a stream that ends at once; fmemopen may refuse a buffer of size zero.
  if (content.empty()) f = fopen("/dev/null", "r");
  long r = ZemraFindMarker(f, reinterpret_cast<const signed char*>(marker.data()),
                           length < 0 ? static_cast<int>(marker.size()) : length);
  fclose(f);
  return r;
}

TEST(MarkerSearch, FindsTheFirstOccurrence) {
  const struct {
    const char* what;
    std::string content, marker;
    long offset;
  } cases[] = {
      {"at byte 0", "MARKrest", "MARK", 0},
      {"after other bytes", "abcdefMARK", "MARK", 6},
      {"after repeats of its first byte", "MMMMMMARK", "MARK", 5},
      {"after a partial marker", "MAMARMARK", "MARK", 5},
      {"one-byte marker", "xyzQ", "Q", 3},
      {"bytes above 0x7f", std::string("\x01\xff\xfe\xff\xfe\x80", 6),
       std::string("\xff\xfe\x80", 3), 3},
      {"only a partial marker before the end", "xxMAR", "MARK", -1},
      {"first byte only at the end", "xxxM", "MARK", -1},
      {"empty stream", "", "MARK", -1},
      {"a tail of 0xff does not complete a marker", std::string("ab\xff", 3),
       std::string("\xff\xff", 2), -1},
  };
  // "MAMARMARK" needs the sliding window: it holds MAMA at 0, MARM at 2 and MARK at 5. The 0xff
  // case passes only if EOF is tested before the narrowing to signed char, since EOF would then
  // equal 0xff.
  for (const auto& c : cases) EXPECT_EQ(Search(c.content, c.marker), c.offset) << c.what;
}

TEST(MarkerSearch, RefusesBadLengthsAndStopsAt4000000Bytes) {
  std::string marker(102, 'M');
  EXPECT_EQ(Search("MMMM", "M", 0), -1);
  EXPECT_EQ(Search(marker, marker, 102), -1);
  EXPECT_EQ(Search(marker, marker, 101), 0);
  EXPECT_EQ(ZemraFindMarker(nullptr, reinterpret_cast<const signed char*>("M"), 1), -1);

  std::string big(4000000, 'x');
  // This M sits at offset 4000000, one past the last permitted start, so the first scan gives up
  // before reading it.
  EXPECT_EQ(Search(big + "MARK", "MARK"), -1);
  big[3999999] = 'M';  // the marker's first byte before the limit, the rest after it
  EXPECT_EQ(Search(big + "ARK", "MARK"), 3999999);
  // The first byte matches at once here, so the limit is reached in the sliding loop and not in
  // the first scan.
  std::string repeats(4000000, 'M');
  EXPECT_EQ(Search(repeats + "MARK", "MARK"), -1);
}

// A VM that gives an environment only for the versions it supports.
jint g_supported = 0x10004;
// The pointer handed out is only the address of a static byte: it can be compared or stored, but
// not called through as an environment.
jint GetEnvStub(JavaVM*, void** env, jint version) {
  static char fakeEnv;
  if (version > g_supported) return JNI_EVERSION;
  *env = &fakeEnv;
  return JNI_OK;
}

TEST(OnLoad, GivesJni14OrMinusOne) {
  JNIInvokeInterface_ functions = {};
  functions.GetEnv = GetEnvStub;
  JavaVM vm;
  vm.functions = &functions;
  g_supported = 0x10004;
  EXPECT_EQ(JNI_OnLoad(&vm, nullptr), 0x10004);
  EXPECT_EQ(jVM, &vm);
  EXPECT_EQ(ZEMRAJNI_DEBUG, 0);
  // 0x10002 is JNI 1.2, below the 1.4 accepted above, so the stub answers JNI_EVERSION.
  g_supported = 0x10002;
  EXPECT_EQ(JNI_OnLoad(&vm, nullptr), -1);
}

}  // namespace
