// One 2D frame of the sample map: the engine started on generated data, its
// area and line layers fetched in screen pixels and painted with GLES 1.x.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display_records.h"

namespace kqnav::demo {

struct Rgb {
  uint8_t r, g, b;
};
inline constexpr Rgb kBackground{242, 239, 233};
Rgb AreaColour(int kind);
Rgb LineColour(int kind);
float LineWidth(int kind);

// World points of the sample map that a frame shows: inside the water area of
// the first level-0 mesh, and on its north-south main road.
struct SampleSpots {
  int32_t viewLon, viewLat;    // view centre
  int32_t waterLon, waterLat;  // inside the water area, away from every road
  int32_t roadLon, roadLat;    // on the main road
};
SampleSpots Spots();
// A point of the town map (TownMeshes) whose street-level frame shows the river, the lake, the
// ring road, parks and built-up blocks.
void TownSpot(int32_t* lon, int32_t* lat);

// A point of the town map at the crossing of two one-way streets among built-up blocks, whose
// street-level frame shows road names, shops and one-way arrows.
void TownStreetSpot(int32_t* lon, int32_t* lat);

// kTownBare: the town map without road names and POIs.
enum class MapKind { kSample, kTown, kTownBare };

// Writes the sample roots under `base` (an existing folder), starts the
// engine and sets the main view (w x h pixels, `scaleLevel`) on the spots.
// False with a message in *why when a step fails.
// With MapKind::kTown the meshes are the generated town map and the view is on TownSpot.
bool StartSampleEngine(const std::string& base, int w, int h, int16_t scaleLevel, std::string* why,
                       MapKind kind = MapKind::kSample);
void StopEngine();

// Screen point of a world point in the main view.
void ToScreen(int32_t lon, int32_t lat, int32_t* x, int32_t* y);

// Paints areas, then lines, into the current GL context of w x h pixels.
void PaintFrame(const AREAOBJECT* areas, int nAreas, const LINEOBJECT* lines, int nLines, int w,
                int h);

// Colours of the one-way arrows, the POI icons and the label text, as the frame paints them.
inline constexpr Rgb kArrowColour{40, 90, 200};
inline constexpr Rgb kIconColour{200, 40, 60};
inline constexpr Rgb kTextColour{20, 20, 20};
// Side of a POI icon's square, pixels.
inline constexpr int kIconSide = 7;
// Pixels a name's plate reaches beyond its glyphs.
inline constexpr int kPlateMargin = 2;

// A screen rectangle, bounds included.
struct Box {
  int x0, y0, x1, y1;
  bool Meets(const Box& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
};
// The plates of a label list's names: a road name comes as one label per character (its icon point
// is its text point), and the characters of one name, one after another in the list with the same
// class and each close to the one before, make one name. Each character or POI name covers the box
// the engine placed it in (from its text point, the text length and the label size of the
// settings) and its glyphs in DejaVu Sans of `textPixels` with kPlateMargin around them; a road
// name's plate joins each character's box with the next one's, so that nothing shows between its
// letters. False when the font cannot be loaded.
bool NamePlates(const POINTOBJECT* labels, int n, std::vector<Box>* plates, int textPixels = 12);
// The box of an arrow's head as PaintArrows paints it.
Box ArrowBox(const ARROWOBJECT& a);

// Paints the one-way arrows (a head pointing along each arrow's angle, counter-clockwise from the
// screen's x axis with y up) over the frame painted before, leaving out those whose head would
// meet one of `plates` (may be null).
void PaintArrows(const ARROWOBJECT* arrows, int n, int w, int h,
                 const std::vector<Box>* plates = nullptr);
// Paints the point labels over the frame: each POI's icon (a label whose icon point is not its
// text point), over them the names' plates of the background (NamePlates), then every label's
// text from its text point (the text's top left) in DejaVu Sans of `textPixels`, as the
// application draws its label list. The names must be single-byte text (the engine's English
// names). False when the font cannot be loaded.
bool PaintLabels(const POINTOBJECT* labels, int n, int w, int h, int textPixels = 12);
// A street-level frame's objects, as the engine hands them over (valid until the next fetch).
struct StreetObjects {
  AREAOBJECT* areas = nullptr;
  LINEOBJECT* lines = nullptr;
  POINTOBJECT* labels = nullptr;
  ARROWOBJECT* arrows = nullptr;
  int nAreas = 0, nLines = 0, nLabels = 0, nArrows = 0;
};
// On an engine StartSampleEngine started on the town: the view moved to the crossing of one-way
// streets (TownStreetSpot), names in English, and the frame's objects fetched in the
// application's order: areas, lines (which place the labels), labels, arrows.
StreetObjects FetchTownStreet();
// The same frame at the main view's scale level with the view moved to (lon, lat).
StreetObjects FetchFrameAt(int32_t lon, int32_t lat);
// A street-level frame as the demo shows it: areas, lines, the one-way arrows that meet no name's
// plate, then the point labels, so that no arrow covers a name or an icon and no arrow or icon
// shows inside a name's plate. False when the font cannot be loaded.
bool PaintStreetFrame(const StreetObjects& o, int w, int h);

}  // namespace kqnav::demo
