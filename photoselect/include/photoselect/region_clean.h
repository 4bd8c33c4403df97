// Region cleaning of the selection mask: keep the largest piece, or fill the holes of every piece.
#pragma once

#include "photoselect/er_selection.h"

// Works inside object (clipped to the image), keeps the piece with the most inside pixels (a
// later piece wins a tie) and rewrites object as the bounding rectangle of what remains; changed
// is extended by every pixel cleared.
void Erase_Region(unsigned char* mask, int width, int height, qm_rect* object, qm_rect* changed);

// Fills the holes of every piece inside the inclusive rectangle (clipped to the image); changed is
// extended by every pixel filled.
void Fill_Region(unsigned char* mask, int width, int height, int left, int right, int top,
                 int bottom, qm_rect* changed);
