// The render surface base: buffers, palette, binding, stored descriptions
// and the text dumps.
#include <new>
#include <stdio.h>
#include <string.h>

#include "CApp.h"
#include "CBigFileReader.h"
#include "CBlit.h"
#include "CBlitUtil.h"
#include "CInputStream.h"
#include "CRenderSurface.h"
#include "CRenderText2d.h"
#include "CResource.h"
#include "CResourceManager.h"
#include "Color_Palette.h"

namespace {

// Stands for depth and stencil values kept outside the engine; never read.
uint8_t g_elsewhereMarker;

// The facade when one exists; never creates a device.
CGraphics_HAL* ExistingFacade() {
  CApp* app = CApp::Running();
  if (app == nullptr) return nullptr;
  // The application's own pointer wins; the singleton table is asked only while that pointer is
  // null.
  if (app->m_graphics != nullptr) return static_cast<CGraphics_HAL*>(app->m_graphics);
  CSingleton* found = CSingleton::GetFromSingletonTable(ICGraphics::kClassId);
  return found != nullptr ? static_cast<CGraphics_HAL*>(static_cast<CGraphicsSingleton*>(found))
                          : nullptr;
}

// The entries of a palette resource as the surfaces read them: 256 of them. A palette of
// fewer entries is copied into a table of 256 whose entries past its own count are zero
// (stored in *copy, which stays null where there is no room for one: the palette is then
// not used).
const uint32_t* FullPalette(const Color_Palette& palette, uint32_t** copy) {
  // A palette without entries counts as no palette, so callers get null instead of a table of
  // zeros.
  if (palette.m_pEntries == nullptr || palette.m_count == 0) return nullptr;
  // Large enough palettes are used in place, so the resource's own memory must outlive the surface
  // that reads it.
  if (palette.m_count >= CRenderSurface::kPaletteEntries) return palette.m_pEntries;
  // There is room for one copy only. A second short palette in the same description gets null,
  // since overwriting *copy would lose the first block.
  if (copy == nullptr || *copy != nullptr) return nullptr;
  constexpr int kBytes = CRenderSurface::kPaletteEntries * 4;
  uint32_t* full = static_cast<uint32_t*>(np_malloc(kBytes));
  if (full == nullptr) return nullptr;
  memset(full, 0, kBytes);
  // The count is below 256 here, so the copy stays inside the block: 16 entries fill 64 of its
  // 1024 bytes.
  memcpy(full, palette.m_pEntries, palette.m_count * 4u);
  *copy = full;
  return full;
}

// Null while no application runs, so callers test the result before any lookup.
CResourceManager* Resources() {
  CApp* app = CApp::Running();
  return app != nullptr ? static_cast<CResourceManager*>(app->m_resourceManager) : nullptr;
}

}  // namespace

// Gate for stored descriptions: ParamsFromStoredDescription refuses a stream with any other key
// before it reads a byte.
bool CRenderSurface::IsSurfaceMimeKey(uint32_t k) {
  return k == 0x593F8140 || k == 0x59EFBC42 || k == 0x59F4BC42 || k == 0x59F4BC59 ||
         k == 0x9F4BC472 || k == 0xE179EFBE || k == 0xE179F4BE || k == 0xFC31810D;
}

// Virtual calls made in a destructor do not reach derived classes, so the call names this class's
// version. A derived surface has to release its own resources in its own destructor.
CRenderSurface::~CRenderSurface() { CRenderSurface::Destroy(); }

// Releases everything in an order that matters: the palette and buffer steps still read
// kPaletteOwned and kReference, so the flags are cut down last. Pointers are set to null as they
// are released, so a second call finds nothing to free.
void CRenderSurface::Destroy() {
  if (CGraphics_HAL* facade = ExistingFacade()) {
    // The facade holds a plain pointer to its target; leaving it set would let later drawing reach
    // a surface that is gone.
    if (facade->m_boundTarget == this) facade->SetBoundTarget(nullptr);
  }
  // A palette handed in by a caller lacks kPaletteOwned and is left to its owner.
  if (m_palette != nullptr && (m_flags & kPaletteOwned) != 0) np_free(m_palette);
  m_palette = nullptr;
  DestroyBuffers();
  m_flags &= kIdentity;
}

void CRenderSurface::DestroyBuffers() {
  for (int i = 0; i < 3; ++i) {
    // In a referencing surface slot 0 holds another surface, not a buffer. That surface belongs to
    // someone else, so the slot is only cleared; its own depth and stencil buffers are still
    // deleted.
    if (i == 0 && (m_flags & kReference) != 0) {
      m_buffers[0] = nullptr;
      continue;
    }
    delete Buffer(i);
    m_buffers[i] = nullptr;
  }
}

void CRenderSurface::Bind() {
  ICGraphics* device = ICGraphics::GetInstance();
  // Without a device the call does nothing. Once bound, the surface stays known to the facade by
  // address until another target is set or Destroy clears it.
  if (device != nullptr) static_cast<CGraphics_HAL*>(device)->SetBoundTarget(this);
}

// Folds the list into out and returns false at the first value or combination it refuses, leaving
// out partly filled. Fields without an entry keep what the caller put there, so out must arrive
// with its defaults. A null list is valid and changes nothing. Where a tag may be repeated, the
// later value wins, except that flag bits once set stay set.
bool CRenderSurface::ParseInitParams(const Param* params, InitParams& out) {
  bool haveSource = false, haveSourceMime = false;
  for (const Param* p = params; p != nullptr && p->tag != 0; ++p) {
    const uintptr_t v = p->value;
    switch (p->tag) {
      case Width:
        // Only the low 16 bits are kept, so callers must pass sizes of at most 65535.
        out.width = static_cast<uint16_t>(v);
        break;
      case Height:
        out.height = static_cast<uint16_t>(v);
        break;
      case FullScreen:
        // A full-screen request fails the whole list, while an explicit false passes. Only the low
        // byte of a boolean value counts.
        if ((v & 0xFF) != 0) return false;
        break;
      case Lockable:
        if (v & 0xFF) out.flags |= kLockable;
        break;
      case MipMappable:
        if (v & 0xFF) out.flags |= kMipMappable;
        break;
      case ColorBufferFormat:
        // The bit records that a colour buffer was asked for, even when the format given is 0. The
        // format alone could not tell that case from a missing entry.
        out.flags |= kColorBuffer;
        out.formats[0] = static_cast<RSBFormat>(v);
        break;
      case DepthBufferFormat:
        out.flags |= kDepthBuffer;
        out.formats[1] = static_cast<RSBFormat>(v);
        break;
      case StencilBufferFormat:
        out.flags |= kStencilBuffer;
        out.formats[2] = static_cast<RSBFormat>(v);
        break;
      case ColorKey:
        // The exclusion tests look at entries already seen, so the order of the list matters: a
        // colour key is refused after either reference tag.
        if (out.haveReference || out.haveReferenceMime) return false;
        out.key = static_cast<uint32_t>(v);
        out.keyOn = true;
        break;
      case MaintainPossiblePalettization:
        out.keepPalette = (v & 0xFF) != 0;
        break;
      case MaintainHighDegreeOfSourceImageStreamColorInfo:
        out.keepHigh = (v & 0xFF) != 0;
        break;
      case PointerToPalette:
        out.palette = reinterpret_cast<void*>(v);
        break;
      case PointerToReferenceImage:
        // Kept as an integer, because the mime key that tells what the pointer refers to may come
        // later in the list.
        out.reference = v;
        out.haveReference = true;
        break;
      case PointerToSourceImageStream:
        out.stream = reinterpret_cast<CInputStream*>(v);
        haveSource = true;
        break;
      case MimeKeyOfReferenceImage:
        // A surface either shares another's pixels or decodes a stream. The key of a reference
        // therefore fails after any source entry, and also when it is given twice.
        if (out.haveReferenceMime || haveSource || haveSourceMime) return false;
        out.referenceMime = static_cast<uint32_t>(v);
        out.haveReferenceMime = true;
        break;
      case MimeKeyOfSourceImageStream:
        // The mirror of the reference test: a source key is refused after a reference entry or a
        // second time.
        if (haveSourceMime || out.haveReference || out.haveReferenceMime) return false;
        out.sourceMime = static_cast<uint32_t>(v);
        haveSourceMime = true;
        break;
      case SourceImageStreamTransform: {
        // This bound also protects the lookup below, which has seven entries.
        if (v > 6) return false;
        // The table turns the transform code into three independent bits. Code 4 gives 6, which is
        // 4 + 2: transpose and mirror in x, the case that Param::ToString names
        // TransposeFollowedByHorizontalFlip.
        static const uint8_t kFlags[7] = {2, 1, 3, 4, 6, 5, 7};  // transpose 4, x 2, y 1
        out.transpose = (kFlags[v] & 4) != 0;
        out.mirrorX = (kFlags[v] & 2) != 0;
        out.mirrorY = (kFlags[v] & 1) != 0;
        break;
      }
      default:
        // Unknown tags are skipped, so a list may carry entries meant for another reader.
        break;
    }
  }
  return true;
}

// Creates the colour buffer and then the depth and stencil buffers. m_flags must already hold
// kMipMappable and kPowerOfTwo, which select the buffer class and the rounding. On failure it
// returns 0 and leaves the buffers made so far in their slots, where Destroy finds them.
int CRenderSurface::CreateBuffers(const RSBFormat formats[3], uint16_t width, uint16_t height,
                                  void* palette, CRenderSurfaceBuffer::SourceStreamDesc* source,
                                  CRenderSurfaceBuffer::PitchCondition condition, int16_t pitch,
                                  uint8_t* pixels, uint8_t secondaryElsewhere) {
  // A decoded image always gets memory of its own.
  if ((pitch != 0 || pixels != nullptr) && source != nullptr) return 0;
  // With no palette given, the surface is marked as owner in advance. The colour buffer receives
  // the address of m_palette, so a palette stored there while an image is decoded is freed by
  // Destroy.
  if (palette != nullptr) {
    m_palette = palette;
    m_flags &= ~kPaletteOwned;
  } else {
    m_flags |= kPaletteOwned;
  }
  CRenderSurfaceBuffer* colour = (m_flags & kMipMappable) != 0
                                     ? new (std::nothrow) CRenderSurfaceBufferMipMappable()
                                     : new (std::nothrow) CRenderSurfaceBuffer();
  if (colour == nullptr) return 0;
  // Stored before Initialize runs, so that a buffer whose setup fails is still reachable for
  // deletion.
  m_buffers[0] = colour;
  // Only the colour buffer is rounded up to powers of two; the secondary buffers are given 0 for
  // that argument.
  if (!colour->Initialize(formats[0], width, height, (m_flags & kPowerOfTwo) != 0 ? 1 : 0,
                          &m_palette, source, condition, pitch, pixels))
    return 0;
  return CreateAndInitializeSecondaryBuffers(formats, width, height, secondaryElsewhere);
}

// Fills slots 1 (depth) and 2 (stencil) and leaves slot 0 alone, so owned and referenced colour
// buffers can share it.
int CRenderSurface::CreateAndInitializeSecondaryBuffers(const RSBFormat formats[3], uint16_t width,
                                                        uint16_t height,
                                                        uint8_t secondaryElsewhere) {
  for (int i = 1; i < 3; ++i) {
    // An unknown format means the buffer was not asked for; its slot stays as it is.
    if (formats[i] == RSBFormat_Unknown) continue;
    CRenderSurfaceBuffer* b = new (std::nothrow) CRenderSurfaceBuffer();
    if (b == nullptr) return 0;
    m_buffers[i] = b;
    // For values kept elsewhere the buffer records format and size but has no pixels. The pitch of
    // 1 matters because Initialize takes caller memory only with a pitch other than zero, and
    // memory so taken is never freed, which suits the static marker.
    const int ok = secondaryElsewhere
                       ? b->Initialize(formats[i], width, height, 0, nullptr, nullptr,
                                       CRenderSurfaceBuffer::PitchGiven, 1, &g_elsewhereMarker)
                       : b->Initialize(formats[i], width, height, 0, nullptr, nullptr,
                                       CRenderSurfaceBuffer::PitchPositive, 0, nullptr);
    if (!ok) return 0;
  }
  return 1;
}

// Makes this surface share the colour pixels of another one and adds depth and stencil buffers of
// its own. Each capability asked for through m_flags must be one the reference already has, or the
// call returns 0. No copy of the pixels is made and no count is taken here, so the reference must
// outlive this surface.
int CRenderSurface::CreateAndInitializeReferenceAndSecondaryBuffers(const RSBFormat formats[3],
                                                                    ICRenderSurface* reference,
                                                                    uint32_t referenceMimeKey,
                                                                    void* palette,
                                                                    uint8_t secondaryElsewhere) {
  // Destroy cuts m_flags down to the identity bits, so the request is saved first.
  const uint32_t asked = m_flags;
  Destroy();
  // These four bits describe the state of the old contents, not the request. kReference is set
  // again only after the checks below have passed.
  m_flags = asked & ~(kReference | kPaletteOwned | kLocked | kInitialized);
  Description d = {};
  // Only a surface whose key equals kClassId can be shared; the description it gives is what the
  // checks below compare against.
  if (referenceMimeKey != kClassId || reference == nullptr || !reference->GetDescription(d))
    return 0;
  // Format 0 accepts whatever the reference has; a definite format must match it exactly, as
  // shared pixels cannot be converted.
  if (formats[0] != 0 && formats[0] != d.colorFormat) return 0;
  // Replacing the palette makes sense only when the shared pixels are palette indices.
  if (palette != nullptr && !RSBFormat_IsPalette(d.colorFormat)) return 0;
  if ((m_flags & kLockable) && !d.lockable) return 0;
  // Targetability 1 is software, 2 hardware and 3 both. A software request thus passes against 1
  // or 3, and the hardware test below passes against 2 or 3.
  if ((m_flags & kTargetSoftware) && d.targetability != 1 && d.targetability != 3) return 0;
  if ((m_flags & kTargetHardware) && d.targetability != 2 && d.targetability != 3) return 0;
  if ((m_flags & kMipMappable) && !d.mipMappable) return 0;
  if ((m_flags & kColorBuffer) && !d.colorBufferSupport) return 0;
  const uint32_t width = d.width, height = d.height;
  // The palette is borrowed: kPaletteOwned was removed above, so Destroy will not free it.
  m_palette = palette;
  m_buffers[0] = reference;
  // The flag must go with the pointer in slot 0, since DestroyBuffers and ClearBuffers rely on it
  // to avoid treating that surface as a buffer.
  m_flags |= kReference;
  return CreateAndInitializeSecondaryBuffers(formats, static_cast<uint16_t>(width),
                                             static_cast<uint16_t>(height), secondaryElsewhere);
}

// Clears each buffer chosen in flags with a rectangle blit that converts from one fixed value
// format per slot. A buffer that is absent, has no memory here or has no matching blit is skipped
// without an error.
void CRenderSurface::ClearBuffers(uint32_t flags, const Color_ARGB_fixed& color, int depth,
                                  int stencil) {
  // The three tables share the slot order colour, depth, stencil; index i must mean the same
  // buffer in all of them.
  static const uint32_t kBits[3] = {ICGraphics::ClearColor, ICGraphics::ClearDepth,
                                    ICGraphics::ClearStencil};
  static const RSBFormat kValueFormats[3] = {RSBFormat_ARGB_Fixed, RSBFormat_Z32, RSBFormat_S32};
  const void* values[3] = {&color, &depth, &stencil};
  uint32_t width = 0, height = 0;
  for (int i = 0; i < 3; ++i) {
    if ((flags & kBits[i]) == 0) continue;
    // With a reference, slot 0 is a surface, and reading it as a buffer would misread its memory.
    CRenderSurfaceBuffer* b = (i == 0 && (m_flags & kReference)) ? nullptr : Buffer(i);
    uint8_t* pixels = nullptr;
    int pitch = 0;
    RSBFormat format;
    if (i == 0) {
      if (b == nullptr && Reference() == nullptr) continue;
      // Colour pixels are reached through Lock, while depth and stencil are read directly from
      // their buffers. No path between here and the matching Unlock leaves the loop body early.
      Lock(&pixels, pitch, LockReadWrite, nullptr);
      format = static_cast<RSBFormat>(GetColorFormat());
    } else {
      if (b == nullptr) continue;
      pixels = b->m_data;
      pitch = b->m_pitch;
      format = b->m_format;
    }
    // Buffers kept elsewhere have no memory here.
    const bool usable = pixels != nullptr && pixels != &g_elsewhereMarker;
    // The last field starts as null and receives the routine found by GetBlitOp, so it may be
    // called only after that succeeds.
    CBlitUtil::BlitOpDesc op = {kValueFormats[i],
                                format,
                                CBlitUtil::NoColorKey,
                                CBlitUtil::NoAlphaTest,
                                CBlitUtil::NoBlending,
                                CBlitUtil::Rectangle,
                                nullptr};
    if (usable && CBlitUtil::GetBlitOp(op)) {
      // Pixels, not drawing units: the buffer's own picture size.
      const CRenderSurfaceBuffer* sized = b;
      if (sized != nullptr) {
        // The picture size differs from the buffer size after rounding: a 100 by 60 picture in a
        // 128 by 64 buffer has only its 100 by 60 pixels filled.
        width = sized->m_imageWidth;
        height = sized->m_imageHeight;
        CBlit::RectangleOpDesc r = {static_cast<int16_t>(pitch),
                                    pixels,
                                    kValueFormats[i],
                                    values[i],
                                    static_cast<int32_t>(width),
                                    static_cast<int32_t>(height)};
        // The routine is stored under a general pointer type. The cast is right only because the
        // request above named the Rectangle layout.
        reinterpret_cast<void (*)(const CBlit::RectangleOpDesc&)>(op.blitOp)(r);
      }
    }
    // Pairs with the Lock above, also when no blit was found.
    if (i == 0) Unlock();
  }
}

// Turns stored pairs of 32-bit tag and value into a parameter list, replacing resource handles
// with pointers. Up to two entries are added and a zero tag must end the list, so kMaxStoredPairs
// can be at most 12 for an array of 15. A failed call may leave *shortCopy set, and the caller
// must free it.
int CRenderSurface::ParamsFromStoredDescription(CInputStream& stream, uint32_t mimeKey,
                                                Param out[15], CInputStream& source,
                                                uint32_t** shortCopy) {
  // Besides clearing the entries, this supplies the zero tag that ends the list wherever the last
  // written entry falls.
  memset(out, 0, sizeof(Param) * 15);
  if (shortCopy != nullptr) *shortCopy = nullptr;
  if (!IsSurfaceMimeKey(mimeKey) || stream.Available() == 0) return 0;
  // Each pair takes 8 bytes; a stream of 20 bytes holds 2 pairs and its last 4 bytes are not read.
  const uint32_t pairs = stream.Available() / 8;
  // A longer description would be cut short: refused.
  if (pairs > static_cast<uint32_t>(kMaxStoredPairs)) return 0;
  bool devicePalettization = false;
  int sourceIndex = -1;
  uint32_t referenceClassId = 0;
  bool haveReference = false;
  CResourceManager* resources = Resources();
  for (uint32_t i = 0; i < pairs; ++i) {
    const uint32_t tag = stream.ReadUInt32();
    const uint32_t value = stream.ReadUInt32();
    out[i].tag = tag;
    out[i].value = value;
    if (tag == ColorBufferFormat) {
      // Stored values 0 and 0xFFFFFFFF both end up as format 0. Only a stored 0 also adds the
      // request to keep a palette image in palette form.
      if (value == 0) devicePalettization = true;
      if (value == 0xFFFFFFFFu) out[i].value = 0;
    } else if (tag == PointerToSourceImageStream) {
      // Only the position is noted; the value is still a resource id until the loop is over.
      sourceIndex = static_cast<int>(i);
    } else if (tag == PointerToPalette || tag == PointerToReferenceImage) {
      // A handle of another kind, or one that names nothing, is a failed lookup.
      out[i].value = 0;
      CResource* res = nullptr;
      // Skipping ahead leaves the entry in the list with its tag and a null pointer, so a failed
      // lookup does not fail the call here.
      if (resources == nullptr || !resources->GetResource(value, &res) || res == nullptr) continue;
      void* data = res->GetData();
      if (data == nullptr) continue;
      if (tag == PointerToPalette) {
        // The data pointer carries no type of its own; the resource's class id is what justifies
        // the cast below.
        if (res->GetClassId() != CResourcePalette::kClassId) continue;
        const uint32_t* entries = FullPalette(*static_cast<Color_Palette*>(data), shortCopy);
        out[i].value = reinterpret_cast<uintptr_t>(entries);
      } else {
        if (res->GetClassId() != CResourceRenderSurface::kClassId) continue;
        ICRenderSurface* surface = static_cast<ICRenderSurface*>(data);
        out[i].value = reinterpret_cast<uintptr_t>(surface);
        // The class id of the surface serves as the mime key of the reference.
        // CreateAndInitializeReferenceAndSecondaryBuffers later compares such a key with kClassId.
        referenceClassId = surface->GetClassId();
        haveReference = true;
      }
    }
  }
  // One test covers all reads of the loop, before anything in the list is used.
  if (stream.m_bError) return 0;
  uint32_t sourceMime = 0;
  if (sourceIndex >= 0) {
    // Opened last: the pack's shared streams move on every request.
    const uint32_t id = static_cast<uint32_t>(out[sourceIndex].value);
    CBigFileReader* reader = resources != nullptr ? resources->m_pReader : nullptr;
    if (reader == nullptr || !reader->GetStream(id, source)) return 0;
    // The type of the image comes from the pack, not from the stored description, and is passed on
    // as an entry of its own.
    sourceMime = reader->GetMimeKey(id);
    // The list now points at the caller's stream object, which must live as long as the list is in
    // use.
    out[sourceIndex].value = reinterpret_cast<uintptr_t>(&source);
  }
  // Decoding an image and sharing a surface exclude each other, so a description that resolves
  // both is refused.
  if (sourceIndex >= 0 && haveReference) return 0;
  // Added entries go right behind the stored ones. With 3 pairs, a stored format of 0 and a source
  // image, they land at 3 and 4, and entry 5 is the zero tag.
  uint32_t n = pairs;
  if (devicePalettization) out[n++] = Param{MaintainPossiblePalettization, 1};
  if (sourceIndex >= 0)
    out[n++] = Param{MimeKeyOfSourceImageStream, sourceMime};
  else if (haveReference)
    out[n++] = Param{MimeKeyOfReferenceImage, referenceClassId};
  return 1;
}

// The list and the source stream are locals, so Initialize has to finish with both before it
// returns.
int CRenderSurface::Load(CInputStream& stream, uint32_t mimeKey) {
  Param params[15];
  CInputStream source;
  uint32_t* shortCopy = nullptr;
  int result = ParamsFromStoredDescription(stream, mimeKey, params, source, &shortCopy);
  if (result) result = Initialize(params);
  // The whole-size copy of a short palette belongs to the surface that took it.
  if (shortCopy != nullptr) {
    // Comparing the pointers covers an Initialize that succeeds without using the palette. A
    // palette passed in counts as borrowed, so the flag is set here for Destroy to free it; in the
    // other cases the copy is freed at once.
    if (result && m_palette == shortCopy)
      m_flags |= kPaletteOwned;
    else
      np_free(shortCopy);
  }
  return result;
}

// Text dumps.

namespace {

// Copies at most size - 1 characters and always ends the text, so size must be at least 1.
// Characters from 128 up become question marks, and null input gives an empty string.
void Narrow(const wchar_t* in, char* out, size_t size) {
  size_t n = 0;
  if (in != nullptr)
    for (; in[n] != 0 && n + 1 < size; ++n) out[n] = in[n] < 128 ? static_cast<char>(in[n]) : '?';
  out[n] = 0;
}

// Returns either a fixed message or buf itself, so the result is good only until buf is used
// again.
const char* FormatName(uint32_t format, bool colour, char* buf, size_t size) {
  const wchar_t* name = colour ? CColor::GetFormatStr(static_cast<ColorFormat>(format))
                               : CRSBFrag::GetFormatStr(static_cast<RSBFormat>(format));
  if (name == nullptr) return "!!! invalid/unsupported format (NULL) !!!";
  Narrow(name, buf, size);
  return buf;
}

// Gathers the text of one dump. The prefix and suffix are narrowed once, and each Item call then
// appends prefix, body and suffix to text.
struct Dump {
  char prefix[128];
  char suffix[128];
  CStrWChar text;
  Dump(const wchar_t* p, const wchar_t* s) {
    Narrow(p, prefix, sizeof prefix);
    // A null suffix becomes one space so that items do not run together; a null prefix is simply
    // empty.
    if (s == nullptr)
      strcpy(suffix, " ");
    else
      Narrow(s, suffix, sizeof suffix);
  }
  // The attribute counts the hidden this pointer as argument 1, which makes the format argument 2
  // and the values start at 3.
  void Item(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char body[256];
    va_list args;
    va_start(args, format);
    vsnprintf(body, sizeof body, format, args);
    va_end(args);
    // Large enough for the longest parts: 127 + 255 + 127 characters and the final zero make 510.
    char line[520];
    snprintf(line, sizeof line, "%s%s%s", prefix, body, suffix);
    text.Concatenate(line);
  }
};

const char* Bool(uint32_t v) { return v ? "true" : "false"; }

}  // namespace

CStrWChar ICRenderSurface::Description::ToString(const wchar_t* prefix,
                                                 const wchar_t* suffix) const {
  Dump d(prefix, suffix);
  char name[64];
  // A value that is neither of the two writes no item at all.
  if (abstraction == ICGraphics::Hardware) d.Item("Abstraction:Hardware");
  if (abstraction == ICGraphics::Software) d.Item("Abstraction:Software");
  d.Item(type == Window ? "Type:Window" : "Type:OffScreen");
  switch (targetability) {
    case 2:
      d.Item("Targetability:Targetable By Hardware Renderer");
      break;
    case 3:
      d.Item("Targetability:Targetable By Software And Hardware Renderers");
      break;
    case 1:
      d.Item("Targetability:Targetable By Software Renderer");
      break;
    default:
      d.Item("Targetability:Not Targetable");
      break;
  }
  static const char* const kSwap[5] = {"None", "Copy And Discard", "Copy And Retain",
                                       "True Swap And Discard", "True Swap And Retain"};
  // The range test guards the table; a value outside 0 to 4 is left out of the dump.
  if (swapEffect >= 0 && swapEffect <= 4) d.Item("Swap Effect:%s", kSwap[swapEffect]);
  d.Item("Width:%i", width);
  d.Item("Height:%i", height);
  d.Item("Lockable:%s", Bool(lockable));
  d.Item("Locked:%s", Bool(locked));
  d.Item("Mip-Mappable:%s", Bool(mipMappable));
  d.Item("Color Buffer Support:%s", Bool(colorBufferSupport));
  d.Item("Depth Buffer Support:%s", Bool(depthBufferSupport));
  d.Item("Stencil Buffer Support:%s", Bool(stencilBufferSupport));
  // The three format items share one name buffer. That works because Item copies the text before
  // the next FormatName call overwrites it.
  d.Item("Color Buffer Format:%s", FormatName(colorFormat, true, name, sizeof name));
  d.Item("Depth Buffer Format:%s", FormatName(depthFormat, false, name, sizeof name));
  d.Item("Stencil Buffer Format:%s", FormatName(stencilFormat, false, name, sizeof name));
  d.Item("Palette:%p", palette);
  d.Item("Ref Image:%p", static_cast<void*>(refImage));
  return CStrWChar(d.text);
}

// The tag decides how the value is read: as a number, a boolean, a format or an address.
CStrWChar ICRenderSurface::Param::ToString(const wchar_t* prefix, const wchar_t* suffix) const {
  Dump d(prefix, suffix);
  char name[64];
  // Where pointers have 64 bits this drops the upper half, so the pointer tags print from the full
  // value instead.
  const uint32_t v32 = static_cast<uint32_t>(value);
  const void* pointer = reinterpret_cast<const void*>(value);
  // The order must follow the transform codes that ParseInitParams decodes with kFlags, or the
  // dump would name the wrong operation.
  static const char* const kTransforms[7] = {"HorizontalFlip",
                                             "VerticalFlip",
                                             "HorizontalAndVerticalFlip",
                                             "Transpose",
                                             "TransposeFollowedByHorizontalFlip",
                                             "TransposeFollowedByVerticalFlip",
                                             "TransposeFollowedByHorizontalAndVerticalFlip"};
  switch (tag) {
    case 0:
      d.Item("Unknown:0x%.8x", v32);
      break;
    case Width:
      d.Item("Width:%i", static_cast<int>(v32));
      break;
    case Height:
      d.Item("Height:%i", static_cast<int>(v32));
      break;
    case FullScreen:
      // Masked to the low byte as in ParseInitParams, so the dump shows what the parser acts on:
      // 0x100 prints false.
      d.Item("FullScreen:%s", Bool(v32 & 0xFF));
      break;
    case Lockable:
      d.Item("Lockable:%s", Bool(v32 & 0xFF));
      break;
    case MipMappable:
      d.Item("MipMappable:%s", Bool(v32 & 0xFF));
      break;
    case ColorBufferFormat:
      d.Item("ColorBufferFormat:%s", FormatName(v32, true, name, sizeof name));
      break;
    case DepthBufferFormat:
      d.Item("DepthBufferFormat:%s", FormatName(v32, false, name, sizeof name));
      break;
    case StencilBufferFormat:
      d.Item("StencilBufferFormat:%s", FormatName(v32, false, name, sizeof name));
      break;
    case ColorKey:
      d.Item("ColorKey:0x%.8x", v32);
      break;
    case MaintainPossiblePalettization:
      d.Item("MaintainPossiblePalettization:%s", Bool(v32 & 0xFF));
      break;
    case PointerToPalette:
      d.Item("PointerToPalette:%p", pointer);
      break;
    case PointerToReferenceImage:
      d.Item("PointerToReferenceImage:%p", pointer);
      break;
    case MimeKeyOfReferenceImage:
      d.Item("MimeKeyOfReferenceImage:0x%.8x", v32);
      break;
    case PointerToSourceImageStream:
      d.Item("PointerToSourceImageStream:%p", pointer);
      break;
    case MimeKeyOfSourceImageStream:
      d.Item("MimeKeyOfSourceImageStream:0x%.8x", v32);
      break;
    case MaintainHighDegreeOfSourceImageStreamColorInfo:
      d.Item("MaintainHighDegreeOfSourceImageStreamColorInfo:%s", Bool(v32 & 0xFF));
      break;
    case SourceImageStreamTransform:
      // The full value is compared, not its low 32 bits, so the index stays within the seven
      // names.
      if (value <= 6)
        d.Item("SourceImageStreamTransform:%s", kTransforms[value]);
      else
        d.Item("SourceImageStreamTransform:!!! invalid/unsupported transform (NULL) !!!");
      break;
    default:
      d.Item("Unknown ParamId:0x%.8x (either of additional profile or invalid)", v32);
      break;
  }
  return CStrWChar(d.text);
}

// Uses the same Dump helper as the surfaces, so null prefixes and suffixes behave alike in both.
CStrWChar ICRenderText2d::Description::ToString(const wchar_t* prefix,
                                                const wchar_t* suffix) const {
  Dump d(prefix, suffix);
  if (abstraction == ICGraphics::Hardware) d.Item("Abstraction:Hardware");
  if (abstraction == ICGraphics::Software) d.Item("Abstraction:Software");
  d.Item("Font:%p", static_cast<void*>(font));
  d.Item("Model:%p", model);
  d.Item("Model Mime Key:0x%.8x", modelMimeKey);
  // The 0 before the percent sign is printed as it stands, followed by at least four digits: a
  // length of 12 reads 00012.
  d.Item("Model Length:0%.4i", static_cast<int>(modelLength));
  return CStrWChar(d.text);
}

CStrWChar ICRenderText2d::Param::ToString(const wchar_t* prefix, const wchar_t* suffix) const {
  Dump d(prefix, suffix);
  const uint32_t v32 = static_cast<uint32_t>(value);
  const void* pointer = reinterpret_cast<const void*>(value);
  // The tag names are resolved in the scope of ICRenderText2d, so a number here need not mean what
  // it means in a surface list.
  switch (tag) {
    case 0:
      d.Item("Unknown:0x%.8x", v32);
      break;
    case PointerToFont:
      d.Item("PointerToFont:%p", pointer);
      break;
    case PointerToReferenceText:
      d.Item("PointerToReferenceText:%p", pointer);
      break;
    case MimeKeyOfReferenceText:
      d.Item("MimeKeyOfReferenceText:0x%.8x", v32);
      break;
    case PointerToSourceFormatStream:
      d.Item("PointerToSourceFormatStream:%p", pointer);
      break;
    case MimeKeyOfSourceFormatStream:
      d.Item("MimeKeyOfSourceFormatStream:0x%.8x", v32);
      break;
    case PointerToSourceVAList:
      d.Item("PointerToSourceVAList:%p", pointer);
      break;
    case Offset:
      // As with the model length, a literal 0 comes first, here with at least eight digits after
      // it: 12 reads 000000012.
      d.Item("Offset:0%.8i", static_cast<int>(v32));
      break;
    case Span:
      d.Item("Span:0%.4i", static_cast<int>(v32));
      break;
    default:
      d.Item("Unknown ParamId:0x%.8x (either of additional profile or invalid)", v32);
      break;
  }
  return CStrWChar(d.text);
}
