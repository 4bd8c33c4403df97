// A small M3G engine kit of our own, standing in for the 3D kit the game is
// written against. It offers the objects, type ids and calls the host uses:
// a system object that creates objects, a loader of scenes in our own format
// (m3g/scene_format.h), Graphics3D targets bound to the host's GL surface or to
// an Image2D, worlds of groups, cameras, triangle meshes (coloured, textured)
// and sprites over a background colour and image, Image2D and Texture2D
// objects, compositing settings, and keyframe animation of node properties.
// It does no system work itself: memory, files, decompression, PNG decoding
// and vertex buffers go through the host hooks of m3g/host_hooks.h.
//
// Objects are reference-counted: createObject, getRoot and the getters that
// hand out an object give one reference that the caller releases. Results are
// 0 on success, otherwise a kit error code.
#ifndef KQ_M3G_KIT_H
#define KQ_M3G_KIT_H

#include <stddef.h>
#include <stdint.h>

namespace m3g {

// Object type ids of createObject, QueryInterface and getType.
enum M3GObjectType : int32_t {
  kTypeObject3D = 1,
  kTypeAnimationController = 2,
  kTypeAnimationTrack = 3,
  kTypeAppearance = 4,
  kTypeCamera = 5,
  kTypeGraphics3D = 8,
  kTypeGroup = 9,
  kTypeImage2D = 10,
  kTypeKeyframeSequence = 12,
  kTypeLoader = 14,
  kTypeMesh = 16,
  kTypeNode = 18,
  kTypeRayIntersection = 21,
  kTypeSprite3D = 23,
  kTypeTexture2D = 24,
  kTypeTransform = 26,
  kTypeWorld = 31,
};

// Result codes.
enum : int32_t {
  kOk = 0,
  kErrArgument = 1,
  kErrMemory = 2,
  kErrState = 3,
  kErrIo = 4,
  kErrFormat = 5,
  kErrNotFound = 6,
  kErrType = 7,
};

// Image formats (M3G numbering).
enum : int32_t {
  kFormatAlpha = 96,
  kFormatLuminance = 97,
  kFormatLuminanceAlpha = 98,
  kFormatRGB = 99,
  kFormatRGBA = 100,
};

// Bytes a pixel takes in an image of the format; 0 for a number that names no format.
constexpr int32_t BytesPerPixel(int32_t format) {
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

// Camera projections: a generic 4x4 matrix, a parallel and a perspective one.
enum : int32_t { kProjectionGeneric = 48, kProjectionParallel = 49, kProjectionPerspective = 50 };

// How a drawn fragment of colour c and alpha a meets the target's colour d:
// alpha c a + d (1 - a); alpha-add c a + d; modulate c d; modulate x2 2 c d;
// replace c.
enum : int32_t {
  kBlendAlpha = 64,
  kBlendAlphaAdd = 65,
  kBlendModulate = 66,
  kBlendModulateX2 = 67,
  kBlendReplace = 68,
};

// How a texture's texel t combines with the surface colour f: add f + t,
// blend f (1 - t) + blend colour t, decal (t over f by the texel's alpha),
// modulate f t, replace t.
enum : int32_t {
  kFuncAdd = 224,
  kFuncBlend = 225,
  kFuncDecal = 226,
  kFuncModulate = 227,
  kFuncReplace = 228,
};
enum : int32_t { kFilterLinear = 209, kFilterNearest = 210 };
enum : int32_t { kWrapClamp = 240, kWrapRepeat = 241 };

// Properties an animation track drives, with the components of its
// keyframes: alpha factor (1), colour (3: red, green, blue from 0 to 1),
// orientation (4: a quaternion x, y, z, w, interpolated along the shorter
// arc), scale (3) and translation (3).
enum : int32_t {
  kPropertyAlpha = 256,
  kPropertyColor = 261,
  kPropertyOrientation = 273,
  kPropertyScale = 275,
  kPropertyTranslation = 282,
};

// The image record the host's GL hooks read: size, format, pixels (row-major,
// top row first, bytes per pixel by format) and the host's binding.
struct swvImage {
  int32_t width;
  int32_t height;
  int32_t format;
  int32_t reserved;
  uint8_t* pixels;
  void* binding;  // host-owned while the image is a drawing target
};

// Vertex data handed to the host's vertex-buffer filler. Component code 4:
// signed 16-bit components, else signed 8-bit; colour code 2: RGB, else RGBA;
// texture coordinate types 5/6: two/three floats, 7/8: two/three 16.16 ints.
struct swvVertexData {
  int32_t count;
  int32_t positionCode;
  const void* positions;
  int32_t normalCode;
  const void* normals;
  int32_t colorCode;
  const uint8_t* colors;
  int32_t alphaFactor;  // 16.16
  int32_t texCoordType[2];
  const void* texCoords[2];
};

// Interleaved layout the filler chose: offset -1 means absent.
struct swvVBOAttribute {
  int32_t offset;
  int32_t stride;
  uint32_t glType;
};
struct swvVBOFormat {
  swvVBOAttribute position;
  swvVBOAttribute normal;
  swvVBOAttribute color;
  swvVBOAttribute texCoord[2];
};

class ISwerve;
class IAnimationTrack;
class ITransform;

class IObject3D {
 public:
  virtual int32_t AddRef() = 0;
  virtual int32_t Release() = 0;
  // The object as another interface type (one reference), or kErrType.
  virtual int32_t QueryInterface(int32_t type, void** out) = 0;
  virtual int32_t getType() = 0;
  virtual int32_t getUserID() = 0;
  virtual void setUserID(int32_t id) = 0;
  // The object itself or a descendant with the user id (one reference), or null.
  virtual IObject3D* find(int32_t userId) = 0;
  // User parameter id: its length in *length and, when capacity allows, its
  // bytes (capacity 0: the length only); kErrNotFound when absent.
  virtual int32_t getUserParameter(int32_t id, int32_t capacity, uint8_t* buffer,
                                   int32_t* length) = 0;
  // The objects this one refers to (children, images, animation tracks), each
  // with one reference; capacity 0 gives only the count.
  virtual int32_t getReferences(int32_t capacity, IObject3D** array, int32_t* count) = 0;
  // Applies the animation tracks of this object and everything below it at
  // the world time (ms).
  virtual int32_t animate(int32_t worldTime) = 0;
  virtual int32_t getAnimationTrackCount() = 0;
  // Track index with one reference, or null.
  virtual IAnimationTrack* getAnimationTrack(int32_t index) = 0;
  // A copy with one reference: user id, parameters and tracks (sharing their
  // controllers), and for groups a copy of every child; null when short of memory.
  virtual IObject3D* duplicate() = 0;

 protected:
  virtual ~IObject3D() {}
};

// A 4 x 4 matrix (row-major as set and read) that transforms column vectors.
class ITransform : public IObject3D {
 public:
  virtual void setIdentity() = 0;
  virtual void set(const float matrix[16]) = 0;
  virtual void get(float matrix[16]) = 0;
  // this = this x other.
  virtual void postMultiply(ITransform* other) = 0;
  // Transforms count 4-vectors (x, y, z, w) in place.
  virtual void transformPoints(int32_t count, float* vectors) = 0;
};

// A node's local transform is translation x orientation x scale x its
// general matrix, mapping its coordinates into its parent's.
class INode : public IObject3D {
 public:
  virtual void getTranslation(float out[3]) = 0;
  virtual void setTranslation(float x, float y, float z) = 0;
  virtual void getScale(float out[3]) = 0;
  virtual void setScale(float x, float y, float z) = 0;
  // Angle in degrees and axis.
  virtual void getOrientation(float out[4]) = 0;
  virtual void setOrientation(float angle, float ax, float ay, float az) = 0;
  virtual void setTransform(ITransform* transform) = 0;  // null: identity
  virtual void setRenderingEnable(int32_t on) = 0;
  virtual int32_t isRenderingEnabled() = 0;
  virtual void setPickingEnable(int32_t on) = 0;
  virtual int32_t isPickingEnabled() = 0;
  // Multiplies the alpha of everything drawn at and below the node (clamped
  // to 0..1); it shows where the compositing blends.
  virtual void setAlphaFactor(float alpha) = 0;
  virtual float getAlphaFactor() = 0;
  // Bits a pick's scope must share with the node for it to be hit (all by default).
  virtual void setScope(int32_t scope) = 0;
  virtual int32_t getScope() = 0;
  // The group holding the node (no reference taken), or null.
  virtual INode* getParentNode() = 0;
  // The transform from this node's coordinates to the target's; *ok is 0
  // when the two are not in one tree (or the target's is not invertible).
  virtual void getTransformTo(INode* target, ITransform* out, int32_t* ok) = 0;
};

// The result of a pick: the nearest mesh hit, its distance in lengths of the
// pick direction, and the unit normal of the surface hit (in the picking
// group's coordinates).
class IRayIntersection : public IObject3D {
 public:
  virtual float getDistance() = 0;
  virtual INode* getIntersected() = 0;  // one reference, or null
  virtual float getNormalX() = 0;
  virtual float getNormalY() = 0;
  virtual float getNormalZ() = 0;
};

class IGroup : public INode {
 public:
  virtual int32_t getChildCount() = 0;
  // The child at index with one reference, or null.
  virtual INode* getChild(int32_t index) = 0;
  // Takes a reference; a node may have one parent.
  virtual int32_t addChild(INode* child) = 0;
  virtual int32_t removeChild(INode* child) = 0;
  // The ray origin + t x direction (group coordinates) against the enabled,
  // pickable meshes below whose scope shares a bit with the given scope:
  // *hit 1 and the nearest in the intersection.
  virtual int32_t pickNode(int32_t scope, float ox, float oy, float oz, float dx, float dy,
                           float dz, IRayIntersection* result, int32_t* hit) = 0;
  // The polyline of `count` points (3 floats each, group coordinates) moved by (dx, dy, dz)
  // against the same meshes: *hit 1 when it touches one within the move, the intersection then
  // holding the first contact, its distance the fraction of the move (0 when the polyline
  // already touches a surface where it starts), and *along where on the polyline it was
  // (k + s: s of the way from point k to point k + 1; exactly k for point k itself).
  virtual int32_t pickSwept(int32_t scope, int32_t count, const float* points, float dx, float dy,
                            float dz, IRayIntersection* result, int32_t* hit, float* along) = 0;
};

// A sequence of keyframes (one to four components each) over a duration.
class IKeyframeSequence : public IObject3D {
 public:
  virtual int32_t getDuration() = 0;  // ms
  virtual int32_t getComponentCount() = 0;
};

// Drives the sequences of its tracks: active at world times in
// [start, end) (always when start equals end); the sequence time at world
// time t is position + speed x (t - reference world time).
class IAnimationController : public IObject3D {
 public:
  virtual void setActiveInterval(int32_t start, int32_t end) = 0;
  virtual void setPosition(float sequenceTime, int32_t worldTime) = 0;
  virtual float getPosition(int32_t worldTime) = 0;
  virtual void setSpeed(float speed, int32_t worldTime) = 0;
  virtual float getSpeed() = 0;
};

// Binds a sequence and its controller to the object that owns the track.
class IAnimationTrack : public IObject3D {
 public:
  // Each with one reference.
  virtual IAnimationController* getController() = 0;
  virtual IKeyframeSequence* getKeyframeSequence() = 0;
  // The property driven (kPropertyAlpha ...).
  virtual int32_t getTargetProperty() = 0;
};

class ICamera : public INode {
 public:
  // Up to `count` parameters (field of view or height, aspect, near, far) and the projection type.
  virtual int32_t getProjectionParams(int32_t count, float* params, int32_t* type) = 0;
  virtual void setPerspective(float fovy, float aspect, float nearZ, float farZ) = 0;
  virtual void setParallel(float height, float aspect, float nearZ, float farZ) = 0;
  virtual void setGeneric(const float matrix[16]) = 0;
  virtual void getProjectionTransform(ITransform* out) = 0;
};

class IImage2D : public IObject3D {
 public:
  virtual int32_t getFormat() = 0;
  virtual int32_t getWidth() = 0;
  virtual int32_t getHeight() = 0;
  // Pixels in the format's layout, bytes = width x height x bytes per pixel.
  virtual int32_t initFromPixels(int32_t format, int32_t width, int32_t height, int32_t byteCount,
                                 const uint8_t* pixels) = 0;
  // One index byte a pixel and a palette of 3 (RGB) or 4 (RGBA) bytes an entry.
  virtual int32_t initFromIndices(int32_t format, int32_t width, int32_t height, int32_t byteCount,
                                  const uint8_t* indices, int32_t paletteBytes,
                                  const uint8_t* palette) = 0;
  // The record the host's GL hooks work on.
  virtual swvImage* getRecord() = 0;
};

// An image to put on meshes: power-of-two sides no longer than 1024 pixels,
// its texel (0, 0) at the image's top left.
class ITexture2D : public IObject3D {
 public:
  virtual IImage2D* getImage() = 0;  // one reference, or null
  // kErrArgument for a null image or one of other sides.
  virtual int32_t setImage(IImage2D* image) = 0;
  virtual int32_t setBlending(int32_t function) = 0;  // kFunc...; modulate at first
  virtual int32_t getBlending() = 0;
  virtual void setBlendColor(uint32_t rgb) = 0;  // of kFuncBlend
  virtual uint32_t getBlendColor() = 0;
  virtual int32_t setFiltering(int32_t filter) = 0;  // kFilter...; nearest at first
  virtual int32_t getFiltering() = 0;
  virtual int32_t setWrapping(int32_t s, int32_t t) = 0;  // kWrap...; repeat at first
  virtual int32_t getWrappingS() = 0;
  virtual int32_t getWrappingT() = 0;
};

// How a mesh or sprite is drawn: its layer (lower layers first, equal layers
// in tree order), the texture of a mesh, and the compositing: the blending
// mode, the alpha a fragment needs to be drawn at all (0: every fragment),
// and depth testing and writing (with a depth buffer).
class IAppearance : public IObject3D {
 public:
  virtual void setLayer(int32_t layer) = 0;
  virtual int32_t getLayer() = 0;
  virtual void setTexture(ITexture2D* texture) = 0;  // null: untextured
  virtual ITexture2D* getTexture() = 0;              // one reference, or null
  virtual int32_t setBlending(int32_t mode) = 0;     // kBlend...
  virtual int32_t getBlending() = 0;
  virtual int32_t setAlphaThreshold(float threshold) = 0;  // 0..1
  virtual float getAlphaThreshold() = 0;
  virtual void setDepthTestEnable(int32_t on) = 0;
  virtual int32_t isDepthTestEnabled() = 0;
  virtual void setDepthWriteEnable(int32_t on) = 0;
  virtual int32_t isDepthWriteEnabled() = 0;
};

// An image drawn facing the camera at the node's origin. A scaled sprite is
// a square of one unit of its own coordinates (its node's scale sizing it);
// an unscaled one keeps the crop's size in pixels at any distance. The crop
// rectangle (image pixels) picks the part shown; a negative width or height
// mirrors it, and a crop reaching past the image shows nothing there. Its
// appearance carries its layer and compositing (alpha blending at first); a
// sprite has no texture of its own besides its image. The colour multiplies
// the image's colours.
class ISprite3D : public INode {
 public:
  // Also sets the crop to the whole image.
  virtual void setImage(IImage2D* image) = 0;
  virtual IImage2D* getImage() = 0;  // one reference, or null
  virtual int32_t isScaled() = 0;
  virtual void setCrop(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  virtual int32_t getCropX() = 0;
  virtual int32_t getCropY() = 0;
  virtual int32_t getCropWidth() = 0;
  virtual int32_t getCropHeight() = 0;
  virtual IAppearance* getAppearance() = 0;  // one reference
  virtual void setColor(uint32_t rgb) = 0;   // 0xRRGGBB, white at first
  virtual uint32_t getColor() = 0;
};

// Triangles over vertices with a position, a colour and, for textured
// meshes, texture coordinates; drawn from both sides.
class IMesh : public INode {
 public:
  // Appearance index (only 0) with one reference.
  virtual IAppearance* getAppearance(int32_t index) = 0;
  virtual int32_t getVertexCount() = 0;
  // A vertex's colour as 0xAARRGGBB.
  virtual uint32_t getVertexColor(int32_t vertex) = 0;
  // Multiplies every vertex colour (0xRRGGBB, white at first).
  virtual void setColor(uint32_t rgb) = 0;
  virtual uint32_t getColor() = 0;
};

class IWorld : public IGroup {
 public:
  // The active camera with one reference, or null.
  virtual ICamera* getActiveCamera() = 0;
  virtual void setActiveCamera(ICamera* camera) = 0;
  virtual uint32_t getBackgroundColor() = 0;  // 0xAARRGGBB
  virtual void setBackgroundColor(uint32_t argb) = 0;
  // An image stretched over the viewport after the clear (blended over the
  // colour by its alpha); null for none.
  virtual void setBackgroundImage(IImage2D* image) = 0;
  virtual IImage2D* getBackgroundImage() = 0;  // one reference, or null
  // Images the scene carried (searchable by find), in file order.
  virtual int32_t getImageCount() = 0;
  virtual IImage2D* getImage(int32_t index) = 0;  // one reference
};

class ILoader : public IObject3D {
 public:
  // Parses a scene held in memory; flags must be 0.
  virtual int32_t loadBuffer(int32_t length, const uint8_t* bytes, int32_t flags) = 0;
  // Reads the scene file (UTF-8 name) through the host's file hooks.
  virtual int32_t loadNamed(const char* name, int32_t flags) = 0;
  virtual int32_t getRootCount(int32_t* count) = 0;
  // Root object index with one reference.
  virtual int32_t getRoot(int32_t index, IObject3D** out) = 0;
};

class IGraphics3D : public IObject3D {
 public:
  // The host's back buffer of width x height; drawing is confined to the
  // viewport (x, y, w, h), y measured from the top.
  virtual int32_t setCroppedBackBufferData(int32_t width, int32_t height, int32_t reserved0,
                                           int32_t reserved1, int32_t x, int32_t y, int32_t w,
                                           int32_t h) = 0;
  // Draw into an image instead (null: back to the host's back buffer).
  virtual int32_t setBackBufferImage2D(IImage2D* image) = 0;
  virtual int32_t setHints(int32_t depthBuffer, int32_t hints) = 0;
  virtual int32_t setOrientation(int32_t degrees) = 0;
  // Clears the viewport to the world's background colour, draws its
  // background image, then its enabled meshes and sprites by layer.
  virtual int32_t renderWorld(IWorld* world) = 0;
  virtual int32_t clearBuffers(uint32_t argb) = 0;
};

typedef void* (*swvAllocateFn)(uint32_t size);
typedef void (*swvFreeFn)(void* block);

class ISwerve {
 public:
  virtual int32_t AddRef() = 0;
  virtual int32_t Release() = 0;
  virtual int32_t QueryInterface(int32_t type, void** out) = 0;
  virtual int32_t getVersion() = 0;
  // A new object of the type with one reference.
  virtual int32_t createObject(int32_t type, void** out) = 0;
  // The kit's allocator pair; until then the host's swvSystemAllocate/Free.
  virtual int32_t initialize(ISwerve* self, swvAllocateFn allocate, swvFreeFn release) = 0;
  virtual int32_t getHashCode(IObject3D* object) = 0;

 protected:
  virtual ~ISwerve() {}
};

}  // namespace m3g

// The kit's factory: a new system object with one reference; 0 on success.
extern "C" int swvNew(m3g::ISwerve** out);

#endif  // KQ_M3G_KIT_H
