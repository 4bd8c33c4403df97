// The glider's 2D overlay: the counter at the glider, the guidance arrows
// towards the target, the checkpoint flash, the speed trip's labels and the
// running timed challenge's label; the
// guidance angles behind the arrows and the screen projection of world nodes.
#include "Craft.h"

#include <math.h>
#include <stdio.h>
#include <wchar.h>

#include "FlightUtil.h"
#include "JNILink.h"
#include "TimedChallenge.h"
#include "UI.h"
#include "m3g/kit.h"
#include "np_mem.h"

namespace {

// Overlay images and texts.
constexpr int kArrowLeft = 0x2fe, kArrowRight = 0x4bc, kArrowUp = 0x1fa, kArrowDown = 0x1e6;
constexpr int kFlashImage = 0x37c;
constexpr int kCheckpointText = 0x21ff03cd, kChallengeText = 0x21ff04eb;
// An arrow shows beyond this angle; the vertical ones only while the target is
// within the horizontal window.
constexpr float kArrowAngle = 30, kVerticalWindow = 60;
constexpr int kArrowOffset = 115;
// The counter text sits this far right of and above the glider.
constexpr int kCounterTextDx = 67, kCounterTextDy = -63;
constexpr int kCounterFont = 4, kSpeedFont = 3, kLabelFont = 5;
constexpr int kAnchorCentre = UI::kHCenter | UI::kVCenter;
constexpr int kAnchorBottomLeft = UI::kLeft | UI::kBottom;
constexpr int kAnchorTopCentre = UI::kHCenter | UI::kTop;
constexpr int kAnchorBottomRight = UI::kRight | UI::kBottom;
// Units per millisecond to km/h (one unit is 8 m).
constexpr float kKmh = 28800;

}  // namespace

bool Craft::ScreenPosition(m3g::INode* node, int* x, int* y) {
  if (m_projection == nullptr && m_system != nullptr) {
    void* out = nullptr;
    if (m_system->createObject(26, &out) == 0) m_projection = static_cast<m3g::ITransform*>(out);
  }
  return FlightUtil::projectToScreen(m_world, node, m_projection, m_transform, m_screenWidth,
                                     m_screenHeight, true, x, y);
}

void Craft::Guidance(const float d[3]) {
  const bool flying = Flying();
  // Any horizontal movement gives a direction to measure from.
  if (!flying || !m_hasTarget || (d[0] == 0 && d[1] == 0)) return;
  const float tx = m_target[0] - m_position[0], ty = m_target[1] - m_position[1];
  m_guideAngles[0] = FlightUtil::angle2D(tx, ty, d[0], d[1]);
  float yaw = 0, pitch = 90;
  m_camera->getRotationAngles(&yaw, &pitch);
  m_guideAngles[1] = FlightUtil::angle2D(sqrtf(tx * tx + ty * ty), m_target[2] - m_position[2],
                                         sqrtf(d[0] * d[0] + d[1] * d[1]), 0) +
                     pitch - 90;
}

void Craft::render() {
  UI* ui = m_host != nullptr ? m_host->craftUI() : nullptr;
  if (ui == nullptr) return;
  ScreenFromController();
  const int cx = m_screenWidth / 2, cy = m_screenHeight / 2;
  // Offsets of the 480 x 320 layout, scaled with the screen as the images are.
  const float sx = __zemrajni_scale2D_factor_x > 0 ? __zemrajni_scale2D_factor_x : 1;
  const float sy = __zemrajni_scale2D_factor_y > 0 ? __zemrajni_scale2D_factor_y : 1;
  const int arrowX = static_cast<int>(kArrowOffset * sx),
            arrowY = static_cast<int>(kArrowOffset * sy);
  if (m_counterTime > 0) {
    int x, y;
    if (ScreenPosition(m_body, &x, &y)) {
      ui->paintImage(m_counterImage, x, y, kAnchorBottomLeft);
      ui->paintText(m_counterText, kCounterFont, x + static_cast<int>(kCounterTextDx * sx),
                    y + static_cast<int>(kCounterTextDy * sy), -1, kAnchorTopCentre, true);
    }
  }
  if (m_hasTarget) {
    const float h = m_guideAngles[0], v = m_guideAngles[1];
    if (h > kArrowAngle)
      ui->paintImage(kArrowLeft, cx - arrowX, cy, kAnchorCentre);
    else if (h < -kArrowAngle)
      ui->paintImage(kArrowRight, cx + arrowX, cy, kAnchorCentre);
    if (h > -kVerticalWindow && h < kVerticalWindow) {
      if (v > kArrowAngle)
        ui->paintImage(kArrowUp, cx, cy - arrowY, kAnchorCentre);
      else if (v < -kArrowAngle)
        ui->paintImage(kArrowDown, cx, cy + arrowY, kAnchorCentre);
    }
  }
  if (m_flash > 0) ui->paintImage(kFlashImage, cx, cy, kAnchorCentre);
  // The challenge's label once its indicator has moved.
  const bool challenge = m_level >= 0 && m_challenges[m_level] != nullptr && slotAdvanced(41);
  int x, y;
  if (m_trip > 0 && m_speedTripMode) {
    if (ScreenPosition(m_labels[0], &x, &y)) {
      const float kmh = fminf(fmaxf(m_speed * kKmh, 0), 1.0e6f);
      wchar_t speed[16];
      swprintf(speed, 16, L"%d", static_cast<int>(kmh));
      ui->paintText(speed, kSpeedFont, x, y, -1, kAnchorBottomRight, true);
    }
    if (ScreenPosition(m_labels[1], &x, &y)) {
      wchar_t* text = ui->getText(kCheckpointText);
      wchar_t label[96];
      // A text too long for the label leaves the count alone.
      if (swprintf(label, 96, L"%ls%d", text != nullptr ? text : L"", m_passed) < 0)
        swprintf(label, 96, L"%d", m_passed);
      np_free(text);
      ui->paintText(label, kLabelFont, x, y, -1, kAnchorBottomRight, true);
    }
  }
  // The running timed challenge's label.
  if (challenge && ScreenPosition(m_labels[2], &x, &y))
    ui->paintText(kChallengeText, kLabelFont, x, y, -1, kAnchorBottomRight, true);
}
