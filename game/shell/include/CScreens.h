// The game's screens: nodes that own a widget tree. CSoftkeyScreen carries
// the root container and the soft-key bar; CWidgetScreen adds the framed
// page with title, background and slider; the concrete screens fill the
// page. A screen reports its end through the node's interrupt (1 accepted or
// timed out, 2 back).
#ifndef VAYLO_CSCREENS_H
#define VAYLO_CSCREENS_H

#include <stdint.h>
#include <wchar.h>

#include "CBarWidgets.h"
#include "CContainerWidget.h"
#include "CFrameWidget.h"
#include "CImageWidgets.h"
#include "CNode.h"
#include "CPageWidget.h"
#include "CSelectItemWidget.h"
#include "CSoftkeyWidget.h"
#include "CTableWidgets.h"
#include "CTextEditWidget.h"
#include "CStrChar.h"
#include "CTextWidgets.h"

class CResBank;
class ICRenderSurface;

// Standard widget colours (foreground, background, highlight as SetColor takes them).
constexpr uint32_t kScreenColorA = 0xFF000000u;
constexpr uint32_t kScreenColorB = 0xFFFFFFFFu;
// A deep blue under the selected item: its text (240, 192, 32) reads at 6.3:1.
constexpr uint32_t kScreenColorHighlight = 0xFF1E3A78u;
// A burnt orange behind a screen's title: the text reads on it at 5:1.
constexpr uint32_t kScreenTitleColor = 0xFF8A2E00u;

// Events the screens react to.
enum : uint32_t {
  kScreenSizeChanged = 0x32B482C3,
  kMappedPointerPress = 0x35C43E56,
  kTouchDown = 0x8918794C,
  kGameActionEnd = 0x0173EAF6,
};

class CSoftkeyScreen : public CNode {
 public:
  CSoftkeyScreen();
  ~CSoftkeyScreen() override;

  void SetSoftkeys(int left, int right, uint8_t leftIsImage, uint8_t rightIsImage);

  int Start() override;
  void Stop() override;
  void Activate() override;
  void Deactivate() override;
  int HandleEvent(uint32_t id, uint32_t p1, uint32_t p2) override;
  int HandleUpdate(int ms) override;
  int HandleRender() override;
  void SyncExternalSystemsWithRenderBegin() override;

  virtual void CreateResources();
  virtual void ReleaseResources();
  virtual void Build();
  virtual void Layout();

  // Payload of a new reference to resource id: the wide text of a string
  // resource, the surface of an image resource, the payload of any other;
  // null when the resource does not exist.
  static const CStrWChar* CreateText(int id);
  static ICRenderSurface* CreateImage(int id);
  static void* CreatePayload(int id);
  static void ReleaseResource(int id);

  int32_t m_leftId = 0, m_rightId = 0;
  uint8_t m_leftIsImage = 1, m_rightIsImage = 1;
  const CStrWChar* m_leftText = nullptr;
  ICRenderSurface* m_leftImage = nullptr;
  const CStrWChar* m_rightText = nullptr;
  ICRenderSurface* m_rightImage = nullptr;
  uint8_t m_renderWithBeginEnd = 1;
  CContainerWidget m_root;
  CSoftkeyWidget m_softkeys;
};

class CWidgetScreen : public CSoftkeyScreen {
 public:
  // Frame images: top, bottom, left, right, top-left, top-right, bottom-left, bottom-right.
  static const int kFrameImageIds[8];
  enum : int32_t { kFlagTransparent = 1, kFlagCentreText = 2, kFlagAlignVCenter = 4 };

  CWidgetScreen() {}
  ~CWidgetScreen() override {}

  void SetTitle(int id) { m_titleId = id; }
  void SetBackground(int id) { m_backgroundId = id; }
  void SetInsets(int x, int y) { m_insetX = x, m_insetY = y; }
  void SetFlags(int flags) { m_flags = flags; }
  bool Framed() const { return m_insetX > 0 || m_insetY > 0; }
  uint8_t Transparent() const { return (m_flags & kFlagTransparent) != 0; }
  int TextAlignment() const {
    return (m_flags & kFlagCentreText) != 0 ? CUIWidget::kAlignHCenter : CUIWidget::kAlignLeft;
  }

  void Activate() override;
  void Deactivate() override;
  void CreateResources() override;
  void ReleaseResources() override;
  void Build() override;
  void Layout() override;

  static void RenderCB(CWidget* widget, CWidget::eWidgetRenderLayer layer, void* screen);
  void OnRenderCB(CWidget* widget, CWidget::eWidgetRenderLayer layer);

  int32_t m_titleId = 0, m_backgroundId = 0;
  int32_t m_insetX = 0, m_insetY = 0;
  int32_t m_flags = 0;
  const CStrWChar* m_titleText = nullptr;
  ICRenderSurface* m_frameImages[8] = {};
  ICRenderSurface* m_backgroundImage = nullptr;
  CFrameWidget m_frame;
  CLayoutWidget m_layout;
  CTextWidget m_title;
  CPageWidget m_page;
  CSliderWidget m_slider;
};

class CMenuScreen : public CWidgetScreen {
 public:
  static constexpr int kMaxItems = 10;

  CMenuScreen() {}
  ~CMenuScreen() override {}

  // Counts are clamped to the 10 item slots.
  void SetItems(int count);
  void SetMenu(const wchar_t* const* texts, int count);
  void SetMenu(const int* ids, int count);
  void SetMenuItem(int index, const wchar_t* text);
  void SetMenuItem(int index, int id);
  void SetText(const wchar_t* text);
  void SetText(int id);
  int GetSelectedItem() const { return m_selectedItem; }

  void Build() override;
  int HandleEvent(uint32_t id, uint32_t p1, uint32_t p2) override;

  int32_t m_itemCount = 0;
  int32_t m_selectedItem = 0;
  CStrWChar m_text;
  CStrWChar m_itemTexts[kMaxItems];
  CTextWidget m_textWidget;
  CSpacerWidget m_spacer;
  CSelectItemGroupWidget m_group;
  CSelectItemWidget m_items[kMaxItems];
};

class CTextScreen : public CWidgetScreen {
 public:
  // Room of the formatted game result, in characters.
  static constexpr int kResultChars = 100;

  CTextScreen() {}
  ~CTextScreen() override {}

  void SetText(const wchar_t* text);
  void SetText(int id);
  void SetAboutText();
  void SetGameResultText();
  void Build() override;

  CStrWChar m_text;
  CTextWidget m_textWidget;
};

// A pack string used as a format of one integer: it is accepted only when it
// holds literal text, "%%" and at most one integer conversion (flags, width
// and precision as digits, then d, i, u, x, X or o); anything else is shown as
// it stands. The output is bounded by size (terminated; size 0 writes nothing).
void FormatPackInt(wchar_t* out, size_t size, const wchar_t* format, int value);
bool IsSafeIntFormat(const wchar_t* format);

class CMedia;
class CFont;

class CTextEditScreen : public CWidgetScreen {
 public:
  static constexpr int kValueChars = 50;  // the last one always 0

  CTextEditScreen() { m_flags = 0; }
  ~CTextEditScreen() override {}

  void SetEdit(int mode, int maxChars) {
    m_mode = mode;
    m_maxChars = maxChars;
  }
  void SetText(const wchar_t* text);
  void SetText(int id);
  void SetInitialValue(const wchar_t* text);
  void SetInitialValue(int value);
  const wchar_t* GetTextPtr() const;
  int GetIntValue(int& out) const;

  int Start() override;
  void Stop() override;
  void Activate() override;
  void Deactivate() override;
  void Build() override;

  wchar_t m_initialValue[kValueChars] = {};
  int32_t m_mode = 0;
  int32_t m_maxChars = 0;
  CStrWChar m_prompt;
  CTextWidget m_textWidget;
  CTextEditWidget m_edit;
};

class CNetworkAccessScreen : public CTextScreen {
 public:
  int Start() override;
  int HandleUpdate(int ms) override;
  int32_t m_counter = 0;
};

class CZemraLogoScreen : public CSoftkeyScreen {
 public:
  static constexpr int kLogoImage = 0x21E;
  static constexpr int kJingle = 0x09000388;
  static constexpr int kSkipTo = 2750;  // a key or touch jumps to the fade
  static constexpr int kEndAfter = 3249;

  CZemraLogoScreen() {}
  ~CZemraLogoScreen() override {}

  void CreateResources() override;
  void ReleaseResources() override;
  void Build() override;
  int Start() override;
  void Stop() override;
  void Activate() override;
  void Deactivate() override;
  int HandleUpdate(int ms) override;
  int HandleEvent(uint32_t id, uint32_t p1, uint32_t p2) override;
  int HandleRender() override;

  // The logo's place, source width and opacity (16.16) at elapsed time t
  // (ms from the screen's first update) on a W x H target with a w x h logo.
  struct Frame {
    bool drawn;
    int x, y, sourceWidth;
    int32_t opacity;
  };
  // The logo's place and part at a time; w and h are its size in drawing
  // units, narrowCut and wideCut the slide's two cuts of its pixels (97 and
  // 129) in the same units.
  static Frame FrameAt(int elapsed, int W, int H, int w, int h, int narrowCut = kNarrowCut,
                       int wideCut = kWideCut);
  static constexpr int kNarrowCut = 97, kWideCut = 129;

  ICRenderSurface* m_logo = nullptr;
  CMedia* m_jingle = nullptr;
  int32_t m_elapsed = -1;
  uint32_t m_playId = 0;
};

class CMovieScreen : public CSoftkeyScreen {
 public:
  void SetFileName(const wchar_t* path);
  void SetMimeKey(uint32_t key) { m_mimeKey = key; }
  void Build() override;
  int Start() override;
  void Stop() override;
  void Activate() override;
  void Deactivate() override;
  int HandleUpdate(int ms) override;
  int HandleEvent(uint32_t id, uint32_t p1, uint32_t p2) override;

  CStrWChar m_path;
  uint32_t m_mimeKey = 0;
  uint32_t m_movieId = 0;
};

class CCriticalErrorScreen : public CSoftkeyScreen {
 public:
  void SetInfo(const CFont* font, const wchar_t* message, int displayMs);
  void Build() override;
  void Layout() override;
  int HandleUpdate(int ms) override;
  void Activate() override;
  void Deactivate() override;

  const CFont* m_font = nullptr;
  const wchar_t* m_message = nullptr;  // owned by the caller
  int32_t m_displayMs = 0;
  int32_t m_elapsed = 0;
  CTextWidget m_textWidget;
};

class COptionsScreen : public CWidgetScreen {
 public:
  enum : int { kSound = 1, kVibration = 2, kVolume = 3, kOrientation = 4 };
  static constexpr int kArrowLeft = 0x530, kArrowRight = 0x34B;
  static constexpr int kPreviewSound = 0x090001D9;
  static constexpr int kVolumeTextChars = 64;

  COptionsScreen();
  ~COptionsScreen() override {}

  void CreateResources() override;
  void ReleaseResources() override;
  void Build() override;
  void Layout() override;
  int Start() override;
  void Stop() override;
  int HandleEvent(uint32_t id, uint32_t p1, uint32_t p2) override;
  void BuildOptionsText();
  // The players take sound, vibration and volume.
  static void Apply(uint8_t sound, uint8_t vibration, uint8_t volume);

  CNavigatorWidget m_navigators[4];  // sound, vibration, volume, orientation
  CStrWChar m_texts[4];
  uint8_t m_sound = 0, m_vibration = 0, m_volume = 0, m_orientationIndex = 0;
  ICRenderSurface* m_arrowLeft = nullptr;
  ICRenderSurface* m_arrowRight = nullptr;
  CMedia* m_preview = nullptr;
  int32_t m_orientationItems[5] = {};
  int32_t m_orientationCount = 0;
  uint32_t m_previewId = 0;

 private:
  void SetupNavigator(CNavigatorWidget& navigator, int id, bool switchable, int pages,
                      int selection);
};

class CHighscoreScreen : public CWidgetScreen {
 public:
  void SetHighscoreMgrInfo(const int* titles, int pageCount, int page);
  void CreateResources() override;
  void ReleaseResources() override;
  void Build() override;
  int HandleEvent(uint32_t id, uint32_t p1, uint32_t p2) override;
  void BuildHSTitleInfo();
  void BuildHSTableInfo();

  uint8_t m_useRecord = 0;
  const int* m_titles = nullptr;
  int32_t m_pageCount = 0;
  int32_t m_currentPage = 0;
  ICRenderSurface* m_arrowLeft = nullptr;
  ICRenderSurface* m_arrowRight = nullptr;
  CNavigatorWidget m_navigator;
  CHighscoreTableWidget m_table;
  CStrWChar m_title;
  const wchar_t* m_names[5] = {};
  int32_t m_scores[5] = {};
};

class CImageScreen : public CWidgetScreen {
 public:
  CImageScreen() {}
  ~CImageScreen() override {}

  void SetInfo(uint32_t background, int imageId, int displayMs);
  void CreateResources() override;
  void ReleaseResources() override;
  void Build() override;
  void Layout() override;
  int HandleUpdate(int ms) override;
  int HandleEvent(uint32_t id, uint32_t p1, uint32_t p2) override;

  uint32_t m_background = 0xFF000000u;
  int32_t m_imageId = 0;
  int32_t m_displayMs = 0;
  int32_t m_elapsed = -1;
  ICRenderSurface* m_image = nullptr;
  CImageWidget m_imageWidget;
};

class CProgressScreen : public CWidgetScreen {
 public:
  CProgressScreen() {}
  ~CProgressScreen() override {}

  void SetInfo(uint32_t background, int imageId, int textId);
  void SetPercent(int percent) { m_percent = percent; }
  void CreateResources() override;
  void ReleaseResources() override;
  void Build() override;
  void Layout() override;
  int HandleUpdate(int ms) override;
  int HandleEvent(uint32_t id, uint32_t p1, uint32_t p2) override;

  uint32_t m_background = 0xFF000000u;
  int32_t m_imageId = 0, m_textId = 0;
  int32_t m_percent = 0;
  int32_t m_changed = 1;
  ICRenderSurface* m_image = nullptr;
  const CStrWChar* m_textPayload = nullptr;
  CImageWidget m_imageWidget;
  CTextWidget m_textWidget;
  CProgressWidget m_bar;
};

class CResLoadScreen : public CProgressScreen {
 public:
  CResLoadScreen() {}
  ~CResLoadScreen() override {}

  void SetResInfo(CResBank* bank, uint32_t bankId, int minimumMs);
  int Start() override;
  void Stop() override;
  int HandleUpdate(int ms) override;
  int HandleEvent(uint32_t id, uint32_t p1, uint32_t p2) override;

  int32_t m_minimumMs = 0;
  int32_t m_elapsed = 0;
  uint8_t m_loading = 0;
  uint8_t m_bankFailed = 0;
  CResBank* m_bank = nullptr;  // not owned
};

// Makes the node that runs the game; the game screen owns what it returns.
typedef CNode* (*GameNodeFactory)();
// Replaces the factory (null: the flight game's host node); returns the
// previous one. A test that needs a game node of its own sets one.
GameNodeFactory SetGameNodeFactory(GameNodeFactory factory);
// A new game node from the factory (the flight game's host node when none is set).
CNode* CreateGameNode();

class CGameScreen : public CSoftkeyScreen {
 public:
  static constexpr int kScoreRange = 10000;
  // The interrupt of a game node that could not start (its scenes did not
  // load): the game scene shows its critical-error screen instead.
  static constexpr int kInterruptFailed = 3;

  CGameScreen() {}
  ~CGameScreen() override;

  int Start() override;
  void Stop() override;
  void Activate() override;
  void Deactivate() override;
  void Layout() override;
  int HandleUpdate(int ms) override;
  int HandleRender() override;
  int HandleEvent(uint32_t id, uint32_t p1, uint32_t p2) override;

  static int SaveGame();
  static void LoadGame();
  // Takes over the game node's interrupt (and clears it there).
  void TakeGameInterrupt();

  CNode* m_game = nullptr;  // owned
};

#endif  // VAYLO_CSCREENS_H
