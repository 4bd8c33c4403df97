// The base of every screen (root container and soft-key bar) and the page
// screen with frame, title, background and slider.
#include "CApp.h"
#include "CApplet.h"
#include "CGameApp.h"
#include "CFTFont.h"
#include "CResource.h"
#include "CResourceManager.h"
#include "CScreens.h"
#include "CUtility.h"
#include "ICCore.h"
#include "ICGraphics.h"
#include "ICRenderSurface.h"

namespace {

// Looks the manager up again on each call and gives null when no application runs, so the resource
// methods below all test it before use.
CResourceManager* ScreenResources() {
  CApp* app = CApp::Running();
  return app != nullptr ? static_cast<CResourceManager*>(app->m_resourceManager) : nullptr;
}

// The soft-key bar reads its reverse and offset keys from the application's properties.
const CProperties* AppUiProperties() {
  // The pointer leads into the CAppProperties object itself, so it holds only as long as that
  // object lives.
  CAppProperties* properties = CAppProperties::GetInstance();
  return properties != nullptr ? &properties->m_properties : nullptr;
}

// Gives a widget the three shared screen colours. The page title sets its own first colour instead
// of coming through here.
void StandardColours(CUIWidget& widget) {
  widget.SetColor(kScreenColorA, kScreenColorB, kScreenColorHighlight);
}

}  // namespace

// ---- CSoftkeyScreen ----

CSoftkeyScreen::CSoftkeyScreen() : CNode(CNode::kClassId) {
  // Hands over the function rather than its result, so the properties are looked up when the
  // source is called and need not exist while the screen is being constructed.
  SetUiPropertiesSource(&AppUiProperties);
}

CSoftkeyScreen::~CSoftkeyScreen() {}

// Gives the resource's data without checking its class, so the caller must know which kind lies
// behind the id. Id 0 stands for no resource. The id has to go back through ReleaseResource, and
// the data must not be used after that.
void* CSoftkeyScreen::CreatePayload(int id) {
  CResourceManager* manager = ScreenResources();
  CResource* resource = nullptr;
  if (id == 0 || manager == nullptr ||
      !manager->CreateResource(static_cast<uint32_t>(id), &resource) || resource == nullptr)
    return nullptr;
  return resource->GetData();
}

// Null can mean that the load failed or that the id names another kind of resource. In the second
// case the id still has to be released, which is why ReleaseResources goes by id and not by
// pointer.
const CStrWChar* CSoftkeyScreen::CreateText(int id) {
  CResourceManager* manager = ScreenResources();
  CResource* resource = nullptr;
  if (id == 0 || manager == nullptr ||
      !manager->CreateResource(static_cast<uint32_t>(id), &resource) || resource == nullptr)
    return nullptr;
  // A resource of another kind is held (and released) but shows no text.
  if (resource->GetClassId() != CResourceStrWChar::kClassId) return nullptr;
  return static_cast<const CStrWChar*>(resource->GetData());
}

// Works like CreateText for surfaces. The class test comes before the cast because GetData gives
// an untyped pointer.
ICRenderSurface* CSoftkeyScreen::CreateImage(int id) {
  CResourceManager* manager = ScreenResources();
  CResource* resource = nullptr;
  if (id == 0 || manager == nullptr ||
      !manager->CreateResource(static_cast<uint32_t>(id), &resource) || resource == nullptr)
    return nullptr;
  if (resource->GetClassId() != CResourceRenderSurface::kClassId) return nullptr;
  return static_cast<ICRenderSurface*>(resource->GetData());
}

// Counterpart of the Create methods. Id 0 is ignored here too, so an unused slot needs no special
// care.
void CSoftkeyScreen::ReleaseResource(int id) {
  CResourceManager* manager = ScreenResources();
  if (id != 0 && manager != nullptr) manager->ReleaseResource(static_cast<uint32_t>(id));
}

// Only stores the choice; CreateResources and Build act on it at the next Start. The ids must not
// change while resources are held, because ReleaseResources would then release the new ids and not
// the ones that were loaded.
void CSoftkeyScreen::SetSoftkeys(int left, int right, uint8_t leftIsImage, uint8_t rightIsImage) {
  m_leftId = left;
  m_rightId = right;
  m_leftIsImage = leftIsImage;
  m_rightIsImage = rightIsImage;
}

// The order matters: Build hands the loaded images and texts to the widgets, and Layout measures
// the bar with that content in it.
int CSoftkeyScreen::Start() {
  CreateResources();
  Build();
  Layout();
  return 0;
}

// The widgets were given pointers to these resources, so the screen should not be drawn again
// until another Start has rebuilt it.
void CSoftkeyScreen::Stop() { ReleaseResources(); }

// Each side with an id fills one of its two pointers, picked by the image flag. The other stays
// null, and a failed load leaves both null.
void CSoftkeyScreen::CreateResources() {
  if (m_leftId != 0) {
    if (m_leftIsImage)
      m_leftImage = CreateImage(m_leftId);
    else
      m_leftText = CreateText(m_leftId);
  }
  if (m_rightId != 0) {
    if (m_rightIsImage)
      m_rightImage = CreateImage(m_rightId);
    else
      m_rightText = CreateText(m_rightId);
  }
}

// Clearing the pointers matters for the next Start: Build tests them to decide what to show, and a
// stale one would lead to released data.
void CSoftkeyScreen::ReleaseResources() {
  if (m_leftId != 0) ReleaseResource(m_leftId);
  if (m_rightId != 0) ReleaseResource(m_rightId);
  m_leftText = m_rightText = nullptr;
  m_leftImage = m_rightImage = nullptr;
}

// Sets up the root for every screen, but adds the bar only when the platform shows soft keys and
// at least one side has an id. CWidgetScreen::Build runs this first and then changes some of the
// settings.
void CSoftkeyScreen::Build() {
  m_root.SetID(0);
  StandardColours(m_root);
  m_root.SetTransparent(0);
  m_root.SetFocusable(1);
  m_root.SetSelectable(1);
  ICCore* core = CApplet::m_pCore;
  if (core != nullptr && core->m_softKeysShown && (m_leftId != 0 || m_rightId != 0)) {
    m_softkeys.SetID(0);
    StandardColours(m_softkeys);
    m_softkeys.SetTransparent(1);
    CFontMgr* fonts = CFontMgr::GetInstance();
    // Both sides share font 0, which is null when there is no font manager. It matters only for
    // text, so the image branches don't set it.
    const CFont* font = fonts != nullptr ? static_cast<const CFont*>(fonts->GetFont(0)) : nullptr;
    if (m_leftImage != nullptr) {
      m_softkeys.SetLeftImage(m_leftImage);
    } else if (m_leftText != nullptr) {
      m_softkeys.SetLeftFont(font);
      m_softkeys.SetLeftText(m_leftText->m_pData);
    }
    if (m_rightIsImage) {
      m_softkeys.SetRightImage(m_rightImage);
    } else if (m_rightText != nullptr) {
      m_softkeys.SetRightFont(font);
      m_softkeys.SetRightText(m_rightText->m_pData);
    }
    // The largest int, so no other child can be added with a higher number; CWidgetScreen adds its
    // frame with 0.
    m_root.AddChild(&m_softkeys, 0x7FFFFFFF);
  }
  m_root.SetFocus(1);
  m_root.SetSelection(1);
}

// The bar is first given the whole screen and laid out, and its content size is read while it
// still has that room. The pair of positions then picks the edge: (3,4) bottom, (4,2) right, (2,1)
// top, (1,3) left. On a 480x320 screen with content 30 high, (3,4) gives the rectangle 0, 290,
// 480, 30.
void CSoftkeyScreen::Layout() {
  int width = 0, height = 0;
  GetUiScreenSize(width, height);
  m_root.SetRect(0, 0, width, height);
  m_softkeys.SetRect(0, 0, width, height);
  m_softkeys.HandleLayout();
  ICCore* core = CApplet::m_pCore;
  // Without a core both positions are 0. That matches no pair below, so the bar ends with an empty
  // rectangle, which CWidgetScreen::Layout takes as no bar.
  const int a = core != nullptr ? core->GetSoftkeyPosition(15) : 0;
  const int b = core != nullptr ? core->GetSoftkeyPosition(16) : 0;
  m_softkeys.SetLeftPosition(static_cast<eSoftkeyPosition>(a));
  m_softkeys.SetRightPosition(static_cast<eSoftkeyPosition>(b));
  const int cw = m_softkeys.GetContentWidth(), ch = m_softkeys.GetContentHeight();
  if (a == 3 && b == 4)
    m_softkeys.SetRect(0, height - ch, width, ch);
  else if (a == 4 && b == 2)
    m_softkeys.SetRect(width - cw, 0, cw, height);
  else if (a == 2 && b == 1)
    m_softkeys.SetRect(0, 0, width, ch);
  else if (a == 1 && b == 3)
    m_softkeys.SetRect(0, 0, cw, height);
  else
    m_softkeys.SetRect(0, 0, 0, 0);
}

int CSoftkeyScreen::HandleRender() {
  if (m_renderWithBeginEnd) RenderBegin();
  const int result = m_root.HandleRender();
  if (m_renderWithBeginEnd) RenderEnd();
  return result;
}

int CSoftkeyScreen::HandleUpdate(int ms) { return m_root.HandleUpdate(ms); }

// Returns 1 for an event dealt with here. Activate and back become interrupts 1 and 2, and a
// change of screen size runs the layout again. A change notice is answered with 0 and goes no
// further; only ids not listed here reach the widget tree.
int CSoftkeyScreen::HandleEvent(uint32_t id, uint32_t p1, uint32_t p2) {
  switch (id) {
    case kWidgetEventActivate:
      SetInterrupt(1);
      return 1;
    case kWidgetEventBack:
      SetInterrupt(2);
      return 1;
    case kScreenSizeChanged:
      Layout();
      return 1;
    case kWidgetEventChanged:
      return 0;
    default:
      return m_root.HandleEvent(id, p1, p2);
  }
}

// Showing the bar and registering its keys belong together; Deactivate undoes both, so the two
// calls should be paired.
void CSoftkeyScreen::Activate() {
  m_softkeys.SetVisible(1);
  CUtility::RegisterUISoftkeys();
}

void CSoftkeyScreen::Deactivate() {
  m_softkeys.SetVisible(0);
  CUtility::UnregisterUISoftkeys();
}

// Copies this screen's display program into the shared info object. The enabled flag is 1 for mode
// 3 alone and 0 for any other mode.
void CSoftkeyScreen::SyncExternalSystemsWithRenderBegin() {
  CWidgetG2dDisplayProgramInfo* info = CWidgetG2dDisplayProgramInfo::GetInstance();
  if (info == nullptr) return;
  info->m_program = m_displayProgram;
  info->m_enabled = m_displayProgramMode == static_cast<Mode>(3) ? 1 : 0;
}

// ---- CWidgetScreen ----

const int CWidgetScreen::kFrameImageIds[8] = {0x19A, 0x309, 0x4E7, 0x410,
                                              0x472, 0x3DE, 0x229, 0x496};

// Adds the UI keys to the soft keys registered by the base. Deactivate has to drop both sets.
void CWidgetScreen::Activate() {
  CSoftkeyScreen::Activate();
  CUtility::RegisterUIKeys();
}

void CWidgetScreen::Deactivate() {
  CSoftkeyScreen::Deactivate();
  CUtility::UnregisterUIKeys();
}

// Framed() has to give the same answer here, in Build and in ReleaseResources; otherwise frame
// images would be released without having been loaded, or stay held.
void CWidgetScreen::CreateResources() {
  CSoftkeyScreen::CreateResources();
  if (m_titleId != 0) m_titleText = CreateText(m_titleId);
  if (Framed())
    for (int i = 0; i < 8; ++i) m_frameImages[i] = CreateImage(kFrameImageIds[i]);
  if (m_backgroundId != 0) m_backgroundImage = CreateImage(m_backgroundId);
}

void CWidgetScreen::ReleaseResources() {
  CSoftkeyScreen::ReleaseResources();
  if (m_titleId != 0) ReleaseResource(m_titleId);
  if (Framed())
    for (int i = 0; i < 8; ++i) ReleaseResource(kFrameImageIds[i]);
  if (m_backgroundId != 0) ReleaseResource(m_backgroundId);
  m_titleText = nullptr;
  // Cleared even when the screen has no frame, so that no pointer outlives the release.
  for (ICRenderSurface*& image : m_frameImages) image = nullptr;
  m_backgroundImage = nullptr;
}

// Builds the tree from the outside in: the root holds the frame, the frame holds the layout, and
// the layout holds the title at the top and the page in the centre. The slider hangs on the page.
// The base has to run first because the lines after it override its transparency settings.
void CWidgetScreen::Build() {
  CSoftkeyScreen::Build();
  const uint8_t clear = Transparent();
  m_root.SetTransparent(1);
  m_softkeys.SetTransparent(Framed() ? 1 : clear);
  m_frame.SetID(0);
  StandardColours(m_frame);
  m_frame.SetTransparent(clear);
  m_frame.SetFocusable(1);
  m_frame.SetSelectable(1);
  // Set only when a background was loaded. The screen passes itself as the context, which RenderCB
  // casts back, so it must outlive the frame's use of the callback.
  if (m_backgroundImage != nullptr) m_frame.SetRenderCB(&CWidgetScreen::RenderCB, this);
  if (Framed()) {
    // The index order is that of kFrameImageIds: four edges, then four corners. Reordering the
    // table would put pieces in the wrong place.
    m_frame.SetTImage(m_frameImages[0]);
    m_frame.SetBImage(m_frameImages[1]);
    m_frame.SetLImage(m_frameImages[2]);
    m_frame.SetRImage(m_frameImages[3]);
    m_frame.SetTLImage(m_frameImages[4]);
    m_frame.SetTRImage(m_frameImages[5]);
    m_frame.SetBLImage(m_frameImages[6]);
    m_frame.SetBRImage(m_frameImages[7]);
  }
  m_layout.SetID(0);
  StandardColours(m_layout);
  m_layout.SetTransparent(clear);
  m_layout.SetFocusable(1);
  m_layout.SetSelectable(1);
  m_frame.SetContent(&m_layout);
  // Without a title text the layout gets no top entry and holds the page alone.
  if (m_titleText != nullptr) {
    m_title.SetID(0);
    m_title.SetAlignment(CUIWidget::kAlignHCenter);
    m_title.SetColor(kScreenTitleColor, kScreenColorB, kScreenColorHighlight);
    m_title.SetTransparent(0);
    CFontMgr* fonts = CFontMgr::GetInstance();
    m_title.SetFont(fonts != nullptr ? static_cast<const CFont*>(fonts->GetFont(0)) : nullptr);
    m_title.SetText(m_titleText->m_pData);
    m_layout.Add(&m_title, kLayoutTop);
  }
  m_page.SetID(0);
  StandardColours(m_page);
  m_page.SetFocusable(1);
  m_page.SetSelectable(1);
  m_page.SetTransparent(clear);
  m_page.SetAlignment((m_flags & kFlagAlignVCenter) != 0 ? CUIWidget::kAlignVCenter
                                                         : CUIWidget::kAlignTop);
  m_layout.Add(&m_page, kLayoutCenter);
  m_slider.SetID(0);
  StandardColours(m_slider);
  m_slider.SetShadeColor(kScreenTitleColor);
  // The slider can't take focus or selection, so both stay with the page and its content.
  m_slider.SetFocusable(0);
  m_slider.SetSelectable(0);
  m_page.SetSlider(&m_slider);
  m_root.AddChild(&m_frame, 0);
}

// Starts from the full screen that the base gave the root, cuts off the strip taken by the bar,
// then takes the frame inset from what is left. The base layout must run first because it sets
// both rectangles.
void CWidgetScreen::Layout() {
  CSoftkeyScreen::Layout();
  CRectangle r = m_root.GetRect();
  const CRectangle bar = m_softkeys.m_rect;
  if (bar.width > 0 && bar.height > 0) {
    // A bar narrower than it is tall stands at the left or right edge; any other lies along the
    // top or bottom.
    if (bar.width < bar.height) {
      // For a left bar the right edge stays put while x moves. On a 480 wide screen, a bar 40 wide
      // at x 0 leaves x 40 and width 440.
      if (bar.x <= r.x && bar.x + bar.width > r.x) {
        const int right = r.x + r.width;
        r.x = bar.x + bar.width;
        r.width = right - r.x;
      } else if (bar.x + bar.width >= r.x + r.width && bar.x < r.x + r.width) {
        r.width = bar.x - r.x;
      }
    } else {
      // Same idea for rows. With a screen 320 high and a bar at y 290 with height 30, the second
      // branch applies and the height becomes 290.
      if (bar.y <= r.y && bar.y + bar.height > r.y) {
        const int bottom = r.y + r.height;
        r.y = bar.y + bar.height;
        r.height = bottom - r.y;
      } else if (bar.y + bar.height >= r.y + r.height && bar.y < r.y + r.height) {
        r.height = bar.y - r.y;
      }
    }
  }
  if (Framed()) {
    r.x += m_insetX;
    // Twice the inset, because x has already moved in by one and the far side needs the same
    // margin: 480 with an inset of 10 becomes 460.
    r.width -= 2 * m_insetX;
    r.y += m_insetY;
    r.height -= 2 * m_insetY;
  }
  m_frame.SetRect(r);
}

// Plain function for the widget's callback slot; the context pointer is the screen that Build
// registered.
void CWidgetScreen::RenderCB(CWidget* widget, CWidget::eWidgetRenderLayer layer, void* screen) {
  if (screen != nullptr) static_cast<CWidgetScreen*>(screen)->OnRenderCB(widget, layer);
}

// Draws the background before the frame's own painting, so the frame's content ends up on top of
// it. Other layers are ignored.
void CWidgetScreen::OnRenderCB(CWidget* widget, CWidget::eWidgetRenderLayer layer) {
  if (layer != CWidget::BeforePaint || m_backgroundImage == nullptr) return;
  uint32_t w = 0, h = 0;
  if (!m_backgroundImage->GetWidthAndHeight(w, h)) return;
  const CRectangle& r = widget->m_rect;
  // Centres the image by its size within the widget. A 400 wide image in a 480 wide frame starts
  // at 40; a 600 wide one starts at -60 and overhangs both sides equally.
  CUIWidget::DrawImage(m_backgroundImage, (r.width - static_cast<int>(w)) / 2,
                       (r.height - static_cast<int>(h)) / 2);
}
