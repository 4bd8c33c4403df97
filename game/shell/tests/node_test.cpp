// The state machine of the node tree: transitions carried out at the next
// update, the bounded stack, paint events after every change, interrupts,
// and nodes whose start fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CNode.h"

namespace node_test {

// Drives a state machine with scripted nodes and checks the stack, the order of calls and the
// lifetimes that result. The machine under test asks its subclass for a node by id, and the nodes
// write their calls to a shared log and count paints, updates and deletions. Most cases request a
// transition and run one update, then compare the ids on the stack, bottom first, with the
// expected list. The log and the deletion count are globals, so the fixture resets them before it
// starts each machine.
constexpr uint32_t kPaint = 0x24314258;

// What happened to the nodes, in order: "<id>:<call>".
std::vector<std::string> g_log;
int g_deleted = 0;

class LoggingNode : public CNode {
 public:
  LoggingNode(int id, int startResult) : m_id(id), m_startResult(startResult) {}
  ~LoggingNode() override {
    ++g_deleted;
    Log("delete");
  }
  int Start() override {
    Log("start");
    return m_startResult;
  }
  void Stop() override { Log("stop"); }
  void Activate() override { Log("activate"); }
  void Deactivate() override { Log("deactivate"); }
  // Answers 0 for the paint event too, so counting it does not claim it.
  int HandleEvent(uint32_t id, uint32_t, uint32_t) override {
    if (id == kPaint) ++paints;
    return 0;
  }
  // Raises the interrupt again in each update while raise is set; 0 means none.
  int HandleUpdate(int) override {
    ++updates;
    if (raise != 0) SetInterrupt(raise);
    return 0;
  }
  // The answer tells the machine whether this layer drew; a 1 makes it repaint the layers above.
  int HandleRender() override {
    Log("render");
    return draws;
  }

  int paints = 0, updates = 0, raise = 0, draws = 0;

 private:
  void Log(const char* what) { g_log.push_back(std::to_string(m_id) + ":" + what); }
  int m_id;
  int m_startResult;
};

class TestMachine : public CStateMachineNode {
 public:
  // Id 99 yields no node although the call still answers 0, and id 66 yields one whose Start
  // fails. Ids index created, so they must stay within 0 to 99.
  int OnCreateState(CNode** out, int id) override {
    ++created[id];
    *out = id == 99 ? nullptr : new LoggingNode(id, id == 66 ? 1 : 0);
    return 0;
  }
  // Packs both numbers into one: state 1 with interrupt 2 is stored as 12. This stays readable
  // while interrupts are below 10.
  void OnStateInterrupt(int id, CNode* node) override {
    interrupts.push_back(id * 10 + node->GetInterrupt());
  }
  // The cast holds because OnCreateState makes nothing but LoggingNodes; index 0 is the bottom of
  // the stack and must be below the state count.
  LoggingNode* Node(int index) { return static_cast<LoggingNode*>(m_stack[index].node); }
  std::vector<int> Ids() const {
    std::vector<int> ids;
    for (int i = 0; i < m_count; ++i) ids.push_back(m_stack[i].id);
    return ids;
  }

  int created[100] = {};
  std::vector<int> interrupts;
};

class StateMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    g_deleted = 0;
    machine.Start();
  }
  // ChangeState merely records the request; the update carries it out. For a pop the id plays no
  // part, and the tests pass 0.
  void Step(int id, eStateTransitionType type) {
    machine.ChangeState(id, type);
    machine.HandleUpdate(16);
  }
  TestMachine machine;
};

TEST_F(StateMachine, OnlyTheLastRequestOfAFrameHappens) {
  machine.ChangeState(1, kTransitionPush);
  machine.ChangeState(2, kTransitionPush);
  machine.HandleUpdate(16);
  EXPECT_EQ(machine.Ids(), std::vector<int>{2});
  // The second request overwrote the first before the update, so node 1 was not even created.
  EXPECT_EQ(machine.created[1], 0);
  machine.HandleUpdate(16);  // nothing pending any more
  EXPECT_EQ(machine.Ids(), std::vector<int>{2});
}

TEST_F(StateMachine, TransitionsByType) {
  Step(1, kTransitionReplace);  // on an empty stack: a push
  EXPECT_EQ(machine.Ids(), std::vector<int>{1});
  Step(2, kTransitionPush);
  Step(3, kTransitionPush);
  Step(4, kTransitionReplace);
  EXPECT_EQ(machine.Ids(), (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(machine.GetActiveState(), 4);
  Step(2, kTransitionGoTo);  // pops down to it, made once only
  EXPECT_EQ(machine.Ids(), (std::vector<int>{1, 2}));
  EXPECT_EQ(machine.created[2], 1);
  Step(7, kTransitionGoTo);  // missing: everything goes, then it is made
  EXPECT_EQ(machine.Ids(), std::vector<int>{7});
  Step(8, kTransitionPush);
  Step(5, kTransitionClear);
  EXPECT_EQ(machine.Ids(), std::vector<int>{5});
  Step(0, kTransitionPop);
  EXPECT_TRUE(machine.Ids().empty());
  EXPECT_EQ(machine.GetActiveNode(), nullptr);
  Step(99, kTransitionPush);  // no node for the id: the stack stays
  EXPECT_TRUE(machine.Ids().empty());
  // Replace deletes 3, the first go-to deletes 4, the second 2 and 1, clear deletes 8 and 7, and
  // pop deletes 5: seven in all. Id 99 adds nothing, as no node was made.
  EXPECT_EQ(g_deleted, 7);
}

TEST_F(StateMachine, EleventhPushIsRefusedAndDeleted) {
  for (int id = 1; id <= 10; ++id) Step(id, kTransitionPush);
  ASSERT_EQ(machine.GetStateCount(), 10);
  EXPECT_EQ(g_deleted, 0);
  machine.ChangeState(11, kTransitionPush);
  machine.HandleUpdate(16);
  EXPECT_EQ(machine.GetStateCount(), 10);
  EXPECT_EQ(machine.GetActiveState(), 10);
  EXPECT_EQ(g_deleted, 1);
  // Called directly, the refusal shows as the answer 1; the refused node is still deleted, so the
  // caller has nothing to free.
  EXPECT_EQ(machine.AddNewState(12), 1);
  EXPECT_EQ(g_deleted, 2);
}

TEST_F(StateMachine, EveryStackedNodeGetsOnePaintAfterAChange) {
  Step(1, kTransitionPush);
  Step(2, kTransitionPush);
  Step(3, kTransitionPush);
  // The pushes above already sent paints, so the counts restart here to isolate the next change.
  for (int i = 0; i < 3; ++i) machine.Node(i)->paints = 0;
  Step(4, kTransitionPush);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(machine.Node(i)->paints, 1) << i;
  for (int i = 0; i < 4; ++i) machine.Node(i)->paints = 0;
  Step(0, kTransitionPop);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(machine.Node(i)->paints, 1) << i;
}

TEST_F(StateMachine, NodeWhoseStartFailsLeavesTheStack) {
  Step(1, kTransitionPush);
  g_log.clear();
  Step(66, kTransitionPush);  // its Start answers 1
  EXPECT_EQ(machine.Ids(), std::vector<int>{1});
  EXPECT_EQ(machine.GetActiveState(), 1);
  EXPECT_EQ(g_deleted, 1);
  // A failing Start does not cut the sequence short: the node is still activated, then
  // deactivated, stopped and deleted, and node 1 becomes active again, all within one update.
  EXPECT_EQ(g_log,
            (std::vector<std::string>{"66:start", "1:deactivate", "66:activate", "66:deactivate",
                                      "66:stop", "66:delete", "1:activate"}));
}

TEST_F(StateMachine, InterruptReportedEveryUpdateUntilTheStateChanges) {
  Step(1, kTransitionPush);
  machine.Node(0)->raise = 2;
  machine.HandleUpdate(16);
  machine.HandleUpdate(16);
  EXPECT_EQ(machine.interrupts, (std::vector<int>{12, 12}));
  machine.Node(0)->raise = 1;  // the first interrupt wins until cleared
  machine.HandleUpdate(16);
  // Interrupt 2 is still set on the node, so raising 1 has no effect and the report stays 12.
  EXPECT_EQ(machine.interrupts.back(), 12);
  Step(2, kTransitionPush);
  Step(0, kTransitionPop);  // reactivated: cleared, then raised anew
  EXPECT_EQ(machine.interrupts.back(), 11);
}

TEST_F(StateMachine, RenderDrawsBottomFirstAndRepaintsAboveDrawnLayers) {
  Step(1, kTransitionPush);
  Step(2, kTransitionPush);
  Step(3, kTransitionPush);
  // The middle layer alone claims to have drawn, so just the node above it, index 2, is due a
  // repaint.
  machine.Node(1)->draws = 1;
  for (int i = 0; i < 3; ++i) machine.Node(i)->paints = 0;
  g_log.clear();
  EXPECT_EQ(machine.HandleRender(), 1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"1:render", "2:render", "3:render"}));
  EXPECT_EQ(
      (std::vector<int>{machine.Node(0)->paints, machine.Node(1)->paints, machine.Node(2)->paints}),
      (std::vector<int>{0, 0, 1}));
  // The broadcast reaches the bottom node as well, taking its count from 0 to 1.
  EXPECT_EQ(machine.HandleEvent(kPaint, 0, 0), 1);  // broadcast
  EXPECT_EQ(machine.Node(0)->paints, 1);
  TestMachine empty;
  empty.Start();
  EXPECT_EQ(empty.HandleRender(), 0);
}

}  // namespace node_test
