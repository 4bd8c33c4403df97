// Text-edit, network-access, publisher-logo, movie, critical-error, options
// and highscore screens.
#include <stdio.h>
#include <string.h>

#include "CApplet.h"
#include "CFTFont.h"
#include "CGameRecords.h"
#include "CResource.h"
#include "CRenderSurface.h"
#include "CScreens.h"
#include "CStdUtil_Android.h"
#include "CUtility.h"
#include "ICCore.h"
#include "ICGraphics.h"
#include "ICGraphics2d.h"
#include "ICMediaPlayer.h"
#include "ICMoviePlayer.h"
#include "ICRenderSurface.h"

namespace {

const CFont* MoreScreensFont0() {
  CFontMgr* fonts = CFontMgr::GetInstance();
  return fonts != nullptr ? static_cast<const CFont*>(fonts->GetFont(0)) : nullptr;
}

void StandardWidget(CUIWidget& widget, uint8_t transparent) {
  widget.SetID(0);
  widget.SetColor(kScreenColorA, kScreenColorB, kScreenColorHighlight);
  widget.SetTransparent(transparent);
}

CMedia* CreateMedia(int id) { return static_cast<CMedia*>(CSoftkeyScreen::CreatePayload(id)); }

// The limit is computed only for positive ms, so the subtraction cannot overflow. With a =
// 2147483600 and ms = 100 the limit is 2147483547, and the result stays at INT32_MAX instead of
// wrapping to a negative time.
int SaturatedAdd(int a, int ms) { return ms > 0 && a > INT32_MAX - ms ? INT32_MAX : a + ms; }

}  // namespace

// ---- CTextEditScreen ----

void CTextEditScreen::SetText(const wchar_t* text) {
  m_prompt.ReleaseMemory();
  if (text != nullptr) m_prompt.Concatenate(text);
}

void CTextEditScreen::SetText(int id) { CUtility::GetString(m_prompt, id); }

void CTextEditScreen::SetInitialValue(const wchar_t* text) {
  // Cleared before the null test, so a null text means an empty field.
  m_initialValue[0] = 0;
  if (text == nullptr) return;
  wcsncpy(m_initialValue, text, kValueChars);
  // wcsncpy writes no terminator when the source fills the buffer. Longer texts are cut to
  // kValueChars - 1 characters.
  m_initialValue[kValueChars - 1] = 0;
}

void CTextEditScreen::SetInitialValue(int value) {
  ICStdUtil::SWNPrintF(m_initialValue, kValueChars, L"%i", value);
}

const wchar_t* CTextEditScreen::GetTextPtr() const { return m_edit.GetTextPtr(); }

int CTextEditScreen::GetIntValue(int& out) const { return m_edit.GetIntValue(&out); }

int CTextEditScreen::Start() {
  CSoftkeyScreen::Start();
  return 0;
}

void CTextEditScreen::Stop() { CSoftkeyScreen::Stop(); }

void CTextEditScreen::Activate() {
  CWidgetScreen::Activate();
  // While editing only the soft-key rules stay: digits and arrows reach the field as keys.
  CUtility::UnregisterUIKeys();
}

// Activate has already dropped the UI keys, so the soft-key rules are what is left to remove.
void CTextEditScreen::Deactivate() { CUtility::UnregisterUISoftkeys(); }

void CTextEditScreen::Build() {
  CWidgetScreen::Build();
  const uint8_t clear = Transparent();
  const CFont* font = MoreScreensFont0();
  // An empty prompt adds no widget, and the page then holds just the edit field.
  if (m_prompt.m_nLength > 0) {
    StandardWidget(m_textWidget, clear);
    m_textWidget.SetAlignment(CUIWidget::kAlignHCenter);
    m_textWidget.SetFont(font);
    m_textWidget.SetText(m_prompt.m_pData);
    m_page.Add(&m_textWidget);
  }
  StandardWidget(m_edit, clear);
  m_edit.SetAlignment(CUIWidget::kAlignHCenter);
  m_edit.SetShadeColor(0xFF7E9092u);
  m_edit.SetFocusable(1);
  m_edit.SetSelectable(1);
  // Mode, length limit and initial value are read here, so they have to be set before Build runs.
  m_edit.SetInputMode(static_cast<eTextEditWidgetInputMode>(m_mode));
  m_edit.SetMaxChars(m_maxChars);
  m_edit.SetCaseMode(1, 1);
  m_edit.SetFont(font);
  m_edit.SetText(m_initialValue);
  m_page.Add(&m_edit);
}

// ---- CNetworkAccessScreen ----

int CNetworkAccessScreen::Start() {
  CSoftkeyScreen::Start();
  m_counter = 0;
  return 0;
}

int CNetworkAccessScreen::HandleUpdate(int ms) {
  const int result = CSoftkeyScreen::HandleUpdate(ms);
  m_counter = SaturatedAdd(m_counter, ms);
  // The counter restarts from 0 and drops the excess: 490 plus 33 gives 523, which becomes 0 and
  // not 23.
  if (m_counter >= 500) m_counter = 0;
  return result;
}

// ---- CZemraLogoScreen ----

void CZemraLogoScreen::CreateResources() {
  CSoftkeyScreen::CreateResources();
  m_logo = CreateImage(kLogoImage);
  m_jingle = CreateMedia(kJingle);
}

void CZemraLogoScreen::ReleaseResources() {
  CSoftkeyScreen::ReleaseResources();
  ReleaseResource(kLogoImage);
  ReleaseResource(kJingle);
  // Start and HandleRender test these pointers, so clearing them keeps both from using a released
  // resource.
  m_logo = nullptr;
  m_jingle = nullptr;
}

void CZemraLogoScreen::Build() {
  CSoftkeyScreen::Build();
  // HandleRender draws the logo first and the widgets after it, so the root must let the logo show
  // through.
  m_root.SetTransparent(1);
}

int CZemraLogoScreen::Start() {
  CSoftkeyScreen::Start();
  ICMediaPlayer* player = ICMediaPlayer::GetInstance();
  if (player != nullptr && m_jingle != nullptr) m_playId = player->Play(m_jingle, 0, 0);
  return 0;
}

void CZemraLogoScreen::Stop() {
  CSoftkeyScreen::Stop();
  ICMediaPlayer* player = ICMediaPlayer::GetInstance();
  // Ids from 1 up are taken as a running jingle. The id is cleared afterwards, so a repeated Stop
  // sends no second request to the player.
  if (player != nullptr && m_playId >= 1) player->Stop(m_playId);
  m_playId = 0;
}

void CZemraLogoScreen::Activate() {
  CSoftkeyScreen::Activate();
  CUtility::RegisterUIKeys();
}

void CZemraLogoScreen::Deactivate() {
  CSoftkeyScreen::Deactivate();
  CUtility::UnregisterUIKeys();
}

int CZemraLogoScreen::HandleUpdate(int ms) {
  const int result = CSoftkeyScreen::HandleUpdate(ms);
  // A negative m_elapsed means the clock has not started. The first update sets it to 0 and
  // discards its ms, so time spent before that frame does not shorten the animation.
  if (m_elapsed < 0) {
    m_elapsed = 0;
    return result;
  }
  m_elapsed = SaturatedAdd(m_elapsed, ms);
  // The jingle is cut off here if it outlasts the animation, and interrupt 1 reports the normal
  // end of the screen.
  if (m_elapsed > kEndAfter) {
    ICMediaPlayer* player = ICMediaPlayer::GetInstance();
    if (player != nullptr && m_playId >= 1) player->Stop(m_playId);
    SetInterrupt(1);
  }
  return result;
}

int CZemraLogoScreen::HandleEvent(uint32_t id, uint32_t p1, uint32_t p2) {
  switch (id) {
    case kWidgetEventActivate:
    case kUiSelect:
    case kMappedPointerPress:
    case kTouchDown:
      // A press moves the clock forward to kSkipTo and silences the jingle; the screen still ends
      // through HandleUpdate. Once the clock has reached kSkipTo, a press is consumed without
      // effect, so it cannot set the animation back.
      if (m_elapsed <= kSkipTo - 1) {
        m_elapsed = kSkipTo;
        ICMediaPlayer* player = ICMediaPlayer::GetInstance();
        if (player != nullptr && m_playId >= 1) player->Stop(m_playId);
      }
      return 1;
    case kWidgetEventBack:
      SetInterrupt(2);
      return 1;
    default:
      return CSoftkeyScreen::HandleEvent(id, p1, p2);
  }
}

// Computes the logo's frame from the time alone, with no stored state. After a 250 ms pause the
// logo slides in from the right in three hops until t = 1500, stands in the centre while its
// visible part widens at 1750 and 2000, then fades out between 2750 and 3250.
CZemraLogoScreen::Frame CZemraLogoScreen::FrameAt(int elapsed, int W, int H, int w, int h,
                                                  int narrowCut, int wideCut) {
  Frame f{false, 0, 0, w, 0};
  const int t = elapsed - 250;
  if (t <= 0) return f;
  f.drawn = true;
  // Centres the logo horizontally, rounding down for an odd logo on an even screen. W = 480 and w
  // = 200 give 480 - 340 - 0 = 140; w = 201 gives 480 - 340 - 1 = 139.
  const int centreX = W - static_cast<int>(static_cast<unsigned>(W + w) >> 1) - (w % 2);
  const int half = static_cast<int>(static_cast<unsigned>(H - h) >> 1);
  if (t <= 1500) {
    // Each hop lasts 500 ms, so m runs from 0 to 499 three times during the slide.
    const int m = t % 500;
    // The remaining distance shrinks evenly to 0. With W = 480 and w = 200 it starts near 340,
    // which puts x at the right edge, is 170 at t = 750 (x = 310), and is 0 at t = 1500 (x = 140).
    // The product is taken in 64 bits before the division.
    const int64_t travel =
        static_cast<int64_t>(static_cast<unsigned>(W + w) >> 1) * (1500 - t) / 1500;
    f.x = centreX + static_cast<int>(travel);
    // A parabola in m, scaled by 250 squared = 62500. With H = 320 and h = 100, y is 110 at m = 0,
    // 27 at m = 125 and 0 at m = 250, so each hop rises from the centre to the top edge and falls
    // back. At t = 1500 m is 0 again, which joins the resting position without a jump.
    f.y = static_cast<int>(static_cast<int64_t>((H - h) / 2) * (m - 250) * (m - 250) / 62500);
    f.sourceWidth = narrowCut;
  } else if (t <= 2000) {
    f.x = centreX;
    f.y = half;
    f.sourceWidth = t <= 1750 ? narrowCut : wideCut;
  } else {
    f.x = centreX;
    f.y = half;
    f.sourceWidth = w;
  }
  // The cuts are fixed sizes, so a logo narrower than a cut is shown whole and the source
  // rectangle stays inside the image.
  if (f.sourceWidth > w) f.sourceWidth = w;
  // Opacity is 16.16 fixed point, with 0x10000 as full. At t = 3000 the fade has taken off 250 *
  // 65536 / 500 = 32768, which leaves one half; from t = 3250 it is 0.
  if (t <= 2749)
    f.opacity = 0x10000;
  else if (t <= 3249)
    f.opacity = 0x10000 - static_cast<int32_t>((static_cast<int64_t>(t - 2750) << 16) / 500);
  else
    f.opacity = 0;
  return f;
}

int CZemraLogoScreen::HandleRender() {
  if (ICGraphics* graphics = ICGraphics::GetInstance()) graphics->ClearBuffers(0x70000);
  // Opens one begin/end pair around both the logo and the widgets, closed by RenderEnd below.
  RenderBegin();
  ICGraphics2d* g = ICGraphics2d::GetInstance();
  uint32_t w = 0, h = 0;
  int W = 0, H = 0;
  GetUiScreenSize(W, H);
  if (g != nullptr && m_logo != nullptr && m_logo->GetWidthAndHeight(w, h)) {
    // The cuts are of the logo's pixels: in drawing units as the renderer takes them.
    const Frame f = FrameAt(m_elapsed, W, H, static_cast<int>(w), static_cast<int>(h),
                            static_cast<int>(CRenderSurface::ImageUnits(kNarrowCut)),
                            static_cast<int>(CRenderSurface::ImageUnits(kWideCut)));
    if (f.drawn) {
      // Blend and colour are saved here and popped in reverse order after the draw, so the fade
      // does not carry over to the widgets.
      g->PushState(ICGraphics2d::Blend);
      g->PushState(ICGraphics2d::Color);
      g->Enable(ICGraphics2d::Blend);
      g->SetBlendArg(ICGraphics2d::ConstAlphaInvConstAlphaAdd);
      // Scales the 16.16 opacity to a byte: 0x10000 becomes 255 and 0x8000 becomes 127.
      const uint32_t alpha = static_cast<uint32_t>((static_cast<int64_t>(f.opacity) * 255) >> 16);
      g->SetColor((alpha << 24) | 0x00FFFFFFu);
      g->PushTransform();
      g->LoadIdentity();
      // Positions are whole units, and the transform takes 16.16 fixed point.
      g->Translate(f.x * 0x10000, f.y * 0x10000);
      CRectangle source;
      source.x = 0;
      source.y = 0;
      // The cut keeps the left part of the logo. Its left edge stays at f.x, so a wider cut
      // uncovers more on the right without moving what is already visible.
      source.width = f.sourceWidth;
      source.height = static_cast<int>(h);
      g->Draw(*m_logo, ICGraphics2d::FlipNone, &source);
      g->PopTransform();
      g->PopState(ICGraphics2d::Color);
      g->PopState(ICGraphics2d::Blend);
    }
  }
  // The buffers were cleared for this frame, so the whole widget tree has to be drawn again.
  m_root.SetDirty();
  // The base HandleRender must not open a begin/end pair of its own inside the one already open.
  // The flag is set back to 1 straight afterwards.
  m_renderWithBeginEnd = 0;
  CSoftkeyScreen::HandleRender();
  m_renderWithBeginEnd = 1;
  RenderEnd();
  return 1;
}

// ---- CMovieScreen ----

void CMovieScreen::SetFileName(const wchar_t* path) {
  m_path.ReleaseMemory();
  if (path != nullptr) m_path.Concatenate(path);
}

void CMovieScreen::Build() {
  CSoftkeyScreen::Build();
  m_root.SetTransparent(1);
}

int CMovieScreen::Start() {
  CSoftkeyScreen::Start();
  ICMoviePlayer* player = ICMoviePlayer::GetInstance();
  m_movieId =
      player != nullptr && m_path.m_pData != nullptr ? player->Play(m_path.m_pData, m_mimeKey) : 0;
  // A non-zero id also proves that player is not null, so the calls below need no further test.
  // They hand the screen size to the player as properties 8 and 9, with 6 and 7 set to 0.
  if (m_movieId != 0) {
    int W = 0, H = 0;
    GetUiScreenSize(W, H);
    player->SetProperty(m_movieId, 6, 0);
    player->SetProperty(m_movieId, 7, 0);
    player->SetProperty(m_movieId, 8, W);
    player->SetProperty(m_movieId, 9, H);
  }
  return 0;
}

void CMovieScreen::Stop() {
  CSoftkeyScreen::Stop();
  if (ICMoviePlayer* player = ICMoviePlayer::GetInstance()) player->Stop(0);
}

void CMovieScreen::Activate() {
  CSoftkeyScreen::Activate();
  CUtility::RegisterUIKeys();
}

void CMovieScreen::Deactivate() {
  CSoftkeyScreen::Deactivate();
  CUtility::UnregisterUIKeys();
}

int CMovieScreen::HandleUpdate(int ms) {
  const int result = CSoftkeyScreen::HandleUpdate(ms);
  ICMoviePlayer* player = ICMoviePlayer::GetInstance();
  // The end of the movie closes the screen with the same interrupt as a tap. A missing player does
  // so on the first update, so the screen cannot hang.
  if (player == nullptr || !player->IsPlaying(m_movieId)) SetInterrupt(1);
  return result;
}

int CMovieScreen::HandleEvent(uint32_t id, uint32_t p1, uint32_t p2) {
  switch (id) {
    case kWidgetEventActivate:
    case kUiSelect:
    case kMappedPointerPress:
    case kTouchDown:
      // Only the interrupt is raised here; the movie itself is halted in Stop.
      SetInterrupt(1);
      return 1;
    case kWidgetEventBack:
      SetInterrupt(2);
      return 1;
    default:
      return CSoftkeyScreen::HandleEvent(id, p1, p2);
  }
}

// ---- CCriticalErrorScreen ----

void CCriticalErrorScreen::SetInfo(const CFont* font, const wchar_t* message, int displayMs) {
  // Font and message are kept as pointers, so the caller must keep both alive while the screen is
  // in use.
  m_font = font;
  m_message = message;
  m_displayMs = displayMs;
}

void CCriticalErrorScreen::Build() {
  CSoftkeyScreen::Build();
  // Without a font or a message no text widget is added, but HandleUpdate still ends the screen on
  // time.
  if (m_font == nullptr || m_message == nullptr) return;
  StandardWidget(m_textWidget, 0);
  m_textWidget.SetAlignment(CUIWidget::kAlignHCenter);
  m_textWidget.SetFont(m_font);
  m_textWidget.SetText(m_message);
  m_root.AddChild(&m_textWidget, 0);
}

void CCriticalErrorScreen::Layout() {
  CSoftkeyScreen::Layout();
  // The text fills the whole root, so this has to follow the base layout.
  m_textWidget.SetRect(m_root.m_rect);
}

int CCriticalErrorScreen::HandleUpdate(int ms) {
  CSoftkeyScreen::HandleUpdate(ms);
  m_elapsed = SaturatedAdd(m_elapsed, ms);
  // A display time of 0 or less ends the screen on its first update.
  if (m_elapsed >= m_displayMs) m_interrupt = 1;
  return 1;
}

void CCriticalErrorScreen::Activate() {
  CSoftkeyScreen::Activate();
  CUtility::RegisterUIKeys();
}

void CCriticalErrorScreen::Deactivate() {
  CSoftkeyScreen::Deactivate();
  CUtility::UnregisterUIKeys();
}

// ---- COptionsScreen ----

namespace {
// In both tables entry 0 is the text for the setting switched off and entry 1 for switched on.
const int kTableOptionsSound[2] = {0x21FF04B4, 0x21FF04E6};
const int kTableOptionsVibration[2] = {0x21FF045D, 0x21FF0154};
constexpr int kNoSoundText = 0x21FF051D, kNoVibrationText = 0x21FF01D4, kVolumeFormat = 0x21FF0179;
// These string ids serve twice: BuildOptionsText shows them as the row's text, and HandleEvent
// switches on them to choose the device call.
constexpr int kOrientationKeep = 0x21FF0173, kOrientationLeft = 0x21FF0129,
              kOrientationRight = 0x21FF03F6, kOrientationFlip = 0x21FF0359,
              kOrientationDefault = 0x21FF0111;
}  // namespace

// The screen edits its own copies. COptionsMgr is written when the user confirms, so backing out
// can restore the stored values. The volume is capped at 10, the last of its 11 pages.
COptionsScreen::COptionsScreen() {
  if (COptionsMgr* options = COptionsMgr::GetInstance()) {
    m_sound = options->m_sound;
    m_vibration = options->m_vibration;
    m_volume = options->m_volume > 10 ? 10 : options->m_volume;
  }
}

void COptionsScreen::CreateResources() {
  CWidgetScreen::CreateResources();
  m_arrowLeft = CreateImage(kArrowLeft);
  m_arrowRight = CreateImage(kArrowRight);
  m_preview = CreateMedia(kPreviewSound);
}

void COptionsScreen::ReleaseResources() {
  CWidgetScreen::ReleaseResources();
  ReleaseResource(kArrowLeft);
  ReleaseResource(kArrowRight);
  ReleaseResource(kPreviewSound);
  m_arrowLeft = m_arrowRight = nullptr;
  m_preview = nullptr;
}

void COptionsScreen::SetupNavigator(CNavigatorWidget& navigator, int id, bool switchable, int pages,
                                    int selection) {
  StandardWidget(navigator, Transparent());
  navigator.SetID(id);
  navigator.SetAlignment(TextAlignment());
  navigator.SetFont(MoreScreensFont0());
  // A setting that cannot be switched gets no arrows and no focus. BuildOptionsText later reads
  // the focus flag to pick the matching text.
  if (switchable) {
    navigator.SetLeftImage(m_arrowLeft);
    navigator.SetRightImage(m_arrowRight);
  }
  // Zero pages means the count is not known yet; for the orientation row BuildOptionsText sets it.
  if (pages > 0) navigator.SetPageCount(pages);
  navigator.SetFocusable(switchable ? 1 : 0);
  navigator.SetSelectable(switchable ? 1 : 0);
  navigator.SetSelectionIndex(selection);
  m_page.Add(&navigator);
}

void COptionsScreen::Build() {
  CWidgetScreen::Build();
  ICCore* core = CApplet::m_pCore;
  if (core == nullptr) return;
  if (core->m_soundSettingOffered) {
    const bool switchable = core->m_soundSwitchable != 0;
    // Two pages stand for off and on. A fixed setting has one page, so its selection is 0 whatever
    // m_sound holds.
    SetupNavigator(m_navigators[0], kSound, switchable, switchable ? 2 : 1,
                   switchable ? m_sound : 0);
  }
  if (core->m_vibrationSettingOffered) {
    const bool switchable = core->m_vibrationSwitchable != 0;
    SetupNavigator(m_navigators[1], kVibration, switchable, switchable ? 2 : 1,
                   switchable ? m_vibration : 0);
  }
  // The volume row needs a switchable sound setting. Its 11 pages are the volumes 0 to 10, so the
  // page index is the volume itself.
  if (core->m_soundSettingOffered && core->m_soundSwitchable)
    SetupNavigator(m_navigators[2], kVolume, true, 11, m_volume);
  if (core->ApplicationCanSetOrientation())
    SetupNavigator(m_navigators[3], kOrientation, true, 0, 0);
}

void COptionsScreen::Layout() {
  CWidgetScreen::Layout();
  BuildOptionsText();
}

void COptionsScreen::BuildOptionsText() {
  // Focusable stands for switchable here, as set by SetupNavigator, so Build has to run before
  // this.
  CUtility::GetString(m_texts[0], m_navigators[0].GetFocusable()
                                      ? kTableOptionsSound[m_sound ? 1 : 0]
                                      : kNoSoundText);
  CUtility::GetString(m_texts[1], m_navigators[1].GetFocusable()
                                      ? kTableOptionsVibration[m_vibration ? 1 : 0]
                                      : kNoVibrationText);
  CStrWChar format;
  CUtility::GetString(format, kVolumeFormat);
  wchar_t volume[kVolumeTextChars];
  FormatPackInt(volume, kVolumeTextChars, format.m_pData != nullptr ? format.m_pData : L"",
                m_volume);
  m_texts[2].ReleaseMemory();
  m_texts[2].Concatenate(volume);
  m_texts[3].ReleaseMemory();
  ICCore* core = CApplet::m_pCore;
  if (core != nullptr && core->ApplicationCanSetOrientation()) {
    // The list is rebuilt on each call from what the device allows, so an index has no fixed
    // meaning. If only right and default are possible, it holds keep, right and default, and index
    // 2 means default.
    m_orientationCount = 0;
    m_orientationItems[m_orientationCount++] = kOrientationKeep;
    if (core->DeviceOrientationCanSetRotateLeft())
      m_orientationItems[m_orientationCount++] = kOrientationLeft;
    if (core->DeviceOrientationCanSetRotateRight())
      m_orientationItems[m_orientationCount++] = kOrientationRight;
    if (core->DeviceOrientationCanSetFlip())
      m_orientationItems[m_orientationCount++] = kOrientationFlip;
    if (core->DeviceOrientationCanSetDefault())
      m_orientationItems[m_orientationCount++] = kOrientationDefault;
    m_navigators[3].SetPageCount(m_orientationCount);
    // The list may have become shorter since the index was chosen; resetting it keeps the lookup
    // below in range.
    if (m_orientationIndex >= m_orientationCount) m_orientationIndex = 0;
    CUtility::GetString(m_texts[3], m_orientationItems[m_orientationIndex]);
  }
  for (int i = 0; i < 4; ++i)
    m_navigators[i].SetSingleText(m_texts[i].m_pData != nullptr ? m_texts[i].m_pData : L"");
}

int COptionsScreen::Start() {
  CSoftkeyScreen::Start();
  if (CGameData* data = CGameData::GetInstance()) data->m_bOptionsScreenOpen = 1;
  return 0;
}

void COptionsScreen::Stop() {
  CSoftkeyScreen::Stop();
  if (CGameData* data = CGameData::GetInstance()) data->m_bOptionsScreenOpen = 0;
  // m_previewId holds either a sound or a vibration, whichever was started last, so both kinds are
  // stopped for it.
  if (m_previewId != 0) {
    if (ICMediaPlayer* player = ICMediaPlayer::GetInstance()) {
      player->Stop(m_previewId);
      player->StopVibrate(m_previewId);
    }
    m_previewId = 0;
  }
}

// Passes settings to the players without storing them, which lets HandleEvent use it for trying
// out, confirming and undoing a change.
void COptionsScreen::Apply(uint8_t sound, uint8_t vibration, uint8_t volume) {
  if (ICMediaPlayer* player = ICMediaPlayer::GetInstance()) {
    player->SetSoundEnabled(sound);
    player->SetVibrationEnabled(vibration);
    player->SetVolume(volume);
  }
  if (ICMoviePlayer* movies = ICMoviePlayer::GetInstance()) movies->SetVolume(volume);
}

int COptionsScreen::HandleEvent(uint32_t id, uint32_t p1, uint32_t p2) {
  ICMediaPlayer* player = ICMediaPlayer::GetInstance();
  if (id == kWidgetEventChanged) {
    // p2 carries the low 32 bits of the sender's argument. A change from a widget that is not one
    // of the four rows is consumed without effect.
    CNavigatorWidget* navigator = nullptr;
    for (CNavigatorWidget& n : m_navigators)
      if (static_cast<uint32_t>(n.AsArg()) == p2) navigator = &n;
    if (navigator == nullptr) return 1;
    const int selection = navigator->GetSelectionIndex();
    switch (navigator->GetID()) {
      case kSound:
        m_sound = selection != 0 ? 1 : 0;
        // Applied before the preview starts, so the sound is already enabled when it is played.
        Apply(m_sound, m_vibration, m_volume);
        if (m_sound && player != nullptr && m_preview != nullptr)
          m_previewId = player->Play(m_preview, 0, 0);
        break;
      case kVibration:
        m_vibration = selection != 0 ? 1 : 0;
        Apply(m_sound, m_vibration, m_volume);
        if (m_vibration && player != nullptr) m_previewId = player->Vibrate(500, 0);
        break;
      case kVolume:
        m_volume = static_cast<uint8_t>(selection < 0 ? 0 : (selection > 10 ? 10 : selection));
        if (player != nullptr) player->SetVolume(m_volume);
        break;
      case kOrientation:
        // Only the index is noted; the device is not turned until the user confirms.
        // BuildOptionsText below resets an index beyond the list.
        m_orientationIndex = static_cast<uint8_t>(selection < 0 ? 0 : selection);
        break;
      default:
        break;
    }
    BuildOptionsText();
    m_root.SetDirty();
    return 1;
  }
  // Key codes 17 and 18 step the volume up and down whichever row has the focus. The value stays
  // within 0 to 10, and the volume row is moved along with it.
  if (id == kEventKeyDown && (p1 == 17 || p1 == 18)) {
    if (p1 == 17 && m_volume <= 9) ++m_volume;
    if (p1 == 18 && m_volume > 0) --m_volume;
    if (player != nullptr) player->SetVolume(m_volume);
    if (ICMoviePlayer* movies = ICMoviePlayer::GetInstance()) movies->SetVolume(m_volume);
    m_navigators[2].SetSelectionIndex(m_volume);
    BuildOptionsText();
    return 1;
  }
  if (id == kWidgetEventActivate) {
    COptionsMgr* options = COptionsMgr::GetInstance();
    if (options != nullptr) {
      // Confirming writes the edited copies to the manager. Without a manager nothing is stored,
      // but the orientation is still set and the screen closes.
      options->m_sound = m_sound;
      options->m_vibration = m_vibration;
      options->m_volume = m_volume;
      Apply(options->m_sound, options->m_vibration, options->m_volume);
    }
    ICCore* core = CApplet::m_pCore;
    // The count is above 0 once BuildOptionsText has filled the list, so the lookup does not read
    // an empty one.
    if (core != nullptr && core->ApplicationCanSetOrientation() && m_orientationCount > 0) {
      switch (m_orientationItems[m_orientationIndex]) {
        case kOrientationLeft:
          core->DeviceOrientationSetRotateLeft();
          break;
        case kOrientationRight:
          core->DeviceOrientationSetRotateRight();
          break;
        case kOrientationFlip:
          core->DeviceOrientationSetFlip();
          break;
        case kOrientationDefault:
          core->DeviceOrientationSetDefault();
          break;
        // The keep entry ends up here and leaves the device as it is.
        default:
          break;
      }
    }
    // Stores what the device reports after the change, not the chosen entry, so keep records the
    // present orientation too.
    if (options != nullptr && core != nullptr)
      options->m_orientation = static_cast<uint8_t>(core->GetDeviceOrientation());
    SetInterrupt(1);
    return 1;
  }
  if (id == kWidgetEventBack) {
    // Changes have already reached the players while the user tried them. With a stored volume of
    // 7 and a trial value of 3, this sets 7 again. The orientation needs no undo, because it is
    // not touched before confirming.
    if (COptionsMgr* options = COptionsMgr::GetInstance())
      Apply(options->m_sound, options->m_vibration, options->m_volume);
    SetInterrupt(2);
    return 1;
  }
  return CSoftkeyScreen::HandleEvent(id, p1, p2);
}

// ---- CHighscoreScreen ----

void CHighscoreScreen::SetHighscoreMgrInfo(const int* titles, int pageCount, int page) {
  m_useRecord = 1;
  // The title list is kept as a pointer. It must hold pageCount string ids and outlive its use by
  // BuildHSTitleInfo.
  m_titles = titles;
  m_pageCount = pageCount;
  m_currentPage = page;
}

void CHighscoreScreen::CreateResources() {
  CWidgetScreen::CreateResources();
  m_arrowLeft = CreateImage(COptionsScreen::kArrowLeft);
  m_arrowRight = CreateImage(COptionsScreen::kArrowRight);
}

void CHighscoreScreen::ReleaseResources() {
  CWidgetScreen::ReleaseResources();
  ReleaseResource(COptionsScreen::kArrowLeft);
  ReleaseResource(COptionsScreen::kArrowRight);
  m_arrowLeft = m_arrowRight = nullptr;
}

void CHighscoreScreen::Build() {
  CWidgetScreen::Build();
  const uint8_t clear = Transparent();
  // With a single page there is nothing to browse, so the navigator is left out. Otherwise it goes
  // into the header of the layout and not into the page with the table.
  if (m_pageCount > 1) {
    StandardWidget(m_navigator, clear);
    m_navigator.SetAlignment(TextAlignment());
    m_navigator.SetLeftImage(m_arrowLeft);
    m_navigator.SetRightImage(m_arrowRight);
    m_navigator.SetPageCount(m_pageCount);
    m_navigator.SetFocusable(0);
    m_navigator.SetSelectable(0);
    m_navigator.SetSelectionIndex(m_currentPage);
    m_navigator.SetFont(MoreScreensFont0());
    m_layout.Add(&m_navigator, kLayoutHeaderControl);
  }
  StandardWidget(m_table, clear);
  m_table.SetAlignment(TextAlignment());
  m_table.SetAttributes(5, 2, 0, 0);
  m_page.Add(&m_table);
  BuildHSTitleInfo();
  BuildHSTableInfo();
}

void CHighscoreScreen::BuildHSTitleInfo() {
  m_title.ReleaseMemory();
  // The page index is kept inside the title list.
  const int id = m_titles != nullptr && m_currentPage >= 0 && m_currentPage < m_pageCount
                     ? m_titles[m_currentPage]
                     : 0;
  // Id 0 stands for no title, which leaves the string empty.
  if (id != 0) CUtility::GetString(m_title, id);
  m_navigator.SetSingleText(m_title.m_pData != nullptr ? m_title.m_pData : L"");
}

void CHighscoreScreen::BuildHSTableInfo() {
  // Clearing the rows first means that without a record the table shows placeholder names with
  // score 0, not the rows of an earlier page.
  for (int i = 0; i < 5; ++i) {
    m_names[i] = nullptr;
    m_scores[i] = 0;
  }
  CHighscoreMgr* record = m_useRecord ? CHighscoreMgr::GetInstance() : nullptr;
  for (int i = 0; i < 5; ++i) {
    if (record != nullptr) {
      m_names[i] = record->GetName(m_currentPage, i);
      m_scores[i] = record->GetScore(m_currentPage, i);
    }
    // An empty or missing name is replaced by the placeholder, while the score read for that row
    // is kept.
    if (m_names[i] == nullptr || m_names[i][0] == 0) m_names[i] = L"xxx";
  }
  m_table.SetContent(MoreScreensFont0(), m_names, m_scores, 5);
}

int CHighscoreScreen::HandleEvent(uint32_t id, uint32_t p1, uint32_t p2) {
  if (id == kWidgetEventChanged) {
    // The navigator already holds the new page. Title and table both depend on m_currentPage, so
    // both are rebuilt before the redraw.
    m_currentPage = m_navigator.GetSelectionIndex();
    BuildHSTitleInfo();
    BuildHSTableInfo();
    m_root.SetDirty();
    return 1;
  }
  return CSoftkeyScreen::HandleEvent(id, p1, p2);
}
