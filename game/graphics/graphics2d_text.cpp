// Text drawing of the 2D interface: a text model's characters on one line
// from the local origin, each glyph cut from its bitmap font's atlas image.
#include <stdint.h>
#include <wchar.h>

#include "CFont.h"
#include "CRectangle.h"
#include "CRenderText2d.h"
#include "ICGraphics2d.h"

void CGraphics2dAbstract::Draw(ICRenderText2d& text) {
  ICRenderText2d::Description d = {};
  text.GetDescription(d);
  auto* model = dynamic_cast<CRenderText2d*>(&text);
  if (model == nullptr || (model->m_flags & CRenderText2d::kGraphicFont) == 0 ||
      d.model == nullptr || d.font == nullptr || d.font->GetClassId() != CGraphicFont::kClassId)
    return;
  const auto* font = static_cast<const CGraphicFont*>(d.font);
  if (font->m_pFontImage == nullptr) return;
  ICGraphics2d* renderer = ICGraphics2d::GetInstance();
  if (renderer == nullptr) return;
  // A narrow reference model holds one byte per character.
  const bool narrow = d.modelMimeKey == ICRenderText2d::kMimeNarrow;
  const int spacing = font->GetSpacing();
  int x = 0;
  for (int i = 0; i < d.modelLength; ++i) {
    const wchar_t c = narrow ? static_cast<wchar_t>(static_cast<const unsigned char*>(d.model)[i])
                             : static_cast<const wchar_t*>(d.model)[i];
    if (const CGraphicFont::Control* control = font->GetControlChar(c)) {
      x += spacing + control->advance;
      continue;
    }
    const CGraphicFont::Glyph* g = font->GetChar(c);
    if (g == nullptr) continue;
    CRectangle source;
    source.x = static_cast<int16_t>(g->atlasX);
    source.y = static_cast<int16_t>(g->atlasY);
    source.width = g->width;
    source.height = g->height;
    PushTransform();
    Translate(static_cast<int>(static_cast<unsigned>(x + g->xOffset) << 16),
              static_cast<int>(static_cast<unsigned>(g->yOffset) << 16));
    renderer->Draw(*font->m_pFontImage, FlipNone, &source);
    PopTransform();
    x += spacing + g->advance;
  }
}
