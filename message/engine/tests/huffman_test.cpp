// Adaptive Huffman coder: exact bits of the first symbols, the escape's end, round trips of
// generated blocks, the size limit, and damaged blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "zqv_coding.h"
#include "zqv_huffman.h"

namespace {

// Owns one coder for the length of a scope. The tree adapts with every symbol, so two blocks coded
// with the same object would not start alike; the helpers below therefore make a new one per
// block.
struct Coder {
  ZQV_ADAPTIVE_HUFFMAN* c = nullptr;
  // EXPECT is used because ASSERT returns from the enclosing function, which a constructor does
  // not allow.
  Coder() { EXPECT_EQ(qorZQV_AdaptiveHuffman_Alloc(&c, 256, 256), 1); }
  ~Coder() { qorZQV_AdaptiveHuffman_FreeCoder(&c); }
  void Reset() { ASSERT_EQ(qorZQV_AdaptiveHuffman_Initialize(c, 256, 256), 1); }
};

// Room for any block of up to 36,000 symbols (codes stay below 32 bits a symbol).
constexpr uint32_t kOut = 36000 * 4 + 64;

// On failure bits is -1 and bytes is empty. Otherwise bytes is cut to the bits in use, rounded up
// to whole bytes.
struct Packed {
  int bits;
  std::vector<uint8_t> bytes;
};

Packed Compress(const std::vector<uint8_t>& in) {
  Coder coder;
  std::vector<uint8_t> out(kOut);
  // The result is the length in bits, including the 16 bits of the symbol count at the front.
  const int bits = qorZQV_AdaptiveHuffman_Compress(coder.c, in.data(), out.data(), kOut, in.size());
  out.resize(bits > 0 ? (bits + 7) / 8 : 0);
  return {bits, out};
}

bool Uncompress(const std::vector<uint8_t>& packed, std::vector<uint8_t>* out) {
  Coder coder;
  // The buffer is made as large as the biggest permitted block, since the real size is known only
  // from the block. If decoding fails it stays that large, so callers must look at the return
  // value first.
  out->assign(kZqvHuffmanMaxSymbols, 0);
  if (!qorZQV_AdaptiveHuffman_Uncompress(coder.c, packed.data(), packed.size(), out->data(),
                                         out->size()))
    return false;
  // The symbol count is stored high byte first: 0x8C, 0xA0 is 140 * 256 + 160 = 36000.
  const size_t n = packed.size() >= 2 ? packed[0] * 256u + packed[1] : 0;
  out->resize(n);
  return true;
}

std::vector<uint8_t> Bits(const std::vector<uint8_t>& bytes, size_t from, size_t count) {
  std::vector<uint8_t> bits;
  // Bits are numbered from the top of a byte, so number 16 is the highest bit of byte 2.
  for (size_t i = from; i < from + count; ++i) bits.push_back((bytes[i / 8] >> (7 - i % 8)) & 1);
  return bits;
}

// A coded object stream: property blocks and pen payloads of small deltas, as the coder sees them.
std::vector<uint8_t> CodedStream(size_t size, uint32_t seed) {
  // The output of mt19937 is fixed by the C++ standard, and it is reduced with % instead of a
  // library distribution, whose results may differ between implementations. The same seed
  // therefore gives the same bytes everywhere, as the stored digests need.
  std::mt19937 rng(seed);
  std::vector<uint8_t> out;
  while (out.size() < size) {
    const uint8_t head[] = {0xFF, 0x07, 1, 0, 2, 30, 30, 200, 0, 0, 0, 0, 0, 0, 0};
    out.insert(out.end(), head, head + sizeof head);
    // Between 20 and 219 points, so the low count byte suffices and the high one pushed after it
    // is 0.
    const int points = 20 + static_cast<int>(rng() % 200);
    out.push_back(static_cast<uint8_t>(points));
    out.push_back(0);
    for (int i = 0; i < points * 2; ++i) {
      // Two deltas per point, from -3 to 3, written as 16-bit values with the low byte first. -2
      // becomes 0xFE, 0xFF, which gives the stream many repeated 0x00 and 0xFF bytes.
      const int d = static_cast<int>(rng() % 7) - 3;
      out.push_back(static_cast<uint8_t>(d));
      out.push_back(d < 0 ? 0xFF : 0);
    }
  }
  // The last object is cut off wherever the requested size falls.
  out.resize(size);
  return out;
}

std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> out(size);
  for (auto& b : out) b = static_cast<uint8_t>(rng());
  return out;
}

TEST(AdaptiveHuffman, ZeroBytesGiveTheCountAlone) {
  const Packed p = Compress({});
  // No symbols means that just the 16-bit count is written, and it reads back as a valid, empty
  // block.
  EXPECT_EQ(p.bits, 16);
  EXPECT_EQ(p.bytes, (std::vector<uint8_t>{0x00, 0x00}));
  std::vector<uint8_t> out;
  EXPECT_TRUE(Uncompress(p.bytes, &out));
  EXPECT_TRUE(out.empty());
}

TEST(AdaptiveHuffman, FirstSymbolIsItsValueLeastSignificantBitFirst) {
  const Packed p = Compress({0x41});
  // 16 bits of count and 8 of identifier. 0x41 is 01000001 in binary, which read from its lowest
  // bit is 1, 0, 0, 0, 0, 0, 1, 0.
  ASSERT_EQ(p.bits, 24);
  EXPECT_EQ(p.bytes[0], 0x00);
  EXPECT_EQ(p.bytes[1], 0x01);
  EXPECT_EQ(Bits(p.bytes, 16, 8), (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 1, 0}));
}

TEST(AdaptiveHuffman, SecondNewSymbolCostsEscapeBitAndIdentifier) {
  // 0x42 has 0x41 unseen symbols below it once 0x41 is known.
  const Packed p = Compress({0x41, 0x42});
  ASSERT_EQ(p.bits, 40);  // 16 + 8 + 1 + 8 = 33, padded
  // A 1 is the escape code, followed by the identifier 65 from its lowest bit. 0x42 has 66 values
  // below it, less the one already known.
  EXPECT_EQ(Bits(p.bytes, 24, 9), (std::vector<uint8_t>{1, 1, 0, 0, 0, 0, 0, 1, 0}));
  EXPECT_EQ(Bits(p.bytes, 33, 7), std::vector<uint8_t>(7, 0));
}

TEST(AdaptiveHuffman, RepeatedByteCostsOneBitEach) {
  for (int n : {2, 9, 100}) {
    const Packed p = Compress(std::vector<uint8_t>(n, 0x7E));
    // After the first symbol the tree has two leaves, that symbol and the escape, so a repeat
    // takes one bit. For n = 9 this is 16 + 8 + 8 = 32 bits and needs no padding; for n = 100 it
    // is 123, padded to 128.
    const int raw = 16 + 8 + (n - 1);
    EXPECT_EQ(p.bits, (raw + 7) / 8 * 8) << n;
    std::vector<uint8_t> out;
    ASSERT_TRUE(Uncompress(p.bytes, &out));
    EXPECT_EQ(out, std::vector<uint8_t>(n, 0x7E));
  }
}

TEST(AdaptiveHuffman, AllByteValuesCloseTheEscapeAndStillRoundTrip) {
  std::vector<uint8_t> in;
  // 97 is odd, so i * 97 modulo 256 runs through all 256 values once, in a scattered order.
  for (int i = 0; i < 256; ++i) in.push_back(static_cast<uint8_t>((i * 97) & 0xFF));
  const std::vector<uint8_t> tail = RandomBytes(3000, 7);
  Coder coder;
  std::vector<uint8_t> out(kOut);
  // Starts behind the two count bytes, where the symbols of a whole block begin.
  uint32_t pos = 16;
  for (uint8_t b : in)
    ASSERT_EQ(qorZQV_AdaptiveHuffman_EncodeSymbol(coder.c, b, out.data(), kOut * 8, &pos), 1);
  // An escape index of 0 means closed: all values are known, so no new symbol can be announced any
  // more.
  EXPECT_EQ(coder.c->m_nEscape, 0u);
  in.insert(in.end(), tail.begin(), tail.end());
  // The complete input is coded afresh with a new coder, so the random tail is coded after the
  // escape has closed.
  const Packed p = Compress(in);
  ASSERT_GT(p.bits, 0);
  std::vector<uint8_t> back;
  ASSERT_TRUE(Uncompress(p.bytes, &back));
  EXPECT_EQ(back, in);
}

TEST(AdaptiveHuffman, GeneratedBlocksRoundTripUpToTheLimit) {
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
  };
  const Case cases[] = {
      {"coded stream 36000", CodedStream(36000, 1)},
      {"coded stream 5000", CodedStream(5000, 2)},
      {"random 36000", RandomBytes(36000, 3)},
      {"random 17", RandomBytes(17, 4)},
      {"text", std::vector<uint8_t>(std::begin("drawn message, page one"),
                                    std::end("drawn message, page one"))},
  };
  for (const Case& c : cases) {
    const Packed p = Compress(c.data);
    ASSERT_GT(p.bits, 0) << c.name;
    std::vector<uint8_t> back;
    ASSERT_TRUE(Uncompress(p.bytes, &back)) << c.name;
    EXPECT_EQ(back, c.data) << c.name;
  }
  // Coded streams shrink well below their raw size.
  EXPECT_LT(Compress(CodedStream(36000, 1)).bytes.size(), 36000u / 2);
}

TEST(AdaptiveHuffman, MoreThan36000SymbolsAreRefused) {
  const std::vector<uint8_t> in(36001, 1);
  EXPECT_EQ(Compress(in).bits, -1);
  // A block that claims more than the code buffer holds is refused as well.
  std::vector<uint8_t> packed = Compress(std::vector<uint8_t>(100, 1)).bytes;
  // The count bytes are overwritten with 36001, one above the limit, while the code behind them
  // stays intact.
  packed[0] = 36001 >> 8;
  packed[1] = 36001 & 0xFF;
  std::vector<uint8_t> out;
  EXPECT_FALSE(Uncompress(packed, &out));
}

TEST(AdaptiveHuffman, OutputBufferTooSmallFails) {
  // Random bytes hardly shrink, so 1000 of them cannot fit into 500 bytes.
  const std::vector<uint8_t> in = RandomBytes(1000, 9);
  Coder coder;
  std::vector<uint8_t> out(500);
  EXPECT_EQ(qorZQV_AdaptiveHuffman_Compress(coder.c, in.data(), out.data(), out.size(), in.size()),
            -1);
}

// A block that does not fit fails after filling every byte it had, each as the whole block has
// it, and the continuing form writes its bits over the count bytes up to where they end.
TEST(AdaptiveHuffman, ShortOutputBuffersHoldTheStreamAsFarAsItGoes) {
  for (const std::vector<uint8_t>& in : {CodedStream(3000, 12), RandomBytes(700, 13)}) {
    const Packed whole = Compress(in);
    ASSERT_GT(whole.bits, 0);
    // Size 2 holds the count alone, 7, 8 and 9 lie around a boundary of eight bytes, and the last
    // is a single byte short of the whole block.
    for (size_t bytes : {size_t{2}, size_t{3}, size_t{7}, size_t{8}, size_t{9}, size_t{100},
                         whole.bytes.size() / 2, whole.bytes.size() - 1}) {
      Coder coder;
      // The filler makes a byte that was left unwritten differ from the stream, barring chance.
      std::vector<uint8_t> out(bytes, 0x5A);
      EXPECT_EQ(qorZQV_AdaptiveHuffman_Compress(coder.c, in.data(), out.data(), bytes, in.size()),
                -1)
          << bytes;
      EXPECT_TRUE(std::equal(out.begin(), out.end(), whole.bytes.begin())) << bytes;
    }
  }
  // Three symbols of one value: 8 + 1 + 1 bits over the count; byte 1 keeps its low bits.
  Coder coder;
  std::vector<uint8_t> out(8, 0xC3);
  const uint8_t in[] = {0x41, 0x41, 0x41};
  ASSERT_EQ(qorZQV_AdaptiveHuffman_Compress_Moving(coder.c, in, out.data(), out.size(), 3), 10);
  // The identifier bits 10000010 make 0x82. The two repeats add two 0 bits at the top of the
  // second byte, so 0xC3, which is 11000011, becomes 00000011, and the bytes after it are
  // untouched.
  EXPECT_EQ(out, (std::vector<uint8_t>{0x82, 0x03, 0xC3, 0xC3, 0xC3, 0xC3, 0xC3, 0xC3}));
}

TEST(AdaptiveHuffman, TruncatedAndFlippedBlocksFailCleanly) {
  const std::vector<uint8_t> in = CodedStream(4000, 5);
  const Packed p = Compress(in);
  std::vector<uint8_t> out;
  for (size_t keep :
       {size_t{0}, size_t{1}, size_t{2}, size_t{3}, p.bytes.size() / 2, p.bytes.size() - 1}) {
    // Cuts inside the count, right behind it, in the middle and one byte before the end. All must
    // be refused, as the count promises more symbols than the remaining bits give.
    std::vector<uint8_t> cut(p.bytes.begin(), p.bytes.begin() + keep);
    EXPECT_FALSE(Uncompress(cut, &out)) << keep;
  }
  std::mt19937 rng(11);
  int differing = 0;
  for (int i = 0; i < 200; ++i) {
    std::vector<uint8_t> bad = p.bytes;
    // The flip is chosen behind the first 16 bits, so the count stays true and the damage lies in
    // the code or its padding. Each round starts from a new copy, so there is one flip at a time.
    const size_t bit = 16 + rng() % ((bad.size() - 2) * 8);
    bad[bit / 8] ^= static_cast<uint8_t>(0x80u >> (bit % 8));
    // A damaged block may still decode to something, so both a refusal and a different result
    // count. The bound of 150 out of 200 leaves room for flips without effect.
    if (!Uncompress(bad, &out) || out != in) ++differing;
  }
  EXPECT_GT(differing, 150);
}

TEST(AdaptiveHuffman, CodingDataCompressesAndExpandsInPlace) {
  auto coding = std::make_unique<ZQV_CODING_DATA>();
  ZQV_CODING_SUMMARY summary{};
  ASSERT_EQ(qorZQV_AdaptiveHuffman_Alloc(&coding->m_pHuffman, 256, 256), 1);
  const std::vector<uint8_t> in = CodedStream(9000, 6);
  std::copy(in.begin(), in.end(), coding->m_pCode);
  // Encoding takes its input length from the code position and replaces the code buffer with the
  // compressed block.
  coding->m_nCodePosition = in.size();
  ASSERT_EQ(qorZQV_AdaptiveHuffman_Encoding(coding.get(), &summary, 0), 1);
  EXPECT_EQ(summary.m_nRawCodeBitSize, 9000u * 8);
  EXPECT_LT(coding->m_nTotalCodeBits, 9000u * 8);
  // The last argument 0 asks for a whole block, with its count and padding, so the total ends on a
  // full byte.
  EXPECT_EQ(coding->m_nTotalCodeBits % 8, 0u);

  // Encoding has changed the tree. The decoder must start from the same empty tree as the encoder
  // did, or its first codes would be read wrongly.
  ASSERT_EQ(qorZQV_AdaptiveHuffman_Initialize(coding->m_pHuffman, 256, 256), 1);
  ASSERT_EQ(qorZQV_AdaptiveHuffman_Decoding(coding.get(), &summary), 1);
  EXPECT_TRUE(std::equal(in.begin(), in.end(), coding->m_pCode));

  // One byte above the limit of 36000 is refused in both directions; for decoding it is stated in
  // bits.
  coding->m_nCodePosition = 36001;
  EXPECT_EQ(qorZQV_AdaptiveHuffman_Encoding(coding.get(), &summary, 0), 0);
  coding->m_nTotalCodeBits = 36001 * 8;
  EXPECT_EQ(qorZQV_AdaptiveHuffman_Decoding(coding.get(), &summary), 0);
  qorZQV_AdaptiveHuffman_Free(coding.get());
  EXPECT_EQ(coding->m_pHuffman, nullptr);
}

TEST(AdaptiveHuffman, ContinuingFormAddsToTheTotalWithoutCountOrPadding) {
  auto coding = std::make_unique<ZQV_CODING_DATA>();
  ZQV_CODING_SUMMARY summary{};
  ASSERT_EQ(qorZQV_AdaptiveHuffman_Alloc(&coding->m_pHuffman, 256, 256), 1);
  coding->m_pCode[0] = 0x41;
  coding->m_nCodePosition = 1;
  // A total other than 0 shows that the continuing form adds to it: 100 + 8 = 108, without 16 bits
  // for a count.
  coding->m_nTotalCodeBits = 100;
  ASSERT_EQ(qorZQV_AdaptiveHuffman_Encoding(coding.get(), &summary, 1), 1);
  EXPECT_EQ(coding->m_nTotalCodeBits, 108u);  // first symbol: 8 identifier bits
  // The input is put back because encoding has written its bits over the code buffer.
  coding->m_pCode[0] = 0x41;
  ASSERT_EQ(qorZQV_AdaptiveHuffman_Encoding(coding.get(), &summary, 1), 1);
  EXPECT_EQ(coding->m_nTotalCodeBits, 109u);  // the same tree goes on: one bit
  qorZQV_AdaptiveHuffman_Free(coding.get());
}

uint64_t Digest(const uint8_t* bytes, size_t size) {
  uint64_t h = 14695981039346656037ull;  // FNV-1a
  // XOR comes before the multiplication, and the product wraps modulo 2^64, which is well defined
  // for unsigned numbers. For no bytes the result is the starting value.
  for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}

// The exact streams of a table of inputs, compressed and expanded in place as a message is saved
// and loaded: any change to the bit order, the tree update, the identifiers or the padding changes
// a digest. Sizes run across byte and word boundaries of the bit writer.
TEST(AdaptiveHuffman, StreamsKeepTheirExactBytesAndDecodeBack) {
  std::vector<uint8_t> ascending(256), cycling(20000), runs;
  for (size_t i = 0; i < ascending.size(); ++i) ascending[i] = static_cast<uint8_t>(i);
  // 7 is odd, so all 256 values return every 256 bytes; 20000 bytes make 78 full rounds and a part
  // of one. The runs below it end with a return to 0x00, a symbol that is already known by then.
  for (size_t i = 0; i < cycling.size(); ++i) cycling[i] = static_cast<uint8_t>(i * 7);
  for (uint8_t v : {0x00, 0xFF, 0x10, 0x00}) runs.insert(runs.end(), 3000, v);
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    uint32_t bits;
    uint64_t digest;
  };
  // The bit counts include the count and the padding and so are multiples of 8: one symbol takes
  // 16 + 8 = 24, two new ones 33, padded to 40.
  const Case cases[] = {
      {"empty", {}, 16, 0x08328807b4eb6fedull},
      {"one symbol", {0xA7}, 24, 0xd94a51186c0d64edull},
      {"two new symbols", {0x00, 0xFF}, 40, 0xa65515c87a131b6aull},
      {"every byte value", ascending, 3608, 0x5cb0ccd4e6a6b4aaull},
      {"every byte value, 78 times over", cycling, 161560, 0x180be3668b86c2f0ull},
      {"long runs", runs, 21040, 0xd9364bf6b4f1874aull},
      {"random 7", RandomBytes(7, 21), 88, 0x74c93efd6db4fc45ull},
      {"random 8", RandomBytes(8, 22), 104, 0x27d8a3ef93f48271ull},
      {"random 63", RandomBytes(63, 23), 800, 0x3b374fa4eecb3021ull},
      {"random 65", RandomBytes(65, 24), 784, 0x6044d2300ca09bc7ull},
      {"random 30000", RandomBytes(30000, 25), 242120, 0xbf8fb9de1b31b5d4ull},
      {"coded stream 31", CodedStream(31, 26), 176, 0x4b6c37ae59acf4ddull},
      {"coded stream 1025", CodedStream(1025, 27), 2784, 0x2b14511928630991ull},
      {"coded stream 36000", CodedStream(36000, 28), 94456, 0xee057a22a985f11eull},
  };
  auto coding = std::make_unique<ZQV_CODING_DATA>();
  ZQV_CODING_SUMMARY summary{};
  ASSERT_EQ(qorZQV_AdaptiveHuffman_Alloc(&coding->m_pHuffman, 256, 256), 1);
  for (const Case& c : cases) {
    std::copy(c.data.begin(), c.data.end(), coding->m_pCode);
    coding->m_nCodePosition = static_cast<uint32_t>(c.data.size());
    // One coder serves all cases, so it has to be set back to the empty tree before each encoding
    // and again before each decoding.
    ASSERT_EQ(qorZQV_AdaptiveHuffman_Initialize(coding->m_pHuffman, 256, 256), 1);
    ASSERT_EQ(qorZQV_AdaptiveHuffman_Encoding(coding.get(), &summary, 0), 1) << c.name;
    const uint32_t bits = coding->m_nTotalCodeBits;
    EXPECT_EQ(bits, c.bits) << c.name;
    EXPECT_EQ(Digest(coding->m_pCode, bits / 8), c.digest) << c.name;
    // The scratch buffer is overwritten so that decoding cannot succeed on data left there by the
    // encoding.
    std::fill(coding->m_pScratch, coding->m_pScratch + kZqvCodeBufferSize, 0x5A);
    ASSERT_EQ(qorZQV_AdaptiveHuffman_Initialize(coding->m_pHuffman, 256, 256), 1);
    ASSERT_EQ(qorZQV_AdaptiveHuffman_Decoding(coding.get(), &summary), 1) << c.name;
    EXPECT_TRUE(std::equal(c.data.begin(), c.data.end(), coding->m_pCode)) << c.name;
  }
  qorZQV_AdaptiveHuffman_Free(coding.get());
}

// The size estimate goes on over one tree, piece by piece; its bit counts, and the bits it leaves
// in the code buffer (the unwritten end of the last byte included), stay as they are.
TEST(AdaptiveHuffman, ContinuingCountsAndBytesKeepTheirValues) {
  const std::vector<uint8_t> in = CodedStream(6000, 29);
  // make_unique value-initialises the object. The total compared at the end counts on the bit
  // total starting from 0, and the tree is deliberately not initialised again between pieces.
  auto coding = std::make_unique<ZQV_CODING_DATA>();
  ZQV_CODING_SUMMARY summary{};
  ASSERT_EQ(qorZQV_AdaptiveHuffman_Alloc(&coding->m_pHuffman, 256, 256), 1);
  uint64_t digest = 0;
  size_t at = 0;
  // The pieces are 1, 2, up to 45 bytes long and then start again at 1; the last is shortened to
  // what remains.
  for (size_t piece = 1; at < in.size(); piece = piece % 45 + 1) {
    const size_t n = std::min(piece, in.size() - at);
    // A background that depends on the piece, so bits that the encoder leaves alone have a known
    // value in the digest.
    std::fill(coding->m_pCode, coding->m_pCode + 256, static_cast<uint8_t>(0x96 + piece));
    std::copy(in.begin() + at, in.begin() + at + n, coding->m_pCode);
    coding->m_nCodePosition = static_cast<uint32_t>(n);
    const uint32_t before = coding->m_nTotalCodeBits;
    ASSERT_EQ(qorZQV_AdaptiveHuffman_Encoding(coding.get(), &summary, 1), 1);
    const uint32_t written = coding->m_nTotalCodeBits - before;
    const uint8_t* code = coding->m_pCode;
    // Takes in the last, partly written byte and two bytes after it, so a write past the end
    // shows. The previous digest and the bit count are mixed in, which makes the result depend on
    // the order of the pieces.
    digest = Digest(code, (written + 7) / 8 + 2) ^ (digest * 31 + written);
    at += n;
  }
  EXPECT_EQ(coding->m_nTotalCodeBits, 15812u);
  EXPECT_EQ(digest, 9488080846731814703ull);
  qorZQV_AdaptiveHuffman_Free(coding.get());
}

// The order the update steps rely on: weights never fall with the index, children sit side by
// side below their parent, an internal node weighs its children's counts doubled plus one, and
// every leaf but the escape node is its symbol's.
void ExpectOrderedTree(const ZQV_ADAPTIVE_HUFFMAN* c) {
  const ZQV_HUFFMAN_NODE* t = c->m_pNodes;
  // The lowest index in use: the escape node while it is open, otherwise 1. Index 0 is kept free,
  // since 0 stands for no parent, no child and no leaf.
  const uint32_t low = c->m_nEscape != 0 ? c->m_nEscape : 1;
  EXPECT_EQ(t[c->m_nRoot].m_nUp, 0u);
  for (uint32_t i = low; i <= c->m_nRoot; ++i) {
    if (i < c->m_nRoot) {
      EXPECT_LE(t[i].m_nWeight, t[i + 1].m_nWeight) << i;
    }
    // The link down names the higher of the two children; the other is at d - 1. A value of 0
    // marks a leaf.
    const uint32_t d = t[i].m_nDown;
    if (d != 0) {
      // An ASSERT, because d is used as an index in the lines after it.
      ASSERT_TRUE(d < i && d - 1 >= low) << i;
      EXPECT_EQ(t[d].m_nUp, i);
      EXPECT_EQ(t[d - 1].m_nUp, i);
      // Leaf weights are even, twice the count, and internal ones are odd. Leaves with counts 2
      // and 1 weigh 4 and 2, and their parent (4 & ~1) + (2 | 1) = 7, which is 2 * 3 + 1.
      EXPECT_EQ(t[i].m_nWeight, (t[d].m_nWeight & ~1u) + (t[d - 1].m_nWeight | 1u)) << i;
    } else if (i != c->m_nEscape) {
      EXPECT_EQ(c->m_pSymbolMap[t[i].m_nSymbol], i);
    }
  }
}

TEST(AdaptiveHuffman, WeightScalingForgetsRareSymbolsAndCodingGoesOnInStep) {
  // Bytes seen once are forgotten by a shift of 1; both sides scale at the same point.
  std::vector<uint8_t> before = CodedStream(4000, 3);
  // Adds the 40 values from 200 to 239 once more each, so that some symbols are rare enough to be
  // dropped by the scaling.
  for (int v = 0; v < 40; ++v) before.push_back(static_cast<uint8_t>(200 + v % 50));
  const std::vector<uint8_t> after = RandomBytes(2000, 4);
  Coder enc, dec;
  std::vector<uint8_t> stream(kOut);
  uint32_t pos = 0;
  for (uint8_t b : before)
    ASSERT_EQ(qorZQV_AdaptiveHuffman_EncodeSymbol(enc.c, b, stream.data(), kOut * 8, &pos), 1);
  // The weights are noted before scaling, with 0 for symbols not seen, because the tree is changed
  // in place.
  std::vector<uint32_t> weight(256, 0);
  for (int s = 0; s < 256; ++s)
    if (enc.c->m_pSymbolMap[s] != 0) weight[s] = enc.c->m_pNodes[enc.c->m_pSymbolMap[s]].m_nWeight;
  const uint32_t escape = enc.c->m_nEscape;
  ASSERT_EQ(qorZQV_AdaptiveHuffman_AdjustTree(enc.c, 1), 1);
  uint32_t forgotten = 0;
  for (int s = 0; s < 256; ++s) {
    if (weight[s] == 0) continue;
    // Halves the weight and clears the low bit to keep leaves even. A count of 1 has weight 2,
    // which becomes 1 and then 0, so the symbol is forgotten; a count of 3 has weight 6, which
    // becomes 3 and then 2.
    const uint32_t scaled = (weight[s] >> 1) & ~1u;
    if (scaled == 0) {
      EXPECT_EQ(enc.c->m_pSymbolMap[s], 0u) << s;
      ++forgotten;
    } else {
      ASSERT_NE(enc.c->m_pSymbolMap[s], 0u) << s;
      EXPECT_EQ(enc.c->m_pNodes[enc.c->m_pSymbolMap[s]].m_nWeight, scaled) << s;
    }
  }
  EXPECT_GT(forgotten, 0u);
  // A known symbol takes up two nodes, its leaf and one internal node. Forgetting it frees both,
  // and the escape node moves up by two.
  EXPECT_EQ(enc.c->m_nEscape, escape + 2 * forgotten);
  ExpectOrderedTree(enc.c);
  for (uint8_t b : after)
    ASSERT_EQ(qorZQV_AdaptiveHuffman_EncodeSymbol(enc.c, b, stream.data(), kOut * 8, &pos), 1);
  ExpectOrderedTree(enc.c);

  uint32_t in = 0;
  for (uint8_t b : before)
    ASSERT_EQ(qorZQV_AdaptiveHuffman_DecodeSymbol(dec.c, stream.data(), pos, &in), b);
  // The decoder must scale after exactly the same symbol as the encoder. One symbol earlier or
  // later and the trees would differ, and the codes that follow would be misread.
  ASSERT_EQ(qorZQV_AdaptiveHuffman_AdjustTree(dec.c, 1), 1);
  for (uint8_t b : after)
    ASSERT_EQ(qorZQV_AdaptiveHuffman_DecodeSymbol(dec.c, stream.data(), pos, &in), b);
  // All bits written were read, and none beyond them.
  EXPECT_EQ(in, pos);
  // Compares the nodes from index 0 up to the root byte for byte, so the two sides agree in layout
  // and not just in the symbols decoded.
  EXPECT_EQ(std::memcmp(enc.c->m_pNodes, dec.c->m_pNodes,
                        (enc.c->m_nRoot + 1) * sizeof(ZQV_HUFFMAN_NODE)),
            0);
}

TEST(AdaptiveHuffman, WeightScalingReopensAClosedEscapeAndLeavesShiftZeroAlone) {
  // Every byte twice except 9, seen once: the escape node comes back at index 1.
  Coder c;
  std::vector<uint8_t> stream(kOut);
  uint32_t pos = 0;
  for (int round = 0; round < 2; ++round) {
    for (int v = 0; v < 256; ++v) {
      // Leaves 9 with a count of 1 against 2 for the others, so a shift of 1 forgets this symbol
      // alone.
      if (round == 1 && v == 9) continue;
      ASSERT_EQ(qorZQV_AdaptiveHuffman_EncodeSymbol(c.c, v, stream.data(), kOut * 8, &pos), 1);
    }
  }
  ASSERT_EQ(c.c->m_nEscape, 0u);
  const std::vector<ZQV_HUFFMAN_NODE> nodes(c.c->m_pNodes, c.c->m_pNodes + c.c->m_nRoot + 1);
  // A shift of 0 succeeds and must not rebuild anything: the nodes are compared byte for byte with
  // the copy.
  ASSERT_EQ(qorZQV_AdaptiveHuffman_AdjustTree(c.c, 0), 1);
  EXPECT_EQ(std::memcmp(nodes.data(), c.c->m_pNodes, nodes.size() * sizeof nodes[0]), 0);

  ASSERT_EQ(qorZQV_AdaptiveHuffman_AdjustTree(c.c, 1), 1);
  // 255 known symbols and the escape node are 256 leaves, as many as the closed tree had, so the
  // escape takes the lowest index, 1.
  EXPECT_EQ(c.c->m_nEscape, 1u);
  EXPECT_EQ(c.c->m_pSymbolMap[9], 0u);
  ExpectOrderedTree(c.c);
  // 9 is new again: the escape code and an identifier of no bits (the only unseen symbol).
  ASSERT_EQ(qorZQV_AdaptiveHuffman_EncodeSymbol(c.c, 9, stream.data(), kOut * 8, &pos), 1);
  // Coding the last unseen symbol closes the escape once more.
  EXPECT_EQ(c.c->m_nEscape, 0u);
  EXPECT_NE(c.c->m_pSymbolMap[9], 0u);

  // Everything forgotten: the tree is the empty one again.
  ASSERT_EQ(qorZQV_AdaptiveHuffman_AdjustTree(c.c, 40), 1);
  EXPECT_EQ(c.c->m_nEscape, c.c->m_nRoot);
  for (int s = 0; s < 256; ++s) EXPECT_EQ(c.c->m_pSymbolMap[s], 0u);
  EXPECT_EQ(qorZQV_AdaptiveHuffman_AdjustTree(nullptr, 1), 0);
}

}  // namespace
