/*
 * Converts the settings record to a fixed-size little-endian byte form and back. Encoder and
 * decoder share one field walk, so order and widths agree in both directions. Bytes are moved one
 * at a time, which keeps host byte order and struct padding out of the stored form.
 */
#include <cassert>
#include <initializer_list>
#include <cstring>
#include <type_traits>

#include "le_codec.h"
#include "sys_param.h"

KQNEGLOBAL g_kqNEGlobal;

namespace kqnav {
namespace {

// Walks the record in stored order; the same walk serves the encoder and the decoder.
template <typename Rec, typename Op>
void VisitSettings(Rec& g, Op&& op) {
  // This order is the stored layout. Moving, adding or resizing a field shifts all that follow,
  // and records stored earlier would decode wrongly.
  for (auto* r : {&g.rcScreen, &g.rcZoomView, &g.rcWholeView}) {
    op(r->left), op(r->top), op(r->right), op(r->bottom);
  }
  op(g.cRouteStyle), op(g.cMapDetail), op(g.cDemoOption), op(g.cTrackDistClass);
  op(g.nSpeedLimit1), op(g.nSpeedLimit2);
  op(g.cAppByte56), op(g.cLanguage), op(g.nPOIPriority), op(g.cAppByte60), op(g.cMemMode);
  op(g.nScaleLevel), op(g.lCheckValue), op(g.lScrCenterX), op(g.lScrCenterY);
  op(g.lLabelW), op(g.lLabelH), op(g.lLabelW2), op(g.lLabelH2), op(g.ulFlags);
  op(g.lGuideDistance), op(g.lAvoidPlanValue);
  op(g.c3DData), op(g.cDataKind), op(g.cWholeViewOption), op(g.cCarIconNum), op(g.cTrafficSource);
  op(g.cGuideSignOption), op(g.cRoutePlanOption), op(g.cNaviInfoOption);
  op(g.nFavoriteCap1), op(g.nFavoriteCap2), op(g.cGuideMode), op(g.cAppByte117);
  for (auto& v : g.nAppValue) op(v);
  op(g.lReplanDistance), op(g.lTurnValue), op(g.lReplanValue), op(g.lSteplessZoom);
  op(g.lTrackValidDist), op(g.l3DBuilding), op(g.lPerspective), op(g.l3DStyle);
  op(g.l3DBlockJudge), op(g.lTrafficRoadShow), op(g.lTrafficEvent);
}

template <typename T>
void PutLE(unsigned char*& p, T v) {
  // Goes unsigned before shifting, so an int16_t of -2 is written as FE FF.
  auto u = static_cast<std::make_unsigned_t<T>>(v);
  for (std::size_t i = 0; i < sizeof(T); ++i) *p++ = static_cast<unsigned char>(u >> (8 * i));
}

template <typename T>
void GetLE(const unsigned char*& p, T& v) {
  std::make_unsigned_t<T> u = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i)
    u |= static_cast<std::make_unsigned_t<T>>(*p++) << (8 * i);
  v = static_cast<T>(u);
}

}  // namespace

void EncodeSettings(const KQNEGLOBAL& g, unsigned char out[KQ_SETTINGS_SIZE]) {
  unsigned char* p = out;
  VisitSettings(g, [&p](auto v) { PutLE(p, v); });
  // Invariant: the walk covers the stored record exactly.
  assert(p == out + KQ_SETTINGS_SIZE);
}

void DecodeSettings(const unsigned char in[KQ_SETTINGS_SIZE], KQNEGLOBAL* g) {
  const unsigned char* p = in;
  VisitSettings(*g, [&p](auto& v) { GetLE(p, v); });
  // Checks the total size alone, so two swapped fields of equal width would pass; with NDEBUG
  // defined the check is gone.
  assert(p == in + KQ_SETTINGS_SIZE);
}

}  // namespace kqnav
