// The kit's system object, its objects and the drawing of worlds.
#include <math.h>
#include <string.h>

#include "kit_objects.h"
#include "m3g/host_hooks.h"

namespace m3g::kit {

namespace {

// Both hooks are null until SetAllocator is called; until then Allocate and Free go to the system
// pair.
swvAllocateFn g_allocate = nullptr;
swvFreeFn g_free = nullptr;
int32_t g_serial = 0;

// 0 stands for an unknown format, which initFromPixels refuses.
int32_t BytesPerPixel(int32_t format) {
  switch (format) {
    case kFormatAlpha:
    case kFormatLuminance:
      return 1;
    case kFormatLuminanceAlpha:
      return 2;
    case kFormatRGB:
      return 3;
    case kFormatRGBA:
      return 4;
    default:
      return 0;
  }
}

constexpr float kPi = 3.14159265358979f;

}  // namespace

// Null means either a failed allocation or a refused size: zero, or more than the int32_t passed
// to the system hook can hold.
void* Allocate(uint32_t size) {
  if (size == 0 || size > 0x7FFFFFFFu) return nullptr;
  return g_allocate != nullptr ? g_allocate(size) : swvSystemAllocate(static_cast<int32_t>(size));
}

// Null is accepted, so destructors and failure paths need no check of their own.
void Free(void* block) {
  if (block == nullptr) return;
  if (g_free != nullptr)
    g_free(block);
  else
    swvSystemFree(block);
}

void SetAllocator(swvAllocateFn allocate, swvFreeFn release) {
  g_allocate = allocate;
  g_free = release;
}

int32_t NextSerial() { return g_serial = (g_serial + 1) & 0x7FFFFFFF; }

// Each concrete class has its own m_parent, so the type code picks the cast and must match the
// object's real class. A new node type needs a case here, or its parent is silently left unset.
void SetParent(INode* node, INode* parent) {
  switch (node->getType()) {
    case kTypeGroup:
      static_cast<Group*>(node)->m_parent = parent;
      break;
    case kTypeCamera:
      static_cast<Camera*>(node)->m_parent = parent;
      break;
    case kTypeMesh:
      static_cast<Quad*>(node)->m_parent = parent;
      break;
    case kTypeSprite3D:
      static_cast<Sprite3D*>(node)->m_parent = parent;
      break;
    case kTypeWorld:
      static_cast<World*>(static_cast<IWorld*>(node))->m_parent = parent;
      break;
    default:
      break;
  }
}

// ---- Animation ----

KeyframeSequence::~KeyframeSequence() {
  Free(m_times);
  Free(m_values);
}

// Takes keyframe times that never go back and lie in 0..duration (equal times are allowed) and
// three floats per keyframe, and copies both. Everything is checked before anything is allocated.
// Call it once per object, as the arrays are assigned without freeing earlier ones.
bool KeyframeSequence::Init(int32_t duration, bool loop, int32_t count, const int32_t* times,
                            const float* values) {
  if (duration < 1 || count < 1) return false;
  for (int32_t i = 0; i < count; ++i)
    if (times[i] < 0 || times[i] > duration || (i > 0 && times[i] < times[i - 1])) return false;
  m_times = static_cast<int32_t*>(Allocate(static_cast<uint32_t>(count) * sizeof(int32_t)));
  m_values = static_cast<float*>(Allocate(static_cast<uint32_t>(count) * 3 * sizeof(float)));
  // If just one array was allocated, the destructor frees it; m_count is not set on this path.
  if (m_times == nullptr || m_values == nullptr) return false;
  for (int32_t i = 0; i < count; ++i) {
    m_times[i] = times[i];
    for (int k = 0; k < 3; ++k) m_values[i * 3 + k] = values[i * 3 + k];
  }
  m_duration = duration;
  m_loop = loop;
  m_count = count;
  return true;
}

// Finds the two keyframes around t and blends them linearly. With keyframes at 0 and 1000 whose x
// is 0 and 8, a looping sequence of duration 1000 sampled at 1250 wraps to 250, so f is 0.25 and x
// is 2.
void KeyframeSequence::Sample(float t, float out[3]) const {
  const float duration = static_cast<float>(m_duration);
  // Only NaN differs from itself. NaN and huge times count as 0, so the wrap and the search below
  // work on an ordinary number.
  if (!(t == t) || t > 1e30f || t < -1e30f) t = 0;
  if (m_loop) {
    t = fmodf(t, duration);
    // fmodf keeps the sign of t: with duration 1000, -250 stays -250 and becomes 750 here.
    if (t < 0) t += duration;
  } else {
    t = t < 0 ? 0 : t > duration ? duration : t;
  }
  // After the scan i is the number of keyframes at or before t. When several share one time the
  // last of them wins, which lets a sequence jump.
  int32_t i = 0;
  while (i < m_count && static_cast<float>(m_times[i]) <= t) ++i;
  // Keyframe i - 1 is at or before t, keyframe i after it.
  if (i == 0 || i == m_count) {
    // Outside the keyframes the nearest one is held, also when looping: with keyframes at 200 and
    // 800 of 1000, a time of 900 gives the one at 800, with no blend towards the next round.
    const int32_t k = i == 0 ? 0 : m_count - 1;
    for (int c = 0; c < 3; ++c) out[c] = m_values[k * 3 + c];
    return;
  }
  const float t0 = static_cast<float>(m_times[i - 1]), t1 = static_cast<float>(m_times[i]);
  const float f = t1 > t0 ? (t - t0) / (t1 - t0) : 0;
  for (int c = 0; c < 3; ++c)
    out[c] = m_values[(i - 1) * 3 + c] + f * (m_values[i * 3 + c] - m_values[(i - 1) * 3 + c]);
}

// The controller turns world time into sequence time. When it is not active the result is false
// and out is left untouched, so the caller can keep the node's present translation.
bool SampleTrack(IAnimationTrack* track, int32_t worldTime, float out[3]) {
  auto* t = static_cast<AnimationTrack*>(track);
  if (!t->Controller()->IsActive(worldTime)) return false;
  t->Sequence()->Sample(t->Controller()->getPosition(worldTime), out);
  return true;
}

// ---- Camera ----

int32_t Camera::getProjectionParams(int32_t count, float* params, int32_t* type) {
  // The type is written before the arguments are checked, so it is available even when the call
  // then fails.
  if (type != nullptr) *type = m_projection;
  if (count < 0 || (count > 0 && params == nullptr)) return kErrArgument;
  // At most four values exist; entries of params beyond them are not written.
  for (int32_t i = 0; i < count && i < 4; ++i) params[i] = m_params[i];
  return kOk;
}

void Camera::setPerspective(float fovy, float aspect, float nearZ, float farZ) {
  m_projection = kProjectionPerspective;
  m_params[0] = fovy;
  m_params[1] = aspect;
  m_params[2] = nearZ;
  m_params[3] = farZ;
}

void Camera::setParallel(float height, float aspect, float nearZ, float farZ) {
  // Borrowed to store the four values, with the height in the slot of the field of view. It also
  // sets the perspective type, so the type must be set after this call.
  setPerspective(height, aspect, nearZ, farZ);
  m_projection = kProjectionParallel;
}

void Camera::setGeneric(const float matrix[16]) {
  m_projection = kProjectionGeneric;
  for (int i = 0; i < 16; ++i) m_generic[i] = matrix[i];
}

// Fills a column-major matrix as glLoadMatrixf expects it. The camera looks down negative z, and
// near and far map to -1 and 1 in depth.
void Camera::ProjectionMatrix(float m[16]) const {
  for (int i = 0; i < 16; ++i) m[i] = 0;
  if (m_projection == kProjectionGeneric) {
    for (int i = 0; i < 16; ++i) m[i] = m_generic[i];
    return;
  }
  // A zero aspect, like a zero height, tangent or depth range below, is replaced so that no
  // division by zero reaches the matrix.
  const float aspect = m_params[1] != 0 ? m_params[1] : 1.0f;
  const float nearZ = m_params[2];
  const float farZ = m_params[3];
  const float depth = nearZ != farZ ? nearZ - farZ : -1.0f;
  if (m_projection == kProjectionPerspective) {
    // Degrees times pi / 360 is half the angle in radians: a field of view of 90 gives tan 45
    // degrees, so f is 1.
    const float t = tanf(m_params[0] * kPi / 360.0f);
    const float f = t != 0 ? 1.0f / t : 1.0f;
    m[0] = f / aspect;
    m[5] = f;
    // With near 1 and far 101, depth is -100, m[10] is -1.02 and m[14] is -2.02. A point at z = -1
    // gets -1 / 1 = -1 and one at z = -101 gets 101 / 101 = 1.
    m[10] = (farZ + nearZ) / depth;
    m[11] = -1.0f;
    m[14] = 2.0f * farZ * nearZ / depth;
  } else {
    const float height = m_params[0] != 0 ? m_params[0] : 1.0f;
    // The height spans the whole view, hence the 2: height 2 and aspect 1.5 give 2/3 across and 1
    // upwards.
    m[0] = 2.0f / (height * aspect);
    m[5] = 2.0f / height;
    m[10] = 2.0f / depth;
    m[14] = (farZ + nearZ) / depth;
    m[15] = 1.0f;
  }
}

// ---- Image2D ----

Image2D::Image2D() { memset(&m_record, 0, sizeof m_record); }

Image2D::~Image2D() { Free(m_record.pixels); }

int32_t Image2D::initFromPixels(int32_t format, int32_t width, int32_t height, int32_t byteCount,
                                const uint8_t* pixels) {
  const int32_t bpp = BytesPerPixel(format);
  // The byte count must match exactly, with no row padding: a 5 by 3 RGB image takes 45 bytes. The
  // product is formed in 64 bits so it cannot wrap into a matching count.
  if (bpp == 0 || width <= 0 || height <= 0 || pixels == nullptr || width > 2048 ||
      height > 2048 || static_cast<int64_t>(width) * height * bpp != byteCount)
    return kErrArgument;
  // The copy is made before the old pixels are freed, so a failure leaves the image as it was and
  // the source may even be the image's own pixels.
  uint8_t* copy = static_cast<uint8_t*>(Allocate(static_cast<uint32_t>(byteCount)));
  if (copy == nullptr) return kErrMemory;
  memcpy(copy, pixels, static_cast<size_t>(byteCount));
  Free(m_record.pixels);
  m_record.width = width;
  m_record.height = height;
  m_record.format = format;
  m_record.pixels = copy;
  return kOk;
}

int32_t Image2D::initFromIndices(int32_t format, int32_t width, int32_t height, int32_t byteCount,
                                 const uint8_t* indices, int32_t paletteBytes,
                                 const uint8_t* palette) {
  // An unknown format makes this 0; the format test comes first in the condition below, so the
  // remainder by bpp is never taken with it.
  const int32_t bpp = BytesPerPixel(format);
  if ((format != kFormatRGB && format != kFormatRGBA) || width <= 0 || height <= 0 ||
      width > 2048 || height > 2048 || indices == nullptr || palette == nullptr ||
      static_cast<int64_t>(width) * height != byteCount || paletteBytes <= 0 ||
      paletteBytes % bpp != 0)
    return kErrArgument;
  // Palette entries have the image's own format, so 12 bytes of RGB hold four colours and the
  // valid indices are 0 to 3.
  const int32_t entries = paletteBytes / bpp;
  const uint32_t size = static_cast<uint32_t>(byteCount) * static_cast<uint32_t>(bpp);
  uint8_t* pixels = static_cast<uint8_t*>(Allocate(size));
  if (pixels == nullptr) return kErrMemory;
  for (int32_t i = 0; i < byteCount; ++i) {
    // An index past the palette drops the partly filled copy; the image keeps its former pixels.
    if (indices[i] >= entries) {
      Free(pixels);
      return kErrFormat;
    }
    memcpy(pixels + i * bpp, palette + indices[i] * bpp, static_cast<size_t>(bpp));
  }
  Free(m_record.pixels);
  m_record.width = width;
  m_record.height = height;
  m_record.format = format;
  m_record.pixels = pixels;
  return kOk;
}

// ---- Quad ----

Quad::~Quad() {
  // Deleting the buffer is a GL call, so the context must be current when a quad that has been
  // drawn is destroyed.
  if (m_buffer != 0) glDeleteBuffersSUPERSCAPE(1, &m_buffer);
}

// Packs the stored R, G, B, A bytes back into 0xAARRGGBB. A corner outside 0..3 gives 0, the same
// as transparent black.
uint32_t Quad::getColor(int32_t corner) {
  if (corner < 0 || corner > 3) return 0;
  const uint8_t* c = m_colors + corner * 4;
  return static_cast<uint32_t>(c[3]) << 24 | static_cast<uint32_t>(c[0]) << 16 |
         static_cast<uint32_t>(c[1]) << 8 | c[2];
}

// Splits each 0xAARRGGBB into the byte order GL reads: 0x80FF4000 is stored as FF, 40, 00, 80.
// Call it before the first Draw, which copies these arrays into the vertex buffer once.
void Quad::SetCorners(const int16_t positions[12], const uint32_t colors[4]) {
  memcpy(m_positions, positions, sizeof m_positions);
  for (int i = 0; i < 4; ++i) {
    m_colors[i * 4 + 0] = static_cast<uint8_t>(colors[i] >> 16);
    m_colors[i * 4 + 1] = static_cast<uint8_t>(colors[i] >> 8);
    m_colors[i * 4 + 2] = static_cast<uint8_t>(colors[i]);
    m_colors[i * 4 + 3] = static_cast<uint8_t>(colors[i] >> 24);
  }
}

void Quad::Draw() {
  // The buffer is built on the first draw, when a GL context is there. A failure in building its
  // contents is remembered, so later frames skip the quad instead of trying again.
  if (m_buffer == 0 && !m_bufferFailed) {
    swvVertexData data = {};
    data.count = 4;
    data.positionCode = 4;  // 16-bit components
    data.positions = m_positions;
    data.colorCode = 4;  // RGBA
    data.colors = m_colors;
    data.alphaFactor = 0x10000;
    swvPopulateVBOFn fill = swvGetGLPopulateVBO();
    // The fill hook is called twice: without a destination it gives the size needed, then it
    // writes the bytes. A different size the second time counts as a failure.
    const int32_t size = fill != nullptr ? fill(&data, nullptr, &m_format) : 0;
    void* bytes = size > 0 ? Allocate(static_cast<uint32_t>(size)) : nullptr;
    if (bytes == nullptr || fill(&data, bytes, &m_format) != size || m_format.position.offset < 0) {
      Free(bytes);
      m_bufferFailed = true;
      return;
    }
    glGenBuffersSUPERSCAPE(1, &m_buffer);
    glBindBufferSUPERSCAPE(GL_ARRAY_BUFFER, m_buffer);
    glBufferDataSUPERSCAPE(GL_ARRAY_BUFFER, size, bytes, GL_STATIC_DRAW);
    Free(bytes);
  }
  if (m_buffer == 0) return;
  glBindBufferSUPERSCAPE(GL_ARRAY_BUFFER, m_buffer);
  glEnableClientState(GL_VERTEX_ARRAY);
  // With a buffer bound, GL takes the pointer argument as a byte offset into that buffer.
  glVertexPointer(3, m_format.position.glType, m_format.position.stride,
                  reinterpret_cast<const void*>(static_cast<intptr_t>(m_format.position.offset)));
  // A negative offset means the layout has no colours; the quad is then drawn in GL's current
  // colour. Positions are required and were checked when the buffer was built.
  if (m_format.color.offset >= 0) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, m_format.color.glType, m_format.color.stride,
                   reinterpret_cast<const void*>(static_cast<intptr_t>(m_format.color.offset)));
  }
  glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
  glDisableClientState(GL_COLOR_ARRAY);
  // Unbound again so that later vertex pointers are taken as memory addresses and not as offsets
  // into this buffer.
  glBindBufferSUPERSCAPE(GL_ARRAY_BUFFER, 0);
}

// ---- World ----

World::~World() {
  if (m_camera != nullptr) m_camera->Release();
}

// The caller gets a reference of its own and must release it; renderWorld does so after use.
ICamera* World::getActiveCamera() {
  if (m_camera != nullptr) m_camera->AddRef();
  return m_camera;
}

void World::setActiveCamera(ICamera* camera) {
  // The new camera is referenced before the old one is released, so setting the same camera again
  // cannot destroy it.
  if (camera != nullptr) camera->AddRef();
  if (m_camera != nullptr) m_camera->Release();
  m_camera = camera;
}

IImage2D* World::getImage(int32_t index) {
  IImage2D* image = m_images.At(index);
  if (image != nullptr) image->AddRef();
  return image;
}

// Moves the children of other into this world and adds its images to this world's list. It is not
// undone on failure: children moved so far stay here.
int32_t World::Adopt(World& other) {
  while (other.getChildCount() > 0) {
    // getChild's reference keeps the child alive while it belongs to neither world. If addChild
    // then fails, the release below drops that reference and the child is not put back.
    INode* child = other.getChild(0);
    other.removeChild(child);
    const int32_t result = addChild(child);
    child->Release();
    if (result != kOk) return result;
  }
  for (int32_t i = 0; i < other.m_images.Size(); ++i)
    if (!m_images.Add(other.m_images.At(i))) return kErrMemory;
  return kOk;
}

// ---- Graphics3D ----

Graphics3D::~Graphics3D() {
  if (m_image != nullptr) m_image->Release();
}

// The rectangle x, y, w, h counts rows from the top; renderWorld turns it over for GL. An empty
// rectangle is accepted, an empty back buffer is not.
int32_t Graphics3D::setCroppedBackBufferData(int32_t width, int32_t height, int32_t, int32_t,
                                             int32_t x, int32_t y, int32_t w, int32_t h) {
  if (width <= 0 || height <= 0 || w < 0 || h < 0) return kErrArgument;
  m_width = width;
  m_height = height;
  m_viewport[0] = x;
  m_viewport[1] = y;
  m_viewport[2] = w;
  m_viewport[3] = h;
  return kOk;
}

int32_t Graphics3D::setBackBufferImage2D(IImage2D* image) {
  // Referenced before the old image is released, as the two may be the same. A null image makes
  // the back buffer the target again.
  if (image != nullptr) image->AddRef();
  if (m_image != nullptr) m_image->Release();
  m_image = image;
  return kOk;
}

int32_t Graphics3D::setHints(int32_t depthBuffer, int32_t hints) {
  m_depth = depthBuffer;
  m_hints = hints;
  return kOk;
}

int32_t Graphics3D::setOrientation(int32_t degrees) {
  m_orientation = degrees;
  return kOk;
}

namespace {

// GL state the kit changes, put back after drawing so the host's 2D layer
// finds what it left.
struct SavedGlState {
  GLint viewport[4];
  GLint scissor[4];
  GLfloat clear[4];
  GLboolean scissorOn, depthOn, textureOn, blendOn, cullOn, alphaOn;
  GLboolean vertexArray, colorArray, texCoordArray;

  // Covers just the state renderWorld changes; switching anything else there needs an entry here
  // too. Matrices are left to renderWorld's own push and pop, and Quad::Draw unbinds its buffer
  // itself.
  SavedGlState() {
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    scissorOn = glIsEnabled(GL_SCISSOR_TEST);
    depthOn = glIsEnabled(GL_DEPTH_TEST);
    textureOn = glIsEnabled(GL_TEXTURE_2D);
    blendOn = glIsEnabled(GL_BLEND);
    cullOn = glIsEnabled(GL_CULL_FACE);
    alphaOn = glIsEnabled(GL_ALPHA_TEST);
    vertexArray = glIsEnabled(GL_VERTEX_ARRAY);
    colorArray = glIsEnabled(GL_COLOR_ARRAY);
    texCoordArray = glIsEnabled(GL_TEXTURE_COORD_ARRAY);
  }
  static void Set(GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); }
  static void SetClient(GLenum cap, GLboolean on) {
    on ? glEnableClientState(cap) : glDisableClientState(cap);
  }
  ~SavedGlState() {
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    Set(GL_SCISSOR_TEST, scissorOn);
    Set(GL_DEPTH_TEST, depthOn);
    Set(GL_TEXTURE_2D, textureOn);
    Set(GL_BLEND, blendOn);
    Set(GL_CULL_FACE, cullOn);
    Set(GL_ALPHA_TEST, alphaOn);
    SetClient(GL_VERTEX_ARRAY, vertexArray);
    SetClient(GL_COLOR_ARRAY, colorArray);
    SetClient(GL_TEXTURE_COORD_ARRAY, texCoordArray);
  }
};

void ClearColor(uint32_t argb) {
  glClearColor(static_cast<float>((argb >> 16) & 0xFF) / 255.0f,
               static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
               static_cast<float>(argb & 0xFF) / 255.0f,
               static_cast<float>(argb >> 24) / 255.0f);
}

// Draws the enabled quads below node, offset by the translations above it.
void DrawNode(INode* node, float x, float y, float z) {
  // A disabled node hides everything below it as well.
  if (!node->isRenderingEnabled()) return;
  float t[3];
  node->getTranslation(t);
  // Nodes carry translations only, so the sum on the way down is the whole placement, and a mesh
  // loads it afresh instead of using a matrix stack level per group.
  x += t[0];
  y += t[1];
  z += t[2];
  const int32_t type = node->getType();
  if (type == kTypeMesh) {
    glLoadIdentity();
    glTranslatef(x, y, z);
    static_cast<Quad*>(node)->Draw();
    return;
  }
  // Nodes of other types, such as cameras, draw nothing and are not searched for children.
  if (type != kTypeGroup && type != kTypeWorld) return;
  IGroup* group = static_cast<IGroup*>(node);
  for (int32_t i = 0; i < group->getChildCount(); ++i) {
    INode* child = group->getChild(i);
    DrawNode(child, x, y, z);
    // getChild handed out a reference, which ends here.
    child->Release();
  }
}

// The node's translation in world space.
void WorldPosition(INode* node, float out[3]) {
  out[0] = out[1] = out[2] = 0;
  // The sum starts with the node's own translation and takes in every ancestor up to the root.
  for (; node != nullptr; node = node->getParentNode()) {
    float t[3];
    node->getTranslation(t);
    for (int i = 0; i < 3; ++i) out[i] += t[i];
  }
}

}  // namespace

int32_t Graphics3D::clearBuffers(uint32_t argb) {
  // There must be a target: an image, or a back buffer size set earlier.
  if (m_image == nullptr && m_width <= 0) return kErrState;
  ClearColor(argb);
  glClear(GL_COLOR_BUFFER_BIT | (m_depth ? GL_DEPTH_BUFFER_BIT : 0));
  return kOk;
}

// Draws a world into the target image or, without one, the back buffer: picks the target, saves GL
// state, clears, sets up the camera and walks the nodes.
int32_t Graphics3D::renderWorld(IWorld* world) {
  if (world == nullptr) return kErrArgument;
  swvImage* image = m_image != nullptr ? m_image->getRecord() : nullptr;
  int32_t x = m_viewport[0], y = m_viewport[1], w = m_viewport[2], h = m_viewport[3];
  int32_t targetHeight = m_height;
  if (image != nullptr) {
    // A successful bind must be matched by the release at the end, so nothing between the two
    // returns early.
    if (image->pixels == nullptr || !swvGLBindImage(image)) return kErrState;
    // An image is always drawn whole; the viewport set for the back buffer does not apply.
    x = y = 0;
    w = image->width;
    h = image->height;
    targetHeight = h;
  } else if (m_width <= 0) {
    return kErrState;
  }
  {
    // Its destructor runs at the end of this block, before the image is released, so state is read
    // and put back with the same target bound.
    SavedGlState saved;
    // For a target 480 high, a rectangle at y 20 with height 100 starts at GL row 360. For an
    // image this is 0.
    const GLint glY = targetHeight - y - h;  // GL counts rows from the bottom
    glViewport(x, glY, w, h);
    // glClear ignores the viewport; the scissor is what keeps the clear inside the rectangle.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, glY, w, h);
    ClearColor(world->getBackgroundColor());
    glClear(GL_COLOR_BUFFER_BIT | (m_depth ? GL_DEPTH_BUFFER_BIT : 0));
    m_depth ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);

    // Without an active camera the identity stays, and coordinates from -1 to 1 fill the viewport.
    float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float eye[3] = {0, 0, 0};
    if (ICamera* camera = world->getActiveCamera()) {
      static_cast<Camera*>(camera)->ProjectionMatrix(projection);
      WorldPosition(camera, eye);
      camera->Release();
    }
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadMatrixf(projection);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    float origin[3];
    world->getTranslation(origin);
    DrawNode(world, -eye[0] - origin[0], -eye[1] - origin[1], -eye[2] - origin[2]);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    // The modelview pop comes last, which leaves GL_MODELVIEW as the current matrix mode.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
  }
  // The drawing is done by now, yet a failed release still makes the call report an error.
  if (image != nullptr && !swvGLReleaseImage(image, nullptr)) return kErrState;
  return kOk;
}

// ---- Loader ----

Loader::~Loader() { DropRoot(); }

void Loader::DropRoot() {
  if (m_root != nullptr) m_root->Release();
  m_root = nullptr;
}

int32_t Loader::loadBuffer(int32_t length, const uint8_t* bytes, int32_t flags) {
  // The former root goes first, so after a failed load, even one with bad arguments, the loader
  // holds no root.
  DropRoot();
  if (bytes == nullptr || length <= 0 || flags != 0) return kErrArgument;
  int32_t result = kOk;
  m_root = ParseScene(m_system, bytes, static_cast<uint32_t>(length), 0, &result);
  return m_root != nullptr ? kOk : result;
}

int32_t Loader::loadNamed(const char* name, int32_t flags) {
  DropRoot();
  if (name == nullptr || flags != 0) return kErrArgument;
  int32_t result = kOk;
  uint32_t length = 0;
  uint8_t* bytes = ReadNamedFile(name, &length, &result);
  if (bytes == nullptr) return result;
  m_root = ParseScene(m_system, bytes, length, 0, &result);
  // The file's bytes are freed whether or not parsing worked, so the scene must not point into
  // them.
  Free(bytes);
  return m_root != nullptr ? kOk : result;
}

int32_t Loader::getRootCount(int32_t* count) {
  if (count == nullptr) return kErrArgument;
  *count = m_root != nullptr ? 1 : 0;
  return kOk;
}

int32_t Loader::getRoot(int32_t index, IObject3D** out) {
  if (out == nullptr) return kErrArgument;
  *out = nullptr;
  if (index != 0 || m_root == nullptr) return kErrNotFound;
  // The loader keeps its own reference; the caller releases this one, and the world outlives a
  // later load.
  m_root->AddRef();
  *out = static_cast<IWorld*>(m_root);
  return kOk;
}

// ---- System ----

namespace {

class System final : public ISwerve {
 public:
  int32_t AddRef() override { return ++m_refs; }
  int32_t Release() override {
    const int32_t left = --m_refs;
    // The object lives in a block from the kit's allocator, so it is destroyed in place and given
    // to Free; delete would use the wrong heap.
    if (left == 0) {
      this->~System();
      Free(this);
    }
    return left;
  }
  int32_t QueryInterface(int32_t, void** out) override {
    if (out != nullptr) *out = nullptr;
    return kErrType;
  }
  int32_t getVersion() override { return 0x00010000; }
  int32_t createObject(int32_t type, void** out) override {
    if (out == nullptr) return kErrArgument;
    *out = nullptr;
    // Each object is cast to its interface before it becomes a void pointer, since that cast may
    // shift the address. The caller must read it back as the same interface.
    switch (type) {
      case kTypeGraphics3D:
        *out = static_cast<IGraphics3D*>(New<Graphics3D>());
        break;
      case kTypeGroup:
        *out = static_cast<IGroup*>(New<Group>());
        break;
      case kTypeImage2D:
        *out = static_cast<IImage2D*>(New<Image2D>());
        break;
      case kTypeLoader:
        *out = static_cast<ILoader*>(New<Loader>(this));
        break;
      case kTypeCamera:
        *out = static_cast<ICamera*>(New<Camera>());
        break;
      case kTypeMesh:
        *out = static_cast<IMesh*>(New<Quad>());
        break;
      case kTypeSprite3D:
        *out = static_cast<ISprite3D*>(New<Sprite3D>());
        break;
      case kTypeWorld:
        *out = static_cast<IWorld*>(New<World>());
        break;
      default:
        return kErrType;
    }
    return *out != nullptr ? kOk : kErrMemory;
  }
  int32_t initialize(ISwerve* self, swvAllocateFn allocate, swvFreeFn release) override {
    // The caller must pass this very object and both hooks, as a lone one would allocate and free
    // on different heaps. A second successful call is not possible.
    if (self != this || allocate == nullptr || release == nullptr) return kErrArgument;
    if (m_initialized) return kErrState;
    // Objects made so far came from the host's hooks; the pair stays once set.
    SetAllocator(allocate, release);
    m_initialized = true;
    return kOk;
  }
  int32_t getHashCode(IObject3D* object) override {
    // Drops the low four address bits and keeps the result non-negative: address 0x1230 gives
    // 0x123. The value identifies an object only while it lives.
    return static_cast<int32_t>((reinterpret_cast<uintptr_t>(object) >> 4) & 0x7FFFFFFF);
  }

 private:
  ~System() override {}

  // Starts at the creator's reference, which swvNew passes on to its caller.
  int32_t m_refs = 1;
  bool m_initialized = false;
};

}  // namespace

}  // namespace m3g::kit

extern "C" int swvNew(m3g::ISwerve** out) {
  if (out == nullptr) return m3g::kErrArgument;
  *out = m3g::kit::New<m3g::kit::System>();
  return *out != nullptr ? m3g::kOk : m3g::kErrMemory;
}
