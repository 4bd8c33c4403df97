/*
 * Pins the return values and edge cases of the KRTL wrappers: formatting, wide and narrow string
 * copies, events, threads, files, debug output. Most tests call a wrapper with wide text and
 * compare both the returned number and the buffer or file it left behind. Tests that care about
 * log output hold a LogLines object, which has to be constructed before the call whose lines it
 * should see. File tests work inside a temporary directory and pass its paths through Widen.
 */
#include "posfusion/krtl.h"

#include <android/log.h>
#include <gtest/gtest.h>
#include <limits.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kq/testing.h"
#include "log_lines.h"

namespace {

using posfusion::test::LogLines;

// Converts byte by byte without decoding UTF-8, which is enough for plain ASCII paths.
std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

TEST(KrtlFormat, SPrintfFormatsNarrowlyAndWidens) {
  wchar_t out[KRTL_FORMAT_BUFFER];
  EXPECT_EQ(KRTL_SPrintf(out, L"%d.txt", 7), 5);
  EXPECT_EQ(std::wstring(out), L"7.txt");
  EXPECT_EQ(KRTL_SPrintf(out, L"%s/%d", "log", 12), 6);  // %s takes an 8-bit string
  EXPECT_EQ(std::wstring(out), L"log/12");
}

TEST(KrtlFormat, LongTextIsCutAt1023AndNothingBeyondIsWritten) {
  const std::string text(2000, 'x');
  // The 64 extra units hold '#' so that the loop below can detect a write past KRTL_FORMAT_BUFFER.
  std::vector<wchar_t> out(KRTL_FORMAT_BUFFER + 64, L'#');
  // The result is the length the full text would have had, as with snprintf, not the 1023 units
  // stored, so it can't be used as an index into the buffer.
  EXPECT_EQ(KRTL_SPrintf(out.data(), L"%s", text.c_str()), 2000);
  EXPECT_EQ(std::wstring(out.data()), std::wstring(1023, L'x'));
  for (size_t i = KRTL_FORMAT_BUFFER; i < out.size(); ++i) ASSERT_EQ(out[i], L'#') << i;
}

TEST(KrtlFormat, FormatOf1024UnitsIsRefused) {
  LogLines log;
  // The two lengths sit on either side of the limit: 1023 units are formatted, 1024 are refused.
  const std::wstring fits(1023, L'a'), tooLong(1024, L'a');
  wchar_t out[KRTL_FORMAT_BUFFER];
  EXPECT_EQ(KRTL_SPrintf(out, fits.c_str()), 1023);
  EXPECT_EQ(KRTL_SPrintf(out, tooLong.c_str()), -1);
  // The previous call left 'a' here, so the zero shows that a refused format empties the output.
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(KRTL_DebugPrintfA(1, tooLong.c_str()), 0);
  EXPECT_TRUE(log.lines().empty());
}

TEST(KrtlStrings, NarrowingAndWideningCopies) {
  char out[8];
  // The '#' filler makes visible which bytes a copy touched.
  std::memset(out, '#', sizeof out);
  EXPECT_EQ(KRTL_WCSToMBS(out, L"abcde", 3), 3);
  EXPECT_EQ(std::string(out, 4), "abc#");  // no terminator
  // The source ends before the limit of 3, so this time a terminator is stored; it isn't counted
  // in the 2.
  EXPECT_EQ(KRTL_WCSToMBS(out, L"ab", 3), 2);
  EXPECT_STREQ(out, "ab");
  // Only the low byte of a unit survives narrowing: 0x0141 becomes 0x41, with no character set
  // conversion.
  const wchar_t high[] = {0x0141, 0};
  EXPECT_EQ(wcstombs_KRTL(out, high, 2), 1);
  EXPECT_EQ(static_cast<unsigned char>(out[0]), 0x41);

  wchar_t wide[4];
  // The byte 0xE9 must widen to 0xE9 without sign extension. The count of 2 leaves out the
  // terminator checked at index 2.
  EXPECT_EQ(mbstowcs_KRTL(wide, "\xE9z", 4), 2);
  EXPECT_EQ(wide[0], 0xE9);
  EXPECT_EQ(wide[2], 0);
}

TEST(KrtlStrings, Utf8DecodingStaysInsideItsInput) {
  // Sequences of one, two and three bytes, so 6 bytes give 3 characters. For instance C3 A9 is (3
  // << 6) | 0x29 = 0xE9.
  const std::vector<unsigned char> bytes = {0x41, 0xC3, 0xA9, 0xE4, 0xB8, 0xAD};
  EXPECT_EQ(KRTL_GetUTF8Length(bytes.data(), 6), 3);
  wchar_t out[8] = {};
  EXPECT_EQ(KRTL_UTF8ToWCS(out, bytes.data(), 6), 3);
  EXPECT_EQ(out[0], 0x41);
  EXPECT_EQ(out[1], 0xE9);
  EXPECT_EQ(out[2], 0x4E2D);

  // Heap copies of exactly n bytes: a read past them is caught by the address sanitizer.
  struct Row {
    std::vector<unsigned char> in;
    int decoded;
  };
  // A sequence cut off by the end of the input yields nothing, while characters before it are
  // still counted.
  const Row rows[] = {
      {{0x41, 0xE4, 0xB8}, 1},  // three-byte lead, one continuation missing
      {{0x41, 0xC3}, 1},        // two-byte lead at the end
      {{0xE4}, 0},
      {{}, 0},
  };
  for (const Row& r : rows) {
    std::unique_ptr<unsigned char[]> exact(new unsigned char[r.in.size() + (r.in.empty() ? 1 : 0)]);
    std::copy(r.in.begin(), r.in.end(), exact.get());
    wchar_t got[4] = {};
    EXPECT_EQ(KRTL_UTF8ToWCS(got, exact.get(), static_cast<int>(r.in.size())), r.decoded);
  }
}

TEST(KrtlStrings, WideHelpers) {
  wchar_t buf[32] = L"ab";
  KRTL_StrCat(buf, L",cd,,e");
  EXPECT_EQ(KRTL_StrLen(buf), 8u);
  std::vector<std::wstring> tokens;
  // The first call passes the buffer, later ones pass null to continue in it. Adjacent commas
  // collapse, so "ab,cd,,e" gives three tokens and no empty one.
  for (wchar_t* t = KRTL_StrTok(buf, L","); t != nullptr; t = KRTL_StrTok(nullptr, L","))
    tokens.push_back(t);
  EXPECT_EQ(tokens, (std::vector<std::wstring>{L"ab", L"cd", L"e"}));
  EXPECT_EQ(KRTL_AtoI(L"-42x"), -42);
  // A number too large for 32 bits is clamped to the maximum instead of wrapping.
  EXPECT_EQ(KRTL_AtoI(L"99999999999"), 2147483647);
  EXPECT_DOUBLE_EQ(KRTL_AtoF(L"2.5"), 2.5);
}

TEST(KrtlSync, EventSetTwiceLetsTwoWaitsPass) {
  // The event behaves as a counter: each set adds a wake-up, and a single flag would satisfy only
  // one of the two waits below.
  KRTL_HANDLE ev = KRTL_CreateEvent(nullptr, 0, 0, L"ignored");
  ASSERT_NE(ev, nullptr);
  KRTL_SetEvent(ev);
  KRTL_SetEvent(ev);
  EXPECT_EQ(KRTL_ResetEvent(ev), 1);  // does not clear the count
  EXPECT_EQ(KRTL_WaitEvent(ev), 0);
  EXPECT_EQ(KRTL_WaitEvent(ev), 0);
  EXPECT_EQ(KRTL_DeleteEvent(ev), 0);
}

TEST(KrtlSync, ThreadRunsItsRoutineAndMutexGuards) {
  struct Shared {
    KRTL_HANDLE done;
    KRTL_HANDLE mutex;
    int value;
  } shared{KRTL_CreateSemaphore(0, 0), KRTL_CreateMutex(nullptr, 1, L"m"), 0};
  // A lambda without captures converts to the plain function pointer the call needs, so the shared
  // state travels through arg.
  auto routine = [](void* arg) -> void* {
    auto* s = static_cast<Shared*>(arg);
    KRTL_LockMutex(s->mutex);
    s->value = 42;
    KRTL_UnlockMutex(s->mutex);
    KRTL_ReleaseSemaphore(s->done);
    return nullptr;
  };
  pthread_t id = KRTL_CreateThread(nullptr, nullptr, nullptr, routine, &shared);
  ASSERT_NE(id, pthread_t{});
  KRTL_WaitSemaphore(shared.done);
  // The semaphore only says that value was written; the thread may still be running. Joining it
  // comes before the handles are deleted and before shared, which lives on this stack, goes away.
  pthread_join(id, nullptr);
  KRTL_LockMutex(shared.mutex);  // created unlocked whatever the flag says
  EXPECT_EQ(shared.value, 42);
  KRTL_UnlockMutex(shared.mutex);
  KRTL_DeleteMutex(shared.mutex);
  KRTL_DeleteSemaphore(shared.done);
  // Without a routine no thread starts, and the zero id reports it.
  EXPECT_EQ(KRTL_CreateThread(nullptr, nullptr, nullptr, nullptr, nullptr), pthread_t{});
}

TEST(KrtlFiles, SizesDirectoriesAndTraceLines) {
  kq::testing::TempDir dir;
  const std::wstring empty = Widen(dir.file("empty.bin")), missing = Widen(dir.file("missing.bin"));
  ASSERT_TRUE(kq::testing::WriteFile(dir.file("empty.bin"), std::string()));
  LogLines log;
  // -1 tells a missing file from an empty one, which gives 0.
  EXPECT_EQ(KRTL_FileSize(missing.c_str()), -1);
  EXPECT_EQ(KRTL_FileSize(empty.c_str()), 0);
  EXPECT_EQ(KRTL_IsFileExist(empty.c_str()), 1);
  EXPECT_EQ(KRTL_IsFileExist(missing.c_str()), 0);
  ASSERT_GE(log.lines().size(), 2u);
  // The first two lines come from the size query on the missing file, so the open is traced even
  // when it fails.
  EXPECT_EQ(log.lines()[0].text, "*FileOpen: <" + dir.file("missing.bin") + ">\n\n");
  EXPECT_EQ(log.lines()[1].text,
            "*****************" + dir.file("missing.bin") + "  rb************\n");
  EXPECT_EQ(log.lines()[0].prio, ANDROID_LOG_DEBUG);

  const std::wstring sub = Widen(dir.file("sub"));
  EXPECT_EQ(KRTL_CreateDirectory(sub.c_str()), 1);
  EXPECT_EQ(KRTL_CreateDirectory(sub.c_str()), 0);  // exists already
  EXPECT_EQ(KRTL_IsDirectoryExist(sub.c_str()), 1);
  EXPECT_EQ(KRTL_IsDirectoryExist(empty.c_str()), 0);

  FILE* f = KRTL_FileOpen(Widen(dir.file("data.bin")).c_str(), L"w+b");
  ASSERT_TRUE(KRTL_IsValidFile(f));
  EXPECT_EQ(KRTL_FileWrite("abcdef", 1, 6, f), 6u);
  EXPECT_EQ(KRTL_FileSeek(f, 2, 0), 0);
  char two[2];
  EXPECT_EQ(KRTL_FileRead(two, 1, 2, f), 2u);
  EXPECT_EQ(std::string(two, 2), "cd");
  EXPECT_EQ(KRTL_FileTell(f), 4);
  EXPECT_EQ(KRTL_FileSeek(f, 0, 2), 0);
  // End of file is only reported after a read has run into it; seeking to the end isn't enough.
  EXPECT_EQ(KRTL_FileRead(two, 1, 1, f), 0u);
  EXPECT_EQ(KRTL_FileEOF(f), 1);
  EXPECT_EQ(KRTL_FileClose(f), 0);
}

TEST(KrtlFiles, PathsThatDoNotFitAreRefusedNotCut) {
  kq::testing::TempDir dir;
  // A file whose path is the longest the system accepts (PATH_MAX - 1 bytes), in a folder far
  // deeper than any fixed buffer of old; one byte more does not name that file.
  const std::string base = kq::testing::DeepFolder(dir.path(), PATH_MAX - 300) + "/";
  std::string cut = base + std::string(200, 'p');
  cut = kq::testing::DeepFolder(cut, PATH_MAX - 60) + "/";
  // PATH_MAX includes the terminator, hence the - 1. The subtraction is unsigned, so cut must
  // still be shorter than that here.
  cut += std::string(PATH_MAX - 1 - cut.size(), 'p');
  ASSERT_EQ(cut.size(), std::size_t{PATH_MAX - 1});
  ASSERT_TRUE(kq::testing::WriteFile(cut, std::string("x")));
  EXPECT_EQ(KRTL_FileSize(Widen(cut).c_str()), 1);
  // Shortening this path by one byte would name the file that exists, so a null result proves it
  // was refused rather than cut.
  EXPECT_EQ(KRTL_FileOpen(Widen(cut + "q").c_str(), L"rb"), nullptr);
  EXPECT_EQ(KRTL_FileSize(Widen(cut + "q").c_str()), -1);
  EXPECT_EQ(KRTL_IsDirectoryExist(Widen(base).c_str()), 1);
  EXPECT_EQ(KRTL_CreateDirectory(Widen(base + "made").c_str()), 1);

  // 2 + 62 gives a mode of 64 units, which is refused; its first 63 units are accepted below.
  const std::wstring longMode = L"rb" + std::wstring(62, L' ');
  EXPECT_EQ(KRTL_FileOpen(Widen(cut).c_str(), longMode.c_str()), nullptr);
  FILE* f = KRTL_FileOpen(Widen(cut).c_str(), longMode.substr(0, 63).c_str());
  ASSERT_NE(f, nullptr);
  KRTL_FileClose(f);
}

TEST(KrtlDebug, LinesOnlyWithTheFlag) {
  LogLines log;
  EXPECT_EQ(KRTL_DebugPrintfA(0, L"[QUORIN] hidden %d", 1), 0);
  EXPECT_TRUE(log.lines().empty());
  // The printer appends the newline itself, as the captured text shows.
  EXPECT_EQ(KRTL_DebugPrintfA(1, L"[QUORIN] shown %d %.1f", 2, 0.5), 1);
  EXPECT_EQ(KRTL_DebugPrintf(L"plain"), 1);
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0].text, "[QUORIN] shown 2 0.5\n");
  EXPECT_EQ(log.lines()[0].tag, "");
  EXPECT_EQ(log.lines()[0].prio, ANDROID_LOG_DEBUG);
}

TEST(KrtlMisc, FixedAnswersAndMessages) {
  EXPECT_EQ(KRTL_Initialize(), 1);
  EXPECT_EQ(KRTL_Finalize(), 1);
  EXPECT_EQ(KRTL_GetLastError(), 0);
  EXPECT_EQ(KRTL_ShowKeypad(1, 2), 1);
  EXPECT_EQ(KRTL_StartThread(nullptr), 0);
  EXPECT_EQ(KRTL_VirtualMemAlloc(100), nullptr);
  KRTL_MSG msg;
  // Filling with 0xFF first means the zeros below can only come from KRTL_InitMessage.
  std::memset(&msg, 0xFF, sizeof msg);
  KRTL_InitMessage(&msg);
  EXPECT_EQ(msg.wCode, 0);
  EXPECT_EQ(msg.nParam[5], 0u);
  EXPECT_EQ(KRTL_PostMessageB(1, 2, 3, 4, &msg, 5), 1);
  EXPECT_EQ(sizeof(KRTL_MSG), 28u);
  int32_t t0 = KRTL_GetTickCount(), t1 = KRTL_GetTickCount();
  // Subtracting as unsigned keeps the difference right if the tick count wraps: 0x80000000 minus
  // 0x7FFFFFFF is 1.
  EXPECT_GE(static_cast<int32_t>(static_cast<uint32_t>(t1) - static_cast<uint32_t>(t0)), 0);
}

}  // namespace
