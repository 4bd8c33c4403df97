// Listener and source properties of the 3D variants: limited, stored, then
// handed to the platform's hook for that property.
#include "ICMediaPlayer.h"

namespace {

// One in 16.16 fixed point, the scale of the F properties below: a half is 32768, and 90 degrees
// is 90 * 65536 = 5898240.
constexpr int kOne = 0x10000;

int ClampProperty(int value, int low, int high) {
  return value < low ? low : (value > high ? high : value);
}

}  // namespace

// ---- CMediaPlayer3d ----

void CMediaPlayer3d::LimitPropertyValue(GlobalProperty property, int& value) {
  // Other properties pass through unchanged; a distance model of 9 becomes 6.
  if (property == kDistanceModel) value = ClampProperty(value, 0, 6);
}

void CMediaPlayer3d::LimitPropertyValueF(GlobalProperty property, int& value) {
  // The Doppler factor stays between zero and one, while the speed of sound has a lower bound
  // only.
  if (property == kDopplerFactor)
    value = ClampProperty(value, 0, kOne);
  else if (property == kSpeedOfSound && value < 0)
    value = 0;
}

// Unknown properties are refused before anything is stored. The hook takes no argument, so
// m_distanceModel must hold the limited value before the call.
int CMediaPlayer3d::SetProperty(GlobalProperty property, int value) {
  if (property != kDistanceModel) return 0;
  LimitPropertyValue(property, value);
  m_distanceModel = value;
  return SetDistanceModel();
}

int CMediaPlayer3d::SetPropertyF(GlobalProperty property, int value) {
  // Limiting ahead of the property checks is harmless, since a property the limiter does not know
  // keeps its value and ends in the 0 at the bottom.
  LimitPropertyValueF(property, value);
  if (property == kDopplerFactor) {
    m_dopplerFactor = value;
    return SetDopplerFactor();
  }
  if (property == kSpeedOfSound) {
    m_speedOfSound = value;
    return SetSpeedOfSound();
  }
  return 0;
}

int CMediaPlayer3d::SetPropertyFV(GlobalProperty property, int* values, int count) {
  if (values == nullptr) return 0;
  // The count must fit the property exactly: 3 for position and velocity, 6 for orientation. Any
  // other pairing returns 0 with no field changed and no hook called. Vector components are stored
  // without limits.
  if ((property == kListenerPosition || property == kListenerVelocity) && count == 3) {
    int32_t* dst = property == kListenerPosition ? m_listenerPosition : m_listenerVelocity;
    for (int i = 0; i < 3; ++i) dst[i] = values[i];
    return property == kListenerPosition ? SetListenerPosition() : SetListenerVelocity();
  }
  if (property == kListenerOrientation && count == 6) {
    for (int i = 0; i < 6; ++i) m_listenerOrientation[i] = values[i];
    return SetListenerOrientation();
  }
  return 0;
}

int CMediaPlayer3d::GetProperty(GlobalProperty property, int& value) {
  // Cleared first, so a refused property leaves 0 in value rather than the caller's old number.
  value = 0;
  if (property != kDistanceModel) return 0;
  value = m_distanceModel;
  return 1;
}

int CMediaPlayer3d::GetPropertyF(GlobalProperty property, int& value) {
  value = 0;
  if (property == kDopplerFactor)
    value = m_dopplerFactor;
  else if (property == kSpeedOfSound)
    value = m_speedOfSound;
  else
    return 0;
  return 1;
}

// Takes the same property and count pairs as SetPropertyFV. On refusal the caller's array is left
// untouched, unlike the single-value getters, which write 0.
int CMediaPlayer3d::GetPropertyFV(GlobalProperty property, int* values, int count) {
  if (values == nullptr) return 0;
  if ((property == kListenerPosition || property == kListenerVelocity) && count == 3) {
    const int32_t* src = property == kListenerPosition ? m_listenerPosition : m_listenerVelocity;
    for (int i = 0; i < 3; ++i) values[i] = src[i];
    return 1;
  }
  if (property == kListenerOrientation && count == 6) {
    for (int i = 0; i < 6; ++i) values[i] = m_listenerOrientation[i];
    return 1;
  }
  return 0;
}

// ---- CSoundEvent3d ----

void CSoundEvent3d::LimitPropertyValue(SoundProperty property, int& value) {
  // The base limits volume, pitch, pan and the offsets; the 3D event adds the source-relative
  // switch, where any value above 1 becomes 1.
  CSoundEvent::LimitPropertyValue(property, value);
  if (property == ICMediaPlayer::kSourceRelative) value = ClampProperty(value, 0, 1);
}

void CSoundEvent3d::LimitPropertyValueF(SoundProperty property, int& value) {
  switch (property) {
    case ICMediaPlayer::kMinGain:
    case ICMediaPlayer::kMaxGain:
    case ICMediaPlayer::kConeOuterGain:
      value = ClampProperty(value, 0, kOne);
      break;
    case ICMediaPlayer::kConeInnerAngle:
    case ICMediaPlayer::kConeOuterAngle:
      // The largest angle is 360 * 65536 = 23592960, which fits easily in an int.
      value = ClampProperty(value, 0, 360 * kOne);
      break;
    case ICMediaPlayer::kMaxDistance:
    case ICMediaPlayer::kRolloffFactor:
    case ICMediaPlayer::kReferenceDistance:
      // Distances and the rolloff factor have no upper limit here; only negative values are raised
      // to 0.
      if (value < 0) value = 0;
      break;
    default:
      break;
  }
}

int CSoundEvent3d::SetProperty(SoundProperty property, int value) {
  int result = CSoundEvent::SetProperty(property, value);
  // A 0 from the base means either an unknown property or a failed hook. The next check tells them
  // apart: a failed volume change, for instance, still returns 0 there.
  if (result != 0) return result;
  if (property != ICMediaPlayer::kSourceRelative) return 0;
  // The base received its own copy of value, so limiting done there does not reach this one.
  LimitPropertyValue(property, value);
  m_sourceRelative = value;
  return SetSourceRelative();
}

int CSoundEvent3d::SetPropertyF(SoundProperty property, int value) {
  // This range check guards the index into m_fixed. The properties from kMinGain to
  // kConeOuterAngle must stay consecutive, with a slot for each: kMinGain uses slot 0.
  if (property < ICMediaPlayer::kMinGain || property > ICMediaPlayer::kConeOuterAngle) return 0;
  LimitPropertyValueF(property, value);
  m_fixed[property - ICMediaPlayer::kMinGain] = value;
  switch (property) {
    case ICMediaPlayer::kMinGain:
      return SetMinGain();
    case ICMediaPlayer::kMaxGain:
      return SetMaxGain();
    case ICMediaPlayer::kMaxDistance:
      return SetMaxDistance();
    case ICMediaPlayer::kRolloffFactor:
      return SetRolloffFactor();
    case ICMediaPlayer::kReferenceDistance:
      return SetReferenceDistance();
    case ICMediaPlayer::kConeOuterGain:
      return SetConeOuterGain();
    case ICMediaPlayer::kConeInnerAngle:
      return SetConeInnerAngle();
    // Within the checked range this is kConeOuterAngle. A property added inside the range needs
    // its own case, or it would call this hook.
    default:
      return SetConeOuterAngle();
  }
}

// The switch picks the destination and returns for any other property, so after the copy only
// three remain, and the last return can assume the direction. The copy comes first because the
// hooks take no arguments.
int CSoundEvent3d::SetPropertyFV(SoundProperty property, int* values, int count) {
  if (values == nullptr || count != 3) return 0;
  int32_t* dst;
  switch (property) {
    case ICMediaPlayer::kSourcePosition:
      dst = m_position;
      break;
    case ICMediaPlayer::kSourceVelocity:
      dst = m_velocity;
      break;
    case ICMediaPlayer::kSourceDirection:
      dst = m_direction;
      break;
    default:
      return 0;
  }
  for (int i = 0; i < 3; ++i) dst[i] = values[i];
  if (property == ICMediaPlayer::kSourcePosition) return SetSourcePosition();
  if (property == ICMediaPlayer::kSourceVelocity) return SetSourceVelocity();
  return SetSourceDirection();
}

int CSoundEvent3d::GetProperty(SoundProperty property, int& value) {
  // The base sets value to 0 and returns 0 for properties it does not know, so kSourceRelative
  // falls through to the field below.
  int result = CSoundEvent::GetProperty(property, value);
  if (result != 0) return result;
  if (property != ICMediaPlayer::kSourceRelative) return 0;
  value = m_sourceRelative;
  return 1;
}

int CSoundEvent3d::GetPropertyF(SoundProperty property, int& value) {
  value = 0;
  if (property < ICMediaPlayer::kMinGain || property > ICMediaPlayer::kConeOuterAngle) return 0;
  // Reads the slot SetPropertyF wrote, using the same range check and index, so the result is the
  // limited value and not necessarily the one the caller passed in.
  value = m_fixed[property - ICMediaPlayer::kMinGain];
  return 1;
}

int CSoundEvent3d::GetPropertyFV(SoundProperty property, int* values, int count) {
  // The array must have room for three values. A null array, another count or another property
  // returns 0 without writing to it.
  if (values == nullptr || count != 3) return 0;
  const int32_t* src;
  switch (property) {
    case ICMediaPlayer::kSourcePosition:
      src = m_position;
      break;
    case ICMediaPlayer::kSourceVelocity:
      src = m_velocity;
      break;
    case ICMediaPlayer::kSourceDirection:
      src = m_direction;
      break;
    default:
      return 0;
  }
  for (int i = 0; i < 3; ++i) values[i] = src[i];
  return 1;
}
