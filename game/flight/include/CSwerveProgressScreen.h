// The 3D-world loading screen: a resource-loading screen that, once its bank
// is loaded, loads the scenes it was given (one an update) through the M3G
// host and then ends with interrupt 1.
#ifndef VAYLO_CSWERVEPROGRESSSCREEN_H
#define VAYLO_CSWERVEPROGRESSSCREEN_H

#include <stdint.h>

#include "CScreens.h"
#include "CSwerve.h"
#include "m3g/kit.h"

class CSwerveProgressScreen : public CResLoadScreen {
 public:
  static constexpr int kMaxScenes = 8;

  CSwerveProgressScreen() {}
  ~CSwerveProgressScreen() override {}

  // Appends a scene to load; past kMaxScenes the scene is dropped.
  void SetInfo(uint32_t sceneId) {
    if (m_sceneCount < kMaxScenes) m_scenes[m_sceneCount++] = sceneId;
  }

  int HandleUpdate(int ms) override {
    // The bank's loading runs first; its end is the start of the scenes.
    if (m_percent < 100) {
      CResLoadScreen::HandleUpdate(ms);
      return 1;
    }
    CSoftkeyScreen::HandleUpdate(ms);
    if (m_sceneIndex < m_sceneCount) {
      CSwerve* swerve = CSwerve::GetInstance();
      m3g::IObject3D* scene =
          swerve != nullptr ? swerve->LoadM3GResource(m_scenes[m_sceneIndex]) : nullptr;
      if (scene != nullptr) {
        scene->Release();
        ++m_scenesLoaded;
      }
      ++m_sceneIndex;
      return 1;
    }
    SetInterrupt(1);
    return 1;
  }

  uint32_t m_scenes[kMaxScenes] = {};
  int32_t m_sceneCount = 0;
  int32_t m_sceneIndex = 0;
  int32_t m_scenesLoaded = 0;
};

#endif  // VAYLO_CSWERVEPROGRESSSCREEN_H
