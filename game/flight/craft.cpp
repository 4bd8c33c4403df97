// The glider as the controller sees it for now: it keeps what it is asked.
#include "Craft.h"

#include "np_mem.h"

Craft::Craft(FernixGame* game, m3g::ISwerve* system) : m_game(game), m_system(system) {}
Craft::~Craft() {}
void* Craft::operator new(size_t size) noexcept { return np_malloc(static_cast<int>(size)); }
void Craft::operator delete(void* block) { np_free(block); }

void Craft::saveState() {}
void Craft::update(int) { ++m_updates; }
void Craft::render(m3g::IGraphics3D*) {}
void Craft::render() {}

int Craft::handleEvent(int id, int, int, int, int) {
  m_lastEvent = id;
  ++m_events;
  return 0;
}

void Craft::setLevel(int level, int) { m_level = level; }

void Craft::onPointerPressed(int x, int y) {
  m_lastPointer[0] = 0;
  m_lastPointer[1] = x;
  m_lastPointer[2] = y;
}
void Craft::onPointerDragged(int x, int y) {
  m_lastPointer[0] = 1;
  m_lastPointer[1] = x;
  m_lastPointer[2] = y;
}
void Craft::onPointerReleased(int x, int y) {
  m_lastPointer[0] = 2;
  m_lastPointer[1] = x;
  m_lastPointer[2] = y;
}

void Craft::accelerometer(float x, float y, float z) {
  m_lastSensor[0] = x;
  m_lastSensor[1] = y;
  m_lastSensor[2] = z;
}
void Craft::gyroscope(float x, float y, float z) { accelerometer(x, y, z); }
void Craft::orientation(float x, float y, float z) { accelerometer(x, y, z); }
void Craft::setAccelerometerOrigin(float x, float y, float z) {
  m_origin[0] = x;
  m_origin[1] = y;
  m_origin[2] = z;
}
void Craft::resetGyroscopeOrigin() {}
void Craft::resetOrientationOrigin() {}
void Craft::setAccelerometerRange(float a, float b, float c) {
  m_range[0] = a;
  m_range[1] = b;
  m_range[2] = c;
}
