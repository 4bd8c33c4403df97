// Reads the labels a module queued, then empties the queue.
#pragma once

#include <string>
#include <vector>

#include "label_queue.h"

namespace znt::testing {

inline std::vector<std::string> TakeLabels() {
  std::vector<std::string> out;
  for (const LabelNode* n = ARBITER_GetLabel()->pHead; n != nullptr; n = n->pNext)
    out.emplace_back(n->pszLabel);
  LABEL_Finalize();
  return out;
}

// Field of a label between `from` and the next `to` ("" when absent).
inline std::string Field(const std::string& label, const std::string& from, const std::string& to) {
  const size_t a = label.find(from);
  if (a == std::string::npos) return "";
  const size_t b = label.find(to, a + from.size());
  return label.substr(a + from.size(),
                      b == std::string::npos ? std::string::npos : b - a - from.size());
}

}  // namespace znt::testing
