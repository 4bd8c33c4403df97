/*
 * Builds the spoken sentences for a fix in English or GBK Chinese and decides whether to add a
 * speeding warning. QWMakeSentences clears the buffers, calls SpeedingDecision once, writes one
 * sentence per result and adds a separate warning if no sentence carried it. Its inputs besides
 * the results are globals set by the search: the speed mark, the passed camera and the sound
 * marks, whose slot 0 receives the flags. SpeedingDecision and PassedHeadCamera consume that
 * state, so a second call for the same fix gives a different answer.
 */
#include <cstdio>
#include <cstring>

#include "camalert/safe_data.h"
#include "camalert/safe_search.h"

namespace {

using camalert::IsLimitSignKind;
using camalert::IsSamePoint;
using camalert::IsSetPoint;

// GBK words of the Chinese sentences.
constexpr const char kZhAhead[] = "\xc7\xb0\xb7\xbd";                                // 前方
constexpr const char kZhHas[] = "\xd3\xd0";                                          // 有
constexpr const char kZhLimitCamera[] = "\xcf\xde\xcb\xd9\xc9\xe3\xcf\xf1\xcd\xb7";  // 限速摄像头
constexpr const char kZhLimit[] = "\xcf\xde\xcb\xd9";                                // 限速
constexpr const char kZhKm[] = "\xb9\xab\xc0\xef";                                   // 公里
constexpr const char kZhSpeeding[] = "\xc4\xfa\xd2\xd1\xb3\xac\xcb\xd9";             // 您已超速
constexpr const char kZhMetre[] = "\xc3\xd7";                                        // 米
constexpr const char kZhAbout[] = "\xb4\xf3\xd4\xbc";                                // 大约

// enShort is a complete sentence, while enLong is only the part that follows the distance number,
// hence its leading space.
struct KindWords {
  const char* zh;
  const char* enShort;
  const char* enLong;
};

// Kinds 2..6.
constexpr KindWords kCameraWords[] = {
    {"\xce\xa5\xd5\xc2\xc9\xe3\xcf\xf1\xcd\xb7", "illegal camera ahead",  // 违章摄像头
     " meter illegal camera is located"},
    {"\xbc\xe0\xbf\xd8\xc9\xe3\xcf\xf1\xcd\xb7", "surveillance camera ahead",  // 监控摄像头
     " meter surveillance camera is located"},
    {"\xd7\xa8\xd3\xc3\xb5\xc0\xc9\xe3\xcf\xf1\xcd\xb7", "lane camera ahead",  // 专用道摄像头
     " meter lane camera is located"},
    {"\xc1\xf7\xb6\xaf\xb2\xe2\xcb\xd9\xb5\xe3", "flow speed test ahead",  // 流动测速点
     " meter flow speed test is located"},
    {"\xc1\xf7\xb6\xaf\xc5\xc4\xd5\xd5\xb5\xe3", "flow safety camera ahead",  // 流动拍照点
     " meter flow safety camera is located"},
};

struct SpeedingBand {
  int nearCamera;  // the speed mark is a kind-1 camera
  int nearSign;    // the speed mark is a speed-limit sign
};

// Warning distances grow with speed: at 75 a camera warns from 300 and a sign from 150.
SpeedingBand SpeedingBandOf(int s) {
  if (s <= 60) return {150, 50};
  if (s <= 90) return {300, 150};
  return {500, 250};
}
// How far behind a limit sign may lie and still cause a warning; kind-1 cameras warn only while
// ahead.
constexpr int kBehindDistance = 350;

int LimitOf(const SpeedMark& m) {
  if (!m.active) return 0;
  if (m.point.Kind == 1) return m.point.Speed;
  // The limit is coded in the kind itself: 31 gives 31 * 10 - 250 = 60.
  if (IsLimitSignKind(m.point.Kind)) return m.point.Kind * 10 - 250;
  return 0;
}

// Rounded-up speed: the integer part plus one for a non-zero fraction in
// hundredths, saturated to the 8-bit range the engine keeps it in.
int RoundedSpeed(double speed) {
  int e = static_cast<int>(speed);
  if (static_cast<long>(speed * 100) % 100 != 0) e += 1;
  return e > 255 ? 255 : e;
}

// Returns true at most once per speed mark, since a hit copies the mark to m_gstpremarkspeed. It
// also sets the speeding flag in sound mark slot 0, so call it once per fix.
bool SpeedingDecision(double speed) {
  const SpeedMark& m = m_gstmarkspeed;
  const int o = LimitOf(m);
  // A limit of 0 means the data has none: no speeding decision at all.
  if (!m.active || o <= 0 || o >= RoundedSpeed(speed)) return false;
  if (IsSamePoint(m.point, m_gstpremarkspeed.point)) return false;
  const SpeedingBand b = SpeedingBandOf(static_cast<int>(speed));
  const int nearDist = m.point.Kind == 1 ? b.nearCamera : b.nearSign;
  const bool hit =
      m.ahead ? m.distance <= nearDist : (m.point.Kind != 1 && m.distance <= kBehindDistance);
  if (!hit) return false;
  m_gSoundMark[0].CamXLon = 1;
  m_gstpremarkspeed = m_gstmarkspeed;
  return true;
}

// Turns a passed camera into a class code in slot 0 of the sound marks. Clearing m_gMSD and
// m_curKind makes sure one camera is signalled only once.
void PassedHeadCamera() {
  if (m_curKind == 1 && IsSetPoint(m_gMSD.sd)) {
    int cls = 0;
    switch (m_gMSD.sd.Kind) {
      case 1:
      case 2:
      case 4:
        cls = 1;
        break;
      case 3:
        cls = 2;
        break;
      case 5:
        cls = 3;
        break;
      case 6:
        cls = 4;
        break;
      default:
        cls = 0;
        break;
    }
    m_gSoundMark[0].CamYLat = cls;
    m_gMSD = MarkSafeData{};
  }
  m_curKind = 0;
}

// Client type 0 gets the exact distance, other types a multiple of 50. 76 becomes 100 and 240
// becomes 250, but above 275 it rounds down, so 299 also becomes 250.
int SayDistance(int u) {
  if (g_iQWClientType == 0) return u;
  if (u <= 75) return 50;
  if (u <= 125) return 100;
  if (u <= 175) return 150;
  if (u <= 225) return 200;
  if (u <= 275) return 250;
  return u - u % 50;
}

void SpeedingPhrase(char* buf) {
  if (buf == nullptr) return;
  std::snprintf(buf, kSentenceSize, "%s",
                g_iQWLangType == kLangEnglish ? "speeding," : kZhSpeeding);
}

// Writes the sentence of one result entry; true when it carries the speeding words.
bool WriteSentence(char* buf, const SafeData& rec, int lon, int lat, bool speeding) {
  const bool en = g_iQWLangType == kLangEnglish;
  const bool exact = g_iQWClientType == 0;
  const size_t n = kSentenceSize;
  char scratch[kSentenceSize];
  if (buf == nullptr) buf = scratch;  // still decide whether speeding words were said

  if (rec.Kind == 1 || (rec.Kind >= 2 && rec.Kind <= 6)) {
    const int u = SayDistance(Safe_Global_Dist(lon, lat, rec.CamXLon, rec.CamYLat));
    // The short form is for distances below 50. Since SayDistance returns at least 50 for non-zero
    // client types, only type 0 reaches it.
    const bool longForm = u > 49;
    if (rec.Kind == 1) {
      // The speeding words belong to the kind of the speed mark, so a limit sign's warning is not
      // attached to a camera sentence.
      const bool sp = speeding && m_gstmarkspeed.point.Kind == 1;
      const int lim = rec.Speed;
      if (en) {
        const char* pre = sp ? "speeding," : "";
        if (!longForm) {
          std::snprintf(buf, n, "[n2]%srestriction camera ahead,%d kilometer per hour[n0]", pre,
                        lim);
        } else {
          std::snprintf(buf, n,
                        "[n2]%s%s%d meter restriction camera is located,%d kilometer per hour[n0]",
                        pre, exact ? "in " : "in about ", u, lim);
        }
      } else {
        const char* tail = sp ? kZhSpeeding : "";
        if (!longForm) {
          std::snprintf(buf, n, "[n2]%s%s%s%s%d%s%s[n0]", kZhAhead, kZhHas, kZhLimitCamera,
                        kZhLimit, lim, kZhKm, tail);
        } else {
          std::snprintf(buf, n, "[n2]%s%s%d%s%s%s%s%d%s%s[n0]", kZhAhead, exact ? "" : kZhAbout, u,
                        kZhMetre, kZhHas, kZhLimitCamera, kZhLimit, lim, kZhKm, tail);
        }
      }
      return sp;
    }
    // The table starts at kind 2; the check above keeps the index within 0..4.
    const KindWords& w = kCameraWords[rec.Kind - 2];
    if (en) {
      if (!longForm) {
        std::snprintf(buf, n, "%s", w.enShort);
      } else {
        std::snprintf(buf, n, "[n2]%s%d%s[n0]", exact ? "in " : "in about ", u, w.enLong);
      }
    } else {
      if (!longForm) {
        std::snprintf(buf, n, "%s%s%s", kZhAhead, kZhHas, w.zh);
      } else {
        std::snprintf(buf, n, "[n2]%s%s%d%s%s%s[n0]", kZhAhead, exact ? "" : kZhAbout, u, kZhMetre,
                      kZhHas, w.zh);
      }
    }
    return false;
  }
  if (IsLimitSignKind(rec.Kind)) {
    const int lim = rec.Kind * 10 - 250;
    // Kinds must match exactly, so a warning for one limit is not spoken with a sign showing
    // another.
    const bool sp = speeding && m_gstmarkspeed.point.Kind == rec.Kind;
    if (en) {
      std::snprintf(buf, n, "[n2]%s%d kilometers per hour[n0]",
                    sp ? "speeding, speed limit ahead," : "speed limit ahead,", lim);
    } else {
      std::snprintf(buf, n, "[n2]%s%s%d%s%s[n0]", kZhAhead, kZhLimit, lim, kZhKm,
                    sp ? kZhSpeeding : "");
    }
    return sp;
  }
  // The buffer keeps the zeros QWMakeSentences wrote into it.
  return false;  // other kinds: empty sentence
}

}  // namespace

// One entry point for three settings, told apart by value: 129 and 130 set the language, 65 and 66
// the speeding flag, other non-negative values the client type. Negative values change nothing and
// return 0.
int QWSetClientType(int value) {
  if (value < 0) return 0;
  if (value == 129 || value == 130) {
    g_iQWLangType = value;
  } else if (value == 65 || value == 66) {
    g_iQWSpeedingFlag = value;
  } else {
    g_iQWClientType = value;
  }
  return 1;
}

int QEV_SetClientType(int value) { return QWSetClientType(value); }

int QWMakeSentences(int lon, int lat, double speed, const SafeData* result, int count,
                    char* const* sentences) {
  for (int i = 0; i < kSentenceCount; ++i) {
    if (sentences != nullptr && sentences[i] != nullptr)
      std::memset(sentences[i], 0, kSentenceSize);
  }
  // May return null for a missing buffer; the writers accept that, so the decisions and sound
  // marks do not depend on the caller's buffers.
  auto buffer = [&](int i) -> char* { return sentences != nullptr ? sentences[i] : nullptr; };
  if (result == nullptr) count = 0;

  if (count <= 0) {
    int n = 0;
    if (SpeedingDecision(speed)) {
      SpeedingPhrase(buffer(0));
      n = 1;
    }
    PassedHeadCamera();
    return n;
  }

  // Evaluated even when speeding words are switched off, so the slot 0 flag and the announced mark
  // are still updated.
  const bool decided = SpeedingDecision(speed);
  const bool speeding = decided && g_iQWSpeedingFlag != kSpeedingOff;
  // At most 9 result sentences, which leaves index 9 for the separate speeding phrase.
  int n = count < 9 ? count : 9;
  PassedHeadCamera();
  bool spoke = false;
  for (int i = 0; i < n; ++i) {
    if (WriteSentence(buffer(i), result[i], lon, lat, speeding)) spoke = true;
  }
  if (speeding && !spoke) {
    SpeedingPhrase(buffer(n));
    n += 1;
  }
  // Slot 0 is taken by the flags, so one record fewer than the array size fits.
  const int marks = count < kSoundMarkCount - 1 ? count : kSoundMarkCount - 1;
  for (int i = 0; i < marks; ++i) m_gSoundMark[1 + i] = result[i];
  return n;
}
