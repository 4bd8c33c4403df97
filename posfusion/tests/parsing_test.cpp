#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "engine_fixture.h"
#include "posfusion/pdr_pedometer.h"
#include "posfusion/quorin_math.h"

namespace {

using posfusion::gen::DeliveryGen;
using posfusion::gen::Motion;
using posfusion::gen::SensorPacket;
using posfusion::gen::TrackGen;
using posfusion::gen::WpsFix;
using posfusion::test::EngineTest;

constexpr double kDeg = 0.017453292519943295;

// The point east and north metres from (lat, lon), degrees.
void Offset(double lat, double lon, double east, double north, double out[2]) {
  const double llh[3] = {lat * kDeg, lon * kDeg, 0};
  double ref[3], xyz[3], back[3];
  Quorin_LLH2XYZ(ref, llh);
  const double enu[3] = {east, north, 0};
  Quorin_ENU2XYZ(xyz, enu, ref);
  Quorin_XYZ2LLH(back, xyz);
  out[0] = back[0] / kDeg;
  out[1] = back[1] / kDeg;
}

WpsFix WpsAt(double lat, double lon, double hpe, uint32_t timeMs, uint16_t second) {
  WpsFix f{};
  f.fix[0] = lat;
  f.fix[1] = lon;
  f.fix[2] = hpe;
  f.fixTime[0] = 2026;
  f.fixTime[3] = 12;
  f.fixTime[5] = second;
  f.systemTime = timeMs;
  return f;
}

TEST_F(EngineTest, SatellitesAreStoredStrongestFirst) {
  const int32_t prn[4] = {3, 8, 15, 22};
  float snr[4] = {10, 40, 20, 30};
  const float elev[4] = {11, 12, 13, 14}, azim[4] = {101, 102, 103, 104};
  const uint32_t masks[3] = {0xF, 0xFF, 0x3};
  Quorin_API_DeliverSvStatus(4, prn, snr, elev, azim, masks);
  const SvStatus& sv = g_tSvStatus;
  EXPECT_EQ(sv.nNumSvs, 4);
  const int want[4] = {1, 3, 2, 0};  // indices of the delivered satellites, strongest first
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(sv.tSvList[i].nPrn, prn[want[i]]) << i;
    EXPECT_EQ(sv.tSvList[i].fElevation, elev[want[i]]) << i;
    EXPECT_EQ(sv.tSvList[i].fAzimuth, azim[want[i]]) << i;
  }
  EXPECT_EQ(std::vector<float>(snr, snr + 4),
            (std::vector<float>{40, 30, 20, 10}));  // the caller's too
  EXPECT_EQ(sv.nAlmanacMask, 0xFFu);
  EXPECT_EQ(sv.nUsedInFixMask, 0x3u);
}

TEST_F(EngineTest, SatelliteCountsBeyondTheTableAreRefused) {
  // Exactly 32 entries on the heap: reading past them would be caught by the address sanitizer.
  auto prn = std::make_unique<int32_t[]>(32);
  auto snr = std::make_unique<float[]>(32);
  auto elev = std::make_unique<float[]>(32);
  auto azim = std::make_unique<float[]>(32);
  for (int i = 0; i < 32; ++i) {
    prn[i] = i + 1;
    snr[i] = static_cast<float>(i);
    elev[i] = azim[i] = 0;
  }
  const uint32_t masks[3] = {};
  Quorin_API_DeliverSvStatus(32, prn.get(), snr.get(), elev.get(), azim.get(), masks);
  ASSERT_EQ(g_tSvStatus.nNumSvs, 32);
  ASSERT_EQ(g_tSvStatus.tSvList[0].fSnr, 31.0f);
  // More satellites than a receiver's table holds, or fewer than none: refused whole, the
  // table and the caller's array as they were.
  for (int count : {33, 40, 1000000, 2147483647, -5, -2147483647 - 1}) {
    snr[0] = 0.5f;  // a report taken would sort it back
    Quorin_API_DeliverSvStatus(count, prn.get(), snr.get(), elev.get(), azim.get(), masks);
    EXPECT_EQ(g_tSvStatus.nNumSvs, 32) << count;
    EXPECT_EQ(g_tSvStatus.tSvList[0].fSnr, 31.0f) << count;
    EXPECT_EQ(snr[0], 0.5f) << count;
  }
}

TEST_F(EngineTest, GpsFixIsParsedIntoTheRawAndCompensatedRecords) {
  TrackGen track(1, 37.5, 127.0, 45, 1.4);
  auto fix = track.NextGps(9.0f);
  ASSERT_EQ(g_bDeliverListSyncAfterGpsFix, 0);
  Deliver(fix, 1, 6);
  const PositionDataInfo& raw = g_tRawPositionDataInfo;
  EXPECT_EQ(raw.dLatitude, fix.position[0]);
  EXPECT_EQ(raw.dAltitude, 35.0);
  EXPECT_EQ(raw.dSpeed, static_cast<double>(fix.motion[1]));
  EXPECT_DOUBLE_EQ(raw.dExtra, 1.2);
  EXPECT_EQ(raw.dAccuracy, 9.0);
  EXPECT_EQ(raw.nUtcTime, fix.fixTime[3] * 10000 + fix.fixTime[4] * 100 + fix.fixTime[5]);
  EXPECT_EQ(raw.nYear, 2026);
  EXPECT_EQ(raw.nUsedCount, 6);
  EXPECT_EQ(raw.nSystemTime, fix.systemTime);
  EXPECT_EQ(raw.nValid, 1);
  EXPECT_EQ(g_bDeliverListSyncAfterGpsFix, 1);
  EXPECT_EQ(g_bCheckRunningGpsPdrMode, 1);
  EXPECT_EQ(std::memcmp(&g_tCompensatedGpsDataInfo, &raw, sizeof raw), 0);

  // A flag other than 0 or 1 keeps the validity; 0 clears it.
  Deliver(track.NextGps(), 7);
  EXPECT_EQ(raw.nValid, 1);
  Deliver(track.NextGps(), 0);
  EXPECT_EQ(raw.nValid, 0);
  EXPECT_EQ(g_tCompensatedGpsDataInfo.dLatitude, raw.dLatitude);  // copied; no steps to reckon with
}

TEST_F(EngineTest, WithoutTheLockTheCompensatedCopyIsSkipped) {
  Quorin_API_Finalize(QUORIN_API_MODE_MULTICLIENT);
  ASSERT_EQ(g_hQuorinEngineLock, nullptr);
  TrackGen track(1, 37.5, 127.0, 45, 1.4);
  EXPECT_EQ(Deliver(track.NextGps()), 1);
  EXPECT_EQ(g_tCompensatedGpsDataInfo.dLatitude, 0);
  EXPECT_NE(g_tRawPositionDataInfo.dLatitude, 0);
}

TEST_F(EngineTest, WpsFixValidityAndAccuracy) {
  struct Row {
    const char* name;
    double hpe;
    double storedHpe;
    double rawAccuracy;
    int filterInitialised;  // after the fix, when it was 1 before
  };
  const Row rows[] = {
      {"no HPE", 0, 750, 128, 1},
      {"usable", 90, 90, 10, 0},
      {"450 is not usable", 450, 450, 128, 1},
  };
  for (const Row& r : rows) {
    SetUp();
    g_bFlagKinematicFilterInitializedForWpsPdr = 1;
    Deliver(WpsAt(37.5, 127.0, r.hpe, 5000, 1));
    EXPECT_EQ(g_WpsDataInfo.dHpe, r.storedHpe) << r.name;
    EXPECT_EQ(g_WpsDataInfo.nValid, 1) << r.name;
    EXPECT_EQ(g_tRawPositionDataInfo.nValid, 1) << r.name;
    EXPECT_DOUBLE_EQ(g_tRawPositionDataInfo.dAccuracy, r.rawAccuracy) << r.name;
    EXPECT_EQ(g_tRawPositionDataInfo.dAltitude, 0) << r.name;
    EXPECT_EQ(g_bFlagKinematicFilterInitializedForWpsPdr, r.filterInitialised) << r.name;
    EXPECT_EQ(g_bDeliverListSyncAfterGpsFix, 1) << r.name;
  }
}

TEST_F(EngineTest, WpsRestartCopiesTheFixWithItsAccuracy) {
  Deliver(WpsAt(37.5, 127.0, 90, 5000, 1));
  EXPECT_EQ(g_bCheckFirstFilterInitForWpsPdr, 1);
  EXPECT_EQ(g_PrevWpsDataInfo.dHpe, 90);
  EXPECT_EQ(g_tCurrentMeasurementForWpsPdr.dLatitude, 37.5);
  EXPECT_EQ(g_tCompensatedWpsDataInfo.dLatitude, 37.5);
  EXPECT_EQ(g_tCompensatedWpsDataInfo.dAccuracy, 90);
  EXPECT_EQ(g_tRawPositionDataInfo.nSystemTime, 5000u);

  // An unusable fix keeps the last usable position for the measurement; riding, its own HPE.
  Deliver(WpsAt(37.6, 127.1, 600, 6000, 2));
  EXPECT_EQ(g_tCurrentMeasurementForWpsPdr.dLatitude, 37.5);
  EXPECT_EQ(g_tCompensatedWpsDataInfo.dLatitude, 37.6);
  EXPECT_EQ(g_tCompensatedWpsDataInfo.dAccuracy, 600);  // in-vehicle flag 1 after the reset
  EXPECT_EQ(g_bCheckFirstFilterInitForWpsPdr, 0);
  g_bCheckFirstFilterInitForWpsPdr = 1;
  g_bCheckPedestrianIntheCarForWpsPdr = 0;
  Deliver(WpsAt(37.7, 127.2, 600, 7000, 3));
  EXPECT_EQ(g_tCompensatedWpsDataInfo.dAccuracy, 90);  // walking: the last usable HPE
  // Not valid: raw validity follows the first-filter flag.
  Deliver(WpsAt(37.7, 127.2, 600, 8000, 4), 0);
  EXPECT_EQ(g_tRawPositionDataInfo.nValid, 1);
}

TEST_F(EngineTest, WpsSpeedWindow) {
  double p10[2], p60[2];
  Offset(37.5, 127.0, 0, 10, p10);
  Offset(37.5, 127.0, 36, 48, p60);  // 60 m away
  Deliver(WpsAt(37.5, 127.0, 40, 10000, 1));
  EXPECT_EQ(g_tWpsSpeedWindow[0].dSpeed, 0);  // no previous fix
  EXPECT_EQ(g_tWpsSpeedWindow[0].dHpe, 250);
  Deliver(WpsAt(p10[0], p10[1], 60, 11000, 2));
  EXPECT_NEAR(g_tWpsSpeedWindow[1].dSpeed, 36.0, 1e-3);
  EXPECT_EQ(g_tWpsSpeedWindow[1].dHpe, 60);
  EXPECT_EQ(g_dWpsSpeedInterval, 1000);
  EXPECT_EQ(g_nWpsSpeedWindowIndex, 2);

  SetUp();
  Deliver(WpsAt(37.5, 127.0, 40, 10000, 1));
  Deliver(WpsAt(p60[0], p60[1], 40, 11000, 2));
  EXPECT_EQ(g_tWpsSpeedWindow[1].dSpeed, 0);
  EXPECT_EQ(g_tWpsSpeedWindow[1].dHpe, 250);

  // The second fix 10 m on, its system time the same (no division by zero), a few ms on (no two
  // scans are that close), run back, or beyond the window's span: no speed.
  for (uint32_t second : {10000u, 10005u, 9000u, 4000000000u, 21000u}) {
    SetUp();
    Deliver(WpsAt(37.5, 127.0, 40, 10000, 1));
    Deliver(WpsAt(p10[0], p10[1], 40, second, 2));
    EXPECT_EQ(g_tWpsSpeedWindow[1].dSpeed, 0) << second;
    EXPECT_EQ(g_dMeanWpsSpeed, 0) << second;
  }
}

TEST_F(EngineTest, WpsWindowMeans) {
  // Ten fixes, 10 m and one second apart: the tenth entry gives the first mean.
  double lat = 37.5, lon = 127.0;
  for (int i = 0; i < 10; ++i) {
    Deliver(WpsAt(lat, lon, 40, 10000 + 1000 * i, static_cast<uint16_t>(i)));
    if (i < 9) {
      EXPECT_EQ(g_dMeanWpsSpeed, 0) << i;
      EXPECT_EQ(g_dMeanWpsHpe, 250) << i;
    }
    double next[2];
    Offset(lat, lon, 0, 10, next);
    lat = next[0];
    lon = next[1];
  }
  EXPECT_NEAR(g_dMeanWpsSpeed, 9 * 36.0 / 10, 1e-3);
  EXPECT_NEAR(g_dMeanWpsHpe, (250 + 9 * 40.0) / 10, 1e-9);
  EXPECT_EQ(g_nWpsSpeedWindowIndex, 9);
  EXPECT_NEAR(g_tWpsSpeedWindow[0].dSpeed, 36.0, 1e-3);  // the oldest was dropped

  // Three seconds apart: the span passes 9999 ms at the fifth fix.
  SetUp();
  lat = 37.5;
  lon = 127.0;
  for (int i = 0; i < 5; ++i) {
    Deliver(WpsAt(lat, lon, 40, 10000 + 3000 * i, static_cast<uint16_t>(i)));
    if (i < 4) {
      EXPECT_EQ(g_dMeanWpsSpeed, 0) << i;
    }
    double next[2];
    Offset(lat, lon, 0, 10, next);
    lat = next[0];
    lon = next[1];
  }
  EXPECT_NEAR(g_dMeanWpsSpeed, 4 * 12.0 / 5, 1e-3);
  EXPECT_EQ(g_nWpsSpeedWindowIndex, 4);
}

TEST_F(EngineTest, BeforeTheFirstValidFixPacketsOnlyCountSteps) {
  DeliveryGen gen(3);
  const SensorInfo sumBefore = g_tSensorInfo;
  const RawSensorInfo pktBefore = g_tRawSensorInfo;
  for (int i = 0; i < 30; ++i) Deliver(gen.Packet(Motion{}));
  PdrStepInfo s;
  PDR_Speedometer_GetStepInfo(&s);
  EXPECT_GT(s.nStepCount, 20u);
  EXPECT_EQ(std::memcmp(&sumBefore, &g_tSensorInfo, sizeof sumBefore), 0);
  EXPECT_EQ(std::memcmp(&pktBefore, &g_tRawSensorInfo, sizeof pktBefore), 0);
  EXPECT_EQ(g_tStepInfo.nStepCount, 0);
  EXPECT_EQ(g_nTotalSensorPacketCount, 0);
  EXPECT_EQ(g_bCheckValidityPDR, 0);
}

TEST_F(EngineTest, SensorSummaryAfterAGpsFix) {
  TrackGen track(1, 37.5, 127.0, 45, 1.4);
  Deliver(track.NextGps());
  DeliveryGen gen(3);
  auto packet = gen.StillPacket();
  for (int i = 0; i < 8; ++i) {
    packet.acc[3 * i] = 1;
    packet.acc[3 * i + 1] = static_cast<float>(i % 2 == 0 ? 2 : 4);
    packet.acc[3 * i + 2] = 9.5f;
  }
  // Orientation: 350 and 10 average to 0; the other two are not valid.
  const float ori[16] = {350, -4, 2, 3, 10, -6, 4, 1, 200, 0, 0, -1, 100, 0, 0, -1};
  std::memcpy(packet.ori, ori, sizeof ori);
  Deliver(packet);
  const SensorInfo& sum = g_tSensorInfoForGpsPdr;
  EXPECT_EQ(sum.nGravitySensorCount, 8);
  EXPECT_DOUBLE_EQ(sum.dMeanAccX, 1);
  EXPECT_DOUBLE_EQ(sum.dMeanAccY, 3);
  EXPECT_NEAR(sum.dVarAccY, 1, 1e-12);
  EXPECT_NEAR(sum.dMeanAccZ, 9.5, 1e-6);
  EXPECT_EQ(sum.nMagneticSensorCount, 2);
  EXPECT_NEAR(sum.dAzimuth, 0, 1e-9);
  EXPECT_DOUBLE_EQ(sum.dPitch, -5);
  EXPECT_EQ(sum.nOrientationAccuracy, 3);  // the first positive accuracy
  EXPECT_EQ(g_tRawSensorInfo.nOrientationAccuracy[3], -1);
  EXPECT_EQ(g_tRawSensorInfo.tAcc[1].dY, 4);
  EXPECT_EQ(g_tRawSensorInfo.nSampleTime[7], packet.times[7]);
  EXPECT_EQ(g_nTotalSensorPacketCount, 1);
  EXPECT_EQ(std::memcmp(&g_tSensorInfo, &sum, sizeof sum), 0);
}

// Samples with a value no sensor reports are left out one by one: the summary and the packet copy
// hold the others, and a refused accelerometer sample's time passes on to the next sample.
TEST_F(EngineTest, ImpossibleSamplesAreLeftOutAndTheirTimePassesOn) {
  TrackGen track(1, 37.5, 127.0, 45, 1.4);
  Deliver(track.NextGps());
  DeliveryGen gen(3);
  auto packet = gen.StillPacket();
  for (int i = 0; i < 8; ++i) {
    packet.acc[3 * i] = static_cast<float>(i);
    packet.acc[3 * i + 2] = 9.5f;
  }
  packet.acc[3 * 2 + 1] = std::nanf("");  // sample 2
  packet.acc[3 * 4] = 200;                // sample 4: beyond 16 g
  packet.intervals[6] = -1;               // sample 6
  packet.aux[4 * 1 + 3] = HUGE_VALF;
  const float ori[16] = {350, -4, 2, 3, 10, -6, 4, 1, 20, 0, 0, 3, std::nanf(""), 0, 0, 3};
  std::memcpy(packet.ori, ori, sizeof ori);
  packet.ori[0] = 400;  // the first orientation sample
  Deliver(packet);
  const SensorInfo& sum = g_tSensorInfoForGpsPdr;
  EXPECT_EQ(sum.nGravitySensorCount, 5);
  EXPECT_DOUBLE_EQ(sum.dMeanAccX, (0 + 1 + 3 + 5 + 7) / 5.0);
  EXPECT_EQ(sum.nMagneticSensorCount, 2);
  EXPECT_NEAR(sum.dAzimuth, 15, 1e-9);
  EXPECT_EQ(g_tRawSensorInfo.tAcc[2].dY, 0);
  EXPECT_EQ(g_tRawSensorInfo.tAcc[3].dX, 3);
  EXPECT_EQ(g_tRawSensorInfo.tAux[1].nStatus, 0);
  EXPECT_EQ(g_tRawSensorInfo.tAux[2].nStatus, 3);
  EXPECT_EQ(g_tRawSensorInfo.tOri[0].dAzimuth, 0);

  // A phone lying still: the time it has lain still is the same with a sample refused, which
  // the step detector never sees.
  uint32_t still[2];
  for (int spoilt = 0; spoilt < 2; ++spoilt) {
    SetUp();
    DeliveryGen lying(4);
    for (int k = 0; k < 20; ++k) {
      auto p = lying.StillPacket();
      if (spoilt == 1 && k == 10) p.acc[3 * 3 + 2] = std::nanf("");
      Deliver(p);
    }
    PdrStepInfo info;
    PDR_Speedometer_GetStepInfo(&info);
    still[spoilt] = info.nNoMoveTime;
  }
  EXPECT_GT(still[0], 7000u);
  EXPECT_EQ(still[1], still[0]);
}

TEST_F(EngineTest, StepsFeedTheStepInfoAndTheStopEvidence) {
  TrackGen track(1, 37.5, 127.0, 45, 1.4);
  Deliver(track.NextGps());
  DeliveryGen gen(3);
  for (int i = 0; i < 40; ++i) Deliver(gen.Packet(Motion{}));
  EXPECT_EQ(g_bCheckStopWithStepStatusLT, 0);
  EXPECT_GT(g_tStepInfo.nStepCount, 25);
  EXPECT_GT(g_tStepInfo.dSpeed, 3);
  EXPECT_EQ(g_bCheckValidityPDR, 1);
  EXPECT_NEAR(g_dTotalDistanceDuringSensorEpoch, g_tStepInfo.nStepCount * 0.84,
              0.1 * g_tStepInfo.nStepCount);
  EXPECT_GT(g_tSensorInfoForGpsPdr.nSpeedoMeterCount, 0);

  // Standing: once the gait history is forgotten, three packets set the stop flag.
  int packetsToStop = 0;
  while (g_bCheckStopWithStepStatusLT == 0 && packetsToStop < 20) {
    Deliver(gen.StillPacket());
    ++packetsToStop;
  }
  EXPECT_EQ(g_bCheckStopWithStepStatusLT, 1);
  EXPECT_GE(packetsToStop, 3);
  EXPECT_EQ(g_nCountForStopWithStepStatusLT, 3);
  // A packet with more than six samples outside a bout has no walking speed.
  Deliver(gen.StillPacket());
  EXPECT_EQ(g_tSensorInfoForGpsPdr.dSpeed, 0);
  // Walking again clears it two packets after the gait class is back.
  int packetsToWalk = 0;
  while (g_bCheckStopWithStepStatusLT == 1 && packetsToWalk < 20) {
    Deliver(gen.Packet(Motion{}));
    ++packetsToWalk;
  }
  EXPECT_EQ(g_bCheckStopWithStepStatusLT, 0);
  EXPECT_EQ(g_nCountForStepDetection, 2);
}

TEST_F(EngineTest, WifiOnlyThirdPacketStartsAPass) {
  Deliver(WpsAt(37.5, 127.0, 40, 10000, 1));
  ASSERT_EQ(g_bCheckRunningGpsPdrMode, 0);
  DeliveryGen gen(4, 20000);
  for (int i = 1; i <= 3; ++i) {
    const SensorPacket p = gen.Packet(Motion{});
    g_iCompensationModeSelection = 0;
    Deliver(p);
    if (i < 3) {
      EXPECT_EQ(g_dPreSystemTimeForWpsPdr, 0) << i;
      EXPECT_EQ(g_iCompensationModeSelection, 0) << i;
      EXPECT_EQ(g_tSensorInfoForWpsPdr.nGravitySensorCount, 8 * i) << i;
    } else {
      // The pass is timed by the packet's last sample and consumes the chain's summary.
      EXPECT_EQ(g_dPreSystemTimeForWpsPdr, p.times[7] / 1000.0);
      EXPECT_EQ(g_iCompensationModeSelection, 2);
      EXPECT_EQ(g_tSensorInfoForWpsPdr.nGravitySensorCount, 0);
      EXPECT_EQ(g_nTotalSensorPacketCount, 0);
    }
  }
}

// Wi-Fi-only passes are timed by the sensor samples' clock: one packet whose clock is wrong, or a
// clock that steps or wraps for good, is a step of the clock, never a time step of minutes or
// days; each pass steps by about the 1.2 s its three packets covered.
TEST_F(EngineTest, WifiOnlyPassesTakeAClockStepForAStep) {
  struct Row {
    const char* name;
    int64_t skewMs;  // added to the sample times of packet 9 (a pass's) alone, or of 9 on
    bool forGood;
  };
  const Row rows[] = {
      {"one packet 10 min early", -600000, false},
      {"one packet an hour ahead", 3600000, false},
      {"one packet half the clock away", 2147483648LL, false},
      {"clock 10 min back for good", -600000, true},
      {"clock an hour ahead for good", 3600000, true},
      {"clock wrapping", -25200, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SetUp();
    Deliver(WpsAt(37.5, 127.0, 40, 10000, 1));
    DeliveryGen gen(4, 20000);
    double worst = 0;
    for (int i = 1; i <= 30; ++i) {
      SensorPacket p = gen.Packet(Motion{});
      if (i == 9 || (r.forGood && i > 9))
        for (int32_t& t : p.times)
          t = static_cast<int32_t>(static_cast<uint32_t>(t) + static_cast<uint32_t>(r.skewMs));
      Deliver(p);
      if (i % 3 == 0 && i > 3) worst = std::max(worst, std::fabs(g_dDeltaTime - 1.2));
    }
    EXPECT_LT(worst, 0.5);
  }
}

// Random, cut and out-of-range deliveries: nothing may crash or write outside a record.
TEST_F(EngineTest, RandomDeliveriesAreSafe) {
  std::mt19937 rng(99);
  std::uniform_int_distribution<uint32_t> bits;
  auto anyFloat = [&] {
    const uint32_t b = bits(rng);
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
  };
  auto anyDouble = [&] {
    const uint64_t b = (static_cast<uint64_t>(bits(rng)) << 32) | bits(rng);
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
  };
  for (int round = 0; round < 3000; ++round) {
    switch (bits(rng) % 6) {
      case 0: {
        double pos[3] = {anyDouble(), anyDouble(), anyDouble()};
        float motion[4] = {anyFloat(), anyFloat(), anyFloat(), anyFloat()};
        uint16_t t[6];
        for (uint16_t& v : t) v = static_cast<uint16_t>(bits(rng));
        Quorin_API_DeliverGpsData(pos, motion, t, bits(rng), static_cast<int>(bits(rng) % 4), 3);
        break;
      }
      case 1: {
        std::vector<int32_t> prn(32);
        std::vector<float> snr(32), el(32), az(32);
        for (int i = 0; i < 32; ++i) snr[i] = anyFloat();
        const uint32_t masks[3] = {bits(rng), bits(rng), bits(rng)};
        Quorin_API_DeliverSvStatus(static_cast<int>(bits(rng)), prn.data(), snr.data(), el.data(),
                                   az.data(), masks);
        break;
      }
      case 2: {
        SensorPacket p;
        for (float& v : p.acc) v = anyFloat();
        for (float& v : p.aux) v = anyFloat();
        for (float& v : p.ori) v = anyFloat();
        for (int32_t& v : p.times) v = static_cast<int32_t>(bits(rng));
        for (int32_t& v : p.intervals) v = static_cast<int32_t>(bits(rng));
        Deliver(p);
        break;
      }
      case 3: {
        double fix[3] = {anyDouble(), anyDouble(),
                         bits(rng) % 2 ? anyDouble() : (bits(rng) % 500) * 1.0};
        uint16_t t[6] = {};
        Quorin_API_DeliverWpsData(fix, t, bits(rng) % 3000, static_cast<int>(bits(rng) % 3), 1);
        break;
      }
      case 4: {
        double pos[3];
        float motion[3];
        int valid, fourth;
        Quorin_API_EncodeOutputData(pos, motion, &valid, &fourth);
        break;
      }
      default:
        Quorin_API_Initialize(static_cast<int>(bits(rng) % 5));
        break;
    }
  }
  SUCCEED();
}

}  // namespace
