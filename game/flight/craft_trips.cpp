// The glider's trips: the checkpoints read from each trip's start pad, the
// markers, the progress from checkpoint to checkpoint (the speed trip's
// multipliers and timer), the time-out without a checkpoint, and the finish
// pad's results against the stored best time.
#include "Craft.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "DataStorage.h"
#include "FlightUtil.h"
#include "GameConfig.h"
#include "m3g/kit.h"

using namespace flight;

namespace {

// The speed trip's timer warns this long before it runs out.
constexpr int kSpeedTripWarnMs = 2500;

}  // namespace

// Fills the checkpoint lists of trips 1 to 4 from their start pads, which are level nodes 3 to 6.
// The count is reset before the pad is tested, so a level without that pad ends with an empty
// list.
void Craft::ReadCheckpoints(int level) {
  for (int trip = 1; trip <= 4; ++trip) {
    m_checkpointCount[level][trip] = 0;
    m3g::INode* pad = m_levelNodes[level][2 + trip];
    if (pad == nullptr) continue;
    int32_t n = 0;
    // With no array to fill, this call just returns the number of references. It serves as the
    // upper limit for the checkpoint numbers tried below.
    pad->getReferences(0, nullptr, &n);
    if (n > kMaxCheckpoints) n = kMaxCheckpoints;
    for (int k = 1; k <= n; ++k) {
      char name[40];
      // Numbers below 10 get a leading zero: 3 gives TripCheckpoint03Transform and 12 gives
      // TripCheckpoint12Transform.
      snprintf(name, sizeof name,
               k < 10 ? "TripCheckpoint0%dTransform" : "TripCheckpoint%dTransform", k);
      m3g::INode* node = static_cast<m3g::INode*>(pad->find(FlightUtil::getHashKey(name)));
      // A missing number is passed over and the next one found takes its place, so the list has no
      // holes and keeps the order of the numbers.
      if (node == nullptr) continue;
      float* at = m_checkpoints[level][trip][m_checkpointCount[level][trip]];
      // Falls back to the node's local translation when no world position can be worked out.
      if (!Camera::WorldPosition(node, m_world, m_transform, at)) node->getTranslation(at);
      ++m_checkpointCount[level][trip];
      node->Release();
    }
  }
}

// Trip 0 means that no trip is running. Callers must read m_trip and m_tripElapsed before this
// clears them.
void Craft::EndTrip() {
  m_trip = 0;
  m_tripElapsed = 0;
  m_sinceCheckpoint = kNoCheckpointMs;
  ShowMarker(-1, nullptr);
}

// Hides both markers first, so at most one is visible. Index 0 is the ordinary marker and 1 the
// one for later speed trip checkpoints; -1 or a null position just hides them.
void Craft::ShowMarker(int which, const float at[3]) {
  for (m3g::INode* marker : m_markers)
    if (marker != nullptr) marker->setRenderingEnable(0);
  if (which < 0 || which > 1 || m_markers[which] == nullptr || at == nullptr) return;
  m_markers[which]->setTranslation(at[0], at[1], at[2]);
  m_markers[which]->setRenderingEnable(1);
}

// Start pads share their numbers with the trips, so the pad becomes the trip. The speed timer is
// filled with the length of slot 36 but stands still until the first checkpoint is taken.
void Craft::StartTrip() {
  m_trip = m_pad;
  m_checkpoint = 0;
  m_markerState = flight::kMarkerShown;
  m_tripElapsed = 0;
  m_sinceCheckpoint = kNoCheckpointMs;
  m_tripBestSpeed = 0;
  m_passed = 0;
  m_tripMultiplier[0] = m_tripMultiplier[1] = 1;
  m_speedTimer = slotDuration(36);
  m_speedTimerRunning = false;
}

void Craft::TripStartPad() {
  int image = 0, title = -1, text = -1;
  bool speed = false;
  // The trip table counts from 0 while pads and trips count from 1.
  GameConfig::getTripDetails(m_level, m_pad - 1, &image, nullptr, &title, &text, nullptr, &speed);
  // The trip's first checkpoint shows the ordinary marker.
  if (m_checkpointCount[m_level][m_pad] > 0) ShowMarker(0, m_checkpoints[m_level][m_pad][0]);
  playSlot(34, false);
  m_markerState = flight::kMarkerAppearing;
  m_speedTripMode = speed;
  if (m_host != nullptr) m_host->craftPlaySound(24);
  if (!speed)
    Info(title, text, image, -1);
  else
    SpeedTripResults(image, title, text);
}

// Advances a running trip by one frame. The marker goes from shown to leaving when a checkpoint is
// taken (slot 35), to appearing at the next place (slot 34), then back to shown; the tests on
// slotPlaying drive the last two changes.
void Craft::TripProgress(int ms, const float d[3]) {
  const int count = m_checkpointCount[m_level][m_trip];
  if (m_markerState == flight::kMarkerAppearing && !slotPlaying(34)) {
    m_markerState = flight::kMarkerShown;
    if (m_speedTripMode) playSlot(36, false);
  }
  if (m_checkpoint < count) {
    if (m_markerState == flight::kMarkerLeaving && !slotPlaying(35)) {
      // m_checkpoint was already advanced when the last one was taken, so this is the next place.
      // The move waits for the leaving animation, otherwise the marker would jump away in the
      // middle of it.
      ShowMarker(m_speedTripMode ? 1 : 0, m_checkpoints[m_level][m_trip][m_checkpoint]);
      playSlot(34, false);
      if (m_speedTripMode) {
        // Slot 36 is put back to its start here and played again once the marker has appeared.
        stopSlot(36);
        rewindSlot(36);
      }
      m_markerState = flight::kMarkerAppearing;
    }
    const float* cp = m_checkpoints[m_level][m_trip][m_checkpoint];
    // The reach is a box of 3 units to either side on each axis, not a sphere.
    const bool near = fabsf(m_position[0] - cp[0]) < 3 && fabsf(m_position[1] - cp[1]) < 3 &&
                      fabsf(m_position[2] - cp[2]) < 3;
    if (!near) {
      // Not while the taken checkpoint's animation still plays.
      if (m_markerState != flight::kMarkerLeaving) {
        m_hasTarget = true;
        memcpy(m_target, cp, sizeof m_target);
      }
    } else {
      playSlot(35, false);
      m_markerState = flight::kMarkerLeaving;
      m_flash = 1000;
      if (m_host != nullptr) m_host->craftPlaySound(25);
      // From here on the next checkpoint can be taken, even while the marker of this one is still
      // leaving; just the target arrow data waits for that animation.
      ++m_checkpoint;
      m_sinceCheckpoint = kNoCheckpointMs;
      if (m_speedTripMode) {
        if (m_passed == 0) {
          // The first checkpoint sets the factors to 0.9 and 1.1. The second makes them 0.9 * 1.1
          // = 0.99 and 1.095, the third about 1.084 and 1.09. The second factor shrinks by 0.005 a
          // time and stops at 1.025.
          m_tripMultiplier[0] = 0.9f;
          m_tripMultiplier[1] = 1.1f;
        } else {
          m_tripMultiplier[0] *= m_tripMultiplier[1];
          m_tripMultiplier[1] = fmaxf(m_tripMultiplier[1] - 0.005f, 1.025f);
        }
        // Boost grows by the factor just updated. Starting from a boost of 1, the first checkpoint
        // gives 1.1 and a speed of 1.1 * 0.9 * 0.005 = 0.00495.
        m_boost *= m_tripMultiplier[1];
        m_speed = m_boost * m_tripMultiplier[0] * 0.005f;
        if (m_speed > m_tripBestSpeed) m_tripBestSpeed = m_speed;
        m_speedTimer = slotDuration(36);
        m_speedTimerRunning = true;
        // A speed trip runs in rounds: after the last checkpoint it returns to the first, while
        // m_passed keeps counting so that the factors continue to build up.
        if (m_checkpoint >= count) m_checkpoint = 0;
        ++m_passed;
      }
    }
  } else if (!m_speedTripMode && (d[0] != 0 || d[1] != 0)) {
    // With the checkpoints done, an ordinary trip aims at its finish pad. Trips 1 to 4 finish on
    // pads 5 to 8, the same numbering PadResults tests.
    const Pad& finish = m_pads[m_level][4 + m_trip];
    if (finish.present) {
      m_hasTarget = true;
      memcpy(m_target, finish.position, sizeof m_target);
    }
  }
  m_tripElapsed += ms;
  m_sinceCheckpoint -= ms;
  if (!m_speedTripMode && m_sinceCheckpoint < 0) {
    int image = 0, title = -1;
    // The title is fetched and shown before EndTrip sets m_trip to 0, as the lookup needs the trip
    // number.
    GameConfig::getTripDetails(m_level, m_trip - 1, &image, nullptr, &title, nullptr, nullptr,
                               nullptr);
    Info(title, 0x21ff0358, image, -1);
    m_hasTarget = false;
    EndTrip();
  } else if (m_speedTripMode && m_speedTimerRunning && m_markerState == flight::kMarkerShown &&
             m_speedTimer > 0) {
    // The timer runs down only while the marker is fully shown, so the leaving and appearing
    // animations cost no time.
    const int before = m_speedTimer;
    // Stops at 0 instead of going negative: 20 ms left and a frame of 33 ms give 0.
    m_speedTimer = before > ms ? before - ms : 0;
    if (m_speedTimer == 0) {
      m_speedTimerRunning = false;
      FadeOut();
      if (m_host != nullptr) m_host->craftControllerEvent(kEventCloseInfo, 0);
      int title = -1;
      GameConfig::getTripDetails(m_level, m_trip - 1, nullptr, nullptr, &title, nullptr, nullptr,
                                 nullptr);
      Info(title, 0x21ff021d, 0x3dc, -1);
      m_state = kStateTripTimeOver;
    } else if (before > kSpeedTripWarnMs && m_speedTimer <= kSpeedTripWarnMs && m_host != nullptr) {
      // Sounds on the one frame that crosses the limit, for example from 2510 to 2490 ms, and not
      // on the frames after it.
      m_host->craftPlaySound(23);
    }
  }
}

// Acts just on the finish pad that belongs to the running trip, with its checkpoints all taken;
// landing elsewhere leaves the trip running.
void Craft::PadResults() {
  const bool finished =
      m_trip >= 1 && m_pad == 4 + m_trip && m_checkpoint >= m_checkpointCount[m_level][m_trip];
  if (!finished) return;
  int image = 0, title = -1, target = -1;
  GameConfig::getTripDetails(m_level, m_trip - 1, &image, nullptr, &title, nullptr, &target,
                             nullptr);
  char keyName[32];
  // Both numbers count from 1 here: m_level 0 and trip 2 give level1_trip2. The hash of this text
  // is the storage key, so changing the format would lose touch with times already stored.
  snprintf(keyName, sizeof keyName, "level%d_trip%d", m_level + 1, m_trip);
  const int key = FlightUtil::getHashKey(keyName);
  DataStorage* store = Storage();
  // A negative best time is no time at all: the first finish sets one.
  const bool hasBest = store != nullptr && store->hasInt(key) && store->getInt(key) >= 0;
  const int best = hasBest ? store->getInt(key) : 0;
  // Times are cut down to tenths of a second before they are compared and stored: 83456 becomes
  // 83400. A time of 60050 therefore still meets a target of 60000.
  const int elapsed = m_tripElapsed - m_tripElapsed % 100;
  // With a target of 60000: a first time of 58000 meets it and one of 65000 doesn't, yet both are
  // stored. A best of 65000 followed by 58000 gets the same text as a first success. After a best
  // of 55000, 57000 is slower and is not stored, while 55000 or less takes the last branch.
  int text;
  bool keep = true;
  if (!hasBest && elapsed <= target)
    text = 0x21ff0343;
  else if (!hasBest)
    text = 0x21ff027b;
  else if (best > target && elapsed <= target)
    text = 0x21ff0343;
  else if (elapsed > best) {
    text = 0x21ff017a;
    keep = false;
  } else {
    text = 0x21ff0393;
  }
  if (keep && store != nullptr) store->addInt(key, elapsed);
  Info(0x21ff0290, text, image, text == 0x21ff027b || text == 0x21ff017a ? -1 : 21);
  EndTrip();
}
