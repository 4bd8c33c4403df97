// Shared set-up of the label tests: default label cells, an empty frame, a flat north-up view.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "line_names.h"
#include "map_files.h"
#include "map_object.h"
#include "point_labels.h"
#include "scale_tables.h"
#include "sys_param.h"

namespace labeltest {

// GBK texts of the tests.
inline const std::string kBeijing = "\xB1\xB1\xBE\xA9";  // 北京
inline const std::string kHaidian = "\xBA\xA3\xB5\xED";  // 海淀

inline void DefaultCells() {
  g_kqNEGlobal.lLabelW = 18;
  g_kqNEGlobal.lLabelH = 18;
  g_kqNEGlobal.lLabelW2 = 7;
  g_kqNEGlobal.lLabelH2 = 7;
  g_kqNEGlobal.rcScreen = RECT{0, 0, 800, 480};
  g_kqNEGlobal.ulFlags = 0;
  g_kqNEGlobal.cLanguage = 0;
  g_kqNEGlobal.cMapDetail = 0;
  g_kqNEGlobal.nPOIPriority = 0;
  g_kqNEGlobal.lSteplessZoom = 0;
  g_kqNEGlobal.cAppByte117 = 0;
  g_MainMap.cViewMode = 0;
}

inline MAPOBJ FlatView(int16_t level, uint8_t mode = 0) {
  MAPOBJ v{};
  v.nScaleLevel = level;
  v.cViewMode = mode;
  v.rcScreen = RECT{0, 0, 800, 480};
  return v;
}

// A placed record covering `box` (a road-name character of kind `cls` unless told otherwise).
inline void Occupy(RECT box, int16_t cls = 3, int32_t shown = 0, int16_t image = 0) {
  POINTTEXT r{};
  r.nClass = cls;
  r.nImage = image;
  r.rcBox = box;
  r.lShown = shown;
  r.lIconX = box.left;
  r.lIconY = box.top;
  r.lNameLen = 2;
  std::memcpy(r.szText, "\xB1\xB1", 2);
  g_stPointText[g_siPointTextCnt++] = r;
}

class Labels : public ::testing::Test {
 protected:
  void SetUp() override {
    Scale_InitTables();  // angle table of the road-name orientation
    saved_ = g_kqNEGlobal;
    savedMode_ = g_MainMap.cViewMode;
    DefaultCells();
    Maptext_Init();
  }
  void TearDown() override {
    Maptext_Init();
    g_kqNEGlobal = saved_;
    g_MainMap.cViewMode = savedMode_;
  }
  static const POINTTEXT& Last() { return g_stPointText[g_siPointTextCnt - 1]; }
  KQNEGLOBAL saved_{};
  uint8_t savedMode_ = 0;
};

inline bool SameBox(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace labeltest
