// The flight game's procedural pictures.
#include "FlightArt.h"

#include <math.h>

#include <algorithm>
#include <functional>

#include "SceneWriter.h"

namespace flightart {

namespace {

constexpr float kPi = 3.14159265f;

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Colours are 0xAARRGGBB: shift 24 is alpha, 16 red, 8 green and 0 blue.
uint32_t Channel(uint32_t c, int shift) { return (c >> shift) & 0xFF; }

// a to b by t (each channel, alpha too).
uint32_t Mix(uint32_t a, uint32_t b, float t) {
  // Callers may pass t outside 0 to 1 and get the nearer end colour; Terrain relies on this below
  // its lowest band and above its highest.
  t = Clamp01(t);
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    // Both channels are made float before subtracting, since the unsigned difference would wrap
    // when b is darker than a.
    const float v =
        Channel(a, shift) +
        (static_cast<float>(Channel(b, shift)) - static_cast<float>(Channel(a, shift))) * t;
    out |= static_cast<uint32_t>(v + 0.5f) << shift;
  }
  return out;
}

// The colour's RGB times f (clamped), alpha kept.
uint32_t Shade(uint32_t c, float f) {
  uint32_t out = c & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    // Without the upper limit a bright channel would spill into its neighbour: 200 times 1.5 is
    // 300 and has to stop at 255.
    const float v = std::min(255.0f, Channel(c, shift) * std::max(f, 0.0f));
    out |= static_cast<uint32_t>(v + 0.5f) << shift;
  }
  return out;
}

// src over dst, src's alpha scaled by coverage.
uint32_t Over(uint32_t dst, uint32_t src, float coverage) {
  // Colours are not premultiplied, so the blended sum is divided by the resulting alpha. Over an
  // empty pixel this returns the source colour unchanged, with just its alpha reduced by the
  // coverage.
  const float a = Channel(src, 24) / 255.0f * Clamp01(coverage);
  // Also keeps the division below from being by zero, as oa is at least a.
  if (a <= 0) return dst;
  const float da = Channel(dst, 24) / 255.0f;
  const float oa = a + da * (1 - a);
  uint32_t out = static_cast<uint32_t>(oa * 255 + 0.5f) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const float v = (Channel(src, shift) * a + Channel(dst, shift) * da * (1 - a)) / oa;
    out |= static_cast<uint32_t>(std::min(255.0f, v) + 0.5f) << shift;
  }
  return out;
}

// Draws colour wherever the signed distance (negative inside, in pixels) of
// the shape at a pixel centre says, with a one-pixel soft edge.
void Fill(Image& image, const std::function<float(float, float)>& distance,
          const std::function<uint32_t(float, float)>& colour) {
  // Evaluates the shape at the centre of each pixel and blends over what is there, so the order of
  // fills is the order of layers. The colour function is asked only for pixels the shape touches.
  for (uint32_t y = 0; y < image.height; ++y)
    for (uint32_t x = 0; x < image.width; ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      // A distance of 0 gives half coverage, -0.5 or less gives full and 0.5 or more gives none.
      const float coverage = Clamp01(0.5f - distance(px, py));
      if (coverage > 0) {
        uint32_t& p = image.argb[y * image.width + x];
        p = Over(p, colour(px, py), coverage);
      }
    }
}

void Fill(Image& image, const std::function<float(float, float)>& distance, uint32_t colour) {
  Fill(image, distance, [colour](float, float) { return colour; });
}

// The shape functions capture by value because the returned function outlives the call's
// parameters.
std::function<float(float, float)> Disc(float cx, float cy, float r) {
  return [=](float x, float y) { return hypotf(x - cx, y - cy) - r; };
}

// r is the middle of the band: radius 10 with width 4 covers 8 to 12.
std::function<float(float, float)> Ring(float cx, float cy, float r, float width) {
  return [=](float x, float y) { return fabsf(hypotf(x - cx, y - cy) - r) - width / 2; };
}

// A rectangle with rounded corners of radius r.
std::function<float(float, float)> RoundRect(float x0, float y0, float x1, float y1, float r) {
  return [=](float x, float y) {
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // Offsets from a rectangle shrunk by r on each side, folded into one quadrant. For a box from
    // 0 to 10 with r 2, the point (12, 5) gives qx 4 and qy -3, hence 4 - 2 = 2 pixels outside;
    // the centre gives -3 - 2 = -5. r must not exceed half the shorter side.
    const float qx = fabsf(x - cx) - ((x1 - x0) / 2 - r), qy = fabsf(y - cy) - ((y1 - y0) / 2 - r);
    const float outside = hypotf(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - r;
  };
}

// A stroke from (ax, ay) to (bx, by) with round ends.
std::function<float(float, float)> Stroke(float ax, float ay, float bx, float by, float width) {
  return [=](float x, float y) {
    const float dx = bx - ax, dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    // Projects the point on the segment and clamps it to the ends, which makes the ends round. A
    // segment of no length becomes a dot of the given width.
    const float t = len2 > 0 ? Clamp01(((x - ax) * dx + (y - ay) * dy) / len2) : 0;
    return hypotf(x - (ax + t * dx), y - (ay + t * dy)) - width / 2;
  };
}

// A convex polygon of corners (x, y, x, y, ...) in either winding.
std::function<float(float, float)> Convex(std::vector<float> xy) {
  const size_t n = xy.size() / 2;
  // Twice the signed area; its sign tells the winding, and side flips the edge distances so that
  // they are negative inside for both.
  float area = 0;
  for (size_t i = 0; i < n; ++i)
    area += xy[2 * i] * xy[2 * ((i + 1) % n) + 1] - xy[2 * ((i + 1) % n)] * xy[2 * i + 1];
  const float side = area > 0 ? 1.0f : -1.0f;
  return [xy, n, side](float x, float y) {
    float d = -1e9f;
    for (size_t i = 0; i < n; ++i) {
      const float ax = xy[2 * i], ay = xy[2 * i + 1];
      const float bx = xy[2 * ((i + 1) % n)], by = xy[2 * ((i + 1) % n) + 1];
      const float ex = bx - ax, ey = by - ay, len = hypotf(ex, ey);
      // The largest distance over the edges decides, which holds for convex shapes alone; a
      // concave one has to be split, as Trophy does with its star. Repeated corners make an edge
      // without length, which is skipped to avoid dividing by zero.
      if (len > 0) d = std::max(d, side * ((x - ax) * ey - (y - ay) * ex) / len);
    }
    return d;
  };
}

// Mixes a lattice point and a seed into 32 bits in wrapping unsigned arithmetic. It keeps no
// state, so the same point gives the same value and the pictures come out alike on each run.
uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B9u ^ static_cast<uint32_t>(x) * 0x85EBCA6Bu ^
               static_cast<uint32_t>(y) * 0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

// Flat at both 0 and 1, so neighbouring noise cells join without a visible crease; 0.25 becomes
// about 0.16.
float Smooth(float t) { return t * t * (3 - 2 * t); }

// The segments a (top) to g (middle) of the digits 0 to 9, bit 0 = a.
constexpr uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// A seven-segment digit in the box (x, y, w, h).
void Digit(Image& image, int digit, float x, float y, float w, float h, float stroke,
           uint32_t colour) {
  // The box runs along the middle of the strokes, so they reach half a stroke width beyond it.
  const float l = x, r = x + w, t = y, m = y + h / 2, b = y + h;
  // The rows follow the bit order of kSegments: top, right upper, right lower, bottom, left lower,
  // left upper, middle. The digit 1 is 0x06, bits 1 and 2, the two right strokes. The digit must
  // not be negative, as its remainder is the table index.
  const float seg[7][4] = {{l, t, r, t}, {r, t, r, m}, {r, m, r, b}, {l, b, r, b},
                           {l, m, l, b}, {l, t, l, m}, {l, m, r, m}};
  for (int s = 0; s < 7; ++s)
    if (kSegments[digit % 10] & (1 << s))
      Fill(image, Stroke(seg[s][0], seg[s][1], seg[s][2], seg[s][3], stroke), colour);
}

}  // namespace

Bytes Png(const Image& image) {
  m3g::scenewriter::Png png;
  png.width = image.width;
  png.height = image.height;
  // PNG colour type 6 is RGB with alpha, so the bytes are pushed as red, green, blue, alpha:
  // 0xFFE8661E becomes E8 66 1E FF.
  png.colorType = 6;
  png.rows.reserve(image.argb.size() * 4);
  for (uint32_t p : image.argb)
    for (int shift : {16, 8, 0, 24}) png.rows.push_back(static_cast<uint8_t>(p >> shift));
  return m3g::scenewriter::BuildPng(png);
}

// Blends the hash values of the four lattice points around (x, y). The result lies from 0 up to
// but not including 1, and it repeats after period cells in both directions, which lets the
// textures tile.
float Noise(float x, float y, int period, uint32_t seed) {
  const float fx = floorf(x), fy = floorf(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  auto corner = [&](int cx, int cy) {
    // The second remainder brings negative cells into range: with period 4, cell -1 becomes 3.
    // Cell 4 becomes 0, which closes the tile.
    const int wx = ((cx % period) + period) % period, wy = ((cy % period) + period) % period;
    // The upper 24 bits over 2 to the 24th; a float holds 24 bits exactly.
    return (Hash(wx, wy, seed) >> 8) / 16777216.0f;
  };
  const float tx = Smooth(x - fx), ty = Smooth(y - fy);
  const float top = corner(ix, iy) + (corner(ix + 1, iy) - corner(ix, iy)) * tx;
  const float bottom = corner(ix, iy + 1) + (corner(ix + 1, iy + 1) - corner(ix, iy + 1)) * tx;
  return top + (bottom - top) * ty;
}

// Adds octaves of noise, each half as strong and twice as fine as the one before. The periods stay
// whole, so the sum still tiles over u and v from 0 to 1. octaves must be at least 1, or the final
// division is 0 by 0.
float Fbm(float u, float v, int period, int octaves, uint32_t seed) {
  float sum = 0, amplitude = 0.5f, total = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amplitude * Noise(u * period, v * period, period, seed + static_cast<uint32_t>(o));
    total += amplitude;
    amplitude *= 0.5f;
    period *= 2;
  }
  // Dividing by the amplitudes used keeps the range at 0 to 1 for any octave count: two octaves
  // weigh 0.5 + 0.25 = 0.75.
  return sum / total;
}

Image Terrain(uint32_t size) {
  Image image(size, size);
  const uint32_t meadow = 0xFF6FA348u, grass = 0xFF3E7A32u, dark = 0xFF2C5A26u, earth = 0xFF8C6E46u,
                 rock = 0xFF8A857Cu;
  for (uint32_t y = 0; y < size; ++y)
    for (uint32_t x = 0; x < size; ++x) {
      // Measured from the pixel's corner and divided by size, so the column after the last would
      // be u = 1, the same noise as u = 0, and copies join up.
      const float u = static_cast<float>(x) / size, v = static_cast<float>(y) / size;
      const float h = Fbm(u, v, 4, 5, 11);
      const float detail = Fbm(u, v, 32, 2, 23);
      // Each band ends in the colour that the next begins with, so the height runs through without
      // steps: at 0.45 the first mix has reached grass, where the second starts. Changing a
      // threshold means changing the offset and the divisor beside it too.
      uint32_t c = h < 0.45f  ? Mix(dark, grass, (h - 0.28f) / 0.17f)
                   : h < 0.6f ? Mix(grass, meadow, (h - 0.45f) / 0.15f)
                   : h < 0.7f ? Mix(meadow, earth, (h - 0.6f) / 0.1f)
                              : Mix(earth, rock, (h - 0.7f) / 0.08f);
      c = Shade(c, 0.8f + 0.4f * detail);
      // Bushes: dark specks where the fine noise peaks on grass.
      if (h < 0.6f && Noise(u * 64, v * 64, 64, 31) > 0.86f) c = Shade(c, 0.6f);
      image.argb[y * size + x] = c;
    }
  return image;
}

Image Water(uint32_t size) {
  Image image(size, size);
  for (uint32_t y = 0; y < size; ++y)
    for (uint32_t x = 0; x < size; ++x) {
      const float u = static_cast<float>(x) / size, v = static_cast<float>(y) / size;
      const float n = Fbm(u, v, 4, 4, 41);
      // Twelve whole waves over the height, so the top and bottom edges meet. The noise shifts the
      // phase by up to three waves, which bends the lines.
      const float ripple = 0.5f + 0.5f * sinf((v * 12 + n * 3) * 2 * kPi);
      uint32_t c = Mix(0xFF1E4E8Cu, 0xFF3C82BEu, n);
      // Only the crests get the light colour: a ripple of 0.95 mixes in 17.5 percent and the peak
      // of 1 mixes in 35.
      c = Mix(c, 0xFF8CBCE0u, ripple > 0.9f ? (ripple - 0.9f) / 0.1f * 0.35f : 0);
      image.argb[y * size + x] = c;
    }
  return image;
}

Image Rock(uint32_t size) {
  Image image(size, size);
  for (uint32_t y = 0; y < size; ++y)
    for (uint32_t x = 0; x < size; ++x) {
      const float u = static_cast<float>(x) / size, v = static_cast<float>(y) / size;
      const float n = Fbm(u, v, 4, 4, 53);
      // The same scheme as in Water with eight whole bands and less bending, so the layers stay
      // closer to level; a whole number is needed for the tile to close.
      const float strata = 0.5f + 0.5f * sinf((v * 8 + n * 1.5f) * 2 * kPi);
      uint32_t c = Mix(0xFF6E6258u, 0xFFB09A80u, strata * 0.7f + n * 0.3f);
      image.argb[y * size + x] = Shade(c, 0.85f + 0.3f * Fbm(u, v, 32, 2, 59));
    }
  return image;
}

Image Fabric(uint32_t size) {
  Image image(size, size);
  for (uint32_t y = 0; y < size; ++y)
    for (uint32_t x = 0; x < size; ++x) {
      const float s = (x + 0.5f) / size, t = (y + 0.5f) / size;
      uint32_t c = 0xFFE8661Eu;
      // White chevrons pointing forward across the span, a dark seam every eighth.
      const float chevron = fmodf(t * 3 + fabsf(s - 0.5f) * 2, 1.0f);
      if (chevron < 0.18f) c = 0xFFF6F2E8u;
      // The seam takes 6 percent of an eighth: at a size of 256 that is two pixels out of 32.
      if (fmodf(s * 8, 1.0f) < 0.06f) c = Shade(c, 0.7f);
      image.argb[y * size + x] = Shade(c, 0.92f + 0.16f * Noise(s * 16, t * 16, 16, 61));
    }
  return image;
}

Image Sky(uint32_t width, uint32_t height) {
  Image image(width, height);
  const uint32_t horizon = 0xFFC4DCF0u, land = 0xFF5E7E5Au, far = 0xFF9EB4A6u;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      // u wraps around the width, so the left and right edges join. t runs from 0 at the zenith
      // over 0.5 at the horizon to 1 at the bottom and does not wrap.
      const float u = static_cast<float>(x) / width, t = (y + 0.5f) / height;
      uint32_t c;
      if (t < 0.5f) {
        // The power holds the zenith colour longer: half way to the horizon the mix is about 0.33
        // instead of 0.5.
        c = Mix(kSkyZenith, horizon, powf(t / 0.5f, 1.6f));
        // Clouds: soft white where the noise is high, thinning towards the zenith.
        const float cloud = Fbm(u, t * 2, 4, 4, 71) - 0.52f;
        // Noise above 0.52 is cloud, fully white from 0.72 on near the horizon; the last factor
        // fades it out towards the zenith.
        if (cloud > 0) c = Mix(c, 0xFFFAFCFFu, std::min(1.0f, cloud * 5) * (t / 0.5f));
      } else {
        // The distant tone turns into the land colour between t = 0.5 and 0.65 and stays there.
        c = Mix(far, land, std::min(1.0f, (t - 0.5f) / 0.15f));
        c = Shade(c, 0.9f + 0.2f * Fbm(u, t, 8, 3, 79));
      }
      image.argb[y * width + x] = c;
    }
  return image;
}

uint32_t LevelColour(int level) {
  static constexpr uint32_t kColours[7] = {0xFF3CA03Cu, 0xFF3C78D2u, 0xFFE08C28u, 0xFF9650C8u,
                                           0xFFD23C3Cu, 0xFF28AAAAu, 0xFFD2B41Eu};
  // Levels beyond the table start over, and negative ones wrap too: 7 gives the first colour and
  // -1 the last.
  return kColours[((level % 7) + 7) % 7];
}

Image LevelIcon(int level, bool unlocked, uint32_t size) {
  Image image(size, size);
  const float c = size / 2.0f, r = size * 0.44f;
  const uint32_t base = unlocked ? LevelColour(level) : kLockedColour;
  // Drawn first and 1.5 pixels lower, so the disc leaves just a thin dark edge visible underneath.
  Fill(image, Disc(c, c + 1.5f, r), 0x60000000u);  // shadow
  Fill(image, Disc(c, c, r),
       [&](float, float y) { return Mix(Shade(base, 1.3f), base, y / size); });
  // With its middle at r - 1.5 and a width of 3, the ring's outer edge lies exactly on the disc's
  // edge.
  Fill(image, Ring(c, c, r - 1.5f, 3), unlocked ? 0xFFFFFFFFu : 0xFF9A9CA4u);
  if (unlocked) {
    const float w = size * 0.24f, h = size * 0.42f;
    Digit(image, level + 1, c - w / 2, c - h / 2, w, h, size * 0.09f, 0xFFFFFFFFu);
  } else {
    // A padlock: shackle over a body.
    const uint32_t metal = 0xFFD8D8DCu;
    // The shackle is a full ring; the body drawn after it hides the lower part, and the keyhole
    // goes on last.
    Fill(image, Ring(c, c - size * 0.06f, size * 0.12f, size * 0.06f), metal);
    Fill(image,
         RoundRect(c - size * 0.18f, c - size * 0.04f, c + size * 0.18f, c + size * 0.22f,
                   size * 0.04f),
         metal);
    Fill(image, Disc(c, c + size * 0.08f, size * 0.035f), 0xFF505058u);
  }
  return image;
}

Image Dial(uint32_t size, uint32_t rim, bool redZone) {
  Image image(size, size);
  const float c = size / 2.0f, r = size * 0.46f;
  Fill(image, Disc(c, c, r), kDialFace);
  Fill(image, Ring(c, c, r - 1, 2.5f), rim);
  if (redZone)
    Fill(
        image,
        [&](float x, float y) {
          const float angle = atan2f(x - c, c - y) * 180 / kPi;  // 0 up, clockwise
          const float band = fabsf(hypotf(x - c, y - c) - r * 0.78f) - r * 0.07f;
          // Outside the red sector the distance is 1, which gives no coverage. The two ends of the
          // sector are therefore cut hard, while its inner and outer edges stay soft.
          return angle > 95 && angle < 135 ? band : 1.0f;
        },
        0xFFE03030u);
  for (int i = 0; i <= 10; ++i) {
    // Eleven marks 27 degrees apart, from -135 to 135 with 0 pointing up. Marks 0, 5 and 10 start
    // nearer the centre and are thicker. The cosine is subtracted because y grows downwards.
    const float a = (-135 + 27 * i) * kPi / 180;
    const float inner = i % 5 == 0 ? 0.62f : 0.72f;
    Fill(image,
         Stroke(c + sinf(a) * r * inner, c - cosf(a) * r * inner, c + sinf(a) * r * 0.86f,
                c - cosf(a) * r * 0.86f, i % 5 == 0 ? 2.2f : 1.4f),
         0xFFF0F0F0u);
  }
  Fill(image, Disc(c, c, size * 0.06f), rim);
  return image;
}

Image Plate(uint32_t width, uint32_t height, uint32_t rim) {
  Image image(width, height);
  const float h = static_cast<float>(height);
  Fill(image, RoundRect(0.5f, 0.5f, width - 0.5f, h - 0.5f, h * 0.3f), kDialFace);
  Fill(
      image,
      [&](float x, float y) { return -RoundRect(2, 2, width - 2.0f, h - 2, h * 0.25f)(x, y); },
      [&](float x, float y) {
        return RoundRect(0.5f, 0.5f, width - 0.5f, h - 0.5f, h * 0.3f)(x, y) < 0 ? rim : 0u;
      });
  for (uint32_t i = 1; i < 12; ++i) {
    // Eleven marks at the twelfths of the width, the third, sixth and ninth of them longer.
    const float x = width * i / 12.0f;
    Fill(image, Stroke(x, h * (i % 3 == 0 ? 0.25f : 0.4f), x, h * 0.75f, 1.4f), 0xFFF0F0F0u);
  }
  return image;
}

Image Panel(uint32_t width, uint32_t height, uint32_t colour) {
  Image image(width, height);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // The inner shape is inset by 2 pixels and uses r - 2 so that the corners stay concentric; a
  // shorter side of about 12 pixels or more keeps that radius positive.
  const float r = std::min(w, h) * 0.18f;
  Fill(image, RoundRect(0.5f, 0.5f, w - 0.5f, h - 0.5f, r), Shade(colour, 0.55f));
  // Lies over the dark edge, so a translucent colour counts twice here: an alpha of 0xB0 is about
  // 0.69 at the edge and 0.90 inside. The light top fades to the plain colour at 40 percent of the
  // height.
  Fill(image, RoundRect(2.5f, 2.5f, w - 2.5f, h - 2.5f, r - 2), [&](float, float y) {
    return Mix(Shade(colour, 1.25f), colour, std::min(1.0f, y / (h * 0.4f)));
  });
  return image;
}

Image PauseButton(uint32_t width, uint32_t height, bool enabled) {
  Image image = Panel(width, height, enabled ? kPanelColour : 0xB0484C54u);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const uint32_t bars = enabled ? kPauseBars : 0xFF9A9CA4u;
  for (float x : {w * 0.4f, w * 0.6f})
    Fill(image, Stroke(x, h * 0.28f, x, h * 0.72f, w * 0.11f), bars);
  return image;
}

Image Arrow(uint32_t size, int direction, uint32_t colour) {
  Image image(size, size);
  const float s = static_cast<float>(size);
  // An arrow pointing right, mirrored or turned into place.
  std::vector<float> head = {s * 0.92f, s * 0.5f, s * 0.45f, s * 0.1f, s * 0.45f, s * 0.9f};
  // Maps the right-pointing shape by direction: 0 mirrors it to the left, 2 turns it up, 3 turns
  // it down, and other values leave it as it is. For 2 the tip (0.92, 0.5) goes to (0.5, 0.08),
  // near the top as y grows downwards.
  auto turn = [&](std::vector<float> xy) {
    for (size_t i = 0; i < xy.size(); i += 2) {
      const float x = xy[i], y = xy[i + 1];
      switch (direction) {
        case 0:
          xy[i] = s - x;
          break;
        case 2:
          xy[i] = y;
          xy[i + 1] = s - x;
          break;
        case 3:
          xy[i] = y;
          xy[i + 1] = x;
          break;
        default:
          break;
      }
    }
    return xy;
  };
  // Mirroring reverses the order of the corners, which Convex accepts.
  Fill(image, Convex(turn(head)), colour);
  // The shaft reaches to 0.5 while the head begins at 0.45; the overlap leaves no gap at the
  // joint.
  std::vector<float> shaft = {s * 0.5f, s * 0.38f, s * 0.5f, s * 0.62f,
                              s * 0.1f, s * 0.62f, s * 0.1f, s * 0.38f};
  std::vector<float> turned = turn(shaft);
  // The shaft is a rectangle: its bounds are enough.
  float x0 = s, y0 = s, x1 = 0, y1 = 0;
  for (size_t i = 0; i < turned.size(); i += 2) {
    x0 = std::min(x0, turned[i]);
    x1 = std::max(x1, turned[i]);
    y0 = std::min(y0, turned[i + 1]);
    y1 = std::max(y1, turned[i + 1]);
  }
  Fill(image, RoundRect(x0, y0, x1, y1, 1), colour);
  return image;
}

Image Flash(uint32_t size) {
  Image image(size, size);
  const float c = size / 2.0f;
  Fill(image, Ring(c, c, size * 0.36f, size * 0.1f), 0xE0FFF070u);
  for (int i = 0; i < 8; ++i) {
    // Eight short rays 45 degrees apart, ending at 0.24 of the size, inside the ring that begins
    // at 0.31.
    const float a = i * kPi / 4;
    Fill(image,
         Stroke(c + cosf(a) * size * 0.12f, c + sinf(a) * size * 0.12f, c + cosf(a) * size * 0.24f,
                c + sinf(a) * size * 0.24f, size * 0.06f),
         0xFFFFFFFFu);
  }
  return image;
}

Image Gem(uint32_t size, uint32_t colour) {
  Image image(size, size);
  const float s = static_cast<float>(size);
  // A four-cornered stone lit from the upper left: the gradient runs along x + y, which reaches 2s
  // at the lower right corner.
  Fill(image,
       Convex({s * 0.5f, s * 0.06f, s * 0.12f, s * 0.4f, s * 0.5f, s * 0.94f, s * 0.88f, s * 0.4f}),
       [&](float x, float y) { return Mix(Shade(colour, 1.5f), colour, (x + y) / (2 * s)); });
  Fill(image, Convex({s * 0.5f, s * 0.14f, s * 0.3f, s * 0.38f, s * 0.7f, s * 0.38f}), 0x90FFFFFFu);
  return image;
}

Image PlayButton(uint32_t width, uint32_t height) {
  Image image = Panel(width, height, 0xE0307A3Cu);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // The corners scale with width and height separately, so the triangle stretches with the plate.
  Fill(image, Convex({w * 0.62f, h * 0.5f, w * 0.42f, h * 0.2f, w * 0.42f, h * 0.8f}), 0xFFF4F0E0u);
  return image;
}

Image CloseButton(uint32_t size) {
  Image image(size, size);
  const float s = static_cast<float>(size), c = s / 2;
  Fill(image, Disc(c, c, s * 0.45f), 0xFFB83030u);
  Fill(image, Stroke(s * 0.32f, s * 0.32f, s * 0.68f, s * 0.68f, s * 0.12f), 0xFFFFFFFFu);
  Fill(image, Stroke(s * 0.68f, s * 0.32f, s * 0.32f, s * 0.68f, s * 0.12f), 0xFFFFFFFFu);
  return image;
}

Image Emblem(uint32_t width, uint32_t height) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  Image image(width, height);
  Fill(image, RoundRect(0.5f, 0.5f, w - 0.5f, h - 0.5f, h * 0.22f), 0xFFF4F0E0u);
  Fill(image, RoundRect(3.5f, 3.5f, w - 3.5f, h - 3.5f, h * 0.2f), [&](float, float y) {
    // Sky above and ground below 68 percent of the height. Each part rescales y to 0 to 1 over its
    // own share, so moving the horizon means changing the number in all four places.
    return y < h * 0.68f ? Mix(kSkyZenith, 0xFFC4DCF0u, y / (h * 0.68f))
                         : Mix(0xFF6FA348u, 0xFF2C5A26u, (y - h * 0.68f) / (h * 0.32f));
  });
  // The glider: a wide wing with a slight dihedral, the fuselage and the tail.
  const float cx = w / 2, cy = h * 0.42f, span = w * 0.34f;
  const uint32_t white = 0xFFFFFFFFu, accent = 0xFFE8661Eu;
  // The wing tips have the smaller y and so sit higher than the middle. The accent parts are
  // filled later to lie over the white ones.
  Fill(image, Stroke(cx - span, cy - h * 0.06f, cx, cy, h * 0.07f), white);
  Fill(image, Stroke(cx, cy, cx + span, cy - h * 0.06f, h * 0.07f), white);
  Fill(image, Stroke(cx, cy - h * 0.06f, cx, cy + h * 0.3f, h * 0.06f), white);
  Fill(image, Stroke(cx - w * 0.07f, cy + h * 0.28f, cx + w * 0.07f, cy + h * 0.28f, h * 0.05f),
       accent);
  Fill(image, Disc(cx, cy - h * 0.03f, h * 0.05f), accent);
  return image;
}

Image Trophy(uint32_t width, uint32_t height) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  Image image(width, height);
  Fill(image, RoundRect(0.5f, 0.5f, w - 0.5f, h - 0.5f, h * 0.22f), 0xFFF4F0E0u);
  Fill(image, RoundRect(3.5f, 3.5f, w - 3.5f, h - 3.5f, h * 0.2f),
       [&](float, float y) { return Mix(Shade(kTrophyRibbon, 1.2f), kTrophyRibbon, y / h); });
  // The cup: a bowl, two handles, the stem and the foot; a star over it.
  const float cx = w / 2;
  const uint32_t dark = Shade(kTrophyGold, 0.7f);
  // The handles are full rings drawn before the bowl, which then covers their inner parts.
  Fill(image, Ring(cx - h * 0.2f, h * 0.42f, h * 0.1f, h * 0.05f), dark);
  Fill(image, Ring(cx + h * 0.2f, h * 0.42f, h * 0.1f, h * 0.05f), dark);
  Fill(image,
       Convex({cx - h * 0.22f, h * 0.3f, cx + h * 0.22f, h * 0.3f, cx + h * 0.12f, h * 0.6f,
               cx - h * 0.12f, h * 0.6f}),
       [&](float x, float) {
         return Mix(Shade(kTrophyGold, 1.15f), kTrophyGold, (x - cx) / h + 0.5f);
       });
  Fill(image, Stroke(cx, h * 0.58f, cx, h * 0.74f, h * 0.06f), kTrophyGold);
  Fill(image, RoundRect(cx - h * 0.14f, h * 0.72f, cx + h * 0.14f, h * 0.82f, h * 0.03f), dark);
  std::vector<float> star;
  for (int i = 0; i < 10; ++i) {
    // Ten corners 36 degrees apart, starting straight up; even ones are tips at 0.13 of the
    // height, odd ones notches at 0.055.
    const float a = -kPi / 2 + i * kPi / 5, r = (i % 2 == 0 ? 0.13f : 0.055f) * h;
    star.push_back(cx + r * cosf(a));
    star.push_back(h * 0.17f + r * sinf(a));
  }
  // Concave: drawn as five triangles from its middle.
  for (int i = 0; i < 10; i += 2) {
    // The notches before and after tip i: for tip 0 these are corners 9 and 1. Together with the
    // middle they enclose a convex piece.
    const int b = (i + 9) % 10, c = (i + 1) % 10;
    Fill(image,
         Convex({cx, h * 0.17f, star[2 * b], star[2 * b + 1], star[2 * i], star[2 * i + 1],
                 star[2 * c], star[2 * c + 1]}),
         0xFFFFF4B0u);
  }
  // Laurel strokes either side of the cup.
  for (float side : {-1.0f, 1.0f})
    for (int i = 0; i < 4; ++i) {
      // side mirrors the row; each further stroke lies lower and farther out from the cup.
      const float x = cx + side * (w * 0.18f + i * w * 0.06f), y = h * (0.3f + i * 0.1f);
      Fill(image, Stroke(x, y, x + side * w * 0.04f, y - h * 0.08f, h * 0.06f), 0xFF5AA050u);
    }
  return image;
}

}  // namespace flightart
