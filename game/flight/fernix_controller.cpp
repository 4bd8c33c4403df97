// The game controller: construction and destruction, the state machine of
// the per-frame update and the two render passes.
#include "FernixGame.h"

#include <math.h>
#include <string.h>

#include "AchievementsPopup.h"
#include "Animator.h"
#include "CApp.h"
#include "CResource.h"
#include "CResourceManager.h"
#include "CSwerve.h"
#include "CustomizePopup.h"
#include "DataStorage.h"
#include "FlightUtil.h"
#include "ICGraphics.h"
#include "ICRenderSurface.h"
#include "InfoPopup.h"
#include "JNILink.h"
#include "Menu.h"
#include "UI.h"
#include "m3g/kit.h"
#include "np_mem.h"

using namespace flight;

namespace {

constexpr uint32_t kTitleWorldAds = 0x030001D5;
constexpr uint32_t kTitleWorld = 0x030004BB;

// Sprites of the title world that get localised images.
constexpr uint32_t kTitleSprites[][2] = {
    {0x09A63690, 0x23FF0466}, {0x36EFCEB7, 0x23FF0465}, {0x3785D3FE, 0x23FF0468},
    {0x07E426BB, 0x23FF0467}, {0x074E2174, 0x23FF046A}, {0x3947E3D3, 0x23FF0469},
    {0x39DDE91A, 0x23FF046D}, {0x30F4CA5F, 0x23FF028F}, {0x305EC518, 0x23FF02AA},
    {0x1037402F, 0x23FF03D2}, {0x10CD4576, 0x23FF04AF}, {0x2E9CB543, 0x23FF0272},
    {0x2E06AFFC, 0x23FF014C}, {0x128F554B, 0x23FF0435}};
// The position in this array and in the next is the level number, and together they name the same
// fourteen sprites as kTitleSprites. refreshLevelIcons reads both up to kLevels, so a new level
// needs an id in each.
constexpr int32_t kUnlockedIconIds[7] = {0x09A63690, 0x36EFCEB7, 0x3785D3FE, 0x07E426BB,
                                         0x074E2174, 0x3947E3D3, 0x39DDE91A};
constexpr int32_t kLockedIconIds[7] = {0x30F4CA5F, 0x305EC518, 0x1037402F, 0x10CD4576,
                                       0x2E9CB543, 0x2E06AFFC, 0x128F554B};

// Fixed audio slots: slot, resource id, cue ms.
constexpr uint32_t kSlotTable[][3] = {
    {0, 0x09000181, 0},     {1, 0x09000183, 0},     {2, 0x09000182, 0},     {3, 0x0900017F, 0},
    {4, 0x09000419, 0},     {5, 0x0900015C, 0},     {6, 0x0900015C, 0},     {7, 0x0900041A, 0},
    {8, 0x09000430, 0},     {9, 0x0900030D, 0},     {10, 0x09000270, 0},    {11, 0x0900024A, 0},
    {15, 0x090001C9, 0},    {16, 0x09000514, 0},    {17, 0x090004B8, 0},    {18, 0x09000460, 0},
    {19, 0x090002C2, 0},    {20, 0x09000414, 0},    {21, 0x09000413, 0},    {22, 0x090002E8, 0},
    {23, 0x090003E7, 0},    {24, 0x09000463, 0},    {25, 0x090002FF, 0},    {31, 0x0900029D, 1000},
    {35, 0x0900036F, 4000}, {36, 0x09000344, 1500}, {37, 0x090003A4, 2500}, {38, 0x0900048E, 9000},
    {45, 0x0900029D, 1500}, {46, 0x0900021A, 4000}, {48, 0x09000266, 5000}};

// Scales through 16.16 fixed point and drops the fraction by the shift: 1.5 times 285 is 427.5 and
// gives 427. Scaled results must stay below 32768, or the shifted value no longer fits an int.
int Scaled(float factor, int v) {
  return static_cast<int>(factor * static_cast<float>(v) * 65536.0f) >> 16;
}

// An unchecked cast: where the kind of object is not certain, the caller has to look at getType
// first.
template <typename T>
T* As(m3g::IObject3D* object) {
  return static_cast<T*>(object);
}

}  // namespace

void* FernixGame::operator new(size_t size) noexcept { return np_malloc(static_cast<int>(size)); }
void FernixGame::operator delete(void* block) { np_free(block); }

// The order matters: the scale is set first, settings supply the unlocked levels, the title world
// supplies the icons, and the craft then decides which levels can be flown at all. Parts that fail
// to load stay null, which is why later methods test for null before using them.
FernixGame::FernixGame(m3g::ISwerve* system, int width, int height, bool noSound) {
  m_introFinished = 0;
  m_system = system;
  m_width = width;
  m_height = height;
  scaleConstants();
  m_noSound = noSound ? 1 : 0;
  // Counted down by update, which calls loadAccelerometerOrigin when it runs out.
  m_originCountdown = 250;
  for (int i = 0; i < kLevels; ++i) m_iconX[i] = m_iconY[i] = -1;

  m_ui = new UI(width, height);
  if (m_ui != nullptr) m_ui->setFadeColor(255, 255, 255);
  for (m3g::ITransform*& t : m_transforms)
    if (m_system == nullptr ||
        m_system->createObject(m3g::kTypeTransform, reinterpret_cast<void**>(&t)) != 0)
      t = nullptr;

  m_unlocked = static_cast<uint8_t*>(np_malloc(kLevels));
  if (m_unlocked != nullptr) {
    memset(m_unlocked, 0, kLevels);
    m_unlocked[0] = 1;
  }

  m_settings = new DataStorage("settings.dat");
  if (m_settings != nullptr && m_settings->load()) {
    m_savedLevel = -1;
    const int bits = m_settings->getInt(kKeyLevels);
    // Bit 0 stands for level 1, since level 0 is open by default and has no bit. A stored 5,
    // binary 101, opens levels 1 and 3.
    if (m_unlocked != nullptr)
      for (int i = 1; i < kLevels; ++i) m_unlocked[i] = (bits >> (i - 1)) & 1;
  } else {
    if (m_settings != nullptr) m_settings->addInt(kKeySavedLevel, -1);
    m_savedLevel = -1;
  }
  // A missing key leaves the music on.
  m_musicOff = m_settings != nullptr && m_settings->hasBoolean(kKeyMusicOff) &&
               m_settings->getBoolean(kKeyMusicOff);

  CSwerve* swerve = CSwerve::GetInstance();
  if (swerve != nullptr)
    m_worlds[0] = swerve->LoadM3GResource(ZEMRAJNI_ADS_ENABLED ? kTitleWorldAds : kTitleWorld);
  if (m_worlds[0] != nullptr) {
    m_animators[0] = new Animator();
    if (m_animators[0] != nullptr) m_animators[0]->init(m_worlds[0]);
    for (const auto& pair : kTitleSprites) {
      m3g::IObject3D* found = m_worlds[0]->find(static_cast<int32_t>(pair[0]));
      // A sprite absent from this world is skipped and keeps the rest of the table going. The
      // reference from find is released at the end of the pass.
      if (found == nullptr) continue;
      if (found->getType() == m3g::kTypeSprite3D)
        SetSprite3DImage(As<m3g::ISprite3D>(found), static_cast<int>(pair[1]));
      found->Release();
    }
    // These sprites are reached by child position, not by id, so the numbers depend on how the
    // title world is laid out. A position says nothing about the node's kind, hence the type tests
    // before each cast. Each child obtained on the way is released once its own children are done
    // with.
    auto* root = As<m3g::INode>(m_worlds[0]);
    m3g::INode* top = GetINodeChild(root, 0);
    if (top != nullptr) {
      if (m3g::INode* a = GetINodeChild(top, 9)) {
        if (a->getType() == m3g::kTypeSprite3D) SetSprite3DImage(As<m3g::ISprite3D>(a), 0x23FF0368);
        a->Release();
      }
      if (m3g::INode* b = GetINodeChild(top, 19)) {
        if (m3g::INode* c = GetINodeChild(b, 0)) {
          if (c->getType() == m3g::kTypeSprite3D)
            SetSprite3DImage(As<m3g::ISprite3D>(c), 0x23FF0167);
          c->Release();
        }
        b->Release();
      }
      top->Release();
    }
  }
  refreshLevelIcons();

  // The first column is the index into m_audio, so rows may leave gaps. The cue time is the point
  // on the cutscene timer at which StepCutscene starts the sound.
  for (const auto& row : kSlotTable) {
    m_audio[row[0]].resourceId = row[1];
    m_audio[row[0]].cueMs = static_cast<int32_t>(row[2]);
  }
  // Only slots 0 to 30 are loaded up front; the cutscene sounds from slot 31 on are not loaded
  // here.
  for (int slot = 0; slot <= 30; ++slot) LoadSlotMedia(slot);

  if (m_ui != nullptr) m_ui->getImageSize(kResumeImageId, &m_resumeWidth, &m_resumeHeight);
  // The craft receives this while construction is still under way: the state, first-frame flag and
  // panels are set further down, overwriting anything written to them before that.
  m_craft = new Craft(system, this);
  // A level whose scene did not load (missing from the pack or refused by the loader) has no
  // world to fly in: the level map shows it locked and offers no way into it.
  if (m_unlocked != nullptr)
    for (int i = 0; i < kLevels; ++i)
      if (m_craft == nullptr || !m_craft->hasLevel(i)) m_unlocked[i] = 0;
  // Run again because the loop above may have locked levels that the first refresh showed as open,
  // level 0 included.
  refreshLevelIcons();

  m_firstFrame = 1;
  m_state = kTitle;
  m_quitConfirmation = m_resetConfirmation = m_infoPanel = 0;
  m_korean = 0;
  m_idleTime = 0;
  CApp* app = CApp::Running();
  auto* resources =
      app != nullptr ? static_cast<CResourceManager*>(app->m_resourceManager) : nullptr;
  if (resources != nullptr) {
    const char* code = resources->GetLocaleCode(resources->GetLocale());
    // Comparing three characters takes in the terminator, so only the exact code "ko" matches, not
    // a longer one that begins with it.
    if (code != nullptr && strncmp(code, "ko", 3) == 0) m_korean = 1;
  }
}

// The menu goes first, while the objects its last event may use still exist. Settings outlive the
// menu, the popups and the craft, and are written just before they are freed.
FernixGame::~FernixGame() {
  m_destroying = 1;
  if (m_menu != nullptr) {
    // Its last event may replace it: it is retired, not freed, while it runs.
    m_updatingMenu = m_menu;
    m_menu->forceClosed();
    m_updatingMenu = nullptr;
    DeleteMenu();
  }
  delete m_retiredMenu;
  m_retiredMenu = nullptr;
  delete m_infoPopup;
  m_infoPopup = nullptr;
  delete m_achievementsPopup;
  m_achievementsPopup = nullptr;
  delete m_customizePopup;
  m_customizePopup = nullptr;
  delete m_ui;
  m_ui = nullptr;
  np_free(m_unlocked);
  m_unlocked = nullptr;
  for (int i = 0; i < kWorlds; ++i) {
    // The animator was set up on this world, so it is deleted before the world's reference is
    // released.
    delete m_animators[i];
    m_animators[i] = nullptr;
    if (m_worlds[i] != nullptr) m_worlds[i]->Release();
    m_worlds[i] = nullptr;
  }
  delete m_craft;
  m_craft = nullptr;
  if (m_settings != nullptr) {
    // addBoolean marks the store as changed even if the value is the same, so the unforced save
    // that follows does write the file.
    m_settings->addBoolean(kKeyMusicOff, m_musicOff != 0);
    m_settings->save(false);
    delete m_settings;
    m_settings = nullptr;
  }
  for (m3g::ITransform*& t : m_transforms) {
    if (t != nullptr) t->Release();
    t = nullptr;
  }
  stopAllAudio();
  releaseAllAudio();
}

// Turns design coordinates into screen pixels; called again whenever the dimensions change. The
// continue rectangle lies wholly inside the start rectangle, so a touch can hit both and the order
// in which they are tested decides.
void FernixGame::scaleConstants() {
  const float sx = __zemrajni_scale2D_factor_x, sy = __zemrajni_scale2D_factor_y;
  m_iconHitSize = Scaled(sy, 80);
  m_startLeft = Scaled(sx, 285);
  m_startRight = Scaled(sx, 480);
  m_startTop = Scaled(sy, 245);
  m_startBottom = Scaled(sy, 320);
  m_continueLeft = Scaled(sx, 320);
  m_continueRight = Scaled(sx, 440);
  m_continueTop = Scaled(sy, 275);
  m_continueBottom = Scaled(sy, 320);
}

// Shows one icon of each pair, according to m_unlocked, and stores the screen position for that
// level. The position comes from the unlocked icon even while it is hidden, so locked levels have
// coordinates too.
void FernixGame::refreshLevelIcons() {
  if (m_worlds[0] == nullptr || m_unlocked == nullptr) return;
  auto* world = As<m3g::IWorld>(m_worlds[0]);
  for (int i = 0; i < kLevels; ++i) {
    if (m3g::IObject3D* icon = world->find(kUnlockedIconIds[i])) {
      auto* node = As<m3g::INode>(icon);
      getScreenCoordinates(world, node, &m_iconX[i], &m_iconY[i]);
      node->setRenderingEnable(m_unlocked[i]);
      icon->Release();
    }
    if (m3g::IObject3D* icon = world->find(kLockedIconIds[i])) {
      As<m3g::INode>(icon)->setRenderingEnable(!m_unlocked[i]);
      icon->Release();
    }
  }
}

UI::FadeStatus FernixGame::getFadeStatus() const {
  // Without a UI the screen counts as clear.
  return m_ui != nullptr ? m_ui->getFadeStatus() : UI::kClear;
}
bool FernixGame::fadeClear() { return getFadeStatus() == UI::kClear; }

// Fading out also closes the info popup, so callers need not do it themselves.
void FernixGame::fade(UI::FadeDirection direction, float opacity, int ms) {
  if (m_ui != nullptr) m_ui->fade(direction, opacity, ms, 0);
  if (direction == UI::kFadeOut && m_infoPopup != nullptr) m_infoPopup->close();
}

// Without a target surface the old width and height are kept, but the scale factors are still
// applied again. Scaling comes before the UI, menu and popups are told, so they can read the new
// values.
void FernixGame::dimensionsChanged() {
  ICGraphics* graphics = ICGraphics::GetInstance();
  ICRenderSurface* surface = graphics != nullptr ? graphics->GetTargetSurface() : nullptr;
  if (surface != nullptr) {
    uint32_t w = 0, h = 0;
    surface->GetWidthAndHeight(w, h);
    m_width = static_cast<int32_t>(w);
    m_height = static_cast<int32_t>(h);
  }
  scaleConstants();
  if (m_ui != nullptr) m_ui->dimensionsChanged(m_width, m_height);
  if (m_menu != nullptr) m_menu->dimensionsChanged();
  if (m_achievementsPopup != nullptr) m_achievementsPopup->dimensionsChanged();
  if (m_customizePopup != nullptr) m_customizePopup->dimensionsChanged();
}

// Runs one frame. The menu goes first and may end the frame by returning non-zero; otherwise
// popups, the UI fade and sound follow, then the state step. Objects that may still be running are
// freed at the end.
int FernixGame::update(int ms) {
  if (__zemrajni_invalidate_dimensions == 1) {
    dimensionsChanged();
    __zemrajni_invalidate_dimensions = 0;
  }
  // The first call counts as zero time, whatever the caller passes, so a long load does not push
  // animations and timers ahead.
  if (m_firstFrame) {
    m_firstFrame = 0;
    ms = 0;
  }
  // Fires once: with 100 ms frames the count goes 250, 150, 50, -50 and the origin is loaded on
  // the third. After that the outer test fails.
  if (m_originCountdown > 0) {
    m_originCountdown -= ms;
    if (m_originCountdown < 1) loadAccelerometerOrigin();
  }
  if (m_menu != nullptr) {
    // Marks the menu as running, so that replacing it from one of its own events retires the
    // object instead of freeing it under its own call. The mark has to be cleared as soon as
    // update returns.
    m_updatingMenu = m_menu;
    const int result = m_menu->update(ms);
    m_updatingMenu = nullptr;
    if (result != 0) {
      // This early return skips the end of the method, so the retired menu has to be freed here as
      // well.
      delete m_retiredMenu;
      m_retiredMenu = nullptr;
      return result;
    }
  }
  if (m_infoPopup != nullptr) {
    m_infoPopup->update(ms);
    if (m_infoPopup->state() == InfoPopup::kClosed) {
      delete m_infoPopup;
      m_infoPopup = nullptr;
    }
  }
  if (m_achievementsPopup != nullptr) {
    m_achievementsPopup->update(ms);
    if (m_achievementsPopup->state() == AchievementsPopup::kClosed) {
      // Deleted and nulled before the event is sent, so whatever handles the event no longer finds
      // the closed popup.
      delete m_achievementsPopup;
      m_achievementsPopup = nullptr;
      Send(kEventMenu);
    }
  }
  if (m_customizePopup != nullptr) {
    m_customizePopup->update(ms);
    if (m_customizePopup->state() == CustomizePopup::kHidden) {
      delete m_customizePopup;
      m_customizePopup = nullptr;
    }
  }
  if (m_ui != nullptr) m_ui->update(ms);
  loopSound();
  // Comes after the UI update, so the steps see this frame's fade status and can act in the frame
  // in which the screen becomes covered.
  StateStep(ms);
  // Requests to destroy the menu are only carried out here, once neither the menu nor the state
  // step is running.
  if (m_destroyMenu) {
    DeleteMenu();
    m_destroyMenu = 0;
  }
  delete m_retiredMenu;
  m_retiredMenu = nullptr;
  return 0;
}

// One step for the current state. Steps that end a scene wait for the fade to report kCovered, so
// the switch happens out of sight, then start a fade in and set the next state.
void FernixGame::StateStep(int ms) {
  switch (m_state) {
    case kPlay:
      if (!m_paused && m_craft != nullptr) m_craft->update(ms);
      break;
    case kLeavingPlay:
      StepLeavingPlay();
      break;
    case kResetting:
      StepResetting();
      break;
    case kIntro1:
      StepIntro1(ms);
      break;
    case kIntro2:
      StepIntro2(ms);
      break;
    case kLevelMap:
    case kTitleMenu:
      UpdateTitle(ms);
      break;
    case kStartRewardLevel:
      StepStartRewardLevel(ms);
      break;
    case kStartLevel:
      StepStartLevel(ms);
      break;
    case kClosingFinal:
      StepClosingFinal();
      break;
    case kFinal:
    case kFinalDone:
      StepFinal(ms);
      break;
    default:
      // Each cutscene has a state value of its own, so these are ranges rather than single cases.
      // Both depend on the numeric order of the state constants.
      if (m_state >= kClosingCutscene && m_state < kClosingFinal)
        StepClosingCutscene();
      else if (m_state >= kCutscene && m_state < kFinal)
        StepCutscene(ms);
      break;
  }
}

void FernixGame::UpdateTitle(int ms) {
  if (m_animators[0] != nullptr) m_animators[0]->update(ms);
}

void FernixGame::StepLeavingPlay() {
  if (getFadeStatus() != UI::kCovered) return;
  fade(UI::kFadeIn, 1.0f, 1000);
  m_state = kLevelMap;
}

void FernixGame::StepResetting() {
  if (getFadeStatus() != UI::kCovered) return;
  // The reset is sent while the screen is covered. The state is set after it, so the level map
  // follows whatever state the event itself may choose.
  Send(kEventReset);
  fade(UI::kFadeIn, 1.0f, 1000);
  m_state = kLevelMap;
}

// Waits for the current intro animation to stop, then starts the second part together with a fade
// in. Without a title animator, or with no animation chosen yet, it moves on at once.
void FernixGame::StepIntro1(int ms) {
  Animator* title = m_animators[0];
  UpdateTitle(ms);
  if (title == nullptr || title->getStatus(m_introAnimation) == Animator::kStopped ||
      m_introAnimation < 0) {
    m_introAnimation =
        title != nullptr ? title->findAnimation(FlightUtil::getHashKey("Anim_Part2")) : -1;
    if (title != nullptr) title->play(m_introAnimation, false, 0);
    fade(UI::kFadeIn, 1.0f, 1000);
    m_state = kIntro2;
  }
}

void FernixGame::StepIntro2(int ms) {
  UpdateTitle(ms);
  // The intro ends with the fade in, not with the animation, which UpdateTitle keeps running on
  // the level map.
  if (getFadeStatus() == UI::kClear) {
    m_introFinished = 1;
    m_state = kLevelMap;
  }
}

void FernixGame::StepStartRewardLevel(int ms) {
  UpdateTitle(ms);
  if (getFadeStatus() != UI::kCovered) return;
  if (m_craft != nullptr) m_craft->handleEvent(kGliderPendingReward, 0, 0, 0, 0);
  // A reward that brought no cutscene starts the level as state 9 does.
  if (m_state == kStartRewardLevel) {
    m_paused = 0;
    fade(UI::kFadeIn, 1.0f, 1000);
    m_state = kPlay;
  }
  AdEvent(kAdPlay);
}

void FernixGame::StepStartLevel(int ms) {
  UpdateTitle(ms);
  if (getFadeStatus() != UI::kCovered) return;
  m_paused = 0;
  fade(UI::kFadeIn, 1.0f, 1000);
  m_state = kPlay;
  AdEvent(kAdPlay);
}

void FernixGame::StepClosingFinal() {
  if (getFadeStatus() != UI::kCovered) return;
  // Until the screen is covered, render still draws this world for this state, so it cannot be
  // released any earlier.
  if (m_worlds[19] != nullptr) m_worlds[19]->Release();
  m_worlds[19] = nullptr;
  delete m_animators[19];
  m_animators[19] = nullptr;
  fade(UI::kFadeIn, 1.0f, 1000);
  m_state = kLevelMap;
  AdEvent(kAdPause);
}

void FernixGame::StepFinal(int ms) {
  Animator* a = m_animators[19];
  if (m_state == kFinal) {
    const int old = m_cutsceneTimer;
    m_cutsceneTimer += ms;
    const AudioSlot& cue = m_audio[49];
    // True only in the frame in which the timer crosses the cue: with a cue of 4000, a step from
    // 3990 to 4006 plays the sound and the next step, starting at 4006, does not.
    if (cue.resourceId != 0 && old < cue.cueMs && cue.cueMs <= m_cutsceneTimer)
      playAudio(49, false, false);
  }
  // Runs in kFinalDone too, where the timer and the cue no longer do.
  if (a != nullptr) a->update(ms);
  if (m_state == kFinal && (a == nullptr || a->getStatus(0) != Animator::kPlayingOnce))
    m_state = kFinalDone;
}

void FernixGame::StepClosingCutscene() {
  if (getFadeStatus() != UI::kCovered) return;
  // StepCutscene took 20 off the state when the animation stopped, so subtracting 9 here gives the
  // index it got by subtracting 29: state 34 used world 5, and as state 14 it still does.
  const int k = m_state - 9;
  m_paused = 0;
  fade(UI::kFadeIn, 1.0f, 1000);
  if (m_worlds[k] != nullptr) m_worlds[k]->Release();
  m_worlds[k] = nullptr;
  delete m_animators[k];
  m_animators[k] = nullptr;
  BackToPlay();
  AdEvent(kAdPlay);
}

// World, animator and sound all follow from the state number: state 34 uses world and animator 5
// and audio slot 35. Renumbering the states means changing these offsets, those in
// StepClosingCutscene and render, and the slot table.
void FernixGame::StepCutscene(int ms) {
  const int k = m_state - 29;
  const int old = m_cutsceneTimer;
  m_cutsceneTimer += ms;
  const int slot = m_state + 1;
  const AudioSlot& cue = m_audio[slot];
  if (cue.resourceId != 0 && old < cue.cueMs && cue.cueMs <= m_cutsceneTimer)
    playAudio(slot, false, false);
  Animator* a = m_animators[k];
  if (a == nullptr) return;
  a->update(ms);
  // Starts fading out in the last second: an animation of 8000 ms does so once its position passes
  // 7000. The kClear test keeps a fade already under way from being started again every frame.
  if (getFadeStatus() == UI::kClear && a->getPosition(0) > a->getDuration(0) - 1000)
    fade(UI::kFadeOut, 1.0f, 1000);
  // Moves to the matching closing state, which waits for the screen to be covered before it frees
  // the world. The two ranges of states must therefore stay 20 apart.
  if (a->getStatus(0) == Animator::kStopped) m_state -= 20;
}

// The 3D pass: picks one world by state and draws it. The projection is fitted on each call, so a
// changed screen size takes effect in the next frame.
void FernixGame::render(m3g::IGraphics3D* g) {
  if (g == nullptr) return;
  m3g::IObject3D* world = nullptr;
  if (m_state >= kPlay && m_state <= kResetting) {
    if (m_craft != nullptr) {
      FlightUtil::fitProjection(m_craft->world(), m_width, m_height);
      m_craft->render(g);
    }
    return;
  }
  if (m_state == kClosingFinal || m_state == kFinal || m_state == kFinalDone)
    world = m_worlds[19];
  else if (m_state >= kCutscene && m_state < kFinal)
    world = m_worlds[m_state - 29];
  else
    world = m_worlds[0];
  if (world == nullptr) return;
  FlightUtil::fitProjection(As<m3g::IWorld>(world), m_width, m_height);
  g->renderWorld(As<m3g::IWorld>(world));
}

// The 2D pass. Drawing order is stacking order: the info popup lies beneath the fade and is
// covered by it, while the menu, the other popups and the pause button are painted over it.
void FernixGame::render() {
  const bool map = m_state == kIntro2 || m_state == kLevelMap || m_state == kStartRewardLevel ||
                   m_state == kStartLevel || m_state == kTitleMenu;
  if (map) {
    if (m_savedLevel != -1 && m_ui != nullptr)
      m_ui->paintImage(kResumeImageId, 0, m_height, UI::kLeft | UI::kBottom);
    // Done every frame on the map, because the title animation can move the icons and an unlock
    // can change which one is shown.
    refreshLevelIcons();
  } else if (m_state <= kLeavingPlay && m_craft != nullptr) {
    m_craft->render();
  }
  if (m_infoPopup != nullptr) m_infoPopup->render();
  if (m_ui != nullptr) m_ui->paintFade();
  if (m_menu != nullptr) m_menu->render();
  if (m_achievementsPopup != nullptr) m_achievementsPopup->render();
  if (m_customizePopup != nullptr) m_customizePopup->render();
  if (m_state == kTitle || m_state == kIntro1 || m_state == kIntro2 || m_ui == nullptr) return;
  // Only the choice of image is made here: the button stays visible but takes its off image during
  // fades, interruptions, the title menu and cutscenes, or when the craft does not allow a pause.
  bool enabled = getFadeStatus() == UI::kClear && m_state != kInterrupted &&
                 m_state != kTitleMenu && m_state < kCutscene;
  if (enabled && m_state == kPlay) enabled = m_craft == nullptr || m_craft->mayPause();
  if (enabled && m_customizePopup != nullptr) {
    const int s = m_customizePopup->state();
    enabled = s == 0 || s == 1 || s == 5 || s == 6;
  }
  m_ui->paintImage(enabled ? kPauseImageId : kPauseImageOffId, 0, 0, UI::kLeft | UI::kTop);
}

// Uses transforms 0 and 1 as scratch space. getWorldCoordinatePosition shares transform 1, so
// neither may count on its contents after the other has run.
void FernixGame::getScreenCoordinates(m3g::IWorld* world, m3g::INode* node, int* x, int* y) {
  FlightUtil::projectToScreen(world, node, m_transforms[0], m_transforms[1], m_width, m_height,
                              false, x, y);
}

// Gives the group's origin in world space. out is zeroed first, so a null argument or a group with
// no path to the world yields 0, 0, 0, which cannot be told from a group that really sits there.
void FernixGame::getWorldCoordinatePosition(m3g::IWorld* world, m3g::IGroup* group, float out[3]) {
  out[0] = out[1] = out[2] = 0;
  if (world == nullptr || group == nullptr || m_transforms[1] == nullptr) return;
  int32_t ok = 0;
  group->getTransformTo(world, m_transforms[1], &ok);
  if (!ok) return;
  // The fourth component is 1 so that the translation takes part; with 0 only rotation and scale
  // would apply and the result would stay at zero.
  float p[4] = {0, 0, 0, 1};
  m_transforms[1]->transformPoints(1, p);
  out[0] = p[0];
  out[1] = p[1];
  out[2] = p[2];
}

// Swaps the images of two sprites found by child position: 0, 15, 2 and 0, 15, 3, 2. A missing
// node ends only its own branch, and each reference is released after the nodes below it.
void FernixGame::UpdateWorldCutsceneFinal(m3g::IWorld* world) {
  if (world == nullptr) return;
  m3g::INode* top = GetINodeChild(world, 0);
  if (top == nullptr) return;
  if (m3g::INode* c15 = GetINodeChild(top, 15)) {
    if (m3g::INode* a = GetINodeChild(c15, 2)) {
      if (a->getType() == m3g::kTypeSprite3D) SetSprite3DImage(As<m3g::ISprite3D>(a), 0x23FF036B);
      a->Release();
    }
    if (m3g::INode* c3 = GetINodeChild(c15, 3)) {
      if (m3g::INode* b = GetINodeChild(c3, 2)) {
        if (b->getType() == m3g::kTypeSprite3D) SetSprite3DImage(As<m3g::ISprite3D>(b), 0x23FF0292);
        b->Release();
      }
      c3->Release();
    }
    c15->Release();
  }
  top->Release();
}
