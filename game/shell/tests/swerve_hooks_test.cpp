// The kit's host hooks on their own: strings, user ids, stream decompression,
// vertex buffer layout, PNG decoding by colour type, and the PNG decoder and
// the scene reader over damaged inputs.
#include <gtest/gtest.h>
#include <string.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "CSwerve.h"
#include "SceneWriter.h"
#include "m3g/host_hooks.h"
#include "m3g/scene_format.h"

namespace swerve_hooks_test {

namespace sw = m3g::scenewriter;
using Bytes = std::vector<uint8_t>;

TEST(SwerveHooks, StringsAndUserIds) {
  // An empty string and a null pointer both give null, so a caller has to be ready for null even
  // from valid input.
  EXPECT_EQ(swvStrDup(""), nullptr);
  EXPECT_EQ(swvStrDup(nullptr), nullptr);
  char* copy = swvStrDup("Ab");
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "Ab");
  // Strings returned by these hooks belong to the caller and go back through the kit's own free
  // function.
  swvSystemFree(copy);
  char* lower = swvStrLwr("MiXeD");
  EXPECT_STREQ(lower, "mixed");
  swvSystemFree(lower);
  struct {
    const char* name;
    int id;
  } ids[] = {{"", 0},
             {"a", 0x3C6EF3C0},
             {"ab", 0x11093A8D},
             {"Anim_Part1", 0x3B7ABDB6},
             {"Anim_Part2", 0x024A1A9D}};  // the last one negated before masking
  for (const auto& c : ids) EXPECT_EQ(CSwerve::GenerateUserID(c.name), c.id) << c.name;
}

// A sink that keeps what it is given, or refuses from a chosen call on.
struct Collector {
  Bytes bytes;
  int calls = 0;
  // -1 accepts everything and 0 refuses from the first block on.
  int refuseFrom = -1;
  static int32_t Accept(void* self, int32_t n, const uint8_t* data) {
    auto* c = static_cast<Collector*>(self);
    // Returns before counting, so calls holds the number of accepted blocks, not of attempts.
    if (c->refuseFrom >= 0 && c->calls >= c->refuseFrom) return 0;
    ++c->calls;
    c->bytes.insert(c->bytes.end(), data, data + n);
    return 1;
  }
};

Bytes Deflated(const Bytes& in) {
  // The bound is the worst case for the output. compress then replaces size with the real length,
  // and the final resize cuts off the unused tail.
  uLongf size = compressBound(static_cast<uLong>(in.size()));
  Bytes out(size);
  compress(out.data(), &size, in.data(), static_cast<uLong>(in.size()));
  out.resize(size);
  return out;
}

TEST(SwerveHooks, DecompressionFeedsTheSinkUntilItRefuses) {
  Bytes plain(5000);
  // A pattern that shifts every 100 bytes, so a lost or repeated stretch would show. At 300 the
  // value is 2100 + 3 = 2103, which is 55 in a byte.
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 7 + i / 100);
  const Bytes packed = Deflated(plain);

  // Starts as a nonzero junk value, to show that refusing an unknown method sets the context to
  // null instead of leaving it as it was.
  void* context = reinterpret_cast<void*>(1);
  EXPECT_EQ(swvDecompressOnDataStart(0x12345678, nullptr, &context), 0);
  EXPECT_EQ(context, nullptr);

  Collector all;
  swvDecompressSink sink{&Collector::Accept, &all};
  ASSERT_EQ(swvDecompressOnDataStart(SWV_DECOMPRESS_ZLIB, &sink, &context), 1);
  // Two chunks, split inside the stream.
  ASSERT_EQ(swvDecompressOnData(packed.data(), 10, &context), 1);
  ASSERT_EQ(
      swvDecompressOnData(packed.data() + 10, static_cast<int32_t>(packed.size() - 10), &context),
      1);
  EXPECT_EQ(swvDecompressOnDataEnd(&context), 1);
  // Ending the stream releases the context and clears the pointer.
  EXPECT_EQ(context, nullptr);
  EXPECT_EQ(all.bytes, plain);

  Collector refusing;
  refusing.refuseFrom = 0;
  swvDecompressSink refusingSink{&Collector::Accept, &refusing};
  ASSERT_EQ(swvDecompressOnDataStart(SWV_DECOMPRESS_ZLIB, &refusingSink, &context), 1);
  // When the sink refuses, the data call reports 0. The error call then drops the context, after
  // which both further data and the end are answered with 0.
  EXPECT_EQ(swvDecompressOnData(packed.data(), static_cast<int32_t>(packed.size()), &context), 0);
  EXPECT_EQ(refusing.calls, 0);
  EXPECT_EQ(swvDecompressError(&context), 1);
  EXPECT_EQ(swvDecompressOnData(packed.data(), 4, &context), 0);  // no context
  EXPECT_EQ(swvDecompressOnDataEnd(&context), 0);
}

TEST(SwerveHooks, VertexBufferLayoutAndValues) {
  const int16_t positions[6] = {1, -2, 3, 300, 0, -300};
  const uint8_t colors[6] = {10, 20, 30, 40, 50, 60};  // RGB
  const float tex0[4] = {0.25f, 0.5f, 1, 2};
  const int32_t tex1[6] = {0x8000, 0x10000, -0x10000, 0, 0, 0x20000};
  // The strides add up from the parts present: 12 for the position, 12 for the normal, 8 and 12
  // for the two texture coordinates and 4 for the colour. Position and colour give 16, the
  // position alone 12, and all of them 48.
  struct Case {
    bool normals, texture, colours;
    int32_t stride;
  } cases[] = {{false, false, true, 16}, {false, false, false, 12}, {true, true, true, 48}};
  for (const Case& c : cases) {
    m3g::swvVertexData data = {};
    data.count = 2;
    data.positionCode = 4;
    data.positions = positions;
    data.normalCode = 4;
    // A null array leaves its attribute out of the layout. The normals reuse the position data, as
    // only their space in the stride matters here.
    data.normals = c.normals ? positions : nullptr;
    data.colorCode = 2;
    data.colors = c.colours ? colors : nullptr;
    // The colours carry no alpha, so it comes from this factor alone: half of 255, rounded to 128.
    data.alphaFactor = 0x8000;  // one half
    data.texCoordType[0] = 5;
    data.texCoords[0] = c.texture ? tex0 : nullptr;
    data.texCoordType[1] = 8;
    data.texCoords[1] = c.texture ? tex1 : nullptr;
    m3g::swvVBOFormat format;
    // Called with no output, the function only measures and fills in the layout. The second call
    // writes into a buffer of that size and must return the same number.
    const int32_t size = swvPopulateVBO_CM_V3F_N3F_T23F_C4UB(&data, nullptr, &format);
    EXPECT_EQ(size, 2 * c.stride);
    EXPECT_EQ(format.position.stride, c.stride);
    EXPECT_EQ(format.position.offset, 0);
    // The colour takes the last four bytes of a vertex, at 12 for a stride of 16 and at 44 for 48.
    // An absent attribute has offset -1.
    EXPECT_EQ(format.color.offset, c.colours ? c.stride - 4 : -1);
    std::vector<uint8_t> out(static_cast<size_t>(size));
    ASSERT_EQ(swvPopulateVBO_CM_V3F_N3F_T23F_C4UB(&data, out.data(), &format), size);
    float p[3];
    memcpy(p, out.data() + c.stride, 12);  // vertex 1
    EXPECT_EQ((std::vector<float>{p[0], p[1], p[2]}), (std::vector<float>{300, 0, -300}));
    if (c.colours) {
      const uint8_t* rgba = out.data() + c.stride + format.color.offset;
      EXPECT_EQ((std::vector<int>{rgba[0], rgba[1], rgba[2], rgba[3]}),
                (std::vector<int>{40, 50, 60, 128}));
    }
    if (c.texture) {
      float t[3];
      memcpy(t, out.data() + c.stride + format.texCoord[1].offset, 12);
      // The source is 16.16 fixed point, so 0x20000 becomes 2. The first texture set begins at 12
      // + 12 = 24 and takes two floats, which puts the second at 32.
      EXPECT_EQ((std::vector<float>{t[0], t[1], t[2]}), (std::vector<float>{0, 0, 2}));
      EXPECT_EQ(format.texCoord[0].offset, 24);
      EXPECT_EQ(format.texCoord[1].offset, 32);
    }
  }
}

// The kit's system object for the PNG hook, released at the end.
class KitSystem {
 public:
  KitSystem() { swvNew(&system); }
  ~KitSystem() {
    // The pointer stays null if the kit could not be created; the tests assert on it, and the
    // destructor copes with it.
    if (system != nullptr) system->Release();
  }
  m3g::ISwerve* system = nullptr;
};

// The result and the presence of an image are kept apart because a flawed file gives a result of 1
// and still no image.
struct Decoded {
  int32_t result = -1;
  int32_t format = 0, width = 0, height = 0;
  Bytes pixels;
  bool image = false;
};

Decoded Decode(m3g::ISwerve* system, const Bytes& png) {
  Decoded d;
  m3g::IImage2D* image = nullptr;
  d.result = swvPNGLoadBuffer(system, static_cast<int32_t>(png.size()), png.data(), &image);
  if (image != nullptr) {
    d.image = true;
    d.format = image->getFormat();
    d.width = image->getWidth();
    d.height = image->getHeight();
    // Bytes per pixel by the kit's format number: 100 has four, 99 three, 98 two and 97 one.
    int bpp = d.format == 100 ? 4 : d.format == 99 ? 3 : d.format == 98 ? 2 : 1;
    const uint8_t* p = image->getRecord()->pixels;
    // The pixels are copied before the release, since they belong to the image.
    d.pixels.assign(p, p + static_cast<size_t>(d.width) * d.height * bpp);
    image->Release();
  }
  return d;
}

sw::Png Png(uint32_t w, uint32_t h, uint8_t depth, uint8_t type, Bytes rows) {
  sw::Png png;
  png.width = w;
  png.height = h;
  png.bitDepth = depth;
  png.colorType = type;
  png.rows = std::move(rows);
  return png;
}

TEST(SwervePng, ColourTypesBecomeKitFormats) {
  KitSystem kit;
  ASSERT_NE(kit.system, nullptr);
  sw::Png keyedGrey = Png(4, 1, 8, 0, {7, 9, 7, 200});
  keyedGrey.hasTrns = true;
  // The key is stored as two bytes, high byte first, even for 8-bit grey. {0, 7} makes the pixels
  // of value 7 transparent and leaves the others opaque.
  keyedGrey.trns = {0, 7};
  sw::Png keyedRgb = Png(2, 1, 8, 2, {1, 2, 3, 1, 2, 4});
  keyedRgb.hasTrns = true;
  keyedRgb.trns = {0, 1, 0, 2, 0, 3};
  // Samples of 16 bits keep their high byte, so 0x1234 becomes 0x12. The matching tRNS colour is
  // ignored at this depth, and the image stays without alpha.
  sw::Png deepRgb = Png(1, 1, 16, 2, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC});
  deepRgb.hasTrns = true;
  deepRgb.trns = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
  sw::Png palette = Png(3, 1, 8, 3, {0, 1, 1});
  palette.palette = {0xFF0000, 0x00FF00};
  palette.hasTrns = true;
  // One alpha for two palette entries: the first entry gets 0x40 and the second, having none,
  // becomes opaque.
  palette.trns = {0x40};
  sw::Png plainPalette = Png(2, 1, 8, 3, {1, 0});
  plainPalette.palette = {0x010203, 0x040506};
  // Small grey depths are spread over the full byte range. 0x1B is 00 01 10 11 in bits, and with
  // steps of 255 / 3 = 85 this gives 0, 85, 170 and 255.
  struct Case {
    const char* name;
    sw::Png png;
    int32_t format;
    Bytes pixels;
  } cases[] = {
      {"grey with a tRNS grey", keyedGrey, 98, {7, 0, 9, 255, 7, 0, 200, 255}},
      {"2-bit grey", Png(4, 1, 2, 0, {0x1B}), 97, {0, 85, 170, 255}},
      {"1-bit grey", Png(2, 1, 1, 0, {0x40}), 97, {0, 255}},
      {"RGB with a tRNS colour", keyedRgb, 100, {1, 2, 3, 0, 1, 2, 4, 255}},
      {"16-bit RGB with tRNS", deepRgb, 99, {0x12, 0x56, 0x9A}},
      {"grey and alpha", Png(1, 1, 8, 4, {5, 6}), 98, {5, 6}},
      {"RGBA", Png(1, 1, 8, 6, {1, 2, 3, 4}), 100, {1, 2, 3, 4}},
      {"palette with alpha", palette, 100, {255, 0, 0, 0x40, 0, 255, 0, 255, 0, 255, 0, 255}},
      {"palette", plainPalette, 99, {4, 5, 6, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    const Decoded d = Decode(kit.system, sw::BuildPng(c.png));
    EXPECT_EQ(d.result, 1) << c.name;
    ASSERT_TRUE(d.image) << c.name;
    EXPECT_EQ(d.format, c.format) << c.name;
    EXPECT_EQ(d.pixels, c.pixels) << c.name;
  }
}

// The PNG with one more chunk, whole with its CRC, right after its header chunk.
Bytes WithChunk(const Bytes& png, const char* type, const Bytes& data) {
  Bytes chunk;
  const uint32_t n = static_cast<uint32_t>(data.size());
  for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(static_cast<uint8_t>(n >> shift));
  chunk.insert(chunk.end(), type, type + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  const uint32_t crc =
      static_cast<uint32_t>(crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4)));
  for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(static_cast<uint8_t>(crc >> shift));
  // 33 bytes are the signature of 8 and the header chunk of 4 + 4 + 13 + 4 = 25. The header must
  // stay the first chunk, so the new one goes right behind it.
  Bytes out(png.begin(), png.begin() + 33);  // signature and IHDR
  out.insert(out.end(), chunk.begin(), chunk.end());
  out.insert(out.end(), png.begin() + 33, png.end());
  return out;
}

TEST(SwervePng, FlawedFilesGiveNoImage) {
  KitSystem kit;
  // A well-formed suggested palette of 2 MiB: far more than a scene image carries.
  Bytes bigSplt = {'p', 'a', 'l', 0, 8};
  // The 5 bytes are the name, its terminator and the sample depth. Entries at depth 8 take 6
  // bytes, so the size is kept to whole entries and the chunk remains well formed.
  bigSplt.resize(5 + 6 * ((2u << 20) / 6), 1);
  const Bytes small = sw::BuildPng(Png(8, 8, 8, 6, Bytes(256, 9)));
  // Shows that the same picture decodes without the extra chunk, so its refusal in the table below
  // is due to the chunk's size.
  ASSERT_TRUE(Decode(kit.system, small).image);
  sw::Png huge = Png(3, 1, 8, 3, {0, 1, 2});
  // 300 entries are more than the 256 that an 8-bit index can address.
  for (uint32_t i = 0; i < 300; ++i) huge.palette.push_back(i);
  sw::Png longTrns = Png(2, 1, 8, 3, {0, 1});
  longTrns.palette = {1, 2};
  longTrns.hasTrns = true;
  longTrns.trns = {1, 2, 3};
  sw::Png wide = Png(1, 1, 8, 0, {0});
  wide.width = 100000;  // the header asks for more than is decoded
  Bytes truncated = sw::BuildPng(Png(8, 8, 8, 6, Bytes(256, 9)));
  truncated.resize(truncated.size() - 30);
  const Bytes notPng = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"300 palette entries", sw::BuildPng(huge)},
      {"tRNS longer than the palette", sw::BuildPng(longTrns)},
      {"100000 pixels wide", sw::BuildPng(wide)},
      {"truncated", truncated},
      {"no signature", notPng},
      {"a 2 MiB suggested palette", WithChunk(small, "sPLT", bigSplt)},
  };
  for (const auto& [name, bytes] : cases) {
    const Decoded d = Decode(kit.system, bytes);
    // A file that cannot be decoded is still a completed call: the result is 1 and the image
    // pointer stays null. Callers have to test the image, not the result.
    EXPECT_EQ(d.result, 1) << name;
    EXPECT_FALSE(d.image) << name;
  }
}

// Every bit of the file flipped in turn (positions spread over the file).
template <class Fn>
void ForEachFlip(const Bytes& original, size_t flips, Fn fn) {
  for (size_t i = 0; i < flips; ++i) {
    // A fresh copy each time, so that exactly one bit differs from the original.
    Bytes damaged = original;
    // The step scatters successive flips over the file. With 100 bytes, or 800 bits, flip 1 lands
    // on 7919 % 800 = 719, which is bit 7 of byte 89.
    const size_t bit = (i * 7919) % (damaged.size() * 8);
    damaged[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    fn(damaged);
  }
}

TEST(SwerveDamage, PngDecoderSurvivesFlippedBits) {
  KitSystem kit;
  // Five pixels of 4 bits need 20 bits, so each row fills 3 bytes with the last half byte unused.
  // The indexes run from 0 to 4, just within the five palette entries.
  sw::Png palette = Png(5, 3, 4, 3, {0x01, 0x23, 0x40, 0x12, 0x30, 0x00, 0x21, 0x03, 0x10});
  palette.palette = {0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0x101010};
  palette.hasTrns = true;
  palette.trns = {0, 128};
  for (const Bytes& original : {sw::BuildPng(palette), sw::BuildPng(Png(4, 4, 8, 6, Bytes(64, 3)))})
    ForEachFlip(original, 2000, [&](const Bytes& damaged) {
      // 0 only when the kit refused the pixels (an index beyond the palette).
      const Decoded d = Decode(kit.system, damaged);
      EXPECT_TRUE(d.result == 1 || (d.result == 0 && !d.image));
    });
}

// The body's Adler-32 put right after damage, so the reader looks past it.
void FixChecksum(Bytes& file) {
  // Too short to hold a complete head, so there is no checksum to put right and the file is left
  // as it is.
  if (file.size() < m3g::scene::kHeadBytes) return;
  const uint32_t adler =
      static_cast<uint32_t>(adler32(1, file.data() + 12, static_cast<uInt>(file.size() - 12)));
  // The sum covers the bytes from 12 to the end and is stored in bytes 8 to 11, low byte first.
  for (int i = 0; i < 4; ++i) file[8 + i] = static_cast<uint8_t>(adler >> (8 * i));
}

TEST(SwerveDamage, SceneReaderSurvivesFlippedBits) {
  KitSystem kit;
  m3g::ILoader* loader = nullptr;
  ASSERT_EQ(kit.system->createObject(m3g::kTypeLoader, reinterpret_cast<void**>(&loader)), 0);
  const Bytes sample = sw::SampleScene();
  ASSERT_EQ(loader->loadBuffer(static_cast<int32_t>(sample.size()), sample.data(), 0), 0);
  Bytes stale = sample;
  stale.back() ^= 1;
  // One changed byte with the old checksum is refused. Without the repair in the loop below,
  // damage to the body would be stopped at the checksum and not reach the parsing code.
  EXPECT_NE(loader->loadBuffer(static_cast<int32_t>(stale.size()), stale.data(), 0), 0);
  int loaded = 0;
  // Takes the file by value because the checksum is repaired in place, while ForEachFlip hands out
  // a constant reference.
  ForEachFlip(sample, 3000, [&](Bytes damaged) {
    FixChecksum(damaged);
    if (loader->loadBuffer(static_cast<int32_t>(damaged.size()), damaged.data(), 0) == 0) {
      ++loaded;
      m3g::IObject3D* root = nullptr;
      // A file that loads must also answer for its root without an error, though the root may be
      // null. The reference obtained belongs to the caller and is released here.
      EXPECT_EQ(loader->getRoot(0, &root), 0);
      if (root != nullptr) root->Release();
    }
  });
  // Guards the test itself: if nothing loaded, the loop would have tried the refusals only.
  EXPECT_GT(loaded, 0);  // flips in colours and coordinates still load
  loader->Release();
}

}  // namespace swerve_hooks_test
