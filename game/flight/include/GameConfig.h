// The flight game's fixed content tables: wings, trips, timed challenges and
// achievements. Each lookup writes only the outputs whose pointers are not
// null, first the defaults, then the entry's values.
#ifndef VAYLO_GAMECONFIG_H
#define VAYLO_GAMECONFIG_H

class GameConfig {
 public:
  static constexpr int kWingCount = 13;
  static constexpr int kAchievementCount = 110;

  // sounds: a pointer to the caller's three ints.
  static void getWingDetails(int wing, int* model, int** sounds, int* unlockId, int* icon,
                             int* name, int* text, int* lockedText, int* speed, int* lift,
                             int* carry, int* turn, int* stall, int* dive, float* attraction,
                             int* ability, int* capacity, float* chargeRate);
  static void getTripDetails(int level, int trip, int* image, int* lockedImage, int* title,
                             int* text, int* targetMs, bool* speedTrip);
  static void getTimedChallengeDetails(int level, int* image, int* lockedImage, int* counterImage,
                                       int* title, int* text, int* cutscene, int* timeMs,
                                       int* itemCount, int* achievementId);
  // A new array of the listed ids (freed with np_free by the caller).
  static int* getAchievementIDs(int* count);
  static void getAchievementDetails(int id, int* image, int* lockedImage, int* title, int* text,
                                    int* cutscene, int* animationId, int* soundSlot, int* kind,
                                    bool* special, bool* collection);
};

#endif  // VAYLO_GAMECONFIG_H
