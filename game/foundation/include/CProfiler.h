// A development aid: named timing profiles kept in a tree, and the frame
// rate. The profiler is an executable registry of top-level profiles; each
// profile is an executable registry of its children, so running the profiler
// runs the whole tree. The game creates none; the display is empty.
#ifndef VAYLO_CPROFILER_H
#define VAYLO_CPROFILER_H

#include <stdint.h>

#include "CEventListener.h"
#include "CHash.h"
#include "CRegistry.h"

class CEvent;
class CProfiler;

class CProfile : public CExecutableRegistry {
 public:
  static constexpr uint32_t kClassId = 0x67490FA9;

  // name is kept, not copied.
  CProfile(char const* name, unsigned int threshold, unsigned int second,
           int highlightDuration = 1000);
  ~CProfile() override {}

  // Counts the highlight down, updates (except in render-only passes),
  // then runs the children.
  void OnExecute() override;
  // Takes the frame's value as the last one and clears it.
  virtual void OnUpdate();

  CProfiler* m_pProfiler = nullptr;
  CProfile* m_pParent = nullptr;
  int32_t m_depth = 0;
  char const* m_name;
  uint32_t m_threshold;  // a frame value at or above it starts a highlight
  uint32_t m_second;
  int32_t m_frameValue = 0;
  int32_t m_lastValue = 0;
  int64_t m_lastFraction = 0;  // last value / 100, 16.16
  int32_t m_highlightDuration;
  int32_t m_highlightRemaining = 0;
};

class CProfiler : public CExecutableRegistry {
 public:
  typedef CProfile* (*Factory)(char const* name, unsigned int threshold, unsigned int second);
  typedef unsigned char (*Callback)(CEvent& event, void* listener);
  struct Recent {
    uint32_t id;
    CProfile* profile;
  };

  CProfiler() : CExecutableRegistry(kClassId) {}
  ~CProfiler() override { CProfiler::Destroy(); }

  // Listener for eventIds (ended by 0) when a callback is given, frame-rate
  // window of one second, recent list of recentDepth; the result of the
  // profile table's Init.
  virtual int Init(unsigned int hashCount, Callback callback, unsigned int const* eventIds,
                   unsigned int nodesPerBlock, unsigned char growth, unsigned int recentDepth);
  virtual void Destroy();
  virtual void OnRender() {}
  void OnExecute() override;

  // The profile under id, made (by factory, or as a plain CProfile) below
  // the current profile when absent; null when it cannot be made. The
  // profile becomes the first of the recent list.
  CProfile* FindOrCreateProfile(unsigned int id, char const* name, unsigned int threshold,
                                unsigned int second, Factory factory);

  void DisplayResults(unsigned char) {}
  void DisplayIntrusiveResults(unsigned char) {}
  int GetDisplayMode() const { return 0; }

  CHash m_profiles;                       // profile id -> its registry element
  CEventListener* m_pListener = nullptr;  // owned
  CProfile* m_pCurrent = nullptr;         // where new profiles go; null: the top
  Recent* m_pRecent = nullptr;            // owned, most recent first
  int32_t m_recentDepth = 0;
  uint32_t m_startTime = 0;    // up-time at Init, ms
  int32_t m_frameRate = 0;     // frames per second, 16.16
  int32_t m_window = 0x10000;  // 16.16 seconds
  int32_t m_accumulated = 0;   // 16.16 seconds of the current window
  int32_t m_frames = 0;        // frames of the current window
  uint8_t m_renderWhenRenderOnly = 0;
  uint8_t m_runWhenRenderOnly = 0;
};

#endif  // VAYLO_CPROFILER_H
