// The base of every render surface: up to three pixel buffers (colour,
// depth, stencil) and the palette, binding as the device's render target,
// loading stored surface descriptions; and the software surfaces whose
// pixels live in engine memory.
#ifndef VAYLO_CRENDERSURFACE_H
#define VAYLO_CRENDERSURFACE_H

#include <stdint.h>

#include "CRenderSurfaceBuffer.h"
#include "ICRenderSurface.h"

class CRenderSurface : public ICRenderSurface {
 public:
  static constexpr uint32_t kClassId = 0xC9403F77;
  // Stored descriptions hold at most this many pairs.
  static constexpr int kMaxStoredPairs = 12;
  // Palette memory holds this many entries, whatever the format's index range.
  static constexpr uint32_t kPaletteEntries = 256;
  // A length of an image's pixels in 2D drawing units: scaled by the smaller
  // of the two 2D layout factors, on both axes alike, so that images keep
  // their shape (round icons stay round) where the screen's proportions
  // differ from the design screen's, as the fonts do.
  static uint32_t ImageUnits(uint32_t pixels);

  enum Flags : uint32_t {
    kOffScreen = 0x1,
    kWindow = 0x2,
    kFullScreen = 0x4,
    kCopySwap = 0x8,
    kTrueSwap = 0x10,
    kSwapDiscard = 0x20,
    kSwapRetain = 0x40,
    kSoftware = 0x100,
    kHardware = 0x200,
    kLockable = 0x400,
    kTargetSoftware = 0x800,
    kTargetHardware = 0x1000,
    kPowerOfTwo = 0x4000,
    kMipMappable = 0x8000,
    kColorBuffer = 0x10000,
    kDepthBuffer = 0x20000,
    kStencilBuffer = 0x80000,
    kReference = 0x400000,
    kPaletteOwned = 0x800000,
    kLocked = 0x7000000,
    kDiscarded = 0x8000000,
    kInitialized = 0x80000000,
    kIdentity = 0x1B7B,  // kept by Destroy
  };

  // The eight mime keys of stored surface descriptions.
  static bool IsSurfaceMimeKey(uint32_t mimeKey);

  CRenderSurface() : ICRenderSurface(kClassId) {}
  ~CRenderSurface() override;

  // Reads a stored description (little-endian {tag, value} pairs), resolves
  // its resource ids and handles and calls Initialize with the list.
  int Load(CInputStream& stream, uint32_t mimeKey) override;
  void Destroy() override;
  void Bind() override;
  void DiscardContents() override { m_flags |= kDiscarded; }
  bool IsLocked() override { return (m_flags & kLocked) != 0; }

  // The parameter list Load would pass to Initialize: 1 and out filled (ended
  // by tag 0), else 0. source receives the opened source image stream.
  // Handles are taken only for their kind: tag 11 a palette resource, tag 12
  // a render-surface resource. A palette of fewer than 256 entries is handed
  // on as a copy of 256 in *shortCopy (np_malloc; the caller's to keep or
  // free); without shortCopy such a palette is not used.
  static int ParamsFromStoredDescription(CInputStream& stream, uint32_t mimeKey, Param out[15],
                                         CInputStream& source, uint32_t** shortCopy = nullptr);

  // What an off-screen Initialize reads from its parameter list. flags holds
  // the buffer and ability bits asked for; the mirrors are those of rows
  // stored top first.
  struct InitParams {
    uint32_t flags = 0;
    RSBFormat formats[3] = {};
    uint16_t width = 0, height = 0;
    uint32_t key = 0xFFFF00FF;
    bool keyOn = false, keepPalette = false, keepHigh = false;
    bool transpose = false, mirrorX = false, mirrorY = false;
    void* palette = nullptr;
    uintptr_t reference = 0;
    CInputStream* stream = nullptr;
    uint32_t referenceMime = 0, sourceMime = 0;
    bool haveReference = false, haveReferenceMime = false;
  };
  // Reads a list ended by tag 0; false at the first invalid or conflicting
  // entry (a full-screen request, a colour key beside a reference image, two
  // mime keys, a transform above 6).
  static bool ParseInitParams(const Param* params, InitParams& out);

  int CreateBuffers(const RSBFormat formats[3], uint16_t width, uint16_t height, void* palette,
                    CRenderSurfaceBuffer::SourceStreamDesc* source,
                    CRenderSurfaceBuffer::PitchCondition condition, int16_t pitch, uint8_t* pixels,
                    uint8_t secondaryElsewhere);
  int CreateAndInitializeSecondaryBuffers(const RSBFormat formats[3], uint16_t width,
                                          uint16_t height, uint8_t secondaryElsewhere);
  int CreateAndInitializeReferenceAndSecondaryBuffers(const RSBFormat formats[3],
                                                      ICRenderSurface* reference,
                                                      uint32_t referenceMimeKey, void* palette,
                                                      uint8_t secondaryElsewhere);
  void DestroyBuffers();
  void ClearBuffers(uint32_t flags, const Color_ARGB_fixed& color, int depth, int stencil);

  CRenderSurfaceBuffer* Buffer(int i) const {
    return static_cast<CRenderSurfaceBuffer*>(m_buffers[i]);
  }
  ICRenderSurface* Reference() const {
    return (m_flags & kReference) != 0 ? static_cast<ICRenderSurface*>(m_buffers[0]) : nullptr;
  }

  // The inert debug object.
  class Debug : public IDebug {
   public:
    static constexpr uint32_t kClassId = 0x3E4636C0;
    Debug() : IDebug(kClassId) {}
    void Bind(ICRenderSurface*) override {}
    void PushSurface() override {}
    void PopSurface() override {}
    void SetState(State, uint8_t) override {}
    void PushState(State) override {}
    void PopState(State) override {}
    void LogParams(uint32_t, const Param*) override {}
    void LogDescription(uint32_t) override {}
    void LogMessage(uint32_t, const char*, ...) override {}
    static void SurfaceInitProlog(CRenderSurface*) {}
    static void SurfaceInitEpilog(uint32_t, const Param*, const char*, ...) {}
    static void SurfaceInitPrologQuietParamsAndDescriptions() {}
    static void SurfaceInitEpilogRestorePrevParamsAndDescriptionsState() {}
  };

  uint32_t m_flags = 0;
  void* m_palette = nullptr;
  // Colour (or, in reference mode, the referenced ICRenderSurface), depth
  // and stencil.
  void* m_buffers[3] = {};
};

class CRenderSurface_SW : public CRenderSurface {
 public:
  CRenderSurface_SW() { m_flags |= kSoftware | kTargetSoftware; }
  ~CRenderSurface_SW() override { CRenderSurface::Destroy(); }

  ICGraphics::Abstraction GetAbstraction() override { return ICGraphics::Software; }
  void UpdateTextureWithTarget() override {}
  void Lock(uint8_t** pixels, int& pitch, LockType type, const CRectangle* area) override;
  void Unlock() override;
  ColorFormat GetColorFormat() override;
  // Sizes in 2D drawing units: pixels times the platform's 2D scale factors.
  int GetWidthAndHeight(uint32_t& width, uint32_t& height) override;
  int GetDescription(Description& description) override;

  // Corner of a rectangle in buffer 0, 1 or 2, without locking.
  int FetchFromBuffer(uint32_t buffer, uint8_t** pixels, int& pitch, const CRectangle* area);

 private:
  bool AreaFits(const CRectangle* area, const CRenderSurfaceBuffer* buffer);
};

class CRenderSurface_SW_OffScreen : public CRenderSurface_SW {
 public:
  CRenderSurface_SW_OffScreen() { m_flags |= kOffScreen; }
  int Initialize(const Param* params) override;
  void Destroy() override { CRenderSurface::Destroy(); }

  // Fills both maps of source from the device's default colour format;
  // false for a format without an opaque counterpart.
  static bool FillFormatMaps(CRenderSurfaceBuffer::SourceStreamDesc& source,
                             ColorFormat deviceFormat, bool keepHighColor, bool keepPalette);
};

#endif  // VAYLO_CRENDERSURFACE_H
