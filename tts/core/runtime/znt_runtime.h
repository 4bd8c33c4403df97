// The speech engine's small runtime: null-safe strings, a linked list, float matrices,
// the guarded reciprocal, the 16-bit float words of the voice files, the question-file mask,
// the shared scratch buffer and the disk-based key-value lookup file.
#pragma once

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>

#include "kq/export.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---- Shared scratch buffer -------------------------------------------------------------
// Used by the front ends while a sentence is analysed and by the vocoder while a breath
// group is rendered; the two uses never overlap, nothing survives from one use to the next.
enum { kTemporaryBufferSize = 102400 };
extern unsigned char gTemporaryBuffer[kTemporaryBufferSize];
extern int gBufferSize;
extern unsigned char* gpBuffer_BYTE;
extern char* gpBuffer_char;
extern int* gpBuffer_int;
extern long* gpBuffer_long;
extern float* gpBuffer_float;
extern char** gpBuffer_pChar;

// ---- Strings (a null pointer makes the copy functions do nothing) -----------------------
KQ_EXPORT char* STRCPY(char* dst, const char* src);
KQ_EXPORT char* STRNCPY(char* dst, const char* src, int n);
KQ_EXPORT char* STRCAT(char* dst, const char* src);
KQ_EXPORT void STRNCAT(char* dst, const char* src, int n);
KQ_EXPORT int STRICMP(const char* a, const char* b);
KQ_EXPORT char* STRTOK(char* text, char delim);
KQ_EXPORT char* STRTOK2(char* text, char c1, char c2);
KQ_EXPORT char* STRDUP(const char* src);
KQ_EXPORT char* STRNDUP(const char* src, int n);
KQ_EXPORT int SPRINTF(char* buf, int size, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));
// Length of the UTF-8 sequence announced by the first byte; *pbHangul (optional) is 1 for a
// three-byte Hangul syllable or letter.
KQ_EXPORT int CheckUTF8(const unsigned char* bytes, int* pbHangul);

// ---- Linked list ---------------------------------------------------------------------------
typedef struct LinkedListNode {
  void* pLink;  // not read by any list operation
  struct LinkedListNode* pNext;
  void* pData;
  int32_t bOwned;  // 1: pData is freed with the node
} LinkedListNode;

typedef struct LinkedList {
  int32_t nCount;
  LinkedListNode* pFirst;
  LinkedListNode* pLast;
  LinkedListNode* pIterator;
} LinkedList;

KQ_EXPORT int LinkedList_Initialize(LinkedList* list);
KQ_EXPORT int LinkedList_Add(LinkedList* list, void* data, int owned);
KQ_EXPORT int LinkedList_Iterator_Initialize(LinkedList* list);
KQ_EXPORT int LinkedList_Iterator_SetNext(LinkedList* list);
KQ_EXPORT void* LinkedList_Iterator_GetData(LinkedList* list);
KQ_EXPORT int LinkedList_Finalize(LinkedList* list);
KQ_EXPORT int LinkedList_RemoveAll(LinkedList* list);

// ---- Numbers and buffers --------------------------------------------------------------------
KQ_EXPORT float** ALLOCMATRIX(int rows, int cols);
KQ_EXPORT void FREEMATRIX(float** m, int rows);
KQ_EXPORT float Inverse(float x);
// Mask byte of the ".qs" question file; every byte of the file is XORed with it.
enum { kQuestionMaskByte = 0xA7 };
KQ_EXPORT void XOR_MASK(unsigned char* buf, int len);

typedef struct WordToFloatInfo {
  uint16_t nIndexMask;
  uint16_t nSignMask;
  uint16_t nMantissaMask;
  uint8_t nIndexBits;
  uint8_t nMantissaBits;
  uint8_t nExponents;
  uint8_t aExponent[255];
} WordToFloatInfo;

KQ_EXPORT void Set_WordToFloatInfo(WordToFloatInfo* info);
KQ_EXPORT void WordToFloat(const WordToFloatInfo* info, uint16_t word, float* out);

// ---- Key-value lookup file ------------------------------------------------------------------
typedef struct DataTransform {
  FILE* fp;
  long nKeyOffset;    // file offset of the key section
  long nValueOffset;  // file offset of the value section
  unsigned char* pBuffer;
  int nBufferSize;
  int32_t nEntries;
  uint8_t nMaxKeyLength;
  uint8_t nMaxValueLength;
  uint32_t nKeyBytes;
  int32_t nIndexType;
  int32_t aLetterOffset[26];
  int32_t aLetterCount[26];
  long nFileSize;
} DataTransform;

KQ_EXPORT DataTransform* DataTransform_Create(const char* path);
KQ_EXPORT const unsigned char* DataTransform_Process(DataTransform* dt, const unsigned char* key,
                                                     int keyLength, int* valueLength);
KQ_EXPORT void DataTransform_Destroy(DataTransform* dt);

// ---- Text conversions (destination at least as long as the source, NUL-terminated) -----------
KQ_EXPORT int ConvertUtf8ToIso8859_1(const char* src, char* dst);
KQ_EXPORT void ConvertUtf8ToGb18030(const char* src, char* dst);
KQ_EXPORT int ConvertUtf8ToEuckr(const char* src, char* dst);

#ifdef __cplusplus
}
#endif
