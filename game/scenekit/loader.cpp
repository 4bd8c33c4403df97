// Reader of the kit's scene files (m3g/scene_format.h): sections checked
// against the bytes held, zlib sections inflated through the host's
// decompression hooks, images decoded by the host's PNG hook and external
// files read through its file hooks.
#include <string.h>

#include "kit_objects.h"
#include "m3g/host_hooks.h"
#include "m3g/scene_format.h"

namespace m3g::kit {

namespace {

using namespace m3g::scene;

// Largest scene file read by name.
constexpr uint32_t kMaxFileBytes = 16u << 20;

// Bounds-checked little-endian reader over bytes it does not own. It is passed by value, so a
// section method works on its own copy; Attach takes a pointer instead, because its caller has to
// go on reading behind the translation.
struct Cursor {
  const uint8_t* p;
  uint32_t left;

  bool Take(uint32_t n, const uint8_t** out) {
    // Comparing n with what is left, rather than adding it to a position, cannot overflow even for
    // a length taken straight from the file. A refused Take moves nothing.
    if (n > left) return false;
    *out = p;
    p += n;
    left -= n;
    return true;
  }
  bool U8(uint8_t* v) {
    const uint8_t* b;
    if (!Take(1, &b)) return false;
    *v = b[0];
    return true;
  }
  bool U16(uint16_t* v) {
    const uint8_t* b;
    if (!Take(2, &b)) return false;
    *v = static_cast<uint16_t>(b[0] | b[1] << 8);
    return true;
  }
  bool U32(uint32_t* v) {
    const uint8_t* b;
    // The bytes are widened before shifting because a top byte of 0x80 or more shifted by 24 would
    // not fit a signed int. For example 78 56 34 12 reads as 0x12345678.
    if (!Take(4, &b)) return false;
    *v = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
         static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
    return true;
  }
  bool I16(int16_t* v) {
    uint16_t u;
    if (!U16(&u)) return false;
    *v = static_cast<int16_t>(u);
    return true;
  }
  bool F32(float* v) {
    uint32_t u;
    if (!U32(&u)) return false;
    // Copying the bits avoids an aliasing cast. The value is stored before it is tested, so after
    // a false return *v may hold a NaN or infinity and must not be used.
    memcpy(v, &u, 4);
    // Non-finite values would poison every matrix they reach.
    if (!(*v == *v) || *v > 3.0e38f || *v < -3.0e38f) return false;
    return true;
  }
};

// The sink the host's decompression hooks feed: a kit block of at most
// kMaxPayload bytes.
struct Inflated {
  uint8_t* bytes = nullptr;
  uint32_t size = 0;
  uint32_t capacity = 0;
  bool overflow = false;

  ~Inflated() { Free(bytes); }
  bool Append(const uint8_t* data, uint32_t n) {
    // Size stays at or below kMaxPayload, so this subtraction cannot wrap and size + n below
    // cannot overflow. The overflow flag is kept apart from the return value so that Inflate can
    // refuse the stream whatever the host makes of a refused chunk.
    if (n > kMaxPayload - size) {
      overflow = true;
      return false;
    }
    if (size + n > capacity) {
      // Capacity starts at 4096 and doubles until the chunk fits: a first chunk of 5000 bytes gets
      // a block of 8192. Clipping to kMaxPayload still leaves room, as size + n was checked
      // against that limit above.
      uint32_t grown = capacity == 0 ? 4096 : capacity;
      while (grown < size + n) grown *= 2;
      if (grown > kMaxPayload) grown = kMaxPayload;
      uint8_t* block = static_cast<uint8_t*>(Allocate(grown));
      // The old block is freed only after the copy, so a failed allocation leaves the bytes
      // gathered so far intact and still owned by this object.
      if (block == nullptr) return false;
      if (size > 0) memcpy(block, bytes, size);
      Free(bytes);
      bytes = block;
      capacity = grown;
    }
    memcpy(bytes + size, data, n);
    size += n;
    return true;
  }
};

// Plain function with the signature the sink expects; self is the Inflated that Inflate put into
// the sink beside this pointer. It answers 1 to go on and 0 when the chunk was not taken.
int32_t AcceptInflated(void* self, int32_t n, const uint8_t* bytes) {
  return static_cast<Inflated*>(self)->Append(bytes, static_cast<uint32_t>(n)) ? 1 : 0;
}

// Feeds the whole stored section in one call, while the output comes back in chunks through
// AcceptInflated. The sink lives on this stack frame, so the stream has to be finished before
// returning. An output of no bytes counts as failure.
bool Inflate(const uint8_t* stored, uint32_t length, Inflated* out) {
  void* context = nullptr;
  swvDecompressSink sink{&AcceptInflated, out};
  if (!swvDecompressOnDataStart(SWV_DECOMPRESS_ZLIB, &sink, &context)) {
    // A start that failed may still have left a context behind, which has to be handed back
    // through the error call.
    if (context != nullptr) swvDecompressError(&context);
    return false;
  }
  const int32_t fed = swvDecompressOnData(stored, static_cast<int32_t>(length), &context);
  // The stream is ended even if feeding it failed; both results are judged only afterwards.
  const int32_t ended = swvDecompressOnDataEnd(&context);
  return fed != 0 && ended != 0 && !out->overflow && out->size > 0;
}

// What a file and the files it names may take in all: objects, inflated
// bytes, mesh vertices and triangles.
// What one scene has spent, its external files included.
struct Budget {
  // Each counter is compared as "wanted > limit - spent" or raised only after its check, and the
  // subtraction is unsigned. It stays correct only while spent never passes the limit, so test
  // before adding. The object counter differs: CountObject raises it first and then compares.
  uint32_t objects = 0;
  uint32_t inflated = 0;
  uint32_t vertices = 0;
  uint32_t triangles = 0;
  uint32_t externalFiles = 0;
  uint32_t externalBytes = 0;
  uint64_t pixelBytes = 0;
};

// Width and height from a PNG's header chunk; false when the bytes do not
// begin as a PNG does (the decoder then refuses them itself).
bool PngSize(const uint8_t* p, uint32_t n, uint32_t* width, uint32_t* height) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // 24 bytes are the least that hold both sizes: 8 of signature, 4 of chunk length, 4 of chunk
  // type at offset 12, then width at 16 and height at 20.
  if (n < 24 || memcmp(p, kSignature, 8) != 0 || memcmp(p + 12, "IHDR", 4) != 0) return false;
  // PNG stores its numbers big-endian, unlike the scene file, so Cursor::U32 cannot be used here:
  // 00 00 01 00 is 256.
  auto be32 = [](const uint8_t* b) {
    return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
           static_cast<uint32_t>(b[2]) << 8 | b[3];
  };
  *width = be32(p + 16);
  *height = be32(p + 20);
  return true;
}

// One scene being read: the world, the objects by user id for parenting.
class Reader {
 public:
  Reader(ISwerve* system, uint32_t depth, Budget* budget)
      : m_system(system), m_depth(depth), m_budget(budget) {}
  ~Reader();

  World* Read(const uint8_t* bytes, uint32_t length, int32_t* result);

 private:
  int32_t Section(uint8_t kind, Cursor in);
  int32_t Attach(INode* node, uint32_t userId, uint32_t parentId, Cursor* in);
  int32_t ReadWorld(Cursor in);
  int32_t ReadCamera(Cursor in);
  int32_t ReadGroup(Cursor in);
  int32_t ReadQuad(Cursor in);
  int32_t ReadImage(Cursor in);
  int32_t ReadExternal(Cursor in);
  int32_t ReadUserParameter(Cursor in);
  int32_t ReadSprite(Cursor in);
  int32_t ReadTrack(Cursor in);
  int32_t ReadAppearance(Cursor in);
  int32_t ReadTexture(Cursor in);
  int32_t ReadMesh(Cursor in);
  int32_t ReadNode(Cursor in);
  int32_t ReadBackground(Cursor in);
  // Counts nodes, images, textures and tracks, also those whose section fails afterwards. The
  // world and the animation controllers are not counted; controllers have a limit of their own for
  // each Reader.
  bool CountObject() { return ++m_budget->objects <= kMaxObjects; }
  // The object read before under userId (one reference), or null.
  IObject3D* Known(uint32_t userId) {
    // Id 0 stands for "no object" and is never looked up. The lookup needs m_world, which Read
    // guarantees by insisting on the world section first. The caller must release what it gets.
    return userId != 0 ? m_world->find(static_cast<int32_t>(userId)) : nullptr;
  }

  ISwerve* m_system;
  uint32_t m_depth;
  // Owned by ParseScene, where it is declared before the Reader and so outlives it.
  Budget* m_budget;  // shared with the files this one names
  World* m_world = nullptr;
  // Taken from the world section but resolved only at the end of Read, as the camera itself comes
  // in a later section. Zero means the scene names no active camera.
  uint32_t m_cameraId = 0;
  struct ControllerEntry {
    uint32_t id;
    AnimationController* controller;  // referenced
  };
  // Controllers live here and not in the world, so tracks of the same file can share one by id. A
  // nested file has its own Reader and therefore its own table.
  ControllerEntry m_controllers[kMaxControllers] = {};
  uint32_t m_controllerCount = 0;
};

Reader::~Reader() {
  // Drops the table's own references. m_world is still set here only if Read failed part way, and
  // releasing it discards everything attached so far.
  for (uint32_t i = 0; i < m_controllerCount; ++i) m_controllers[i].controller->Release();
  if (m_world != nullptr) m_world->Release();
}

// Returns a world the caller must release, or null with the reason in *result. The result starts
// as a format error, so the plain "return nullptr" paths need not set it; only a failing section
// replaces it with its own code.
World* Reader::Read(const uint8_t* bytes, uint32_t length, int32_t* result) {
  *result = kErrFormat;
  Cursor in{bytes, length};
  const uint8_t* magic;
  uint16_t version = 0, sections = 0;
  uint32_t adler = 0;
  if (!in.Take(4, &magic) || memcmp(magic, kMagic, 4) != 0 || !in.U16(&version) ||
      version != kVersion || !in.U16(&sections) || !in.U32(&adler) || sections == 0 ||
      sections > kMaxSections)
    return nullptr;
  // 1 is the starting value of Adler-32. The sum covers everything behind the 12-byte header,
  // section headers included, and is taken over the bytes as stored, before any inflation.
  if (swvAdler32(1, in.p, static_cast<int32_t>(in.left)) != adler) return nullptr;
  for (uint32_t i = 0; i < sections; ++i) {
    uint8_t kind = 0, flags = 0;
    uint16_t reserved = 0;
    uint32_t stored = 0;
    const uint8_t* body;
    // Unknown flag bits and a nonzero reserved field are refused rather than skipped, so a file
    // that uses them cannot be half understood.
    if (!in.U8(&kind) || !in.U8(&flags) || !in.U16(&reserved) || !in.U32(&stored) ||
        reserved != 0 || (flags & ~kFlagZlib) != 0 || stored > kMaxPayload ||
        !in.Take(stored, &body))
      return nullptr;
    // Refuses both a first section of another kind and a world in any later place. With i = 0 and
    // a camera it compares true with false; with i = 3 and a world, false with true.
    if ((i == 0) != (kind == kWorld)) return nullptr;  // the world first, once
    int32_t code;
    if (flags & kFlagZlib) {
      // The inflated bytes are freed at the end of this block, so a section method must not leave
      // pointers into its cursor behind.
      Inflated payload;
      // The budget is charged across all sections and nested files, so many small streams that
      // each stay under kMaxPayload are still bounded together.
      if (!Inflate(body, stored, &payload) || payload.size > kMaxInflated - m_budget->inflated)
        return nullptr;
      m_budget->inflated += payload.size;
      code = Section(kind, Cursor{payload.bytes, payload.size});
    } else {
      code = Section(kind, Cursor{body, stored});
    }
    if (code != kOk) {
      *result = code;
      return nullptr;
    }
  }
  // Bytes behind the last announced section make the file invalid.
  if (in.left != 0) return nullptr;
  if (m_cameraId != 0) {
    IObject3D* camera = m_world->find(static_cast<int32_t>(m_cameraId));
    // An id that is unknown or belongs to something other than a camera fails the whole scene. The
    // type is tested before the cast because static_cast does not check it.
    const bool isCamera = camera != nullptr && camera->getType() == kTypeCamera;
    if (isCamera) m_world->setActiveCamera(static_cast<Camera*>(camera));
    if (camera != nullptr) camera->Release();
    if (!isCamera) return nullptr;
  }
  *result = kOk;
  // Hands the world's reference to the caller; without clearing the member the destructor would
  // release it a second time.
  World* world = m_world;
  m_world = nullptr;
  return world;
}

// A new section kind needs its case here, since an unknown one fails the file. Each method
// receives only its own section's bytes and checks that none are left over, except
// ReadUserParameter, which takes the rest as the value.
int32_t Reader::Section(uint8_t kind, Cursor in) {
  switch (kind) {
    case kWorld:
      return ReadWorld(in);
    case kCamera:
      return ReadCamera(in);
    case kGroup:
      return ReadGroup(in);
    case kQuad:
      return ReadQuad(in);
    case kImage:
      return ReadImage(in);
    case kExternal:
      return ReadExternal(in);
    case kUserParameter:
      return ReadUserParameter(in);
    case kSprite:
      return ReadSprite(in);
    case kTrack:
      return ReadTrack(in);
    case kAppearance:
      return ReadAppearance(in);
    case kTexture:
      return ReadTexture(in);
    case kMesh:
      return ReadMesh(in);
    case kNode:
      return ReadNode(in);
    case kBackground:
      return ReadBackground(in);
    default:
      return kErrFormat;
  }
}

int32_t Reader::ReadWorld(Cursor in) {
  uint32_t userId = 0, background = 0;
  if (!in.U32(&userId) || !in.U32(&background) || !in.U32(&m_cameraId) || in.left != 0)
    return kErrFormat;
  // The section is fully read before the world is created, so a malformed one leaves m_world null.
  m_world = New<World>();
  if (m_world == nullptr) return kErrMemory;
  m_world->setUserID(static_cast<int32_t>(userId));
  m_world->setBackgroundColor(background);
  return kOk;
}

// Reads the translation, hangs the node under its parent (which must be a
// group read before it) and gives it its user id. Consumes the node's
// reference in every case.
int32_t Reader::Attach(INode* node, uint32_t userId, uint32_t parentId, Cursor* in) {
  float t[3];
  int32_t code = kOk;
  // Null is accepted so that callers can pass the result of New directly, as ReadGroup does.
  if (node == nullptr) return kErrMemory;
  if (!CountObject() || !in->F32(&t[0]) || !in->F32(&t[1]) || !in->F32(&t[2])) {
    code = kErrFormat;
  } else {
    node->setUserID(static_cast<int32_t>(userId));
    node->setTranslation(t[0], t[1], t[2]);
    IGroup* parent = m_world;
    IObject3D* found = nullptr;
    if (parentId != 0) {
      found = m_world->find(static_cast<int32_t>(parentId));
      const int32_t type = found != nullptr ? found->getType() : 0;
      // Only a Group qualifies as a named parent; a mesh, camera or unknown id gives null and ends
      // in a format error. Parent id 0 means the world itself, which is why the parent starts out
      // as m_world.
      parent = type == kTypeGroup ? static_cast<IGroup*>(static_cast<Group*>(found)) : nullptr;
    }
    // Bounded nesting keeps drawing and searching shallow.
    uint32_t depth = 0;
    // Counts the parent and everything above it: directly under a world without a parent the depth
    // is 1, inside one group it is 2. A null parent gives 0 and is refused by the next test.
    for (INode* above = parent; above != nullptr; above = above->getParentNode()) ++depth;
    code = parent == nullptr || depth > kMaxNesting ? kErrFormat : parent->addChild(node);
    if (found != nullptr) found->Release();
  }
  // Drops the reference New gave. A caller that still needs the node takes a second one before
  // calling; on success the parent now holds the node.
  node->Release();
  return code;
}

int32_t Reader::ReadCamera(Cursor in) {
  uint32_t userId = 0, parentId = 0, projection = 0;
  Camera* camera = New<Camera>();
  if (camera == nullptr) return kErrMemory;
  camera->AddRef();  // kept while the projection is read
  if (!in.U32(&userId) || !in.U32(&parentId)) {
    // Two releases, one for the reference from New and one for the AddRef above, since Attach has
    // not run to consume the first.
    camera->Release();
    camera->Release();
    return kErrFormat;
  }
  // The node hangs in the world before its projection is known. An error further down does not
  // detach it; it fails the section, and Read's failure then drops the whole world.
  int32_t code = Attach(camera, userId, parentId, &in);
  if (code == kOk && !in.U32(&projection)) code = kErrFormat;
  if (code == kOk) {
    if (projection == kProjectionGeneric) {
      float m[16];
      // The loop runs on after a failed read, but code remembers the failure and the matrix is
      // then not applied.
      for (float& v : m)
        if (!in.F32(&v)) code = kErrFormat;
      if (code == kOk) camera->setGeneric(m);
    } else if (projection == kProjectionParallel || projection == kProjectionPerspective) {
      float p[4];
      for (float& v : p)
        if (!in.F32(&v)) code = kErrFormat;
      if (code == kOk) {
        if (projection == kProjectionParallel)
          camera->setParallel(p[0], p[1], p[2], p[3]);
        else
          camera->setPerspective(p[0], p[1], p[2], p[3]);
      }
    } else {
      code = kErrFormat;
    }
  }
  if (code == kOk && in.left != 0) code = kErrFormat;
  camera->Release();
  return code;
}

int32_t Reader::ReadGroup(Cursor in) {
  uint32_t userId = 0, parentId = 0;
  if (!in.U32(&userId) || !in.U32(&parentId)) return kErrFormat;
  const int32_t code = Attach(New<Group>(), userId, parentId, &in);
  return code == kOk && in.left != 0 ? kErrFormat : code;
}

int32_t Reader::ReadQuad(Cursor in) {
  uint32_t userId = 0, parentId = 0;
  if (!in.U32(&userId) || !in.U32(&parentId)) return kErrFormat;
  Mesh* mesh = New<Mesh>();
  if (mesh == nullptr) return kErrMemory;
  // Attach consumes one reference; this second one keeps the mesh valid for Init and is released
  // at the end.
  mesh->AddRef();
  int32_t code = Attach(mesh, userId, parentId, &in);
  int16_t positions[12];
  uint32_t colors[4];
  // Each corner is three 16-bit coordinates followed by a 32-bit colour, 10 bytes, so the four
  // corners take exactly the 40 bytes left behind the translation.
  for (int corner = 0; code == kOk && corner < 4; ++corner)
    if (!in.I16(&positions[corner * 3]) || !in.I16(&positions[corner * 3 + 1]) ||
        !in.I16(&positions[corner * 3 + 2]) || !in.U32(&colors[corner]))
      code = kErrFormat;
  if (code == kOk && in.left != 0) code = kErrFormat;
  if (code == kOk &&
      (4 > kMaxVertices - m_budget->vertices || 2 > kMaxTriangles - m_budget->triangles))
    code = kErrFormat;
  // The corners go round the quad, and the two triangles 0-1-2 and 0-2-3 share the diagonal from
  // corner 0 to corner 2.
  static const uint16_t kFan[6] = {0, 1, 2, 0, 2, 3};
  if (code == kOk && !mesh->Init(4, positions, colors, nullptr, 2, kFan)) code = kErrMemory;
  if (code == kOk) {
    m_budget->vertices += 4;
    m_budget->triangles += 2;
  }
  mesh->Release();
  return code;
}

int32_t Reader::ReadImage(Cursor in) {
  uint32_t userId = 0;
  if (!in.U32(&userId) || in.left == 0 || !CountObject()) return kErrFormat;
  // The pixels an image will take are known from its header: a scene whose
  // images would go over the budget is refused before they are decoded.
  uint32_t width = 0, height = 0;
  if (PngSize(in.p, in.left, &width, &height)) {
    if (width > kMaxImageSide || height > kMaxImageSide) return kErrFormat;
    // Four bytes a pixel is the assumption before decoding, and 64 bits hold the product: 256 by
    // 256 gives 262144. Bytes that do not look like a PNG skip this check and go to the decoder as
    // they are.
    const uint64_t most = static_cast<uint64_t>(width) * height * 4;
    if (most > kMaxPixelBytes - m_budget->pixelBytes) return kErrFormat;
  }
  IImage2D* image = nullptr;
  swvPNGLoadBuffer(m_system, static_cast<int32_t>(in.left), in.p, &image);
  if (image == nullptr) return kErrFormat;
  // The budget is charged with what the decoded image really takes, from its own size and format,
  // which may differ from the estimate above. Hence the second check.
  const uint64_t pixels = static_cast<uint64_t>(image->getWidth()) *
                          static_cast<uint64_t>(image->getHeight()) *
                          static_cast<uint64_t>(BytesPerPixel(image->getFormat()));
  if (pixels > kMaxPixelBytes - m_budget->pixelBytes) {
    image->Release();
    return kErrFormat;
  }
  m_budget->pixelBytes += pixels;
  image->setUserID(static_cast<int32_t>(userId));
  // Adding the image to the world lets later sections find it by user id; the local reference is
  // dropped whether or not that worked.
  const bool added = m_world->AddImage(image);
  image->Release();
  return added ? kOk : kErrMemory;
}

int32_t Reader::ReadExternal(Cursor in) {
  uint16_t length = 0;
  const uint8_t* name;
  if (!in.U16(&length) || length == 0 || length > kMaxNameBytes || !in.Take(length, &name) ||
      in.left != 0 || m_depth + 1 >= kMaxExternalDepth)
    return kErrFormat;
  char text[kMaxNameBytes + 1];
  memcpy(text, name, length);
  text[length] = 0;
  // A zero byte inside the name would make the host open a shorter name than the one the file
  // states, so such a name is refused.
  if (strlen(text) != length) return kErrFormat;
  // Every file opened for the scene counts, at every level: a few sections
  // naming files that name files again cannot multiply into millions of reads.
  if (m_budget->externalFiles >= kMaxExternalFiles) return kErrFormat;
  // Charged before the file is opened, so names that cannot be read use up the allowance too.
  ++m_budget->externalFiles;
  int32_t code = kOk;
  uint32_t size = 0;
  uint8_t* bytes = ReadNamedFile(text, &size, &code);
  if (bytes == nullptr) return code;
  if (size > kMaxExternalBytes - m_budget->externalBytes) {
    Free(bytes);
    return kErrFormat;
  }
  m_budget->externalBytes += size;
  // The nested file's objects count against this world's limits too.
  Reader nested(m_system, m_depth + 1, m_budget);
  World* other = nested.Read(bytes, size, &code);
  Free(bytes);
  if (other == nullptr) return code;
  code = m_world->Adopt(*other);
  other->Release();
  return code;
}

// Hands the parameter to the object's own implementation.
bool AddParameter(IObject3D* object, int32_t id, const uint8_t* bytes, int32_t length) {
  // The type number is what justifies each unchecked downcast, so a case must name the class that
  // reports that type. Objects of other types take no parameters and fail the section.
  switch (object->getType()) {
    case kTypeGroup:
      return static_cast<Group*>(object)->AddUserParameter(id, bytes, length);
    case kTypeCamera:
      return static_cast<Camera*>(object)->AddUserParameter(id, bytes, length);
    case kTypeMesh:
      return static_cast<Mesh*>(object)->AddUserParameter(id, bytes, length);
    case kTypeSprite3D:
      return static_cast<Sprite3D*>(object)->AddUserParameter(id, bytes, length);
    case kTypeImage2D:
      return static_cast<Image2D*>(object)->AddUserParameter(id, bytes, length);
    case kTypeTexture2D:
      return static_cast<Texture2D*>(object)->AddUserParameter(id, bytes, length);
    case kTypeWorld:
      return static_cast<World*>(object)->AddUserParameter(id, bytes, length);
    default:
      return false;
  }
}

bool AddTrackTo(IObject3D* object, IAnimationTrack* track) {
  // Accepts the same five types as IsNodeType; a type added to one belongs in the other as well,
  // or ReadTrack would accept a target here refused.
  switch (object->getType()) {
    case kTypeGroup:
      return static_cast<Group*>(object)->AddTrack(track);
    case kTypeCamera:
      return static_cast<Camera*>(object)->AddTrack(track);
    case kTypeMesh:
      return static_cast<Mesh*>(object)->AddTrack(track);
    case kTypeSprite3D:
      return static_cast<Sprite3D*>(object)->AddTrack(track);
    case kTypeWorld:
      return static_cast<World*>(object)->AddTrack(track);
    default:
      return false;
  }
}

int32_t Reader::ReadUserParameter(Cursor in) {
  uint32_t userId = 0, id = 0;
  if (!in.U32(&userId) || !in.U32(&id)) return kErrFormat;
  IObject3D* object = Known(userId);
  if (object == nullptr) return kErrFormat;
  const bool added =
      AddParameter(object, static_cast<int32_t>(id), in.p, static_cast<int32_t>(in.left));
  object->Release();
  return added ? kOk : kErrFormat;
}

int32_t Reader::ReadSprite(Cursor in) {
  uint32_t userId = 0, parentId = 0, imageId = 0;
  uint8_t scaled = 0;
  int32_t crop[4] = {0, 0, 0, 0};
  if (!in.U32(&userId) || !in.U32(&parentId)) return kErrFormat;
  Sprite3D* sprite = New<Sprite3D>();
  if (sprite == nullptr) return kErrMemory;
  sprite->AddRef();
  int32_t code = Attach(sprite, userId, parentId, &in);
  if (code == kOk && (!in.U32(&imageId) || !in.U8(&scaled) || scaled > 1)) code = kErrFormat;
  if (code == kOk) sprite->SetScaled(scaled == 1);
  // The values are stored unsigned and reinterpreted, so 0xFFFFFFFF becomes -1; each must lie
  // within plus or minus kMaxCrop.
  for (int i = 0; code == kOk && i < 4; ++i) {
    uint32_t v = 0;
    if (!in.U32(&v)) code = kErrFormat;
    crop[i] = static_cast<int32_t>(v);
    if (crop[i] < -kMaxCrop || crop[i] > kMaxCrop) code = kErrFormat;
  }
  if (code == kOk && in.left != 0) code = kErrFormat;
  // Image id 0 leaves the sprite without an image. Any other id must name an image read earlier.
  if (code == kOk && imageId != 0) {
    IObject3D* image = Known(imageId);
    if (image != nullptr && image->getType() == kTypeImage2D)
      sprite->setImage(static_cast<Image2D*>(image));
    else
      code = kErrFormat;
    if (image != nullptr) image->Release();
  }
  // A crop whose last two values are both zero means none was given, and the sprite keeps its
  // default.
  if (code == kOk && (crop[2] != 0 || crop[3] != 0))
    sprite->setCrop(crop[0], crop[1], crop[2], crop[3]);
  sprite->Release();
  return code;
}

namespace {

// Number of floats in one keyframe of the property; 0 marks a property this reader does not
// animate, which ReadTrack refuses.
int32_t ComponentsOf(uint32_t property) {
  switch (property) {
    case kPropertyAlpha:
      return 1;
    case kPropertyColor:
    case kPropertyScale:
    case kPropertyTranslation:
      return 3;
    case kPropertyOrientation:
      return 4;
    default:
      return 0;
  }
}

bool IsNodeType(int32_t type) {
  return type == kTypeGroup || type == kTypeCamera || type == kTypeMesh || type == kTypeSprite3D ||
         type == kTypeWorld;
}

// Keyframe times and values of one track, on the kit's heap.
struct Keyframes {
  int32_t* times = nullptr;
  float* values = nullptr;
  ~Keyframes() {
    Free(times);
    Free(values);
  }
};

}  // namespace

int32_t Reader::ReadTrack(Cursor in) {
  uint32_t targetId = 0, controllerId = 0, duration = 0, repeat = 0;
  float speed = 0, sequenceTime = 0;
  uint32_t worldTime = 0;
  uint16_t property = 0, count = 0;
  if (!in.U32(&targetId) || !in.U32(&controllerId) || !in.F32(&speed) || !in.U32(&worldTime) ||
      !in.F32(&sequenceTime) || !in.U32(&duration) || !in.U32(&repeat) || !in.U16(&property) ||
      !in.U16(&count) || duration < 1 || duration > 0x7FFFFFFF || repeat > 1 || count < 1 ||
      count > kMaxKeyframes || !CountObject())
    return kErrFormat;
  // The size must match exactly before anything is allocated. A time takes 4 bytes and each
  // component 4 more, so two translation keyframes need 2 * (4 + 12) = 32 bytes.
  const int32_t components = ComponentsOf(property);
  if (components == 0 ||
      in.left != static_cast<uint32_t>(count) * (4u + 4u * static_cast<uint32_t>(components)))
    return kErrFormat;
  IObject3D* target = Known(targetId);
  if (target == nullptr) return kErrFormat;
  const int32_t type = target->getType();
  // Colour can be animated on meshes, sprites and the world; the other properties need just a
  // node.
  const bool fits = property == kPropertyColor
                        ? type == kTypeMesh || type == kTypeSprite3D || type == kTypeWorld
                        : IsNodeType(type);
  Keyframes keys;
  keys.times = static_cast<int32_t*>(Allocate(count * sizeof(int32_t)));
  keys.values = static_cast<float*>(Allocate(count * static_cast<uint32_t>(components) * 4u));
  int32_t code = !fits                                             ? kErrFormat
                 : keys.times == nullptr || keys.values == nullptr ? kErrMemory
                                                                   : kOk;
  for (uint32_t i = 0; code == kOk && i < count; ++i) {
    uint32_t t = 0;
    // A time may equal the duration but not exceed it. The duration was limited to 0x7FFFFFFF
    // above, so the cast below keeps the value.
    if (!in.U32(&t) || t > duration) code = kErrFormat;
    keys.times[i] = static_cast<int32_t>(t);
    for (int32_t c = 0; code == kOk && c < components; ++c)
      if (!in.F32(&keys.values[i * static_cast<uint32_t>(components) + static_cast<uint32_t>(c)]))
        code = kErrFormat;
  }
  AnimationController* controller = nullptr;
  // The first track to name a controller id creates the controller and sets its speed and
  // position. A later track with the same id shares it, and the speed and times stored with that
  // track are read but not applied.
  for (uint32_t i = 0; code == kOk && i < m_controllerCount; ++i)
    if (m_controllers[i].id == controllerId) controller = m_controllers[i].controller;
  if (code == kOk && controller == nullptr) {
    controller = m_controllerCount < kMaxControllers ? New<AnimationController>() : nullptr;
    if (controller == nullptr) {
      code = m_controllerCount < kMaxControllers ? kErrMemory : kErrFormat;
    } else {
      controller->setUserID(static_cast<int32_t>(controllerId));
      controller->setSpeed(speed, 0);
      controller->setPosition(sequenceTime, static_cast<int32_t>(worldTime));
      // The table keeps the reference from New until the Reader is destroyed, so the controller is
      // not released below with the track and sequence.
      m_controllers[m_controllerCount++] = ControllerEntry{controllerId, controller};
    }
  }
  KeyframeSequence* sequence = code == kOk ? New<KeyframeSequence>() : nullptr;
  AnimationTrack* track = nullptr;
  if (code == kOk && sequence == nullptr) {
    code = kErrMemory;
  } else if (code == kOk &&
             !sequence->Init(static_cast<int32_t>(duration), repeat == 1, components,
                             property == kPropertyOrientation, count, keys.times, keys.values)) {
    code = kErrFormat;
  } else if (code == kOk) {
    track = New<AnimationTrack>(static_cast<IAnimationController*>(controller),
                                static_cast<IKeyframeSequence*>(sequence),
                                static_cast<int32_t>(property));
    code = track == nullptr ? kErrMemory : AddTrackTo(target, track) ? kOk : kErrFormat;
  }
  if (track != nullptr) track->Release();
  if (sequence != nullptr) sequence->Release();
  target->Release();
  return code;
}

int32_t Reader::ReadAppearance(Cursor in) {
  uint32_t userId = 0, textureId = 0, layer = 0;
  uint8_t blending = 0, depthTest = 0, depthWrite = 0;
  float threshold = 0;
  // The threshold test is written as a negated range, so anything not provably between 0 and 1
  // fails.
  if (!in.U32(&userId) || !in.U32(&layer) || !in.U8(&blending) || !in.F32(&threshold) ||
      !in.U8(&depthTest) || !in.U8(&depthWrite) || !in.U32(&textureId) || in.left != 0 ||
      !IsBlendingMode(blending) || !(threshold >= 0 && threshold <= 1) || depthTest > 1 ||
      depthWrite > 1)
    return kErrFormat;
  IObject3D* target = Known(userId);
  if (target == nullptr) return kErrFormat;
  Appearance* appearance =
      target->getType() == kTypeMesh       ? static_cast<Mesh*>(target)->AppearanceOf()
      : target->getType() == kTypeSprite3D ? static_cast<Sprite3D*>(target)->AppearanceOf()
                                           : nullptr;
  IObject3D* texture = textureId != 0 ? Known(textureId) : nullptr;
  int32_t code = kOk;
  // Everything is checked before the first setter runs. A texture is allowed on a mesh only, and
  // texture id 0 clears the texture instead of leaving the old one.
  if (appearance == nullptr ||
      (textureId != 0 && (texture == nullptr || texture->getType() != kTypeTexture2D ||
                          target->getType() != kTypeMesh))) {
    code = kErrFormat;
  } else {
    appearance->setLayer(static_cast<int32_t>(layer));
    appearance->setBlending(blending);
    appearance->setAlphaThreshold(threshold);
    appearance->setDepthTestEnable(depthTest);
    appearance->setDepthWriteEnable(depthWrite);
    appearance->setTexture(texture != nullptr ? static_cast<Texture2D*>(texture) : nullptr);
  }
  if (texture != nullptr) texture->Release();
  target->Release();
  return code;
}

int32_t Reader::ReadTexture(Cursor in) {
  uint32_t userId = 0, imageId = 0, blendColor = 0;
  uint8_t function = 0, filter = 0, wrapS = 0, wrapT = 0;
  if (!in.U32(&userId) || !in.U32(&imageId) || !in.U8(&function) || !in.U32(&blendColor) ||
      !in.U8(&filter) || !in.U8(&wrapS) || !in.U8(&wrapT) || in.left != 0 || !CountObject())
    return kErrFormat;
  IObject3D* image = Known(imageId);
  Texture2D* texture =
      image != nullptr && image->getType() == kTypeImage2D ? New<Texture2D>() : nullptr;
  int32_t code = image == nullptr || image->getType() != kTypeImage2D ? kErrFormat
                 : texture == nullptr                                 ? kErrMemory
                                                                      : kOk;
  // The enumerated bytes are not checked while reading; the setters judge them, and a result other
  // than kOk makes the section invalid.
  if (code == kOk &&
      (texture->setImage(static_cast<Image2D*>(image)) != kOk ||
       texture->setBlending(function) != kOk || texture->setFiltering(filter) != kOk ||
       texture->setWrapping(wrapS, wrapT) != kOk))
    code = kErrFormat;
  if (code == kOk) {
    texture->setUserID(static_cast<int32_t>(userId));
    texture->setBlendColor(blendColor);
    if (!m_world->AddTexture(texture)) code = kErrMemory;
  }
  if (texture != nullptr) texture->Release();
  if (image != nullptr) image->Release();
  return code;
}

int32_t Reader::ReadMesh(Cursor in) {
  uint32_t userId = 0, parentId = 0;
  if (!in.U32(&userId) || !in.U32(&parentId)) return kErrFormat;
  Mesh* mesh = New<Mesh>();
  if (mesh == nullptr) return kErrMemory;
  mesh->AddRef();
  int32_t code = Attach(mesh, userId, parentId, &in);
  uint16_t vertices = 0, triangles = 0;
  uint8_t textured = 0;
  // The exact size is checked before allocating, so the arrays cannot outgrow the bytes held. A
  // vertex takes 6 bytes of position and 4 of colour, plus 8 of texture coordinates if textured: 4
  // textured vertices and 2 triangles need 4 * 18 + 2 * 6 = 84.
  if (code == kOk &&
      (!in.U16(&vertices) || !in.U16(&triangles) || !in.U8(&textured) || vertices < 1 ||
       triangles < 1 || textured > 1 || vertices > kMaxVertices - m_budget->vertices ||
       triangles > kMaxTriangles - m_budget->triangles ||
       in.left != vertices * (textured ? 18u : 10u) + triangles * 6u))
    code = kErrFormat;
  int16_t* positions = nullptr;
  uint32_t* colors = nullptr;
  float* texCoords = nullptr;
  uint16_t* indices = nullptr;
  if (code == kOk) {
    positions = static_cast<int16_t*>(Allocate(vertices * 3u * sizeof(int16_t)));
    colors = static_cast<uint32_t*>(Allocate(vertices * sizeof(uint32_t)));
    texCoords = textured ? static_cast<float*>(Allocate(vertices * 2u * sizeof(float))) : nullptr;
    indices = static_cast<uint16_t*>(Allocate(triangles * 3u * sizeof(uint16_t)));
    if (positions == nullptr || colors == nullptr || indices == nullptr ||
        (textured && texCoords == nullptr))
      code = kErrMemory;
  }
  for (uint32_t i = 0; code == kOk && i < vertices; ++i) {
    if (!in.I16(&positions[i * 3]) || !in.I16(&positions[i * 3 + 1]) ||
        !in.I16(&positions[i * 3 + 2]) || !in.U32(&colors[i]) ||
        (textured && (!in.F32(&texCoords[i * 2]) || !in.F32(&texCoords[i * 2 + 1]))))
      code = kErrFormat;
  }
  // Each index must name one of this mesh's vertices; with 4 vertices the highest allowed is 3.
  for (uint32_t i = 0; code == kOk && i < triangles * 3u; ++i)
    if (!in.U16(&indices[i]) || indices[i] >= vertices) code = kErrFormat;
  if (code == kOk && !mesh->Init(vertices, positions, colors, texCoords, triangles, indices))
    code = kErrMemory;
  if (code == kOk) {
    m_budget->vertices += vertices;
    m_budget->triangles += triangles;
  }
  // The arrays belong to this method and are freed on every path, after a successful Init too.
  Free(positions);
  Free(colors);
  Free(texCoords);
  Free(indices);
  mesh->Release();
  return code;
}

// Sets the remaining properties of a node that an earlier section created. All fields are read and
// checked before the object is looked up, so a malformed section changes nothing.
int32_t Reader::ReadNode(Cursor in) {
  uint32_t userId = 0, scope = 0;
  float orientation[4], scale[3], alpha = 0;
  uint8_t rendering = 0, picking = 0;
  if (!in.U32(&userId)) return kErrFormat;
  for (float& v : orientation)
    if (!in.F32(&v)) return kErrFormat;
  for (float& v : scale)
    if (!in.F32(&v)) return kErrFormat;
  if (!in.F32(&alpha) || !in.U32(&scope) || !in.U8(&rendering) || !in.U8(&picking) ||
      in.left != 0 || !(alpha >= 0 && alpha <= 1) || rendering > 1 || picking > 1)
    return kErrFormat;
  IObject3D* object = Known(userId);
  if (object == nullptr) return kErrFormat;
  const bool isNode = IsNodeType(object->getType());
  if (isNode) {
    INode* node = static_cast<INode*>(object);
    node->setOrientation(orientation[0], orientation[1], orientation[2], orientation[3]);
    node->setScale(scale[0], scale[1], scale[2]);
    node->setAlphaFactor(alpha);
    node->setScope(static_cast<int32_t>(scope));
    node->setRenderingEnable(rendering);
    node->setPickingEnable(picking);
  }
  object->Release();
  return isNode ? kOk : kErrFormat;
}

int32_t Reader::ReadBackground(Cursor in) {
  uint32_t imageId = 0;
  if (!in.U32(&imageId) || in.left != 0) return kErrFormat;
  // Id 0 finds nothing and is refused, so this section can set a background image but not remove
  // one.
  IObject3D* image = Known(imageId);
  const bool isImage = image != nullptr && image->getType() == kTypeImage2D;
  if (isImage) m_world->setBackgroundImage(static_cast<Image2D*>(image));
  if (image != nullptr) image->Release();
  return isImage ? kOk : kErrFormat;
}

}  // namespace

World* ParseScene(ISwerve* system, const uint8_t* bytes, uint32_t length, uint32_t depth,
                  int32_t* result) {
  Budget budget;
  Reader reader(system, depth, &budget);
  return reader.Read(bytes, length, result);
}

// Returns a block the caller must free, or null with the reason in *result; *length is written
// only on success. A host that cannot open, seek or fully read the file leaves the initial kErrIo,
// while an empty or oversized file is a format error.
uint8_t* ReadNamedFile(const char* name, uint32_t* length, int32_t* result) {
  *result = kErrIo;
  void* manager = swvFileManagerGetInstance();
  if (manager == nullptr) return nullptr;
  void* file = nullptr;
  uint8_t* bytes = nullptr;
  if (swvFileManagerOpenFileForReading(manager, name, &file) && file != nullptr) {
    const int32_t size = swvFileSize(file);
    if (size <= 0 || static_cast<uint32_t>(size) > kMaxFileBytes) {
      *result = kErrFormat;
    } else if (swvFileSeek(file, SWV_SEEK_SET, 0)) {
      bytes = static_cast<uint8_t*>(Allocate(static_cast<uint32_t>(size)));
      if (bytes == nullptr) {
        *result = kErrMemory;
      } else if (swvFileReadBytes(file, bytes, size) != size) {
        Free(bytes);
        bytes = nullptr;
      } else {
        *length = static_cast<uint32_t>(size);
        *result = kOk;
      }
    }
    swvFileRelease(file);
  }
  swvFileManagerRelease(manager);
  return bytes;
}

}  // namespace m3g::kit

// Entry point with C linkage through which decompressed bytes reach a sink. Empty or negative
// chunks stop here with 0, so the conversion to unsigned in AcceptInflated does not see a negative
// count from this path.
extern "C" int32_t decompress_AcceptBytes(void* sink, int32_t n, const uint8_t* bytes) {
  auto* target = static_cast<swvDecompressSink*>(sink);
  if (target == nullptr || target->accept == nullptr || bytes == nullptr || n <= 0) return 0;
  return target->accept(target->self, n, bytes);
}
