// The LCD self-test over a simulated framebuffer and test device, and JNI_OnLoad against a
// stand-in VM. Log lines are captured from the log stand-in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kq/log_capture.h"
#include "kq/testing.h"
#include "panel_machine.h"
#include "panelvet.h"

// Drives the native self-test end to end through files in a temporary directory. Each test first
// calls Device to lay out the framebuffer, its geometry, the test device's answer and the power
// state, then calls the JNI function and checks its return value, the files it changed and its log
// lines. The log hook takes no instance, so captured lines live in a global that SetUp empties
// before each test.
extern "C" jint JNI_OnLoad(JavaVM* vm, void* reserved);

namespace {

using kq::testing::ReadFile;
using kq::testing::WriteFile;

std::vector<std::string> g_log;
void Capture(int, const char* tag, const char* msg, void*) {
  if (std::string(tag) == kPanelVetTag) g_log.emplace_back(msg);
}
bool Logged(const std::string& text) {
  for (const auto& line : g_log) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

class PanelVet : public ::testing::Test {
 protected:
  void SetUp() override {
    panelvet::SetRootForTesting(dir.path().c_str());
    g_log.clear();
    kq_log_set_capture(Capture, nullptr);
  }
  void TearDown() override { kq_log_set_capture(nullptr, nullptr); }

  // A framebuffer of xres x yres at 32 bits with yres_virtual lines, and the test device's answer.
  void Device(unsigned xres, unsigned yres, unsigned yresVirtual,
              const std::vector<uint8_t>& answer, size_t fbBytes = 0) {
    // Zero asks for the full size at 4 bytes a pixel: 8 x 8 virtual lines gives 256 bytes. A
    // caller passes its own size to make the file too short.
    if (fbBytes == 0) fbBytes = static_cast<size_t>(xres) * yresVirtual * 4;
    ASSERT_TRUE(WriteFile(Path("/dev/graphics/fb0"), std::vector<uint8_t>(fbBytes, 0)));
    ASSERT_TRUE(WriteFile(Path("/dev/graphics/fb0.var"), std::to_string(xres) + " " +
                                                             std::to_string(yres) + " 32 " +
                                                             std::to_string(yresVirtual) + "\n"));
    // Drops pan offsets left by an earlier call in the same test.
    remove(Path("/dev/graphics/fb0.pan").c_str());
    ASSERT_TRUE(WriteFile(Path("/dev/panelvet"), answer));
    // Starts from "mem" so that reading "on" afterwards proves the self-test wrote it.
    ASSERT_TRUE(WriteFile(Path("/sys/power/state"), std::string("mem")));
  }
  std::string Path(const std::string& p) { return dir.path() + p; }
  std::string Text(const std::string& p) {
    auto b = ReadFile(Path(p));
    return std::string(b.begin(), b.end());
  }

  kq::testing::TempDir dir;
};

// Both JNI arguments are null, so these tests hold only while the function uses neither.
jint PanelVetCall() {
  return com_qzo_android_app_rilsupport_commandaction_RilActionService_panelVet(nullptr, nullptr);
}

TEST_F(PanelVet, TwoPagesAreMarkedAndShownInTurn) {
  Device(8, 4, 8, {0xAA, 0xAA, 0xAA});
  EXPECT_EQ(PanelVetCall(), 1);
  EXPECT_EQ(Text("/sys/power/state"), "on");
  std::vector<uint8_t> fb = ReadFile(Path("/dev/graphics/fb0"));
  const size_t page = 8 * 4 * 4;
  ASSERT_EQ(fb.size(), 2 * page);
  for (size_t p = 0; p < 2; ++p) {
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(fb[p * page + i], 0xAA) << "page " << p;
    // Device zeroed the buffer, so a 0 here shows that the marker stops after the page's first 4
    // bytes, one pixel.
    EXPECT_EQ(fb[p * page + 4], 0) << "page " << p;
  }
  // One line offset per page: page 1 starts at yres, 4.
  EXPECT_EQ(Text("/dev/graphics/fb0.pan"), "0\n4\n");
  EXPECT_TRUE(Logged("LCD test: vinfo.yres_virtual = 8, fb_num  = 2"));
  EXPECT_TRUE(Logged("LCD test: Result = LCD_DATA_PASS"));
}

TEST_F(PanelVet, Verdicts) {
  const struct {
    const char* what;
    std::vector<uint8_t> answer;
    int result;
    const char* line;  // null: no result line
  } cases[] = {
      {"panel received the marker", {0xAA, 0xAA, 0xAA}, 1, "LCD_DATA_PASS"},
      {"one byte differs", {0xAA, 0xAA, 0x55}, 0, "LCD_DATA_FAIL"},
      {"two bytes only", {0xAA, 0xAA}, -1, nullptr},
      {"no answer", {}, -1, nullptr},
  };
  for (const auto& c : cases) {
    Device(8, 4, 4, c.answer);
    // Without this, a result line from an earlier row would fail the rows that expect none.
    g_log.clear();
    EXPECT_EQ(PanelVetCall(), c.result) << c.what;
    if (c.line != nullptr) {
      EXPECT_TRUE(Logged(std::string("LCD test: Result = ") + c.line)) << c.what;
    } else {
      EXPECT_FALSE(Logged("LCD test: Result")) << c.what;
    }
  }
}

TEST_F(PanelVet, DeviceFailuresGiveMinusOne) {
  Device(8, 0, 8, {0xAA, 0xAA, 0xAA});
  EXPECT_EQ(PanelVetCall(), -1) << "yres 0";
  // 2 virtual lines / 4 per page leaves no whole page.
  Device(8, 4, 2, {0xAA, 0xAA, 0xAA});
  EXPECT_EQ(PanelVetCall(), -1) << "fewer lines than one page";
  // 128 bytes hold one page, while 8 virtual lines need two.
  Device(8, 4, 8, {0xAA, 0xAA, 0xAA}, 8 * 4 * 4);
  EXPECT_EQ(PanelVetCall(), -1) << "framebuffer shorter than its pages";
  Device(8, 4, 8, {0xAA, 0xAA, 0xAA});
  remove(Path("/dev/graphics/fb0.var").c_str());
  EXPECT_EQ(PanelVetCall(), -1);
  EXPECT_TRUE(Logged("Bad vscreeninfo ioctl"));
  // Writes fb0.var again, so that only the test device is missing.
  Device(8, 4, 8, {0xAA, 0xAA, 0xAA});
  remove(Path("/dev/panelvet").c_str());
  EXPECT_EQ(PanelVetCall(), -1) << "no test device";
  remove(Path("/dev/graphics/fb0").c_str());
  EXPECT_EQ(PanelVetCall(), -1) << "no framebuffer";
}

jint GetEnvOld(JavaVM*, void**, jint) { return JNI_EVERSION; }

TEST_F(PanelVet, OnLoadWithoutJni14) {
  // Every entry but GetEnv stays null, so calling another one on this path would crash.
  JNIInvokeInterface_ functions = {};
  functions.GetEnv = GetEnvOld;
  JavaVM vm;
  vm.functions = &functions;
  EXPECT_EQ(JNI_OnLoad(&vm, nullptr), -1);
  EXPECT_TRUE(Logged("JNI_OnLoad:Version diff"));
  EXPECT_TRUE(Logged("JNI_OnLoad:result=-1"));
}

}  // namespace
