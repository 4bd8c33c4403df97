// The node hosting the flight game in the shell's node tree.
#include "VIdirorOdov.h"

#include <android/log.h>

#include "CApplet.h"
#include "CScreens.h"
#include "CSwerve.h"
#include "FernixGame.h"
#include "ICGraphics.h"
#include "ICGraphics2d.h"
#include "ICMediaPlayer.h"
#include "ICRenderSurface.h"
#include "KitEvents.h"
#include "m3g/kit.h"

// One pointer shared through the class: Start creates the game, Stop deletes it, and the handlers
// test it for null before they call into it.
FernixGame* VIdirorOdov::m_fernixGame = nullptr;

using namespace flight;

namespace {

// The flight game's names of the system events agree with the engine's own.
constexpr bool Same(KitEvent ours, uint32_t engines) { return ours == engines; }
// HandleEvent switches on the kKit names while the engine sends its own ids, so a value that
// drifts apart stops the build here instead of sending input to the wrong case.
static_assert(Same(kKitTouchDown, kEventTouchPressed) && Same(kKitTouchDrag, kEventTouchDragged) &&
              Same(kKitTouchUp, kEventTouchReleased));
static_assert(Same(kKitAccelerometer, kEventAccelerometer) &&
              Same(kKitGyroscope, kEventGyroscope) && Same(kKitOrientation, kEventOrientation));
static_assert(Same(kKitKeyUp, kEventKeyUp) && Same(kKitFocusGained, kEventFocusGained) &&
              Same(kKitFocusLost, kEventFocusLost) &&
              Same(kKitScreenSizeChanged, kEventScreenSizeChanged));
static_assert(Same(kKitMappedPress, kMappedPointerPress) && Same(kKitTouchDown, kTouchDown) &&
              Same(kKitScreenSizeChanged, kScreenSizeChanged));

// The play state with no pause menu, no popup over it and a glider that may pause.
bool MayOpenPauseMenu(const FernixGame* game) {
  // A missing craft does not block the menu; only a craft in kStateHeld does.
  return !game->m_paused && game->m_state == FernixGame::kPlay &&
         (game->m_craft == nullptr || game->m_craft->state() != Craft::kStateHeld);
}

// Both outputs are zeroed first, so a caller gets 0 by 0, not garbage, when there is no graphics
// object or no target surface.
void SurfaceSize(int* w, int* h) {
  *w = *h = 0;
  ICGraphics* graphics = ICGraphics::GetInstance();
  ICRenderSurface* surface = graphics != nullptr ? graphics->GetTargetSurface() : nullptr;
  if (surface == nullptr) return;
  uint32_t sw = 0, sh = 0;
  surface->GetWidthAndHeight(sw, sh);
  *w = static_cast<int>(sw);
  *h = static_cast<int>(sh);
}

}  // namespace

VIdirorOdov::VIdirorOdov() { m_fernixGame = nullptr; }

// Does not delete the game; that is the work of Stop, which has to run while the node is still
// alive.
VIdirorOdov::~VIdirorOdov() {}

// The base result is returned even if the title world fails to load. That failure is reported
// through SetInterrupt, so callers can't learn of it from the return value.
int VIdirorOdov::Start() {
  const int result = CNode::Start();
  int w = 0, h = 0;
  SurfaceSize(&w, &h);
  m_x = m_y = 0;
  m_width = static_cast<int16_t>(w);
  m_height = static_cast<int16_t>(h);
  CSwerve* swerve = CSwerve::GetInstance();
  // Init runs only while there is no system yet, and m_system is read again on the next line to
  // pick up what Init made.
  if (swerve != nullptr && swerve->m_system == nullptr) swerve->Init();
  m3g::ISwerve* system = swerve != nullptr ? swerve->m_system : nullptr;
  ICMediaPlayer* player = ICMediaPlayer::GetInstance();
  // A missing media player counts as sound being off.
  const bool noSound = player == nullptr || player->GetSoundEnabled() == 0;
  m_fernixGame = new FernixGame(system, w, h, noSound);
  // Without its title world the game has nothing to show and no way on: the
  // shell shows its error screen instead of a black title for ever.
  if (m_fernixGame == nullptr || m_fernixGame->m_worlds[0] == nullptr) {
    __android_log_print(ANDROID_LOG_ERROR, "ZemraGame",
                        "the flight game's title world did not load: the game cannot start");
    SetInterrupt(CGameScreen::kInterruptFailed);
  }
  return result;
}

// Clearing the pointer after the delete lets late events, updates and renders fall through their
// null tests, and makes a second Stop skip the delete.
void VIdirorOdov::Stop() {
  DestroyGraphicsOptimizations();
  CNode::Stop();
  if (m_fernixGame != nullptr) {
    delete m_fernixGame;
    m_fernixGame = nullptr;
  }
}

void VIdirorOdov::pause() {
  if (m_fernixGame != nullptr) m_fernixGame->pause();
}

void VIdirorOdov::resume() {
  if (m_fernixGame != nullptr) m_fernixGame->resume();
}

// Three signed 21-bit fields are packed from bit 0, 21 and 42, each with 16 fraction bits, which
// gives a range from -16 to just under 16. The middle field straddles the words: 11 bits from p1
// and 10 from p2.
void VIdirorOdov::UnpackSensor(uint32_t p1, uint32_t p2, float out[3]) {
  const uint64_t v = static_cast<uint64_t>(p1) | static_cast<uint64_t>(p2) << 32;
  for (int i = 0; i < 3; ++i) {
    int32_t field = static_cast<int32_t>((v >> (21 * i)) & 0x1FFFFF);
    // Bit 20 is the sign. For example 0x1F0000 becomes 0x1F0000 - 0x200000 = -65536, which scales
    // to -1.0.
    if (field & 0x100000) field -= 0x200000;
    out[i] = static_cast<float>(field) * (1.0f / 65536.0f);
  }
  // The second axis is turned round for the accelerometer, gyroscope and orientation alike, since
  // they share this helper.
  out[1] = -out[1];
}

int VIdirorOdov::HandleEvent(uint32_t id, uint32_t p1, uint32_t p2) {
  FernixGame* game = m_fernixGame;
  // Plain touches carry 16 bits for each coordinate: p2 = 0x00C80064 is x 100, y 200.
  const int x16 = static_cast<int>(p2 & 0xFFFF), y16 = static_cast<int>(p2 >> 16);
  // Mapped pointer events use 14 bits each, so the same point arrives as 0x00320064. The top four
  // bits are dropped and a coordinate can't exceed 16383.
  const int x14 = static_cast<int>(p2 & 0x3FFF), y14 = static_cast<int>((p2 >> 14) & 0x3FFF);
  const int i1 = static_cast<int>(p1), i2 = static_cast<int>(p2);
  float s[3];
  switch (id) {
    case kKitTouchDown:
      if (game != nullptr) game->onPointerPressed(x16, y16);
      break;
    case kKitTouchDrag:
      if (game != nullptr) game->onPointerDragged(x16, y16);
      break;
    case kKitTouchUp:
      if (game != nullptr) game->onPointerReleased(x16, y16);
      break;
    case kKitMappedPress:
      if (game != nullptr) game->onPointerPressed(x14, y14);
      break;
    case kKitMappedDrag:
      if (game != nullptr) game->onPointerDragged(x14, y14);
      break;
    case kKitMappedRelease:
      if (game != nullptr) game->onPointerReleased(x14, y14);
      break;
    case kKitAccelerometer:
      UnpackSensor(p1, p2, s);
      if (game != nullptr) game->accelerometer(s[0], s[1], s[2]);
      break;
    case kKitGyroscope:
      UnpackSensor(p1, p2, s);
      if (game != nullptr) game->gyroscope(s[0], s[1], s[2]);
      break;
    case kKitOrientation:
      UnpackSensor(p1, p2, s);
      if (game != nullptr) game->orientation(s[0], s[1], s[2]);
      break;
    case kKitKeyUp:
      // Any key release acts as back; the key itself travels on in i1 and i2 untested.
      if (game != nullptr) game->handleEvent(flight::kEventBack, i1, i2, -1, nullptr, nullptr, -1);
      break;
    case kKitSuspend:
    case kKitSoftAction:
      pause();
      break;
    case kKitResume:
    case kKitResumeAgain:
    case kKitFocusGained:
      resume();
      break;
    case kKitFocusLost: {
      CSwerve* swerve = CSwerve::GetInstance();
      // Each link of the chain may be missing, so it is tested before the buffers are cleared.
      if (swerve != nullptr && swerve->m_graphics != nullptr &&
          swerve->m_graphics->m_kitGraphics != nullptr)
        swerve->m_graphics->m_kitGraphics->clearBuffers(0);
      // Losing focus opens the menu only once the intro has finished; the shell event below has no
      // such condition.
      if (game != nullptr && MayOpenPauseMenu(game) && game->m_introFinished)
        game->handleEvent(flight::kEventMenu, i1, i2, -1, nullptr, nullptr, -1);
      break;
    }
    case kKitShellEvent:
      if (game != nullptr && MayOpenPauseMenu(game))
        game->handleEvent(flight::kEventMenu, i1, i2, -1, nullptr, nullptr, -1);
      break;
    case kKitScreenSizeChanged: {
      int w = 0, h = 0;
      SurfaceSize(&w, &h);
      m_height = static_cast<int16_t>(h);
      break;
    }
    default:
      // Only the controller's own small ids do anything.
      if (game != nullptr && id <= 44)
        game->handleEvent(static_cast<int>(id), i1, i2, -1, nullptr, nullptr, -1);
      break;
  }
  // The answer is 1 for unknown ids and for a missing game too, so it says nothing about whether
  // the event was used.
  return 1;
}

int VIdirorOdov::HandleUpdate(int ms) {
  if (m_fernixGame != nullptr) m_fernixGame->update(ms);
  return 1;
}

// Draws in three steps whose order matters: an empty begin and end pair that applies the clear
// setting, the 3D scene, then the game's second render pass over that scene.
int VIdirorOdov::HandleRender() {
  ICGraphics* graphics = ICGraphics::GetInstance();
  ICGraphics2d::GetInstance();
  ICRenderSurface* surface = graphics != nullptr ? graphics->GetTargetSurface() : nullptr;
  if (graphics != nullptr) {
    ICGraphics::RenderBeginSettings settings = {};
    settings.keepContents = m_skipClear;
    graphics->RenderBegin(&settings);
    graphics->RenderEnd();
  }
  CSwerve* swerve = CSwerve::GetInstance();
  CSwerveGraphics3D* g3d = swerve != nullptr ? swerve->m_graphics : nullptr;
  // BindTarget and ReleaseTarget have to stay paired, so the 3D pass is skipped as a whole if any
  // of its three parts is missing.
  if (g3d != nullptr && surface != nullptr && m_fernixGame != nullptr) {
    CRectangle viewport;
    viewport.x = m_x;
    viewport.y = m_y;
    viewport.width = m_width;
    viewport.height = m_height;
    g3d->BindTarget(surface, &viewport, 1, 0);
    m_fernixGame->render(g3d->m_kitGraphics);
    g3d->ReleaseTarget();
  }
  RenderBegin();
  if (m_fernixGame != nullptr) m_fernixGame->render();
  RenderEnd();
  return 1;
}
