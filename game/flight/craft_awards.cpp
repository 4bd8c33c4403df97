// The glider's hints and flight awards: hint popups shown once ever, the
// flight-time and ground-skim awards, the crash consequences of a respawn and
// the animation events (re-place, stop, play, flock member dropped).
#include <limits.h>

#include "Craft.h"
#include "DataStorage.h"
#include "m3g/kit.h"

namespace {

// Flight achievements with the index of their flag among the craft's saved flags.
struct FlightAward {
  int ms;
  int id;
  int flag;
};
// Longer flights, in order of precedence: one award a frame.
constexpr FlightAward kFlightTimeAwards[3] = {
    {240000, 0x0c5a1e63, 7}, {480000, 0x27cd3ed2, 8}, {720000, 0x240b63f9, 9}};
constexpr FlightAward kSkimAward = {60000, 0x1d17eecd, 0};
// The long-flight hint: its key, the time after which it shows, text and image.
constexpr int kLongFlightKey = 0x1d3fd908, kLongFlightMs = 180000;
constexpr int kLongFlightText = 0x21ff0224, kLongFlightImage = 0x451;
constexpr int kCrashHintKey = 0x29e3637f, kCrashHintText = 0x21ff03dd, kCrashHintImage = 0x4e5;
constexpr int kCrashSound = 7;
// The ground skims while a probe finds it closer than this.
constexpr float kSkimDistance = 4.5f;

int AddMs(int time, int ms) { return time > INT_MAX - ms ? INT_MAX : time + ms; }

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
  // The flag is the craft's own (saved with its state); the table decides on a popup.
  for (const FlightAward& award : kFlightTimeAwards) {
    if (m_flightTime <= award.ms || m_achievements[award.flag]) continue;
    m_achievements[award.flag] = 1;
    Achievement(award.id, m_speed);
    break;
  }
  if (m_flightTime > kLongFlightMs) Hint(kLongFlightKey, kLongFlightText, kLongFlightImage);
}

void Craft::GroundSkim(int ms, bool probed) {
  if (m_state < 3 || m_state > 5) {
    m_skimming = false;
    m_skimTime = 0;
    return;
  }
  if (probed) {
    const bool low = m_rayDistance >= 0 && m_rayDistance < kSkimDistance;
    if (low && !m_skimming && (m_state == 3 || m_state == 5)) m_skimming = true;
    if (!low) {
      m_skimming = false;
      m_skimTime = 0;
    }
  }
  if (!m_skimming) return;
  m_skimTime = AddMs(m_skimTime, ms);
  if (m_skimTime > kSkimAward.ms && !m_achievements[kSkimAward.flag]) {
    m_achievements[kSkimAward.flag] = 1;
    Achievement(kSkimAward.id, m_speed);
  }
}

void Craft::CrashRespawn() {
  Hint(kCrashHintKey, kCrashHintText, kCrashHintImage);
  handleEvent(20, 0, 0, 0, m_speed);
  if (m_host != nullptr) m_host->craftPlaySound(kCrashSound);
}

void Craft::GliderEvent(int id, int a, float speed) {
  switch (id) {
    case 15:
      // Re-place the glider where it is: animations back to rest, nodes, probe and shadow.
      GliderEvent(16, 0, 0);
      playSlotStub(3, kSlotRewind);
      playSlotStub(4, kSlotRewind);
      WriteNodes();
      m_rayCycle = 0;
      GroundProbe();
      if (m_shadow != nullptr) m_shadow->setTranslation(0, 0, m_shadowOffset);
      m_nearGround = true;
      break;
    case 16:
      for (int slot = 0; slot <= 12; ++slot) playSlotStub(slot, kSlotStop);
      break;
    case 17:
      playAnimationStub(a, speed);
      break;
    case 24:
      playSlotStub(29, kSlotOnce);
      break;
    default:
      break;
  }
}
