// Draw programs: vertex buffers, command pools and vertex arena, the
// component tree built through the priority stacks, and its replay.
#include "CDisplayProgram.h"

#include <string.h>

#include <new>

#include "np_mem.h"

namespace {

using Core = CGraphicsAbstract::DisplayProgram;
using Component = Core::Component;

// np_malloc takes an int, so larger requests are refused here instead of being truncated. Zero
// also yields null, which makes callers treat an empty size as a failed allocation.
void* Alloc(int64_t bytes) {
  if (bytes <= 0 || bytes > 0x7FFFFFFF) return nullptr;
  return np_malloc(static_cast<int>(bytes));
}

int RoundUp4(int n) { return (n + 3) & ~3; }

// The list ends at a declaration of type 0, and at most 16 are counted. A null list counts as
// empty.
int DeclCountOf(const CVertexAttribute::Decl* decls) {
  int n = 0;
  while (decls != nullptr && decls[n].type != 0 && n < 16) ++n;
  return n;
}

}  // namespace

// ---------------------------------------------------------------- vertex buffers

void CVertexBuffer::ReleaseVertex() {
  // Storage and declarations have separate ownership flags because a buffer may point at memory it
  // must not free, such as the arena blocks from CarveBuffer.
  if (m_ownsStorage) np_free(m_start);
  if (m_ownsDecls) np_free(m_decls);
  m_start = m_end = nullptr;
  m_capacity = m_stride = 0;
  m_ownsStorage = 0;
  m_decls = nullptr;
  m_declCount = 0;
  m_ownsDecls = 0;
}

// Sizes are in bytes and vertexBytes must be positive, since Alloc refuses zero. The stride is not
// set here; CreateAndInitializeVtxBuffer fills it in afterwards.
int CVertexBuffer::Initialize(int vertexBytes, int declCount) {
  ReleaseVertex();
  if (declCount < 0 || declCount > 16) return 0;
  m_start = static_cast<uint8_t*>(Alloc(vertexBytes));
  m_decls = static_cast<CVertexAttribute::Decl*>(Alloc(static_cast<int64_t>(declCount + 1) * 16));
  if (m_start == nullptr || m_decls == nullptr) {
    // The ownership flags are still clear at this point, so ReleaseVertex would not free whichever
    // block was obtained.
    np_free(m_start);
    np_free(m_decls);
    m_start = nullptr;
    m_decls = nullptr;
    return 0;
  }
  // One declaration more than asked for is allocated and zeroed, which leaves the type 0
  // terminator DeclCountOf stops at.
  memset(m_decls, 0, static_cast<size_t>(declCount + 1) * 16);
  m_end = m_start;
  m_capacity = vertexBytes;
  m_ownsStorage = 1;
  m_ownsDecls = 1;
  m_declCount = declCount;
  return 1;
}

void CVertexBuffer::Destroy() { ReleaseVertex(); }

int CIndexVertexBuffer::IndexSizeOf(uint32_t type) {
  switch (type) {
    case ICGraphics2d::kTypeInt8:
    case ICGraphics2d::kTypeUInt8:
      return 1;
    case ICGraphics2d::kTypeInt16:
    case ICGraphics2d::kTypeUInt16:
      return 2;
    case 0x003F9702:
    case 0x013F9702:
      return 4;
    default:
      // Marks a type whose index size is not known; it is not a usable byte count.
      return 0xFF;
  }
}

void CIndexVertexBuffer::ReleaseIndex() {
  if (m_ownsIndexStorage) np_free(m_indexBegin);
  m_indexBegin = m_indexEnd = nullptr;
  m_indexCapacity = 0;
  m_ownsIndexStorage = 0;
}

// If the vertex half fails, 0 is returned with the index storage still held. It is already flagged
// as owned, so the next Initialize or Destroy releases it.
int CIndexVertexBuffer::Initialize(int indexBytes, int vertexBytes, int declCount) {
  ReleaseIndex();
  m_indexBegin = static_cast<uint8_t*>(Alloc(indexBytes));
  if (m_indexBegin == nullptr) return 0;
  m_indexEnd = m_indexBegin;
  m_indexCapacity = indexBytes;
  m_ownsIndexStorage = 1;
  return CVertexBuffer::Initialize(vertexBytes, declCount);
}

void CIndexVertexBuffer::Destroy() {
  ReleaseIndex();
  CVertexBuffer::Destroy();
}

// ---------------------------------------------------------------- components

CVertexBuffer* Component::Buffer() const {
  // The pointer occupies the first payload words and is copied bytewise, because the words need
  // not be aligned for a pointer. Eight-byte pointers fill words 0 and 1, which is why the tag
  // sits in word 2.
  CVertexBuffer* b = nullptr;
  memcpy(&b, Payload(), sizeof b);
  return b;
}

void Component::SetBuffer(CVertexBuffer* buffer) { memcpy(Payload(), &buffer, sizeof buffer); }

// Decides whether a new draw can share an existing branch. Two empty components match whatever
// their lengths; the next link is never compared. Checking the lengths first keeps the memcmp from
// comparing payloads of different size.
bool Component::operator==(const Component& o) const {
  if (kind == Core::kEmpty && o.kind == Core::kEmpty) return true;
  if (kind != o.kind || length != o.length) return false;
  if (kind == Core::kSpecial && subkind != o.subkind) return false;
  return memcmp(Payload(), o.Payload(), static_cast<size_t>(PayloadWords()) * 4) == 0;
}

// ---------------------------------------------------------------- command stream

Core::~DisplayProgram() { DestroyCore(); }

// Also serves to start over, since it tears down the old state first. That teardown zeroes
// m_vertexBytes and m_indexBytes, so a caller must set them after this call. A nextPoolWords of
// zero or less means the first pool can never be extended.
int Core::InitializeCore(int firstPoolWords, int nextPoolWords, uint8_t grow, uint8_t shrink,
                         int arenaBytes) {
  DestroyCore();
  m_arena = static_cast<uint8_t*>(Alloc(arenaBytes));
  m_firstPool.buffer = static_cast<uint32_t*>(Alloc(static_cast<int64_t>(firstPoolWords) * 4));
  if (m_arena == nullptr || m_firstPool.buffer == nullptr) {
    DestroyCore();
    return 0;
  }
  m_arenaBytes = arenaBytes;
  m_arenaPos = m_arena;
  m_firstPool.words = firstPoolWords;
  m_firstPool.next = nullptr;
  m_currentPool = &m_firstPool;
  m_writePos = m_firstPool.buffer;
  m_mode = 0;
  m_nextPoolWords = nextPoolWords;
  m_grow = grow;
  m_shrink = shrink;
  m_list = nullptr;
  m_layer = 0;
  m_root = nullptr;
  return 1;
}

// Empties the program but keeps the arena and the first pool for reuse. Carved buffers are
// abandoned by rewinding the arena, while those on m_list are deleted, so every buffer pointer
// handed out earlier becomes invalid. A grown or shrunk next pool size is kept.
void Core::ClearCore() {
  m_arenaPos = m_arena;
  for (Pool* p = m_firstPool.next; p != nullptr;) {
    Pool* next = p->next;
    np_free(p->buffer);
    np_free(p);
    p = next;
  }
  m_firstPool.next = nullptr;
  // The current pool may be one of those just freed, so writing must resume in the first one.
  m_currentPool = &m_firstPool;
  m_writePos = m_firstPool.buffer;
  m_mode = 0;
  m_root = nullptr;
  for (ListElement* e = m_list; e != nullptr;) {
    ListElement* next = e->next;
    delete e->buffer;
    np_free(e);
    e = next;
  }
  m_list = nullptr;
}

void Core::DestroyCore() {
  // Has to come first: it walks the pool chain and the buffer list, whose heads are cleared below.
  ClearCore();
  np_free(m_firstPool.buffer);
  np_free(m_arena);
  m_firstPool = {nullptr, 0, nullptr};
  m_currentPool = nullptr;
  m_writePos = nullptr;
  m_nextPoolWords = 0;
  m_grow = m_shrink = m_recording = 0;
  m_vertexBytes = m_indexBytes = 0;
  m_layer = 0;
  m_root = nullptr;
  m_arenaBytes = 0;
  m_arena = m_arenaPos = nullptr;
  m_mode = 0;
}

// Makes sure that many consecutive words are available at m_writePos, but does not advance it.
// With 90 of 100 words used, a request for 20 opens a new pool and leaves the last 10 unused, so a
// branch never straddles two pools.
bool Core::AdjustCurrPos(int words) {
  if (m_currentPool == nullptr || words < 0) return false;
  if (m_writePos + words <= m_currentPool->buffer + m_currentPool->words) return true;
  if (m_nextPoolWords <= 0) return false;
  // A pool always holds the request, however the next size has shrunk.
  const int size = m_nextPoolWords > words ? m_nextPoolWords : words;
  Pool* pool = static_cast<Pool*>(Alloc(sizeof(Pool)));
  uint32_t* buffer = static_cast<uint32_t*>(Alloc(static_cast<int64_t>(size) * 4));
  if (pool == nullptr || buffer == nullptr) {
    np_free(pool);
    np_free(buffer);
    return false;
  }
  *pool = {nullptr, size, buffer};
  m_currentPool->next = pool;
  m_currentPool = pool;
  m_writePos = buffer;
  if (m_grow) {
    // Growth stops once the size reaches 0x4000000 words, which keeps the int from overflowing and
    // the byte count within what Alloc accepts.
    if (m_nextPoolWords < 0x4000000) m_nextPoolWords *= 2;
  } else if (m_shrink) {
    // Halving can reach zero, after which no more pools are added: sizes 4, 2 and 1 are handed
    // out, then the check above refuses.
    m_nextPoolWords /= 2;
  }
  return true;
}

// Compares layout only. The vertex byte count is ignored, so a match says nothing about the
// capacity of the buffer found.
bool Core::Match(CVertexBuffer& buffer, int, const CVertexAttribute::Decl* decls, int indexBytes,
                 uint32_t indexType) {
  // Here a zero indexBytes means an unindexed buffer; the priority stacks decide the same thing by
  // a zero indexType.
  const uint32_t want = indexBytes != 0 ? CIndexVertexBuffer::kClassId : CVertexBuffer::kClassId;
  if (buffer.GetClassId() != want) return false;
  const int n = DeclCountOf(decls);
  if (buffer.m_declCount != n) return false;
  for (int i = 0; i < n; ++i) {
    const auto& a = buffer.m_decls[i];
    const auto& b = decls[i];
    if (a.usage != b.usage || a.offset != b.offset || a.type != b.type ||
        memcmp(&a.count, &b.count, 4) != 0)
      return false;
  }
  return indexBytes == 0 || static_cast<CIndexVertexBuffer&>(buffer).m_indexType == indexType;
}

CVertexBuffer* Core::CreateAndInitializeVtxBuffer(int vertexBytes,
                                                  const CVertexAttribute::Decl* decls,
                                                  int indexBytes, uint32_t indexType) {
  const int n = DeclCountOf(decls);
  CVertexBuffer* b = nullptr;
  if (indexBytes == 0) {
    b = new CVertexBuffer();
    if (b != nullptr && !b->Initialize(vertexBytes, n)) {
      delete b;
      return nullptr;
    }
  } else {
    auto* ib = new CIndexVertexBuffer();
    if (ib != nullptr && !ib->Initialize(indexBytes, vertexBytes, n)) {
      delete ib;
      return nullptr;
    }
    if (ib != nullptr) {
      ib->m_indexType = indexType;
      ib->m_indexSize = CIndexVertexBuffer::IndexSizeOf(indexType);
    }
    b = ib;
  }
  if (b == nullptr) return nullptr;
  // Only the counted declarations are copied, so the zeroed terminator behind them stays in place.
  memcpy(b->m_decls, decls, static_cast<size_t>(n) * 16);
  b->m_stride = n > 0 ? decls[0].stride : 0;
  return b;
}

// Reuses the first listed buffer with the same layout, or creates one and puts it at the head. The
// list owns its buffers and ClearCore deletes them, so callers must not.
CVertexBuffer* Core::AquireVtxBuffer(int vertexBytes, const CVertexAttribute::Decl* decls,
                                     int indexBytes, uint32_t indexType) {
  for (ListElement* e = m_list; e != nullptr; e = e->next)
    if (Match(*e->buffer, vertexBytes, decls, indexBytes, indexType)) return e->buffer;
  // The list node is allocated before the buffer, so a buffer that exists can always be linked and
  // only the node needs undoing.
  auto* e = static_cast<ListElement*>(Alloc(sizeof(ListElement)));
  CVertexBuffer* b = e != nullptr
                         ? CreateAndInitializeVtxBuffer(vertexBytes, decls, indexBytes, indexType)
                         : nullptr;
  if (b == nullptr) {
    np_free(e);
    return nullptr;
  }
  *e = {m_list, b};
  m_list = e;
  return b;
}

// ---------------------------------------------------------------- priority stacks

int Core::PriorityStacks::Initialize(int levels, int entriesPerLevel, int runStackEntries) {
  Destroy();
  // At least one level is needed, as the last one holds geometry and those above it hold state.
  if (levels <= 0 || levels > 64 || entriesPerLevel <= 0 || runStackEntries <= 0) return 0;
  m_levels = static_cast<Level*>(Alloc(static_cast<int64_t>(levels) * sizeof(Level)));
  m_run =
      static_cast<Component**>(Alloc(static_cast<int64_t>(runStackEntries) * sizeof(Component*)));
  m_visited = static_cast<int32_t*>(Alloc(static_cast<int64_t>(levels) * 4));
  m_conditions = static_cast<Condition*>(Alloc(static_cast<int64_t>(levels) * sizeof(Condition)));
  m_results = static_cast<int32_t(*)[2]>(Alloc(static_cast<int64_t>(levels) * 8));
  if (m_levels == nullptr || m_run == nullptr || m_visited == nullptr || m_conditions == nullptr ||
      m_results == nullptr) {
    Destroy();
    return 0;
  }
  // Must be set before the slots are allocated, because Destroy uses it to find the slot arrays to
  // free.
  m_levelCount = levels;
  for (int i = 0; i < levels; ++i) {
    m_levels[i] = Level();
    m_levels[i].slots =
        static_cast<uint8_t*>(Alloc(static_cast<int64_t>(entriesPerLevel) * kSlotBytes));
    if (m_levels[i].slots == nullptr) {
      Destroy();
      return 0;
    }
    memset(m_levels[i].slots, 0, static_cast<size_t>(entriesPerLevel) * kSlotBytes);
    m_levels[i].capacity = entriesPerLevel;
    // Every level starts with one zeroed slot that Pop never removes, so Top always has a
    // component to return.
    m_levels[i].depth = 1;
    m_visited[i] = 0;
    m_conditions[i] = {0, 0, 0};
    // With both results at 1, each new component is placed after its siblings, so drawing order
    // follows insertion order until other conditions are set.
    m_results[i][0] = m_results[i][1] = 1;
  }
  m_runCapacity = runStackEntries;
  m_runDepth = 1;
  m_run[0] = nullptr;
  return 1;
}

void Core::PriorityStacks::Destroy() {
  if (m_levels != nullptr)
    for (int i = 0; i < m_levelCount; ++i) np_free(m_levels[i].slots);
  np_free(m_levels);
  np_free(m_run);
  np_free(m_visited);
  np_free(m_conditions);
  np_free(m_results);
  m_levels = nullptr;
  m_run = nullptr;
  m_visited = nullptr;
  m_conditions = nullptr;
  m_results = nullptr;
  m_levelCount = m_runCapacity = m_runDepth = 0;
}

// The new slot starts as a copy of the current top, so changes made to it are undone by the
// matching Pop. Fails on an unknown level or a full stack.
bool Core::PriorityStacks::Push(int level) {
  if (level < 0 || level >= m_levelCount) return false;
  Level& l = m_levels[level];
  if (l.depth >= l.capacity) return false;
  memcpy(l.slots + l.depth * kSlotBytes, l.slots + (l.depth - 1) * kSlotBytes, kSlotBytes);
  ++l.depth;
  return true;
}

void Core::PriorityStacks::Pop(int level) {
  if (level < 0 || level >= m_levelCount) return;
  if (m_levels[level].depth > 1) --m_levels[level].depth;
}

// Decides where the candidate goes: 1 puts it after the sibling, anything else before it. With
// type 2 and results {1, 0}, a sibling word of 3 and a candidate word of 5 satisfy 3 < 5 and give
// 1, so the list ascends. Without a sibling the fixed c.value is compared, and a word beyond a
// payload counts as 0.
int Core::PriorityStacks::GetResult(int level, const Component* candidate,
                                    const Component* sibling) const {
  const Condition& c = m_conditions[level];
  // An empty candidate has no word to compare, so it takes the first result whatever the condition
  // says.
  if (candidate == nullptr || candidate->kind == kEmpty) return m_results[level][0];
  const int k = c.word;
  const int32_t cw =
      k < candidate->PayloadWords() ? static_cast<int32_t>(candidate->Payload()[k]) : 0;
  int32_t sw = c.value;
  if (sibling != nullptr)
    sw = k < sibling->PayloadWords() ? static_cast<int32_t>(sibling->Payload()[k]) : 0;
  bool holds = false;
  switch (c.type) {
    case 0:
      holds = true;
      break;
    case 1:
      holds = sw == cw;
      break;
    case 2:
      holds = sw < cw;
      break;
    case 3:
      holds = sw > cw;
      break;
    default:
      break;
  }
  return holds ? m_results[level][0] : m_results[level][1];
}

// Lays out the buffer object, its declarations, vertex space and index space back to back in the
// arena. The buffer owns none of this, and the space comes back only when the whole arena is
// rewound. Returns null, with the arena position unmoved, if it does not fit.
CVertexBuffer* Core::PriorityStacks::CarveBuffer(DisplayProgram& program,
                                                 const CVertexAttribute::Decl* decls,
                                                 int indexBytes, uint32_t indexType) {
  const int n = DeclCountOf(decls);
  const bool indexed = indexType != 0;
  const int header =
      RoundUp4(static_cast<int>(indexed ? sizeof(CIndexVertexBuffer) : sizeof(CVertexBuffer)));
  // Sized by the program's settings and not by the current draw, so later draws in the same state
  // can be appended.
  const int vbytes = RoundUp4(program.m_vertexBytes),
            ibytes = indexed ? RoundUp4(program.m_indexBytes) : 0;
  // For 2 declarations and 1002 vertex bytes this is the padded header, plus 48 bytes for three
  // declaration slots, plus 1004.
  const int64_t need = ((header + 7) & ~7) + static_cast<int64_t>(n + 1) * 16 + vbytes + ibytes;
  // The previous buffer may end on a 4-byte boundary, while the object placed here needs 8-byte
  // alignment.
  uint8_t* at = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(program.m_arenaPos) + 7) &
                                           ~uintptr_t{7});
  if (program.m_arena == nullptr || at + need > program.m_arena + program.m_arenaBytes)
    return nullptr;
  (void)indexBytes;
  CVertexBuffer* b = indexed ? static_cast<CVertexBuffer*>(new (at) CIndexVertexBuffer())
                             : new (at) CVertexBuffer();
  uint8_t* p = at + ((header + 7) & ~7);
  b->m_decls = reinterpret_cast<CVertexAttribute::Decl*>(p);
  memcpy(p, decls, static_cast<size_t>(n) * 16);
  memset(p + n * 16, 0, 16);
  b->m_declCount = n;
  p += (n + 1) * 16;
  // Start and end coincide while the buffer is empty; AquireVtxBuffer measures free room from
  // m_end but does not move it.
  b->m_start = b->m_end = p;
  b->m_capacity = vbytes;
  b->m_stride = n > 0 ? decls[0].stride : 0;
  p += vbytes;
  if (indexed) {
    auto* ib = static_cast<CIndexVertexBuffer*>(b);
    ib->m_indexBegin = ib->m_indexEnd = p;
    ib->m_indexCapacity = ibytes;
    ib->m_indexType = indexType;
    ib->m_indexSize = CIndexVertexBuffer::IndexSizeOf(indexType);
    p += ibytes;
  }
  program.m_arenaPos = p;
  return b;
}

// Finds a buffer the draw can be appended to, or adds a branch for it. The upper levels of the
// tree are matched against the current stack tops, and the last level holds geometry. Returns null
// if the draw is too large, memory runs out or the new branch cannot be placed.
CVertexBuffer* Core::PriorityStacks::AquireVtxBuffer(DisplayProgram& program, const int* minLengths,
                                                     int subkind, int vertexBytes, uint32_t tag,
                                                     const CVertexAttribute::Decl* decls,
                                                     int indexBytes, uint32_t indexType) {
  const int L = m_levelCount;
  if (L <= 0) return nullptr;
  // A draw larger than one arena buffer cannot be held.
  if (vertexBytes > RoundUp4(program.m_vertexBytes) ||
      (indexType != 0 && indexBytes > RoundUp4(program.m_indexBytes)))
    return nullptr;
  const bool indexed = indexType != 0;
  const int stride = DeclCountOf(decls) > 0 ? decls[0].stride : 0;
  int i = 0;
  Component* list = program.m_root;
  Component* after = nullptr;
  Component* before = nullptr;
  while (true) {
    after = before = nullptr;
    Component* candidate = m_levels[i].Top();
    if (i < L - 1) {
      Component* descend = nullptr;
      // Besides looking for an equal component, this scan notes the insertion point: after is the
      // last sibling to stay in front, before the first one to come behind.
      for (Component* s = list; s != nullptr; s = s->next) {
        const bool empty = candidate->kind == kEmpty || s->kind == kEmpty;
        // If either side is empty there is no pair to compare, so the condition falls back to its
        // fixed value.
        const int r = GetResult(i, candidate, empty ? nullptr : s);
        if (*s == *candidate) {
          descend = s;
          break;
        }
        if (r == 1)
          after = s;
        else if (before == nullptr)
          before = s;
      }
      if (descend != nullptr) {
        // An equal component is shared, so the search goes on among its children at the next
        // level. When none is equal, everything from level i down has to be created.
        list = descend->FirstChild();
        ++i;
        continue;
      }
      break;
    }
    for (Component* s = list; s != nullptr; s = s->next) {
      const bool empty = candidate->kind == kEmpty || s->kind == kEmpty;
      const int r = GetResult(i, candidate, empty ? nullptr : s);
      if (r == 1)
        after = s;
      else if (before == nullptr)
        before = s;
      // Geometry is shared only within the same subkind and tag; word 2 lies behind the buffer
      // pointer.
      if (s->kind != kSpecial || s->subkind != subkind || s->Payload()[2] != tag) continue;
      CVertexBuffer* b = s->Buffer();
      const uint32_t want = indexed ? CIndexVertexBuffer::kClassId : CVertexBuffer::kClassId;
      if (b == nullptr || b->GetClassId() != want || b->m_stride != stride) continue;
      // A buffer without enough room is passed over, not an error: a later sibling may have space,
      // and otherwise a new geometry component joins this list.
      if (b->m_end + vertexBytes > b->m_start + b->m_capacity) continue;
      if (indexed) {
        auto* ib = static_cast<CIndexVertexBuffer*>(b);
        if (ib->m_indexEnd + indexBytes > ib->m_indexBegin + ib->m_indexCapacity) continue;
      }
      return b;
    }
    break;
  }

  // A new branch for levels i to L - 1.
  Level& geometry = m_levels[L - 1];
  // Checked before any pool or arena space is taken, so the Push further down cannot fail.
  if (geometry.depth >= geometry.capacity) return nullptr;
  int branchBytes = 0;
  // The branch is one component for each missing level, stored back to back. State lengths of 12
  // and 20 with a geometry length of 24 make 56 bytes, or 14 words. Lengths must be multiples of
  // 4, because the write position moves in whole words.
  for (int k = i; k < L - 1; ++k) branchBytes += m_levels[k].Top()->length;
  branchBytes += minLengths[L - 1];
  if (!program.AdjustCurrPos(branchBytes / 4)) return nullptr;
  CVertexBuffer* buffer = CarveBuffer(program, decls, indexBytes, indexType);
  if (buffer == nullptr) return nullptr;
  // The geometry component is built in a temporary slot so that writeBranch can treat all levels
  // alike; each exit below pops it again.
  Push(L - 1);
  Component* g = geometry.Top();
  memset(g, 0, kSlotBytes);
  g->kind = kSpecial;
  g->subkind = static_cast<uint8_t>(subkind);
  g->length = static_cast<uint8_t>(minLengths[L - 1]);
  g->SetBuffer(buffer);
  g->Payload()[2] = tag;

  // Copies the stack tops of levels i to L - 1 one behind the other, which is how a parent finds
  // its first child. An empty top is written as a bare header with its length, so the path can
  // still be stepped through. Every link starts out null because each new list has one member.
  auto writeBranch = [&](uint8_t* at) {
    for (int k = i; k < L; ++k) {
      const Component* top = m_levels[k].Top();
      auto* c = reinterpret_cast<Component*>(at);
      if (top->kind == kEmpty) {
        memset(c, 0, sizeof(Component));
        c->length = top->length;
      } else {
        memcpy(c, top, top->length);
      }
      c->next = nullptr;
      at += top->length;
    }
  };
  // Read only now, since AdjustCurrPos may have switched to another pool.
  auto* pos = reinterpret_cast<uint8_t*>(program.m_writePos);
  if (before != nullptr) {
    // The exchange below works in place, so the sibling's chain of first children must take
    // exactly as many bytes as the new branch; if not, the draw is refused.
    int pathBytes = 0;
    auto* c = reinterpret_cast<uint8_t*>(before);
    for (int k = i; k < L; ++k) {
      const int len = reinterpret_cast<Component*>(c + pathBytes)->length;
      pathBytes += len;
    }
    (void)c;
    if (pathBytes != branchBytes) {
      Pop(L - 1);
      return nullptr;
    }
    // The sibling's path moves to the write position and the new branch
    // takes its place, so every first child stays behind its parent.
    memcpy(pos, before, static_cast<size_t>(branchBytes));
    // Saved before writeBranch overwrites the sibling and clears its link.
    Component* oldNext = before->next;
    writeBranch(reinterpret_cast<uint8_t*>(before));
    auto* moved = reinterpret_cast<Component*>(pos);
    // The list now reads after, the new branch, the moved sibling, then oldNext. Deeper links
    // travelled with the copy, and first children are reached by position, so no other pointer
    // needs updating.
    moved->next = oldNext;
    before->next = moved;
    if (after != nullptr) after->next = before;
  } else {
    writeBranch(pos);
    // With no sibling to come behind it, after is the last one in the list, so the branch is
    // appended. An empty tree takes it as the root.
    auto* branch = reinterpret_cast<Component*>(pos);
    if (list == nullptr && i == 0)
      program.m_root = branch;
    else if (after != nullptr)
      after->next = branch;
  }
  // Advanced only once the branch is written and linked, so the failure exits leave the write
  // position free for reuse.
  program.m_writePos += branchBytes / 4;
  Pop(L - 1);
  return buffer;
}

// Replays the tree depth first: a component runs before its children, and siblings run in list
// order. The run stack replaces recursion and needs one entry per level plus the null at its base;
// with 4 levels, a capacity under 5 stops the replay early.
void Core::PriorityStacks::Run(DisplayProgram& program) {
  program.m_mode = 0;
  const int L = m_levelCount;
  if (L <= 0 || m_runCapacity <= 0) return;
  m_runDepth = 0;
  m_run[m_runDepth++] = nullptr;
  for (int i = 0; i < L; ++i) m_visited[i] = 0;
  Component* p = program.m_root;
  if (p == nullptr) return;
  int i = 0;
  auto execute = [&](Component* c) {
    if (c->kind == kSpecial)
      program.ExecuteSpecial(c);
    else if (c->kind == kText)
      program.ExecuteText(c);
  };
  while (true) {
    while (i < L) {
      if (m_runDepth >= m_runCapacity) return;  // deeper than the run stack: stop
      m_run[m_runDepth++] = p;
      if (p->kind != kEmpty) {
        m_visited[i] = 0;
        execute(p);
      } else if (!m_visited[i]) {
        // An empty component stands for the level's default, the current stack top, which need not
        // be repeated while it is still in force. The sequence empty, empty, X, empty runs the
        // default, nothing, X and the default again.
        m_visited[i] = 1;
        execute(m_levels[i].Top());
      }
      p = p->FirstChild();
      ++i;
    }
    bool next = false;
    // Climbs until some level has another sibling. Since i has been stepped back to that level,
    // the loop above resumes there and goes down again; if none is left, the replay is finished.
    while (i > 0) {
      --i;
      Component* q = m_run[--m_runDepth];
      if (q != nullptr && q->next != nullptr) {
        p = q->next;
        next = true;
        break;
      }
    }
    if (!next) return;
  }
}

// ---------------------------------------------------------------- 2D program

int CGraphics2dAbstract::DisplayProgram::Initialize(const CreationInfo& info) {
  Destroy();
  // Policy 1 doubles each further pool, 2 halves it, and any other value keeps the size constant.
  const uint8_t grow = info.growthPolicy == 1, shrink = info.growthPolicy == 2;
  if (!InitializeCore(info.firstPoolWords, info.nextPoolWords, grow, shrink, info.arenaBytes))
    return 0;
  m_executor = ICGraphics2d::GetInstance();
  if (info.explicitSizes != 0) {
    const int v = info.vertexCount * info.vertexSize, x = info.indexCount * 2;
    // 0xFFFC is the largest multiple of 4 that fits 16 bits, so RoundUp4 leaves it unchanged. For
    // example, 4000 vertices of 20 bytes make 80000 and are cut to 65532.
    m_vertexBytes = static_cast<uint16_t>(v > 0xFFFC ? 0xFFFC : v);
    m_indexBytes = static_cast<uint16_t>(x > 0xFFFC ? 0xFFFC : x);
  } else {
    ICGraphics* device = ICGraphics::GetInstance();
    const ICGraphics::Description* d =
        device != nullptr ? device->GetDescription(m_abstraction) : nullptr;
    // The upper bound keeps 20 * batch within 16 bits: 3275 gives 65500. Without a device, a
    // description or a count in range, both sizes become 0 and AquireVtxBuffer refuses any draw
    // that has vertices.
    const int batch = d != nullptr && d->vertexBatchCount > 0 && d->vertexBatchCount < 0xCCC
                          ? d->vertexBatchCount
                          : 0;
    m_vertexBytes = static_cast<uint16_t>(20 * batch);
    m_indexBytes = static_cast<uint16_t>(2 * batch);
  }
  return 1;
}

void CGraphics2dAbstract::DisplayProgram::Destroy() {
  DestroyCore();
  // The 2D interface is only borrowed, so the pointer is dropped without releasing anything.
  m_executor = nullptr;
}

// Reads the payload as a list of commands, each one word followed by its arguments, and forwards
// them to the 2D interface until kEnd or the end of the payload.
void CGraphics2dAbstract::DisplayProgram::ExecuteText(Component* component) {
  if (component == nullptr || m_executor == nullptr) return;
  const uint32_t* w = component->Payload();
  const int n = component->PayloadWords();
  ICGraphics2d* g = m_executor;
  int k = 0;
  // Counts the command word as well, so arguments are never read beyond the payload: with n = 8, a
  // four-argument command fits at k = 3 but not at 4.
  auto has = [&](int args) { return k + 1 + args <= n; };
  while (k < n) {
    const uint32_t word = w[k];
    if (word == kEnd) return;
    if (word == kSetColor && has(4)) {
      g->SetColor(static_cast<int>(w[k + 1]), static_cast<int>(w[k + 2]),
                  static_cast<int>(w[k + 3]), static_cast<int>(w[k + 4]));
      k += 5;
    } else if ((word == kEnable || word == kDisable || word == kPushState || word == kPopState) &&
               has(1)) {
      const auto s = static_cast<ICGraphics2d::State>(w[k + 1]);
      if (word == kEnable)
        g->Enable(s);
      else if (word == kDisable)
        g->Disable(s);
      else if (word == kPushState)
        g->PushState(s);
      else
        g->PopState(s);
      k += 2;
    } else if (word == kSetBlendArg && has(1)) {
      g->SetBlendArg(static_cast<ICGraphics2d::BlendArg>(w[k + 1]));
      k += 2;
    } else if (word == kSetClip && has(4)) {
      g->SetClip(static_cast<unsigned short>(w[k + 1]), static_cast<unsigned short>(w[k + 2]),
                 static_cast<unsigned short>(w[k + 3]), static_cast<unsigned short>(w[k + 4]));
      k += 5;
    } else {
      // A word that is unknown, or lacks its arguments, is stepped over singly, so the loop always
      // reaches the end.
      ++k;
    }
  }
}
