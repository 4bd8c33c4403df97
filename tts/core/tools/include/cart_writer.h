// Writer of ".cart" letter-to-sound models from a small description, and of corrupted copies
// for the loader's error paths. Used by tests, the Spanish data generator check and the voices.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace znt::cartwriter {

// A question record. `members` names letters ("~" is the boundary letter code L + 1) for "E",
// "S", "G" and "N" (in order for "N"), phones for "P"; for "J" a letter then a phone.
struct Question {
  char type;
  int k;
  std::vector<std::string> members;
};

// A node: `record` -1 is a leaf naming `phone`; otherwise yes / no are node indexes.
struct Node {
  int record;
  int yes;
  int no;
  std::string phone;
};

struct Model {
  std::vector<std::string> letters;  // without "~"; sorted by the writer
  std::vector<std::string> phones;   // without "-" and "~"; sorted by the writer
  std::vector<Question> questions;
  std::vector<Node> nodes;
  std::map<std::string, int> roots;  // letter -> root node (0 for a letter not listed)
};

// Codes as the loader numbers them.
int LetterCode(const Model& m, const std::string& letter);
int PhoneCode(const Model& m, const std::string& phone);

std::vector<uint8_t> Build(const Model& m);

// Offsets of the tables in a built file.
enum class Table { kLetters, kPhones, kRecords, kRoots, kNodes, kEnd };
size_t TableOffset(const std::vector<uint8_t>& file, Table t);

// A model with letters a, b, c, x (upper case absent) and phones AH, B, K, K+S, S: "a" is AH;
// "b" is silent after "a", else B; "c" is S when the last sounding phone is AH, else K; "x" is
// K+S. Questions of every type are on the paths of "c" and "b".
Model SampleModel();

}  // namespace znt::cartwriter
