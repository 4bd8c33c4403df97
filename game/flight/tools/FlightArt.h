// The flight game's pictures, drawn by our own code when the pack is built:
// landscape, water, rock, sky and wing-fabric textures from value noise and
// gradients, and the level icons, gauge faces and overlay images from simple
// shapes. Everything is deterministic: the same call gives the same pixels.
#ifndef VAYLO_FLIGHT_FLIGHTART_H
#define VAYLO_FLIGHT_FLIGHTART_H

#include <stdint.h>

#include <vector>

namespace flightart {

using Bytes = std::vector<uint8_t>;

// Pixels as 0xAARRGGBB words, the top row first.
struct Image {
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> argb;
  Image(uint32_t w, uint32_t h, uint32_t fill = 0) : width(w), height(h), argb(w * h, fill) {}
  uint32_t At(uint32_t x, uint32_t y) const { return argb[y * width + x]; }
};

// An RGBA PNG of the image.
Bytes Png(const Image& image);

// Value noise in [0, 1) at (x, y) in lattice cells, repeating every `period`
// cells; Fbm sums `octaves` of it (each twice as fine, half as strong) over
// texture coordinates in [0, 1), so a texture of it tiles.
float Noise(float x, float y, int period, uint32_t seed);
float Fbm(float u, float v, int period, int octaves, uint32_t seed);

// Textures (sides powers of two; they tile).
Image Terrain(uint32_t size);  // meadow, grass, earth and rock
Image Water(uint32_t size);
Image Rock(uint32_t size);    // layered cliff
Image Fabric(uint32_t size);  // the glider's wing cloth: s along the span, t along the chord
// The sky box: t from 0 (overhead) to 0.5 (the horizon) is sky with clouds,
// below the horizon a hazy land.
Image Sky(uint32_t width, uint32_t height);
constexpr uint32_t kSkyZenith = 0xFF2A64C8u;

// The level icons: a disc of the level's colour with its number, or a grey
// disc with a padlock; transparent round about.
Image LevelIcon(int level, bool unlocked, uint32_t size);
uint32_t LevelColour(int level);
constexpr uint32_t kLockedColour = 0xFF6E7078u;

// Gauge faces of the heads-up display: a dark disc with a rim and ticks over
// the needle's sweep (-135 to 135 degrees from straight up), and a red zone
// at the top of the scale when asked for.
Image Dial(uint32_t size, uint32_t rim, bool redZone);
constexpr uint32_t kDialFace = 0xD0182028u;
// A plate with a scale along it (the heads-up display's title plate).
Image Plate(uint32_t width, uint32_t height, uint32_t rim);
// The needle's colour (vertex colour of the gauges' needle meshes).
constexpr uint32_t kNeedleColour = 0xFFFF5020u;

// Overlay images: a rounded panel with a darker rim and a lighter top, the
// pause button (two bars on a panel; grey when disabled), arrows, the
// checkpoint flash, a gem of a colour, the "play" button of the resume image.
Image Panel(uint32_t width, uint32_t height, uint32_t colour);
constexpr uint32_t kPanelColour = 0xE0203A5Cu;
Image PauseButton(uint32_t width, uint32_t height, bool enabled);
constexpr uint32_t kPauseBars = 0xFFF4F0E0u;
// direction: 0 left, 1 right, 2 up, 3 down.
Image Arrow(uint32_t size, int direction, uint32_t colour);
Image Flash(uint32_t size);
Image Gem(uint32_t size, uint32_t colour);
Image PlayButton(uint32_t width, uint32_t height);
Image CloseButton(uint32_t size);
// The title's emblem: a glider over a horizon on a sky-blue banner.
Image Emblem(uint32_t width, uint32_t height);
// The finale's banner: a gold cup with a star above it on a deep red ribbon
// with a light rim.
Image Trophy(uint32_t width, uint32_t height);
constexpr uint32_t kTrophyRibbon = 0xFFA0202Cu, kTrophyGold = 0xFFF0C030u;

}  // namespace flightart

#endif  // VAYLO_FLIGHT_FLIGHTART_H
