// The word vector and segmentation: a normalised sentence cut into the lexicon words that cover
// the most characters, ties settled from the end of the sentence (longest last word first).
//
// Candidates: inside a plain run every start with every length up to the longest lexicon word
// (12 characters; longer spans are never words, so they could not change the cut), and one
// candidate per delimited segment. The table is therefore linear in the sentence length.
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <new>
#include <vector>

#include "chinese.h"
#include "chinese_lexicon.h"
#include "znt_runtime.h"

namespace {

constexpr unsigned char kDelimiter = 0xFF;
constexpr int kBand = LEXICON_KEY_MAX_BYTES / 2;  // longest lexicon word, in characters
constexpr int kMaxPieceBytes = 2 * CHINESE_MAX_WORD_CHARS;

constexpr ChineseWord kFreshWord = {{}, {}, {}, {}, {}, {}, -1};

// Empties the six texts and clears the break level; the bytes after each terminator are left as
// they are, since every reader stops at the terminator.
void MakeFresh(ChineseWord* w) {
  w->written[0] = w->spoken[0] = w->readings[0] = w->phones[0] = w->pos[0] = w->spare[0] = '\0';
  w->breakLevel = -1;
}

struct Span {
  int32_t begin, end;  // byte offsets, end exclusive
};

// One character position of the spoken text.
struct Position {
  Span spoken, written;
  int32_t run;      // plain run the character belongs to, -1 inside a segment
  int32_t segment;  // segment piece that ends here, -1 when none
};

// A delimited segment, or one piece of a long one.
struct Segment {
  int32_t start, chars;
  Span spoken, written;
  unsigned char tag;
};

struct Word {
  Span spoken, written;
  unsigned char tag;
};

struct Segmenter {
  const unsigned char* spoken;
  const unsigned char* written;
  int32_t spokenLength, writtenLength;
  ChineseLexiconLookup lookup;
  int32_t runs = 0;
  std::vector<Position> positions;
  std::vector<Segment> segments;
  std::vector<unsigned char>
      tags;                   // kBand per position: tags[s * kBand + l - 1] for (s, s + l - 1)
  std::vector<int32_t> best;  // best[e + 1]: best coverage of positions 0..e
  std::vector<Word> words;    // last word first

  int Lookup(int32_t begin, int32_t end) const {
    if (end - begin <= 0 || end - begin > LEXICON_KEY_MAX_BYTES) return 0;
    char word[LEXICON_KEY_MAX_BYTES + 1];
    memcpy(word, spoken + begin, size_t(end - begin));
    word[end - begin] = '\0';
    return lookup(word) & 0xFF;
  }

  // A plain run from byte i up to the next delimiter or the end; returns the byte after it.
  int32_t PlainRun(int32_t i, int32_t& j) {
    const int32_t run = runs++;
    const size_t first = positions.size();
    while (i < spokenLength && spoken[i] != kDelimiter) {
      const int32_t bytes = (i + 1 < spokenLength && spoken[i + 1] != kDelimiter) ? 2 : 1;
      const int32_t wb = std::min(j, writtenLength), we = std::min(j + bytes, writtenLength);
      positions.push_back({{i, i + bytes}, {wb, we}, run, -1});
      i += bytes;
      j = we;
    }
    tags.resize(positions.size() * kBand, 0);
    for (size_t s = first; s < positions.size(); ++s)
      for (int l = 1; l <= kBand && s + size_t(l) <= positions.size(); ++l)
        tags[s * kBand + size_t(l) - 1] = (unsigned char)Lookup(
            positions[s].spoken.begin, positions[s + size_t(l) - 1].spoken.end);
    return i;
  }

  // The segment of t characters between the spoken bytes [i, close) and the written bytes [j,
  // wend), cut into pieces of at most CHINESE_MAX_WORD_CHARS characters.
  void AddSegment(int32_t i, int32_t close, int32_t j, int32_t wend) {
    const int32_t chars = (close - i) / 2;
    const int32_t pieces = (chars + CHINESE_MAX_WORD_CHARS - 1) / CHINESE_MAX_WORD_CHARS;
    for (int32_t q = 0; q < pieces; ++q) {
      const int32_t n =
          std::min<int32_t>(CHINESE_MAX_WORD_CHARS, chars - q * CHINESE_MAX_WORD_CHARS);
      const Span sp = {i + q * kMaxPieceBytes, i + q * kMaxPieceBytes + 2 * n};
      const Span wr = {std::min(j + q * kMaxPieceBytes, wend),
                       q + 1 == pieces ? wend : std::min(j + (q + 1) * kMaxPieceBytes, wend)};
      const int32_t start = int32_t(positions.size());
      segments.push_back(
          {start, n, sp, wr, (unsigned char)(pieces == 1 ? Lookup(sp.begin, sp.end) : 0)});
      for (int32_t k = 0; k < n; ++k)
        positions.push_back({{sp.begin + 2 * k, sp.begin + 2 * k + 2}, wr, -1, -1});
      positions.back().segment = int32_t(segments.size()) - 1;
    }
    tags.resize(positions.size() * kBand, 0);
  }

  int32_t NextWrittenDelimiter(int32_t j) const {
    while (j < writtenLength && written[j] != kDelimiter) ++j;
    return j;
  }

  void Scan() {
    int32_t i = 0, j = 0;
    while (i < spokenLength) {
      if (spoken[i] != kDelimiter) {
        i = PlainRun(i, j);
        continue;
      }
      ++i;
      if (j < writtenLength) ++j;
      if (i >= spokenLength) break;
      if (spoken[i] == kDelimiter) {  // empty segment
        ++i;
        j = std::min(NextWrittenDelimiter(j) + 1, writtenLength);
        continue;
      }
      int32_t close = -1;  // the first delimiter at an even distance from the segment's first byte
      for (int32_t k = i; k < spokenLength; k += 2) {
        if (spoken[k] == kDelimiter) {
          close = k;
          break;
        }
      }
      if (close < 0) {  // no closing delimiter: the rest is a plain run
        i = PlainRun(i, j);
        continue;
      }
      const int32_t wend = NextWrittenDelimiter(j);
      AddSegment(i, close, j, wend);
      i = close + 1;
      j = std::min(wend + 1, writtenLength);
    }
  }

  void Cover() {
    const int32_t n = int32_t(positions.size());
    best.assign(size_t(n) + 1, 0);
    for (int32_t e = 0; e < n; ++e) {
      int32_t b = best[size_t(e)];
      const Position& p = positions[size_t(e)];
      if (p.segment >= 0) {
        const Segment& g = segments[size_t(p.segment)];
        b = std::max(b, best[size_t(g.start)] + g.chars);
      } else if (p.run >= 0) {
        for (int32_t l = 1; l <= kBand && e - l + 1 >= 0; ++l) {
          const int32_t s = e - l + 1;
          if (positions[size_t(s)].run != p.run) break;
          if (tags[size_t(s) * kBand + size_t(l) - 1]) b = std::max(b, best[size_t(s)] + l);
        }
      }
      best[size_t(e) + 1] = b;
    }
  }

  void Backtrack() {
    for (int32_t e = int32_t(positions.size()) - 1; e >= 0;) {
      const Position& p = positions[size_t(e)];
      if (p.segment >= 0) {  // a segment always covers its characters best
        const Segment& g = segments[size_t(p.segment)];
        words.push_back({g.spoken, g.written, g.tag});
        e = g.start - 1;
        continue;
      }
      int32_t taken = 0;
      for (int32_t l = kBand; l >= 1 && !taken; --l) {  // starts in ascending order
        const int32_t s = e - l + 1;
        if (s < 0 || p.run < 0 || positions[size_t(s)].run != p.run) continue;
        const unsigned char tag = tags[size_t(s) * kBand + size_t(l) - 1];
        if (tag && best[size_t(s)] + l == best[size_t(e) + 1]) {
          words.push_back({{positions[size_t(s)].spoken.begin, p.spoken.end},
                           {positions[size_t(s)].written.begin, p.written.end},
                           tag});
          taken = l;
        }
      }
      if (!taken) {
        words.push_back({p.spoken, p.written, 0});
        taken = 1;
      }
      e -= taken;
    }
  }
};

// Copies bytes [span) of `text` into a field, cut to whole two-byte characters when too long.
void CopySpan(char* field, int capacity, const unsigned char* text, Span span) {
  int32_t n = std::max(0, span.end - span.begin);
  if (n > capacity - 1) n = (capacity - 1) & ~1;
  memcpy(field, text + span.begin, size_t(n));
  field[n] = '\0';
}

void SetPos(char* pos, unsigned char tag) {
  if (tag == 0)
    pos[0] = '\0';
  else if (tag == '_')
    strcpy(pos, "etc");
  else if (tag == '+')
    strcpy(pos, "nx");
  else {
    pos[0] = char(tag);
    pos[1] = '\0';
  }
}

}  // namespace

int CHINESE_InitSent(MyVector* words) {
  if (!words) return -1;
  VECTOR_Initialize(words, int32_t(sizeof(ChineseWord)));
  return 0;
}

int CHINESE_ClearSent(MyVector* words) {
  if (!words) return -1;
  VECTOR_Finalize(words);
  return 0;
}

int CHINESE_SetEojeolSize(MyVector* words, int n) {
  if (!words) return -1;
  if (n <= 0) {
    CHINESE_ClearSent(words);
    return -1;
  }
  // A word is 15 KiB: the storage of the last sentence serves the next one unless it is too
  // small or far too large, and only the fields a fresh word defines are written.
  if (words->data == nullptr || words->capacity < n || words->capacity > 2 * n + 32) {
    CHINESE_ClearSent(words);
    if (SetSizeMyVector(words, n) != 0) return -1;
  }
  words->count = n;
  for (int i = 0; i < n; ++i) MakeFresh(static_cast<ChineseWord*>(GetValueMyVector(words, i)));
  return 0;
}

int CHINESE_ExpandEojeol(MyVector* words, int n) {
  if (!words || n < 0) return -1;
  if (n <= words->count) {
    words->count = n;  // the words from n on are dropped; their storage stays
    return 0;
  }
  if (SetSizeMyVector(words, n) != 0) return -1;
  for (int i = words->count; i < n; ++i) SetValueMyVector(words, &kFreshWord, i);
  return 0;
}

int CHINESE_word_cmp(const void* key, const void* row) {
  return strcmp(static_cast<const char*>(key), *static_cast<const char* const*>(row));
}

int CHINESE_word_casecmp(const void* key, const void* row) {
  return STRICMP(static_cast<const char*>(key), *static_cast<const char* const*>(row));
}

int CHINESE__FillSentWith(MyVector* words, const char* spoken, const char* written,
                          ChineseLexiconLookup lookup, int64_t* cells) {
  if (cells) *cells = 0;
  if (!words) return 0;
  if (!spoken) spoken = "";
  if (!written) written = "";
  try {
    Segmenter seg;
    seg.spoken = reinterpret_cast<const unsigned char*>(spoken);
    seg.written = reinterpret_cast<const unsigned char*>(written);
    seg.spokenLength = int32_t(strnlen(spoken, INT32_MAX / 4));
    seg.writtenLength = int32_t(strnlen(written, INT32_MAX / 4));
    seg.lookup = lookup;
    seg.positions.reserve(size_t(seg.spokenLength));
    seg.Scan();
    if (cells) *cells = int64_t(seg.tags.size()) + int64_t(seg.segments.size());
    seg.Cover();
    seg.Backtrack();
    const int count = int(seg.words.size());
    CHINESE_SetEojeolSize(words, count);
    if (words->count != count) {
      CHINESE_ClearSent(words);
      return 0;
    }
    for (int k = 0; k < count; ++k) {
      const Word& w = seg.words[size_t(count - 1 - k)];
      ChineseWord* out = static_cast<ChineseWord*>(GetValueMyVector(words, k));
      CopySpan(out->written, CHINESE_TEXT_SIZE, seg.written, w.written);
      CopySpan(out->spoken, CHINESE_TEXT_SIZE, seg.spoken, w.spoken);
      SetPos(out->pos, w.tag);
    }
  } catch (const std::bad_alloc&) {
    CHINESE_ClearSent(words);  // no memory for the candidates: no words
  }
  return 0;
}

int CHINESE_FillSent(MyVector* words, const char* spoken, const char* written) {
  return CHINESE__FillSentWith(words, spoken, written, CHINESE__LookupLexiconPos, nullptr);
}
