// Strings, list, matrices, reciprocal, half-float words and the scratch buffer.
#include "znt_runtime.h"

#include <stdlib.h>
#include <string.h>

// The typed pointers below all alias this one array, so a write through one of them overwrites
// what another left there. The 16-byte alignment suits each of their element types; as floats the
// buffer holds 102400 / 4 = 25600.
alignas(16) unsigned char gTemporaryBuffer[kTemporaryBufferSize];
int gBufferSize = kTemporaryBufferSize;
unsigned char* gpBuffer_BYTE = gTemporaryBuffer;
char* gpBuffer_char = reinterpret_cast<char*>(gTemporaryBuffer);
int* gpBuffer_int = reinterpret_cast<int*>(gTemporaryBuffer);
long* gpBuffer_long = reinterpret_cast<long*>(gTemporaryBuffer);
float* gpBuffer_float = reinterpret_cast<float*>(gTemporaryBuffer);
char** gpBuffer_pChar = reinterpret_cast<char**>(gTemporaryBuffer);

extern "C" {

// Returns the address of the terminator it wrote, not the start of dst as strcpy does, so a
// further copy can continue from there: copying "ab" returns dst + 2.
char* STRCPY(char* dst, const char* src) {
  if (!dst || !src) return dst;
  while ((*dst = *src++) != '\0') ++dst;
  return dst;
}

// Copies at most n bytes and then adds the terminator, so dst needs room for n + 1. Unlike strncpy
// it neither pads with zeros nor leaves a full copy unterminated.
char* STRNCPY(char* dst, const char* src, int n) {
  if (!dst || !src) return dst;
  for (int i = 0; i < n && *src; ++i) *dst++ = *src++;
  *dst = '\0';
  return dst;
}

char* STRCAT(char* dst, const char* src) {
  if (!dst || !src) return dst;
  while (*dst) ++dst;
  return STRCPY(dst, src);
}

// n limits the bytes appended, not the total length of dst.
void STRNCAT(char* dst, const char* src, int n) {
  if (!dst || !src) return;
  while (*dst) ++dst;
  STRNCPY(dst, src, n);
}

static int FoldLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

int STRICMP(const char* a, const char* b) {
  if (a == b) return 0;
  if (!a || !b) return static_cast<int>(a - b);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
  for (;; ++p, ++q) {
    int d = FoldLetter(*p) - FoldLetter(*q);
    // A shorter string meets its terminator against a letter and sorts first: "ab" against "ABC"
    // gives 0 - 'c' = -99.
    if (d != 0 || *p == '\0') return d;
  }
}

// One saved position per tokenizer, shared by all callers (single engine thread).
static char* m_pTokNext = nullptr;
static char* m_pTok2Next = nullptr;

// Cuts the text in place and, unlike strtok, keeps empty tokens between delimiters: "a,,b" gives
// "a", "" and "b". A delimiter at the very end adds no empty token, because the saved position
// then stands on the terminator.
char* STRTOK(char* text, char delim) {
  char* s = text ? text : m_pTokNext;
  if (!s || *s == '\0') {
    m_pTokNext = nullptr;
    return nullptr;
  }
  char* p = s;
  while (*p && *p != delim) ++p;
  if (*p) {
    *p = '\0';
    m_pTokNext = p + 1;
  } else {
    m_pTokNext = p;
  }
  return s;
}

// The delimiter is the pair c1 c2 in that order; either byte alone stays in the token. Its saved
// position is separate from STRTOK's, so the two can be nested.
char* STRTOK2(char* text, char c1, char c2) {
  char* s = text ? text : m_pTok2Next;
  if (!s || *s == '\0') {
    m_pTok2Next = nullptr;
    return nullptr;
  }
  char* p = s;
  while (*p && !(p[0] == c1 && p[1] == c2)) ++p;
  if (*p) {
    p[0] = '\0';
    p[1] = '\0';
    m_pTok2Next = p + 2;
  } else {
    m_pTok2Next = p;
  }
  return s;
}

char* STRDUP(const char* src) {
  if (!src) return nullptr;
  size_t n = strlen(src);
  // calloc has already zeroed the last byte, so copying n bytes leaves a terminated string, which
  // the caller frees.
  char* d = static_cast<char*>(calloc(n + 1, 1));
  if (d) memcpy(d, src, n);
  return d;
}

char* STRNDUP(const char* src, int n) {
  if (!src || n < 0) return nullptr;
  char* d = static_cast<char*>(calloc(static_cast<size_t>(n) + 1, 1));
  if (d) STRNCPY(d, src, n);
  return d;
}

int SPRINTF(char* buf, int size, const char* fmt, ...) {
  if (!buf || size <= 0 || !fmt) return 0;
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(buf, static_cast<size_t>(size), fmt, ap);
  va_end(ap);
  // This is the length the whole text would have had, so a result of size or more means that buf
  // holds a cut text.
  return n;
}

// Judges the length by the first byte alone: a stray trail byte, 0xFE or 0xFF counts as 1. The
// announced bytes may be missing, so a caller must look for the terminator before stepping over
// them.
int CheckUTF8(const unsigned char* b, int* pbHangul) {
  if (pbHangul) *pbHangul = 0;
  if (!b) return 1;
  unsigned char c = b[0];
  int len = 1;
  if (c >= 0xFC && c <= 0xFD)
    len = 6;
  else if (c >= 0xF8)
    len = (c <= 0xFB) ? 5 : 1;
  else if (c >= 0xF0)
    len = 4;
  else if (c >= 0xE0)
    len = 3;
  else if (c >= 0xC0)
    len = 2;
  // b[1] is tested before b[2] so that nothing past the terminator is read. The bytes EA B0 80
  // give 0xA000 | 0xC00 | 0 = 0xAC00, the first Hangul syllable.
  if (len == 3 && pbHangul && b[1] != '\0' && b[2] != '\0') {
    unsigned cp = ((c & 0x0Fu) << 12) | ((b[1] & 0x3Fu) << 6) | (b[2] & 0x3Fu);
    *pbHangul = (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0x3131 && cp <= 0x318E) ||
                (cp >= 0x1100 && cp <= 0x11F9);
  }
  return len;
}

// ---- Linked list ----

int LinkedList_Initialize(LinkedList* list) {
  if (!list) return 0;
  list->nCount = 0;
  list->pFirst = list->pLast = list->pIterator = nullptr;
  return 1;
}

// On a 0 return the list has not taken data, even with owned set, and the caller must still free
// it.
int LinkedList_Add(LinkedList* list, void* data, int owned) {
  if (!list) return 0;
  LinkedListNode* n = static_cast<LinkedListNode*>(calloc(1, sizeof(LinkedListNode)));
  if (!n) return 0;
  n->pData = data;
  n->bOwned = owned;
  if (list->pLast)
    list->pLast->pNext = n;
  else
    list->pFirst = n;
  list->pLast = n;
  list->nCount++;
  return 1;
}

int LinkedList_Iterator_Initialize(LinkedList* list) {
  if (!list) return 0;
  list->pIterator = list->pFirst;
  return list->pIterator != nullptr;
}

int LinkedList_Iterator_SetNext(LinkedList* list) {
  // At the last node the iterator stays where it is, so GetData still returns the last item after
  // a 0.
  if (!list || !list->pIterator || !list->pIterator->pNext) return 0;
  list->pIterator = list->pIterator->pNext;
  return 1;
}

void* LinkedList_Iterator_GetData(LinkedList* list) {
  if (!list || !list->pIterator) return nullptr;
  return list->pIterator->pData;
}

// Only pFirst is reset here; the list must pass through LinkedList_Initialize before it is used
// again, as LinkedList_RemoveAll does.
int LinkedList_Finalize(LinkedList* list) {
  if (!list) return 0;
  while (list->pFirst) {
    LinkedListNode* n = list->pFirst;
    list->pFirst = n->pNext;
    if (n->bOwned) free(n->pData);
    free(n);
  }
  return 1;
}

int LinkedList_RemoveAll(LinkedList* list) {
  if (!list) return 0;
  LinkedList_Finalize(list);
  return LinkedList_Initialize(list);
}

// ---- Numbers ----

float** ALLOCMATRIX(int rows, int cols) {
  if (rows < 0 || cols < 0) return nullptr;
  // At least one element is asked for, since calloc of zero bytes may return null and would look
  // like a failure.
  float** m = static_cast<float**>(calloc(rows > 0 ? rows : 1, sizeof(float*)));
  if (!m) return nullptr;
  for (int r = 0; r < rows; ++r) {
    m[r] = static_cast<float*>(calloc(cols > 0 ? cols : 1, sizeof(float)));
    if (!m[r]) {
      // Rows 0 to r - 1 are the ones allocated so far.
      FREEMATRIX(m, r);
      return nullptr;
    }
  }
  return m;
}

void FREEMATRIX(float** m, int rows) {
  if (!m) return;
  for (int r = 0; r < rows; ++r) free(m[r]);
  free(m);
}

// Keeps the result finite for finite input: magnitudes below 1e-19 give 1e38 with the sign of x,
// and those from 1e19 up give 0. A NaN fails each comparison and comes out as NaN.
float Inverse(float x) {
  if (x <= -1e19f || x >= 1e19f) return 0.0f;
  if (x >= 0.0f && x < 1e-19f) return 1e38f;
  if (x < 0.0f && x > -1e-19f) return -1e38f;
  return 1.0f / x;
}

void XOR_MASK(unsigned char* buf, int len) {
  if (!buf) return;
  for (int i = 0; i < len; ++i) buf[i] ^= kQuestionMaskByte;
}

// Derives the word layout from nExponents alone: k index bits on top, then one sign bit, then 15 -
// k mantissa bits. Five exponents give k = 3 and the masks 0xE000, 0x1000 and 0x0FFF. It must run
// before WordToFloat uses the info.
void Set_WordToFloatInfo(WordToFloatInfo* info) {
  if (!info) return;
  int e = info->nExponents;
  int k = 0;  // bit length of E: 0 for none, 1 for one exponent, 8 for 128 to 255
  while ((e >> k) != 0) ++k;
  info->nIndexBits = static_cast<uint8_t>(k);
  info->nMantissaBits = static_cast<uint8_t>(15 - k);
  info->nIndexMask = static_cast<uint16_t>(k ? (0xFFFFu << (16 - k)) & 0xFFFFu : 0);
  info->nSignMask = static_cast<uint16_t>(1u << (15 - k));
  info->nMantissaMask = static_cast<uint16_t>((1u << (15 - k)) - 1);
}

void WordToFloat(const WordToFloatInfo* info, uint16_t word, float* out) {
  if (!info || !out) return;
  int k = info->nIndexBits;
  uint32_t index = k ? static_cast<uint32_t>(word & info->nIndexMask) >> (16 - k) : 0;
  // Invariant: an index beyond the exponent list is impossible for a well-formed info;
  // reading past it is clamped to exponent 0.
  uint32_t exponent = index < info->nExponents ? info->aExponent[index] : 0;
  uint32_t bits = (word & info->nSignMask) ? 0x80000000u : 0;
  bits |= exponent << 23;
  // Aligns the mantissa with the top of the float's 23 bits. With k = 3 and aExponent[1] = 127,
  // word 0x3800 has index 1, the sign bit set and mantissa 0x800 << 11 = 0x400000, which is -1.5.
  bits |= static_cast<uint32_t>(word & info->nMantissaMask) << (23 - (15 - k));
  memcpy(out, &bits, sizeof bits);
}

}  // extern "C"
