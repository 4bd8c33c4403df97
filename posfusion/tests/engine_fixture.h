// A freshly started engine in the multi-client mode, logging below a fresh root with its
// data/gps folder, and short-hands for the deliveries.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "attitude_settle.h"
#include "delivery_gen.h"
#include "kq/testing.h"
#include "posfusion/file_logging.h"
#include "posfusion/quorin_api.h"
#include "posfusion/quorin_state.h"

namespace posfusion::test {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    posfusion::SetLogRootForTesting(m_root.path().c_str());
    kq::testing::WriteFile(m_root.file("data/gps/.keep"), std::string());
    Quorin_API_Finalize(QUORIN_API_MODE_MULTICLIENT);
    // The speed window is never reset by the engine; start each case from the load state.
    std::memset(g_tWpsSpeedWindow, 0, sizeof g_tWpsSpeedWindow);
    g_nWpsSpeedWindowIndex = 0;
    g_dWpsSpeedInterval = 0;
    g_dMeanWpsSpeed = 0;
    g_dMeanWpsHpe = 250;
    // Nor are the attitude filters: a phone last held in landscape would turn the first sample.
    posfusion::testing::StartHeldUpright();
    Quorin_API_Initialize(QUORIN_API_MODE_MULTICLIENT);
  }
  void TearDown() override { Quorin_API_Finalize(QUORIN_API_MODE_MULTICLIENT); }

  std::string LogDir() const { return m_root.file("data/gps/SensorAiding"); }

  static int Deliver(const gen::GpsFix& f, int flag = 1, uint16_t used = 7) {
    return Quorin_API_DeliverGpsData(f.position, f.motion, f.fixTime, f.systemTime, flag, used);
  }
  static int Deliver(const gen::WpsFix& f, int flag = 1, uint16_t used = 5) {
    return Quorin_API_DeliverWpsData(f.fix, f.fixTime, f.systemTime, flag, used);
  }
  static int Deliver(const gen::SensorPacket& p) {
    return Quorin_API_DeliverSensorData(p.acc, p.aux, p.ori, p.times, p.intervals);
  }

  kq::testing::TempDir m_root;
};

}  // namespace posfusion::test
