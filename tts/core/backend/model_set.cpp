// Voice loader: ".qs" question texts, ".dt" decision trees and ".am" pdfs into the ModelSet.
// Voice files come from the memory card, so every count, index, offset and size read from them
// is checked against the file and the tables before use.
#include "model_set.h"

#include <android/log.h>
#include <stdlib.h>
#include <string.h>

#include "arbiter.h"
#include "pstream.h"
#include "voice_format.h"
#include "kq/user_file.h"

namespace v = znt::voice;

namespace {

// The one voice this module holds. MODEL_Load fills it and MODEL_Unload zeroes it, so pointers
// handed out for its streams are dead after an unload, while the address of the set itself stays
// the same.
ModelSet m_tModelSet;

#define MODEL_LOGE(...) __android_log_print(ANDROID_LOG_ERROR, "ZNT Engine", __VA_ARGS__)

// Sequential little-endian reader over an open file of known size.
struct Reader {
  FILE* fp = nullptr;
  long size = 0;

  // Takes the size by seeking to the end and then rewinds, so a handle that was already open and
  // partly read starts again at byte 0.
  bool Open(FILE* f) {
    fp = f;
    if (fseek(fp, 0, SEEK_END) != 0) return false;
    size = ftell(fp);
    return size >= 0 && fseek(fp, 0, SEEK_SET) == 0;
  }
  long Tell() const { return ftell(fp); }
  // Yields 0 when the position is unknown or past the end, so any non-zero size compared with it
  // is refused.
  long Remaining() const {
    long pos = ftell(fp);
    return pos < 0 || pos > size ? 0 : size - pos;
  }
  // A zero-length read succeeds without touching the file. A short read fails, and the position
  // may have moved by then.
  bool Bytes(void* out, size_t n) { return n == 0 || fread(out, 1, n, fp) == n; }
  bool U8(uint8_t* out) { return Bytes(out, 1); }
  // Built byte by byte, so the result does not depend on the host's byte order: 78 56 34 12 gives
  // 0x12345678. The casts keep the top byte from being shifted into the sign of an int.
  bool U32(uint32_t* out) {
    unsigned char b[4];
    if (!Bytes(b, 4)) return false;
    *out = b[0] | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
    return true;
  }
  bool I32(int32_t* out) {
    uint32_t u;
    if (!U32(&u)) return false;
    *out = static_cast<int32_t>(u);
    return true;
  }
};

// In-memory twin of Reader::U32. It checks no bounds, so the caller must have made sure that four
// bytes are there; the address needs no alignment.
uint32_t GetU32(const unsigned char* p) {
  return p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t GetU16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Reinterprets the 16 bits as signed: 0xFFFD becomes -3. Tree node ids rely on this, since inner
// nodes are numbered 0, -1, -2 and so on.
int16_t GetI16(const unsigned char* p) { return static_cast<int16_t>(GetU16(p)); }

// ---- Static windows ----

struct WindowStorage {
  int32_t left[3];
  int32_t right[3];
  float coef[3][5];  // offsets -2..2
  // Points into coef of the same object, so a copied WindowStorage would still refer to the arrays
  // of its source.
  float* centre[3];
  // The view handed to callers. Its pointers lead to the arrays above, so new values written into
  // those arrays show up without touching the pointers.
  WindowSet set;
};

// Indexed by parameter stream: spectrum, log F0, aperiodicity. The storage is static, so window
// pointers given out stay valid across loads and unloads.
WindowStorage m_aWindows[3];

// Sets the default windows: the value itself, half the difference of its neighbours, and the
// second difference. For the frames 1, 4, 9 they give 4, 4 and 2 at the middle frame.
void ResetWindows() {
  static const float kCoef[3][5] = {{0, 0, 1, 0, 0}, {0, -0.5f, 0, 0.5f, 0}, {0, 1, -2, 1, 0}};
  static const int32_t kLeft[3] = {0, -1, -1};
  static const int32_t kRight[3] = {0, 1, 1};
  for (WindowStorage& w : m_aWindows) {
    memcpy(w.left, kLeft, sizeof kLeft);
    memcpy(w.right, kRight, sizeof kRight);
    memcpy(w.coef, kCoef, sizeof kCoef);
    // Aims at the middle coefficient, so ppCoef[i][k] can be indexed directly with the frame
    // offset k from -2 to 2.
    for (int i = 0; i < 3; ++i) w.centre[i] = &w.coef[i][2];
    w.set.nWindows = 3;
    w.set.nMaxWidth = 1;
    w.set.pLeft = w.left;
    w.set.pRight = w.right;
    w.set.ppCoef = w.centre;
  }
}

// The constructor runs during static initialisation, so the windows hold usable defaults before
// the first voice is loaded.
struct WindowInit {
  WindowInit() { ResetWindows(); }
} m_tWindowInit;

// ---- Freeing ----

void FreeStream(StreamModel* sm) {
  if (!sm) return;
  // Pops trees from the head, so the next pointer is saved before its owner is freed. Inner nodes
  // and leaves share one array, which takes a single free.
  while (sm->pTrees) {
    DecisionTree* t = sm->pTrees;
    sm->pTrees = t->pNext;
    free(t->pNodes);
    free(t);
  }
  while (sm->pQuestions) {
    Question* q = sm->pQuestions;
    sm->pQuestions = q->pNext;
    free(q);  // patterns live in the same allocation
  }
  // The table only borrows the questions freed above, so just the array itself is released here.
  free(sm->ppQuestionTable);
  free(sm->pTreeBuffer);
  free(sm->pPdfBlock);
  // Zeroing makes a second call harmless. The struct itself is not freed, because parameter and GV
  // streams are elements of arrays that MODEL_Unload releases; fpPdf is borrowed and is closed by
  // CloseVoiceFiles.
  memset(sm, 0, sizeof *sm);
}

// Handles are nulled after closing, so the function may run twice in a row, as it does when a load
// from disk fails.
void CloseVoiceFiles(ModelFiles* mf) {
  FILE** handles[] = {&mf->fpDt, &mf->fpQs, &mf->fpAm, &mf->fpCfg};
  for (FILE** h : handles) {
    if (*h) fclose(*h);
    *h = nullptr;
  }
}

// ---- ".qs" ----

int LoadQuestionText(ModelSet* ms, Reader& qs) {
  // Keeps the size plus terminator, and the int cast for XOR_MASK, within 31 bits.
  if (qs.size > 0x7FFFFFF0L) return MODEL_ERR_QS_MEMORY;
  char* text = static_cast<char*>(malloc(static_cast<size_t>(qs.size) + 1));
  if (!text) return MODEL_ERR_QS_MEMORY;
  if (!qs.Bytes(text, static_cast<size_t>(qs.size))) {
    free(text);
    return MODEL_ERR_QS_SHORT;
  }
  // Has to cover the whole buffer before the name count and offsets below are read from it.
  XOR_MASK(reinterpret_cast<unsigned char*>(text), static_cast<int>(qs.size));
  text[qs.size] = '\0';  // every string offset below the size ends inside the buffer
  // Ownership passes to the set before the checks below, so on their failure the buffer is left
  // for MODEL_Unload to free.
  ms->pQuestionText = text;
  ms->nQuestionBytes = static_cast<uint32_t>(qs.size);
  if (qs.size < 4) return MODEL_ERR_QS_SHORT;
  ms->nQuestionNames = GetU16(reinterpret_cast<unsigned char*>(text));
  // Four leading bytes and one 16-bit offset per name must fit: 100 names need at least 204 bytes.
  // The pattern offsets that follow are checked one at a time by QuestionString.
  if (4 + 2L * ms->nQuestionNames > qs.size) return MODEL_ERR_QS_SHORT;
  return 0;
}

// The string of offset entry `entry`, or null when the entry or its text lies outside the file.
const char* QuestionString(const ModelSet* ms, long entry) {
  // Offset entries start at byte 4, and the offsets they hold also count from byte 4. Entry 3 sits
  // at byte 10; if it holds 500, its string starts at byte 504. The result points into
  // pQuestionText and lives as long as that buffer.
  long pos = 4 + 2 * entry;
  if (entry < 0 || pos + 2 > static_cast<long>(ms->nQuestionBytes)) return nullptr;
  long at = 4 + GetU16(reinterpret_cast<const unsigned char*>(ms->pQuestionText) + pos);
  if (at >= static_cast<long>(ms->nQuestionBytes)) return nullptr;
  return ms->pQuestionText + at;
}

// ---- Section headers ----

int ReadSectionHeader(Reader& r, ModelFiles* mf, uint32_t* size) {
  // Decodes the nine bytes that open each tree or pdf section: format word, one skipped byte, size
  // word. The format word is turned into flags in the ModelFiles.
  uint32_t format;
  uint8_t ignored;
  if (!r.U32(&format)) return MODEL_ERR_HEADER_FORMAT_SHORT;
  // The order must match the bits of the enum below: bit i switches on flags[i]. H | ST is 1 + 8,
  // which sets entries 0 and 3.
  int32_t* flags[] = {&mf->bHalfFloatPdfs,     &mf->bCodebookPdfs,    &mf->bVoicedPhones,
                      &mf->bSentenceTypeField, &mf->bTypeSuffixField, &mf->bNoLengthMark,
                      &mf->bMergeYeVowel};
  enum { H = 1, C = 2, VP = 4, ST = 8, TS = 16, NL = 32, MY = 64 };
  int set;
  switch (format) {
    case v::kFormatPlain:
      set = 0;
      break;
    case v::kFormatSentenceType:
      set = ST;
      break;
    case v::kFormatKoreanVariant:
      set = VP | TS | NL | MY;
      break;
    case v::kFormatSentenceTypeNoLength:
      set = ST | NL;
      break;
    case v::kFormatVoicedPhones:
      set = VP;
      break;
    case v::kFormatHalfSentenceType:
      set = H | ST;
      break;
    case v::kFormatHalfKoreanVariant:
      set = H | VP | TS | NL | MY;
      break;
    case v::kFormatHalfSentenceTypeNoLength:
      set = H | ST | NL;
      break;
    case v::kFormatHalfVoicedPhones:
      set = H | VP;
      break;
    case v::kFormatHalf:
    case v::kFormatHalfAlt:
      set = H;
      break;
    case v::kFormatQu:
      set = VP;
      break;
    case v::kFormatCodebook:
      set = C | VP;
      break;
    default:
      MODEL_LOGE("voice: unknown section format word 0x%08X", format);
      return MODEL_ERR_HEADER_FORMAT;
  }
  // Flags are only ever raised here, so they add up over the sections of both files: one set by a
  // tree section still holds for the pdf section after it. LoadAll clears them before the first
  // section.
  for (int i = 0; i < 7; ++i)
    if (set & (1 << i)) *flags[i] = 1;
  if (!r.U8(&ignored)) return MODEL_ERR_HEADER_FLAG_SHORT;
  if (!r.U32(size)) return MODEL_ERR_HEADER_SIZE_SHORT;
  return 0;
}

// ---- ".dt" ----

int ParseQuestionBlock(ModelSet* ms, StreamModel* sm, const unsigned char* p, uint32_t len,
                       Question*** tail) {
  // The smallest block is 12 bytes: start word, two 16-bit fields and end word. Checking this
  // first keeps the reads at p + 4 and p + len - 4 inside the payload.
  if (len < 12 || GetU32(p) != v::kQuestionsStart) return MODEL_ERR_QUESTION_START;
  if (GetU32(p + len - 4) != v::kQuestionsEnd) return MODEL_ERR_QUESTION_END;
  int16_t count = GetI16(p + 4);
  if (count < 0 || GetI16(p + 6) < 0) return MODEL_ERR_QUESTION_END;
  uint32_t pos = 8;
  // Leaves out the end word. Each step below keeps pos at or under this limit, so end - pos cannot
  // wrap around.
  const uint32_t end = len - 4;
  for (int i = 0; i < count; ++i) {
    if (end - pos < 4) return MODEL_ERR_QUESTION_END;
    uint16_t index = GetU16(p + pos);
    uint16_t n = GetU16(p + pos + 2);
    pos += 4;
    // Compares in units of two-byte entries: with 7 bytes left, at most 3 patterns fit.
    if ((end - pos) / 2 < n) return MODEL_ERR_QUESTION_END;
    // The index selects both the name in the question text and the slot in ppQuestionTable, which
    // has nQuestionNames usable entries.
    if (index >= ms->nQuestionNames) return MODEL_ERR_QUESTION_END;
    const char* name = QuestionString(ms, index);
    if (!name) return MODEL_ERR_QUESTION_END;
    // One allocation holds the question followed by its n patterns, so a single free releases
    // both. The zero fill leaves the list pointer null if a later pattern is refused.
    Question* q = static_cast<Question*>(calloc(1, sizeof(Question) + n * sizeof(Pattern)));
    if (!q) return MODEL_ERR_QUESTION_MEMORY;
    **tail = q;  // linked first so that it is freed on any failure below
    *tail = &q->pNext;
    q->pszName = name;
    Pattern* patterns = reinterpret_cast<Pattern*>(q + 1);
    for (uint16_t k = 0; k < n; ++k) {
      // Pattern offsets follow the name offsets in the question text, so with 100 names, pattern
      // number 5 is entry 105.
      const char* text =
          QuestionString(ms, static_cast<long>(ms->nQuestionNames) + GetU16(p + pos + 2 * k));
      if (!text) return MODEL_ERR_QUESTION_END;
      patterns[k].pszPattern = text;
      patterns[k].pNext = k + 1 < n ? &patterns[k + 1] : nullptr;
    }
    q->pPatterns = n ? patterns : nullptr;
    pos += 2u * n;
    // Tree records find their question through this slot. If an index repeats, the later question
    // takes the slot while the earlier one stays on the list and is still freed.
    sm->ppQuestionTable[index] = q;
  }
  return 0;
}

int ParseTreeBlock(StreamModel* sm, int stream, const unsigned char* p, uint32_t len,
                   DecisionTree*** tail) {
  // The smallest length covers the start word, state byte, 16-bit record count and end word: 4 + 1
  // + 2 + 4 = 11.
  if (len < 11 || GetU32(p) != v::kTreeStart) return MODEL_ERR_TREE_START;
  if (GetU32(p + len - 4) != v::kTreeEnd) return MODEL_ERR_TREE_END;
  const uint8_t state = p[4];
  const int16_t n = GetI16(p + 5);
  // n is known to be positive before the cast, and at most 32767, so the size check is done on a
  // true count.
  if (n < 1 || 7 + static_cast<uint32_t>(n) * v::kTreeRecordBytes > len - 4)
    return MODEL_ERR_TREE_END;
  // The state range applies to the parameter streams only; trees of the duration stream are
  // accepted with any state byte.
  if (stream != 0 && (state < v::kFirstState || state > v::kLastState)) return MODEL_ERR_TREE_END;

  DecisionTree* tree = static_cast<DecisionTree*>(calloc(1, sizeof(DecisionTree)));
  if (!tree) return MODEL_ERR_TREE_MEMORY;
  // Inner nodes 0..n-1 by id, then at most n + 1 leaves.
  const int capacity = 2 * n + 1;
  // Each of the n inner nodes has two links, 2n in all. Since n - 1 of them lead to the other
  // inner nodes, n + 1 are left for leaves: n = 3 gives 3 + 4 = 7 nodes.
  tree->pNodes = static_cast<TreeNode*>(calloc(capacity, sizeof(TreeNode)));
  unsigned char* seen = static_cast<unsigned char*>(calloc(n, 1));  // 1 registered, 2 filled
  if (!tree->pNodes || !seen) {
    free(seen);
    free(tree->pNodes);
    free(tree);
    return MODEL_ERR_TREE_MEMORY;
  }
  **tail = tree;
  *tail = &tree->pNext;
  // Counted as soon as the tree is linked. ReadCounts later expects exactly this many pdf counts
  // in the stream's pdf section.
  sm->nTrees++;
  tree->nState = state;
  // The wildcard pattern is a member of the tree, so it needs no free of its own.
  tree->tAnyPattern.pszPattern = "*";
  tree->pPatterns = &tree->tAnyPattern;
  tree->pRoot = &tree->pNodes[0];
  for (int i = 0; i < n; ++i) tree->pNodes[i].nId = -i;
  // The root has no parent to name it, so it is registered by hand; otherwise the first record
  // would be refused.
  seen[0] = 1;
  // Index of the next free leaf slot, starting right behind the inner nodes. At the end it equals
  // the number of nodes in use.
  int leaves = n;

  int err = 0;
  for (int r = 0; r < n && !err; ++r) {
    const unsigned char* rec = p + 7 + r * v::kTreeRecordBytes;
    // The negation is done in int, so even -32768 turns into 32768 without overflow and then fails
    // the range check.
    const int id = -GetI16(rec);
    const int16_t qi = GetI16(rec + 2);
    // The file stores the no child before the yes child; the array swaps them so that index 0
    // means yes throughout the loop.
    const int16_t children[2] = {GetI16(rec + 6), GetI16(rec + 4)};  // yes, no
    const uint8_t flags = rec[8];
    // A record fills a node that an earlier record named, exactly once.
    if (id < 0 || id >= n || seen[id] != 1) {
      err = MODEL_ERR_TREE_END;
      break;
    }
    // Questions must come before the trees that ask them, because a slot stays null until its
    // question block has been parsed.
    if (qi < 0 || qi >= sm->nQuestionTable || !sm->ppQuestionTable[qi]) {
      MODEL_LOGE("voice: tree node %d asks unknown question %d", -id, qi);
      err = MODEL_ERR_TREE_END;
      break;
    }
    TreeNode* node = &tree->pNodes[id];
    node->pQuestion = sm->ppQuestionTable[qi];
    seen[id] = 2;
    for (int c = 0; c < 2 && !err; ++c) {
      const bool leaf = flags & (c == 0 ? v::kYesIsLeaf : v::kNoIsLeaf);
      TreeNode* child;
      if (leaf) {
        // Leaf pdf numbers start at 1. The upper limit is tested later by LeavesWithinCounts, once
        // the pdf counts are known.
        if (children[c] < 1 || leaves >= capacity) {
          err = MODEL_ERR_TREE_END;
          break;
        }
        child = &tree->pNodes[leaves++];  // Invariant: at most n + 1 leaves in n records
        child->nPdf = children[c];
        child->nId = children[c];
      } else {
        // An inner child is stored as a negative id, so -3 names node 3. Zero would be the root.
        // Requiring an unnamed node gives each one a single parent, which rules out cycles and
        // shared subtrees.
        const int cid = -children[c];
        if (cid <= 0 || cid >= n || seen[cid] != 0) {
          err = MODEL_ERR_TREE_END;
          break;
        }
        seen[cid] = 1;
        child = &tree->pNodes[cid];
      }
      (c == 0 ? node->pYes : node->pNo) = child;
    }
  }
  // Freed on success and failure alike. A refused tree is already on the stream's list, so
  // FreeStream releases it.
  free(seen);
  if (err) return err;
  // Success means n records filled n different nodes, so no inner node is left without its
  // question and children.
  tree->nNodes = leaves;
  // Chains the array in storage order, inner nodes first and then leaves; this is not the order of
  // a walk through the tree.
  for (int i = 0; i + 1 < leaves; ++i) tree->pNodes[i].pChain = &tree->pNodes[i + 1];
  return 0;
}

int LoadTrees(ModelSet* ms, StreamModel* sm, int stream, Reader& dt, ModelFiles* mf) {
  uint32_t size;
  int err = ReadSectionHeader(dt, mf, &size);
  if (err) return err;
  // Compared in 64 bits, so a size word above 2 GB does not turn negative where long has 32 bits.
  if (static_cast<long long>(size) > dt.Remaining()) return MODEL_ERR_DT_SHORT;
  // An empty section still gets one byte, so that a null result can only mean lack of memory.
  sm->pTreeBuffer = static_cast<unsigned char*>(malloc(size ? size : 1));
  if (!sm->pTreeBuffer) return MODEL_ERR_DT_MEMORY;
  sm->nTreeBytes = size;
  if (!dt.Bytes(sm->pTreeBuffer, size)) return MODEL_ERR_DT_SHORT;
  sm->nQuestionTable = ms->nQuestionNames;
  // The extra slot keeps the request above zero bytes when the voice has no question names.
  sm->ppQuestionTable = static_cast<Question**>(calloc(ms->nQuestionNames + 1, sizeof(Question*)));
  if (!sm->ppQuestionTable) return MODEL_ERR_QTABLE_MEMORY;

  // Both tails outlive the single blocks, so questions and trees from successive blocks are
  // appended in file order. The order of the trees matters: pdf counts are matched to them by
  // position.
  Question** qtail = &sm->pQuestions;
  DecisionTree** ttail = &sm->pTrees;
  const unsigned char* body = sm->pTreeBuffer;
  uint32_t pos = 0;
  while (pos < size && !err) {
    if (size - pos < 12 || GetU32(body + pos) != v::kBlockMarker) {
      MODEL_LOGE("voice: stream %d: tree block marker missing at %u", stream, pos);
      return MODEL_ERR_DT_MARKER;
    }
    const uint32_t length = GetU32(body + pos + 4);
    const uint32_t kind = GetU32(body + pos + 8);
    const unsigned char* payload = body + pos + 12;
    // The length covers the kind word and the payload, hence the 4. The check above guarantees 12
    // bytes, so the subtraction cannot wrap.
    const bool fits = length >= 4 && length - 4 <= size - pos - 12;
    if (kind == v::kKindQuestions) {
      err = fits ? ParseQuestionBlock(ms, sm, payload, length - 4, &qtail) : MODEL_ERR_QUESTION_END;
    } else if (kind == v::kKindTree) {
      err = fits ? ParseTreeBlock(sm, stream, payload, length - 4, &ttail) : MODEL_ERR_TREE_END;
    } else {
      MODEL_LOGE("voice: stream %d: unknown tree block kind 0x%08X", stream, kind);
      return MODEL_ERR_DT_KIND;
    }
    // Marker and length word are not part of the length: a block of length 20 carries 16 payload
    // bytes and the next one starts 28 bytes on. If the length did not fit, err is already set and
    // ends the loop.
    pos += 8 + length;
  }
  // Nothing points into this buffer any more: nodes were copied out and question strings live in
  // the question text. The early returns above leave it to FreeStream.
  free(sm->pTreeBuffer);
  sm->pTreeBuffer = nullptr;
  if (err) MODEL_LOGE("voice: stream %d: bad tree section (%d)", stream, err);
  return err;
}

// ---- ".am" ----

// Leaf pdf numbers must lie within their tree's pdf count.
bool LeavesWithinCounts(const StreamModel* sm) {
  // Walks trees and offsets in step. Offsets 0, 5, 12 allow pdfs 1..5 in the first tree and 1..7
  // in the second. Inner nodes hold 0 and pass, and a stream without trees passes as a whole.
  int k = 0;
  for (const DecisionTree* t = sm->pTrees; t; t = t->pNext, ++k) {
    const int32_t count = sm->pPdfOffsets[k + 1] - sm->pPdfOffsets[k];
    for (int i = 0; i < t->nNodes; ++i)
      if (t->pNodes[i].nPdf > count) return false;
  }
  return true;
}

// Reads L and the per-tree pdf counts into a fresh offsets array (base + 0..4 on failure).
int ReadCounts(Reader& am, int stream, int base, int32_t nTrees, int32_t** offsets,
               int64_t* total) {
  int32_t length;
  if (!am.I32(&length)) return base + 0;
  if (length <= 0) return base + 1;
  if (length != v::kVectorLength[stream]) {
    MODEL_LOGE("voice: stream %d: vector length %d, expected %d", stream, length,
               v::kVectorLength[stream]);
    return base + 2;
  }
  // Tested before the allocation, so a count that the file cannot back never decides how much
  // memory is requested.
  if (static_cast<int64_t>(nTrees) * 4 > am.Remaining()) return base + 3;
  int32_t* off = static_cast<int32_t*>(calloc(static_cast<size_t>(nTrees) + 1, sizeof(int32_t)));
  if (!off) return MODEL_ERR_AM_MEMORY;
  int64_t sum = 0;
  for (int32_t k = 0; k < nTrees; ++k) {
    int32_t count;
    if (!am.I32(&count)) {
      free(off);
      return base + 3;
    }
    // Even a tree with few leaves must own at least one pdf, so the offsets rise strictly from
    // entry to entry.
    if (count < 1) {
      free(off);
      return base + 4;
    }
    off[k] = static_cast<int32_t>(sum);
    sum += count;
    if (sum > 0x7FFFFFFF) {  // more pdfs than the file can hold
      free(off);
      return base + 3;
    }
  }
  // The closing entry lets the count of the last tree be taken as a difference too: counts 3, 5, 2
  // become offsets 0, 3, 8, 10. The caller owns the array on success.
  off[nTrees] = static_cast<int32_t>(sum);
  *offsets = off;
  *total = sum;
  return 0;
}

// Places the offsets at the start of a new block with `data` bytes after them (8-aligned).
unsigned char* NewPdfBlock(StreamModel* sm, const int32_t* offsets, int64_t data) {
  // Rounds the offsets up to a multiple of 8: two trees need 3 x 4 = 12 bytes, so the data starts
  // at byte 16.
  const size_t head = (static_cast<size_t>(sm->nTrees + 1) * 4 + 7) & ~static_cast<size_t>(7);
  unsigned char* block = static_cast<unsigned char*>(malloc(head + static_cast<size_t>(data) + 1));
  if (!block) return nullptr;
  memcpy(block, offsets, static_cast<size_t>(sm->nTrees + 1) * 4);
  // This pointer owns the whole block; pPdfOffsets and pPdfData only point inside it and must not
  // be freed. The offsets are copied, so the caller still frees its own array.
  sm->pPdfBlock = block;
  sm->pPdfOffsets = reinterpret_cast<int32_t*>(block);
  sm->pPdfData = block + head;
  return block;
}

int LoadHalfFloat(StreamModel* sm, int stream, Reader& am, uint32_t size, bool toMemory) {
  // Failures of the on-disk variant are reported 100 higher than the same step of the in-memory
  // variant.
  const int base = toMemory ? MODEL_ERR_HALF_BASE : MODEL_ERR_HALF_BASE + 100;
  if (size % 4 != 0) return MODEL_ERR_AM_HALF_SIZE;
  int32_t* offsets = nullptr;
  int64_t total = 0;
  int err = ReadCounts(am, stream, base, sm->nTrees, &offsets, &total);
  if (err) return err;
  WordToFloatInfo& info = sm->tWordInfo;
  memset(&info, 0, sizeof info);
  if (!am.U8(&info.nExponents))
    err = base + 5;
  else if (!am.Bytes(info.aExponent, info.nExponents))
    err = base + 6;
  const int words = v::HalfFloatWords(stream);
  const int64_t diskBytes = total * words * 2;
  // The size word describes the pdfs as 4-byte floats, although the file holds 2-byte words. With
  // 2 trees, 10 pdfs and 4 words each it must be 12 + 160 = 172, while the pdfs take 80 bytes on
  // disk.
  const int64_t expected = 4 * (static_cast<int64_t>(sm->nTrees) + 1) + total * 4 * words;
  if (!err && diskBytes > am.Remaining()) err = toMemory ? base + 7 : base + 8;
  if (!err && expected != size) {
    MODEL_LOGE("voice: stream %d: pdf size word %u, expected %lld", stream, size,
               static_cast<long long>(expected));
    err = base + 8;
  }
  if (err) {
    free(offsets);
    return err;
  }
  // Comes after the exponents are read and before the first WordToFloat, which works from the same
  // structure.
  Set_WordToFloatInfo(&info);
  sm->nTotalPdfs = static_cast<int32_t>(total);
  if (toMemory) {
    // Sized for the expanded floats, twice the bytes that are read from the file.
    unsigned char* block = NewPdfBlock(sm, offsets, total * 4 * words);
    free(offsets);
    if (!block) return MODEL_ERR_AM_MEMORY;
    float* out = reinterpret_cast<float*>(sm->pPdfData);
    unsigned char w[2];
    for (int64_t i = 0; i < total * words; ++i) {
      if (!am.Bytes(w, 2)) return base + 7;
      WordToFloat(&info, GetU16(w), &out[i]);
    }
    sm->eForm = stream == v::kMsdStream ? MODEL_FORM_MSD_HALF : stream;
    sm->nBytesPerPdf = 4 * words;
  } else {
    unsigned char* block = NewPdfBlock(sm, offsets, 0);
    free(offsets);
    if (!block) return base + 7;
    // Remembers where the pdfs start and then skips them, which leaves the file at the header of
    // the next stream's section.
    sm->nPdfOffset = am.Tell();
    if (fseek(am.fp, static_cast<long>(diskBytes), SEEK_CUR) != 0) return base + 8;
    sm->eForm = stream == v::kMsdStream ? MODEL_FORM_DISK_MSD_HALF : MODEL_FORM_DISK_HALF;
    sm->nBytesPerPdf = 2 * words;
    // The block holds offsets only in this mode, so the data pointer is cleared; pdfs are found
    // through nPdfOffset instead.
    sm->pPdfData = nullptr;
  }
  return 0;
}

int LoadCodebook(StreamModel* sm, int stream, Reader& am, uint32_t size, bool toMemory) {
  const int base = toMemory ? MODEL_ERR_CODEBOOK_BASE : MODEL_ERR_CODEBOOK_BASE + 100;
  int32_t* offsets = nullptr;
  int64_t total = 0;
  int err = ReadCounts(am, stream, base, sm->nTrees, &offsets, &total);
  if (err) return err;
  int32_t cbSize = 0;
  uint8_t kind = 0;
  // The first failing test decides the code. The wrong-kind codes also carry the stream: base + 8
  // onwards for streams with trees, base + 12 onwards for the GV streams.
  if (!am.I32(&cbSize))
    err = base + 5;
  else if (!am.U8(&kind))
    err = base + 6;
  else if (cbSize != v::kCodebookSize)
    err = base + 7;
  else if (stream < v::kTreeStreams && kind == 0)
    err = base + 8 + stream;
  else if (stream >= v::kTreeStreams && kind != 0)
    err = base + 12 + (stream - v::kTreeStreams);
  // What remains of the section after the vector length (4), the counts (4 per tree), the codebook
  // size (4) and the kind byte (1).
  const int64_t rest = static_cast<int64_t>(size) - 4 * static_cast<int64_t>(sm->nTrees) - 9;
  const int64_t tables = v::kCodebookTableBytes[stream];
  // Same accounting from the other side: with 2 trees the fixed part is 12 + 5 = 17, which equals
  // 4 x 2 + 9. When the sizes agree, rest is therefore exactly the tables plus the pdfs.
  const int64_t expected = 4 * (static_cast<int64_t>(sm->nTrees) + 1) + 5 + tables +
                           total * v::kCodebookPdfBytes[stream];
  if (!err && (rest < 0 || rest > am.Remaining())) err = base + 15;
  if (!err && expected != size) {
    MODEL_LOGE("voice: stream %d: pdf size word %u, expected %lld", stream, size,
               static_cast<long long>(expected));
    err = base + 16;
  }
  if (err) {
    free(offsets);
    return err;
  }
  sm->nTotalPdfs = static_cast<int32_t>(total);
  sm->nBytesPerPdf = v::kCodebookPdfBytes[stream];
  if (toMemory) {
    unsigned char* block = NewPdfBlock(sm, offsets, rest);
    free(offsets);
    if (!block) return MODEL_ERR_AM_MEMORY;
    // Tables and pdfs are adjacent in the file, so one read fetches both and the pointers are
    // split afterwards.
    if (!am.Bytes(sm->pPdfData, static_cast<size_t>(rest))) return base + 15;
    sm->pTables = sm->pPdfData;
    sm->pPdfData = sm->pTables + tables;
    sm->eForm = MODEL_FORM_CODEBOOK_FIRST + stream;
  } else {
    unsigned char* block = NewPdfBlock(sm, offsets, 0);
    free(offsets);
    if (!block) return base + 17;
    // The tables come first and the pdfs directly behind them; both positions must be noted before
    // the seek moves on to the next section.
    sm->nTableOffset = am.Tell();
    sm->nPdfOffset = sm->nTableOffset + static_cast<long>(tables);
    if (fseek(am.fp, static_cast<long>(rest), SEEK_CUR) != 0) return base + 16;
    sm->eForm = MODEL_FORM_DISK_CODEBOOK_FIRST + stream;
    sm->pPdfData = nullptr;
  }
  return 0;
}

int LoadPdfs(StreamModel* sm, int stream, Reader& am, ModelFiles* mf) {
  uint32_t size;
  int err = ReadSectionHeader(am, mf, &size);
  if (err) return err;
  // The cast also refuses size words from 0x80000000 upwards, which turn negative.
  if (static_cast<int32_t>(size) <= 0) return MODEL_ERR_AM_SIZE;
  sm->nPdfBytes = size;
  sm->nVectorLength = v::kVectorLength[stream];
  const bool toMemory = mf->bLoadToMemory != 0;
  // Half float takes precedence if the accumulated flags name both encodings.
  if (mf->bHalfFloatPdfs) {
    err = LoadHalfFloat(sm, stream, am, size, toMemory);
  } else if (mf->bCodebookPdfs) {
    err = LoadCodebook(sm, stream, am, size, toMemory);
  } else {
    // Without an encoding the stream could not be looked up: refuse the voice.
    MODEL_LOGE("voice: stream %d: no pdf encoding selected by the format words", stream);
    return MODEL_ERR_HEADER_FORMAT;
  }
  if (!err && !LeavesWithinCounts(sm)) {
    MODEL_LOGE("voice: stream %d: a tree names a pdf beyond its count", stream);
    err = (mf->bHalfFloatPdfs ? MODEL_ERR_HALF_BASE : MODEL_ERR_CODEBOOK_BASE) +
          (toMemory ? 0 : 100) + 4;
  }
  // Borrowed handle, which also marks the stream as read from disk. It must stay open as long as
  // the voice is in use.
  if (!err && !toMemory) sm->fpPdf = mf->fpAm;
  return err;
}

// ---- Spectrum range ----

// Static mel-cepstral means a voice can hold (16 kHz, all-pass constant 0.42, order 24).
// Coefficient 0 is the log amplitude: above 12 every frame would be tens of times beyond full
// scale (the loudest states of real voices sit near 8), below -30 lies far under the quietest
// sample. The others shape the envelope, and a coefficient c_m (m >= 1) never exceeds 2/pi of
// the envelope's swing about its mean: beyond +-6 the swing would pass +-9 nepers (+-80 dB), far
// beyond any speech and beyond what the filter can follow. Real voices stay within +-4, their
// gain within 0..8 (converted US English -2.1..3.7 with gain -2.0..7.8, packaged Catalan
// -1.2..3.2 with 0.9..7.4, voices trained from espeak-ng -1.9..3.0 with 0.1..6.6). A voice outside
// these bounds is damaged or of another kind: it would only drive the filter to its rails.
constexpr float kMinGainMean = -30.0f;
constexpr float kMaxGainMean = 12.0f;
constexpr float kMaxShapeMean = 6.0f;

int CheckSpectrumMeans(const StreamModel* sm) {
  // Each value is stored with its two dynamic features, one part per window, so the static means
  // are the first third of the vector.
  const int statics = v::kVectorLength[1] / 3;
  for (int32_t p = 0; p < sm->nTotalPdfs; ++p) {
    // A pdf is named either by address or by file offset; the field that is not used keeps null or
    // -1.
    PdfRef pdf = {nullptr, -1};
    if (sm->fpPdf)
      pdf.nFileOffset = sm->nPdfOffset + static_cast<long>(int64_t(p) * sm->nBytesPerPdf);
    else
      pdf.pAddress = sm->pPdfData + int64_t(p) * sm->nBytesPerPdf;
    for (int j = 0; j < statics; ++j) {
      const float m = MODEL_PdfMean(sm, pdf, j);
      const bool in = j == 0 ? m >= kMinGainMean && m <= kMaxGainMean
                             : m >= -kMaxShapeMean && m <= kMaxShapeMean;
      if (!in) {  // NaN fails both tests
        MODEL_LOGE("voice: spectrum pdf %d: coefficient %d mean %g outside %g..%g", int(p), j,
                   double(m), double(j == 0 ? kMinGainMean : -kMaxShapeMean),
                   double(j == 0 ? kMaxGainMean : kMaxShapeMean));
        return MODEL_ERR_SPECTRUM_RANGE;
      }
    }
  }
  return 0;
}

// Maps the file's section order to the structures: duration, then the parameter streams, then the
// GV streams. The three arrays must already be allocated.
StreamModel* StreamOf(ModelSet* ms, int i) {
  if (i == 0) return ms->pDuration;
  if (i < v::kTreeStreams) return &ms->pParameter[i - 1];
  return &ms->pGv[i - v::kTreeStreams];
}

// With a path, any old handle is closed and replaced. Without one, a handle already stored is used
// and rewound, and the call fails if there is none.
int OpenVoiceFile(const char* path, FILE** fp, Reader& r) {
  if (path) {
    if (*fp) fclose(*fp);
    *fp = kq::userfile::OpenReadStream(path);
  }
  return *fp && r.Open(*fp);
}

// Stops at the first error and leaves whatever was built so far; MODEL_Load then undoes it through
// MODEL_Unload.
int LoadAll(ModelSet* ms, ModelFiles* mf) {
  Reader dt, qs, am;
  if (!OpenVoiceFile(mf->pszDtPath, &mf->fpDt, dt)) return MODEL_ERR_OPEN_DT;
  if (!OpenVoiceFile(mf->pszQsPath, &mf->fpQs, qs)) return MODEL_ERR_OPEN_QS;
  if (!OpenVoiceFile(mf->pszAmPath, &mf->fpAm, am)) return MODEL_ERR_OPEN_AM;
  if (mf->pszCfgPath) {
    if (mf->fpCfg) fclose(mf->fpCfg);
    mf->fpCfg = kq::userfile::OpenReadStream(mf->pszCfgPath);  // optional
  }
  // Zeroed memory lets FreeStream run on streams that were never reached when a load stops early.
  ms->pDuration = static_cast<StreamModel*>(calloc(1, sizeof(StreamModel)));
  ms->pParameter = static_cast<StreamModel*>(calloc(3, sizeof(StreamModel)));
  ms->pGv = static_cast<StreamModel*>(calloc(3, sizeof(StreamModel)));
  if (!ms->pDuration || !ms->pParameter || !ms->pGv) return MODEL_ERR_STREAM_MEMORY;
  // Must precede the trees, whose question blocks point into this text and are checked against its
  // name count.
  int err = LoadQuestionText(ms, qs);
  if (err) return err;
  // Cleared once per load, because ReadSectionHeader only raises flags and those of an earlier
  // voice would otherwise remain.
  mf->bHalfFloatPdfs = mf->bCodebookPdfs = mf->bReservedFlag = 0;
  mf->bVoicedPhones = mf->bSentenceTypeField = mf->bTypeSuffixField = 0;
  mf->bNoLengthMark = mf->bMergeYeVowel = 0;
  for (int i = 0; i < v::kStreams; ++i) {
    StreamModel* sm = StreamOf(ms, i);
    sm->eForm = i;
    // Streams with trees start at 0 and are counted up while parsing. GV streams have no tree
    // section and use a fixed 1, so ReadCounts reads a single count for them.
    sm->nTrees = i < v::kTreeStreams ? 0 : 1;
    // Trees go first within each stream, as the number of trees tells how many pdf counts the pdf
    // section holds.
    if (i < v::kTreeStreams && (err = LoadTrees(ms, sm, i, dt, mf)) != 0) return err;
    if ((err = LoadPdfs(sm, i, am, mf)) != 0) return err;
    if (i >= 1 && i < v::kTreeStreams) sm->pWindows = &m_aWindows[i - 1].set;
  }
  return CheckSpectrumMeans(&ms->pParameter[0]);
}

}  // namespace

extern "C" {

ModelSet* ARBITER_GetModelSet(void) { return &m_tModelSet; }

int MODEL_Load(void) {
  ModelSet* ms = &m_tModelSet;
  // A second load is refused without touching the current voice; the caller must unload first.
  if (ms->bLoaded) return MODEL_ERR_LOADED;
  ARBITER_CheckCtrlParamRange();
  ModelFiles* mf = ARBITER_GetModelFiles();
  int err = LoadAll(ms, mf);
  if (err) {
    MODEL_LOGE("voice: load failed (%d)", err);
    // MODEL_Unload closes the files only in disk mode, so the explicit close after it covers a
    // failed load to memory.
    MODEL_Unload();
    CloseVoiceFiles(mf);
    return err;
  }
  // A control file that is there but refused refuses the voice: it would run under the
  // previous voice's language and parameters.
  err = ARBITER_LoadCtrlParam();
  // The voice data is complete at this point, so a refusal has to undo all of it in the same way
  // as a failed LoadAll.
  if (err) {
    MODEL_LOGE("voice: load failed (%d): control file refused", err);
    MODEL_Unload();
    CloseVoiceFiles(mf);
    return err;
  }
  // Set last, so MODEL_bLoaded does not report a voice whose pdfs or control parameters were
  // refused.
  ms->bLoaded = 1;
  // In disk mode the files stay open, because the streams fetch their pdfs through fpPdf until
  // MODEL_Unload.
  if (mf->bLoadToMemory) CloseVoiceFiles(mf);
  return 0;
}

// Also cleans up after a partial load: null arrays are skipped and zeroed streams free nothing.
void MODEL_Unload(void) {
  ModelSet* ms = &m_tModelSet;
  FreeStream(ms->pDuration);
  for (int i = 0; i < 3; ++i) {
    if (ms->pParameter) FreeStream(&ms->pParameter[i]);
    if (ms->pGv) FreeStream(&ms->pGv[i]);
  }
  free(ms->pDuration);
  free(ms->pParameter);
  free(ms->pGv);
  free(ms->pQuestionText);
  // Clears bLoaded as well, which allows the next MODEL_Load.
  memset(ms, 0, sizeof *ms);
  ModelFiles* mf = ARBITER_GetModelFiles();
  if (!mf->bLoadToMemory) CloseVoiceFiles(mf);
}

int MODEL_bLoaded(void) { return m_tModelSet.bLoaded; }

// The duration vector has one element per state, so its length is the state count. Without a
// loaded duration stream the fixed format length is returned.
int MODEL_nStates(void) {
  return m_tModelSet.pDuration && m_tModelSet.pDuration->nVectorLength
             ? m_tModelSet.pDuration->nVectorLength
             : v::kVectorLength[0];
}

// Callers number the parameter streams from 0, while the table begins with duration, hence the +
// 1. Any other stream number gives 0.
int MODEL_VectorLength(int stream) {
  return stream >= 0 && stream < 3 ? v::kVectorLength[stream + 1] : 0;
}

int MODEL_bMsd(int stream) {
  if (stream < 0 || stream >= 3 || !m_tModelSet.pParameter) return 0;
  // The stream kind is read from the storage form, so each of the four MSD forms, half float or
  // codebook, in memory or on disk, has to be listed.
  int form = m_tModelSet.pParameter[stream].eForm;
  return form == MODEL_FORM_MSD_HALF || form == MODEL_FORM_CODEBOOK_FIRST + v::kMsdStream ||
         form == MODEL_FORM_DISK_MSD_HALF || form == MODEL_FORM_DISK_CODEBOOK_FIRST + v::kMsdStream;
}

WindowSet* MODEL_Window(int stream) {
  return stream >= 0 && stream < 3 ? &m_aWindows[stream].set : nullptr;
}
int MODEL_WindowSize(int stream) {
  return stream >= 0 && stream < 3 ? m_aWindows[stream].set.nWindows : 0;
}
int MODEL_WindowMaxWidth(int stream) {
  return stream >= 0 && stream < 3 ? m_aWindows[stream].set.nMaxWidth : 0;
}

void MODEL_GetStaticWindows(WindowSet** spectrum, WindowSet** logF0, WindowSet** aperiodicity) {
  // Each output is optional; a null argument is simply passed over.
  if (spectrum) *spectrum = &m_aWindows[0].set;
  if (logF0) *logF0 = &m_aWindows[1].set;
  if (aperiodicity) *aperiodicity = &m_aWindows[2].set;
}

StreamModel* MODEL_GetpDurationModel(void) { return m_tModelSet.pDuration; }

// Null before a load, after an unload and for stream numbers outside 0..2.
StreamModel* MODEL_GetpParameterModel(int stream) {
  return stream >= 0 && stream < 3 && m_tModelSet.pParameter ? &m_tModelSet.pParameter[stream]
                                                             : nullptr;
}

// Block: int32 max width, 3 int32 left bounds, 3 int32 right bounds, then the five coefficients
// (offsets -2..2) of window 2, window 1 and window 0.
void MODEL_SaveStaticWindow(FILE* fp, int stream) {
  // Streams count from 1 here and in MODEL_LoadStaticWindow, unlike the getters above, which count
  // from 0.
  if (!fp || stream < 1 || stream > 3) return;
  const WindowStorage& w = m_aWindows[stream - 1];
  unsigned char b[v::kWindowBlockBytes];
  // Writes little-endian whatever the host, matching GetU32 on the reading side.
  auto put = [&b](int at, uint32_t x) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(x >> (8 * i));
  };
  put(0, static_cast<uint32_t>(w.set.nMaxWidth));
  for (int i = 0; i < 3; ++i) {
    put(4 + 4 * i, static_cast<uint32_t>(w.left[i]));
    put(16 + 4 * i, static_cast<uint32_t>(w.right[i]));
  }
  // Windows are stored last to first: window 2 at byte 28, window 1 at 48, window 0 at 68, ending
  // at byte 88.
  for (int win = 2, at = 28; win >= 0; --win) {
    for (int j = 0; j < 5; ++j, at += 4) {
      uint32_t bits;
      // Copies the bit pattern of the float, so a saved coefficient comes back exactly.
      memcpy(&bits, &w.coef[win][j], 4);
      put(at, bits);
    }
  }
  fwrite(b, 1, sizeof b, fp);
}

int MODEL_CheckStaticWindow(const unsigned char* b) {
  if (!b) return 0;
  const int32_t width = static_cast<int32_t>(GetU32(b));
  // Two is the widest reach that the five coefficients at offsets -2..2 can serve.
  if (width < 0 || width > 2) return 0;
  for (int i = 0; i < 3; ++i) {
    const int32_t left = static_cast<int32_t>(GetU32(b + 4 + 4 * i));
    const int32_t right = static_cast<int32_t>(GetU32(b + 16 + 4 * i));
    // Bounds index the five stored coefficients and the generation band of 2 x width + 1.
    if (left < -width || left > right || right > width) return 0;
  }
  return 1;
}

// Reads one block from the current file position. All checks work on local copies, so a short or
// refused block leaves the stream's present windows as they were.
void MODEL_LoadStaticWindow(FILE* fp, int stream) {
  if (!fp || stream < 1 || stream > 3) return;
  unsigned char b[v::kWindowBlockBytes];
  if (fread(b, 1, sizeof b, fp) != sizeof b) {
    MODEL_LOGE("voice: window block of stream %d is short", stream);
    return;
  }
  // The control-file loader refuses such a voice before it gets here.
  if (!MODEL_CheckStaticWindow(b)) return;
  const int32_t width = static_cast<int32_t>(GetU32(b));
  int32_t left[3], right[3];
  for (int i = 0; i < 3; ++i) {
    left[i] = static_cast<int32_t>(GetU32(b + 4 + 4 * i));
    right[i] = static_cast<int32_t>(GetU32(b + 16 + 4 * i));
  }
  WindowStorage& w = m_aWindows[stream - 1];
  w.set.nWindows = 3;
  w.set.nMaxWidth = width;
  // Values are copied into the existing arrays, so the pointers in w.set, and any WindowSet
  // already handed out, now see the new windows.
  memcpy(w.left, left, sizeof left);
  memcpy(w.right, right, sizeof right);
  // Must mirror the order used by MODEL_SaveStaticWindow, window 2 first; otherwise the static and
  // second-difference windows would change places.
  for (int win = 2, at = 28; win >= 0; --win) {
    for (int j = 0; j < 5; ++j, at += 4) {
      uint32_t bits = GetU32(b + at);
      memcpy(&w.coef[win][j], &bits, 4);
    }
  }
}

}  // extern "C"
