// The glider's hints and flight awards: hint popups shown once ever, the
// flight-time and ground-skim awards, the crash consequences of a respawn and
// the animation events (re-place, stop, play, flock member dropped).
#include "Craft.h"

#include <limits.h>
#include <stdio.h>
#include <wchar.h>

#include "Animator.h"
#include "DataStorage.h"
#include "FlightUtil.h"
#include "UI.h"
#include "m3g/kit.h"
#include "np_mem.h"

using namespace flight;

namespace {

// Flight achievements after a time in ms.
struct FlightAward {
  int ms;
  int id;
};
// Longer flights, in order of precedence: one award a frame.
constexpr FlightAward kFlightTimeAwards[3] = {
    {240000, 0x0c5a1e63}, {480000, 0x27cd3ed2}, {720000, 0x240b63f9}};
constexpr FlightAward kSkimAward = {60000, 0x1d17eecd};
// The long-flight hint: its key, the time after which it shows, text and image.
constexpr int kLongFlightKey = 0x1d3fd908, kLongFlightMs = 180000;
constexpr int kLongFlightText = 0x21ff0224, kLongFlightImage = 0x451;
constexpr int kCrashHintKey = 0x29e3637f, kCrashHintText = 0x21ff03dd, kCrashHintImage = 0x4e5;
constexpr int kCrashSound = 7;
// A steep dive at full ramp: the first one, then dive-charge times above 30 s and 60 s.
constexpr FlightAward kDiveAwards[3] = {{-1, 0x3a3c08a0}, {30000, 0x08f0fa69}, {60000, 0x17a5ec32}};
// Landing on the home pad of levels 0..5.
constexpr int kHomeComing[6] = {0x267cfb50, 0x13f6a2b5, 0x0e6a40ba,
                                0x37222141, 0x3cae833c, 0x023ae537};
// Crystal texts: the level header, "nothing left", and the colour names.
constexpr int kLevelHeader = 0x21ff04b5, kNothingLeft = 0x21ff04b6;
constexpr int kColourNames[3] = {0x21ff0425, 0x21ff04da, 0x21ff03df};
constexpr int kLevelNameIds[Craft::kLevels] = {0x21ff03b4, 0x21ff03b3, 0x21ff03b7, 0x21ff03b5,
                                               0x21ff03b9, 0x21ff03b8, 0x21ff03bb};
constexpr int kStatusImage = 902;
constexpr int kStatusChars = 160;
// Speed-trip texts: a new best (laps, km/h), short of the best (laps, best laps), the best.
constexpr int kSpeedTripBest = 0x21ff0377, kSpeedTripShort = 0x21ff02c3;
constexpr int kSpeedTripRecord = 0x21ff0228;
constexpr float kKmhPerUnit = 28800;
// The ground skims while a probe finds it closer than this.
constexpr float kSkimDistance = 4.5f;

int AddMs(int time, int ms) { return time > INT_MAX - ms ? INT_MAX : time + ms; }

int Kmh(float speed) {
  const float kmh = speed * kKmhPerUnit;
  return kmh > 0 && kmh < 1.0e6f ? static_cast<int>(kmh) : 0;
}

}  // namespace

void Craft::Info(int header, int text, int image, int sound) {
  if (m_host != nullptr) m_host->craftInfo(header, text, image, sound);
}

bool Craft::Hint(int key, int text, int image) {
  // Without a store there is nothing to remember the hint by.
  DataStorage* store = Storage();
  if (store == nullptr || store->getBoolean(key)) return false;
  store->addBoolean(key, true);
  Info(kHintTitle, text, image, -1);
  return true;
}

void Craft::FlightAwards() {
  for (const FlightAward& award : kFlightTimeAwards)
    if (m_flightTime > award.ms && !Earned(award.id) &&
        Achievement(award.id, m_speed) == kGliderDone)
      break;
  if (m_flightTime > kLongFlightMs) Hint(kLongFlightKey, kLongFlightText, kLongFlightImage);
}

void Craft::SkimAward() {
  if (m_skimTime > kSkimAward.ms && !Earned(kSkimAward.id)) Achievement(kSkimAward.id, m_speed);
}

void Craft::CrashRespawn() {
  Hint(kCrashHintKey, kCrashHintText, kCrashHintImage);
  handleEvent(kGliderCrystalStatus, 0, 0, 0, m_speed);
  if (m_host != nullptr) m_host->craftPlaySound(kCrashSound);
}

void Craft::GliderEvent(int id, int a, float speed) {
  switch (id) {
    case kGliderReplace:
      // Re-place the glider where it is: animations back to rest, nodes, probe and shadow.
      GliderEvent(kGliderStopAnimations, 0, 0);
      rewindSlot(3);
      rewindSlot(4);
      WriteNodes();
      m_rayCycle = 0;
      GroundProbe();
      if (m_shadow != nullptr) m_shadow->setTranslation(0, 0, m_shadowOffset);
      m_nearGround = true;
      break;
    case kGliderStopAnimations:
      for (int slot = 0; slot <= 12; ++slot) stopSlot(slot);
      break;
    case kGliderPlayAnimation:
      if (m_animator != nullptr) {
        const int i = m_animator->findAnimation(a);
        if (i >= 0) {
          if (speed != 0) m_animator->setSpeed(i, speed);
          m_animator->play(i, false, 0);
        }
      }
      break;
    case kGliderFlockDropped:
      playSlot(29, false);
      break;
    default:
      break;
  }
}

void Craft::DiveAwards(int ms) {
  for (const FlightAward& award : kDiveAwards)
    if (m_diveCharge > award.ms && !Earned(award.id) &&
        Achievement(award.id, m_speed) == kGliderDone)
      break;
  m_diveCharge = AddMs(m_diveCharge, ms);
}

void Craft::HomePadResults() {
  if (m_level < 0) return;
  if (m_pad != 0) return;
  if (m_pendingReward != Reward::kNone) {
    handleEvent(kGliderPendingReward, 0, 0, 0, m_speed);
    return;
  }
  if (m_level < 6) Achievement(kHomeComing[m_level], m_speed);
  CrystalStatus();
}

void Craft::LevelInfo(int bodyId, const wchar_t* body, int image) {
  UI* ui = m_host != nullptr ? m_host->craftUI() : nullptr;
  if (ui == nullptr || m_level < 0) {
    Info(kLevelHeader, bodyId, image, -1);
    return;
  }
  int name = kLevelNameIds[m_level];
  wchar_t* header = ui->substitute(kLevelHeader, &name, 1);
  wchar_t* text = body == nullptr ? ui->getText(bodyId) : nullptr;
  m_host->craftInfoText(header, body != nullptr ? body : text, image, -1);
  np_free(header);
  np_free(text);
}

void Craft::CrystalStatus() {
  int collected = 0, total = 0, here = 0, left[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k) {
    total += m_crystalTotal[k];
    for (int l = 0; l < kLevels; ++l) collected += m_crystalsCollected[l][k];
    if (m_level >= 0) {
      here += m_crystals[m_level][k];
      left[k] = m_crystals[m_level][k] - m_crystalsCollected[m_level][k];
    }
  }
  if (!(collected < total && here > 0)) return;
  UI* ui = m_host != nullptr ? m_host->craftUI() : nullptr;
  if (left[0] <= 0 && left[1] <= 0 && left[2] <= 0) {
    LevelInfo(kNothingLeft, nullptr, kStatusImage);
    return;
  }
  if (ui == nullptr) {
    Info(kLevelHeader, -1, kStatusImage, -1);
    return;
  }
  // "<colour>:<n>" for each colour with crystals left, separated by spaces.
  wchar_t body[kStatusChars] = {};
  size_t used = 0;
  for (int k = 0; k < 3; ++k) {
    if (left[k] <= 0) continue;
    wchar_t* name = ui->getText(kColourNames[k]);
    const int n = swprintf(body + used, kStatusChars - used, used == 0 ? L"%ls:%d" : L" %ls:%d",
                           name != nullptr ? name : L"", left[k]);
    np_free(name);
    if (n < 0) {
      body[used] = 0;  // no room: the colours written so far
      break;
    }
    used += static_cast<size_t>(n);
  }
  LevelInfo(-1, body, kStatusImage);
}

void Craft::SpeedTripResults(int image, int title, int text) {
  DataStorage* store = Storage();
  UI* ui = m_host != nullptr ? m_host->craftUI() : nullptr;
  if (store == nullptr || ui == nullptr) {
    Info(title, text, image, -1);
    return;
  }
  char name[32];
  snprintf(name, sizeof name, "level%d_trip_speed", m_level + 1);
  const int speedKey = FlightUtil::getHashKey(name);
  snprintf(name, sizeof name, "level%d_trip_laps", m_level + 1);
  const int lapsKey = FlightUtil::getHashKey(name);
  const float bestSpeed = store->getFloat(speedKey);
  const int bestLaps = store->getInt(lapsKey);
  char first[16], second[16];
  char* args[2] = {first, second};
  wchar_t* body = nullptr;
  if (m_tripBestSpeed != 0) {
    // A run just ended: a new best is kept.
    snprintf(first, sizeof first, "%d", m_passed);
    if (m_passed > bestLaps) {
      store->addFloat(speedKey, m_tripBestSpeed);
      store->addInt(lapsKey, m_passed);
      snprintf(second, sizeof second, "%d", Kmh(m_tripBestSpeed));
      body = ui->substitute(kSpeedTripBest, args, 2);
    } else {
      snprintf(second, sizeof second, "%d", bestLaps);
      body = ui->substitute(kSpeedTripShort, args, 2);
    }
    m_tripBestSpeed = 0;
    m_passed = 0;
  } else if (bestSpeed != 0 || bestLaps != 0) {
    snprintf(first, sizeof first, "%d", bestLaps);
    snprintf(second, sizeof second, "%d", Kmh(bestSpeed));
    wchar_t* record = ui->substitute(kSpeedTripRecord, args, 2);
    wchar_t* intro = ui->getText(text);
    const size_t length =
        (intro != nullptr ? wcslen(intro) : 0) + (record != nullptr ? wcslen(record) : 0) + 2;
    body = static_cast<wchar_t*>(np_malloc(static_cast<int>(length * sizeof(wchar_t))));
    if (body != nullptr)
      swprintf(body, length, L"%ls %ls", intro != nullptr ? intro : L"",
               record != nullptr ? record : L"");
    np_free(intro);
    np_free(record);
  } else {
    Info(title, text, image, -1);
    return;
  }
  wchar_t* header = ui->getText(title);
  m_host->craftInfoText(header, body, image, -1);
  np_free(header);
  np_free(body);
}
