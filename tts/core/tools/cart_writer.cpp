// ".cart" writer: tables sorted as the loader's binary searches need them.
#include "cart_writer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "cart_format.h"

namespace znt::cartwriter {

namespace {

// Going through uint32_t keeps the shift well defined for negative numbers; -1 becomes four 0xFF
// bytes.
void PutI32(std::vector<uint8_t>& b, int32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}
void PutU16(std::vector<uint8_t>& b, int v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void PutFixed(std::vector<uint8_t>& b, const std::string& s, size_t width) {
  // A name as long as the field is refused too, as at least one zero byte must end it.
  if (s.size() >= width) throw std::invalid_argument("name too long: " + s);
  for (size_t i = 0; i < width; ++i) b.push_back(i < s.size() ? uint8_t(s[i]) : 0);
}

std::vector<std::string> LetterTable(const Model& m) {
  std::vector<std::string> t = m.letters;
  // Added before the sort, so the boundary key lands at its sorted place among the letters.
  t.push_back(CART_BOUNDARY_KEY);
  std::sort(t.begin(), t.end(), [](const std::string& a, const std::string& b) {
    return strcmp(a.c_str(), b.c_str()) < 0;
  });
  return t;
}
std::vector<std::string> PhoneTable(const Model& m) {
  std::vector<std::string> t = m.phones;
  t.push_back(CART_SILENT_PHONE);
  t.push_back(CART_BOUNDARY_KEY);
  std::sort(t.begin(), t.end(), [](const std::string& a, const std::string& b) {
    return strcmp(a.c_str(), b.c_str()) < 0;
  });
  return t;
}

}  // namespace

// Codes of real letters run from 1 without a gap, and the boundary key takes the number after
// them, wherever it sorts. If it sorts first, "a" stands at q = 1 with b = 1; q + 1 > b holds and
// the code is 1.
int LetterCode(const Model& m, const std::string& letter) {
  if (letter == CART_BOUNDARY_KEY) return int(m.letters.size()) + 1;
  const std::vector<std::string> t = LetterTable(m);
  const int b = int(std::find(t.begin(), t.end(), CART_BOUNDARY_KEY) - t.begin()) + 1;
  const auto it = std::find(t.begin(), t.end(), letter);
  if (it == t.end()) throw std::invalid_argument("no letter " + letter);
  const int q = int(it - t.begin());
  return q + 1 > b ? q : q + 1;
}

// Unlike letters, phones are numbered by their plain place in the sorted table, counted from 1,
// with the silent phone and the boundary key included.
int PhoneCode(const Model& m, const std::string& phone) {
  const std::vector<std::string> t = PhoneTable(m);
  const auto it = std::find(t.begin(), t.end(), phone);
  if (it == t.end()) throw std::invalid_argument("no phone " + phone);
  return int(it - t.begin()) + 1;
}

std::vector<uint8_t> Build(const Model& m) {
  std::vector<uint8_t> b;
  PutI32(b, int32_t(m.letters.size()));
  PutI32(b, int32_t(m.phones.size()) + 1);  // "-" is a phone; "~" is the extra name
  PutI32(b, int32_t(m.questions.size()));
  PutI32(b, int32_t(m.nodes.size()));
  // Both name tables hold one entry more than their header count says; TableOffset allows for it
  // with L + 1 and P + 1.
  for (const std::string& l : LetterTable(m)) PutFixed(b, l, CART_KEY_SIZE);
  for (const std::string& p : PhoneTable(m)) PutFixed(b, p, CART_PHONE_SIZE);
  for (const Question& q : m.questions) {
    uint8_t rec[CART_RECORD_SIZE] = {};
    rec[0] = uint8_t(q.type);
    rec[1] = uint8_t(int8_t(q.k));
    uint8_t* set = rec + CART_SET_OFFSET;
    if (q.type == CART_Q_SEQUENCE) {
      // Order matters in a sequence, so codes are stored one by one. Unused places stay 0, which
      // is no letter's code.
      for (size_t i = 0; i < q.members.size() && i < CART_SET_BYTES; ++i)
        set[i] = uint8_t(LetterCode(m, q.members[i]));
    } else if (q.type == CART_Q_LETTER_PHONE) {
      // at() throws if the question has fewer than two members.
      set[0] = uint8_t(LetterCode(m, q.members.at(0)));
      set[1] = uint8_t(PhoneCode(m, q.members.at(1)));
    } else {
      for (const std::string& s : q.members) {
        const int code = q.type == CART_Q_PHONE ? PhoneCode(m, s) : LetterCode(m, s);
        // The other types store a set with one bit per code: code 10 sets bit 2 of byte 1.
        set[code / 8] |= uint8_t(1u << (code % 8));
      }
    }
    b.insert(b.end(), rec, rec + CART_RECORD_SIZE);
  }
  std::vector<int32_t> roots(m.letters.size(), 0);
  // Roots are placed by letter code, not in the order of m.letters. A letter without a root keeps
  // 0, which is also the index of the first node, and the boundary key makes at() throw.
  for (const auto& [letter, node] : m.roots) roots.at(size_t(LetterCode(m, letter) - 1)) = node;
  for (int32_t r : roots) PutI32(b, r);
  for (const Node& n : m.nodes) {
    if (n.record < 0) {
      // A leaf is marked by a record number one past the last question, 3 in the sample model,
      // because the unsigned field cannot hold -1.
      PutU16(b, int(m.questions.size()));
      PutU16(b, 0);
      PutU16(b, 0);
      b.push_back(uint8_t(PhoneCode(m, n.phone)));
    } else {
      PutU16(b, n.record);
      PutU16(b, n.yes);
      PutU16(b, n.no);
      b.push_back(0);
    }
    // Fills the node up to 8 bytes: three 16-bit fields, the phone code and this byte.
    b.push_back(0);
  }
  return b;
}

size_t TableOffset(const std::vector<uint8_t>& file, Table t) {
  auto i32 = [&](size_t at) {
    return size_t(uint32_t(file[at]) | uint32_t(file[at + 1]) << 8 | uint32_t(file[at + 2]) << 16 |
                  uint32_t(file[at + 3]) << 24);
  };
  const size_t L = i32(0), P = i32(4), R = i32(8), N = i32(12);
  const size_t sizes[] = {(L + 1) * CART_KEY_SIZE, (P + 1) * CART_PHONE_SIZE, R * CART_RECORD_SIZE,
                          L * CART_ROOT_SIZE, N * CART_NODE_SIZE};
  // Adds up the tables ahead of t, so the values of Table must follow the order in which Build
  // writes, and the sizes must change together with it.
  size_t at = CART_HEADER_SIZE;
  for (int i = 0; i < int(t); ++i) at += sizes[i];
  return at;
}

Model SampleModel() {
  Model m;
  m.letters = {"a", "b", "c", "x"};
  m.phones = {"AH", "B", "K", "K+S", "S"};
  m.questions = {
      {'G', -1, {"a"}},   // 0: previous letter is "a"
      {'P', -1, {"AH"}},  // 1: last sounding phone is AH
      {'E', 1, {"c"}},    // 2: word ends in "c"
  };
  // yes and no are indices into this list. For "b" after "a", node 1 asks question 0, gets yes and
  // ends at node 2, the silent phone; after another letter it ends at node 3 with B.
  m.nodes = {
      {-1, 0, 0, "AH"},   // 0: a
      {0, 2, 3, ""},      // 1: b: after "a"?
      {-1, 0, 0, "-"},    // 2
      {-1, 0, 0, "B"},    // 3
      {1, 5, 6, ""},      // 4: c: after AH?
      {-1, 0, 0, "S"},    // 5
      {-1, 0, 0, "K"},    // 6
      {-1, 0, 0, "K+S"},  // 7: x
  };
  m.roots = {{"a", 0}, {"b", 1}, {"c", 4}, {"x", 7}};
  return m;
}

}  // namespace znt::cartwriter
