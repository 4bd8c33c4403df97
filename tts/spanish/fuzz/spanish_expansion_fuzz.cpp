// Arbitrary bytes through the Spanish token expansion's exported functions, the words they give
// taken and freed. The input is [function, 1 byte][flags, 1 byte][fields separated by zero bytes]:
// the function byte picks (modulo 7) the number (with the flags), digit, real-number, money
// (amount, currency code), date (day, month, year), letter and lower-casing expansions; missing
// fields are empty. The words of an expansion are bounded by its text's length.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "spanish.h"

namespace {

// Words an expansion may give: a digit or a letter reads a few words, a scale word several.
constexpr size_t kWordsPerByte = 16;

void Take(cst_val* words, size_t bytes) {
  size_t n = 0;
  for (const cst_val* w = words; w != nullptr; w = val_cdr(w)) {
    if (!cst_val_consp(w) || val_stringp(val_car(w)) == 0) abort();
    ++n;
  }
  delete_val(words);
  if (n > kWordsPerByte * (bytes + 1)) {
    fprintf(stderr, "%zu words for %zu bytes\n", n, bytes);
    abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int function = data[0] % 7, flags = data[1];
  std::vector<std::string> f(1);
  for (size_t i = 2; i < size; ++i) {
    if (data[i] == 0)
      f.emplace_back();
    else
      f.back() += char(data[i]);
  }
  f.resize(f.size() < 3 ? 3 : f.size());
  const size_t bytes = size - 2;
  switch (function) {
    case 0:
      Take(es_exp_number(f[0].c_str(), flags), bytes);
      break;
    case 1:
      Take(es_exp_digits(f[0].c_str()), bytes);
      break;
    case 2:
      Take(es_exp_real(f[0].c_str()), bytes);
      break;
    case 3:
      Take(es_exp_money(f[0].c_str(), f[1].c_str()), bytes);
      break;
    case 4:
      Take(es_exp_date(f[0].c_str(), f[1].c_str(), f[2].c_str()), bytes);
      break;
    case 5:
      Take(es_exp_letters(f[0].c_str()), bytes);
      break;
    default:
      cst_free(es_downcase(f[0].c_str()));
      break;
  }
  return 0;
}
