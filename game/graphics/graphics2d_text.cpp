// Text drawing of the 2D interface. Laid-out texts and their bitmap fonts
// come with the text model; until they are linked in, a text draws nothing.
#include "ICGraphics2d.h"

void CGraphics2dAbstract::Draw(ICRenderText2d&) {}
