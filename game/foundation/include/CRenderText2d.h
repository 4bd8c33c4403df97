// Text models: a font plus the characters to draw, either pointing into a
// caller's text or built from a text in a stream (optionally formatted with
// the caller's arguments), cut to an offset and a span. Configured like render
// surfaces by {tag, value} lists; values that carry pointers are pointer-sized.
#ifndef VAYLO_CRENDERTEXT2D_H
#define VAYLO_CRENDERTEXT2D_H

#include <stdarg.h>
#include <stdint.h>
#include <wchar.h>

#include "ICRenderSurface.h"

class CFont;
class CInputStream;

class ICRenderText2d : public ICGraphicsResource {
 public:
  enum ParamId : uint32_t {
    PointerToFont = 1,
    PointerToReferenceText = 2,
    MimeKeyOfReferenceText = 3,
    PointerToSourceFormatStream = 4,
    MimeKeyOfSourceFormatStream = 5,
    PointerToSourceVAList = 6,  // a va_list* of the caller
    Offset = 7,
    Span = 8,
  };
  // Text kinds of models and sources.
  enum : uint32_t {
    kMimeNarrow = 0x00025E62,
    kMimeWide = 0x02515E62,
    kMimeStrChar = 0x64365E6E,
    kMimeStrWChar = 0x43735EB4,
    kMimeUtf8 = 0xF686AADC,
  };
  static constexpr uint32_t kMaxSpan = 0xFFFF;

  struct Param {
    uint32_t tag;
    uintptr_t value;
    // One readable item: prefix, text, suffix (a missing suffix is a space).
    CStrWChar ToString(const wchar_t* prefix, const wchar_t* suffix) const;
  };
  struct Description {
    int32_t abstraction;
    CFont* font;
    void* model;
    uint32_t modelMimeKey;
    uint16_t modelLength;
    // Every field as an item: prefix, text, suffix.
    CStrWChar ToString(const wchar_t* prefix, const wchar_t* suffix) const;
  };

  explicit ICRenderText2d(uint32_t classId) : ICGraphicsResource(classId) {}
  static ICRenderText2d* CreateInstance(ICGraphics::Abstraction abstraction);

  virtual int Load(CInputStream& stream, uint32_t mimeKey) = 0;
  virtual int Initialize(const Param* params) = 0;
  virtual void Destroy() = 0;
  virtual int GetDescription(Description& description) = 0;
};

class CRenderText2d : public ICRenderText2d {
 public:
  static constexpr uint32_t kClassId = 0x2DF4B4C6;
  enum Flags : uint16_t {
    kGraphicFont = 0x1,
    kSystemFont = 0x2,
    kSoftware = 0x20,
    kHardware = 0x40,
    kReferenceModel = 0x800,
    kInitialized = 0x8000,
  };
  // Formatting works in two halves of this many bytes; longer texts are cut.
  static constexpr int kHalfBytes = 2048;

  // Every text model reports the hardware abstraction.
  explicit CRenderText2d(ICGraphics::Abstraction = ICGraphics::Hardware)
      : ICRenderText2d(kClassId) {}
  ~CRenderText2d() override { Destroy(); }

  ICGraphics::Abstraction GetAbstraction() override {
    return (m_flags & kSoftware) != 0 ? ICGraphics::Software : ICGraphics::Hardware;
  }
  int Load(CInputStream&, uint32_t) override { return 0; }
  int Initialize(const Param* params) override;
  void Destroy() override;
  int GetDescription(Description& description) override;

  static int GetSizeOfModel(const void* model, uint32_t mimeKey);
  // The text's length; offset and span cut to it (both 0 for other kinds).
  static uint32_t ClipOffsetAndSpan(const void* model, uint32_t mimeKey, uint32_t& offset,
                                    uint16_t& span);
  // A new wide model from the stream, or null.
  static void CreateModelWStr(wchar_t** out, CInputStream& stream, uint32_t mimeKey,
                              uint32_t offset, uint32_t span, va_list* arguments);
  static int CreateUninitializedSurface() { return 0; }
  static int AssocSystemFont() { return 0; }

  uint16_t m_flags = kHardware;
  uint16_t m_modelLength = 0;
  uint32_t m_modelMimeKey = 0;
  void* m_pModel = nullptr;
  CFont* m_pFont = nullptr;  // not owned
};

#endif  // VAYLO_CRENDERTEXT2D_H
