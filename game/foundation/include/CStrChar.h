// Heap strings of 8-bit (CStrChar) and 32-bit wide (CStrWChar) characters.
// m_pData holds the text and a terminating 0, or is null (reads as empty);
// m_nLength counts the characters before the terminator. Buffers come from
// np_malloc and are never shared; strings keep no spare capacity.
// Out of memory leaves a string as it was (Concatenate answers 0).
#ifndef VAYLO_CSTRCHAR_H
#define VAYLO_CSTRCHAR_H

#include <stdint.h>
#include <wchar.h>

#include "CClass.h"

class CInputStream;

class CStrChar : public CClass {
 public:
  static const uint32_t kClassId = 0x64365E6E;
  // Load key: the bytes as they stand.
  static const uint32_t kMimeBytes = 0x64365E6E;

  CStrChar() : CClass(kClassId) {}
  CStrChar(const CStrChar& other);
  CStrChar(CStrChar&& other) noexcept;
  CStrChar& operator=(const CStrChar& other);
  ~CStrChar() override { ReleaseMemory(); }

  void ReleaseMemory();
  // Appends a zero-terminated text (null: nothing). 1, or 0 when memory is short.
  int Concatenate(const char* text);
  // Index of the occurrence-th c (from 1; 0 asks for the last); -1 when absent.
  int GetCharIndex(int occurrence, char c) const;
  // First index at or after start whose character is not c; -1 when none.
  int GetCharIndexNotOfParamChar(int start, char c) const;
  // dst becomes src[start, end), both clamped to src (empty when nothing is left).
  static void DoGetSubstring(CStrChar& dst, const CStrChar& src, int start, int end);
  // Characters from the smaller index through the larger, reversed when b < a;
  // indexes are clamped to the text.
  CStrChar GetSubString(int a, int b) const;
  // Without leading and trailing tab, line feed, form feed, carriage return, space.
  CStrChar Trim() const;
  // First index at or after start where text occurs; -1 when it does not.
  int Find(const char* text, int start) const;
  // Replaces the content by the rest of the stream; 1 when read, 0 for an
  // empty stream, another key or no memory (the string is then empty).
  int Load(CInputStream& stream, uint32_t mime);

  char* m_pData = nullptr;
  int32_t m_nLength = 0;
};

CStrChar operator+(const CStrChar& a, const CStrChar& b);
CStrChar operator+(const CStrChar& a, const char* b);
CStrChar operator+(const char* a, const CStrChar& b);

class CStrWChar : public CClass {
 public:
  static const uint32_t kClassId = 0x43735EB4;
  // Load keys: UTF-8 text, and raw text of two bytes (little-endian) a character.
  static const uint32_t kMimeUtf8 = 0xF686AADC;
  static const uint32_t kMimeRaw = 0x43735EB4;

  CStrWChar() : CClass(kClassId) {}
  CStrWChar(const CStrWChar& other);
  CStrWChar(CStrWChar&& other) noexcept;
  CStrWChar& operator=(const CStrWChar& other);
  ~CStrWChar() override { ReleaseMemory(); }

  void ReleaseMemory();
  int Concatenate(const wchar_t* text);
  // 8-bit text taken as UTF-8.
  int Concatenate(const char* text);
  int GetCharIndex(int occurrence, wchar_t c) const;
  int GetCharIndexNotOfParamChar(int start, wchar_t c) const;
  static void DoGetSubstring(CStrWChar& dst, const CStrWChar& src, int start, int end);
  CStrWChar GetSubString(int a, int b) const;
  CStrWChar Trim() const;
  int Find(const wchar_t* text, int start) const;
  int Load(CInputStream& stream, uint32_t mime);

  wchar_t* m_pData = nullptr;
  int32_t m_nLength = 0;
};

CStrWChar operator+(const CStrWChar& a, const CStrWChar& b);
CStrWChar operator+(const CStrWChar& a, const wchar_t* b);
CStrWChar operator+(const wchar_t* a, const CStrWChar& b);
CStrWChar operator+(const CStrWChar& a, const char* b);
CStrWChar operator+(const char* a, const CStrWChar& b);

#endif  // VAYLO_CSTRCHAR_H
