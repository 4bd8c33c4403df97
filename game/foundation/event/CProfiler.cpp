// Profiles and the profiler.
#include "CProfiler.h"

#include "CApp.h"
#include "CHandleFactory.h"
#include "CStdUtil_Android.h"

namespace {

const CAppExecutor* ProfilerExecutor() {
  CApp* app = CApp::Running();
  return app != nullptr ? app->m_executor : nullptr;
}

// A missing executor counts as not render-only, so updates carry on without one.
bool ProfilerRenderOnly(const CAppExecutor* executor) {
  return executor != nullptr && executor->m_mode == CAppExecutor::kModeRenderOnly;
}

}  // namespace

CProfile::CProfile(char const* name, unsigned int threshold, unsigned int second,
                   int highlightDuration)
    : CExecutableRegistry(kClassId),
      m_name(name),
      m_threshold(threshold),
      m_second(second),
      m_highlightDuration(highlightDuration) {
  m_runsLeft = InfinitelyRunning;
}

// The highlight is counted down before OnUpdate, so one that starts in this pass keeps its full
// duration. With 30 left and 50 elapsed it stops at 0. Nested profiles run last, in render-only
// mode too.
void CProfile::OnExecute() {
  const CAppExecutor* executor = ProfilerExecutor();
  const int32_t elapsed = executor != nullptr ? executor->m_frameInterval : 0;
  const int64_t remaining = static_cast<int64_t>(m_highlightRemaining) - elapsed;
  m_highlightRemaining = remaining > 0 ? static_cast<int32_t>(remaining) : 0;
  if (!ProfilerRenderOnly(executor)) OnUpdate();
  CExecutableRegistry::OnExecute();
}

// Closes the frame: the collected value is published and then zeroed for the next one. The
// fraction takes 100 as the whole and 65536 as one, so 50 becomes 32768.
void CProfile::OnUpdate() {
  m_lastFraction = static_cast<int64_t>(m_frameValue) * 65536 / 100;
  m_lastValue = m_frameValue;
  // The comparison is unsigned, so a threshold of 0 is met by every value, and a negative value
  // counts as a very large one.
  if (static_cast<uint32_t>(m_frameValue) >= m_threshold)
    m_highlightRemaining = m_highlightDuration;
  m_frameValue = 0;
}

// May be called again: counters and history start afresh, while a listener from an earlier call is
// kept together with its callback.
int CProfiler::Init(unsigned int hashCount, Callback callback, unsigned int const* eventIds,
                    unsigned int nodesPerBlock, unsigned char growth, unsigned int recentDepth) {
  m_runsLeft = InfinitelyRunning;
  if (callback != nullptr && m_pListener == nullptr) {
    m_pListener = new CEventListener();
    if (m_pListener != nullptr) {
      m_pListener->m_pOwner = this;
      m_pListener->m_handle = CHandleFactory::CreateHandle();
      m_pListener->m_callback = callback;
      if (eventIds != nullptr) m_pListener->Register(eventIds, kDefaultPriority);
    }
  }
  m_pCurrent = nullptr;
  m_startTime = CStdUtil_Android::GetUpTimeMS();
  m_frameRate = 0;
  m_window = 0x10000;
  m_accumulated = 0;
  m_frames = 0;
  m_renderWhenRenderOnly = 0;
  m_runWhenRenderOnly = 0;
  np_free(m_pRecent);
  m_pRecent = nullptr;
  m_recentDepth = 0;
  // A depth of 0 or above 65536, or a failed allocation, leaves m_recentDepth at 0, and
  // FindOrCreateProfile then records no history.
  if (recentDepth > 0 && recentDepth <= 0x10000) {
    m_pRecent = static_cast<Recent*>(np_calloc(static_cast<int>(recentDepth), sizeof(Recent)));
    if (m_pRecent != nullptr) m_recentDepth = static_cast<int32_t>(recentDepth);
  }
  return m_profiles.Init(hashCount, nodesPerBlock, growth);
}

void CProfiler::Destroy() {
  np_free(m_pRecent);
  m_pRecent = nullptr;
  m_recentDepth = 0;
  // Top-level elements leave this registry while they still exist; child
  // elements sit in profiles, which are deleted without touching them.
  RemoveAll();
  // The table has an entry for each profile at whatever depth, so one walk deletes them all
  // without descending through parents. The nodes belong to the table and stay valid until
  // m_profiles.Destroy.
  for (unsigned int bucket = 0; bucket < m_profiles.GetTableSize(); ++bucket) {
    for (CHashNode* node = m_profiles.GetTableEntry(static_cast<int>(bucket)); node != nullptr;
         node = node->m_pNext) {
      CSystemElement* element = static_cast<CSystemElement*>(node->m_pValue);
      if (element == nullptr) continue;
      delete static_cast<CExecutable*>(element->m_pData);
      delete element;
    }
  }
  m_profiles.Destroy();
  m_pCurrent = nullptr;
  if (m_pListener != nullptr) {
    m_pListener->UnregisterAll();
    delete m_pListener;
    m_pListener = nullptr;
  }
}

// An id seen before returns its profile unchanged; the name, thresholds and factory passed in are
// then ignored, and its parent stays the one it was created under. A new profile goes under
// m_pCurrent, or under the profiler itself when there is none.
CProfile* CProfiler::FindOrCreateProfile(unsigned int id, char const* name, unsigned int threshold,
                                         unsigned int second, Factory factory) {
  CProfile* profile = nullptr;
  void* found = nullptr;
  if (m_profiles.Find(id, &found) && found != nullptr) {
    profile = static_cast<CProfile*>(
        static_cast<CExecutable*>(static_cast<CSystemElement*>(found)->m_pData));
  } else {
    profile = factory != nullptr ? factory(name, threshold, second)
                                 : new CProfile(name, threshold, second, 1000);
    if (profile == nullptr) return nullptr;
    profile->m_pProfiler = this;
    profile->m_pParent = m_pCurrent;
    CRegistry& owner = m_pCurrent != nullptr ? static_cast<CRegistry&>(*m_pCurrent) : *this;
    CSystemElement* element =
        owner.CreateSystemElement(id, static_cast<CExecutable*>(profile), 0, kDefaultPriority);
    if (element == nullptr) {
      delete profile;
      return nullptr;
    }
    // Inserted in the table before it is linked to its owner, so a failure here can delete the
    // element without unlinking it.
    if (m_profiles.Insert(id, element) == nullptr) {
      delete element;
      delete profile;
      return nullptr;
    }
    profile->m_depth = m_pCurrent != nullptr ? m_pCurrent->m_depth + 1 : 0;
    owner.Add(*element);
  }
  if (m_pRecent != nullptr && m_recentDepth > 0) {
    // Newest first: with depth 3, A B C becomes D A B when D is looked up. Repeated lookups of one
    // profile take a slot each.
    for (int32_t i = m_recentDepth - 1; i > 0; --i) m_pRecent[i] = m_pRecent[i - 1];
    m_pRecent[0] = {id, profile};
  }
  return profile;
}

void CProfiler::OnExecute() {
  const CAppExecutor* executor = ProfilerExecutor();
  if (ProfilerRenderOnly(executor)) {
    if (m_renderWhenRenderOnly) {
      OnRender();
      if (m_runWhenRenderOnly) CExecutableRegistry::OnExecute();
    }
    return;
  }
  m_accumulated =
      static_cast<int32_t>(static_cast<uint32_t>(m_accumulated) +
                           static_cast<uint32_t>(executor != nullptr ? executor->m_frameTime : 0));
  // The second test keeps the division below from a zero divisor if m_window is 0.
  if (m_accumulated >= m_window && m_accumulated > 0) {
    // The rate has 16 fraction bits: 60 frames over an accumulated 65536 give 3932160, which is 60
    // * 65536.
    m_frameRate =
        static_cast<int32_t>(static_cast<int64_t>(m_frames) * 4294967296LL / m_accumulated);
    m_frames = 0;
    m_accumulated = 0;
  }
  CExecutableRegistry::OnExecute();
}
