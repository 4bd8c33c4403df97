// The kit's object implementations, shared by its object, loader and
// rendering sources. Every allocation goes through the allocator pair the
// host handed to initialize (the host's swvSystemAllocate/Free until then).
#ifndef KQ_M3G_KIT_OBJECTS_H
#define KQ_M3G_KIT_OBJECTS_H

#include <GLES/gl.h>
#include <stdint.h>
#include <string.h>

#include <new>

#include "m3g/kit.h"

namespace m3g::kit {

// Row-major 4 x 4 matrices acting on column vectors.
void MatIdentity(float m[16]);
void MatMul(const float a[16], const float b[16], float out[16]);
bool MatInvert(const float m[16], float out[16]);
void MatTransform(const float m[16], float v[4]);
// The node's local matrix and its product with every parent's above it.
void LocalMatrixOf(INode* node, float out[16]);
void WorldMatrixOf(INode* node, float out[16]);

void* Allocate(uint32_t size);
void Free(void* block);
void SetAllocator(swvAllocateFn allocate, swvFreeFn release);
int32_t NextSerial();

// Allocates and constructs a T through the kit's allocator; null when short.
template <class T, class... Args>
T* New(Args&&... args) {
  void* block = Allocate(sizeof(T));
  return block != nullptr ? new (block) T(static_cast<Args&&>(args)...) : nullptr;
}

// Growable array of referenced objects on the kit's heap.
template <class T>
class RefArray {
 public:
  RefArray() = default;
  ~RefArray() { Clear(); }
  RefArray(const RefArray&) = delete;
  RefArray& operator=(const RefArray&) = delete;

  int32_t Size() const { return m_count; }
  T* At(int32_t i) const { return i >= 0 && i < m_count ? m_items[i] : nullptr; }
  // Takes a reference; false when memory is short.
  bool Add(T* item) {
    if (m_count == m_capacity) {
      const int32_t capacity = m_capacity == 0 ? 8 : m_capacity * 2;
      T** grown = static_cast<T**>(Allocate(static_cast<uint32_t>(capacity) * sizeof(T*)));
      if (grown == nullptr) return false;
      for (int32_t i = 0; i < m_count; ++i) grown[i] = m_items[i];
      Free(m_items);
      m_items = grown;
      m_capacity = capacity;
    }
    item->AddRef();
    m_items[m_count++] = item;
    return true;
  }
  // Drops the item's reference; false when it is not held.
  bool Remove(T* item) {
    for (int32_t i = 0; i < m_count; ++i) {
      if (m_items[i] != item) continue;
      for (int32_t j = i + 1; j < m_count; ++j) m_items[j - 1] = m_items[j];
      --m_count;
      item->Release();
      return true;
    }
    return false;
  }
  void Clear() {
    for (int32_t i = 0; i < m_count; ++i) m_items[i]->Release();
    Free(m_items);
    m_items = nullptr;
    m_count = m_capacity = 0;
  }

 private:
  T** m_items = nullptr;
  int32_t m_count = 0;
  int32_t m_capacity = 0;
};

// Reference count, user id, user parameters, animation tracks and type
// tests shared by every object.
struct UserParameter {
  int32_t id;
  int32_t length;
  UserParameter* next;
  uint8_t* bytes;
};

// Visits the objects an object refers to (no reference taken).
typedef void (*ReferenceFn)(IObject3D* object, void* context);

// The value (up to four components) a track gives at world time t, when its
// controller is active.
bool SampleTrack(IAnimationTrack* track, int32_t worldTime, float out[4]);
// The track's property (kProperty...).
int32_t TrackProperty(IAnimationTrack* track);
// Angle (degrees) and axis of a unit quaternion x, y, z, w.
void QuaternionToAxisAngle(const float q[4], float out[4]);

template <class I>
class ObjectImpl : public I {
 public:
  ObjectImpl() : m_serial(NextSerial()) {}

  int32_t AddRef() override { return ++m_refs; }
  int32_t Release() override {
    const int32_t left = --m_refs;
    if (left == 0) {
      this->~ObjectImpl();
      Free(this);
    }
    return left;
  }
  int32_t QueryInterface(int32_t type, void** out) override {
    if (out == nullptr) return kErrArgument;
    *out = nullptr;
    if (!IsA(type)) return kErrType;
    this->AddRef();
    *out = static_cast<I*>(this);
    return kOk;
  }
  int32_t getUserID() override { return m_userId; }
  void setUserID(int32_t id) override { m_userId = id; }
  // The object itself or the first match found through its references.
  IObject3D* find(int32_t userId) override {
    if (m_userId == userId) {
      this->AddRef();
      return this;
    }
    struct Search {
      int32_t id;
      IObject3D* found;
    } search{userId, nullptr};
    ForEachReference(
        [](IObject3D* object, void* context) {
          auto* s = static_cast<Search*>(context);
          if (s->found == nullptr) s->found = object->find(s->id);
        },
        &search);
    return search.found;
  }
  int32_t getUserParameter(int32_t id, int32_t capacity, uint8_t* buffer,
                           int32_t* length) override {
    for (UserParameter* p = m_parameters; p != nullptr; p = p->next) {
      if (p->id != id) continue;
      if (length != nullptr) *length = p->length;
      if (capacity > 0 && buffer != nullptr)
        for (int32_t i = 0; i < p->length && i < capacity; ++i) buffer[i] = p->bytes[i];
      return kOk;
    }
    if (length != nullptr) *length = 0;
    return kErrNotFound;
  }
  int32_t getReferences(int32_t capacity, IObject3D** array, int32_t* count) override {
    struct Collect {
      int32_t capacity, count;
      IObject3D** array;
    } collect{capacity, 0, array};
    ForEachReference(
        [](IObject3D* object, void* context) {
          auto* c = static_cast<Collect*>(context);
          if (c->array != nullptr && c->count < c->capacity) {
            object->AddRef();
            c->array[c->count] = object;
          }
          ++c->count;
        },
        &collect);
    if (count != nullptr) *count = collect.count;
    return kOk;
  }
  int32_t animate(int32_t worldTime) override {
    for (int32_t i = 0; i < m_tracks.Size(); ++i) {
      float v[4];
      if (SampleTrack(m_tracks.At(i), worldTime, v))
        ApplyAnimation(TrackProperty(m_tracks.At(i)), v);
    }
    ForEachReference(
        [](IObject3D* object, void* context) {
          if (object->getType() != kTypeAnimationTrack)
            object->animate(*static_cast<int32_t*>(context));
        },
        &worldTime);
    return kOk;
  }
  int32_t getAnimationTrackCount() override { return m_tracks.Size(); }
  IAnimationTrack* getAnimationTrack(int32_t index) override {
    IAnimationTrack* track = m_tracks.At(index);
    if (track != nullptr) track->AddRef();
    return track;
  }

  virtual bool IsA(int32_t type) { return type == kTypeObject3D || type == this->getType(); }
  virtual void ForEachReference(ReferenceFn fn, void* context) {
    for (int32_t i = 0; i < m_tracks.Size(); ++i) fn(m_tracks.At(i), context);
  }
  // Sets the property to a track's value; properties the object lacks do nothing.
  virtual void ApplyAnimation(int32_t, const float*) {}
  bool AddTrack(IAnimationTrack* track) { return m_tracks.Add(track); }
  bool AddUserParameter(int32_t id, const uint8_t* bytes, int32_t length) {
    auto* p = static_cast<UserParameter*>(Allocate(sizeof(UserParameter)));
    if (p == nullptr) return false;
    p->bytes =
        length > 0 ? static_cast<uint8_t*>(Allocate(static_cast<uint32_t>(length))) : nullptr;
    if (length > 0 && p->bytes == nullptr) {
      Free(p);
      return false;
    }
    for (int32_t i = 0; i < length; ++i) p->bytes[i] = bytes[i];
    p->id = id;
    p->length = length;
    p->next = m_parameters;
    m_parameters = p;
    return true;
  }
  int32_t Serial() const { return m_serial; }
  IObject3D* duplicate() override { return nullptr; }
  // User id, parameters and tracks (shared) into a copy.
  bool CopyObjectInto(ObjectImpl& copy) {
    copy.m_userId = m_userId;
    for (UserParameter* p = m_parameters; p != nullptr; p = p->next)
      if (!copy.AddUserParameter(p->id, p->bytes, p->length)) return false;
    for (int32_t i = 0; i < m_tracks.Size(); ++i)
      if (!copy.AddTrack(m_tracks.At(i))) return false;
    return true;
  }

 protected:
  ~ObjectImpl() override {
    while (m_parameters != nullptr) {
      UserParameter* next = m_parameters->next;
      Free(m_parameters->bytes);
      Free(m_parameters);
      m_parameters = next;
    }
  }

 private:
  int32_t m_refs = 1;
  int32_t m_userId = 0;
  int32_t m_serial;
  UserParameter* m_parameters = nullptr;
  RefArray<IAnimationTrack> m_tracks;
};

template <class I>
class NodeImpl : public ObjectImpl<I> {
 public:
  NodeImpl() { MatIdentity(m_matrix); }
  void getTranslation(float out[3]) override {
    for (int i = 0; i < 3; ++i) out[i] = m_translation[i];
  }
  void setTranslation(float x, float y, float z) override {
    m_translation[0] = x;
    m_translation[1] = y;
    m_translation[2] = z;
  }
  void getScale(float out[3]) override {
    for (int i = 0; i < 3; ++i) out[i] = m_scale[i];
  }
  void setScale(float x, float y, float z) override {
    m_scale[0] = x;
    m_scale[1] = y;
    m_scale[2] = z;
  }
  void getOrientation(float out[4]) override {
    for (int i = 0; i < 4; ++i) out[i] = m_orientation[i];
  }
  void setOrientation(float angle, float ax, float ay, float az) override {
    m_orientation[0] = angle;
    m_orientation[1] = ax;
    m_orientation[2] = ay;
    m_orientation[3] = az;
  }
  void setTransform(ITransform* transform) override {
    if (transform != nullptr)
      transform->get(m_matrix);
    else
      MatIdentity(m_matrix);
  }
  void setRenderingEnable(int32_t on) override { m_enabled = on != 0; }
  int32_t isRenderingEnabled() override { return m_enabled ? 1 : 0; }
  void setPickingEnable(int32_t on) override { m_pickable = on != 0; }
  int32_t isPickingEnabled() override { return m_pickable ? 1 : 0; }
  void setAlphaFactor(float alpha) override {
    m_alpha = alpha > 0 ? (alpha < 1 ? alpha : 1.0f) : 0.0f;  // NaN to 0
  }
  float getAlphaFactor() override { return m_alpha; }
  void setScope(int32_t scope) override { m_scope = scope; }
  int32_t getScope() override { return m_scope; }
  INode* getParentNode() override { return m_parent; }
  void getTransformTo(INode* target, ITransform* out, int32_t* ok) override;
  bool IsA(int32_t type) override { return type == kTypeNode || ObjectImpl<I>::IsA(type); }
  void ApplyAnimation(int32_t property, const float* v) override {
    switch (property) {
      case kPropertyTranslation:
        setTranslation(v[0], v[1], v[2]);
        break;
      case kPropertyScale:
        setScale(v[0], v[1], v[2]);
        break;
      case kPropertyOrientation: {
        float r[4];
        QuaternionToAxisAngle(v, r);
        setOrientation(r[0], r[1], r[2], r[3]);
        break;
      }
      case kPropertyAlpha:
        setAlphaFactor(v[0]);
        break;
      default:
        break;
    }
  }
  // translation x orientation x scale x general matrix.
  void LocalMatrix(float out[16]) const;
  bool CopyNodeInto(NodeImpl& copy) {
    for (int i = 0; i < 3; ++i) {
      copy.m_translation[i] = m_translation[i];
      copy.m_scale[i] = m_scale[i];
    }
    for (int i = 0; i < 4; ++i) copy.m_orientation[i] = m_orientation[i];
    for (int i = 0; i < 16; ++i) copy.m_matrix[i] = m_matrix[i];
    copy.m_enabled = m_enabled;
    copy.m_pickable = m_pickable;
    copy.m_alpha = m_alpha;
    copy.m_scope = m_scope;
    return this->CopyObjectInto(copy);
  }

  INode* m_parent = nullptr;  // not referenced: the parent holds the child

 protected:
  float m_translation[3] = {0, 0, 0};
  float m_scale[3] = {1, 1, 1};
  float m_orientation[4] = {0, 0, 0, 1};
  float m_matrix[16];
  bool m_enabled = true;
  bool m_pickable = true;
  float m_alpha = 1.0f;
  int32_t m_scope = -1;

 private:
  // The last local matrix and the parts it was made of (translation, orientation, scale,
  // general matrix).
  mutable float m_local[16];
  mutable float m_localParts[26];
  mutable bool m_localKept = false;
};

void NodeLocalMatrix(const float t[3], const float r[4], const float s[3], const float m[16],
                     float out[16]);

template <class I>
void NodeImpl<I>::LocalMatrix(float out[16]) const {
  // Worked out again only when a part changed: picks and draws ask for it every time.
  float parts[26];
  memcpy(parts, m_translation, sizeof m_translation);
  memcpy(parts + 3, m_orientation, sizeof m_orientation);
  memcpy(parts + 7, m_scale, sizeof m_scale);
  memcpy(parts + 10, m_matrix, sizeof m_matrix);
  if (!m_localKept || memcmp(parts, m_localParts, sizeof parts) != 0) {
    NodeLocalMatrix(m_translation, m_orientation, m_scale, m_matrix, m_local);
    memcpy(m_localParts, parts, sizeof parts);
    m_localKept = true;
  }
  memcpy(out, m_local, sizeof m_local);
}

// Fills out with from -> to (ok 0 when the nodes are in different trees).
void TransformBetween(INode* from, INode* to, ITransform* out, int32_t* ok);

template <class I>
void NodeImpl<I>::getTransformTo(INode* target, ITransform* out, int32_t* ok) {
  TransformBetween(this, target, out, ok);
}

template <class I>
class GroupImpl : public NodeImpl<I> {
 public:
  int32_t getChildCount() override { return m_children.Size(); }
  INode* getChild(int32_t index) override {
    INode* child = m_children.At(index);
    if (child != nullptr) child->AddRef();
    return child;
  }
  int32_t addChild(INode* child) override;
  int32_t removeChild(INode* child) override;
  int32_t pickNode(int32_t scope, float ox, float oy, float oz, float dx, float dy, float dz,
                   IRayIntersection* result, int32_t* hit) override;
  int32_t pickSwept(int32_t scope, int32_t count, const float* points, float dx, float dy, float dz,
                    IRayIntersection* result, int32_t* hit, float* along) override;
  bool IsA(int32_t type) override { return type == kTypeGroup || NodeImpl<I>::IsA(type); }
  // Node state and a duplicate of every child into the copy.
  bool CopyGroupInto(GroupImpl& copy) {
    if (!this->CopyNodeInto(copy)) return false;
    for (int32_t i = 0; i < m_children.Size(); ++i) {
      IObject3D* child = m_children.At(i)->duplicate();
      if (child == nullptr) return false;
      const int32_t added = copy.addChild(static_cast<INode*>(child));
      child->Release();
      if (added != kOk) return false;
    }
    return true;
  }
  void ForEachReference(ReferenceFn fn, void* context) override {
    NodeImpl<I>::ForEachReference(fn, context);
    for (int32_t i = 0; i < m_children.Size(); ++i) fn(m_children.At(i), context);
  }

  // Detaches every child (their parent cleared) without releasing them first.
  void ClearChildren();

 protected:
  ~GroupImpl() override { ClearChildren(); }

  RefArray<INode> m_children;
};

// Sets the node's parent pointer whatever its implementation.
void SetParent(INode* node, INode* parent);

template <class I>
int32_t GroupImpl<I>::addChild(INode* child) {
  if (child == nullptr || child->getParentNode() != nullptr) return kErrArgument;
  for (INode* above = this; above != nullptr; above = above->getParentNode())
    if (above == child) return kErrArgument;  // no cycles
  if (!m_children.Add(child)) return kErrMemory;
  SetParent(child, this);
  return kOk;
}

template <class I>
int32_t GroupImpl<I>::removeChild(INode* child) {
  if (child == nullptr || child->getParentNode() != this) return kErrArgument;
  SetParent(child, nullptr);
  m_children.Remove(child);
  return kOk;
}

// Nearest hit of the ray against the pickable meshes below group within the scope.
int32_t PickBelow(INode* group, int32_t scope, float ox, float oy, float oz, float dx, float dy,
                  float dz, IRayIntersection* result, int32_t* hit);

// First contact of a polyline moved by d with the pickable meshes below group within the scope.
int32_t PickSweptBelow(INode* group, int32_t scope, int32_t count, const float* points,
                       const float d[3], IRayIntersection* result, int32_t* hit, float* along);

template <class I>
int32_t GroupImpl<I>::pickSwept(int32_t scope, int32_t count, const float* points, float dx,
                                float dy, float dz, IRayIntersection* result, int32_t* hit,
                                float* along) {
  const float d[3] = {dx, dy, dz};
  return PickSweptBelow(this, scope, count, points, d, result, hit, along);
}

template <class I>
int32_t GroupImpl<I>::pickNode(int32_t scope, float ox, float oy, float oz, float dx, float dy,
                               float dz, IRayIntersection* result, int32_t* hit) {
  return PickBelow(this, scope, ox, oy, oz, dx, dy, dz, result, hit);
}

template <class I>
void GroupImpl<I>::ClearChildren() {
  for (int32_t i = 0; i < m_children.Size(); ++i) SetParent(m_children.At(i), nullptr);
  m_children.Clear();
}

class Group final : public GroupImpl<IGroup> {
 public:
  int32_t getType() override { return kTypeGroup; }
  IObject3D* duplicate() override;
};

class Transform final : public ObjectImpl<ITransform> {
 public:
  Transform() { MatIdentity(m_m); }
  int32_t getType() override { return kTypeTransform; }
  void setIdentity() override { MatIdentity(m_m); }
  void set(const float matrix[16]) override {
    for (int i = 0; i < 16; ++i) m_m[i] = matrix[i];
  }
  void get(float matrix[16]) override {
    for (int i = 0; i < 16; ++i) matrix[i] = m_m[i];
  }
  void postMultiply(ITransform* other) override {
    if (other == nullptr) return;
    float b[16], out[16];
    other->get(b);
    MatMul(m_m, b, out);
    set(out);
  }
  void transformPoints(int32_t count, float* vectors) override {
    for (int32_t i = 0; vectors != nullptr && i < count; ++i) MatTransform(m_m, vectors + 4 * i);
  }
  IObject3D* duplicate() override;

 private:
  float m_m[16];
};

class RayIntersection final : public ObjectImpl<IRayIntersection> {
 public:
  ~RayIntersection() override {
    if (m_node != nullptr) m_node->Release();
  }
  int32_t getType() override { return kTypeRayIntersection; }
  float getDistance() override { return m_distance; }
  INode* getIntersected() override {
    if (m_node != nullptr) m_node->AddRef();
    return m_node;
  }
  float getNormalX() override { return m_normal[0]; }
  float getNormalY() override { return m_normal[1]; }
  float getNormalZ() override { return m_normal[2]; }
  void Set(INode* node, float distance, const float normal[3]) {
    if (node != nullptr) node->AddRef();
    if (m_node != nullptr) m_node->Release();
    m_node = node;
    m_distance = distance;
    for (int i = 0; i < 3; ++i) m_normal[i] = normal[i];
  }

 private:
  INode* m_node = nullptr;  // referenced
  float m_distance = 0;
  float m_normal[3] = {0, 0, 1};
};

bool IsBlendingMode(int32_t mode);
bool IsPowerOfTwo(int32_t n);

class Texture2D final : public ObjectImpl<ITexture2D> {
 public:
  ~Texture2D() override {
    if (m_image != nullptr) m_image->Release();
  }
  int32_t getType() override { return kTypeTexture2D; }
  IObject3D* duplicate() override;
  IImage2D* getImage() override {
    if (m_image != nullptr) m_image->AddRef();
    return m_image;
  }
  int32_t setImage(IImage2D* image) override;
  int32_t setBlending(int32_t function) override {
    if (function < kFuncAdd || function > kFuncReplace) return kErrArgument;
    m_function = function;
    return kOk;
  }
  int32_t getBlending() override { return m_function; }
  void setBlendColor(uint32_t rgb) override { m_blendColor = rgb & 0xFFFFFF; }
  uint32_t getBlendColor() override { return m_blendColor; }
  int32_t setFiltering(int32_t filter) override {
    if (filter != kFilterLinear && filter != kFilterNearest) return kErrArgument;
    m_filter = filter;
    return kOk;
  }
  int32_t getFiltering() override { return m_filter; }
  int32_t setWrapping(int32_t s, int32_t t) override {
    if ((s != kWrapClamp && s != kWrapRepeat) || (t != kWrapClamp && t != kWrapRepeat))
      return kErrArgument;
    m_wrap[0] = s;
    m_wrap[1] = t;
    return kOk;
  }
  int32_t getWrappingS() override { return m_wrap[0]; }
  int32_t getWrappingT() override { return m_wrap[1]; }
  void ForEachReference(ReferenceFn fn, void* context) override {
    ObjectImpl<ITexture2D>::ForEachReference(fn, context);
    if (m_image != nullptr) fn(m_image, context);
  }
  // Binds the image's GL texture with this texture's modes for the next
  // draw; false when there is nothing to put on.
  bool Bind();

 private:
  IImage2D* m_image = nullptr;  // referenced
  int32_t m_function = kFuncModulate;
  uint32_t m_blendColor = 0;
  int32_t m_filter = kFilterNearest;
  int32_t m_wrap[2] = {kWrapRepeat, kWrapRepeat};
};

class Appearance final : public ObjectImpl<IAppearance> {
 public:
  explicit Appearance(int32_t blending = kBlendReplace) : m_blending(blending) {}
  ~Appearance() override {
    if (m_texture != nullptr) m_texture->Release();
  }
  int32_t getType() override { return kTypeAppearance; }
  void setLayer(int32_t layer) override { m_layer = layer; }
  int32_t getLayer() override { return m_layer; }
  void setTexture(ITexture2D* texture) override {
    if (texture != nullptr) texture->AddRef();
    if (m_texture != nullptr) m_texture->Release();
    m_texture = texture;
  }
  ITexture2D* getTexture() override {
    if (m_texture != nullptr) m_texture->AddRef();
    return m_texture;
  }
  int32_t setBlending(int32_t mode) override {
    if (!IsBlendingMode(mode)) return kErrArgument;
    m_blending = mode;
    return kOk;
  }
  int32_t getBlending() override { return m_blending; }
  int32_t setAlphaThreshold(float threshold) override {
    if (!(threshold >= 0 && threshold <= 1)) return kErrArgument;
    m_threshold = threshold;
    return kOk;
  }
  float getAlphaThreshold() override { return m_threshold; }
  void setDepthTestEnable(int32_t on) override { m_depthTest = on != 0; }
  int32_t isDepthTestEnabled() override { return m_depthTest ? 1 : 0; }
  void setDepthWriteEnable(int32_t on) override { m_depthWrite = on != 0; }
  int32_t isDepthWriteEnabled() override { return m_depthWrite ? 1 : 0; }
  void CopyInto(Appearance& copy) const {
    copy.m_layer = m_layer;
    copy.m_blending = m_blending;
    copy.m_threshold = m_threshold;
    copy.m_depthTest = m_depthTest;
    copy.m_depthWrite = m_depthWrite;
    copy.setTexture(m_texture);
  }
  Texture2D* Texture() const { return static_cast<Texture2D*>(m_texture); }
  // Sets blending, alpha test and depth state for the next draw (depth only
  // with a depth buffer).
  void Apply(bool depthBuffer) const;

 private:
  int32_t m_layer = 0;
  int32_t m_blending;
  float m_threshold = 0;
  bool m_depthTest = true;
  bool m_depthWrite = true;
  ITexture2D* m_texture = nullptr;  // referenced
};

class Camera final : public NodeImpl<ICamera> {
 public:
  int32_t getType() override { return kTypeCamera; }
  IObject3D* duplicate() override;
  void getProjectionTransform(ITransform* out) override;
  int32_t getProjectionParams(int32_t count, float* params, int32_t* type) override;
  void setPerspective(float fovy, float aspect, float nearZ, float farZ) override;
  void setParallel(float height, float aspect, float nearZ, float farZ) override;
  void setGeneric(const float matrix[16]) override;
  // Column-major projection matrix for a viewport of the given aspect.
  void ProjectionMatrix(float out[16]) const;

 private:
  int32_t m_projection = kProjectionGeneric;
  float m_params[4] = {0, 1, 0, 0};
  float m_generic[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

class Image2D final : public ObjectImpl<IImage2D> {
 public:
  Image2D();
  ~Image2D() override;
  int32_t getType() override { return kTypeImage2D; }
  IObject3D* duplicate() override;
  int32_t getFormat() override { return m_record.format; }
  int32_t getWidth() override { return m_record.width; }
  int32_t getHeight() override { return m_record.height; }
  int32_t initFromPixels(int32_t format, int32_t width, int32_t height, int32_t byteCount,
                         const uint8_t* pixels) override;
  int32_t initFromIndices(int32_t format, int32_t width, int32_t height, int32_t byteCount,
                          const uint8_t* indices, int32_t paletteBytes,
                          const uint8_t* palette) override;
  swvImage* getRecord() override { return &m_record; }
  // Binds the image as a GL texture, uploaded on first use and after a
  // change; the texture's sides are the image's rounded up to powers of two,
  // the edge pixels repeated beyond it. False when it cannot be made.
  bool BindTexture();
  // The part of the texture the image covers.
  float TextureWidthFraction() const {
    return m_textureSide[0] > 0 ? static_cast<float>(m_record.width) / m_textureSide[0] : 0;
  }
  float TextureHeightFraction() const {
    return m_textureSide[1] > 0 ? static_cast<float>(m_record.height) / m_textureSide[1] : 0;
  }
  // The pixels changed (drawn into): the texture is made again at next use.
  void MarkChanged() { m_textureStale = true; }

 private:
  swvImage m_record;
  GLuint m_texture = 0;
  uint32_t m_textureGeneration = 0;  // the host's context count m_texture was made under
  int32_t m_textureSide[2] = {0, 0};
  bool m_textureStale = true;
};

// Triangles over vertices drawn from a vertex buffer filled by the host.
class Mesh final : public NodeImpl<IMesh> {
 public:
  Mesh();
  ~Mesh() override;
  int32_t getType() override { return kTypeMesh; }
  IObject3D* duplicate() override;
  IAppearance* getAppearance(int32_t index) override {
    if (index != 0 || m_appearance == nullptr) return nullptr;
    m_appearance->AddRef();
    return m_appearance;
  }
  int32_t getVertexCount() override { return m_vertexCount; }
  uint32_t getVertexColor(int32_t vertex) override;
  void setColor(uint32_t rgb) override { m_tint = rgb & 0xFFFFFF; }
  uint32_t getColor() override { return m_tint; }
  void ApplyAnimation(int32_t property, const float* v) override;
  // Copies the arrays: positions 3 per vertex, colours 0xAARRGGBB, texture
  // coordinates 2 per vertex or null, indices 3 per triangle (each checked
  // against the vertex count). False when they do not fit or memory is short.
  bool Init(int32_t vertexCount, const int16_t* positions, const uint32_t* colors,
            const float* texCoords, int32_t triangleCount, const uint16_t* indices);
  Appearance* AppearanceOf() const { return m_appearance; }
  int32_t Layer() const { return m_appearance != nullptr ? m_appearance->getLayer() : 0; }
  int32_t TriangleCount() const { return m_triangleCount; }
  const int16_t* Positions() const { return m_positions; }
  const uint16_t* Indices() const { return m_indices; }
  // The positions carried by m (x, y, z a vertex, as MatTransform gives them), kept for the
  // next call with the same matrix: the solids a probe looks through stay where they are.
  // Null when memory is short.
  const float* PositionsUnder(const float m[16]);
  // Draws with the current matrices at the alpha factor; the buffer is made
  // on first use and filled again only when the alpha or colour changed.
  void Draw(float alpha);

 private:
  void FreeArrays();
  bool Fill(int32_t alpha16);
  // Makes both buffers in the current context and uploads the indices and
  // the filled vertices; false when GL gives no names.
  bool UploadBuffers();

  int32_t m_vertexCount = 0;
  int32_t m_triangleCount = 0;
  int16_t* m_positions = nullptr;
  uint8_t* m_colors = nullptr;   // r, g, b, a per vertex
  float* m_texCoords = nullptr;  // s, t per vertex, or null
  uint16_t* m_indices = nullptr;
  float* m_carried = nullptr;  // the positions under m_carriedBy, or null
  float m_carriedBy[16];
  uint32_t m_tint = 0xFFFFFF;
  // Drawing state, kept from frame to frame.
  GLuint m_buffer = 0;
  GLuint m_indexBuffer = 0;
  uint32_t m_bufferGeneration = 0;  // the host's context count the buffers were made under
  swvVBOFormat m_format = {};
  uint8_t* m_vertexBytes = nullptr;  // the buffer's contents, refilled in place
  uint8_t* m_drawColors = nullptr;   // the colours tinted for the buffer
  int32_t m_vertexBytesSize = 0;
  int32_t m_filledAlpha = -1;  // 16.16 alpha and tint the buffer holds
  uint32_t m_filledTint = 0;
  bool m_bufferFailed = false;
  Appearance* m_appearance = nullptr;  // owned
};

class Sprite3D final : public NodeImpl<ISprite3D> {
 public:
  explicit Sprite3D(bool scaled = false);
  ~Sprite3D() override;
  int32_t getType() override { return kTypeSprite3D; }
  IObject3D* duplicate() override;
  void setImage(IImage2D* image) override;
  IImage2D* getImage() override {
    if (m_image != nullptr) m_image->AddRef();
    return m_image;
  }
  int32_t isScaled() override { return m_scaled ? 1 : 0; }
  void setCrop(int32_t x, int32_t y, int32_t width, int32_t height) override {
    m_crop[0] = x;
    m_crop[1] = y;
    m_crop[2] = width;
    m_crop[3] = height;
  }
  int32_t getCropX() override { return m_crop[0]; }
  int32_t getCropY() override { return m_crop[1]; }
  int32_t getCropWidth() override { return m_crop[2]; }
  int32_t getCropHeight() override { return m_crop[3]; }
  IAppearance* getAppearance() override {
    if (m_appearance != nullptr) m_appearance->AddRef();
    return m_appearance;
  }
  void setColor(uint32_t rgb) override { m_tint = rgb & 0xFFFFFF; }
  uint32_t getColor() override { return m_tint; }
  void ApplyAnimation(int32_t property, const float* v) override;
  void ForEachReference(ReferenceFn fn, void* context) override {
    NodeImpl<ISprite3D>::ForEachReference(fn, context);
    if (m_image != nullptr) fn(m_image, context);
  }
  void SetScaled(bool scaled) { m_scaled = scaled; }
  Appearance* AppearanceOf() const { return m_appearance; }
  int32_t Layer() const { return m_appearance != nullptr ? m_appearance->getLayer() : 0; }
  // Draws with the model-view matrix (row-major) under the projection (the
  // column-major matrix GL holds), for a viewport of the size given.
  void Draw(const float modelView[16], const float projection[16], int32_t viewportWidth,
            int32_t viewportHeight, float alpha);

 private:
  IImage2D* m_image = nullptr;  // referenced
  bool m_scaled;
  int32_t m_crop[4] = {0, 0, 0, 0};
  uint32_t m_tint = 0xFFFFFF;
  Appearance* m_appearance = nullptr;  // owned
};

class KeyframeSequence final : public ObjectImpl<IKeyframeSequence> {
 public:
  ~KeyframeSequence() override;
  int32_t getType() override { return kTypeKeyframeSequence; }
  int32_t getDuration() override { return m_duration; }
  int32_t getComponentCount() override { return m_components; }
  // count keyframes of times (ascending, within the duration) and components
  // values each (1 to 4); slerp: unit quaternions, interpolated on the sphere.
  bool Init(int32_t duration, bool loop, int32_t components, bool slerp, int32_t count,
            const int32_t* times, const float* values);
  void Sample(float sequenceTime, float out[4]) const;

 private:
  int32_t m_duration = 1;
  bool m_loop = false;
  bool m_slerp = false;
  int32_t m_components = 3;
  int32_t m_count = 0;
  int32_t* m_times = nullptr;
  float* m_values = nullptr;
};

class AnimationController final : public ObjectImpl<IAnimationController> {
 public:
  int32_t getType() override { return kTypeAnimationController; }
  void setActiveInterval(int32_t start, int32_t end) override {
    m_start = start;
    m_end = end;
  }
  void setPosition(float sequenceTime, int32_t worldTime) override {
    m_position = sequenceTime;
    m_reference = worldTime;
  }
  float getPosition(int32_t worldTime) override {
    return m_position + m_speed * static_cast<float>(static_cast<int64_t>(worldTime) - m_reference);
  }
  void setSpeed(float speed, int32_t worldTime) override {
    m_position = getPosition(worldTime);
    m_reference = worldTime;
    m_speed = speed;
  }
  float getSpeed() override { return m_speed; }
  bool IsActive(int32_t worldTime) const {
    return m_start == m_end || (worldTime >= m_start && worldTime < m_end);
  }

 private:
  int32_t m_start = 0, m_end = 0;
  float m_position = 0;
  int32_t m_reference = 0;
  float m_speed = 1.0f;
};

class AnimationTrack final : public ObjectImpl<IAnimationTrack> {
 public:
  AnimationTrack(IAnimationController* controller, IKeyframeSequence* sequence, int32_t property)
      : m_controller(controller), m_sequence(sequence), m_property(property) {
    m_controller->AddRef();
    m_sequence->AddRef();
  }
  ~AnimationTrack() override {
    m_controller->Release();
    m_sequence->Release();
  }
  int32_t getType() override { return kTypeAnimationTrack; }
  IAnimationController* getController() override {
    m_controller->AddRef();
    return m_controller;
  }
  IKeyframeSequence* getKeyframeSequence() override {
    m_sequence->AddRef();
    return m_sequence;
  }
  int32_t getTargetProperty() override { return m_property; }
  AnimationController* Controller() const {
    return static_cast<AnimationController*>(m_controller);
  }
  void ForEachReference(ReferenceFn fn, void* context) override {
    fn(m_controller, context);
    fn(m_sequence, context);
  }
  KeyframeSequence* Sequence() const { return static_cast<KeyframeSequence*>(m_sequence); }

 private:
  IAnimationController* m_controller;
  IKeyframeSequence* m_sequence;
  int32_t m_property;
};

class World final : public GroupImpl<IWorld> {
 public:
  int32_t getType() override { return kTypeWorld; }
  IObject3D* duplicate() override;
  bool IsA(int32_t type) override { return type == kTypeWorld || GroupImpl<IWorld>::IsA(type); }
  ICamera* getActiveCamera() override;
  void setActiveCamera(ICamera* camera) override;
  uint32_t getBackgroundColor() override { return m_background; }
  void setBackgroundColor(uint32_t argb) override { m_background = argb; }
  void setBackgroundImage(IImage2D* image) override;
  IImage2D* getBackgroundImage() override {
    if (m_backgroundImage != nullptr) m_backgroundImage->AddRef();
    return m_backgroundImage;
  }
  int32_t getImageCount() override { return m_images.Size(); }
  IImage2D* getImage(int32_t index) override;
  void ApplyAnimation(int32_t property, const float* v) override;
  void ForEachReference(ReferenceFn fn, void* context) override {
    GroupImpl<IWorld>::ForEachReference(fn, context);
    for (int32_t i = 0; i < m_images.Size(); ++i) fn(m_images.At(i), context);
    for (int32_t i = 0; i < m_textures.Size(); ++i) fn(m_textures.At(i), context);
  }
  bool AddImage(IImage2D* image) { return m_images.Add(image); }
  // Textures the scene defined, kept (and found by find) for its appearances.
  bool AddTexture(ITexture2D* texture) { return m_textures.Add(texture); }
  // Moves every child and image of another world into this one.
  int32_t Adopt(World& other);

 private:
  ~World() override;

  ICamera* m_camera = nullptr;  // referenced
  uint32_t m_background = 0;
  IImage2D* m_backgroundImage = nullptr;  // referenced
  RefArray<IImage2D> m_images;
  RefArray<ITexture2D> m_textures;
};

class Loader final : public ObjectImpl<ILoader> {
 public:
  explicit Loader(ISwerve* system) : m_system(system) {}
  ~Loader() override;
  int32_t getType() override { return kTypeLoader; }
  int32_t loadBuffer(int32_t length, const uint8_t* bytes, int32_t flags) override;
  int32_t loadNamed(const char* name, int32_t flags) override;
  int32_t getRootCount(int32_t* count) override;
  int32_t getRoot(int32_t index, IObject3D** out) override;

 private:
  void DropRoot();

  ISwerve* m_system;  // not referenced: the system outlives its loaders
  World* m_root = nullptr;
};

// A mesh or sprite to draw with its model matrix and alpha factor.
struct DrawItem {
  INode* node;  // a Mesh or Sprite3D; no reference (the world holds it)
  int32_t layer;
  float alpha;
  float model[16];
};

// The items of one frame, in storage kept from frame to frame.
class DrawList {
 public:
  ~DrawList() { Free(m_items); }
  void Clear() { m_count = 0; }
  bool Add(INode* node, int32_t layer, float alpha, const float model[16]);
  // Lower layers first; equal layers keep their order.
  void SortByLayer();
  int32_t Count() const { return m_count; }
  const DrawItem& At(int32_t i) const { return m_items[i]; }

 private:
  DrawItem* m_items = nullptr;
  int32_t m_count = 0;
  int32_t m_capacity = 0;
};

class Graphics3D final : public ObjectImpl<IGraphics3D> {
 public:
  ~Graphics3D() override;
  int32_t getType() override { return kTypeGraphics3D; }
  int32_t setCroppedBackBufferData(int32_t width, int32_t height, int32_t reserved0,
                                   int32_t reserved1, int32_t x, int32_t y, int32_t w,
                                   int32_t h) override;
  int32_t setBackBufferImage2D(IImage2D* image) override;
  int32_t setHints(int32_t depthBuffer, int32_t hints) override;
  int32_t setOrientation(int32_t degrees) override;
  int32_t renderWorld(IWorld* world) override;
  int32_t clearBuffers(uint32_t argb) override;

 private:
  int32_t m_width = 0, m_height = 0;
  int32_t m_viewport[4] = {0, 0, 0, 0};
  IImage2D* m_image = nullptr;  // referenced
  int32_t m_depth = 1;
  int32_t m_hints = 0;
  int32_t m_orientation = 0;
  DrawList m_list;
};

// Reads a whole scene file from memory (depth: levels of external files).
World* ParseScene(ISwerve* system, const uint8_t* bytes, uint32_t length, uint32_t depth,
                  int32_t* result);
// Reads a file through the host's file hooks into a kit block (freed by the caller).
uint8_t* ReadNamedFile(const char* name, uint32_t* length, int32_t* result);

}  // namespace m3g::kit

#endif  // KQ_M3G_KIT_OBJECTS_H
