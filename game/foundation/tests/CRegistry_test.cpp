/*
 * Checks that CRegistry keeps its elements in priority order and finds them by handle or class id,
 * then covers a registry that runs executables, a scene with a nested registry, and the factory
 * that hands out handles. Two list walkers turn a registry into a vector of handles, so one
 * comparison checks order and links together. Elements made through the fixture belong to it;
 * tests with elements on the stack unlink them with RemoveAll before they go. The log pointer,
 * release counter and resource hooks are globals, so a test must set them before the calls that
 * use them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CHandleFactory.h"
#include "CRegistry.h"
#include "CRegistryAccelerateHandleQuery.h"
#include "event_test_app.h"

namespace {
// Follows m_pPrev from the highest priority down. This direction ends where IsEnd says so, not at
// a null pointer.
std::vector<uint32_t> HandlesFromHigh(const CRegistry& r) {
  std::vector<uint32_t> out;
  for (CSystemElement* e = r.GetHighEnd(); !r.IsEnd(e); e = e->m_pPrev) out.push_back(e->m_handle);
  return out;
}
// Follows m_pNext upward until null, with the empty registry answered before GetLowEnd is read.
// The result should be the exact reverse of HandlesFromHigh; a difference means the two link
// directions disagree.
std::vector<uint32_t> HandlesFromLow(const CRegistry& r) {
  std::vector<uint32_t> out;
  if (r.IsEmpty()) return out;
  for (CSystemElement* e = r.GetLowEnd(); e != nullptr; e = e->m_pNext) out.push_back(e->m_handle);
  return out;
}

}  // namespace

// Plain and accelerated registries must answer alike. (Outside the anonymous namespace: the
// test classes derived from it are not in it.)
class RegistryKinds : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) {
      auto* acc = new CRegistryAccelerateHandleQuery();
      // A failed ASSERT in SetUp keeps the test body from running, so no test goes on with an
      // accelerator that did not start.
      ASSERT_EQ(acc->Init(150, 50, 1), 1);
      reg.AttachAccelerator(acc);
    }
  }
  void TearDown() override {
    for (CSystemElement* e : owned) delete e;
  }
  // The fixture keeps each element in creation order, so owned[i] is the i-th one made. Adding to
  // the registry is left to the caller.
  CSystemElement& Make(uint32_t handle, uint32_t classId, int priority) {
    owned.push_back(reg.CreateSystemElement(handle, nullptr, classId, priority));
    return *owned.back();
  }
  CRegistry reg;
  std::vector<CSystemElement*> owned;
};

TEST_P(RegistryKinds, PriorityOrderAndQueries) {
  // The address 0x1 is a marker that is never dereferenced: it tells an output left alone from one
  // set to null.
  CSystemElement* out = reinterpret_cast<CSystemElement*>(0x1);
  EXPECT_EQ(reg.Query(0, 0, &out), 0);
  EXPECT_EQ(out, reinterpret_cast<CSystemElement*>(0x1));  // both zero: untouched
  EXPECT_EQ(reg.Query(0, 0xA, &out), 0);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(reg.QueryClassId(0x77, &out), 0);
  EXPECT_EQ(reg.QueryClassIdAndHandle(0x77, 0xA, &out), 0);

  CSystemElement& a = Make(0xA, 0x77, 5);
  CSystemElement& b = Make(0xB, 0x88, 9);
  CSystemElement& c = Make(0xC, 0x77, 5);
  reg.Add(a);
  reg.Add(b);
  reg.Add(c);
  // B leads with priority 9; A and C share 5, so the one added first stays nearer the high end.
  EXPECT_EQ(HandlesFromHigh(reg), (std::vector<uint32_t>{0xB, 0xA, 0xC}));
  EXPECT_EQ(HandlesFromLow(reg), (std::vector<uint32_t>{0xC, 0xA, 0xB}));

  // A zero class id or handle means "don't care". When both are given, both must match: handle 0xC
  // with class id 0x88 finds nothing, because C has 0x77.
  const struct {
    const char* name;
    uint32_t classId, handle;
    CSystemElement* want;
  } cases[] = {
      {"class id shared by A and C", 0x77, 0, &a},
      {"class id of B", 0x88, 0, &b},
      {"handle of C", 0, 0xC, &c},
      {"both, matching", 0x77, 0xC, &c},
      {"both, class id differs", 0x88, 0xC, nullptr},
      {"unknown handle", 0, 0xD, nullptr},
      {"unknown class id", 0x99, 0, nullptr},
  };
  for (const auto& k : cases) {
    out = reinterpret_cast<CSystemElement*>(0x1);
    EXPECT_EQ(reg.Query(k.classId, k.handle, &out), k.want != nullptr ? 1 : 0) << k.name;
    EXPECT_EQ(out, k.want) << k.name;
  }

  EXPECT_EQ(reg.Remove(a), 1);
  EXPECT_EQ(reg.Remove(a), 0);  // already out
  EXPECT_EQ(reg.Query(0, 0xA, &out), 0);
  // With A gone, the same class id query must move on to C.
  EXPECT_EQ(reg.Query(0x77, 0, &out), 1);
  EXPECT_EQ(out, &c);
  EXPECT_EQ(HandlesFromLow(reg), (std::vector<uint32_t>{0xC, 0xB}));
  reg.Remove(b);
  reg.Remove(c);
  EXPECT_TRUE(reg.IsEmpty());
  EXPECT_EQ(HandlesFromHigh(reg), std::vector<uint32_t>{});
}

TEST_P(RegistryKinds, EqualPrioritiesKeepInsertionOrderAndRemoveAll) {
  for (uint32_t h : {1u, 2u, 3u}) reg.Add(Make(h, 0, 0x3FFFFFFF));
  reg.Add(Make(4, 0, 0x73333308));
  reg.Add(Make(5, 0, 7));
  EXPECT_EQ(HandlesFromHigh(reg), (std::vector<uint32_t>{4, 1, 2, 3, 5}));

  reg.RemoveAll();
  CSystemElement* out = nullptr;
  EXPECT_EQ(reg.Query(0, 2, &out), 0);
  reg.Add(Make(9, 0, 1));
  EXPECT_EQ(HandlesFromHigh(reg), (std::vector<uint32_t>{9}));
  // RemoveAll unlinks elements without deleting them, so owned[0] can still be passed in, and
  // removing it must not disturb the new list.
  EXPECT_EQ(reg.Remove(*owned[0]), 0);  // forgotten: linked nowhere now
  EXPECT_EQ(HandlesFromHigh(reg), (std::vector<uint32_t>{9}));
}

TEST_P(RegistryKinds, ManyElements) {
  // Far more elements than the 150 and 50 given to the accelerator's Init. Class ids cycle through
  // 0 to 2 and priorities through 0 to 6, so there are many ties.
  for (uint32_t i = 0; i < 600; ++i) reg.Add(Make(0x40000000u + i, i % 3, static_cast<int>(i % 7)));
  CSystemElement* out = nullptr;
  for (uint32_t i = 0; i < 600; i += 37) {
    ASSERT_EQ(reg.Query(0, 0x40000000u + i, &out), 1);
    EXPECT_EQ(out, owned[i]);
    ASSERT_EQ(reg.Query(i % 3, 0x40000000u + i, &out), 1);
    // Gives 10, 11 or 12, class ids that no element has. The added 10 also keeps the value from
    // being 0, which would match on the handle alone.
    EXPECT_EQ(reg.Query((i + 1) % 3 + 10, 0x40000000u + i, &out), 0);
  }
  int last = 0x7FFFFFFF;
  for (CSystemElement* e = reg.GetHighEnd(); !reg.IsEnd(e); e = e->m_pPrev) {
    ASSERT_LE(e->m_priority, last);
    last = e->m_priority;
  }
  // Takes out the even indexes, so 10 must be gone and 11 still there.
  for (uint32_t i = 0; i < 600; i += 2) ASSERT_EQ(reg.Remove(*owned[i]), 1);
  EXPECT_EQ(reg.Query(0, 0x40000000u + 10, &out), 0);
  EXPECT_EQ(reg.Query(0, 0x40000000u + 11, &out), 1);
}

INSTANTIATE_TEST_SUITE_P(Registry, RegistryKinds, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Accelerated" : "Plain");
                         });

// Elements added before the accelerator is attached must be entered in its table by the attach
// itself, and RemoveAll must empty that table along with the list.
TEST(CRegistryAccelerateHandleQuery, SyncEntersExistingElements) {
  CRegistry reg;
  CRegistryElement a(1, 0x10, 5), b(2, 0x20, 5);
  reg.Add(a);
  reg.Add(b);
  auto* acc = new CRegistryAccelerateHandleQuery();
  ASSERT_EQ(acc->Init(10, 4, 1), 1);
  reg.AttachAccelerator(acc);
  void* found = nullptr;
  EXPECT_EQ(acc->GetTable()->Find(2, &found), 1);
  EXPECT_EQ(found, &b);
  reg.RemoveAll();
  EXPECT_EQ(acc->GetTable()->Find(1, nullptr), 0);
}

namespace {
std::vector<std::string>* g_log = nullptr;

class LoggingExecutable : public CExecutable {
 public:
  // A count of -1 runs without limit, while 1 allows a single run.
  LoggingExecutable(const char* name, int runs, bool deleteWhenFinished)
      : CExecutable(0x5151), m_name(name) {
    m_runsLeft = runs;
    m_deleteWhenFinished = deleteWhenFinished ? 1 : 0;
  }
  void OnExecute() override {
    g_log->push_back(m_name);
    // Runs after the name is logged, so whatever the callback adds to the registry shows up later
    // in the log than its own entry.
    if (m_onRun) m_onRun();
  }
  std::string m_name;
  std::function<void()> m_onRun;
};
}  // namespace

TEST(CExecutableRegistry, PassOrderOneShotsAndAdditionsDuringAPass) {
  ScopedEventTestApp scope;  // Run reads the application's executor (none here)
  std::vector<std::string> log;
  g_log = &log;
  CExecutableRegistry reg;
  reg.OnExecute();  // empty: nothing
  LoggingExecutable x("X", -1, false), y("Y", -1, false), z("Z", -1, false), kept("kept", 1, false);
  // This executable is to be deleted once finished, so it comes from the heap. Those on the stack
  // pass false and must never be deleted by the pass.
  auto* once = new LoggingExecutable("once", 1, true);
  CRegistryElement ex(1, &x, 0, 0x3FFFFFFF), ey(2, &y, 0, 0x3FFFFFFF), ez(3, &z, 0, 0x3FFFFFFF);
  CRegistryElement ek(4, static_cast<CExecutable*>(&kept), 0, 0x3FFFFFFF);
  auto* eo = new CRegistryElement(5, static_cast<CExecutable*>(once), 0, 0x73333308);
  for (CSystemElement* e : {static_cast<CSystemElement*>(&ex), static_cast<CSystemElement*>(&ey),
                            static_cast<CSystemElement*>(&ez), static_cast<CSystemElement*>(&ek),
                            static_cast<CSystemElement*>(eo)})
    reg.Add(*e);

  // Y adds one element of equal priority (met this pass) and one above (next pass).
  LoggingExecutable same("same", 1, false), above("above", 1, false);
  CRegistryElement eSame(6, static_cast<CExecutable*>(&same), 0, 0x3FFFFFFF);
  CRegistryElement eAbove(7, static_cast<CExecutable*>(&above), 0, 0x40000000);
  // Y runs in both passes; the null m_pPrev test marks eSame as not linked yet, so the additions
  // happen only once.
  y.m_onRun = [&] {
    if (eSame.m_pPrev == nullptr) {
      reg.Add(eSame);
      reg.Add(eAbove);
    }
  };

  // The pass goes from high to low while the list changes. Once Y is reached, 0x40000000 lies
  // above the current place and is missed, whereas "same" joins the end of the 0x3FFFFFFF group
  // and is still met.
  reg.OnExecute();
  EXPECT_EQ(log, (std::vector<std::string>{"once", "X", "Y", "Z", "kept", "same"}));
  CSystemElement* out = nullptr;
  EXPECT_EQ(reg.QueryHandle(5, &out), 0);  // finished and deleted: element gone
  EXPECT_EQ(reg.QueryHandle(4, &out), 1);  // finished, not deleted: stays

  log.clear();
  reg.OnExecute();
  // "kept" and "same" have used up their single run: they stay linked but no longer execute.
  EXPECT_EQ(log, (std::vector<std::string>{"above", "X", "Y", "Z"}));
  reg.RemoveAll();
  g_log = nullptr;
}

namespace {
int g_resourceReleases = 0;
void* ResourceData(unsigned int handle, int create) {
  static LoggingExecutable fromResource("resource", -1, false);
  // The cast comes before the conversion to void*, so the pointer handed out is that of the
  // CExecutable base. Without the create flag even the known handle gives null.
  return (handle == 0x800000AA && create) ? static_cast<CExecutable*>(&fromResource) : nullptr;
}
int ReleaseResource(unsigned int) { return ++g_resourceReleases, 1; }
const SystemElementResourceHooks kHooks = {ResourceData, ReleaseResource};
}  // namespace

TEST(CExecutableRegistry, ResourceBackedElements) {
  std::vector<std::string> log;
  g_log = &log;
  CExecutableRegistry reg;
  CRegistryElement known(0x800000AA, nullptr, 0, 5), missing(0x800000BB, nullptr, 0, 4);
  reg.Add(known);
  reg.Add(missing);
  // Without hooks a null-data element has nothing to run and is passed over. With them, 0x800000AA
  // resolves and runs, while 0x800000BB still gets null and is skipped.
  SetSystemElementResourceHooks(nullptr);
  reg.OnExecute();
  EXPECT_TRUE(log.empty());
  SetSystemElementResourceHooks(&kHooks);
  reg.OnExecute();
  EXPECT_EQ(log, (std::vector<std::string>{"resource"}));
  EXPECT_EQ(known.FetchDataFromResourceManager(), 0);  // lookup without creation finds nothing here
  SetSystemElementResourceHooks(nullptr);
  reg.RemoveAll();
  g_log = nullptr;
}

namespace {
// Counts its own destruction through the caller's integer, which must outlive the object.
struct Counted : CClass {
  explicit Counted(int* n) : m_n(n) {}
  ~Counted() override { ++*m_n; }
  int* m_n;
};
}  // namespace

TEST(CSceneElement, InitializeAndDestroy) {
  CSceneElement scene;
  scene.Destroy();  // never initialised: nothing
  EXPECT_TRUE(scene.IsEmpty());
  ASSERT_EQ(scene.Initialize(), 1);
  EXPECT_EQ(HandlesFromHigh(scene), (std::vector<uint32_t>{0xA0E4D381, 0xFEDB6515}));
  CSystemElement* holder = nullptr;
  ASSERT_EQ(scene.QueryHandle(0xFEDB6515, &holder), 1);
  // The class id tells which type the data pointer has, and the cast below relies on it.
  EXPECT_EQ(holder->m_dataClassId, CRegistry::kClassId);
  CRegistry* sub = static_cast<CRegistry*>(holder->m_pData);

  int destroyed = 0;
  g_resourceReleases = 0;
  // Hooks must be in place before Destroy, as the release of the resource-backed element is
  // counted through them. The two Counted objects are deleted instead, so the totals are 2 and 1.
  SetSystemElementResourceHooks(&kHooks);
  sub->Add(*sub->CreateSystemElement(1, new Counted(&destroyed), 0, 5));
  sub->Add(*sub->CreateSystemElement(2, new Counted(&destroyed), 0, 5));
  sub->Add(*sub->CreateSystemElement(0x800000CC, 5));  // resource-backed
  scene.Destroy();
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(g_resourceReleases, 1);
  EXPECT_TRUE(scene.IsEmpty());
  EXPECT_EQ(scene.m_initialised, 0);
  ASSERT_EQ(scene.Initialize(), 1);  // again; the destructor cleans up
  SetSystemElementResourceHooks(nullptr);
}

TEST(CHandleFactory, HandlesAndSingleton) {
  EXPECT_EQ(CHandleFactory::CreateHandle(), 0u);  // no application
  {
    ScopedEventTestApp scope;
    CHandleFactory* f = CHandleFactory::GetInstance();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(scope.app->m_handleFactory, f);
    EXPECT_EQ(CSingleton::GetFromSingletonTable(CHandleFactory::kClassId), f);
    EXPECT_EQ(CHandleFactory::CreateHandle(), 0x40000001u);
    EXPECT_EQ(CHandleFactory::CreateHandle(), 0x40000002u);
    // A handle is 0x40000000 plus the counter, which is raised first: 0x3FFFFFFE becomes
    // 0x3FFFFFFF and gives 0x7FFFFFFF. The next step wraps to 0, so handles never reach
    // 0x80000000.
    f->m_counter = 0x3FFFFFFE;
    EXPECT_EQ(f->NewHandle(), 0x7FFFFFFFu);
    EXPECT_EQ(f->NewHandle(), 0x40000000u);  // after 0x3FFFFFFF handles
    EXPECT_EQ(f->NewHandle(), 0x40000001u);
    // Deleting the factory must clear both the application's pointer and the singleton table
    // entry; the next CreateHandle then builds another, counting from 1 again.
    delete f;
    EXPECT_EQ(scope.app->m_handleFactory, nullptr);
    EXPECT_EQ(CSingleton::GetFromSingletonTable(CHandleFactory::kClassId), nullptr);
    EXPECT_EQ(CHandleFactory::CreateHandle(), 0x40000001u);  // a new factory
  }
}
