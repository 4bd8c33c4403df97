// A glider under test: the game started over the generated pack, a craft
// built with a recording controller, and helpers to feed sensor samples,
// touches and frames and to read back states, events, sounds and settings.
#ifndef VAYLO_FLIGHT_TESTS_FLIGHTHARNESS_H
#define VAYLO_FLIGHT_TESTS_FLIGHTHARNESS_H

#include <memory>
#include <string>
#include <vector>

#include "CSwerve.h"
#include "Craft.h"
#include "DataStorage.h"
#include "FlightScenes.h"
#include "ShellApp.h"
#include "UI.h"

namespace flightharness {

class RecordingHost : public CraftHost {
 public:
  DataStorage* craftStorage() override { return storage.get(); }
  bool craftSaveEnabled() override { return saveEnabled; }
  int craftControllerEvent(int id, int a) override {
    events.push_back({id, a});
    return controllerResult;
  }
  UI::FadeStatus craftFadeStatus() override { return fadeStatus; }
  void craftFade(UI::FadeDirection direction, float, int) override { fades.push_back(direction); }
  void craftPlaySound(int slot) override { sounds.push_back(slot); }
  void craftVibrate(int ms) override { vibrations.push_back(ms); }
  bool craftGyroscopeAvailable() override { return gyroscope; }
  // Popups are recorded whole, and as event 11 with their body text.
  void craftInfo(int header, int text, int image, int sound) override {
    infos.push_back({header, text, image, sound});
    events.push_back({flight::kEventInfo, text});
  }
  void craftInfoText(const wchar_t* header, const wchar_t* body, int image, int) override {
    texts.push_back({header != nullptr ? header : L"", body != nullptr ? body : L"", image});
  }
  UI* craftUI() override { return ui; }
  void craftShowResult(int header, const wchar_t*, int image, int soundSlot) override {
    results.push_back({header, image, soundSlot});
  }

  std::unique_ptr<DataStorage> storage;
  bool saveEnabled = true;
  int controllerResult = 0;  // what every controller event answers (1: a cutscene started)
  UI::FadeStatus fadeStatus = UI::kClear;  // the overlay's
  bool gyroscope = false;
  std::vector<std::pair<int, int>> events;
  std::vector<UI::FadeDirection> fades;
  std::vector<int> sounds, vibrations;
  struct Info {
    int header, text, image, sound;
    bool operator==(const Info&) const = default;
  };
  std::vector<Info> infos;
  struct Text {
    std::wstring header, body;
    int image;
  };
  std::vector<Text> texts;
  UI* ui = nullptr;
  // Result banners: header text, image, sound slot.
  std::vector<std::vector<int>> results;
};

class Flight {
 public:
  static constexpr int kWidth = 480, kHeight = 320;

  // Starts the game over the pack and builds the craft in level 0.
  bool Start(packwriter::Pack pack = flightscenes::GamePack(), bool enterLevel = true) {
    if (shell.Start(pack) != 0) return false;
    host.storage.reset(new DataStorage("settings.dat"));
    host.storage->load();
    craft.reset(new Craft(CSwerve::GetInstance()->m_system, &host));
    craft->setScreenSize(kWidth, kHeight);
    craft->setAccelerometerRange(0.9f, 2, 2);
    if (enterLevel) craft->setLevel(0, false);
    return true;
  }
  void Stop() {
    craft.reset();
    host.storage.reset();
  }
  ~Flight() { Stop(); }

  // Fills the sensor ring with one sample.
  void Tilt(float x, float y, float z) {
    for (int i = 0; i < Craft::kRing; ++i) craft->accelerometer(x, y, z);
  }
  void Frames(int count, int ms = 20) {
    for (int i = 0; i < count; ++i) craft->update(ms);
  }
  void Tap(int x, int y) {
    craft->onPointerPressed(x, y);
    craft->onPointerReleased(x, y);
  }

  shelltest::ShellApp shell{kWidth, kHeight};
  RecordingHost host;
  std::unique_ptr<Craft> craft;
};

}  // namespace flightharness

#endif  // VAYLO_FLIGHT_TESTS_FLIGHTHARNESS_H
