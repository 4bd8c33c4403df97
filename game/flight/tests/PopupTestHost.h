// A controller stand-in for the popup tests: the real overlay helper and
// progress store on a started application, with the sounds, events and
// glider calls recorded.
#ifndef VAYLO_FLIGHT_TESTS_POPUPTESTHOST_H
#define VAYLO_FLIGHT_TESTS_POPUPTESTHOST_H

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "DataStorage.h"
#include "FlightNames.h"
#include "FlightScenes.h"
#include "PopupHost.h"
#include "ShellApp.h"
#include "UI.h"

namespace popuptest {

class Host : public PopupHost {
 public:
  UI* ui() override { return overlay; }
  DataStorage* settings() override { return store; }
  int screenWidth() const override { return 480; }
  int screenHeight() const override { return 320; }
  void playSound(int slot) override { sounds.push_back(slot); }
  bool fadeClear() override { return fade; }
  void adEvent(int code) override { ads.push_back(code); }
  flight::GliderState craftFlightState() override { return flightState; }
  flight::CameraState cameraState() override { return camera; }
  int craftWing() override { return wing; }
  int craftStyle() override { return style; }
  void setCraftStyle(int w, int s) override {
    applied.push_back({w, s});
    if (w >= 0) wing = w;
    if (s >= 0) style = s;
  }
  int craftEvent(int id) override {
    events.push_back(id);
    return 0;
  }
  float currentHeight() override { return height; }
  void crystalCounts(int colour, int* collected, int* total) override {
    *collected = colour + 1;
    *total = 10 * (colour + 1);
  }

  UI* overlay = nullptr;
  DataStorage* store = nullptr;
  bool fade = true;
  flight::GliderState flightState = flight::kStateOnPad;
  flight::CameraState camera = flight::kCameraOrbit;
  int wing = 0, style = 0;
  float height = 12.5f;
  std::vector<int> sounds, ads, events;
  std::vector<std::pair<int, int>> applied;
};

// The application over the game pack with fonts, the popup images and
// count placeholder images from 0x2000; a host with a UI and a store.
class PopupFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    flightscenes::Bytes face((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    ASSERT_GT(face.size(), 1000u) << "fonts-dejavu-core";
    packwriter::Pack pack = flightscenes::GamePack();
    flightscenes::AddFonts(pack, face);
    flightscenes::AddPopupImages(pack);
    ASSERT_EQ(shell.Start(pack), 0);
    host.overlay = new UI(480, 320);
    host.store = new DataStorage("settings.dat");
  }
  void TearDown() override {
    delete host.store;
    delete host.overlay;
  }

  shelltest::ShellApp shell{480, 320};
  Host host;
};

}  // namespace popuptest

#endif  // VAYLO_FLIGHT_TESTS_POPUPTESTHOST_H
