// Draw-program machinery: vertex buffers and their declarations, the
// recording core (command pools, vertex arena, component tree), the
// per-level priority stacks that sort recorded drawing by state, and the 2D
// program with its interpreter of recorded state commands.
//
// 64-bit: a component keeps its next pointer, and a geometry component its
// vertex-buffer pointer (payload words 0-1, tag in word 2), at pointer size;
// the header is 16 bytes and every component length a multiple of 8, so
// components and their pointers stay aligned in the stream. Component
// lengths and the level tables grow accordingly (24 to 40 bytes; slots of
// 48 bytes).
#ifndef VAYLO_CDISPLAYPROGRAM_H
#define VAYLO_CDISPLAYPROGRAM_H

#include <stddef.h>
#include <stdint.h>

#include "CClass.h"
#include "ICGraphics2d.h"

class CVertexAttribute {
 public:
  struct Decl {
    uint32_t usage;   // 0 position, 1 texture coordinate
    uint32_t offset;  // bytes within a vertex
    uint32_t type;    // element class id; 0 ends an array
    int8_t count;     // components
    uint8_t stride;   // bytes per vertex
    uint8_t flag;     // 1
    uint8_t reserved;
  };
};
static_assert(sizeof(CVertexAttribute::Decl) == 16, "declaration record");

class CVertexBuffer : public CClass {
 public:
  static constexpr uint32_t kClassId = 0x2CC50270;
  CVertexBuffer() : CClass(kClassId) {}
  explicit CVertexBuffer(uint32_t classId) : CClass(classId) {}
  ~CVertexBuffer() override { ReleaseVertex(); }
  // Owned vertex storage of vertexBytes and declCount + 1 declarations (the
  // last ends the array); the caller fills declarations and stride. 0 when
  // an allocation fails.
  virtual int Initialize(int vertexBytes, int declCount);
  virtual void Destroy();
  int VertexCount() const {
    return m_stride > 0 ? static_cast<int>((m_end - m_start) / m_stride) : 0;
  }

  uint8_t* m_start = nullptr;
  uint8_t* m_end = nullptr;  // write position
  int32_t m_capacity = 0;
  int32_t m_stride = 0;
  uint8_t m_ownsStorage = 0;
  CVertexAttribute::Decl* m_decls = nullptr;
  int32_t m_declCount = 0;
  uint8_t m_ownsDecls = 0;

 protected:
  void ReleaseVertex();
};

class CIndexVertexBuffer : public CVertexBuffer {
 public:
  static constexpr uint32_t kClassId = 0xAE7E140F;
  CIndexVertexBuffer() : CVertexBuffer(kClassId) {}
  ~CIndexVertexBuffer() override { ReleaseIndex(); }
  using CVertexBuffer::Initialize;
  int Initialize(int indexBytes, int vertexBytes, int declCount);
  void Destroy() override;
  int IndexCount() const {
    return m_indexSize > 0 ? static_cast<int>((m_indexEnd - m_indexBegin) / m_indexSize) : 0;
  }
  // 1, 2 or 4 bytes by index type; 0xFF for any other type.
  static int IndexSizeOf(uint32_t type);

  uint8_t* m_indexBegin = nullptr;
  uint8_t* m_indexEnd = nullptr;
  int32_t m_indexCapacity = 0;
  int32_t m_indexSize = 0;
  uint8_t m_ownsIndexStorage = 0;
  uint32_t m_indexType = 0;

 private:
  void ReleaseIndex();
};

class CGraphicsAbstract::DisplayProgram {
 public:
  // Eight-byte aligned: the header is 16 bytes on 32-bit targets too, so payloads, lengths and
  // slots keep one layout everywhere.
  struct alignas(8) Component {
    Component* next;  // next sibling at the same level
    uint8_t kind;     // 0 empty, 1 special, 2 text
    uint8_t subkind;
    uint8_t length;  // bytes, header included
    uint8_t reserved;
    uint32_t pad;
    uint32_t* Payload() { return reinterpret_cast<uint32_t*>(this + 1); }
    const uint32_t* Payload() const { return reinterpret_cast<const uint32_t*>(this + 1); }
    int PayloadWords() const {
      return length > sizeof(Component) ? (length - sizeof(Component)) / 4 : 0;
    }
    // The first child: the component directly after this one.
    Component* FirstChild() {
      return reinterpret_cast<Component*>(reinterpret_cast<uint8_t*>(this) + length);
    }
    CVertexBuffer* Buffer() const;
    void SetBuffer(CVertexBuffer* buffer);
    bool operator==(const Component& o) const;
  };
  static_assert(sizeof(Component) == 16, "component header");
  static constexpr int kEmpty = 0, kSpecial = 1, kText = 2;
  // Room for the longest component of any level.
  static constexpr int kSlotBytes = 48;

  struct Pool {
    Pool* next;
    int32_t words;
    uint32_t* buffer;
  };

  // Per-level state stacks, their ordering conditions and the replay walk.
  class PriorityStacks {
   public:
    struct Condition {
      int32_t type;  // 0 always, 1 equal, 2 sibling below, 3 sibling above
      int32_t word;
      int32_t value;  // compared in place of a missing sibling
    };
    struct Level {
      uint8_t* slots = nullptr;
      int32_t capacity = 0;
      int32_t depth = 0;
      Component* Top() const {
        return reinterpret_cast<Component*>(slots + (depth - 1) * kSlotBytes);
      }
    };
    ~PriorityStacks() { Destroy(); }
    int Initialize(int levels, int entriesPerLevel, int runStackEntries);
    void Destroy();
    // Copies the level's top one place up; false when the level is full.
    bool Push(int level);
    // Drops the top; the base stays.
    void Pop(int level);
    int GetResult(int level, const Component* candidate, const Component* sibling) const;
    // The buffer into which the caller appends the vertices of a draw with
    // the current level tops; null when the draw must be dropped (no
    // levels, the arena, the stream or a stack is full, or the draw is
    // larger than one buffer).
    CVertexBuffer* AquireVtxBuffer(DisplayProgram& program, const int* minLengths, int subkind,
                                   int vertexBytes, uint32_t tag,
                                   const CVertexAttribute::Decl* decls, int indexBytes,
                                   uint32_t indexType);
    void Run(DisplayProgram& program);

    int32_t m_levelCount = 0;
    Level* m_levels = nullptr;
    Component** m_run = nullptr;
    int32_t m_runCapacity = 0;
    int32_t m_runDepth = 0;
    int32_t* m_visited = nullptr;
    Condition* m_conditions = nullptr;
    int32_t (*m_results)[2] = nullptr;

   private:
    CVertexBuffer* CarveBuffer(DisplayProgram& program, const CVertexAttribute::Decl* decls,
                               int indexBytes, uint32_t indexType);
  };

  virtual ~DisplayProgram();
  virtual void SetLayer(int layer) { m_layer = layer; }
  virtual int GetLayer() { return m_layer; }
  virtual void ExecuteText(Component* component) = 0;
  virtual void ExecuteSpecial(Component* component) = 0;

  int InitializeCore(int firstPoolWords, int nextPoolWords, uint8_t grow, uint8_t shrink,
                     int arenaBytes);
  void ClearCore();
  void DestroyCore();
  // Room for words words at the write position; false when no pool can be
  // had (the next pool is at least as large as the request).
  bool AdjustCurrPos(int words);
  // A separately allocated buffer that matches, else a new one at the head
  // of the list; null when it cannot be allocated.
  CVertexBuffer* AquireVtxBuffer(int vertexBytes, const CVertexAttribute::Decl* decls,
                                 int indexBytes, uint32_t indexType);
  static bool Match(CVertexBuffer& buffer, int vertexBytes, const CVertexAttribute::Decl* decls,
                    int indexBytes, uint32_t indexType);
  static CVertexBuffer* CreateAndInitializeVtxBuffer(int vertexBytes,
                                                     const CVertexAttribute::Decl* decls,
                                                     int indexBytes, uint32_t indexType);

  int32_t m_mode = 0;
  Pool m_firstPool = {nullptr, 0, nullptr};
  Pool* m_currentPool = nullptr;
  uint32_t* m_writePos = nullptr;
  int32_t m_nextPoolWords = 0;
  uint8_t m_grow = 0, m_shrink = 0, m_recording = 0;
  uint16_t m_vertexBytes = 0, m_indexBytes = 0;
  struct ListElement {
    ListElement* next;
    CVertexBuffer* buffer;
  };
  ListElement* m_list = nullptr;
  int32_t m_layer = 0;
  Component* m_root = nullptr;
  int32_t m_arenaBytes = 0;
  uint8_t* m_arena = nullptr;
  uint8_t* m_arenaPos = nullptr;
};

// The 2D program: made for an abstraction, executes its text components on
// the 2D singleton.
class CGraphics2dAbstract::DisplayProgram : public ICGraphics2d::IDisplayProgram,
                                            public CGraphicsAbstract::DisplayProgram {
 public:
  // Command words of recorded state.
  enum : uint32_t {
    kSetColor = 0x93E08C5F,
    kEnable = 0xDC7991B1,
    kDisable = 0xC6FB25F8,
    kPushState = 0xBB855BF6,
    kPopState = 0xA9B130F8,
    kSetBlendArg = 0x9B25D779,
    kSetClip = 0xD13E0BBD,
    kEnd = 0xBCA5EF3B,
    kLoadIdentity = 0xE0E5C6AC,
    kLoadTransform = 0xFA5B810F,
    kMultiplyTransform = 0xE2E99E40,
    kTranslate = 0xD9C4DBF2,
    kRotate = 0xDD09C331,
    kScale = 0xBDD149F4,
    kPushTransform = 0xFA4633CF,
    kPopTransform = 0xD54821FB,
  };
  explicit DisplayProgram(ICGraphics::Abstraction abstraction) : m_abstraction(abstraction) {}
  ~DisplayProgram() override { Destroy(); }
  int Initialize(const CreationInfo& info) override;
  void SetLayer(int layer) override { CGraphicsAbstract::DisplayProgram::SetLayer(layer); }
  int GetLayer() override { return CGraphicsAbstract::DisplayProgram::GetLayer(); }
  ICGraphics::Abstraction GetAbstraction() override { return m_abstraction; }
  virtual void Destroy();
  // Runs the command words of a text component, never past its length.
  void ExecuteText(Component* component) override;

  static void* operator new(size_t size) noexcept { return CClass::operator new(size); }
  static void operator delete(void* block) { CClass::operator delete(block); }

  ICGraphics::Abstraction m_abstraction;
  ICGraphics2d* m_executor = nullptr;
};

#endif  // VAYLO_CDISPLAYPROGRAM_H
