// Writer of the shell's game pack over the pack writer.
#include "ShellPack.h"

#include <fstream>
#include <initializer_list>
#include <iterator>

#include "BigResourcePack.h"
#include "ImageWriters.h"
#include "SceneWriter.h"
#include "SoundWriter.h"

namespace shellpack {

using packwriter::Bytes;

// Builds the shell's game pack in memory from generated content. GamePack turns this text table
// into one aggregate for each locale, lists those in the meta entry, then adds drawn images,
// tones, resource banks, short 3D scenes and, when a face is given, fonts. The images come from
// functions that compute a colour for each pixel, and AddImage stores each as a PNG entry plus a
// surface entry that points to it. Entries refer to one another by handle, so a handle written
// into a description, bank or meta entry must match the one its target is stored under.
const std::vector<Text> kTexts = {
    {0x21FF048A, "Play without sound?", "Ohne Ton spielen?"},
    {0x21FF015B, "Enable sound?", "Ton einschalten?"},
    {0x21FF0523, "No", "Nein"},
    {0x21FF018F, "Yes", "Ja"},
    {0x21FF0474, "Paused", "Pause"},
    {0x21FF04A1, "Resume", "Weiter"},
    {0x21FF0504, "Help", "Hilfe"},
    {0x21FF03C4, "Options", "Optionen"},
    {0x21FF0371, "Save", "Speichern"},
    {0x21FF0525, "Quit", "Beenden"},
    {0x21FF0397, "Help", "Hilfe"},
    {0x21FF04E4, "Fly through the rings.", "Flieg durch die Ringe."},
    {0x21FF03A8, "Quit game?", "Spiel beenden?"},
    {0x21FF044D, "Save", "Speichern"},
    {0x21FF03C2, "Overwrite the saved game?", "Gespeichertes Spiel ersetzen?"},
    {0x21FF02B3, "Saved", "Gespeichert"},
    {0x21FF02E3, "The game was saved.", "Das Spiel wurde gespeichert."},
    {0x21FF02BD, "Error", "Fehler"},
    {0x21FF04A3, "Could not write.", "Schreiben fehlgeschlagen."},
    {0x21FF04ED, "Result", "Ergebnis"},
    {0x21FF01FB, "Your score: %d", "Punkte: %d"},
    {0x21FF0418, "New highscore", "Neuer Rekord"},
    {0x21FF0138, "Your name:", "Dein Name:"},
    {0x21FF01A3, "Highscores", "Bestenliste"},
    {0x21FF018A, "Options", "Optionen"},
    {0x21FF051D, "No sound", "Kein Ton"},
    {0x21FF04B4, "Sound off", "Ton aus"},
    {0x21FF04E6, "Sound on", "Ton an"},
    {0x21FF045D, "Vibration off", "Vibration aus"},
    {0x21FF0154, "Vibration on", "Vibration an"},
    {0x21FF01D4, "No vibration", "Keine Vibration"},
    {0x21FF0179, "Volume %d", "Lautst\xC3\xA4rke %d"},
    {0x21FF0173, "Orientation", "Ausrichtung"},
    {0x21FF0129, "Rotate left", "Links drehen"},
    {0x21FF03F6, "Rotate right", "Rechts drehen"},
    {0x21FF0359, "Flip", "Umdrehen"},
    {0x21FF0111, "Default", "Standard"},
    {0x21FF015A, "Flight ", "Flug "},
    {0x21FF038B, "\n(c) the makers", "\n(c) die Macher"},
    {0x21FF0399, "\nAll rights reserved", "\nAlle Rechte vorbehalten"},
};

namespace {

constexpr uint32_t kRawMime = 0x374F8659, kTextMime = 0xF686AADC, kAggregateMime = 0x521B2402;
constexpr uint32_t kPngMime = 0xB7178678, kSurfaceMime = 0xFC31810D, kKeysetMime = 0x69E5D35C;
constexpr uint32_t kWavMime = 0xFD8A7754;
// Locale i gets this handle plus i, so the twelve permitted locales occupy 0x03000040 to
// 0x0300004B. Keep that range free of other entries.
constexpr uint32_t kLocaleAggregateFirst = 0x03000040;
// GamePack counts up from here, one handle an image: two soft keys, eight frames, two arrows and
// the logo take 0x03007E00 to 0x03007E0C.
constexpr uint32_t kPngFirst = 0x03007E00;  // PNGs the surface descriptions name
constexpr uint32_t kPropertiesHandle = 0x0300034E;
const uint32_t kFrameIds[8] = {0x19A, 0x309, 0x4E7, 0x410, 0x472, 0x3DE, 0x229, 0x496};
const uint32_t kFontInfo[6] = {0x0300049F, 0x0300036A, 0x030001D2,
                               0x0300046B, 0x0300025F, 0x03000422};
constexpr uint32_t kFontFace = 0x030004DE;

void Put32(Bytes& out, uint32_t v) {
  // Lowest byte first whatever the host's byte order: 0x0F4404 becomes 04 44 0F 00.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

Bytes Png(int w, int h, uint32_t colour, uint32_t edge) {
  return imagewriters::TrueColorPng(
             static_cast<uint32_t>(w), static_cast<uint32_t>(h), true,
             [=](int x, int y) {
               // The edge is one pixel wide; passing the same colour twice gives a flat image, as
               // the frame pieces do.
               return (x == 0 || y == 0 || x == w - 1 || y == h - 1) ? edge : colour;
             })
      .Build();
}

// A soft key: a rounded key of the colour with a darker rim and a white glyph
// drawn as strokes (each x0, y0, x1, y1 in parts of the key's width and height).
Bytes SoftkeyPng(int w, int h, uint32_t colour, const std::vector<float>& strokes) {
  auto darker = [](uint32_t c) {
    uint32_t out = c & 0xFF000000u;
    // Alpha is kept and each colour channel drops to three fifths, rounded down: 0xFF20C020 gives
    // 0xFF137313.
    for (int shift : {0, 8, 16}) out |= ((c >> shift & 0xFF) * 3 / 5) << shift;
    return out;
  };
  const uint32_t rim = darker(colour);
  const float width = static_cast<float>(w), height = static_cast<float>(h);
  return imagewriters::TrueColorPng(
             static_cast<uint32_t>(w), static_cast<uint32_t>(h), true,
             [=](int x, int y) -> uint32_t {
               const bool corner = (x == 0 || x == w - 1) && (y == 0 || y == h - 1);
               // Zero alpha makes the four corner pixels transparent, which is what rounds the
               // key.
               if (corner) return 0;
               if (x == 0 || y == 0 || x == w - 1 || y == h - 1) return rim;
               // Distances are measured from the pixel's centre, hence the half.
               const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
               // Four numbers make a stroke; an incomplete group at the end is ignored.
               for (size_t i = 0; i + 3 < strokes.size(); i += 4) {
                 const float ax = strokes[i] * width, ay = strokes[i + 1] * height;
                 const float bx = strokes[i + 2] * width, by = strokes[i + 3] * height;
                 const float dx = bx - ax, dy = by - ay;
                 // Projects the pixel onto the stroke's line; clamping t to 0..1 then picks the
                 // nearest point between the two ends, so strokes do not run on past them. The
                 // ends must differ, as their squared distance is the divisor.
                 float t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
                 t = t < 0 ? 0 : (t > 1 ? 1 : t);
                 const float ex = ax + t * dx - px, ey = ay + t * dy - py;
                 // Compares squared distances, which saves a root: 1.6 is a reach of about 1.26
                 // pixels to either side, so a stroke is about 2.5 pixels thick.
                 if (ex * ex + ey * ey <= 1.6f) return 0xFFFFFFFFu;
               }
               return colour;
             })
      .Build();
}

// The publisher logo as its animation shows it in three widths: an emblem
// (a white disc with an orange wing) in the first 97 columns, a white bar to
// column 129, then three white dots; all on an orange plate with a dark rim.
Bytes LogoPng(int w, int h) {
  constexpr uint32_t kPlate = 0xFFFF6400u, kRim = 0xFF903800u, kWhite = 0xFFFFFFFFu;
  const float cy = static_cast<float>(h) / 2;
  return imagewriters::TrueColorPng(
             static_cast<uint32_t>(w), static_cast<uint32_t>(h), true,
             [=](int x, int y) -> uint32_t {
               if (x == 0 || y == 0 || x == w - 1 || y == h - 1) return kRim;
               const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
               // 48.5 is the middle of the first 97 columns. At the height of 48 the centre row is
               // 24 and the radius 19, which leaves 5 pixels above and below the disc.
               const float dx = px - 48.5f, dy = py - cy, r = cy - 5;
               if (dx * dx + dy * dy <= r * r) {
                 // The wing: a flat chevron across the disc.
                 const float along = dx < 0 ? -dx : dx;
                 // y grows downwards, so the wing is lowest in the middle and rises to both sides:
                 // with a height of 48 its line is at 28 in the centre and at 23.5 ten pixels out.
                 // The band is 5 pixels thick and stops 3 short of the disc's radius.
                 const float wing = cy + 4 - along * 0.45f;
                 return (py > wing - 3 && py < wing + 2 && along < r - 3) ? kPlate : kWhite;
               }
               if (x >= 104 && x < 122 && y >= 12 && y < h - 12) return kWhite;
               for (int dot = 0; dot < 3; ++dot) {
                 // The dots have a radius of 3 around x = 136.5, 144.5 and 152.5, so the last ends
                 // at 155.5, inside the logo's 160 columns.
                 const float ex = px - (136.5f + 8.0f * static_cast<float>(dot)), ey = py - cy;
                 if (ex * ex + ey * ey <= 9.0f) return kWhite;
               }
               return kPlate;
             })
      .Build();
}

// A surface entry at id whose stored description names a PNG entry.
void AddImage(packwriter::Pack& pack, uint32_t id, uint32_t& nextPng, const Bytes& png) {
  // The counter is the caller's and is advanced here, so images added with the same counter never
  // share a PNG handle.
  const uint32_t pngHandle = nextPng++;
  pack.entries.push_back({BigPack::HandleIndex(pngHandle), kPngMime, png, 4, false, {}});
  Bytes description;
  // The description is four 32-bit words, 16 bytes, and the last is the full handle of the PNG
  // entry just added.
  for (uint32_t v : {6u, 0x0F4404u, 14u, pngHandle}) Put32(description, v);
  pack.entries.push_back({BigPack::HandleIndex(id), kSurfaceMime, description, 4, false, {}});
}

Bytes Keyset(const std::vector<uint32_t>& keys) {
  Bytes out;
  // A 16-bit count, low byte first, then 32 bits a key: three keys take 14 bytes. The count holds
  // at most 65535 keys.
  out.push_back(static_cast<uint8_t>(keys.size()));
  out.push_back(static_cast<uint8_t>(keys.size() >> 8));
  for (uint32_t key : keys) Put32(out, key);
  return out;
}

Bytes Of(const std::string& s) { return Bytes(s.begin(), s.end()); }

}  // namespace

std::string SystemFontFace() {
  // If the file cannot be opened the iterators yield nothing and the result is empty, which makes
  // GamePack leave the fonts out.
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A world with a camera and one group moved by a single animation of kSceneMs:
// a deep blue sky with an orange banner across the middle and a white stripe
// on it, which the animation carries a little to the right.
Bytes ShortScene(uint32_t base) {
  const float eye[3] = {0, 0, 20};
  const float origin[3] = {0, 0, 0};
  const m3g::scenewriter::Corner banner[4] = {{-9, -3, 0, 0xFFC04800u},
                                              {9, -3, 0, 0xFFC04800u},
                                              {9, 3, 0, 0xFFFF8020u},
                                              {-9, 3, 0, 0xFFFF8020u}};
  m3g::scenewriter::Scene scene;
  // Object ids run from base to base + 5. Banner and stripe both hang under the group base + 2, so
  // the one track on that group moves them together; the stripe lies at z = 1, nearer to the eye
  // at z = 20 than the banner at 0.
  scene.World(base, kLoadingSky, base + 1)
      .PerspectiveCamera(base + 1, 0, eye, 60.0f, 1.5f, 1.0f, 100.0f)
      .Group(base + 2, 0, origin)
      .Quad(base + 4, base + 2, origin, banner)
      .Rect(base + 5, base + 2, -6, -1, 6, 0, 1, 0xFFFFFFFFu)
      .Track(base + 2, base + 3, 1.0f, 0, 0, kSceneMs, false, {{0, 0, 0, 0}, {kSceneMs, 1, 0, 0}});
  return scene.Build();
}

void AddIntroScenes(packwriter::Pack& pack) {
  pack.entries.push_back(
      {BigPack::HandleIndex(kSceneOpening), kRawMime, ShortScene(0x00600000), 4, false, {}});
  // Both loading handles get the same scene, so the loading screen finds one with or without ads.
  // Its object ids start at another base than the opening scene's.
  for (uint32_t id : {kSceneLoadingAds, kSceneLoading})
    pack.entries.push_back(
        {BigPack::HandleIndex(id), kRawMime, ShortScene(0x00610000), 4, false, {}});
}

packwriter::Pack GamePack(const Options& options) {
  packwriter::Pack pack;
  packwriter::Meta meta;
  // Out-of-range requests are clamped: 0 gives one locale, 20 gives twelve.
  const int locales = options.locales < 1 ? 1 : (options.locales > 12 ? 12 : options.locales);
  for (int i = 0; i < locales; ++i) {
    // Past the second, codes and names are made from the index: i = 2 gives "x2" and "Locale 2",
    // with the English texts.
    const std::string code = i == 0 ? "en" : i == 1 ? "de" : "x" + std::to_string(i);
    const std::string name = i == 0   ? "English"
                             : i == 1 ? "Deutsch"
                                      : "Locale " + std::to_string(i);
    // The same handle goes into the locale list, the aggregate list and the entry itself; the
    // three must agree for a locale to be found.
    const uint32_t handle = kLocaleAggregateFirst + static_cast<uint32_t>(i);
    meta.locales.push_back({handle, code, name});
    meta.aggregates.push_back(handle);
    packwriter::Aggregate aggregate;
    for (const Text& text : kTexts) {
      std::string value = i == 1 ? text.de : text.en;
      // No early exit, so the last override of an id wins. An override whose id is not in kTexts
      // has no effect.
      for (const auto& o : options.overrides)
        if (o.first == text.id) value = o.second;
      aggregate.members.push_back({BigPack::HandleIndex(text.id), kTextMime, Of(value), 4});
    }
    // The extra members are the same in each locale and follow the texts.
    aggregate.members.insert(aggregate.members.end(), options.localeMembers.begin(),
                             options.localeMembers.end());
    pack.entries.push_back({BigPack::HandleIndex(handle),
                            kAggregateMime,
                            packwriter::BuildAggregate(aggregate),
                            4,
                            false,
                            {}});
  }
  // Written after the loop because only then does the meta data list all the locales.
  pack.entries.push_back(
      {BigPack::kMetaHandle, kRawMime, packwriter::BuildMeta(meta), 4, false, {}});

  uint32_t png = kPngFirst;
  // Accept: a tick; back: an arrow pointing left.
  AddImage(pack, kSoftkeyAccept, png,
           SoftkeyPng(kSoftkeyW, kSoftkeyH, kAcceptColour,
                      {0.32f, 0.52f, 0.45f, 0.75f, 0.45f, 0.75f, 0.70f, 0.25f}));
  AddImage(
      pack, kSoftkeyBack, png,
      SoftkeyPng(kSoftkeyW, kSoftkeyH, kBackColour,
                 {0.30f, 0.5f, 0.72f, 0.5f, 0.30f, 0.5f, 0.47f, 0.22f, 0.30f, 0.5f, 0.47f, 0.78f}));
  for (uint32_t id : kFrameIds)
    AddImage(pack, id, png, Png(kFrameEdge, kFrameEdge, kFrameColour, kFrameColour));
  AddImage(pack, kArrowLeft, png, Png(10, 14, 0xFFFFC000u, 0xFF000000u));
  AddImage(pack, kArrowRight, png, Png(10, 14, 0xFFFFC000u, 0xFF000000u));
  AddImage(pack, kLogo, png, LogoPng(kLogoW, kLogoH));

  const std::string jingle = sound_writer::Wav(sound_writer::Tone(4410, 660.0));
  pack.entries.push_back({BigPack::HandleIndex(kJingle), kWavMime, Of(jingle), 4, false, {}});
  const std::string preview = sound_writer::Wav(sound_writer::Tone(2205, 880.0));
  pack.entries.push_back(
      {BigPack::HandleIndex(kPreviewSound), kWavMime, Of(preview), 4, false, {}});

  // The banks name blocks that load quickly: the properties and the images.
  pack.entries.push_back(
      {BigPack::HandleIndex(kPropertiesHandle), kRawMime, Of(options.properties), 4, false, {}});
  // The keys name entries that this method adds itself: the properties and the first two frame
  // images. Dropping one of those means changing the bank too.
  pack.entries.push_back({BigPack::HandleIndex(kBankResources),
                          kKeysetMime,
                          Keyset({kPropertiesHandle, kFrameIds[0], kFrameIds[1]}),
                          4,
                          false,
                          {}});
  pack.entries.push_back(
      {BigPack::HandleIndex(kBankScenes), kKeysetMime, Keyset({kLogo, kArrowLeft}), 4, false, {}});
  AddIntroScenes(pack);

  // The font records and the face go in together or not at all, so no record is left without its
  // face.
  if (!options.fontFace.empty()) {
    // All six font records get the same twelve bytes and differ only in their handle.
    for (uint32_t id : kFontInfo)
      pack.entries.push_back({BigPack::HandleIndex(id),
                              kRawMime,
                              Bytes{0, 0, 0, 0, 0, 14, 0, 2, 0, 0, 0, 0},
                              4,
                              false,
                              {}});
    pack.entries.push_back(
        {BigPack::HandleIndex(kFontFace), kRawMime, Of(options.fontFace), 4, false, {}});
  }
  return pack;
}

}  // namespace shellpack
