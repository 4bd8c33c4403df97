/*
 * Logs three lines through the Android log calls and checks what a registered capture callback
 * received for each.
 */
#include <android/log.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kq/log_capture.h"

namespace {

struct Line {
  int prio;
  std::string tag;
  std::string msg;
};

void Collect(int prio, const char* tag, const char* msg, void* ctx) {
  static_cast<std::vector<Line>*>(ctx)->push_back({prio, tag, msg});
}

TEST(AndroidLog, CaptureSeesFormattedLinesAndLongOnesAreCut) {
  std::vector<Line> lines;
  kq_log_set_capture(Collect, &lines);
  __android_log_print(ANDROID_LOG_ERROR, "ZNT Engine", "code %d in %s", 211, "voice");
  // Null tag and text must reach the callback as empty strings, since Collect builds std::string
  // from both.
  __android_log_write(ANDROID_LOG_INFO, nullptr, nullptr);
  __android_log_print(ANDROID_LOG_WARN, "T", "%s", std::string(5000, 'x').c_str());
  // Unhooked before `lines` goes out of scope, because the capture holds its address.
  kq_log_set_capture(nullptr, nullptr);

  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].prio, ANDROID_LOG_ERROR);
  EXPECT_EQ(lines[0].tag, "ZNT Engine");
  EXPECT_EQ(lines[0].msg, "code 211 in voice");
  EXPECT_EQ(lines[1].tag, "");
  EXPECT_EQ(lines[1].msg, "");
  EXPECT_EQ(lines[2].msg.size(), 1023u);
}

}  // namespace
