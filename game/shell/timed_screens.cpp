// Image, progress, resource-loading and game screens.
#include "CApp.h"
#include "CApplet.h"
#include "CFTFont.h"
#include "CGameRecords.h"
#include "CRandGen.h"
#include "CResBank.h"
#include "CScreens.h"
#include "CUtility.h"
#include "FernixGame.h"
#include "VIdirorOdov.h"
#include "ICCore.h"
#include "ICMediaPlayer.h"

namespace {

// Returns null when there is no font manager.
const CFont* TimedScreenFont0() {
  CFontMgr* fonts = CFontMgr::GetInstance();
  return fonts != nullptr ? static_cast<const CFont*>(fonts->GetFont(0)) : nullptr;
}

// Lays the widget out in r and centres it by its content size.
void CentreIn(CUIWidget& widget, const CRectangle& r) {
  widget.SetRect(r);
  // The content size is read only after a layout in the full rectangle. Content of 100 by 50 in
  // 480 by 320 then lands at 190, 135; content larger than the rectangle gets a negative offset.
  widget.HandleLayout();
  const int w = widget.m_contentWidth, h = widget.m_contentHeight;
  widget.SetRect((r.width - w) >> 1, (r.height - h) >> 1, w, h);
}

// Uses the registered generator if there is one and makes a new one only while an application is
// running; otherwise the result is null and callers must allow for it.
CRandGen* RandGen() {
  if (CSingleton* found = CSingleton::GetFromSingletonTable(CRandGen::kClassId))
    return static_cast<CRandGen*>(found);
  return CApp::Running() != nullptr ? new CRandGen() : nullptr;
}

GameNodeFactory g_gameNodeFactory = nullptr;

}  // namespace

// Returns the factory it replaces so the caller can put it back. Setting null brings back the
// built-in node.
GameNodeFactory SetGameNodeFactory(GameNodeFactory factory) {
  GameNodeFactory previous = g_gameNodeFactory;
  g_gameNodeFactory = factory;
  return previous;
}

// The caller owns the node; CGameScreen deletes it in Stop or in its destructor.
CNode* CreateGameNode() {
  return g_gameNodeFactory != nullptr ? g_gameNodeFactory() : new VIdirorOdov();
}

// ---- CImageScreen ----

void CImageScreen::SetInfo(uint32_t background, int imageId, int displayMs) {
  // Only stores the values. CreateResources reads the image id, so this has to be called first; an
  // id of 0 means no image.
  m_background = background;
  m_imageId = imageId;
  m_displayMs = displayMs;
}

void CImageScreen::CreateResources() {
  CWidgetScreen::CreateResources();
  if (m_imageId != 0) m_image = CreateImage(m_imageId);
}

void CImageScreen::ReleaseResources() {
  CWidgetScreen::ReleaseResources();
  if (m_imageId != 0) ReleaseResource(m_imageId);
  // Build and Layout test this pointer, so clearing it keeps them from using an image that has
  // been released.
  m_image = nullptr;
}

void CImageScreen::Build() {
  CWidgetScreen::Build();
  if (m_image == nullptr) return;
  m_imageWidget.SetID(0);
  m_imageWidget.SetColor(m_background, kScreenColorB, kScreenColorHighlight);
  m_imageWidget.SetImage(m_image);
  m_root.AddChild(&m_imageWidget, 0);
}

void CImageScreen::Layout() {
  CWidgetScreen::Layout();
  if (m_image != nullptr) CentreIn(m_imageWidget, m_root.m_rect);
}

int CImageScreen::HandleUpdate(int ms) {
  const int result = CSoftkeyScreen::HandleUpdate(ms);
  // A negative time marks the first update, whose ms is thrown away, so time spent before the
  // screen was running does not shorten its display.
  if (m_elapsed < 0) {
    m_elapsed = 0;
    return result;
  }
  // Stops at INT32_MAX instead of overflowing: at 2147483640 a step of 16 exceeds INT32_MAX - 16,
  // so the limit is stored.
  m_elapsed = ms > 0 && m_elapsed > INT32_MAX - ms ? INT32_MAX : m_elapsed + ms;
  if (m_elapsed >= m_displayMs) SetInterrupt(1);
  return result;
}

// Select, activation, a press and a change of screen size end the screen with interrupt 1, the
// same as running out of time. Back gives 2, so the owner can tell them apart.
int CImageScreen::HandleEvent(uint32_t id, uint32_t p1, uint32_t p2) {
  switch (id) {
    case kWidgetEventActivate:
    case kUiSelect:
    case kScreenSizeChanged:
    case kMappedPointerPress:
    case kTouchDown:
      SetInterrupt(1);
      return 1;
    case kWidgetEventBack:
      SetInterrupt(2);
      return 1;
    default:
      return CSoftkeyScreen::HandleEvent(id, p1, p2);
  }
}

// ---- CProgressScreen ----

void CProgressScreen::SetInfo(uint32_t background, int imageId, int textId) {
  m_background = background;
  m_imageId = imageId;
  m_textId = textId;
}

void CProgressScreen::CreateResources() {
  CWidgetScreen::CreateResources();
  if (m_imageId != 0) m_image = CreateImage(m_imageId);
  if (m_textId != 0) m_textPayload = CreateText(m_textId);
}

void CProgressScreen::ReleaseResources() {
  CWidgetScreen::ReleaseResources();
  if (m_imageId != 0) ReleaseResource(m_imageId);
  if (m_textId != 0) ReleaseResource(m_textId);
  m_image = nullptr;
  m_textPayload = nullptr;
}

// Image and text are added only if their resources were loaded; the bar is always there. Layout
// makes the same tests, so the two must stay in step.
void CProgressScreen::Build() {
  CWidgetScreen::Build();
  if (m_image != nullptr) {
    m_imageWidget.SetID(0);
    m_imageWidget.SetColor(m_background, kScreenColorB, kScreenColorHighlight);
    m_imageWidget.SetImage(m_image);
    m_root.AddChild(&m_imageWidget, 0);
  }
  if (m_textPayload != nullptr) {
    m_textWidget.SetID(0);
    m_textWidget.SetAlignment(CUIWidget::kAlignHCenter);
    m_textWidget.SetColor(kScreenColorA, kScreenColorB, kScreenColorHighlight);
    m_textWidget.SetTransparent(0);
    m_textWidget.SetFont(TimedScreenFont0());
    m_textWidget.SetText(m_textPayload->m_pData);
    m_root.AddChild(&m_textWidget, 0);
  }
  m_bar.SetID(0);
  m_bar.SetAlignment(CUIWidget::kAlignHCenter);
  m_bar.SetColor(0xFF000000u, 0xFFFF9600u, 0xFFFF6400u);
  m_bar.SetShadeColor(0xFF7E9092u);
  m_bar.SetTransparent(0);
  m_root.AddChild(&m_bar, 0);
}

void CProgressScreen::Layout() {
  CWidgetScreen::Layout();
  const CRectangle r = m_root.m_rect;
  // Running offset from the top for the next item. At height 320 without an image it starts at
  // 245. With an image 100 high it starts at 215, and a text 20 high then moves the bar to 240.
  int line = r.height * 3 / 4 + 5;
  if (m_image != nullptr) {
    CentreIn(m_imageWidget, r);
    line = (r.height + m_imageWidget.m_contentHeight) / 2 + 5;
  }
  if (m_textPayload != nullptr) {
    // The text gets the full rectangle first so that its height is measured at the real width;
    // only then is it placed.
    m_textWidget.SetRect(r);
    const int h = m_textWidget.GetContentHeight();
    m_textWidget.SetRect(r.x, r.y + line, r.width, h);
    line += h + 5;
  }
  m_bar.SetWidth(2 * CProgressWidget::GetStandardProgressWidth());
  m_bar.SetLength(r.width * 3 / 4);
  m_bar.SetRect(r);
  const int h = m_bar.GetContentHeight();
  m_bar.SetRect(r.x, r.y + line, r.width, h);
}

int CProgressScreen::HandleUpdate(int ms) {
  CSoftkeyScreen::HandleUpdate(ms);
  if (m_percent != m_bar.GetPercent()) {
    m_bar.SetPercent(m_percent);
    m_changed = 1;
  }
  // The test for 0 keeps an interrupt already raised, such as 2 for back, from being replaced by
  // 1.
  if (m_percent >= 100 && GetInterrupt() == 0) SetInterrupt(1);
  return 1;
}

int CProgressScreen::HandleEvent(uint32_t id, uint32_t p1, uint32_t p2) {
  if (id == kWidgetEventBack) {
    SetInterrupt(2);
    return 1;
  }
  return CSoftkeyScreen::HandleEvent(id, p1, p2);
}

// ---- CResLoadScreen ----

void CResLoadScreen::SetResInfo(CResBank* bank, uint32_t bankId, int minimumMs) {
  // The bank is created here but loads nothing until HandleUpdate drives it. A null bank is
  // allowed and ends as a failed load.
  m_bank = bank;
  if (bank != nullptr) bank->Create(bankId);
  m_minimumMs = minimumMs;
}

int CResLoadScreen::Start() {
  CSoftkeyScreen::Start();
  // The bar stays hidden through the minimum time and appears when loading starts.
  m_bar.SetVisible(0);
  return 0;
}

void CResLoadScreen::Stop() { CSoftkeyScreen::Stop(); }

int CResLoadScreen::HandleUpdate(int ms) {
  // The base runs first and shows the percentage of the previous update, so reaching 100 below
  // raises the interrupt one update later.
  CProgressScreen::HandleUpdate(ms);
  if (!m_loading) {
    m_elapsed = ms > 0 && m_elapsed > INT32_MAX - ms ? INT32_MAX : m_elapsed + ms;
    // With a minimum of 500 and steps of 200, the third update reaches 600 and starts loading.
    if (m_elapsed >= m_minimumMs) {
      m_loading = 1;
      m_bar.SetVisible(1);
    }
  }
  // Loading begins on the update that reaches the minimum time.
  if (m_loading) {
    if (m_bank == nullptr) {
      m_percent = 100;
      m_bankFailed = 1;
      return 1;
    }
    m_bank->HandleUpdate(ms);
    if (m_bank->GetState() == CResBank::kFailed) {
      // A failure also reports 100, so the screen still finishes with interrupt 1; m_bankFailed is
      // what tells the two outcomes apart.
      m_percent = 100;
      m_bankFailed = 1;
    } else {
      m_percent = m_bank->GetProgressPercent();
    }
  }
  return 1;
}

int CResLoadScreen::HandleEvent(uint32_t id, uint32_t p1, uint32_t p2) {
  if (id == kUiSelect) {
    // Select skips the rest of the wait, not the loading: the next update finds the minimum
    // reached and starts the bank.
    m_elapsed = m_minimumMs;
    return 1;
  }
  return CProgressScreen::HandleEvent(id, p1, p2);
}

// ---- CGameScreen ----

CGameScreen::~CGameScreen() { delete m_game; }

int CGameScreen::Start() {
  CSoftkeyScreen::Start();
  CGameData* data = CGameData::GetInstance();
  // Runs before the node is created, so a saved game is dealt with before the game starts.
  if (data != nullptr && data->m_bLoadSavedGame) LoadGame();
  m_game = CreateGameNode();
  if (m_game != nullptr) m_game->Start();
  return 0;
}

void CGameScreen::Stop() {
  CSoftkeyScreen::Stop();
  if (ICMediaPlayer* player = ICMediaPlayer::GetInstance()) {
    player->Stop(0);
    player->StopVibrate(0);
  }
  // The node is stopped before it is deleted, and the null pointer makes later updates, renders
  // and events pass it by.
  if (m_game != nullptr) m_game->Stop();
  delete m_game;
  m_game = nullptr;
}

void CGameScreen::Activate() {
  CSoftkeyScreen::Activate();
  // Paired with the call in Deactivate, so the game keys are registered only while this screen is
  // active.
  CUtility::RegisterGameKeys();
  if (m_game != nullptr) m_game->Activate();
}

void CGameScreen::Deactivate() {
  CSoftkeyScreen::Deactivate();
  CUtility::UnregisterGameKeys();
  if (m_game != nullptr) m_game->Deactivate();
}

void CGameScreen::Layout() {
  CSoftkeyScreen::Layout();
  // The root must not paint a background, because the game is drawn beneath it.
  m_root.SetTransparent(1);
}

int CGameScreen::HandleUpdate(int ms) {
  CSoftkeyScreen::HandleUpdate(ms);
  if (m_game != nullptr) {
    m_game->HandleUpdate(ms);
    TakeGameInterrupt();
  }
  return 1;
}

int CGameScreen::HandleRender() {
  if (m_game != nullptr) m_game->HandleRender();
  // The game has just drawn over the whole frame, so the widgets are marked dirty to be drawn
  // again on top of it.
  m_root.SetDirty();
  CSoftkeyScreen::HandleRender();
  return 1;
}

int CGameScreen::HandleEvent(uint32_t id, uint32_t p1, uint32_t p2) {
  CSoftkeyScreen::HandleEvent(id, p1, p2);
  // The end action is handled here and does not reach the node. The score is a random number drawn
  // with kScoreRange, or 0 without a generator.
  if (id == kGameActionEnd) {
    CRandGen* rand = RandGen();
    CGameData* data = CGameData::GetInstance();
    if (data != nullptr)
      data->m_lastScore = rand != nullptr ? static_cast<int32_t>(rand->GetRand(kScoreRange)) : 0;
    SetInterrupt(1);
    return 1;
  }
  if (m_game == nullptr) return 0;
  const int result = m_game->HandleEvent(id, p1, p2);
  // Taken here as well as in HandleUpdate, so an interrupt raised by an event takes effect without
  // waiting for the next update.
  TakeGameInterrupt();
  return result;
}

void CGameScreen::TakeGameInterrupt() {
  // The game ends (1) or asks for the pause menu (2) through its node's interrupt.
  if (m_game == nullptr || m_game->GetInterrupt() == 0) return;
  SetInterrupt(m_game->GetInterrupt());
  // Cleared only after it has been copied, so the same request is not raised again on the next
  // update.
  m_game->ClearInterrupt();
}

// Returns 0 without a save manager, otherwise the result of Write. The first payload byte is set
// before writing so that it is part of what is stored.
int CGameScreen::SaveGame() {
  CSaveGameMgr* saves = CSaveGameMgr::GetInstance();
  if (saves == nullptr) return 0;
  saves->m_payload[0] = 1;
  return saves->Write();
}

void CGameScreen::LoadGame() { CSaveGameMgr::GetInstance(); }
