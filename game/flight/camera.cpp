// Chase camera: orbit, tap-to-launch, customisation view, launch follow,
// chase with a bounded lag, stall blends and the frozen landing view.
#include "Camera.h"

#include <math.h>

#include "CSwerve.h"
#include "FlightUtil.h"
#include "m3g/kit.h"

using namespace flight;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kRadians = kPi / 180.0f;
constexpr int kCustomizeMs = 1000;
constexpr int kLaunchFollowMs = 2666;
constexpr int kChaseBlendMs = 3000;
constexpr int kLaunchPointId = 0x05b13b8f;
constexpr int kTransformType = 26;

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Keeps the fractional part, so 1.5 becomes 0.5 and -0.25 becomes 0.75. A tiny negative v can
// round up to exactly 1 in the subtraction; the last line folds that to 0, which keeps the result
// below 1.
float Wrap01(float v) {
  v -= floorf(v);
  return v >= 1 ? 0 : v;
}

}  // namespace

// The world, the rig nodes and the camera are borrowed and must outlive the calls that use them.
// The projection read here is the pad's view: SwingCustomize blends away from it and back, so it
// must not be overwritten during a swing.
Camera::Camera(m3g::IWorld* world, m3g::INode* rigA, m3g::INode* rigB, m3g::INode* rigC,
               m3g::ICamera* camera)
    : m_world(world), m_rig{rigA, rigB, rigC}, m_camera(camera) {
  if (camera != nullptr) {
    float params[4] = {0, 0, 0, 0};
    int32_t type = 0;
    if (camera->getProjectionParams(4, params, &type) >= 0 && params[0] > 0)
      for (int i = 0; i < 4; ++i) m_projection[i] = params[i];
  }
  // A rig node without an authored orientation turns about the conventional
  // axis: yaw about z (up), roll about y (ahead), pitch about x.
  auto axis = [](m3g::INode* node, float out[4], float x, float y, float z) {
    out[0] = 0;
    out[1] = x;
    out[2] = y;
    out[3] = z;
    if (node == nullptr) return;
    float o[4];
    node->getOrientation(o);
    // An angle of 0 or an axis of zero length counts as no authored orientation, and the
    // conventional axis set above stays.
    if (o[0] != 0 && (o[1] != 0 || o[2] != 0 || o[3] != 0))
      for (int i = 0; i < 4; ++i) out[i] = o[i];
  };
  axis(rigA, m_yaw, 0, 0, 1);
  axis(rigB, m_roll, 0, 1, 0);
  axis(rigC, m_pitch, 1, 0, 0);
  // Starting from the rig's own place gives the lagged follow in Place a sensible point to move
  // from.
  if (rigA != nullptr) {
    float t[3];
    rigA->getTranslation(t);
    m_position = {t[0], t[1], t[2]};
  }
  CSwerve* swerve = CSwerve::GetInstance();
  if (swerve != nullptr && swerve->m_system != nullptr) {
    void* out = nullptr;
    // Without this scratch transform WorldPosition returns false and FollowLaunch keeps aiming at
    // the glider's position.
    if (swerve->m_system->createObject(kTransformType, &out) == 0)
      m_transform = static_cast<m3g::ITransform*>(out);
  }
}

Camera::~Camera() {
  if (m_launchPoint != nullptr) m_launchPoint->Release();
  if (m_transform != nullptr) m_transform->Release();
}

// A size of 0 or less keeps the previous one. The tolerance is a tenth of the width and
// onPointerDragged compares with half of it, so on a 480 pixel screen a tap survives 24 pixels of
// movement.
void Camera::setScreenSize(int width, int height) {
  if (width <= 0 || height <= 0) return;
  m_screenWidth = width;
  m_screenHeight = height;
  m_dragTolerance = static_cast<int>(width * 0.1f);
}

// Sends the node's origin through its transform to the world. scratch is overwritten, and out is
// left untouched when the result is false, so callers can keep or fill in another position.
bool Camera::WorldPosition(m3g::INode* node, m3g::IWorld* world, m3g::ITransform* scratch,
                           float out[3]) {
  if (node == nullptr || world == nullptr || scratch == nullptr) return false;
  int32_t ok = 0;
  node->getTransformTo(world, scratch, &ok);
  if (!ok) return false;
  float v[4] = {0, 0, 0, 1};
  scratch->transformPoints(1, v);
  const float w = v[3] != 0 ? v[3] : 1;
  for (int i = 0; i < 3; ++i) out[i] = v[i] / w;
  return true;
}

void Camera::SetProjection(float fov, float aspect, float nearZ) {
  if (m_camera != nullptr) m_camera->setPerspective(fov, aspect, nearZ, m_projection[3]);
}

// A press coordinate of -1 means that no finger is down: OrbitDrag tests m_pressX >= 0 before it
// follows a drag.
void Camera::ClearTouch() {
  m_tap = 0;
  m_pressX = m_pressY = -1;
  m_lastX = m_lastY = -1;
  m_dragX = m_dragY = 0;
  m_pressState = kCameraNone;
}

// The state's handler fills in the offsets for this frame and may already switch m_state for the
// next one; Place then turns the offsets into node transforms. What a handler leaves alone keeps
// its default from Offsets.
void Camera::update(int ms, swvVector3D position, float heading, float /*cosHeading*/,
                    float /*sinHeading*/, float /*pitchSine*/, float turn, float pitchInput,
                    float followSpeed) {
  float at[3] = {position.x, position.y, position.z};
  Offsets o;
  switch (m_state) {
    case kCameraOrbit:
    case kCameraCustomize:
      OrbitDrag(ms, o);
      break;
    case kCameraEnteringCustomize:
    case kCameraLeavingCustomize:
      SwingCustomize(ms, o);
      break;
    case kCameraTapped:
    case kCameraChase:
    case kCameraStallView:
      Chase(ms, o);
      break;
    case kCameraSwingingBack:
      SwingBehind(ms, o);
      break;
    case kCameraReadyToLaunch:
      o.snap = false;
      break;
    case kCameraFollowingLaunch:
      // FollowLaunch may replace at, so Place then aims at the launch point instead of the glider.
      FollowLaunch(ms, at, o);
      break;
    case kCameraBlendingToChase:
      BlendIntoChase(ms, o);
      break;
    default:
      return;  // landing: the nodes keep their last placement
  }
  if (o.ignoreTurn) turn = 0;
  float used = heading;
  if (o.orbit) used += m_orbitYaw * 360;
  Place(ms, at, used, turn, pitchInput, o.a, o.b, o.c, o.snap, followSpeed);
}

// Yaw is a fraction of a full turn and 900 pixels make one turn. On the pad a finger moved 90
// pixels to the right gives m_dragX = -90 and adds 0.1, which is 36 degrees; in the customisation
// view the same drag subtracts 0.1.
void Camera::OrbitDrag(int ms, Offsets& o) {
  o.orbit = true;
  // A press begun in another state is not followed, since its starting yaw and elevation belong to
  // that state.
  const bool pressed = m_pressX >= 0 && m_pressState == m_state;
  const bool pad = m_state == kCameraOrbit;
  if (pressed) {
    const float target = (pad ? m_dragX / -900.0f : m_dragX / 900.0f) + m_pressYaw;
    float v = target - m_orbitYaw;
    // The target is not wrapped but m_orbitYaw is, so the difference can be a whole turn off. A
    // target of 1.03 against a yaw of 0.01 gives 1.02, folded to 0.02.
    if (v >= 1) v -= 1;
    if (v <= -0.5f) v += 1;
    // The limit applies to the velocity kept for coasting after release; the yaw itself jumps
    // straight to the finger's target.
    m_yawVelocity = Clamp(v, -0.025f, 0.025f);
    m_orbitYaw = Wrap01(target);
    if (pad) {
      const float e = Clamp(m_dragY / 900.0f + m_pressElevation, 0, 1);
      m_elevationVelocity = Clamp(e - m_orbitElevation, -0.025f, 0.025f);
      m_orbitElevation = e;
    }
  } else {
    // The velocity falls linearly and stops at 0 without changing sign. From the limit of 0.025 it
    // takes 625 ms to die out.
    const float decay = ms * 0.00004f;
    auto toward0 = [decay](float v) {
      return v > 0 ? (v > decay ? v - decay : 0) : (v < -decay ? v + decay : 0);
    };
    m_yawVelocity = toward0(m_yawVelocity);
    m_orbitYaw = Wrap01(m_orbitYaw + m_yawVelocity);
    if (pad) {
      m_elevationVelocity = toward0(m_elevationVelocity);
      m_orbitElevation = Clamp(m_orbitElevation + m_elevationVelocity, 0, 1);
    }
  }
  if (!pad) {
    // These values equal the end of SwingCustomize at u = 1, so the change of state causes no
    // jump.
    m_orbitElevation = 0.6f;
    o.a = -0.45f;
    o.b = -0.9f;
    o.c = -1.4f;
  }
}

// The pad projection and the customisation projection are mixed by u while yaw and elevation run
// from the saved values by t. When leaving, t = 0.25 gives u = 0.75.
void Camera::SwingCustomize(int ms, Offsets& o) {
  o.orbit = true;
  const bool entering = m_state == kCameraEnteringCustomize;
  m_time += ms;
  const float t = m_time >= kCustomizeMs ? 1.0f : m_time / static_cast<float>(kCustomizeMs);
  const float u = entering ? t : 1 - t;  // 0 = pad view, 1 = customisation view
  if (entering) {
    m_orbitYaw = m_savedYaw + (0.565f - m_savedYaw) * t;
    m_orbitElevation = m_savedElevation + (0.6f - m_savedElevation) * t;
  } else {
    m_orbitYaw = m_savedYaw + (0 - m_savedYaw) * t;
    m_orbitElevation = m_savedElevation + (kRestElevation - m_savedElevation) * t;
  }
  SetProjection(m_projection[0] + (40 - m_projection[0]) * u,
                m_projection[1] + (1.7f - m_projection[1]) * u,
                m_projection[2] + (0.2f - m_projection[2]) * u);
  o.a = -0.45f * u;
  o.b = -0.75f - 0.15f * u;
  o.c = -1 - 0.4f * u;
  if (m_time < kCustomizeMs) return;
  m_time = 0;
  if (entering) {
    // The exact end values replace the rounded blend results. Dropping the touch keeps a press
    // made during the swing from turning the new view.
    m_orbitYaw = 0.565f;
    m_orbitElevation = 0.6f;
    ClearTouch();
    m_state = kCameraCustomize;
  } else {
    m_orbitYaw = 0;
    m_orbitElevation = kRestElevation;
    m_state = kCameraOrbit;
  }
}

// With no m_next the view is settled: 1.25 behind for chase, or 1 behind and 1 above for the stall
// view. Otherwise the offsets are blended over kStallBlendMs; half-way they are 1.125 behind and
// 0.5 above.
void Camera::Chase(int ms, Offsets& o) {
  o.snap = false;
  o.ignoreTurn = false;
  const bool fromChase = m_state != kCameraStallView;
  if (m_next == kCameraNone) {
    o.b = fromChase ? -1.25f : -1;
    o.c = fromChase ? 0 : 1;
    return;
  }
  m_time += ms;
  const float t = m_time / static_cast<float>(kStallBlendMs);
  if (t > 1) {
    m_state = m_next;
    m_next = kCameraNone;
    m_time = 0;
    o.b = m_state == kCameraStallView ? -1 : -1.25f;
    o.c = m_state == kCameraStallView ? 1 : 0;
  } else if (fromChase) {
    o.b = -1.25f * (1 - t) - t;
    o.c = t;
  } else {
    o.b = -1.25f * t - (1 - t);
    o.c = 1 - t;
  }
}

void Camera::SwingBehind(int ms, Offsets& o) {
  o.orbit = true;
  m_orbitYaw += ms * m_yawRate;
  m_orbitElevation += ms * m_elevationRate;
  // Passing either end of the 0..1 range, or having no yaw to cover, pins the yaw to its target.
  // The elevation is pinned the same way, which is why the exact comparisons at the end can
  // succeed.
  if (m_yawRate == 0 || m_orbitYaw > 1 || m_orbitYaw < 0) m_orbitYaw = m_yawTarget;
  if (m_orbitYaw >= 1) m_orbitYaw = 0;  // a full turn is behind the glider again
  if (m_elevationRate == 0 || (m_elevationRate > 0 && m_orbitElevation > kRestElevation) ||
      (m_elevationRate < 0 && m_orbitElevation < kRestElevation))
    m_orbitElevation = kRestElevation;
  if (m_orbitYaw == 0 && m_orbitElevation == kRestElevation) m_state = kCameraReadyToLaunch;
}

// The offsets end at -0.5 and -0.1, where BlendIntoChase starts. On the last frame t is held at 1
// while the state already moves on.
void Camera::FollowLaunch(int ms, float at[3], Offsets& o) {
  m_time += ms;
  float t;
  if (m_time < kLaunchFollowMs + 1) {
    t = m_time / static_cast<float>(kLaunchFollowMs);
    if (t > 1) t = 1;
  } else {
    m_time = 0;
    m_state = kCameraBlendingToChase;
    t = 1;
  }
  float p[3];
  // If the launch point is missing or has no path to the world, at still holds the glider's
  // position.
  if (WorldPosition(m_launchPoint, m_world, m_transform, p))
    for (int i = 0; i < 3; ++i) at[i] = p[i];
  o.b = -0.75f * (1 - t) - 0.5f * t;
  o.c = -(1 - t) - 0.1f * t;
}

// Ends on the offsets Chase uses, -1.25 and 0. The final elevation of 0.5 makes the elevation term
// in Place 0, so chase can leave that term out without a jump in pitch.
void Camera::BlendIntoChase(int ms, Offsets& o) {
  o.ignoreTurn = false;
  m_time += ms;
  float t;
  if (m_time < kChaseBlendMs + 1) {
    t = m_time / static_cast<float>(kChaseBlendMs);
    if (t > 1) t = 1;
    m_orbitElevation = kRestElevation * (1 - t) + 0.5f * t;
  } else {
    m_orbitElevation = 0.5f;
    m_time = 0;
    m_state = kCameraChase;
    t = 1;
  }
  o.b = -0.5f * (1 - t) - 1.25f * t;
  o.c = -0.1f * (1 - t);
}

void Camera::Place(int ms, const float at[3], float heading, float turn, float pitchInput, float a,
                   float b, float c, bool snap, float followSpeed) {
  const float ch = cosf(heading * kRadians), sh = sinf(heading * kRadians);
  const float target[3] = {at[0] + a * ch - b * sh, at[1] + a * sh + b * ch,
                           at[2] + c + 0.5f * pitchInput};
  float* pos = &m_position.x;
  if (snap) {
    for (int i = 0; i < 3; ++i) pos[i] = target[i];
  } else {
    const float d[3] = {target[0] - pos[0], target[1] - pos[1], target[2] - pos[2]};
    const float distance = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const float step = ms * followSpeed;
    // The camera moves one step towards its target without passing it, and further when more than
    // kMaxLag would remain. The distance test below avoids dividing by 0 when it is already there.
    float move = step;
    if (distance - step < 0)
      move = distance;
    else if (distance - step > kMaxLag)
      move = distance - kMaxLag;
    if (distance > 0)
      for (int i = 0; i < 3; ++i) pos[i] += d[i] / distance * move;
  }
  float yaw = heading + 20 * turn;
  FlightUtil::normalizeAngle(&yaw);
  const float dx = pos[0] - at[0], dy = pos[1] - at[1];
  const float horizontal = sqrtf(dx * dx + dy * dy);
  // A pitch of 90 is level. A camera 1 behind and 1 below the point gets 45 and looks up; straight
  // above or below it, 90 is used instead of a division by 0.
  float pitch = horizontal > 0 ? atanf((pos[2] - at[2]) / horizontal) / kRadians + 90 : 90;
  pitch += 10 * pitchInput;
  if (snap) {
    // An elevation of 0.5 adds nothing, while 0 and 1 add -90 and 90. The limits are applied after
    // normalising so that they compare like angles.
    pitch += m_orbitElevation * 180 - 90;
    FlightUtil::normalizeAngle(&pitch);
    pitch = Clamp(pitch, 40, 125);
  } else {
    FlightUtil::normalizeAngle(&pitch);
  }
  m_yaw[0] = yaw;
  m_roll[0] = 90 - 25 * turn;
  m_pitch[0] = pitch;
  if (m_rig[0] != nullptr) {
    m_rig[0]->setTranslation(pos[0], pos[1], pos[2]);
    m_rig[0]->setOrientation(m_yaw[0], m_yaw[1], m_yaw[2], m_yaw[3]);
  }
  if (m_rig[1] != nullptr) m_rig[1]->setOrientation(m_roll[0], m_roll[1], m_roll[2], m_roll[3]);
  if (m_rig[2] != nullptr) m_rig[2]->setOrientation(m_pitch[0], m_pitch[1], m_pitch[2], m_pitch[3]);
}

// On the pad, one update places the nodes at once when heading and pitch are given, and then touch
// and orbit are reset. Clearing m_next drops a stall blend still under way.
void Camera::setCloseUp(swvVector3D position, bool onPad, float* heading, float* pitch) {
  m_position = position;
  if (!onPad) {
    m_state = kCameraChase;
  } else {
    m_state = kCameraOrbit;
    if (heading != nullptr && pitch != nullptr) {
      const float h = *heading * kRadians;
      update(1000, position, *heading, cosf(h), sinf(h), sinf((*pitch - 90) * kRadians), 0, 1.0f,
             1.0f);
    }
    ClearTouch();
    m_yawVelocity = m_elevationVelocity = 0;
    m_orbitYaw = 0;
    m_orbitElevation = kRestElevation;
  }
  m_next = kCameraNone;
}

// The reference to the previous launch point is given back before a new one is looked up. A null
// target, or one without the point, leaves it null.
void Camera::launch(m3g::INode* target) {
  m_launchTarget = target;
  if (m_launchPoint != nullptr) m_launchPoint->Release();
  m_launchPoint = nullptr;
  if (target != nullptr) {
    m3g::IObject3D* found = target->find(kLaunchPointId);
    if (found != nullptr)
      m_launchPoint = static_cast<m3g::INode*>(static_cast<m3g::IGroup*>(found));
  }
  m_time = 0;
  m_state = kCameraFollowingLaunch;
}

void Camera::land() { m_state = kCameraLanding; }

// Calls in other states are ignored, so a stall cannot interrupt a launch or the landing view. A
// blend reversed at t = 0.3 goes on at 0.7 from the other side, which gives the same offsets.
void Camera::setStall(bool stalled) {
  const flight::CameraState from = stalled ? kCameraChase : kCameraStallView;
  const flight::CameraState to = stalled ? kCameraStallView : kCameraChase;
  if (m_state == from && m_next == kCameraNone) {
    m_time = 0;
    m_next = to;
  } else if (m_state == to && m_next == from) {
    // Reverse the blend from where it stands.
    m_time = kStallBlendMs - m_time;
    m_state = from;
    m_next = to;
  }
}

// Refused outside the orbit state, since the swing blends from the orbit's yaw and elevation saved
// here.
bool Camera::enterCustomization() {
  if (m_state != kCameraOrbit) return false;
  m_state = kCameraEnteringCustomize;
  m_time = 0;
  m_savedYaw = m_orbitYaw;
  m_savedElevation = m_orbitElevation;
  return true;
}

bool Camera::exitCustomization() {
  if (m_state != kCameraCustomize) return false;
  m_state = kCameraLeavingCustomize;
  m_time = 0;
  m_savedYaw = m_orbitYaw;
  m_savedElevation = m_orbitElevation;
  return true;
}

// Yaw takes the shorter way round, to 0 or to 1. Yaw and elevation share one duration: a yaw of
// 0.75 is 0.25 from 1 and takes 1000 ms when the elevation needs no longer. With nothing to cover
// both rates are 0.
void Camera::resetUserInteraction() {
  m_state = kCameraSwingingBack;
  m_yawTarget = m_orbitYaw <= 0.5f ? 0 : 1;
  const float yawDistance = m_yawTarget - m_orbitYaw;
  const float elevationDistance = kRestElevation - m_orbitElevation;
  const float duration =
      fmaxf(2 * fabsf(yawDistance), fabsf(elevationDistance) / kRestElevation) * 2000;
  if (duration > 0) {
    m_yawRate = yawDistance / duration;
    m_elevationRate = elevationDistance / duration;
  } else {
    m_yawRate = m_elevationRate = 0;
  }
}

// The press remembers the yaw and elevation it began with, because drags are measured from the
// press and not from the last event. It starts as a tap on the pad when it lands within half a
// screen of the glider's known position.
void Camera::onPointerPressed(int x, int y) {
  if (!TouchState()) return;
  m_pressState = TouchAs();
  m_pressX = m_lastX = x;
  m_pressY = m_lastY = y;
  m_dragX = m_dragY = 0;
  m_pressYaw = m_orbitYaw;
  m_pressElevation = m_orbitElevation;
  m_tap = 0;
  if (m_pressState == kCameraOrbit && m_craftX > 0 && m_craftY > 0 &&
      FlightUtil::abs(x - m_craftX) < m_screenWidth / 2 &&
      FlightUtil::abs(y - m_craftY) < m_screenHeight / 2)
    m_tap = 1;
}

void Camera::onPointerDragged(int x, int y) {
  if (!TouchState() || m_pressState != TouchAs()) return;
  m_dragX = m_pressX >= 0 ? m_pressX - x : 0;
  m_dragY = m_pressY >= 0 ? m_pressY - y : 0;
  m_lastX = x;
  m_lastY = y;
  const int half = m_dragTolerance / 2;
  if (FlightUtil::abs(m_dragX) > half || FlightUtil::abs(m_dragY) > half) m_tap = 0;
}

// A tap leaves the camera in kCameraTapped; Craft::onPointerReleased looks for that state right
// after this call and starts the swing back.
void Camera::onPointerReleased(int x, int y) {
  if (!TouchState() || m_pressState != TouchAs()) return;
  if (m_tap && FlightUtil::abs(x - m_craftX) < m_screenWidth / 2 &&
      FlightUtil::abs(y - m_craftY) < m_screenHeight / 2) {
    // A tap during the swing back ends it where it stands, in the pad's projection.
    if (m_state == kCameraLeavingCustomize) {
      SetProjection(m_projection[0], m_projection[1], m_projection[2]);
      m_time = 0;
    }
    m_state = kCameraTapped;
    m_next = kCameraNone;
  }
  ClearTouch();
}

void Camera::getRotationAngles(float* yaw, float* pitch) const {
  if (yaw != nullptr) *yaw = m_yaw[0];
  if (pitch != nullptr) *pitch = m_pitch[0];
}

// Coordinates of 0 or less keep onPointerPressed from starting a tap.
void Camera::setCraftScreenCoordinates(int x, int y) {
  m_craftX = x;
  m_craftY = y;
}
