// Nodes, state machines, the root node and the least scenes.
#include "CNode.h"

#include "CApplet.h"
#include "CGameRecords.h"
#include "CRootNode.h"
#include "CSwerve.h"
#include "ICCore.h"
#include "ICGraphics.h"

namespace {

// The same value is a case of IsBroadcastEvent, so a paint event sent to a nested state machine
// goes on to its whole stack.
constexpr uint32_t kPaint = 0x24314258;

ICGraphics2d* Graphics2d() { return ICGraphics2d::GetInstance(); }

}  // namespace

bool IsBroadcastEvent(uint32_t id) {
  switch (id) {
    case 0x24314258:
    case 0x32B482C3:
    case 0x5152A73B:
    case 0x518E1A3B:
    case 0x54246DE3:
    case 0x6740942F:
    case 0x75424363:
    case 0x8408F369:
      return true;
    default:
      return false;
  }
}

// ---- CNode ----

CNode::~CNode() { CNode::DestroyGraphicsOptimizations(); }

// Drops an earlier display program first, so a node can be set up again. With c at 0,
// explicitSizes is 0 and d and e are ignored. Returns 0 when there is no 2D graphics instance or
// no program could be created.
int CNode::InitGraphicsOptimizations(Mode mode, uint16_t a, uint32_t b, uint16_t c, uint16_t d,
                                     uint16_t e) {
  ICGraphics2d* g = Graphics2d();
  if (g == nullptr) return 0;
  DestroyGraphicsOptimizations();
  m_displayProgram = ICGraphics2d::IDisplayProgram::CreateInstance(g->GetActiveAbstractionLayer());
  if (m_displayProgram == nullptr) return 0;
  ICGraphics2d::IDisplayProgram::CreationInfo info = {};
  info.firstPoolWords = a;
  info.nextPoolWords = a;
  info.growthPolicy = 0;
  info.arenaBytes = static_cast<int32_t>(b);
  info.explicitSizes = c != 0 ? 1 : 0;
  if (c != 0) {
    info.vertexCount = c;
    info.vertexSize = d;
    info.indexCount = e;
  }
  m_displayProgramMode = mode;
  return m_displayProgram->Initialize(info);
}

void CNode::DestroyGraphicsOptimizations() {
  delete m_displayProgram;
  m_displayProgram = nullptr;
}

void CNode::RenderBegin() {
  if (ICGraphics* graphics = ICGraphics::GetInstance()) graphics->RenderBegin(nullptr);
  if (ICGraphics2d* g = Graphics2d()) {
    g->RenderBegin();
    g->Enable(ICGraphics2d::ConfigStateBasedOnSrcFormat);
    if (g->GetActiveAbstractionLayer() == ICGraphics::Software)
      g->Enable(ICGraphics2d::ColorKeyTest);
  }
  SyncExternalSystemsWithRenderBegin();
}

// Closes in the reverse order of RenderBegin: the 2D pass was opened last and ends first.
void CNode::RenderEnd() {
  if (ICGraphics2d* g = Graphics2d()) g->RenderEnd();
  if (ICGraphics* graphics = ICGraphics::GetInstance()) graphics->RenderEnd();
}

// ---- CStateMachineNode ----

CStateMachineNode::~CStateMachineNode() { ClearStates(); }

// Searches from the bottom, so with duplicate ids the oldest entry wins.
CNode* CStateMachineNode::FindState(int id) const {
  for (int i = 0; i < m_count; ++i)
    if (m_stack[i].id == id) return m_stack[i].node;
  return nullptr;
}

// Forgets the stack without deleting nodes, so it expects an empty one. It also wipes a pending
// transition, which is why derived Start methods call it before ChangeState.
int CStateMachineNode::Start() {
  m_count = 0;
  m_pendingId = 0;
  m_pendingType = kTransitionNone;
  m_activeNode = nullptr;
  m_activeId = 0;
  return 0;
}

void CStateMachineNode::Activate() {
  if (m_activeNode != nullptr)
    m_activeNode->Activate();
  else
    SetActiveState();
}

void CStateMachineNode::Deactivate() {
  if (m_activeNode != nullptr) m_activeNode->Deactivate();
}

// Broadcast ids go to covered nodes too and count as handled whatever the nodes return; other ids
// reach the active node alone.
int CStateMachineNode::HandleEvent(uint32_t id, uint32_t p1, uint32_t p2) {
  if (IsBroadcastEvent(id)) {
    for (int i = 0; i < m_count; ++i) m_stack[i].node->HandleEvent(id, p1, p2);
    return 1;
  }
  return m_activeNode != nullptr ? m_activeNode->HandleEvent(id, p1, p2) : 0;
}

int CStateMachineNode::HandleUpdate(int ms) {
  const int id = m_pendingId;
  const eStateTransitionType type = m_pendingType;
  // Cleared before the transition runs, so that a request made while a node is being created,
  // started or updated survives until the next call.
  m_pendingId = 0;
  m_pendingType = kTransitionNone;
  switch (type) {
    case kTransitionPush:
      AddNewState(id);
      break;
    case kTransitionReplace:
      PopState();
      AddNewState(id);
      break;
    case kTransitionClear:
      ClearStates();
      AddNewState(id);
      break;
    case kTransitionPop:
      PopState();
      break;
    case kTransitionGoTo:
      GoToState(id);
      break;
    default:
      break;
  }
  if (m_activeNode != nullptr) {
    m_activeNode->HandleUpdate(ms);
    // Tested again because the node's own update may have changed the active node.
    if (m_activeNode != nullptr && m_activeNode->GetInterrupt() != 0)
      OnStateInterrupt(m_activeId, m_activeNode);
  }
  return 0;
}

// Draws from bottom to top. Once a lower node has drawn, those above it are told to repaint first:
// with A, B and C stacked and A idle, a drawing B makes C repaint.
int CStateMachineNode::HandleRender() {
  uint8_t drawn = 0;
  for (int i = 0; i < m_count; ++i) {
    if (i > 0 && drawn != 0) m_stack[i].node->HandleEvent(kPaint, 0, 0);
    drawn |= static_cast<uint8_t>(m_stack[i].node->HandleRender());
  }
  return drawn;
}

// An error from OnCreateState deletes the node and leaves the stack alone. Success with a null
// node is legal and just reactivates the current top. A full stack deletes the new node and
// returns 1.
int CStateMachineNode::AddNewState(int id) {
  CNode* node = nullptr;
  const int result = OnCreateState(&node, id);
  if (result != 0) {
    delete node;
    return result;
  }
  if (node == nullptr) {
    SetActiveState();
    return 0;
  }
  if (m_count >= kMaxStates) {
    delete node;
    SetActiveState();
    return 1;
  }
  const int started = PushState(id, node);
  // A node whose start failed does not stay on the stack: popped and deleted.
  if (started != 0 && m_count > 0 && m_stack[m_count - 1].node == node) PopState();
  return started;
}

int CStateMachineNode::PushState(int id, CNode* node) {
  if (node == nullptr || m_count >= kMaxStates) {
    SetActiveState();
    return 1;
  }
  m_stack[m_count].id = id;
  m_stack[m_count].node = node;
  ++m_count;
  const int result = node->Start();
  // Runs even when Start failed, so AddNewState's PopState finds the new node active and can
  // deactivate, stop and delete it.
  SetActiveState();
  return result;
}

void CStateMachineNode::PopState() {
  if (m_activeNode != nullptr) {
    m_activeNode->Deactivate();
    m_activeNode->Stop();
  }
  if (m_count > 0) {
    --m_count;
    delete m_stack[m_count].node;
    m_stack[m_count] = Entry{};
  }
  // Cleared first, or SetActiveState would call Deactivate on the node just deleted.
  m_activeNode = nullptr;
  m_activeId = 0;
  SetActiveState();
}

// With 8, 9, 10 stacked, id 8 deletes 10, then 9, and returns 0. If the id is not found, the stack
// ends up empty and the state is created anew.
int CStateMachineNode::GoToState(int id) {
  while (m_count > 0 && m_stack[m_count - 1].id != id) PopState();
  if (m_count > 0) return 0;
  return AddNewState(id);
}

// Nodes are deactivated in a first pass, while they all still exist. Covered nodes were already
// deactivated, so they must tolerate a second call. Nothing is activated here; AddNewState does
// that afterwards.
void CStateMachineNode::ClearStates() {
  m_activeNode = nullptr;
  m_activeId = 0;
  for (int i = 0; i < m_count; ++i) m_stack[i].node->Deactivate();
  for (int i = 0; i < m_count; ++i) {
    m_stack[i].node->Stop();
    delete m_stack[i].node;
    m_stack[i] = Entry{};
  }
  m_count = 0;
}

void CStateMachineNode::SetActiveState() {
  if (m_activeNode != nullptr) m_activeNode->Deactivate();
  if (m_count == 0) {
    m_activeNode = nullptr;
    m_activeId = 0;
  } else {
    m_activeId = m_stack[m_count - 1].id;
    m_activeNode = m_stack[m_count - 1].node;
    // A covered state still holds the interrupt that got it covered. Without this, game state 8
    // would report its 2 again after the pause menu closes and reopen the menu.
    m_activeNode->ClearInterrupt();
    m_activeNode->Activate();
  }
  for (int i = 0; i < m_count; ++i) m_stack[i].node->HandleEvent(kPaint, 0, 0);
}

// ---- CRootNode ----

int CRootNode::Start() {
  const int result = CStateMachineNode::Start();
  // The scenes reach the bank through this pointer, so it is set before the intro state is
  // created. It points into this node and is valid only while the node lives.
  if (CGameData* data = CGameData::GetInstance()) data->m_pResBank = &m_resBank;
  ChangeState(kStateIntro, kTransitionPush);
  if (CApplet::m_pCore != nullptr) CApplet::m_pCore->SetDeviceOrientation(ICCore::kOrientation4);
  return result;
}

void CRootNode::Stop() {
  CStateMachineNode::Stop();
  m_resBank.Release();
}

int CRootNode::OnCreateState(CNode** out, int id) {
  *out = nullptr;
  switch (id) {
    case kStateIntro:
      *out = new CIntroScene();
      break;
    case kStateGame:
      *out = new CGameScene();
      break;
    case kStateExit:
      // Exit has no node: the null *out with result 0 is the case AddNewState accepts.
      if (CApplet::m_pCore != nullptr) CApplet::m_pCore->ExitApp(ICCore::kExitNormal);
      break;
    default:
      break;
  }
  return 0;
}

// Interrupt 1 from the intro starts a new game and other values lead to the exit state. The game
// scene ends the application whatever its value is.
void CRootNode::OnStateInterrupt(int id, CNode* node) {
  if (id == kStateIntro) {
    if (node->GetInterrupt() == 1) {
      if (CGameData* data = CGameData::GetInstance()) data->m_bLoadSavedGame = 0;
      ChangeState(kStateGame, kTransitionReplace);
    } else {
      ChangeState(kStateExit, kTransitionReplace);
    }
  } else if (id == kStateGame) {
    if (CApplet::m_pCore != nullptr) CApplet::m_pCore->ExitApp(ICCore::kExitNormal);
  }
}
