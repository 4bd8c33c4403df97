// Letter-to-sound trees: loading a ".cart" model and converting words with it.
#include "cart_model.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "kq/user_file.h"

namespace {

// Loads a letter-to-sound model into one owned block and converts words by walking a decision tree
// for each letter. CART_Load reads the tables, lets CheckContent test the indexes, and sets
// nBoundaryLetter last; CART_Process writes nothing while that field is 255. CART_Process first
// turns characters into letter codes, then Walk picks phones from left to right, since some
// questions look at phones already chosen. CART_Initialize has to run before the first CART_Load,
// which frees whatever pData holds.
int32_t ReadI32(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                 uint32_t(p[3]) << 24);
}
uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

const char* Key(const CartModel* m, int i) {
  return reinterpret_cast<const char*>(m->pLetters + i * CART_KEY_SIZE);
}
const char* PhoneName(const CartModel* m, int i) {
  return reinterpret_cast<const char*>(m->pPhones + i * CART_PHONE_SIZE);
}

// Position of `s` in a sorted table of `count` zero-terminated entries of `width` bytes; -1.
int Find(const uint8_t* table, int count, int width, const char* s) {
  int lo = 0, hi = count - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = strcmp(reinterpret_cast<const char*>(table + mid * width), s);
    if (c == 0) return mid;
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return -1;
}

int PhoneCode(const CartModel* m, const char* name) {
  const int q = Find(m->pPhones, m->nPhones + 1, CART_PHONE_SIZE, name);
  return q < 0 ? 0 : q + 1;
}

// Letter code of one character (1 or 2 bytes, zero-terminated): 1..L, L + 1 for "~", 0 unknown.
int LetterCode(const CartModel* m, const char* ch) {
  int q = Find(m->pLetters, m->nLetters + 1, CART_KEY_SIZE, ch);
  if (q < 0) {
    char lower[3] = {};
    for (int i = 0; i < 2 && ch[i] != '\0'; ++i) {
      const char c = ch[i];
      lower[i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }
    q = Find(m->pLetters, m->nLetters + 1, CART_KEY_SIZE, lower);
    if (q < 0) return 0;
  }
  // Letter codes close the gap that "~" leaves in the sorted table. With keys a, b, ~, é both L
  // and nBoundaryKeyPos are 3: a and b get 1 and 2, é gets 3, and "~" gets 4.
  if (q + 1 == m->nBoundaryKeyPos) return m->nLetters + 1;
  return q + 1 > m->nBoundaryKeyPos ? q : q + 1;
}

// Width of the character starting at word[i]: a byte of 0x80 or above pairs with a following
// byte of 0x80 or above.
int CharWidth(const unsigned char* word, int i) {
  return word[i] >= 0x80 && word[i + 1] >= 0x80 ? 2 : 1;
}

int CheckContent(const CartModel* m) {
  for (int i = 0; i <= m->nLetters; ++i) {
    const char* k = Key(m, i);
    // With a zero in the last byte, strcmp in Find stops inside the entry.
    if (k[0] == '\0' || k[CART_KEY_SIZE - 1] != '\0') return CART_ERR_CONTENT;
  }
  for (int i = 0; i <= m->nPhones; ++i) {
    const char* p = PhoneName(m, i);
    if (p[0] == '\0' || p[CART_PHONE_SIZE - 1] != '\0') return CART_ERR_CONTENT;
  }
  if (Find(m->pLetters, m->nLetters + 1, CART_KEY_SIZE, CART_BOUNDARY_KEY) < 0 ||
      PhoneCode(m, CART_BOUNDARY_KEY) == 0 || PhoneCode(m, CART_SILENT_PHONE) == 0)
    return CART_ERR_CONTENT;
  for (int r = 0; r < m->nRecords; ++r) {
    switch (m->pRecords[r * CART_RECORD_SIZE]) {
      case CART_Q_END:
      case CART_Q_OFFSET_LETTER:
      case CART_Q_LETTER_PHONE:
      case CART_Q_SEQUENCE:
      case CART_Q_PHONE:
      case CART_Q_START:
        break;
      default:
        return CART_ERR_CONTENT;
    }
  }
  for (int c = 0; c < m->nLetters; ++c) {
    const int32_t root = ReadI32(m->pRoots + c * CART_ROOT_SIZE);
    if (root < 0 || root >= m->nNodes) return CART_ERR_CONTENT;
  }
  for (int i = 0; i < m->nNodes; ++i) {
    const uint8_t* node = m->pNodes + i * CART_NODE_SIZE;
    // A record index below R makes the node a question, whose two children must exist. Otherwise
    // it is a leaf, and its phone code must be 1..P + 1 because CART_Process subtracts 1 to find
    // the name.
    if (ReadU16(node) < m->nRecords) {
      if (ReadU16(node + 2) >= m->nNodes || ReadU16(node + 4) >= m->nNodes) return CART_ERR_CONTENT;
    } else if (node[6] == 0 || node[6] > m->nPhones + 1) {
      return CART_ERR_CONTENT;
    }
  }
  return 0;
}

// The word being converted: its letter codes and the phones chosen so far.
struct Walk {
  const CartModel* m;
  int n;
  uint8_t codes[CART_MAX_WORD];
  uint8_t phones[CART_MAX_WORD];
  int silent;

  int CodeAt(int i) const { return i >= 0 && i < n ? codes[i] : m->nBoundaryLetter; }
  static bool InSet(const uint8_t* rec, int code) {
    return (rec[CART_SET_OFFSET + code / 8] >> (code % 8) & 1) != 0;
  }
  // Phone `k` non-silent results back from position p; the boundary phone when there is none.
  int PhoneAt(int p, int k) const {
    // Position p and those after it have no phone yet, so k >= 0 can give only the boundary. With
    // T, -, S chosen before p = 3, k = -1 gives S, and k = -2 skips the silent one and gives T.
    if (k >= 0) return m->nBoundaryPhone;
    int seen = 0;
    for (int i = p - 1; i >= 0; --i) {
      if (phones[i] != silent && ++seen == -k) return phones[i];
    }
    return m->nBoundaryPhone;
  }
  bool Answer(const uint8_t* rec, int p) const {
    const int k = int8_t(rec[1]);
    const uint8_t* set = rec + CART_SET_OFFSET;
    switch (rec[0]) {
      case CART_Q_END:
        // Tests the last k letters: n = 5 and k = 2 check positions 3 and 4. If k exceeds n,
        // positions below 0 read as the boundary; k <= 0 answers yes.
        for (int i = n - k; k > 0 && i < n; ++i)
          if (!InSet(rec, CodeAt(i))) return false;
        return true;
      case CART_Q_START:
        for (int i = 0; i < k; ++i)
          if (!InSet(rec, CodeAt(i))) return false;
        return true;
      case CART_Q_OFFSET_LETTER:
        return InSet(rec, CodeAt(p + k));
      case CART_Q_SEQUENCE: {
        // Positive k looks back here, unlike the letter offset above. At p = 3, k = 2 covers
        // positions 1 and 2, k = -2 covers 4 and 5, and k = 0 covers 3 itself.
        const int first = k > 0 ? p - k : k == 0 ? p : p + 1;
        const int last = k > 0 ? p - 1 : k == 0 ? p : p - k;
        for (int i = first, j = 0; i <= last && j < CART_SET_BYTES; ++i, ++j) {
          // Zero is no letter code, so it ends a sequence that is shorter than the range.
          if (set[j] == 0) return true;
          if (set[j] != CodeAt(i)) return false;
        }
        return true;
      }
      case CART_Q_PHONE:
        return InSet(rec, PhoneAt(p, k));
      case CART_Q_LETTER_PHONE:
        return CodeAt(p + k) == set[0] && PhoneAt(p, k) == set[1];
    }
    return false;
  }
  // Phone code of position p: the leaf of its letter's tree. A walk longer than the node count
  // (a cycle) gives the silent phone.
  int Classify(int p) const {
    // codes[p] must be 1..L, which CART_Process ensures by dropping other codes.
    int node = ReadI32(m->pRoots + (codes[p] - 1) * CART_ROOT_SIZE);
    // A path without a repeated node visits at most N nodes, so N + 1 rounds are enough to reach
    // its leaf.
    for (int steps = 0; steps <= m->nNodes; ++steps) {
      const uint8_t* nd = m->pNodes + node * CART_NODE_SIZE;
      const int rec = ReadU16(nd);
      if (rec >= m->nRecords) return nd[6];
      node = Answer(m->pRecords + rec * CART_RECORD_SIZE, p) ? ReadU16(nd + 2) : ReadU16(nd + 4);
    }
    return silent;
  }
};

}  // namespace

int CART_Initialize(CartModel* model) {
  // Nothing is freed here: on a loaded record, the block in pData would be lost.
  memset(model, 0, sizeof(*model));
  model->nBoundaryPhone = 255;
  model->nBoundaryKeyPos = 255;
  model->nBoundaryLetter = 255;
  return 0;
}

int CART_Load(CartModel* model, const char* path) {
  // A null path leaves a loaded model usable; a later failure leaves nBoundaryLetter at 255, so
  // CART_Process gives nothing until a load succeeds.
  if (path == nullptr) return CART_ERR_NO_PATH;
  model->nBoundaryLetter = 255;  // nothing converts until the model is whole
  FILE* f = kq::userfile::OpenReadStream(path);
  if (f == nullptr) return CART_ERR_OPEN;
  struct stat st;
  uint8_t header[CART_HEADER_SIZE];
  if (fstat(fileno(f), &st) != 0 || fread(header, 1, sizeof header, f) != sizeof header) {
    fclose(f);
    return CART_ERR_HEADER;
  }
  const int32_t L = ReadI32(header), P = ReadI32(header + 4), R = ReadI32(header + 8),
                N = ReadI32(header + 12);
  // Record and node indexes are 16-bit; the file size bounds the tables.
  if (L < 0 || L > CART_MAX_CODES || P < 0 || P > CART_MAX_CODES || R < 0 || R > 0xFFFF || N < 0 ||
      N > 0xFFFF) {
    fclose(f);
    return CART_ERR_HEADER;
  }
  const int64_t sizes[5] = {int64_t(L + 1) * CART_KEY_SIZE, int64_t(P + 1) * CART_PHONE_SIZE,
                            int64_t(R) * CART_RECORD_SIZE, int64_t(L) * CART_ROOT_SIZE,
                            int64_t(N) * CART_NODE_SIZE};
  const int shortCodes[5] = {CART_ERR_LETTERS, CART_ERR_PHONES, CART_ERR_RECORDS, CART_ERR_ROOTS,
                             CART_ERR_NODES};
  const int64_t available = int64_t(st.st_size) - CART_HEADER_SIZE;
  int64_t total = 0;
  // The running total finds the first table that does not fit. With L = 2, P = 3, R = 1 the first
  // three take 9, 40 and 34 bytes; 60 available bytes hold 49 but not 83, giving CART_ERR_RECORDS.
  for (int t = 0; t < 5; ++t) {
    total += sizes[t];
    if (total > available) {
      fclose(f);
      return shortCodes[t];
    }
  }
  free(model->pData);
  model->pData = static_cast<uint8_t*>(calloc(size_t(total) + 1, 1));
  model->nDataSize = 0;
  if (model->pData == nullptr) {
    fclose(f);
    return CART_ERR_MEMORY;
  }
  model->nDataSize = int32_t(total);
  model->nLetters = L;
  model->nPhones = P;
  model->nRecords = R;
  model->nNodes = N;
  const uint8_t** tables[5] = {&model->pLetters, &model->pPhones, &model->pRecords, &model->pRoots,
                               &model->pNodes};
  uint8_t* at = model->pData;
  for (int t = 0; t < 5; ++t) {
    *tables[t] = at;
    if (fread(at, 1, size_t(sizes[t]), f) != size_t(sizes[t])) {
      fclose(f);
      return shortCodes[t];
    }
    at += sizes[t];
  }
  fclose(f);
  const int keyPos = Find(model->pLetters, L + 1, CART_KEY_SIZE, CART_BOUNDARY_KEY);
  model->nBoundaryKeyPos = uint8_t(keyPos + 1);
  const int content = CheckContent(model);
  if (content != 0) {
    model->nBoundaryKeyPos = 255;
    return content;
  }
  model->nBoundaryPhone = uint8_t(PhoneCode(model, CART_BOUNDARY_KEY));
  model->nBoundaryLetter = uint8_t(L + 1);
  return 0;
}

int CART_Process(const CartModel* model, const char* word, char* out) {
  if (model->pData == nullptr || model->nBoundaryLetter == 255 || word == nullptr || out == nullptr)
    return 0;
  // The spare zero bytes let CharWidth look one past the last byte, where a lone high byte gets
  // width 1.
  unsigned char work[CART_MAX_WORD + 2] = {};
  const size_t len = strnlen(word, CART_MAX_WORD);
  memcpy(work, word, len);
  if (len == 0) return 0;

  Walk w;
  w.m = model;
  w.n = 0;
  w.silent = PhoneCode(model, CART_SILENT_PHONE);
  // Characters the model has no tree for (unknown ones, and "~" itself) are dropped.
  for (size_t i = 0; i < len;) {
    const int width = CharWidth(work, int(i));
    char ch[3] = {char(work[i]), width == 2 ? char(work[i + 1]) : '\0', '\0'};
    const int code = LetterCode(model, ch);
    if (code >= 1 && code <= model->nLetters) w.codes[w.n++] = uint8_t(code);
    i += size_t(width);
  }
  // The order matters: PhoneAt reads phones[0..p - 1], which are unset until the earlier positions
  // are classified.
  for (int p = 0; p < w.n; ++p) w.phones[p] = uint8_t(w.Classify(p));

  // Each phone is followed by a blank, and the last blank becomes the terminator. If no phone is
  // written, the terminator replaces the tab and out is an empty string.
  char* o = out;
  *o++ = '\t';
  for (int p = 0; p < w.n; ++p) {
    const char* name = PhoneName(model, w.phones[p] - 1);
    if (strcmp(name, CART_SILENT_PHONE) == 0) continue;
    const size_t nl = strnlen(name, CART_PHONE_SIZE - 1);
    memcpy(o, name, nl);
    o += nl;
    *o++ = ' ';
  }
  *--o = '\0';
  // A "+" inside a phone name becomes a blank, so one letter can give several phones: K+S comes
  // out as K S.
  for (char* c = out; *c != '\0'; ++c)
    if (*c == '+') *c = ' ';
  return 0;
}

int CART_Finalize(CartModel* model) {
  free(model->pData);
  // The null pointer makes CART_Process return early and lets CART_Finalize run twice.
  model->pData = nullptr;
  model->nDataSize = 0;
  return 0;
}
