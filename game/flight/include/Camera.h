// The chase camera: an orbit dragged while the glider waits on a pad, the
// tap that swings behind the glider and launches it, the customisation view,
// the launch follow, the chase with its lag, the stall view and the frozen
// landing view. It drives three rig nodes (A translation and yaw, B roll,
// C pitch) and the kit camera's perspective.
#ifndef VAYLO_CAMERA_H
#define VAYLO_CAMERA_H

#include <stdint.h>

#include "FlightNames.h"
#include "swvVector3D.h"

namespace m3g {
class INode;
class ICamera;
class IWorld;
class ITransform;
}  // namespace m3g

class Camera {
 public:
  // The camera waits this long (ms) in each stall blend.
  static constexpr int kStallBlendMs = 2500;
  static constexpr float kRestElevation = 0.65f;
  // The camera never trails its target by more than this (units).
  static constexpr float kMaxLag = 0.5f;

  Camera(m3g::IWorld* world, m3g::INode* rigA, m3g::INode* rigB, m3g::INode* rigC,
         m3g::ICamera* camera);
  ~Camera();
  Camera(const Camera&) = delete;
  Camera& operator=(const Camera&) = delete;

  // One frame. The camera turns its offsets by the heading plus its orbit yaw and takes its pitch
  // from its own placement, so it reads neither the glider's cosine and sine of the heading nor
  // its pitch sine; the glider passes them all the same.
  void update(int ms, swvVector3D position, float heading, float cosHeading, float sinHeading,
              float pitchSine, float turn, float pitchInput, float followSpeed);
  void setCloseUp(swvVector3D position, bool onPad, float* heading, float* pitch);
  void launch(m3g::INode* target);
  void land();
  void setStall(bool stalled);
  bool enterCustomization();
  bool exitCustomization();
  void resetUserInteraction();
  void onPointerPressed(int x, int y);
  void onPointerDragged(int x, int y);
  void onPointerReleased(int x, int y);
  flight::CameraState getState() const { return m_state; }
  swvVector3D getCameraPosition() const { return m_position; }
  void getRotationAngles(float* yaw, float* pitch) const;
  void setCraftScreenCoordinates(int x, int y);
  // The screen the touches arrive on (the controller's size).
  void setScreenSize(int width, int height);

  // Read-outs for the harness and the tests.
  float orbitYaw() const { return m_orbitYaw; }
  float orbitElevation() const { return m_orbitElevation; }
  int transitionTime() const { return m_time; }
  flight::CameraState nextState() const { return m_next; }
  bool tapArmed() const { return m_tap != 0; }

  // World position of a node's origin through its transform to the world; false when unavailable.
  static bool WorldPosition(m3g::INode* node, m3g::IWorld* world, m3g::ITransform* scratch,
                            float out[3]);

 private:
  // This frame's placement relative to the glider: side, back and height offsets, whether the
  // camera snaps to its target, whether the orbit yaw turns the offsets and whether the glider's
  // turn rolls it.
  struct Offsets {
    float a = 0, b = -0.75f, c = -1;
    bool snap = true, orbit = false, ignoreTurn = true;
  };
  // The frame step of each kind of state; each may move on to the next state.
  void OrbitDrag(int ms, Offsets& o);       // on the pad and in customisation: yaw by dragging
  void SwingCustomize(int ms, Offsets& o);  // into and out of the customisation view
  void Chase(int ms, Offsets& o);           // chase and stall views with their blends
  void SwingBehind(int ms, Offsets& o);     // back behind the glider after a tap
  void FollowLaunch(int ms, float at[3], Offsets& o);
  void BlendIntoChase(int ms, Offsets& o);
  // The swing back from the customisation view already takes the pad's
  // gestures, so a tap on the glider is not lost while it ends.
  flight::CameraState TouchAs() const {
    return m_state == flight::kCameraLeavingCustomize ? flight::kCameraOrbit : m_state;
  }
  bool TouchState() const {
    return TouchAs() == flight::kCameraOrbit || m_state == flight::kCameraCustomize;
  }
  void Place(int ms, const float at[3], float heading, float turn, float pitchInput, float a,
             float b, float c, bool snap, float followSpeed);
  void SetProjection(float fov, float aspect, float nearZ);
  void ClearTouch();

  m3g::IWorld* m_world;
  m3g::INode* m_rig[3];
  m3g::ICamera* m_camera;
  m3g::INode* m_launchTarget = nullptr;
  m3g::INode* m_launchPoint = nullptr;  // one reference
  swvVector3D m_position{0, 0, 0};
  float m_yaw[4] = {0, 0, 0, 1}, m_roll[4] = {0, 0, 0, 1}, m_pitch[4] = {0, 0, 0, 1};
  flight::CameraState m_state = flight::kCameraOrbit, m_next = flight::kCameraNone;
  int m_time = 0;
  m3g::ITransform* m_transform = nullptr;
  int m_lastX = -1, m_lastY = -1, m_pressX = -1, m_pressY = -1, m_dragX = 0, m_dragY = 0;
  uint8_t m_tap = 0;
  flight::CameraState m_pressState = flight::kCameraNone;  // the state the touch began in
  float m_yawVelocity = 0, m_elevationVelocity = 0;
  float m_orbitYaw = 0, m_orbitElevation = kRestElevation;
  float m_pressYaw = 0, m_pressElevation = kRestElevation;
  float m_yawRate = 0, m_elevationRate = 0, m_yawTarget = 0;
  int m_craftX = -1, m_craftY = -1;
  float m_projection[4] = {60, 1.5f, 0.1f, 1000};
  float m_savedYaw = 0, m_savedElevation = kRestElevation;
  int m_screenHeight = 320, m_screenWidth = 480, m_dragTolerance = 48;
  float m_cameraPitch = 90;
};

#endif  // VAYLO_CAMERA_H
