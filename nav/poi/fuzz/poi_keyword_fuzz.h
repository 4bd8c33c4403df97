// Shared part of the POI keyword fuzz target and its seed writer: the layout of an input and the
// tables its bytes pick from. An input is
//   [request, 1 byte][class, 1 byte][area, 1 byte][place, 1 byte][keyword bytes][0][match name]
//   request: bits 0-2 the search type (7: predictive words only), bit 3 the keyword as initials
//            (lRoadId 2 for the class, around and address searches), bit 4 small-memory mode,
//            bit 5 predictive words for the keyword before the search, bits 6-7 the language
//            (0 simplified Chinese, 1 English, 2 traditional Chinese);
//   class:   a class code of kClasses;
//   area:    bits 0-5 an admin code of kAreas, bits 6-7 the user library's mode (kUserModes);
//   place:   bits 0-1 the road number of a street-point search, bits 2-4 the point of an around
//            search (kPoints), bits 5-6 its radius (kRadii).
// The keyword ends at the first zero byte, as the binding's copy of the Java array does for the
// engine; the bytes after it are the name the keyword is matched against.
#pragma once
#include <cstdint>

namespace poikeyfuzz {

inline constexpr int kHead = 4;
inline constexpr int kTypeMask = 7, kPredictiveOnly = 7;
inline constexpr uint8_t kInitials = 8, kSmallMemory = 16, kWordsFirst = 32;
inline constexpr int kLanguageShift = 6;

inline constexpr int16_t kClasses[] = {0, 100, 101, 102, 500, 800, 850, 899, 1801, -101};
inline constexpr int32_t kAreas[] = {0,      110000, 110100, 110101, 110105,
                                     110200, 120000, 120100, 310100, -1};
inline constexpr int kUserModes[] = {4, 12, 5, 4};
struct Point {
  int32_t lon, lat;
};
// Places of the sample library, a point between them and one far from every place.
inline constexpr Point kPoints[] = {
    {116310000, 39950000}, {116400000, 39900000}, {116420000, 39905000}, {116600000, 40300000},
    {117200000, 39100000}, {116360000, 39925000}, {100000000, 30000000}, {116410000, 39910000}};
inline constexpr int32_t kRadii[] = {150, 4999, 20000, 60000};

template <class T, int N>
constexpr int Count(const T (&)[N]) {
  return N;
}

}  // namespace poikeyfuzz
