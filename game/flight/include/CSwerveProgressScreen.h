// The intro's loading screen: plays up to two M3G scenes one after the other
// (a skippable opening, then a loading scene whose animation 1 shows the
// progress), loads a resource bank in slices once a minimum time has passed,
// and raises interrupt 1 when loading has finished (2 on the softkey action).
#ifndef VAYLO_CSWERVEPROGRESSSCREEN_H
#define VAYLO_CSWERVEPROGRESSSCREEN_H

#include <stddef.h>
#include <stdint.h>

#include "CRectangle.h"
#include "CScreens.h"

class Animator;
class CResBank;
namespace m3g {
class IWorld;
}  // namespace m3g

class CSwerveProgressScreen : public CSoftkeyScreen {
 public:
  static constexpr int kMaxScenes = 2;
  static constexpr uint32_t kLoadingScene = 0x030003D8;
  static constexpr uint32_t kOpeningSound = 0x09000388;
  static constexpr uint32_t kSoftkeyAction = 0x21204844;
  static constexpr int kSoundAtMs = 1000;

  CSwerveProgressScreen();
  ~CSwerveProgressScreen() override;
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);

  // Appends a scene; calls beyond the second are ignored.
  void SetInfo(int sceneResourceId);
  void SetResInfo(CResBank* bank, int bankId, int minimumMs);

  int Start() override;
  void Stop() override;
  int HandleEvent(uint32_t id, uint32_t p1, uint32_t p2) override;
  int HandleUpdate(int ms) override;
  int HandleRender() override;

  int progress() const { return m_progress; }
  int currentScene() const { return m_current; }
  int sceneCount() const { return m_sceneCount; }
  int elapsed() const { return m_elapsed; }
  int minimumTime() const { return m_minimumMs; }
  bool loadingStarted() const { return m_loadingStarted != 0; }
  bool loadingDone() const { return m_loadingDone != 0; }
  m3g::IWorld* world(int i) const { return i >= 0 && i < kMaxScenes ? m_worlds[i] : nullptr; }
  Animator* animator(int i) const { return i >= 0 && i < kMaxScenes ? m_animators[i] : nullptr; }

 protected:
  // Events this screen does not take go to the softkey screen.
  virtual int PassEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    return CSoftkeyScreen::HandleEvent(id, p1, p2);
  }

 private:
  void SwitchToLoading();
  void UpdateLoading(int ms);
  void PlayOpeningSound();
  void DrawLocaleBadge();

  uint32_t m_sceneIds[kMaxScenes] = {};
  int32_t m_progress = 0;
  m3g::IWorld* m_worlds[kMaxScenes] = {};
  CRectangle m_viewports[kMaxScenes];
  int32_t m_minimumMs = 0;
  int32_t m_elapsed = 0;
  CResBank* m_bank = nullptr;  // not owned
  Animator* m_animators[kMaxScenes] = {};
  int32_t m_sceneCount = 0;
  int32_t m_current = 0;
  uint8_t m_loadingStarted = 0;
  uint8_t m_loadingDone = 0;
  uint8_t m_firstUpdate = 1;
  uint8_t m_finishReported = 0;
};

#endif  // VAYLO_CSWERVEPROGRESSSCREEN_H
