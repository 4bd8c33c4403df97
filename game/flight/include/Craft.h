// The player's glider and its world, as far as the controller drives it. This
// form loads and draws nothing, always allows pausing and saves nothing; it
// records what the controller asks of it.
#ifndef VAYLO_CRAFT_H
#define VAYLO_CRAFT_H

#include <stddef.h>
#include <stdint.h>

class FernixGame;
namespace m3g {
class ISwerve;
class IGraphics3D;
}  // namespace m3g

class Craft {
 public:
  // Glider state in which pausing and the pause menu are held back.
  static constexpr int kStateHeld = 13;

  Craft(FernixGame* game, m3g::ISwerve* system);
  virtual ~Craft();
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);

  // Stores the craft's progress in the game's settings store and writes the
  // settings file when anything changed.
  virtual void saveState();

  void update(int ms);
  void render(m3g::IGraphics3D* g);
  void render();
  int handleEvent(int id, int p1, int p2, int p3, int p4);
  void setLevel(int level, int entry);
  bool mayPause() const { return true; }
  int getState() const { return m_state; }
  void onPointerPressed(int x, int y);
  void onPointerDragged(int x, int y);
  void onPointerReleased(int x, int y);
  void accelerometer(float x, float y, float z);
  void gyroscope(float x, float y, float z);
  void orientation(float x, float y, float z);
  void setAccelerometerOrigin(float x, float y, float z);
  void resetGyroscopeOrigin();
  void resetOrientationOrigin();
  void setAccelerometerRange(float a, float b, float c);

  FernixGame* m_game;
  m3g::ISwerve* m_system;
  int32_t m_state = 0;
  // What the controller asked last (for the tests of the controller).
  int32_t m_lastEvent = -1;
  int32_t m_events = 0;
  int32_t m_level = -1;
  int32_t m_updates = 0;
  int32_t m_lastPointer[3] = {-1, -1, -1};  // kind (0 press, 1 drag, 2 release), x, y
  float m_lastSensor[3] = {};
  float m_origin[3] = {};
  float m_range[3] = {};
};

#endif  // VAYLO_CRAFT_H
