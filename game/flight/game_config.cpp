// The flight game's content tables as constant arrays.
#include "GameConfig.h"

#include <stdint.h>

#include <initializer_list>

#include "np_mem.h"

namespace {

// Copies constant records for wings, trips, timed challenges and achievements into output pointers
// supplied by the caller. Single-value outputs go through one helper that skips null pointers, so
// a caller can ask for just the fields it wants. Wings, trips and challenges are looked up by
// index, whereas an achievement id is first searched for in a list, and its position there selects
// a row and computes resource numbers. Wing unlock ids and challenge achievement ids come from
// that same list, which ties the tables together. The tables never change, so the lookups can be
// called in any order.
template <class T>
void Put(T* out, T value) {
  // T is deduced from both arguments, so the pointer and the value must agree exactly: a plain -1
  // fits an int output but does not compile for a float or bool one.
  if (out != nullptr) *out = value;
}

// The tables fill this struct by position, so adding or moving a field means changing every row
// and the default wing in step.
struct Wing {
  int model;
  // Unfilled slots hold 0, and one can come before a filled slot: wing 7 has kSnd1, 0, 0x090002C2.
  // A reader must check all three instead of stopping at the first 0.
  int sounds[3];
  // Wing 0 has -1 for both unlockId and lockedText. The other rows use ids from positions 15 to 26
  // of kAchievementIds, so their unlockId can be passed to getAchievementDetails.
  int unlockId, icon, name, text, lockedText;
  // These six ratings run from 0 to 4 in the table, with 2 as the value of the default wing.
  int speed, lift, carry, turn, stall, dive;
  float attraction;
  // A nonzero ability does not imply a capacity: wing 9 has ability 4 with capacity 0, while wings
  // 4 and 7 have capacity 5. Only wing 4 has a nonzero chargeRate.
  int ability, capacity;
  float chargeRate;
};

constexpr int kSnd1 = 0x09000270, kSnd2 = 0x0900024A;

// The row index is the wing number callers pass in, so reordering rows renumbers the wings.
const Wing kWings[GameConfig::kWingCount] = {
    {0x03000235,
     {kSnd1, kSnd2, 0},
     -1,
     1095,
     0x21FF041C,
     0x21FF0334,
     -1,
     2,
     2,
     2,
     2,
     2,
     2,
     1,
     0,
     0,
     0},
    {0x0300032D,
     {kSnd1, kSnd2, 0},
     0x3CA3BDEC,
     1287,
     0x21FF0120,
     0x21FF038D,
     0x21FF03FD,
     2,
     2,
     2,
     2,
     2,
     2,
     1,
     0,
     0,
     0},
    {0x0300052B,
     {kSnd1, kSnd2, 0},
     0x1585723E,
     289,
     0x21FF039C,
     0x21FF019B,
     0x21FF046E,
     2,
     2,
     2,
     2,
     2,
     2,
     1,
     0,
     0,
     0},
    {0x03000404,
     {kSnd1, 0, 0},
     0x22FB79AE,
     976,
     0x21FF0123,
     0x21FF01A0,
     0x21FF04BA,
     3,
     2,
     0,
     4,
     0,
     4,
     1,
     0,
     0,
     0},
    {0x0300027C,
     {kSnd1, kSnd2, kSnd2},
     0x3A77BD6F,
     652,
     0x21FF0189,
     0x21FF04EF,
     0x21FF0456,
     2,
     4,
     3,
     0,
     0,
     2,
     1,
     2,
     5,
     0.00015f},
    {0x030004FB,
     {kSnd1, kSnd2, 0},
     0x20D6595C,
     854,
     0x21FF0271,
     0x21FF0310,
     0x21FF01AF,
     2,
     3,
     3,
     1,
     1,
     2,
     1,
     0,
     0,
     0},
    {0x0300050A,
     {kSnd1, kSnd2, 0},
     0x15C6D4C8,
     478,
     0x21FF0384,
     0x21FF04D0,
     0x21FF0162,
     2,
     3,
     0,
     4,
     2,
     2,
     1,
     0,
     0,
     0},
    {0x03000454,
     {kSnd1, 0, 0x090002C2},
     0x2FB6AF65,
     728,
     0x21FF03B0,
     0x21FF044C,
     0x21FF01F2,
     4,
     2,
     1,
     2,
     4,
     4,
     1,
     1,
     5,
     0},
    {0x030004FA,
     {kSnd1, kSnd2, 0},
     0x0215C449,
     762,
     0x21FF052C,
     0x21FF01D3,
     0x21FF01C4,
     2,
     2,
     4,
     4,
     3,
     2,
     3,
     0,
     0,
     0},
    {0x030003E4,
     {kSnd1, 0, 0},
     0x15F32960,
     1031,
     0x21FF026B,
     0x21FF0231,
     0x21FF043F,
     3,
     1,
     3,
     3,
     3,
     4,
     1,
     4,
     0,
     0},
    {0x030002B4,
     {kSnd1, kSnd2, 0},
     0x007DCA6A,
     1164,
     0x21FF0363,
     0x21FF03CF,
     0x21FF02C7,
     3,
     2,
     1,
     2,
     2,
     2,
     1,
     0,
     0,
     0},
    {0x0300029C,
     {kSnd1, kSnd2, 0},
     0x23B5E883,
     1245,
     0x21FF039D,
     0x21FF02F9,
     0x21FF028D,
     2,
     2,
     2,
     3,
     1,
     2,
     1,
     0,
     0,
     0},
    {0x0300036D,
     {kSnd1, kSnd2, 0},
     0x13BC9495,
     1311,
     0x21FF0342,
     0x21FF01FC,
     0x21FF0495,
     2,
     4,
     2,
     2,
     0,
     2,
     1,
     0,
     0,
     0},
};
// Stands in for an out-of-range wing number: resources and ids are -1, but sounds, ratings and
// attraction equal those of wing 0, leaving usable numbers.
const Wing kDefaultWing = {-1, {kSnd1, kSnd2, 0}, -1, -1, -1, -1, -1, 2, 2, 2, 2, 2, 2, 1, 0, 0, 0};

struct Trip {
  int title, text, targetMs;
};
// Indexed by level, then trip. Targets are in milliseconds, so 125000 in level 1, trip 1 is 2
// minutes 5 seconds.
const Trip kTrips[6][3] = {
    {{0x21FF04F2, 0x21FF03DA, 65000},
     {0x21FF02DA, 0x21FF04DC, 210000},
     {0x21FF01C0, 0x21FF0403, 65000}},
    {{0x21FF041D, 0x21FF0522, 70000},
     {0x21FF0202, 0x21FF0265, 125000},
     {0x21FF0336, 0x21FF0212, 105000}},
    {{0x21FF01BB, 0x21FF04B7, 150000},
     {0x21FF0279, 0x21FF016B, 80000},
     {0x21FF04E3, 0x21FF029E, 120000}},
    {{0x21FF0417, 0x21FF01DC, 80000},
     {0x21FF03CC, 0x21FF01F4, 70000},
     {0x21FF0360, 0x21FF0213, 95000}},
    {{0x21FF0165, 0x21FF0306, 70000},
     {0x21FF03AF, 0x21FF0285, 120000},
     {0x21FF0516, 0x21FF0350, 100000}},
    {{0x21FF0175, 0x21FF010F, 95000},
     {0x21FF029F, 0x21FF018C, 90000},
     {0x21FF03C0, 0x21FF03F1, 80000}},
};
// Image and locked image per trip number, shared by the levels, which is why kTrips has no image
// columns.
const int kTripImages[3][2] = {{1105, 1223}, {714, 1226}, {1141, 1227}};

struct Challenge {
  int image, lockedImage, counterImage, title, text, cutscene, timeMs, items, achievement;
};
// The row index is the level. The id in row 1, 0x007DCA6A, is also the unlockId of wing 10 and
// sits at position 24 of kAchievementIds, so a change to it has to be made in all three tables.
const Challenge kChallenges[6] = {
    {582, 441, 415, 0x21FF0355, 0x21FF045F, 8, 60000, 25, 0x3EA7F665},
    {563, 945, 803, 0x21FF0443, 0x21FF01B7, 9, 60000, 30, 0x007DCA6A},
    {620, 659, 961, 0x21FF0452, 0x21FF01F5, 10, 60000, 25, 0x107FC093},
    {1243, 318, 941, 0x21FF0149, 0x21FF0230, 11, 60000, 20, 0x218B6F9B},
    {725, 983, 296, 0x21FF0477, 0x21FF01A8, 12, 60000, 20, 0x03911E3A},
    {321, 1069, 1214, 0x21FF01FF, 0x21FF0408, 13, 60000, 20, 0x0708B772},
};

// Order matters here, because getAchievementDetails derives texts, titles, images and rows from
// the position. Inserting an id in the middle shifts the resources of each later one and moves the
// boundaries at 27 and 68.
const uint32_t kAchievementIds[GameConfig::kAchievementCount] = {
    0x1344506A, 0x26CF23A2, 0x15FB8289, 0x1351ABF1, 0x22479631, 0x39DA312A, 0x3AAA560A, 0x2E0482A8,
    0x2AB4912A, 0x218B6F9B, 0x03911E3A, 0x3EA7F665, 0x107FC093, 0x27BD21D6, 0x0708B772, 0x3CA3BDEC,
    0x1585723E, 0x22FB79AE, 0x20D6595C, 0x3A77BD6F, 0x15F32960, 0x15C6D4C8, 0x2FB6AF65, 0x0215C449,
    0x007DCA6A, 0x23B5E883, 0x13BC9495, 0x3EEB4F0D, 0x09C2ACB2, 0x2D8F578F, 0x1B1EA430, 0x09E35A82,
    0x053191E1, 0x14467E44, 0x1CA49559, 0x1E32FA9E, 0x22CCC281, 0x0E1E511C, 0x00F69B47, 0x2757D3BC,
    0x0A5BE38D, 0x2D5FF35E, 0x2E3A5DB4, 0x0A33798D, 0x168927B4, 0x22DED5DB, 0x2F348402, 0x3B8A3229,
    0x38201FB0, 0x30811124, 0x202F152B, 0x30DF3B7A, 0x3E709E37, 0x123F8818, 0x22EFAE67, 0x36C7C4C1,
    0x377E7D23, 0x2565CCC3, 0x2AA3E42C, 0x2E452360, 0x0CEFF226, 0x00FC2B0B, 0x08AB1169, 0x026DB28D,
    0x19E8D955, 0x34432314, 0x00A0BAD5, 0x33584D8F, 0x1D17EECD, 0x3D23B174, 0x25DCB648, 0x10CAB606,
    0x3BB8B5C4, 0x267CFB50, 0x13F6A2B5, 0x0E6A40BA, 0x37222141, 0x3CAE833C, 0x023AE537, 0x1BA7313F,
    0x3A3C08A0, 0x08F0FA69, 0x17A5EC32, 0x15EE9427, 0x0C5A1E63, 0x27CD3ED2, 0x240B63F9, 0x39D262BA,
    0x1F692946, 0x197CBD43, 0x13905140, 0x21062604, 0x1B19BA01, 0x152D4DFE, 0x3D66A547, 0x10BAF792,
    0x031D9F49, 0x20E71273, 0x3839908F, 0x3340B762, 0x2DBE38C0, 0x39576280, 0x3CADA2E7, 0x267C62A4,
    0x1D7E7252, 0x05994BF7, 0x2F952C24, 0x294627D5, 0x3651F8A4, 0x125CDFB7,
};

// Positions 27 to 67 of the list; the further id follows as row 41.
struct AchievementRow {
  int cutscene, animationId, soundSlot, kind;
  bool special, collection;
};
// Kept out of kAchievementIds, so getAchievementIDs does not return it, yet getAchievementDetails
// still recognises it.
constexpr uint32_t kFurtherAchievement = 0x02A6F025;
const AchievementRow kAchievementRows[42] = {
    {-1, -1, 21, 0, false, false},         {-1, -1, 21, 0, false, false},
    {-1, -1, 21, 0, false, false},         {-1, -1, 21, 0, false, false},
    {-1, 0x23E41D59, -1, 5, true, false},  {-1, 0x2C316FA0, -1, 5, true, false},
    {-1, 0x03B90367, -1, 5, true, false},  {-1, 0x0C5C8992, -1, 5, true, false},
    {5, 0x24E3A7EF, 21, 0, true, false},   {-1, -1, 21, 0, false, false},
    {-1, -1, 21, 0, false, false},         {-1, -1, 21, 0, false, false},
    {-1, 0x1D239156, -1, 5, true, false},  {-1, 0x2107BC3F, -1, 5, true, false},
    {-1, 0x24EBE728, -1, 5, true, false},  {7, 0x01A55FE6, 21, 0, false, false},
    {-1, -1, 21, 0, false, false},         {-1, -1, 21, 0, false, false},
    {-1, -1, 21, 0, false, false},         {-1, -1, 21, 0, false, false},
    {-1, -1, 21, 0, false, false},         {-1, -1, 21, 0, false, false},
    {-1, -1, -1, 5, false, true},          {-1, -1, -1, 5, false, true},
    {-1, -1, -1, 5, false, true},          {-1, -1, -1, 5, false, true},
    {-1, -1, -1, 5, false, true},          {-1, -1, -1, 5, false, true},
    {14, 0x25BBBD2C, 21, 0, false, true},  {15, 0x39FF1ABA, 21, 0, false, true},
    {16, 0x227D9E1A, 21, 0, false, true},  {0, -1, -1, 5, false, false},
    {-1, -1, 21, 0, true, false},          {4, -1, -1, 5, false, false},
    {-1, -1, 21, 0, false, false},         {2, 0x26EABAC4, -1, 5, false, false},
    {6, 0x29566875, -1, 5, false, false},  {-1, -1, 21, 0, true, false},
    {-1, 0x25F44BE2, 21, 0, false, false}, {17, -1, 21, 0, false, false},
    {18, -1, -1, 0, false, false},         {-1, -1, -1, 5, true, false},
};

constexpr int kDefaultImage = 1234;
constexpr int kDefaultLockedImage = 794;

// Game-pack resources of the achievements whose rows name none: titles from position 27,
// texts and unlocked images from position 0, the further id taking position 110.
constexpr int kAchievementTitles = 0x21FF0600;
// Text numbers are this base plus the position: position 15 gives 0x21FF070F and the further id,
// at 110, gives 0x21FF076E.
constexpr int kAchievementTexts = 0x21FF0700;
// Used for positions 0 to 67 and 110, giving 1400 to 1467 and 1510; positions 68 to 109 keep
// kDefaultImage.
constexpr int kAchievementImages = 1400;

}  // namespace

void GameConfig::getWingDetails(int wing, int* model, int** sounds, int* unlockId, int* icon,
                                int* name, int* text, int* lockedText, int* speed, int* lift,
                                int* carry, int* turn, int* stall, int* dive, float* attraction,
                                int* ability, int* capacity, float* chargeRate) {
  // The bounds check comes before the array access, so negative or too large numbers read
  // kDefaultWing instead of memory outside the table.
  const Wing& w = wing >= 0 && wing < kWingCount ? kWings[wing] : kDefaultWing;
  Put(model, w.model);
  // Unlike the other outputs, this is a pointer to the caller's own array, which must have room
  // for three ints. Either level of pointer may be null, and then no sounds are copied.
  if (sounds != nullptr && *sounds != nullptr)
    for (int i = 0; i < 3; ++i) (*sounds)[i] = w.sounds[i];
  Put(unlockId, w.unlockId);
  Put(icon, w.icon);
  Put(name, w.name);
  Put(text, w.text);
  Put(lockedText, w.lockedText);
  Put(speed, w.speed);
  Put(lift, w.lift);
  Put(carry, w.carry);
  Put(turn, w.turn);
  Put(stall, w.stall);
  Put(dive, w.dive);
  Put(attraction, w.attraction);
  Put(ability, w.ability);
  Put(capacity, w.capacity);
  Put(chargeRate, w.chargeRate);
}

void GameConfig::getTripDetails(int level, int trip, int* image, int* lockedImage, int* title,
                                int* text, int* targetMs, bool* speedTrip) {
  // These four are preset so that they have defined values on every path, including the early
  // return below.
  Put(title, -1);
  Put(text, -1);
  Put(targetMs, -1);
  Put(speedTrip, false);
  // On this return image and lockedImage have not been written, so the caller's previous values
  // remain in them.
  if (trip < 0 || trip > 2) return;
  // Written before the level is checked: an unknown level with a valid trip still gets the trip's
  // images, with title, text and target left at -1.
  Put(image, kTripImages[trip][0]);
  Put(lockedImage, kTripImages[trip][1]);
  if (level >= 0 && level < 6) {
    Put(title, kTrips[level][trip].title);
    Put(text, kTrips[level][trip].text);
    Put(targetMs, kTrips[level][trip].targetMs);
  } else if (level == 6 && trip == 0) {
    // Level 6 has a single trip, the speed trip. Its images replace the ones just written, and
    // targetMs stays -1 because it has no target time here.
    Put(image, 988);
    Put(lockedImage, 422);
    Put(title, 0x21FF0122);
    Put(text, 0x21FF0180);
    Put(speedTrip, true);
  }
}

void GameConfig::getTimedChallengeDetails(int level, int* image, int* lockedImage,
                                          int* counterImage, int* title, int* text, int* cutscene,
                                          int* timeMs, int* itemCount, int* achievementId) {
  if (level < 0 || level >= 6) {
    Put(image, kDefaultImage);
    Put(lockedImage, kDefaultLockedImage);
    // The images fall back to real image numbers, while the remaining outputs get -1. The list
    // holds the pointers themselves, and Put skips any that are null.
    for (int* out : {counterImage, title, text, cutscene, timeMs, itemCount, achievementId})
      Put(out, -1);
    return;
  }
  const Challenge& c = kChallenges[level];
  Put(image, c.image);
  Put(lockedImage, c.lockedImage);
  Put(counterImage, c.counterImage);
  Put(title, c.title);
  Put(text, c.text);
  Put(cutscene, c.cutscene);
  Put(timeMs, c.timeMs);
  Put(itemCount, c.items);
  Put(achievementId, c.achievement);
}

// Returns a fresh copy that the caller owns and must release in the way that matches np_malloc. If
// allocation fails the result is null and the count is 0, so a loop over the count does nothing.
int* GameConfig::getAchievementIDs(int* count) {
  int* ids = static_cast<int*>(np_malloc(static_cast<int>(sizeof(int)) * kAchievementCount));
  if (ids != nullptr)
    for (int i = 0; i < kAchievementCount; ++i) ids[i] = static_cast<int>(kAchievementIds[i]);
  Put(count, ids != nullptr ? kAchievementCount : 0);
  return ids;
}

void GameConfig::getAchievementDetails(int id, int* image, int* lockedImage, int* title, int* text,
                                       int* cutscene, int* animationId, int* soundSlot, int* kind,
                                       bool* special, bool* collection) {
  // Defaults go in first, so an unknown id, including the -1 of wing 0, returns with a complete
  // set of values. The branches below overwrite only what differs; lockedImage is never
  // overwritten.
  Put(image, kDefaultImage);
  Put(lockedImage, kDefaultLockedImage);
  Put(title, -1);
  Put(text, -1);
  Put(cutscene, -1);
  Put(animationId, -1);
  Put(soundSlot, -1);
  Put(kind, 4);
  Put(special, false);
  Put(collection, false);
  int position = -1;
  for (int i = 0; i < kAchievementCount; ++i)
    if (kAchievementIds[i] == static_cast<uint32_t>(id)) position = i;
  // The further id takes the position just past the list, 110, so the formulas below work for it,
  // but each range test has to treat it separately.
  if (static_cast<uint32_t>(id) == kFurtherAchievement) position = kAchievementCount;
  if (position < 0) return;
  Put(text, kAchievementTexts + position);
  if (position < 68 || position == kAchievementCount) Put(image, kAchievementImages + position);
  // Titles are numbered from position 27: that one gets 0x21FF0600, and the further id gets
  // 0x21FF0600 + 83, or 0x21FF0653.
  if (position > 26) Put(title, kAchievementTitles + position - 27);
  // The first 27 positions share one title and differ only in text and image.
  if (position <= 26) {
    Put(title, 0x21FF0329);
    Put(soundSlot, 21);
    Put(kind, 5);
  } else if (position >= 68 && position < kAchievementCount) {
    // Positions 68 to 109 have no row, so kind stays 4 and cutscene and animationId stay -1.
    Put(soundSlot, 20);
    Put(special, position == 97 || position == 100 || position == 108);
  } else {
    // Rows start at position 27, so position 31 reads row 4. The further id would give 83, outside
    // the 42 rows, and is sent to row 41 instead.
    const AchievementRow& row =
        kAchievementRows[position == kAchievementCount ? 41 : position - 27];
    Put(cutscene, row.cutscene);
    Put(animationId, row.animationId);
    Put(soundSlot, row.soundSlot);
    Put(kind, row.kind);
    Put(special, row.special);
    Put(collection, row.collection);
  }
}
