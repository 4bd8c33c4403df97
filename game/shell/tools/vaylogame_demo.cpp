// Shows the game library the way the Java bridge drives it: libvaylogame.so is
// loaded with dlopen, its 24 link entries are bound by name, 16 callbacks
// stand in for the Java side, and a second of frames runs on a headless
// GLES 1.x surface with a key press and a touch in between. The resource pack
// goes to a temporary folder, removed at the end; it carries the flight game's
// content, and the run ends on the game's title. The last frame is saved as
// game_last_frame.png, the library's debug log (every line at error
// priority, as the game writes it, from start-up to the end) as
// game_library.log and every Java callback with its arguments as
// game_java_calls.txt, all in the current folder; the terminal gets a count of
// each. The log is also shown when a step fails. Exits 0 when every step
// succeeded.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "FlightArt.h"
#include "FlightScenes.h"
#include "FramePixels.h"
#include "JNILink.h"
#include "PackWriter.h"
#include "ShellPack.h"
#include "kq/testing.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 480;
constexpr int kFrames = 60;
constexpr int kFrameMs = 16;
constexpr int kKeyFrame = 20;    // the key goes in before this frame
constexpr int kTouchFrame = 40;  // the touch goes in before this frame
constexpr int kAndroidKeyDpadCenter = 23;
constexpr int kSystemFocusLost = 1;
constexpr int kSystemFocusGained = 2;

// The link entries, typed from their declarations.
struct Link {
  decltype(&JNILink_init) init = nullptr;
  decltype(&JNILink_tickAndDraw) tickAndDraw = nullptr;
  decltype(&JNILink_destroy) destroy = nullptr;
  decltype(&JNILink_systemEvent) systemEvent = nullptr;
  decltype(&JNILink_keyPressed) keyPressed = nullptr;
  decltype(&JNILink_keyReleased) keyReleased = nullptr;
  decltype(&JNILink_pointerPressed) pointerPressed = nullptr;
  decltype(&JNILink_pointerDragged) pointerDragged = nullptr;
  decltype(&JNILink_pointerReleased) pointerReleased = nullptr;
  decltype(&JNILink_reportAccelerometerPosition) reportAccelerometerPosition = nullptr;
  decltype(&JNILink_reportGyroscopeRotation) reportGyroscopeRotation = nullptr;
  decltype(&JNILink_reportOrientationAttitude) reportOrientationAttitude = nullptr;
  decltype(&JNILink_requestAudioData) requestAudioData = nullptr;
  decltype(&JNILink_initGLAttributes) initGLAttributes = nullptr;
  decltype(&JNILink_setJavaGeneratedConstants) setJavaGeneratedConstants = nullptr;
  decltype(&JNILink_setAdOffsets) setAdOffsets = nullptr;
  decltype(&JNILink_setHeightAdjust) setHeightAdjust = nullptr;
  decltype(&JNILink_initFileFixes) initFileFixes = nullptr;
  decltype(&JNILink_initStoreDirPath) initStoreDirPath = nullptr;
  decltype(&JNILink_initResFileName) initResFileName = nullptr;
  decltype(&JNILink_initSDCardResPath) initSDCardResPath = nullptr;
  decltype(&JNILink_initCallbacks) initCallbacks = nullptr;
  decltype(&JNILink_jr89w3fs) jr89w3fs = nullptr;
  decltype(&JNILink_javaToNativeFacebook) javaToNativeFacebook = nullptr;
};

template <class Fn>
bool Bind(void* lib, const char* name, Fn* slot) {
  *slot = reinterpret_cast<Fn>(dlsym(lib, name));
  return *slot != nullptr;
}

int BindAll(void* lib, Link* l) {
  int bound = 0;
  bound += Bind(lib, "JNILink_init", &l->init);
  bound += Bind(lib, "JNILink_tickAndDraw", &l->tickAndDraw);
  bound += Bind(lib, "JNILink_destroy", &l->destroy);
  bound += Bind(lib, "JNILink_systemEvent", &l->systemEvent);
  bound += Bind(lib, "JNILink_keyPressed", &l->keyPressed);
  bound += Bind(lib, "JNILink_keyReleased", &l->keyReleased);
  bound += Bind(lib, "JNILink_pointerPressed", &l->pointerPressed);
  bound += Bind(lib, "JNILink_pointerDragged", &l->pointerDragged);
  bound += Bind(lib, "JNILink_pointerReleased", &l->pointerReleased);
  bound += Bind(lib, "JNILink_reportAccelerometerPosition", &l->reportAccelerometerPosition);
  bound += Bind(lib, "JNILink_reportGyroscopeRotation", &l->reportGyroscopeRotation);
  bound += Bind(lib, "JNILink_reportOrientationAttitude", &l->reportOrientationAttitude);
  bound += Bind(lib, "JNILink_requestAudioData", &l->requestAudioData);
  bound += Bind(lib, "JNILink_initGLAttributes", &l->initGLAttributes);
  bound += Bind(lib, "JNILink_setJavaGeneratedConstants", &l->setJavaGeneratedConstants);
  bound += Bind(lib, "JNILink_setAdOffsets", &l->setAdOffsets);
  bound += Bind(lib, "JNILink_setHeightAdjust", &l->setHeightAdjust);
  bound += Bind(lib, "JNILink_initFileFixes", &l->initFileFixes);
  bound += Bind(lib, "JNILink_initStoreDirPath", &l->initStoreDirPath);
  bound += Bind(lib, "JNILink_initResFileName", &l->initResFileName);
  bound += Bind(lib, "JNILink_initSDCardResPath", &l->initSDCardResPath);
  bound += Bind(lib, "JNILink_initCallbacks", &l->initCallbacks);
  bound += Bind(lib, "JNILink_jr89w3fs", &l->jr89w3fs);
  bound += Bind(lib, "JNILink_javaToNativeFacebook", &l->javaToNativeFacebook);
  return bound;
}

// ---- The Java side: each callback is counted and written to a file. ----
std::map<std::string, int> g_calls;
std::FILE* g_callLog = nullptr;

void Called(const char* name, const std::string& args) {
  ++g_calls[name];
  if (g_callLog != nullptr) std::fprintf(g_callLog, "java <- %s(%s)\n", name, args.c_str());
}

void OnVibration(int on, int ms) {
  Called("vibration", std::to_string(on) + ", " + std::to_string(ms));
}
void OnInitAudio(int bits, int channels, int rate) {
  Called("initAudio",
         std::to_string(bits) + ", " + std::to_string(channels) + ", " + std::to_string(rate));
}
void OnWriteAudio(const char*, int bytes) {
  Called("writeAudio", std::to_string(bytes) + " bytes");
}
void OnSoundEvent(int code) { Called("soundEvent", std::to_string(code)); }
void OnDestroy() { Called("destroy", ""); }
void OnQueueDestroy() { Called("queueDestroy", ""); }
void OnAdEvent(int code) { Called("adEvent", std::to_string(code)); }
void OnMoreGames() { Called("moreGames", ""); }
void OnPlatformRequest(const char* text, int length) {
  Called("platformRequest",
         text != nullptr && length > 0 ? std::string(text, static_cast<size_t>(length)) : "");
}
int OnMovieEvent(int code, const void*, int length) {
  Called("movieEvent", std::to_string(code) + ", " + std::to_string(length));
  return 0;
}
void OnFacebookEvent(int code, const char*) { Called("facebookEvent", std::to_string(code)); }
void OnVxkEvent(int code, int value, const char*) {
  Called("vxkEvent", std::to_string(code) + ", " + std::to_string(value));
}
int OnIsOEMAudioPlaying() {
  Called("isOEMAudioPlaying", "");
  return 0;
}
void OnMp3Event(int code, int value, const char*) {
  Called("mp3Event", std::to_string(code) + ", " + std::to_string(value));
}
void OnScreenlockAcquire() { Called("screenlockAcquire", ""); }
void OnScreenlockRelease() { Called("screenlockRelease", ""); }

// The library's log goes to standard error; it is kept in a file while the
// library runs (Resume appends to it after a Stop).
class LogCapture {
 public:
  explicit LogCapture(const std::string& path) : m_path(path) { Start(O_TRUNC); }
  ~LogCapture() { Stop(); }
  void Resume() {
    if (m_saved < 0) Start(O_APPEND);
  }
  void Stop() {
    if (m_saved < 0) return;
    std::fflush(stderr);
    dup2(m_saved, STDERR_FILENO);
    close(m_saved);
    m_saved = -1;
  }
  std::vector<std::string> Lines() const {
    std::ifstream in(m_path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  void Start(int mode) {
    std::fflush(stderr);
    m_saved = dup(STDERR_FILENO);
    const int fd = open(m_path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | mode, 0600);
    if (m_saved >= 0 && fd >= 0) dup2(fd, STDERR_FILENO);
    if (fd >= 0) close(fd);
  }

  std::string m_path;
  int m_saved = -1;
};

}  // namespace

int main() {
  kq::testing::TempDir dir;
  void* lib = dlopen(VAYLOGAME_LIBRARY_PATH, RTLD_NOW);
  if (lib == nullptr) {
    std::fprintf(stderr, "vaylogame_demo: %s\n", dlerror());
    return 1;
  }
  Link link;
  const int bound = BindAll(lib, &link);
  std::printf("loaded %s: %d of 24 JNILink_ entries bound\n",
              std::filesystem::path(VAYLOGAME_LIBRARY_PATH).filename().c_str(), bound);
  if (bound != 24) {
    dlclose(lib);
    return 1;
  }

  kq::testing::GlesContext gl(kWidth, kHeight);
  if (!gl.ok()) {
    std::fprintf(stderr, "vaylogame_demo: no GLES 1.x context: %s\n", gl.error().c_str());
    dlclose(lib);
    return 1;
  }

  bool ok = true;
  int framesOk = 0;
  int destroyed = -1;
  const std::string logPath = "game_library.log";
  const std::string callsPath = "game_java_calls.txt";
  g_callLog = std::fopen(callsPath.c_str(), "w");
  LogCapture log(logPath);
  {
    // Start-up in the bridge's order: callbacks, build constants (debug log on), GL attributes,
    // init.
    link.initCallbacks(&OnVibration, &OnInitAudio, &OnWriteAudio, &OnSoundEvent, &OnDestroy,
                       &OnQueueDestroy, &OnAdEvent, &OnMoreGames, &OnPlatformRequest, &OnMovieEvent,
                       &OnFacebookEvent, &OnVxkEvent, &OnIsOEMAudioPlaying, &OnMp3Event,
                       &OnScreenlockAcquire, &OnScreenlockRelease);
    link.setJavaGeneratedConstants(0, 1, 0, 0, 1, 1, 0, 0);
    link.initGLAttributes(888, 1, 1, 16, 8);
    // The store folder with a generated resource pack, as Java names them: the flight game's
    // scenes, images, texts and fonts, and the intro's opening and loading scenes.
    packwriter::Pack pack = flightscenes::GamePack();
    flightscenes::AddControllerFixtures(pack);
    const std::string face = shellpack::SystemFontFace();
    flightscenes::AddFonts(pack, flightscenes::Bytes(face.begin(), face.end()));
    shellpack::AddIntroScenes(pack);
    ok = packwriter::WriteFile(dir.file("vaylo2.big"), packwriter::BuildPack(pack));
    link.initStoreDirPath(dir.path().c_str(), static_cast<int>(dir.path().size()));
    link.initResFileName("vaylo2.big", 10);
    const int started =
        link.init(kWidth, kHeight, 1024, "en", "English", "demo-device", "1", "0", "0", "4");
    log.Stop();
    const std::vector<std::string> lines = log.Lines();
    ok = ok && started == 0;
    std::printf("JNILink_init(%d, %d, ...) = %d%s; %zu debug log lines\n", kWidth, kHeight, started,
                ok ? ": applet loaded, resource pack vaylo2.big opened" : "", lines.size());
    if (!ok) {
      std::fprintf(stderr, "vaylogame_demo: start-up failed; the library's log:\n");
      for (const std::string& line : lines) std::fprintf(stderr, "  %s\n", line.c_str());
    }
    // The frames, the focus change and the settings the game saves log on: into the same file.
    log.Resume();

    for (int frame = 0; ok && frame < kFrames; ++frame) {
      if (frame == kKeyFrame) {
        link.keyPressed(kAndroidKeyDpadCenter);
        link.keyReleased(kAndroidKeyDpadCenter);
        std::printf("frame %d: key %d (select) pressed and released\n", frame,
                    kAndroidKeyDpadCenter);
      }
      if (frame == kTouchFrame) {
        link.pointerPressed(400, 240);
        link.pointerDragged(420, 250);
        link.pointerReleased(420, 250);
        link.reportAccelerometerPosition(0, 9, 0);
        std::printf("frame %d: touch pressed at (400,240), dragged and released at (420,250)\n",
                    frame);
      }
      if (link.tickAndDraw(kFrameMs) == 0) ++framesOk;
      link.requestAudioData();
    }
    link.systemEvent(kSystemFocusLost);
    link.systemEvent(kSystemFocusGained);
    if (ok && link.tickAndDraw(kFrameMs) == 0) ++framesOk;
    std::printf(
        "%d of %d frames of %d ms drawn (JNILink_tickAndDraw = 0), focus lost and regained\n",
        framesOk, kFrames + 1, kFrameMs);
    ok = ok && framesOk == kFrames + 1;
  }
  log.Stop();

  // The flight game's title over the whole 800 x 480 screen: its emblem centred at the top and
  // its start plate at the bottom right, where the title view puts them (the world drawn through
  // the screen's aspect with the scene's height of view: the 480 x 320 layout grown by the height
  // about the screen's centre), each image grown as the fonts are (by the smaller of the screen's
  // two factors over 480 x 320); keep the frame as a PNG.
  const framepixels::Frame frame{kWidth, kHeight, gl.ReadPixels()};
  const float byHeight = kHeight / 320.0f, grown = std::min(kWidth / 480.0f, byHeight);
  const auto across = [&](int x) { return kWidth / 2 + static_cast<int>((x - 240) * byHeight); };
  const auto down = [&](int y) { return static_cast<int>(y * byHeight); };
  const bool cleared = framepixels::ImageAt(frame, flightart::Emblem(176, 60), across(240),
                                            down(flightscenes::kEmblemAt), grown) &&
                       framepixels::ImageAt(frame, flightart::PlayButton(96, 40),
                                            across(flightscenes::kStartPlateAt[0]),
                                            down(flightscenes::kStartPlateAt[1]), grown);
  const std::string png = "game_last_frame.png";
  const bool saved = gl.SavePng(png);
  std::error_code ec;
  const auto pngBytes = saved ? std::filesystem::file_size(png, ec) : 0;
  std::printf("last frame: %dx%d, the flight game's title %s; saved as %s (%llu bytes)\n", kWidth,
              kHeight, cleared ? "shown" : "NOT shown", png.c_str(),
              static_cast<unsigned long long>(pngBytes));
  ok = ok && cleared && saved && !ec;

  log.Resume();
  destroyed = link.destroy();
  log.Stop();
  std::printf("JNILink_destroy() = %d\n", destroyed);
  std::printf("library log: %zu lines in %s\n", log.Lines().size(), logPath.c_str());
  ok = ok && destroyed == 0;
  int callbacks = 0;
  std::string kinds;
  for (const auto& [name, count] : g_calls) {
    callbacks += count;
    kinds += (kinds.empty() ? "" : ", ") + name + " " + std::to_string(count);
  }
  if (g_callLog != nullptr) ok = std::fclose(g_callLog) == 0 && ok;
  g_callLog = nullptr;
  // The audio pulls write blocks to "Java"; no game screen asks for anything else yet.
  std::printf("Java callbacks received: %d (%s), each in %s\n", callbacks, kinds.c_str(),
              callsPath.c_str());
  dlclose(lib);
  std::printf("%s\n", ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}
