// The 2D drawing interface: state stacks, the affine record, the singleton
// base and the facade that forwards to the GL back end.
#include "ICGraphics2d.h"

#include "CApp.h"
#include "CGraphics2d_Lite_OGLES.h"
#include "np_mem.h"

// ---------------------------------------------------------------- lookup

ICGraphics2d* ICGraphics2d::GetInstance() {
  CApp* app = CApp::Running();
  if (app == nullptr) return nullptr;
  // The pointer cached in the application is the fast path; the table search below runs only until
  // the first success. Without a running application there is nowhere to cache, and nothing is
  // created.
  if (app->m_graphics2d != nullptr) return app->m_graphics2d;
  CSingleton* found = CSingleton::GetFromSingletonTable(kClassId);
  // The table stores the CSingleton part of the object. Casting to CGraphics2dSingleton first lets
  // the compiler adjust the pointer to the interface part, which a direct reinterpretation would
  // miss.
  ICGraphics2d* g = found != nullptr ? static_cast<CGraphics2dSingleton*>(found) : CreateInstance();
  app->m_graphics2d = g;
  return g;
}

// The object made here is only the facade. Its GL back end is created later, by
// InitializeHardware.
ICGraphics2d* ICGraphics2d::CreateInstance() { return new CGraphics2d_Lite_HAL(); }

ICGraphics2d::IDisplayProgram* ICGraphics2d::IDisplayProgram::CreateInstance(
    ICGraphics::Abstraction abstraction) {
  // Display programs exist for the hardware layer only, so callers must be ready for null with
  // other layers.
  if (abstraction != ICGraphics::Hardware) return nullptr;
  return new CGraphics2d_Lite_OGLES::DisplayProgram();
}

// ---------------------------------------------------------------- state stacks

namespace {

// Allocates a zeroed array of capacity entries, or returns null when the capacity is not positive,
// the byte size does not fit np_malloc's int, or the allocation fails.
template <class T>
T* AllocStack(int capacity) {
  // The product is formed in 64 bits so that the limit test sees the true size: 0x20000000 entries
  // of 4 bytes make 0x80000000 bytes, which is refused, where 32-bit arithmetic would have
  // wrapped.
  const int64_t bytes = static_cast<int64_t>(capacity) * static_cast<int64_t>(sizeof(T));
  if (capacity <= 0 || bytes > 0x7FFFFFFF) return nullptr;
  T* p = static_cast<T*>(np_malloc(static_cast<int>(bytes)));
  if (p != nullptr) np_memset(p, 0, static_cast<size_t>(bytes));
  return p;
}

// Copies the top one place up; a full stack is left as it is.
template <class T>
void PushTop(T* items, int32_t capacity, int32_t& depth) {
  // Depth counts the entries, so the top is at depth - 1. With depth 1 and capacity 4, entry 0 is
  // copied to entry 1 and depth becomes 2. Depth 0 means that the stack is not initialised and has
  // nothing to copy.
  if (items == nullptr || depth <= 0 || depth >= capacity) return;
  items[depth] = items[depth - 1];
  ++depth;
}

// The base entry stays.
inline void PopTop(int32_t& depth) {
  // The dropped entry is not erased; the next push overwrites it. A destroyed stack at depth 0
  // stays at 0.
  if (depth > 1) --depth;
}

}  // namespace

// Builds six parallel stacks, all or none. An earlier set is released first, so the call can be
// repeated, but the earlier states are lost.
int CGraphics2dAbstract::AbstractState::Initialize(int capacity) {
  Destroy();
  m_alphaTest = AllocStack<uint8_t>(capacity);
  m_blend = AllocStack<uint8_t>(capacity);
  m_blendArg = AllocStack<int32_t>(capacity);
  m_color = AllocStack<ColorEntry>(capacity);
  m_colorKey = AllocStack<uint8_t>(capacity);
  m_config = AllocStack<uint8_t>(capacity);
  if (m_alphaTest == nullptr || m_blend == nullptr || m_blendArg == nullptr || m_color == nullptr ||
      m_colorKey == nullptr || m_config == nullptr) {
    // Destroy gives back the arrays that did succeed and leaves every pointer null, which is the
    // mark the back end tests before it touches a state.
    Destroy();
    return 0;
  }
  // Capacities and depths are set only once all the arrays exist, so a push cannot write into a
  // half-built set.
  m_alphaTestCapacity = m_blendCapacity = m_blendArgCapacity = m_colorCapacity =
      m_colorKeyCapacity = m_configCapacity = capacity;
  // Depth 1 makes the zeroed entry 0 the base. It gives the setters a top entry to write to before
  // any push.
  m_alphaTestDepth = m_blendDepth = m_blendArgDepth = m_colorDepth = m_colorKeyDepth =
      m_configDepth = 1;
  return 1;
}

void CGraphics2dAbstract::AbstractState::Destroy() {
  np_free(m_alphaTest);
  np_free(m_blend);
  np_free(m_blendArg);
  np_free(m_color);
  np_free(m_colorKey);
  np_free(m_config);
  // Clearing the pointers, capacities and depths makes a second Destroy harmless and turns later
  // pushes and pops into no operations.
  m_alphaTest = m_blend = m_colorKey = m_config = nullptr;
  m_blendArg = nullptr;
  m_color = nullptr;
  m_alphaTestCapacity = m_blendCapacity = m_blendArgCapacity = m_colorCapacity =
      m_colorKeyCapacity = m_configCapacity = 0;
  m_alphaTestDepth = m_blendDepth = m_blendArgDepth = m_colorDepth = m_colorKeyDepth =
      m_configDepth = 0;
}

void CGraphics2dAbstract::AbstractState::Push(State state) {
  switch (state) {
    case AlphaTest:
      PushTop(m_alphaTest, m_alphaTestCapacity, m_alphaTestDepth);
      break;
    case Blend:
      // Flag and argument move together: both or neither.
      if (m_blendDepth < m_blendCapacity && m_blendArgDepth < m_blendArgCapacity) {
        PushTop(m_blend, m_blendCapacity, m_blendDepth);
        PushTop(m_blendArg, m_blendArgCapacity, m_blendArgDepth);
      }
      break;
    case Color:
      PushTop(m_color, m_colorCapacity, m_colorDepth);
      break;
    case ColorKeyTest:
      PushTop(m_colorKey, m_colorKeyCapacity, m_colorKeyDepth);
      break;
    case ConfigStateBasedOnSrcFormat:
      PushTop(m_config, m_configCapacity, m_configDepth);
      break;
  }
}

void CGraphics2dAbstract::AbstractState::Pop(State state) {
  switch (state) {
    case AlphaTest:
      PopTop(m_alphaTestDepth);
      break;
    case Blend:
      // Flag and argument were pushed as a pair and start at the same depth, so popping both keeps
      // them in step.
      PopTop(m_blendDepth);
      PopTop(m_blendArgDepth);
      break;
    case Color:
      PopTop(m_colorDepth);
      break;
    case ColorKeyTest:
      PopTop(m_colorKeyDepth);
      break;
    case ConfigStateBasedOnSrcFormat:
      PopTop(m_configDepth);
      break;
  }
}

// ---------------------------------------------------------------- affine record

namespace {
// Multiplies two 16.16 numbers. The 64-bit product keeps the high bits until the shift: 1.5 x 2 is
// 0x18000 x 0x20000 = 0x300000000, which becomes 0x30000, or 3. The shift rounds down, so a tiny
// negative product gives -1 and not 0.
inline int32_t Fx(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint64_t>((static_cast<int64_t>(a) * b) >> 16));
}
}  // namespace

// Appends a transform on the right, so points meet the new one first. The offset must go through
// the old a, b, c and d, which is why it is added before precat_R replaces them. With a scale of 2
// in a, an ux of 3.0 adds 6.0 to tx.
void CGraphics2dAbstract::Matrix::multiply(int p, int q, int r, int s, int ux, int uy) {
  tx += Fx(a, ux) + Fx(b, uy);
  ty += Fx(c, ux) + Fx(d, uy);
  precat_R(p, q, r, s);
}

// Replaces the 2 x 2 part by its product with the given rows and leaves tx and ty alone. All four
// results are formed before any is stored, since each needs old values. With a = 2, d = 3 and a
// quarter turn (0, -1, 1, 0), the result is a = 0, b = -2, c = 3, d = 0.
void CGraphics2dAbstract::Matrix::precat_R(int r0, int r1, int r2, int r3) {
  const int32_t na = Fx(a, r0) + Fx(b, r2), nb = Fx(a, r1) + Fx(b, r3);
  const int32_t nc = Fx(c, r0) + Fx(d, r2), nd = Fx(c, r1) + Fx(d, r3);
  a = na;
  b = nb;
  c = nc;
  d = nd;
}

// The state's value is the index into the table, so the names must stay in the order of the enum,
// and a new state needs both a name and a wider range test. Values outside 0 to 4 give null.
const char* CGraphics2dAbstract::StateToString(State state) {
  static const char* const kNames[] = {"AlphaTest", "Blend", "Color", "ColorKeyTest",
                                       "ConfigStateBasedOnSrcFormat"};
  return state >= 0 && state <= 4 ? kNames[state] : nullptr;
}

// Indexed by value like StateToString, with the same duty to keep names and enum in one order;
// null outside 0 to 4.
const char* CGraphics2dAbstract::BlendArgToString(BlendArg arg) {
  static const char* const kNames[] = {"ConstAlphaInvConstAlphaAdd", "ConstAlphaOneAdd",
                                       "SrcAlphaInvSrcAlphaAdd", "SrcAlphaOneAdd", "OneOneAdd"};
  return arg >= 0 && arg <= 4 ? kNames[arg] : nullptr;
}

// ---------------------------------------------------------------- singleton and facade

CGraphics2dSingleton::CGraphics2dSingleton() : CSingleton(kClassId) {}

CGraphics2dSingleton::~CGraphics2dSingleton() {
  CApp* app = CApp::Running();
  // Without this, GetInstance would go on returning the destroyed object from the application's
  // cache. An entry for another object is left alone.
  if (app != nullptr && app->m_graphics2d == this) app->m_graphics2d = nullptr;
}

CGraphics2d_Lite_HAL::CGraphics2d_Lite_HAL() {
  m_initialized = m_softwareReady = m_hardwareReady = m_rendering = 0;
  m_one = 1;
}

CGraphics2d_Lite_HAL::~CGraphics2d_Lite_HAL() { DestroyHardware(); }

// Any earlier back end is destroyed first, so at most one is held. If the new one fails to
// initialise, the object stays allocated until DestroyHardware removes it.
int CGraphics2d_Lite_HAL::InitializeHardware() {
  DestroyHardware();
  m_backEnd = new CGraphics2d_Lite_OGLES();
  m_hardwareReady = m_backEnd != nullptr && m_backEnd->Initialize() != 0 ? 1 : 0;
  return m_hardwareReady;
}

// Shuts the back end down before deleting it, and clears the pointer so that later forwarded calls
// do nothing.
void CGraphics2d_Lite_HAL::DestroyHardware() {
  if (m_backEnd == nullptr) return;
  m_backEnd->Destroy();
  delete m_backEnd;
  m_backEnd = nullptr;
}

int CGraphics2d_Lite_HAL::Initialize() {
  if (m_initialized) Destroy();
  InitializeHardware();
  // One ready layer is enough. With none, Destroy also deletes the back end that failed, and the
  // facade is left as before initialisation.
  if (!m_softwareReady && !m_hardwareReady) {
    Destroy();
    return 0;
  }
  // Hardware is preferred whenever it is ready.
  SetActiveAbstractionLayer(m_hardwareReady ? ICGraphics::Hardware : ICGraphics::Software);
  m_initialized = 1;
  return 1;
}

void CGraphics2d_Lite_HAL::Destroy() {
  DestroyHardware();
  m_hardwareReady = 0;
  m_initialized = 0;
}

// Without a back end the call is dropped silently. The macro expands to an if without braces, so
// it must stand as a statement of its own: an else written after it would attach to this if.
#define KQ_FORWARD(call) \
  if (m_backEnd != nullptr) m_backEnd->call

void CGraphics2d_Lite_HAL::RenderBegin() { KQ_FORWARD(RenderBegin()); }
void CGraphics2d_Lite_HAL::RenderEnd() { KQ_FORWARD(RenderEnd()); }
void CGraphics2d_Lite_HAL::DisplayListBegin(IDisplayProgram& p, IDisplayProgram::Mode mode) {
  KQ_FORWARD(DisplayListBegin(p, mode));
}
void CGraphics2d_Lite_HAL::DisplayListEnd() { KQ_FORWARD(DisplayListEnd()); }
void CGraphics2d_Lite_HAL::Run(IDisplayProgram& p) { KQ_FORWARD(Run(p)); }
void CGraphics2d_Lite_HAL::SetOrigin(Origin origin) { KQ_FORWARD(SetOrigin(origin)); }
void CGraphics2d_Lite_HAL::SetShaderMode(ShaderMode mode) { KQ_FORWARD(SetShaderMode(mode)); }
void CGraphics2d_Lite_HAL::SetShader(ICShader* shader) { KQ_FORWARD(SetShader(shader)); }
void CGraphics2d_Lite_HAL::SetColor(int a, int r, int g, int b) {
  KQ_FORWARD(SetColor(a, r, g, b));
}
void CGraphics2d_Lite_HAL::SetColor(const Color_ARGB_fixed& color) { KQ_FORWARD(SetColor(color)); }
void CGraphics2d_Lite_HAL::SetColor(unsigned int argb) { KQ_FORWARD(SetColor(argb)); }
void CGraphics2d_Lite_HAL::Enable(State state) { KQ_FORWARD(Enable(state)); }
void CGraphics2d_Lite_HAL::Disable(State state) { KQ_FORWARD(Disable(state)); }
void CGraphics2d_Lite_HAL::PushState(State state) { KQ_FORWARD(PushState(state)); }
void CGraphics2d_Lite_HAL::PopState(State state) { KQ_FORWARD(PopState(state)); }
void CGraphics2d_Lite_HAL::SetBlendArg(BlendArg arg) { KQ_FORWARD(SetBlendArg(arg)); }
void CGraphics2d_Lite_HAL::LoadIdentity() { KQ_FORWARD(LoadIdentity()); }
void CGraphics2d_Lite_HAL::LoadTransform(const CMatrix2d* m, const CVector2d* v) {
  KQ_FORWARD(LoadTransform(m, v));
}
void CGraphics2d_Lite_HAL::MultiplyTransform(const CMatrix2d* m, const CVector2d* v) {
  KQ_FORWARD(MultiplyTransform(m, v));
}
void CGraphics2d_Lite_HAL::Translate(int dx, int dy) { KQ_FORWARD(Translate(dx, dy)); }
void CGraphics2d_Lite_HAL::Rotate(int degrees) { KQ_FORWARD(Rotate(degrees)); }
void CGraphics2d_Lite_HAL::Scale(int sx, int sy) { KQ_FORWARD(Scale(sx, sy)); }
void CGraphics2d_Lite_HAL::PushTransform() { KQ_FORWARD(PushTransform()); }
void CGraphics2d_Lite_HAL::PopTransform() { KQ_FORWARD(PopTransform()); }
void CGraphics2d_Lite_HAL::GetTransform(const CMatrix2d** m, const CVector2d** v) {
  if (m_backEnd != nullptr) {
    m_backEnd->GetTransform(m, v);
    return;
  }
  // Both outputs are cleared so that a caller never reads a pointer left unset when there is no
  // back end. Either output may be null if it is not wanted.
  if (m != nullptr) *m = nullptr;
  if (v != nullptr) *v = nullptr;
}
void CGraphics2d_Lite_HAL::SetVertexPositionCoords(int size, unsigned int type, int stride,
                                                   const void* data) {
  KQ_FORWARD(SetVertexPositionCoords(size, type, stride, data));
}
void CGraphics2d_Lite_HAL::SetClip(unsigned short x, unsigned short y, unsigned short w,
                                   unsigned short h) {
  KQ_FORWARD(SetClip(x, y, w, h));
}
void CGraphics2d_Lite_HAL::SetClip(const CRectangle& r) { KQ_FORWARD(SetClip(r)); }
const CRectangle& CGraphics2d_Lite_HAL::GetClip() const {
  // The function returns a reference, so the empty rectangle must outlive the call; hence the
  // static.
  static const CRectangle kEmpty;
  return m_backEnd != nullptr ? m_backEnd->GetClip() : kEmpty;
}
void CGraphics2d_Lite_HAL::Draw(ICRenderSurface& surface, Flip flip, const CRectangle* source) {
  KQ_FORWARD(Draw(surface, flip, source));
}
void CGraphics2d_Lite_HAL::Draw(ICRenderText2d& text) { KQ_FORWARD(Draw(text)); }
void CGraphics2d_Lite_HAL::Draw(Primitive primitive, int first, int count) {
  KQ_FORWARD(Draw(primitive, first, count));
}

#undef KQ_FORWARD
