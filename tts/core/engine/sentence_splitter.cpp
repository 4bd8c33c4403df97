// Sentence splitter of the synthesis loop: cuts the next sentence off the caller's text (in
// place, copying only the sentence) and hands it to the language module.
#include <stdlib.h>

#include <algorithm>

#include "arbiter.h"
#include "engine_context.h"
#include "engine_stages.h"
#include "znt_engine.h"
#include "znt_runtime.h"

namespace znt {

namespace {

// A Korean sentence without spaces is cut once this many bytes follow the last space.
const int kMaxBytesWithoutSpace = 100;
// Longest sentence handed to the module, in bytes. A longer run of text (a paragraph without line
// breaks, a list, a run of digits) is cut into sentences of at most this many bytes, so that the
// analysis before the first frame, and after a stop, is bounded by one such piece whatever the
// length of the text.
const int kMaxSentenceBytes = 512;

bool Is3(const unsigned char* p, unsigned char a, unsigned char b, unsigned char c) {
  // Short-circuit: a byte is read only when the ones before it matched (none of them is NUL).
  return p[0] == a && p[1] == b && p[2] == c;
}

bool IsIdeographicStop(const unsigned char* p) { return Is3(p, 0xE3, 0x80, 0x82); }       // U+3002
bool IsFullWidthQuestion(const unsigned char* p) { return Is3(p, 0xEF, 0xBC, 0x9F); }     // U+FF1F
bool IsFullWidthExclamation(const unsigned char* p) { return Is3(p, 0xEF, 0xBC, 0x81); }  // U+FF01
bool IsLeftCurlyQuote(const unsigned char* p) { return Is3(p, 0xE2, 0x80, 0x9C); }        // U+201C
bool IsRightCurlyQuote(const unsigned char* p) { return Is3(p, 0xE2, 0x80, 0x9D); }       // U+201D

bool IsSeparatorByte(unsigned char c) {
  switch (c) {
    case ' ':
    case '\n':
    case '\t':
    case '\r':
    case '.':
    case ',':
    case '?':
    case '!':
    case '"':
      return true;
    default:
      return false;
  }
}

// Three-byte sequences that end a sentence (the right curly quote does not).
bool IsSentenceEndSequence(const unsigned char* p) {
  return IsIdeographicStop(p) || IsFullWidthQuestion(p) || IsFullWidthExclamation(p) ||
         IsLeftCurlyQuote(p);
}

// Past the end of the UTF-8 character whose lead byte is at `lead`, never past the text's end.
const unsigned char* EndOfCharacter(const unsigned char* lead, const unsigned char* current) {
  int length = CheckUTF8(lead, nullptr);
  const unsigned char* end = lead;
  while (end < lead + length && *end != '\0') ++end;
  return end > current ? end : current + 1;
}

// How good a place the byte after `p[0]` is for cutting an over-long sentence: 3 after a full
// stop, semicolon or colon that a space follows; 2 after a comma that a space follows, or after
// an ideographic comma, full-width comma, semicolon or colon; 1 at a space; 0 anywhere else.
int CutRank(const unsigned char* p) {
  const unsigned char c = p[0];
  if ((c == '.' || c == ';' || c == ':') && p[1] == ' ') return 3;
  if (c == ',' && p[1] == ' ') return 2;
  if (c == ' ') return 1;
  return 0;
}

// Rank of the three-byte sequence ending at `p` (its last byte) for the same choice.
int CutRankOfSequence(const unsigned char* start, const unsigned char* p) {
  if (p - start < 2) return 0;
  const unsigned char* q = p - 2;
  if (Is3(q, 0xE3, 0x80, 0x81) || Is3(q, 0xEF, 0xBC, 0x8C) || Is3(q, 0xEF, 0xBC, 0x9B) ||
      Is3(q, 0xEF, 0xBC, 0x9A))  // U+3001, U+FF0C, U+FF1B, U+FF1A
    return 2;
  return 0;
}

// End of an over-long sentence that starts at `start`: after the best-ranked place within the
// first kMaxSentenceBytes bytes (the latest of that rank), else after the last whole UTF-8
// character that fits; never an empty sentence.
const unsigned char* CutLongSentence(const unsigned char* start) {
  const unsigned char* limit = start + kMaxSentenceBytes;
  const unsigned char* best = nullptr;
  int bestRank = 0;
  const unsigned char* lastCharEnd = nullptr;
  for (const unsigned char* p = start; p < limit; ++p) {
    const int rank = std::max(CutRank(p), CutRankOfSequence(start, p));
    if (rank > 0 && rank >= bestRank) {
      bestRank = rank;
      best = p + 1;
    }
    if ((p[1] & 0xC0) != 0x80) lastCharEnd = p + 1;
  }
  if (best != nullptr) return best;
  return lastCharEnd != nullptr ? lastCharEnd : limit;
}

// Finds the end of the sentence starting at `p` (exclusive).
const unsigned char* SentenceEnd(const unsigned char* p, bool korean) {
  int sinceSpace = 0;
  const unsigned char* lead = p;
  const unsigned char* const start = p;
  while (*p != '\0') {
    if (p - start >= kMaxSentenceBytes) return CutLongSentence(start);
    unsigned char c = *p;
    if ((c & 0xC0) != 0x80) lead = p;
    sinceSpace = c == ' ' ? 0 : sinceSpace + 1;
    if (c == '\n' || c == '\r' || c == '"' || c == '?' || c == '!') return p + 1;
    if (IsSentenceEndSequence(p)) return p + 3;
    if (korean) {
      if (c == '.' && p[1] == ' ') return p + 2;
      if (sinceSpace > kMaxBytesWithoutSpace) return EndOfCharacter(lead, p);
    }
    ++p;
  }
  return p;
}

}  // namespace

int ProcessNextSentence() {
  EngineContext& ctx = Context();
  if (ctx.pszCursor == nullptr) return ZNT_ERR_NO_SENTENCE;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(ctx.pszCursor);

  for (;;) {
    if (*p == '\0') {
      ctx.pszCursor = reinterpret_cast<const char*>(p);
      return ZNT_ERR_NO_SENTENCE;
    }
    if (IsSeparatorByte(*p)) {
      ++p;
    } else if (IsIdeographicStop(p) || IsFullWidthQuestion(p) || IsFullWidthExclamation(p) ||
               IsLeftCurlyQuote(p) || IsRightCurlyQuote(p)) {
      p += 3;
    } else {
      break;
    }
  }

  const bool korean = ARBITER_Get()->eLanguage == ZNT_LANG_KOREAN;
  const unsigned char* end = SentenceEnd(p, korean);
  const int length = int(end - p);
  char* sentence = STRNDUP(reinterpret_cast<const char*>(p), length);
  if (sentence == nullptr) return ZNT_ERR_NO_MEMORY;
  ctx.pszCursor = reinterpret_cast<const char*>(end);

  int n = ARBITER_PreprocessText(sentence, length);
  if (n > 0 && (sentence[n - 1] == '\n' || sentence[n - 1] == '\r')) sentence[--n] = '\0';

  int r = ctx.apis.Process(sentence, n);
  ctx.apis.Clean();
  free(sentence);
  if (r != 0) return r;
  return Stages().sstreamInitialize();
}

}  // namespace znt
