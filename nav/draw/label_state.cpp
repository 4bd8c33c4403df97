// The frame's label state: the label array, the labelled road names and what the placers share.
#include <cstring>

#include "line_names.h"
#include "point_labels.h"
#include "sys_param.h"

POINTTEXT g_stPointText[kPointTextSlots];
char g_szRoadText[kRoadTextSlots][kRoadTextLen];
int16_t g_siPointTextCnt = 0;
int16_t g_siRoadTextCnt = 0;

void Maptext_Init(void) {
  g_siPointTextCnt = 0;
  g_siRoadTextCnt = 0;
}

namespace kqnav::draw {

namespace {
constexpr int32_t kOneLineBytes = 13;
constexpr unsigned char kGbkLeadFirst = 0x81;
}  // namespace

bool StepLess() { return g_kqNEGlobal.lSteplessZoom == 1; }

TextBox LabelBox(int32_t n, bool autoPad) {
  const int32_t fw = g_kqNEGlobal.lLabelW;
  const int32_t fh = g_kqNEGlobal.lLabelH;
  if (n <= kOneLineBytes) {
    const auto w = static_cast<int32_t>(n * fw / 2.0 + 0.5);
    return autoPad ? TextBox{w + 1, fh}
                   : TextBox{static_cast<int16_t>(w), static_cast<int16_t>(fh)};
  }
  const auto half = static_cast<int32_t>(n / 2.0 + 0.5);
  const auto w = static_cast<int32_t>(half * fw / 2.0 + 0.5);
  return autoPad ? TextBox{w + 2, (fh + 1) * 2}
                 : TextBox{static_cast<int16_t>(w), static_cast<int16_t>(2 * fh)};
}

bool BoxFree(const RECT& box) {
  for (int i = 0; i < g_siPointTextCnt; ++i) {
    if (BoxesMeet(box, g_stPointText[i].rcBox)) return false;
  }
  return true;
}

int32_t WholeChars(const char* text, int32_t n) {
  int32_t i = 0;
  while (i < n) {
    const int step = static_cast<unsigned char>(text[i]) >= kGbkLeadFirst ? 2 : 1;
    if (i + step > n) break;
    i += step;
  }
  return i;
}

void PutLabelText(POINTTEXT* rec, const char* text) {
  std::memset(rec->szText, 0, sizeof rec->szText);
  const int32_t room = static_cast<int32_t>(sizeof rec->szText) - 1;
  if (text == nullptr || rec->lNameLen < 1) return;
  if (rec->lNameLen > room + 1) return;
  int32_t n = static_cast<int32_t>(strnlen(text, static_cast<size_t>(rec->lNameLen)));
  if (n > room) {
    n = WholeChars(text, room);
    rec->lNameLen = n;
  }
  std::memcpy(rec->szText, text, static_cast<size_t>(n));
}

int AppendLabel(const POINTTEXT& rec, int32_t* count) {
  if (g_siPointTextCnt < 0 || g_siPointTextCnt >= kPointTextMax) return 0;
  g_stPointText[g_siPointTextCnt] = rec;
  ++g_siPointTextCnt;
  if (count != nullptr) *count = g_siPointTextCnt;
  return 1;
}

}  // namespace kqnav::draw
