// The node tree: a node gets the frame's update, render and events from its
// parent and reports that it is done by raising an interrupt (1 accepted,
// 2 back). A state-machine node owns a stack of child nodes made on demand
// per state id; transitions asked for with ChangeState happen at the start
// of the next update.
#ifndef VAYLO_CNODE_H
#define VAYLO_CNODE_H

#include <stdint.h>

#include "CClass.h"
#include "ICGraphics2d.h"

class CNode : public CClass {
 public:
  static constexpr uint32_t kClassId = 0x02642625;
  typedef ICGraphics2d::IDisplayProgram::Mode Mode;

  CNode() : CClass(kClassId) {}
  explicit CNode(uint32_t classId) : CClass(classId) {}
  ~CNode() override;

  // A display program of the 2D device's active layer, initialised with the
  // block {a, a, 0, b, c != 0, c, d, e}; 0 when none can be made.
  virtual int InitGraphicsOptimizations(Mode mode, uint16_t a, uint32_t b, uint16_t c, uint16_t d,
                                        uint16_t e);
  virtual void DestroyGraphicsOptimizations();
  virtual int Start() { return 0; }
  virtual void Stop() {}
  virtual void Activate() {}
  virtual void Deactivate() {}
  virtual int HandleEvent(uint32_t, uint32_t, uint32_t) { return 0; }
  virtual int HandleUpdate(int) { return 0; }
  virtual int HandleRender() { return 0; }
  // The first interrupt wins until cleared.
  virtual void SetInterrupt(int value) {
    if (m_interrupt == 0) m_interrupt = value;
  }
  virtual int GetInterrupt() { return m_interrupt; }
  virtual void ClearInterrupt() { m_interrupt = 0; }
  virtual void RenderBegin();
  virtual void RenderEnd();
  virtual void SyncExternalSystemsWithRenderBegin() {}

  int32_t m_interrupt = 0;
  ICGraphics2d::IDisplayProgram* m_displayProgram = nullptr;  // owned
  Mode m_displayProgramMode = ICGraphics2d::IDisplayProgram::Direct;

 private:
  CNode(const CNode&) = delete;
  CNode& operator=(const CNode&) = delete;
};

enum eStateTransitionType : int32_t {
  kTransitionNone = 0,
  kTransitionPush = 1,
  kTransitionReplace = 2,
  kTransitionClear = 3,
  kTransitionPop = 4,
  kTransitionGoTo = 5,
};

class CStateMachineNode : public CNode {
 public:
  static constexpr uint32_t kClassId = 0x42621BD4;
  static constexpr int kMaxStates = 10;

  CStateMachineNode() : CNode(kClassId) {}
  explicit CStateMachineNode(uint32_t classId) : CNode(classId) {}
  ~CStateMachineNode() override;

  int Start() override;
  void Stop() override { ClearStates(); }
  void Activate() override;
  void Deactivate() override;
  int HandleEvent(uint32_t id, uint32_t p1, uint32_t p2) override;
  int HandleUpdate(int ms) override;
  int HandleRender() override;

  // Makes the node for a state id (result 0 on success, node may be null).
  virtual int OnCreateState(CNode** out, int id) = 0;
  // Reacts to the interrupt of the active state's node.
  virtual void OnStateInterrupt(int id, CNode* node) = 0;

  void ChangeState(int id, eStateTransitionType type) {
    m_pendingId = id;
    m_pendingType = type;
  }
  CNode* FindState(int id) const;
  int GetStateCount() const { return m_count; }
  CNode* GetActiveNode() const { return m_activeNode; }
  int GetActiveState() const { return m_activeId; }

  int AddNewState(int id);
  int PushState(int id, CNode* node);
  void PopState();
  int GoToState(int id);
  void ClearStates();
  void SetActiveState();

  struct Entry {
    int32_t id;
    CNode* node;
  };
  Entry m_stack[kMaxStates] = {};
  int32_t m_count = 0;
  int32_t m_pendingId = 0;
  eStateTransitionType m_pendingType = kTransitionNone;
  CNode* m_activeNode = nullptr;
  int32_t m_activeId = 0;
};

// Broadcast events every stacked node receives.
bool IsBroadcastEvent(uint32_t id);

#endif  // VAYLO_CNODE_H
