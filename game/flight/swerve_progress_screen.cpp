// The intro's loading screen over its one or two scenes.
#include "CSwerveProgressScreen.h"

#include <string.h>

#include <initializer_list>

#include "Animator.h"
#include "CApp.h"
#include "CMedia.h"
#include "CResBank.h"
#include "CResource.h"
#include "CResourceManager.h"
#include "CSwerve.h"
#include "FlightNames.h"
#include "FlightUtil.h"
#include "ICGraphics.h"
#include "ICGraphics2d.h"
#include "ICMediaPlayer.h"
#include "ICRenderSurface.h"
#include "JNILink.h"
#include "KitEvents.h"
#include "m3g/kit.h"
#include "np_mem.h"

namespace {

// Shows one or two animated scenes while a resource bank loads, and reports through the screen's
// interrupt when it is done. SetInfo and SetResInfo must come before Start, which fills the world,
// viewport and animator arrays that share one scene index. With two scenes the first plays until
// it ends or is tapped, then SwitchToLoading hands over to the second, whose animation follows the
// bank's progress. A single scene loads the bank while it plays. Interrupt 1 means finished, 2
// means the softkey was used.
constexpr int kProgressBankFailed = 2;
constexpr int kProgressLocaleBadge = 408;

// Null when no application runs; callers check for it.
CResourceManager* ProgressResources() {
  CApp* app = CApp::Running();
  return app != nullptr ? static_cast<CResourceManager*>(app->m_resourceManager) : nullptr;
}

}  // namespace

void* CSwerveProgressScreen::operator new(size_t size) noexcept {
  // The pool takes an int, so a larger size would turn negative. As the operator is noexcept, a
  // null result makes the new expression yield null without running the constructor.
  return size > 0x7FFFFFFF ? nullptr : np_malloc(static_cast<int>(size));
}

void CSwerveProgressScreen::operator delete(void* block) { np_free(block); }

CSwerveProgressScreen::CSwerveProgressScreen() = default;

// Repeats the release done in Stop for a screen destroyed without it. Stop nulls the pointers, so
// nothing is released twice.
CSwerveProgressScreen::~CSwerveProgressScreen() {
  for (int i = 0; i < kMaxScenes; ++i) {
    delete m_animators[i];
    m_animators[i] = nullptr;
    if (m_worlds[i] != nullptr) m_worlds[i]->Release();
    m_worlds[i] = nullptr;
  }
}

// The order of calls sets the index: the first id is the scene shown first, the second the one
// shown while loading.
void CSwerveProgressScreen::SetInfo(int sceneResourceId) {
  // Two scenes at most; the arrays hold no more.
  if (m_sceneCount >= kMaxScenes) return;
  m_sceneIds[m_sceneCount++] = static_cast<uint32_t>(sceneResourceId);
}

// The bank is only borrowed: this class never deletes it. With two scenes, SwitchToLoading
// replaces the minimum time given here.
void CSwerveProgressScreen::SetResInfo(CResBank* bank, int bankId, int minimumMs) {
  m_bank = bank;
  if (bank != nullptr) bank->Create(static_cast<uint32_t>(bankId));
  m_minimumMs = minimumMs;
}

int CSwerveProgressScreen::Start() {
  CSoftkeyScreen::Start();
  CSwerve* swerve = CSwerve::GetInstance();
  for (int i = 0; i < m_sceneCount && swerve != nullptr; ++i) {
    m3g::IObject3D* root = swerve->LoadM3GResource(m_sceneIds[i]);
    // A scene that fails to load leaves its world null, and update and render then skip it.
    if (root == nullptr) continue;
    void* world = nullptr;
    // The reference from QueryInterface is kept in m_worlds until Stop or the destructor, while
    // the one from loading is released at the end of this pass.
    if (root->QueryInterface(m3g::kTypeWorld, &world) == 0 && world != nullptr)
      m_worlds[i] = static_cast<m3g::IWorld*>(world);
    if (m_worlds[i] != nullptr) {
      // This scene has two sprites whose images are replaced: child 0 of the top node's child 3,
      // and the top node's child 4.
      if (m_sceneIds[i] == kLoadingScene) {
        m3g::INode* top = GetINodeChild(m_worlds[i], 0);
        m3g::INode* panel = GetINodeChild(top, 3);
        m3g::INode* first = GetINodeChild(panel, 0);
        m3g::INode* fourth = GetINodeChild(top, 4);
        void* sprite = nullptr;
        if (first != nullptr && first->QueryInterface(m3g::kTypeSprite3D, &sprite) == 0 && sprite) {
          SetSprite3DImage(static_cast<m3g::ISprite3D*>(sprite), 0x23FF0406);
          static_cast<m3g::ISprite3D*>(sprite)->Release();
        }
        sprite = nullptr;
        if (fourth != nullptr && fourth->QueryInterface(m3g::kTypeSprite3D, &sprite) == 0 &&
            sprite) {
          SetSprite3DImage(static_cast<m3g::ISprite3D*>(sprite), 0x23FF01A2);
          static_cast<m3g::ISprite3D*>(sprite)->Release();
        }
        // The child lookups hand out references, so each node found is released once the images
        // are set.
        for (m3g::INode* node : {first, fourth, panel, top})
          if (node != nullptr) node->Release();
      }
      if (m3g::ICamera* camera = m_worlds[i]->getActiveCamera()) {
        m_viewports[i] = swerve->InitBackBufferWithCamera(camera, 1);
        camera->Release();
      }
      m_animators[i] = new Animator();
      if (m_animators[i] != nullptr) {
        m_animators[i]->init(m_worlds[i]);
        // Only the first scene starts here; SwitchToLoading starts the second.
        if (i == 0) m_animators[i]->play(0, false, 0);
      }
    }
    root->Release();
  }
  return 0;
}

void CSwerveProgressScreen::Stop() {
  CSoftkeyScreen::Stop();
  for (int i = 0; i < kMaxScenes; ++i) {
    delete m_animators[i];
    m_animators[i] = nullptr;
    if (m_worlds[i] != nullptr) m_worlds[i]->Release();
    m_worlds[i] = nullptr;
  }
  if (CResourceManager* resources = ProgressResources()) resources->ReleaseResource(kOpeningSound);
}

// The second scene's animation 0 must play through before the bank is touched, so its length
// becomes the minimum time. At 1500 ms and 20 ms a frame, update 75 reaches the minimum and update
// 76 is the first to drive the bank. Without an animator the minimum is 0.
void CSwerveProgressScreen::SwitchToLoading() {
  m_current = 1;
  if (m_animators[1] != nullptr) m_animators[1]->play(0, false, 0);
  m_loadingStarted = 0;
  m_minimumMs = m_animators[1] != nullptr ? m_animators[1]->getDuration(0) : 0;
  m_elapsed = 0;
  if (zemrajni_javaAdEvent != nullptr) zemrajni_javaAdEvent(flight::kAdPause);
}

void CSwerveProgressScreen::PlayOpeningSound() {
  CResourceManager* resources = ProgressResources();
  if (resources == nullptr) return;
  CResource* sound = nullptr;
  // An already created sound is reused, and one is created only if none is found. Without sound or
  // player the scene goes on silently.
  if (!resources->GetResource(kOpeningSound, &sound) || sound == nullptr) {
    sound = nullptr;
    if (!resources->CreateResource(kOpeningSound, &sound)) sound = nullptr;
  }
  ICMediaPlayer* player = ICMediaPlayer::GetInstance();
  if (sound != nullptr && sound->GetData() != nullptr && player != nullptr)
    player->Play(static_cast<CMedia*>(sound->GetData()), 0, 0);
}

void CSwerveProgressScreen::UpdateLoading(int ms) {
  if (m_loadingStarted != 0) {
    if (m_bank != nullptr) {
      m_bank->HandleUpdate(ms);
      // A failed bank counts as finished, so the screen ends instead of waiting for progress that
      // will not come.
      if (m_bank->GetState() == kProgressBankFailed) {
        m_progress = 100;
        m_loadingDone = 1;
      } else {
        m_progress = m_bank->GetProgressPercent();
      }
    } else {
      m_progress = 100;
    }
  } else {
    m_elapsed += ms;
    if (m_elapsed >= m_minimumMs) m_loadingStarted = 1;
  }
  // Animation 1 is not played by time but set from the percentage, so 45 percent puts it at 0.45.
  if (m_current == 1 && m_animators[1] != nullptr)
    m_animators[1]->setPositionRatio(1, static_cast<float>(m_progress) / 100.0f);
  // Raised once; after that only a tap raises it again.
  if (m_progress > 99 && GetInterrupt() == 0 && m_finishReported == 0) {
    SetInterrupt(1);
    m_finishReported = 1;
  }
}

int CSwerveProgressScreen::HandleUpdate(int ms) {
  if (m_current < 0 || m_current > 1 || m_worlds[m_current] == nullptr) return 1;
  // The first frame counts as 0 ms, so time spent before it does not skip part of the animation.
  if (m_firstUpdate != 0) {
    m_firstUpdate = 0;
    ms = 0;
  }
  if (m_animators[m_current] != nullptr) m_animators[m_current]->update(ms);
  if (m_current == 1) {
    UpdateLoading(ms);
    return 1;
  }
  // A single scene has nothing to switch to: the bank loads behind it.
  if (m_sceneCount < 2) {
    const int before = m_elapsed;
    UpdateLoading(ms);
    if (before < kSoundAtMs && m_elapsed >= kSoundAtMs) PlayOpeningSound();
    return 1;
  }
  // Tested after the animator's update, so the switch happens in the frame in which the animation
  // stops.
  if (m_animators[0] != nullptr && m_animators[0]->getStatus(0) == Animator::kStopped) {
    SwitchToLoading();
    return 1;
  }
  const int before = m_elapsed;
  m_elapsed += ms;
  // True only in the frame that carries m_elapsed across the mark, so the sound starts once
  // however long the frames are.
  if (before < kSoundAtMs && m_elapsed >= kSoundAtMs) PlayOpeningSound();
  return 1;
}

int CSwerveProgressScreen::HandleEvent(uint32_t id, uint32_t p1, uint32_t p2) {
  if (id == flight::kKitTouchDown || id == flight::kKitMappedPress) {
    // A tap skips the first of two scenes and is still passed on. While the bank loads, taps are
    // only passed on; from 100 percent they raise the finish again.
    if (m_current == 0 && m_sceneCount >= 2) {
      SwitchToLoading();
      return PassEvent(id, p1, p2);
    }
    if (m_progress > 99) {
      SetInterrupt(1);
      return 1;
    }
    return PassEvent(id, p1, p2);
  }
  if (id == kSoftkeyAction) {
    SetInterrupt(2);
    return 1;
  }
  return PassEvent(id, p1, p2);
}

void CSwerveProgressScreen::DrawLocaleBadge() {
  CResourceManager* resources = ProgressResources();
  ICGraphics* graphics = ICGraphics::GetInstance();
  ICGraphics2d* g = ICGraphics2d::GetInstance();
  if (resources == nullptr || graphics == nullptr || g == nullptr) return;
  const char* code = resources->GetLocaleCode(resources->GetLocale());
  if (code == nullptr || strcmp(code, "ko") != 0) return;
  CResource* resource = nullptr;
  if (!resources->CreateResource(kProgressLocaleBadge, &resource) || resource == nullptr) return;
  // GetData is untyped, so the class id has to be checked before the cast.
  if (resource->GetClassId() == CResourceRenderSurface::kClassId &&
      resource->GetData() != nullptr) {
    auto* image = static_cast<ICRenderSurface*>(resource->GetData());
    uint32_t sw = 0, sh = 0, iw = 0, ih = 0;
    if (ICRenderSurface* target = graphics->GetTargetSurface()) target->GetWidthAndHeight(sw, sh);
    if (sw == 0 || sh == 0) sw = 480, sh = 320;
    image->GetWidthAndHeight(iw, ih);
    g->RenderBegin();
    g->PushTransform();
    // Offsets are in 1/65536 pixel: a 64 pixel image on a 480 pixel surface moves by 416 * 65536 =
    // 27262976. The 64-bit subtraction keeps an image wider than the surface from wrapping around.
    g->Translate(static_cast<int32_t>((static_cast<int64_t>(sw) - iw) * 65536), 0);
    g->Draw(*image, ICGraphics2d::FlipNone, nullptr);
    g->PopTransform();
    g->RenderEnd();
  }
  // Balances the CreateResource above, which runs again on each drawn frame.
  resources->ReleaseResource(kProgressLocaleBadge);
}

// Returns 1 only when the scene's drawing pass was run, 0 when something it needs is absent.
int CSwerveProgressScreen::HandleRender() {
  ICGraphics* graphics = ICGraphics::GetInstance();
  if (graphics != nullptr) {
    graphics->RenderBegin(nullptr);
    graphics->RenderEnd();
  }
  if (m_current > 1 || m_current < 0 || m_worlds[m_current] == nullptr || graphics == nullptr)
    return 0;
  CSwerve* swerve = CSwerve::GetInstance();
  ICRenderSurface* surface = graphics->GetTargetSurface();
  if (swerve == nullptr || swerve->m_graphics == nullptr || surface == nullptr) return 0;
  if (ZEMRAJNI_ADS_ENABLED != 0) {
    uint32_t w = 0, h = 0;
    surface->GetWidthAndHeight(w, h);
    // The viewport stores its height in 16 signed bits, so 0x8000 and above are not taken over.
    if (h > 0 && h < 0x8000) m_viewports[m_current].height = static_cast<int16_t>(h);
  }
  swerve->m_graphics->BindTarget(surface, &m_viewports[m_current], 1, 0);
  if (swerve->m_graphics->m_kitGraphics != nullptr)
    swerve->m_graphics->m_kitGraphics->renderWorld(m_worlds[m_current]);
  swerve->m_graphics->ReleaseTarget();
  // Drawn after the 3D target is released, so the badge lies over the scene.
  if (m_sceneIds[m_current] == kLoadingScene) DrawLocaleBadge();
  return 1;
}
