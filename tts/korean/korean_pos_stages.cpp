// The three stages of the syllable tagger: walks of the constant trees.
#include "korean_pos_trees.h"

namespace korean {

namespace {

uint16_t Feature(const KoreanPosContext& c, uint8_t f) {
  switch (f) {
    case kLastEndClass:
      return c.lastEndClass;
    case kPrevTag:
      return c.prevTag;
    case kPrevSyl:
      return c.prevSyl;
    case kCurSyl:
      return c.curSyl;
    case kNextSyl1:
      return c.nextSyl1;
    case kNextSyl2:
      return c.nextSyl2;
    case kNextSyl3:
      return c.nextSyl3;
    case kSylIndex:
      return c.sylIndex;
    default:
      return c.sylsAfter;
  }
}

// Binary search for the range holding v among n ranges sorted by lo.
uint16_t Branch(const PosRange* r, uint32_t n, uint16_t v, uint16_t dflt) {
  uint32_t lo = 0, hi = n;  // first range with lo > v
  while (lo < hi) {
    const uint32_t mid = (lo + hi) / 2;
    if (r[mid].lo <= v)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo > 0 && v <= r[lo - 1].hi ? r[lo - 1].child : dflt;
}

}  // namespace

int WalkPosTree(const PosTree& tree, uint32_t start, const KoreanPosContext& context) {
  uint32_t node = start;
  // Children lie later than their parents, so a walk visits each node at most once.
  for (uint32_t steps = 0; steps < tree.nodeCount && node < tree.nodeCount; ++steps) {
    const PosNode& n = tree.nodes[node];
    const uint16_t child = Branch(tree.ranges + n.firstRange, n.rangeCount,
                                  Feature(context, n.feature), n.defaultChild);
    if ((child & kPosLeaf) != 0) return child & 0xFF;
    node = child;
  }
  return 0;
}

}  // namespace korean

extern "C" {

int KOREAN__PredictPosTag1(const KoreanPosContext* context) {
  return korean::WalkPosTree(korean::kStage1Tree, 0, *context);
}

int KOREAN__PredictPosTag2(const KoreanPosContext* context) {
  return korean::WalkPosTree(korean::kStage2Tree, 0, *context);
}

int KOREAN__PredictPosTag2WordStart(const KoreanPosContext* context) {
  return korean::WalkPosTree(korean::kStage2Tree, korean::kStage2WordStartNode, *context);
}

int KOREAN__PredictPosTag3(const KoreanPosContext* context) {
  return korean::WalkPosTree(korean::kStage3Tree, 0, *context);
}

}  // extern "C"
