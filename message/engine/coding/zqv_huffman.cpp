// Adaptive Huffman coder. Node indices order the tree by weight (the sibling property); after
// every symbol the tree is updated by slide-and-increment. Both directions share every update
// step, so the decoder's tree always equals the encoder's.
#include "zqv_huffman.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "qor_pf.h"
#include "zqv_coding.h"

namespace {

uint32_t NodeCount(uint32_t alphabetSize, uint32_t size) {
  const uint32_t m = alphabetSize < size ? alphabetSize : size;
  return 2 * m - 1;
}

size_t BlockBytes(uint32_t root) {
  return sizeof(ZQV_ADAPTIVE_HUFFMAN) + (root + 1) * sizeof(ZQV_HUFFMAN_NODE);
}

bool Internal(const ZQV_HUFFMAN_NODE& n) { return (n.m_nWeight & 1u) != 0; }

// After a node's contents moved to pos: its children or its symbol learn the new place.
void Reattach(ZQV_ADAPTIVE_HUFFMAN* c, uint32_t pos) {
  ZQV_HUFFMAN_NODE& n = c->m_pNodes[pos];
  if (Internal(n)) {
    if (n.m_nDown == 0) return;
    c->m_pNodes[n.m_nDown].m_nUp = pos;
    c->m_pNodes[n.m_nDown - 1].m_nUp = pos;
  } else if (n.m_nSymbol < c->m_nAlphabetSize) {
    c->m_pSymbolMap[n.m_nSymbol] = pos;
  }
}

uint32_t BitLength(uint32_t v) {
  uint32_t bits = 0;
  while (v != 0) {
    ++bits;
    v >>= 1;
  }
  return bits;
}

// Bits of a new symbol's identifier: one per bit of (unseen symbols - 1).
uint32_t IdentifierBits(const ZQV_ADAPTIVE_HUFFMAN* c) {
  return BitLength((c->m_nAlphabetSize - 1) - (c->m_nRoot - c->m_nEscape) / 2);
}

// A new symbol's identifier: the number of unseen symbols below it.
uint32_t UnseenBelow(const ZQV_ADAPTIVE_HUFFMAN* c, uint32_t symbol) {
  uint32_t k = 0;
  for (uint32_t s = 0; s < symbol; ++s)
    if (c->m_pSymbolMap[s] == 0) ++k;
  return k;
}

// The k-th unseen symbol counted from 0, or 0 when there is none.
int KthUnseen(const ZQV_ADAPTIVE_HUFFMAN* c, uint32_t k) {
  for (uint32_t s = 0; s < c->m_nAlphabetSize; ++s) {
    if (c->m_pSymbolMap[s] != 0) continue;
    if (k == 0) return static_cast<int>(s);
    --k;
  }
  return 0;
}

// The leader of a node's weight: the highest index up to which every node has that weight.
uint32_t Leader(const ZQV_HUFFMAN_NODE* t, uint32_t root, uint32_t node) {
  const uint32_t w = t[node].m_nWeight;
  uint32_t m = node;
  while (m < root && t[m + 1].m_nWeight == w) ++m;
  return m;
}

// Slides a node (below the root) above the nodes it now outweighs: a leaf past one node, an
// internal node past every node lighter than it. Contents change places; each position keeps its
// parent. Returns the node's new index.
uint32_t Slide(ZQV_ADAPTIVE_HUFFMAN* c, uint32_t node) {
  ZQV_HUFFMAN_NODE* t = c->m_pNodes;
  const uint32_t root = c->m_nRoot;
  const uint32_t w = t[node].m_nWeight;
  uint32_t m = node + 1;
  if (w & 1u)
    while (m < root && t[m + 1].m_nWeight < w) ++m;
  std::swap(t[node].m_nDown, t[m].m_nDown);
  std::swap(t[node].m_nSymbol, t[m].m_nSymbol);
  std::swap(t[node].m_nWeight, t[m].m_nWeight);
  Reattach(c, node);
  Reattach(c, m);
  return m;
}

// Counts one more occurrence of the leaf at node: slide and increment up to the root.
bool Increment(ZQV_ADAPTIVE_HUFFMAN* coder, uint32_t node) {
  if (node == 0 || node >= coder->m_nRoot) return false;
  ZQV_HUFFMAN_NODE* t = coder->m_pNodes;
  const uint32_t root = coder->m_nRoot;
  uint32_t c;
  if (t[node].m_nUp == node + 1) {
    t[node].m_nWeight += 2;
    c = node + 1;
  } else {
    const uint32_t m = Leader(t, root, node);
    if (m != node) {
      std::swap(t[node].m_nSymbol, t[m].m_nSymbol);
      Reattach(coder, node);
      Reattach(coder, m);
    }
    c = m;
  }
  // Every pass moves strictly upward, so the root ends the walk.
  for (;;) {
    t[c].m_nWeight += 2;
    const uint32_t p = t[c].m_nUp;
    if (p == 0) return true;
    while (c < root && t[c].m_nWeight > t[c + 1].m_nWeight) c = Slide(coder, c);
    const uint32_t next = Internal(t[c]) ? p : t[c].m_nUp;
    if (next <= c || next > root) return false;
    c = next;
  }
}

// Writes a stream's bits most significant first through a 64-bit word, stored four bytes at a
// time. Bits end up exactly where the bit-by-bit writer puts them: the byte the writer starts in
// keeps its bits before the start, the byte it ends in its bits after the end. Put does not check
// the capacity; the caller makes sure the bits fit (Room) before it puts them.
class BitWriter {
 public:
  BitWriter(uint8_t* stream, uint32_t capacityBits, uint32_t bitPos)
      : out_(stream), cap_(capacityBits), byte_(bitPos / 8), n_(bitPos % 8) {
    acc_ = n_ != 0 ? stream[byte_] >> (8 - n_) : 0;
  }

  uint32_t Position() const { return byte_ * 8 + n_; }
  uint32_t Room() const { return Position() < cap_ ? cap_ - Position() : 0; }

  // Appends the low k bits of v (v below 2^k, k at most 32).
  void Put(uint64_t v, uint32_t k) {
    acc_ = (acc_ << k) | v;
    n_ += k;
    if (n_ >= 32) {
      const auto word = static_cast<uint32_t>(acc_ >> (n_ - 32));
      out_[byte_] = static_cast<uint8_t>(word >> 24);
      out_[byte_ + 1] = static_cast<uint8_t>(word >> 16);
      out_[byte_ + 2] = static_cast<uint8_t>(word >> 8);
      out_[byte_ + 3] = static_cast<uint8_t>(word);
      byte_ += 4;
      n_ -= 32;
    }
  }

  // Appends k bits, k at most 64.
  void PutLong(uint64_t v, uint32_t k) {
    if (k > 32) {
      Put(v >> 32, k - 32);
      Put(v & 0xFFFFFFFFu, 32);
    } else {
      Put(v, k);
    }
  }

  // Stores the bits still held; writing may go on afterwards.
  void Flush() {
    while (n_ >= 8) {
      out_[byte_++] = static_cast<uint8_t>(acc_ >> (n_ - 8));
      n_ -= 8;
    }
    if (n_ != 0) {
      const auto after = static_cast<uint8_t>(0xFFu >> n_);
      out_[byte_] =
          static_cast<uint8_t>(((acc_ << (8 - n_)) & ~after & 0xFFu) | (out_[byte_] & after));
    }
  }

  uint8_t* Stream() const { return out_; }
  uint32_t Capacity() const { return cap_; }

 private:
  uint8_t* out_;
  uint32_t cap_;
  uint32_t byte_;  // the byte the oldest held bit belongs to
  uint32_t n_;     // bits held, below 32 between calls
  uint64_t acc_;   // the held bits in its low n_ bits
};

// Reads a stream's bits most significant first from a 64-bit word. It loads no byte at or past
// the one that holds the bit at the capacity, and gives -1 for a bit at or past the capacity.
class BitReader {
 public:
  BitReader(const uint8_t* stream, uint32_t capacityBits, uint32_t bitPos)
      : in_(stream),
        pos_(bitPos),
        cap_(capacityBits),
        limit_(capacityBits / 8 + (capacityBits % 8 != 0 ? 1 : 0)),
        next_(bitPos / 8) {
    if (pos_ < cap_) {
      Refill();
      const uint32_t skip = bitPos % 8;
      acc_ <<= skip;
      n_ -= skip;
    }
  }

  uint32_t Position() const { return pos_; }

  int Get() {
    if (pos_ >= cap_) return -1;
    if (n_ == 0) Refill();  // the bit at pos_ lies in a byte below the limit
    const int bit = static_cast<int>(acc_ >> 63);
    acc_ <<= 1;
    --n_;
    ++pos_;
    return bit;
  }

 private:
  void Refill() {
    if (limit_ - next_ >= 8) {
      uint64_t v = 0;
      for (int i = 0; i < 8; ++i) v = (v << 8) | in_[next_ + i];
      acc_ = v;
      n_ = 64;
      next_ += 8;
      return;
    }
    acc_ = 0;
    n_ = 0;
    while (n_ < 64 && next_ < limit_) {
      acc_ |= static_cast<uint64_t>(in_[next_++]) << (56 - n_);
      n_ += 8;
    }
  }

  const uint8_t* in_;
  uint32_t pos_;
  uint32_t cap_;
  uint32_t limit_;    // bytes that hold bits below the capacity
  uint32_t next_;     // the next byte to load
  uint64_t acc_ = 0;  // the loaded bits not yet read, the next one highest
  uint32_t n_ = 0;
};

// Longest path the writer takes in one piece; deeper ones go bit by bit.
constexpr uint32_t kWordPath = 56;

// True when node (below the root) can gain 2 and keep its place: it stays no heavier than the
// node above it, so the update neither slides it nor finds another leader for it.
bool KeepsPlace(const ZQV_HUFFMAN_NODE* t, uint32_t node) {
  return static_cast<uint64_t>(t[node].m_nWeight) + 2 <= t[node + 1].m_nWeight;
}

// The update of a path whose every node keeps its place: each weight on it, the root's included,
// grows by 2, exactly what Increment does there.
void IncrementInPlace(ZQV_HUFFMAN_NODE* t, uint32_t root, const uint32_t* nodes, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) t[nodes[i]].m_nWeight += 2;
  t[root].m_nWeight += 2;
}

// Encodes one symbol as qorZQV_AdaptiveHuffman_EncodeSymbol does, through the writer. A code that
// does not fit in the room left, or a path too deep for one word, is left to the bit-by-bit
// encoder, which writes what fits and fails the same way.
//
// A known symbol's walk to the root raises each weight it passes while every node keeps its place
// (the walk never looks at a node it raised: those lie below it); the first node that would not
// ends it, the weights go back and the symbol takes the general way.
bool EncodeThrough(ZQV_ADAPTIVE_HUFFMAN* c, uint32_t symbol, BitWriter* w) {
  if (symbol >= c->m_nAlphabetSize) return false;
  ZQV_HUFFMAN_NODE* t = c->m_pNodes;
  const uint32_t root = c->m_nRoot;
  uint32_t node = c->m_pSymbolMap[symbol];
  if (node != 0 && t[root].m_nUp == 0) {
    uint64_t path = 0;
    uint32_t depth = 0;
    uint32_t n = node;
    bool inPlace = true;
    for (; n != root; ++depth) {
      const uint32_t up = t[n].m_nUp;
      if (up <= n || up > root || depth == kWordPath || !KeepsPlace(t, n)) {
        inPlace = false;
        break;
      }
      t[n].m_nWeight += 2;
      path |= static_cast<uint64_t>(n & 1u) << depth;
      n = up;
    }
    if (inPlace && depth != 0 && depth <= w->Room()) {
      t[root].m_nWeight += 2;
      w->PutLong(path, depth);
      return true;
    }
    for (uint32_t m = node; m != n; m = t[m].m_nUp) t[m].m_nWeight -= 2;
  }
  const bool unseen = node == 0;
  if (unseen) {
    if (c->m_nEscape == 0) return false;
    node = c->m_nEscape;
  }
  uint64_t path = 0;
  uint32_t depth = 0;
  for (uint32_t n = node; n != root && depth <= kWordPath;) {
    const uint32_t up = t[n].m_nUp;
    if (up <= n || up > root) return false;
    path |= static_cast<uint64_t>(n & 1u) << depth;
    ++depth;
    n = up;
  }
  uint32_t id = 0, idBits = 0;
  if (unseen) {
    idBits = IdentifierBits(c);
    const uint32_t k = UnseenBelow(c, symbol);
    for (uint32_t b = 0; b < idBits; ++b) id = (id << 1) | ((k >> b) & 1u);  // first bit highest
  }
  if (depth > kWordPath || depth + idBits > w->Room()) {
    w->Flush();
    uint32_t pos = w->Position();
    const int ok = qorZQV_AdaptiveHuffman_EncodeSymbol(c, symbol, w->Stream(), w->Capacity(), &pos);
    *w = BitWriter(w->Stream(), w->Capacity(), pos);
    return ok != 0;
  }
  w->PutLong(path, depth);
  if (unseen) {
    w->Put(id, idBits);
    const int leaf = qorZQV_AdaptiveHuffman_SplitTreeNode(c, symbol);
    if (leaf <= 0) return false;
    return Increment(c, static_cast<uint32_t>(leaf));
  }
  return Increment(c, node);
}

// Decodes one symbol as qorZQV_AdaptiveHuffman_DecodeSymbol does, through the reader.
int DecodeThrough(ZQV_ADAPTIVE_HUFFMAN* c, BitReader* r) {
  ZQV_HUFFMAN_NODE* t = c->m_pNodes;
  const uint32_t root = c->m_nRoot;
  uint32_t nodes[kWordPath];
  uint32_t depth = 0;
  bool inPlace = t[root].m_nUp == 0;
  uint32_t n = root;
  while (t[n].m_nDown != 0) {
    const int bit = r->Get();
    if (bit < 0) return -1;
    const uint32_t child = t[n].m_nDown - static_cast<uint32_t>(bit);
    if (child >= n) return -1;  // children always sit below their parent
    // The update climbs by the parent fields: the path down is its path only where they agree.
    inPlace = inPlace && depth < kWordPath && t[child].m_nUp == n && KeepsPlace(t, child);
    if (inPlace) nodes[depth++] = child;
    n = child;
  }
  uint32_t symbol;
  if (n == c->m_nEscape && c->m_nEscape != 0) {
    const uint32_t bits = IdentifierBits(c);
    uint32_t k = 0;
    for (uint32_t b = 0; b < bits; ++b) {
      const int bit = r->Get();
      if (bit < 0) return -1;
      k |= static_cast<uint32_t>(bit) << b;
    }
    const int id = KthUnseen(c, k);
    // A damaged identifier can name a symbol that already has a leaf; a second leaf would
    // break the symbol map.
    if (c->m_pSymbolMap[id] != 0) return -1;
    const int leaf = qorZQV_AdaptiveHuffman_SplitTreeNode(c, static_cast<uint32_t>(id));
    if (leaf <= 0) return -1;
    n = static_cast<uint32_t>(leaf);
    symbol = static_cast<uint32_t>(id);
    inPlace = false;
  } else {
    symbol = t[n].m_nSymbol;
  }
  if (inPlace && depth != 0 && n != 0) {
    // nodes runs from the root's child down; the order of the additions does not matter.
    IncrementInPlace(t, root, nodes, depth);
  } else if (!Increment(c, n)) {
    return -1;
  }
  return static_cast<int>(symbol);
}

int CompressInto(ZQV_ADAPTIVE_HUFFMAN* coder, const uint8_t* input, uint8_t* output,
                 uint32_t outputBytes, uint32_t count, bool block) {
  if (coder == nullptr || output == nullptr || (count != 0 && input == nullptr)) return -1;
  if (count > kZqvHuffmanMaxSymbols || outputBytes < 2) return -1;
  const uint32_t capacity = outputBytes >= 0x10000000u ? 0x7FFFFFFFu : outputBytes * 8;
  output[0] = static_cast<uint8_t>(count >> 8);
  output[1] = static_cast<uint8_t>(count & 0xFF);
  BitWriter w(output, capacity, block ? 16 : 0);  // the continuing form writes over the count
  for (uint32_t i = 0; i < count; ++i) {
    if (!EncodeThrough(coder, input[i], &w)) {
      w.Flush();
      return -1;
    }
  }
  if (block) {
    const uint32_t pad = (8 - w.Position() % 8) % 8;
    const uint32_t room = w.Room();
    w.Put(0, pad < room ? pad : room);
    if (pad > room) {
      w.Flush();
      return -1;
    }
  }
  w.Flush();
  return static_cast<int>(w.Position());
}

}  // namespace

extern "C" {

int qorZQV_AdaptiveHuffman_Initialize(ZQV_ADAPTIVE_HUFFMAN* coder, uint32_t alphabetSize,
                                      uint32_t size) {
  if (coder == nullptr || alphabetSize == 0 || size == 0) return 0;
  // The node table and the map were sized when the coder was made.
  if (NodeCount(alphabetSize, size) != coder->m_nRoot || alphabetSize != coder->m_nAlphabetSize)
    return 0;
  const uint32_t root = NodeCount(alphabetSize, size);
  QorPF_MemSet(coder->m_pNodes, 0, (root + 1) * sizeof(ZQV_HUFFMAN_NODE));
  QorPF_MemSet(coder->m_pSymbolMap, 0, alphabetSize * sizeof(uint32_t));
  coder->m_nEscape = root;
  coder->m_nRoot = root;
  coder->m_nAlphabetSize = alphabetSize;
  return 1;
}

int qorZQV_AdaptiveHuffman_Alloc(ZQV_ADAPTIVE_HUFFMAN** slot, uint32_t alphabetSize,
                                 uint32_t size) {
  if (slot == nullptr || alphabetSize == 0 || size == 0 || alphabetSize > 0x10000 || size > 0x10000)
    return 0;
  const uint32_t root = NodeCount(alphabetSize, size);
  auto* coder = static_cast<ZQV_ADAPTIVE_HUFFMAN*>(QorPF_MemAllocRelease(BlockBytes(root)));
  auto* map = static_cast<uint32_t*>(QorPF_MemAllocRelease(alphabetSize * sizeof(uint32_t)));
  if (coder == nullptr || map == nullptr) {
    QorPF_MemFreeRelease(coder);
    QorPF_MemFreeRelease(map);
    return 0;
  }
  coder->m_pSymbolMap = map;
  coder->m_pNodes = reinterpret_cast<ZQV_HUFFMAN_NODE*>(coder + 1);
  coder->m_nRoot = root;
  coder->m_nAlphabetSize = alphabetSize;
  qorZQV_AdaptiveHuffman_Initialize(coder, alphabetSize, size);
  *slot = coder;
  return 1;
}

int qorZQV_AdaptiveHuffman_FreeCoder(ZQV_ADAPTIVE_HUFFMAN** slot) {
  if (slot == nullptr || *slot == nullptr) return 1;
  QorPF_MemFreeRelease((*slot)->m_pSymbolMap);
  QorPF_MemFreeRelease(*slot);
  *slot = nullptr;
  return 1;
}

int qorZQV_AdaptiveHuffman_Free(ZQV_CODING_DATA* coding) {
  return coding == nullptr ? 1 : qorZQV_AdaptiveHuffman_FreeCoder(&coding->m_pHuffman);
}

int qorZQV_AdaptiveHuffman_PutBitToStream(uint8_t* stream, uint32_t capacityBits, uint32_t* bitPos,
                                          int bit) {
  if (stream == nullptr || bitPos == nullptr || *bitPos >= capacityBits) return 0;
  const uint32_t i = *bitPos;
  const auto mask = static_cast<uint8_t>(0x80u >> (i % 8));
  if (bit)
    stream[i / 8] |= mask;
  else
    stream[i / 8] &= static_cast<uint8_t>(~mask);
  *bitPos = i + 1;
  return 1;
}

int qorZQV_AdaptiveHuffman_GetBitFromStream(const uint8_t* stream, uint32_t capacityBits,
                                            uint32_t* bitPos) {
  if (stream == nullptr || bitPos == nullptr || *bitPos >= capacityBits) return -1;
  const uint32_t i = *bitPos;
  *bitPos = i + 1;
  return (stream[i / 8] >> (7 - i % 8)) & 1;
}

int qorZQV_AdaptiveHuffman_PutNodeID(ZQV_ADAPTIVE_HUFFMAN* coder, uint32_t symbol, uint8_t* stream,
                                     uint32_t capacityBits, uint32_t* bitPos) {
  if (coder == nullptr || symbol >= coder->m_nAlphabetSize) return 0;
  const uint32_t k = UnseenBelow(coder, symbol);
  const uint32_t bits = IdentifierBits(coder);
  for (uint32_t b = 0; b < bits; ++b)
    if (!qorZQV_AdaptiveHuffman_PutBitToStream(stream, capacityBits, bitPos, (k >> b) & 1u))
      return 0;
  return 1;
}

int qorZQV_AdaptiveHuffman_GetNodeID(ZQV_ADAPTIVE_HUFFMAN* coder, const uint8_t* stream,
                                     uint32_t capacityBits, uint32_t* bitPos) {
  if (coder == nullptr) return -1;
  const uint32_t bits = IdentifierBits(coder);
  uint32_t k = 0;
  for (uint32_t b = 0; b < bits; ++b) {
    const int bit = qorZQV_AdaptiveHuffman_GetBitFromStream(stream, capacityBits, bitPos);
    if (bit < 0) return -1;
    k |= static_cast<uint32_t>(bit) << b;
  }
  return KthUnseen(coder, k);
}

int qorZQV_AdaptiveHuffman_SplitTreeNode(ZQV_ADAPTIVE_HUFFMAN* coder, uint32_t symbol) {
  if (coder == nullptr) return -1;
  if (coder->m_nEscape == 0 || symbol >= coder->m_nAlphabetSize) return 0;
  ZQV_HUFFMAN_NODE* t = coder->m_pNodes;
  uint32_t pair = coder->m_nEscape;
  uint32_t node;
  if (pair - 1 != 0) {
    node = pair - 1;
    t[pair].m_nDown = node;
    t[pair].m_nWeight = 1;
    t[node].m_nUp = pair;
    coder->m_nEscape = pair - 2;
  } else {
    // The last unseen symbol takes the escape node's place.
    node = 1;
    pair = 0;
    coder->m_nEscape = 0;
  }
  t[node].m_nSymbol = symbol;
  t[node].m_nWeight = 0;
  t[node].m_nDown = 0;
  coder->m_pSymbolMap[symbol] = node;
  ZQV_HUFFMAN_NODE& esc = t[coder->m_nEscape];
  esc.m_nWeight = 0;
  esc.m_nDown = 0;
  esc.m_nUp = pair;
  return static_cast<int>(node);
}

uint32_t qorZQV_AdaptiveHuffman_GetLeadingNode(ZQV_ADAPTIVE_HUFFMAN* coder, uint32_t node) {
  if (coder == nullptr || node > coder->m_nRoot) return node;
  return Leader(coder->m_pNodes, coder->m_nRoot, node);
}

int qorZQV_AdaptiveHuffman_RearrangeTree(ZQV_ADAPTIVE_HUFFMAN* coder, uint32_t node) {
  if (coder == nullptr || node >= coder->m_nRoot) return -1;
  return static_cast<int>(Slide(coder, node));
}

int qorZQV_AdaptiveHuffman_AdjustTreeWeight(ZQV_ADAPTIVE_HUFFMAN* coder, uint32_t node) {
  return coder != nullptr && Increment(coder, node) ? 1 : 0;
}

int qorZQV_AdaptiveHuffman_AdjustTree(ZQV_ADAPTIVE_HUFFMAN* coder, uint32_t shift) {
  if (coder == nullptr || coder->m_pNodes == nullptr || coder->m_pSymbolMap == nullptr) return 0;
  ZQV_HUFFMAN_NODE* t = coder->m_pNodes;
  const uint32_t root = coder->m_nRoot, escape = coder->m_nEscape;
  if (escape > root) return 0;
  // The seen symbols, each checked against its leaf, in index order.
  struct Leaf {
    uint32_t index, symbol, weight;
  };
  std::vector<Leaf> leaves;
  for (uint32_t s = 0; s < coder->m_nAlphabetSize; ++s) {
    const uint32_t i = coder->m_pSymbolMap[s];
    if (i == 0) continue;
    if (i <= escape || i > root || t[i].m_nDown != 0 || t[i].m_nSymbol != s || Internal(t[i]))
      return 0;
    leaves.push_back({i, s, t[i].m_nWeight});
  }
  if (leaves.size() > (static_cast<size_t>(root) + 1) / 2) return 0;
  if (shift == 0) return 1;  // no weight changes: the tree stays as it is
  std::sort(leaves.begin(), leaves.end(),
            [](const Leaf& a, const Leaf& b) { return a.index < b.index; });
  const size_t seen = leaves.size();
  size_t kept = 0;
  for (const Leaf& l : leaves) {
    const uint32_t w = shift >= 32 ? 0 : (l.weight >> shift) & ~1u;
    if (w != 0) leaves[kept++] = {l.index, l.symbol, w};  // weight 0: forgotten, new again
  }
  leaves.resize(kept);
  // Lighter first; equal weights keep their order, so the rebuilt tree keeps the old ranks.
  std::stable_sort(leaves.begin(), leaves.end(),
                   [](const Leaf& a, const Leaf& b) { return a.weight < b.weight; });

  // Rebuild by merging the two lightest nodes, numbering nodes upward as they are taken: weights
  // then never fall with the index and siblings sit side by side, the order that the update
  // steps keep. The escape node (weight 0, the only one) is taken first and gets the lowest index.
  const bool withEscape = escape != 0 || kept < seen;
  const size_t items = kept + (withEscape ? 1 : 0);
  if (items == 0) return 0;
  const uint32_t first = root - static_cast<uint32_t>(2 * items - 2);
  std::vector<ZQV_HUFFMAN_NODE> fresh(static_cast<size_t>(root) + 1, ZQV_HUFFMAN_NODE{0, 0, 0, 0});
  std::vector<uint32_t> map(coder->m_nAlphabetSize, 0);
  struct Item {
    uint32_t weight, symbol, down;  // down 0: a leaf
  };
  std::vector<Item> single;  // leaves (the escape node first), lightest first
  if (withEscape) single.push_back({0, 0, 0});
  for (const Leaf& l : leaves) single.push_back({l.weight, l.symbol, 0});
  std::vector<Item> merged;  // internal nodes, made in order of weight
  size_t a = 0, b = 0;
  uint32_t next = first, newEscape = 0;
  auto take = [&]() {
    // Leaves weigh even and internal nodes odd, so the two fronts never tie.
    const bool leaf =
        a < single.size() && (b >= merged.size() || single[a].weight < merged[b].weight);
    const Item it = leaf ? single[a++] : merged[b++];
    const uint32_t at = next++;
    fresh[at].m_nWeight = it.weight;
    fresh[at].m_nDown = it.down;
    fresh[at].m_nSymbol = it.symbol;
    if (it.down != 0)
      fresh[it.down].m_nUp = fresh[it.down - 1].m_nUp = at;
    else if (withEscape && at == first)
      newEscape = at;
    else
      map[it.symbol] = at;
    return at;
  };
  for (size_t left = items; left > 1; --left) {
    const uint32_t lo = take(), hi = take();
    merged.push_back({(fresh[hi].m_nWeight & ~1u) + (fresh[lo].m_nWeight | 1u), 0, hi});
  }
  take();  // the root, at index root: 2 x items - 1 nodes were numbered from first
  for (uint32_t i = 0; i <= root; ++i) t[i] = fresh[i];
  for (uint32_t s = 0; s < coder->m_nAlphabetSize; ++s) coder->m_pSymbolMap[s] = map[s];
  coder->m_nEscape = newEscape;
  return 1;
}

int qorZQV_AdaptiveHuffman_EncodeSymbol(ZQV_ADAPTIVE_HUFFMAN* coder, uint32_t symbol,
                                        uint8_t* stream, uint32_t capacityBits, uint32_t* bitPos) {
  if (coder == nullptr || stream == nullptr || bitPos == nullptr ||
      symbol >= coder->m_nAlphabetSize)
    return 0;
  uint32_t node = coder->m_pSymbolMap[symbol];
  const bool unseen = node == 0;
  if (unseen) {
    if (coder->m_nEscape == 0) return 0;
    node = coder->m_nEscape;
  }
  // The path from the root's child down to the node: gather it upward, write it downward.
  uint8_t path[1024];
  uint32_t depth = 0;
  for (uint32_t n = node; n != coder->m_nRoot;) {
    const uint32_t up = coder->m_pNodes[n].m_nUp;
    if (depth >= sizeof path || up <= n || up > coder->m_nRoot) return 0;
    path[depth++] = static_cast<uint8_t>(n & 1u);
    n = up;
  }
  while (depth > 0)
    if (!qorZQV_AdaptiveHuffman_PutBitToStream(stream, capacityBits, bitPos, path[--depth]))
      return 0;
  if (unseen) {
    if (!qorZQV_AdaptiveHuffman_PutNodeID(coder, symbol, stream, capacityBits, bitPos)) return 0;
    const int leaf = qorZQV_AdaptiveHuffman_SplitTreeNode(coder, symbol);
    if (leaf <= 0) return 0;
    node = static_cast<uint32_t>(leaf);
  }
  return qorZQV_AdaptiveHuffman_AdjustTreeWeight(coder, node);
}

int qorZQV_AdaptiveHuffman_DecodeSymbol(ZQV_ADAPTIVE_HUFFMAN* coder, const uint8_t* stream,
                                        uint32_t capacityBits, uint32_t* bitPos) {
  if (coder == nullptr || stream == nullptr || bitPos == nullptr) return -1;
  const ZQV_HUFFMAN_NODE* t = coder->m_pNodes;
  uint32_t n = coder->m_nRoot;
  while (t[n].m_nDown != 0) {
    const int bit = qorZQV_AdaptiveHuffman_GetBitFromStream(stream, capacityBits, bitPos);
    if (bit < 0) return -1;
    const uint32_t child = bit ? t[n].m_nDown - 1 : t[n].m_nDown;
    if (child >= n) return -1;  // children always sit below their parent
    n = child;
  }
  uint32_t symbol;
  if (n == coder->m_nEscape && coder->m_nEscape != 0) {
    const int id = qorZQV_AdaptiveHuffman_GetNodeID(coder, stream, capacityBits, bitPos);
    // A damaged identifier can name a symbol that already has a leaf; a second leaf would
    // break the symbol map.
    if (id < 0 || coder->m_pSymbolMap[id] != 0) return -1;
    const int leaf = qorZQV_AdaptiveHuffman_SplitTreeNode(coder, static_cast<uint32_t>(id));
    if (leaf <= 0) return -1;
    n = static_cast<uint32_t>(leaf);
    symbol = static_cast<uint32_t>(id);
  } else {
    symbol = t[n].m_nSymbol;
  }
  if (!qorZQV_AdaptiveHuffman_AdjustTreeWeight(coder, n)) return -1;
  return static_cast<int>(symbol);
}

int qorZQV_AdaptiveHuffman_Compress(ZQV_ADAPTIVE_HUFFMAN* coder, const uint8_t* input,
                                    uint8_t* output, uint32_t outputBytes, uint32_t count) {
  return CompressInto(coder, input, output, outputBytes, count, true);
}

int qorZQV_AdaptiveHuffman_Compress_Moving(ZQV_ADAPTIVE_HUFFMAN* coder, const uint8_t* input,
                                           uint8_t* output, uint32_t outputBytes, uint32_t count) {
  return CompressInto(coder, input, output, outputBytes, count, false);
}

int qorZQV_AdaptiveHuffman_Uncompress(ZQV_ADAPTIVE_HUFFMAN* coder, const uint8_t* input,
                                      uint32_t inputBytes, uint8_t* output, uint32_t outputBytes) {
  if (coder == nullptr || input == nullptr || output == nullptr || inputBytes < 2) return 0;
  const uint32_t count = input[0] * 256u + input[1];
  if (count == 0) return 1;
  if (count > kZqvHuffmanMaxSymbols || count > outputBytes) return 0;
  const uint32_t capacity = inputBytes >= 0x10000000u ? 0x7FFFFFFFu : inputBytes * 8;
  BitReader r(input, capacity, 16);
  for (uint32_t i = 0; i < count; ++i) {
    const int s = DecodeThrough(coder, &r);
    if (s < 0 || s > 0xFF) return 0;
    output[i] = static_cast<uint8_t>(s);
  }
  return 1;
}

int qorZQV_AdaptiveHuffman_Encoding(ZQV_CODING_DATA* coding, ZQV_CODING_SUMMARY* summary,
                                    int continuing) {
  if (coding == nullptr || summary == nullptr || coding->m_pHuffman == nullptr) return 0;
  const uint32_t n = coding->m_nCodePosition;
  if (n > kZqvCodeBufferSize) return 0;
  if (!continuing) {
    summary->m_nRawCodeBitSize = n * 8;
    QorPF_MemCopy(coding->m_pScratch, coding->m_pCode, n);
    const int bits = qorZQV_AdaptiveHuffman_Compress(coding->m_pHuffman, coding->m_pScratch,
                                                     coding->m_pCode, kZqvCodeBufferSize, n);
    if (bits < 0) return 0;
    coding->m_nTotalCodeBits = static_cast<uint32_t>(bits);
    return 1;
  }
  if (n == 0) return 1;
  QorPF_MemCopy(coding->m_pScratch, coding->m_pCode, n);
  const int bits = qorZQV_AdaptiveHuffman_Compress_Moving(coding->m_pHuffman, coding->m_pScratch,
                                                          coding->m_pCode, kZqvCodeBufferSize, n);
  if (bits < 0) return 0;
  coding->m_nTotalCodeBits += static_cast<uint32_t>(bits);
  return 1;
}

int qorZQV_AdaptiveHuffman_Decoding(ZQV_CODING_DATA* coding, ZQV_CODING_SUMMARY* summary) {
  if (coding == nullptr || summary == nullptr || coding->m_pHuffman == nullptr) return 0;
  const uint64_t bytes = (static_cast<uint64_t>(coding->m_nTotalCodeBits) + 7) / 8;
  if (bytes > kZqvCodeBufferSize) return 0;
  QorPF_MemCopy(coding->m_pScratch, coding->m_pCode, bytes);
  return qorZQV_AdaptiveHuffman_Uncompress(coding->m_pHuffman, coding->m_pScratch,
                                           static_cast<uint32_t>(bytes), coding->m_pCode,
                                           kZqvCodeBufferSize);
}

}  // extern "C"
