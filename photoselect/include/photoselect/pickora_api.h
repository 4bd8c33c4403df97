// Selection API of the photo object selection: one smart brush, its sizes and the bounding
// rectangle of the selected object, operating on the caller's photo and mask.
#pragma once

#include "photoselect/er_selection.h"

// Brush sizes accepted from callers: a radius of r cells costs (2r + 1)^2 cells of working memory.
constexpr int kMaxBrushRadius = 255;

extern ER_selection* g_ERBrush;
extern int g_Brush_Radius;  // initially 10
extern int g_Brush_Center;  // initially 1
extern qm_rect g_object_boundary;
extern qm_rect g_fill_boundary;

// Stroke modes of qm_modify_pickora.
enum : int { kSmartAdd = 0, kSmartRemove = 1, kPlainAdd = 2, kPlainErase = 3 };

// 1, or 0 when the brush could not be made (no brush then).
int qm_init_pickora(int width, int height);
void qm_destroy_pickora();
// 1, or 0 when a value lies outside 0 ... kMaxBrushRadius (nothing changes then).
int qm_set_brush_size(int radius, int centre);
int qm_get_brush_radius();
int qm_get_brush_center();
void qm_reset_pickora(unsigned char* mask, int width, int height);
void qm_reinit_pickora(unsigned char* mask, int width, int height, int left, int right, int top,
                       int bottom);
void qm_inverse_mask(unsigned char* mask, int width, int height);
void qm_update_objectROI(const unsigned char* mask, int width, int height);
void qm_set_objectROI(int left, int right, int top, int bottom);
void qm_get_objectROI(qm_rect* out);
int qm_reset_fill_boundary(int width, int height);
void qm_modify_pickora(const int* pixels, unsigned char* mask, int width, int height, int x, int y,
                       int mode, qm_rect* changed, int cleanup);
