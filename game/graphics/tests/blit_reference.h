// A reference of the blitter for tests only: every pixel taken one at a time
// through plain bit-field descriptions of the layouts, with none of the
// operations' fast paths. The operations must match it pixel for pixel.
#ifndef VAYLO_TESTS_BLIT_REFERENCE_H
#define VAYLO_TESTS_BLIT_REFERENCE_H

#include <stdint.h>

#include "CBlit.h"
#include "RSBFormat.h"

namespace blitref {

// Widened 8-bit channels.
struct Argb {
  uint32_t a, r, g, b;
};

enum class KeyTest { None, GC, E };
enum class AlphaTest { None, Src };
enum class Rule { Copy, Convert, ConstInvAdd, ConstOneAdd, SrcInvAdd, SrcOneAdd, OneOne };
enum class ScaleClass { Z, R, N, I };

// What one Buffer member does, as its name and the member table say.
struct BufferRule {
  RSBFormat src, dst;
  KeyTest key;
  AlphaTest test;
  Rule rule;
  ScaleClass scale;
  bool zeroConstAlphaDrawsNothing;
};

int BytesOf(RSBFormat f);
// Reads one pixel (palette formats: the entry of the index byte).
uint32_t Read(RSBFormat f, const uint8_t* p, const uint32_t* palette);
void Write(RSBFormat f, uint8_t* p, uint32_t v);
Argb Decode(RSBFormat f, uint32_t v);
uint32_t Encode(RSBFormat f, const Argb& c);
bool IsMagenta(RSBFormat f, uint32_t v);

uint32_t Widen(uint32_t value, int bits, bool x14);
uint32_t Blend(Rule rule, uint32_t alpha, uint32_t s, uint32_t d);

void Buffer(const BufferRule& rule, const CBlit::BufferOpDesc& op);
// Stream members: the source layout comes from bytes[*pos...]; *pos advances
// by what the member consumes (zeros past the end).
void Stream(RSBFormat src, RSBFormat dst, const uint8_t* bytes, uint32_t size, uint32_t* pos,
            const CBlit::StreamOpDesc& op);
// Fill and line members of dst with optional alpha test and blend.
void Rectangle(RSBFormat dst, AlphaTest test, Rule rule, const CBlit::RectangleOpDesc& op);
void Line(RSBFormat dst, AlphaTest test, Rule rule, const CBlit::LineOpDesc& op);

}  // namespace blitref

#endif  // VAYLO_TESTS_BLIT_REFERENCE_H
