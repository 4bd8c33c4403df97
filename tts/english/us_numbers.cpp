#include "us_numbers.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

extern "C" {
cst_val* us_tokentowords(cst_item* token);
cst_val* en_exp_number(const char* digits);
cst_val* en_exp_digits(const char* digits);
cst_val* en_exp_ordinal(const char* digits);
cst_val* en_exp_id(const char* digits);
}

namespace {

// Longest digit string read as a cardinal: the library names groups up to the billions.
constexpr size_t kMaxCardinalDigits = 12;

struct Unit {
  const char* written;  // as written after a number, lower case
  const char* one;      // said after "one"
  const char* many;     // said after any other number
};

// Units written after numbers in abbreviation (speeds, distances, times, shares, weights).
const Unit kUnits[] = {
    {"m", "meter", "meters"},
    {"km", "kilometer", "kilometers"},
    {"cm", "centimeter", "centimeters"},
    {"mm", "millimeter", "millimeters"},
    {"mi", "mile", "miles"},
    {"ft", "foot", "feet"},
    {"yd", "yard", "yards"},
    {"yds", "yard", "yards"},
    {"mph", "mile per hour", "miles per hour"},
    {"kph", "kilometer per hour", "kilometers per hour"},
    {"kmh", "kilometer per hour", "kilometers per hour"},
    {"km/h", "kilometer per hour", "kilometers per hour"},
    {"m/s", "meter per second", "meters per second"},
    {"%", "percent", "percent"},
    {"h", "hour", "hours"},
    {"hr", "hour", "hours"},
    {"hrs", "hour", "hours"},
    {"min", "minute", "minutes"},
    {"mins", "minute", "minutes"},
    {"sec", "second", "seconds"},
    {"secs", "second", "seconds"},
    {"kg", "kilogram", "kilograms"},
};

// Words of measure and count that make the number before them a quantity.
const char* const kUnitWords[] = {
    "meter",      "meters",  "metre",   "metres",  "kilometer", "kilometers", "kilometre",
    "kilometres", "mile",    "miles",   "foot",    "feet",      "yard",       "yards",
    "inch",       "inches",  "percent", "per",     "hour",      "hours",      "minute",
    "minutes",    "second",  "seconds", "day",     "days",      "week",       "weeks",
    "month",      "months",  "year",    "years",   "degree",    "degrees",    "kilogram",
    "kilograms",  "gram",    "grams",   "pound",   "pounds",    "ton",        "tons",
    "tonne",      "tonnes",  "liter",   "liters",  "litre",     "litres",     "people",
    "person",     "persons", "times",   "dollars", "euros",     "cents",      "points",
    "steps",      "exits",   "lanes",   "cars",    "vehicles",  "stops",      "calories",
};

// Words after which a number is a quantity.
const char* const kQuantityWords[] = {
    "about", "around", "approximately", "approx",  "nearly",  "almost", "over",
    "under", "than",   "exactly",       "roughly", "another", "some",   "least",
    "minus", "plus",   "total",         "next",    "last",    "only",   "within",
};

const char* const kMonths[] = {"january",   "february", "march",    "april",
                               "may",       "june",     "july",     "august",
                               "september", "october",  "november", "december"};
const char* const kMonthShort[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                   "jul", "aug", "sep", "oct", "nov", "dec"};

std::string Lower(const char* s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return out;
}

bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

template <size_t N>
bool InList(const char* const (&list)[N], const std::string& word) {
  for (const char* w : list)
    if (word == w) return true;
  return false;
}

const Unit* FindUnit(const std::string& written) {
  for (const Unit& u : kUnits)
    if (written == u.written) return &u;
  return nullptr;
}

// 1 to 12 for a month's name or its short form ("sept" as well), else 0.
int MonthOf(const std::string& word) {
  for (int i = 0; i < 12; ++i)
    if (word == kMonths[i] || word == kMonthShort[i]) return i + 1;
  return word == "sept" ? 9 : 0;
}

const char* Name(const cst_item* token) {
  return token != nullptr ? item_feat_string(token, "name") : "";
}
bool HasPunctuation(const cst_item* token) {
  return token != nullptr && item_feat_string(token, "punc")[0] != '\0';
}

// ---- Word lists ---------------------------------------------------------------------------

cst_val* Append(cst_val* list, cst_val* more) {
  if (list == nullptr) return more;
  if (more == nullptr) return list;
  return val_append(list, more);
}

// The space-separated words of `text`.
cst_val* Words(const char* text) {
  cst_val* out = nullptr;
  std::string word;
  for (const char* p = text;; ++p) {
    if (*p == ' ' || *p == '\0') {
      if (!word.empty()) out = cons_val(string_val(word.c_str()), out);
      word.clear();
      if (*p == '\0') break;
    } else {
      word += *p;
    }
  }
  return val_reverse(out);
}

bool SameWords(const cst_val* a, const cst_val* b) {
  for (; a != nullptr && b != nullptr; a = val_cdr(a), b = val_cdr(b)) {
    const cst_val* x = val_car(a);
    const cst_val* y = val_car(b);
    if (cst_val_consp(x) || cst_val_consp(y) || strcmp(val_string(x), val_string(y)) != 0)
      return false;
  }
  return a == nullptr && b == nullptr;
}

// The cardinal of a digit string (leading zeros dropped; "0" for none left).
cst_val* Cardinal(const std::string& digits) {
  size_t at = 0;
  while (at + 1 < digits.size() && digits[at] == '0') ++at;
  const std::string d = digits.substr(at);
  if (d.size() > kMaxCardinalDigits) return en_exp_digits(d.c_str());
  return en_exp_number(d.c_str());
}

// ---- Numbers ------------------------------------------------------------------------------

// A number as written: an optional sign, digits with or without thousands separators, an
// optional decimal part.
struct Number {
  bool negative = false;
  bool separators = false;
  std::string whole;     // the digits before the decimal point, separators removed
  std::string fraction;  // the digits after it
};

bool ParseNumber(const std::string& s, Number* n) {
  size_t at = 0;
  *n = Number();
  if (at < s.size() && (s[at] == '-' || s[at] == '+')) {
    n->negative = s[at] == '-';
    ++at;
  }
  size_t group = 0;  // digits since the start or the last separator
  bool grouped = false;
  while (at < s.size() && (isdigit(static_cast<unsigned char>(s[at])) || s[at] == ',')) {
    if (s[at] == ',') {
      // A separator follows one to three digits (three after another separator) and is
      // followed by three.
      if (group == 0 || group > 3 || (grouped && group != 3)) return false;
      grouped = true;
      group = 0;
    } else {
      n->whole += s[at];
      ++group;
    }
    ++at;
  }
  if (n->whole.empty() || (grouped && group != 3)) return false;
  n->separators = grouped;
  if (at < s.size() && s[at] == '.') {
    ++at;
    while (at < s.size() && isdigit(static_cast<unsigned char>(s[at]))) n->fraction += s[at++];
    if (n->fraction.empty()) return false;
  }
  return at == s.size();
}

// Value of a short digit string.
int Value(const std::string& digits) { return atoi(digits.c_str()); }

double Magnitude(const Number& n) {
  return strtod((n.whole + "." + n.fraction + "0").c_str(), nullptr);
}

std::string DayDigits(int day) {
  char digits[4];
  snprintf(digits, sizeof digits, "%d", day);
  return digits;
}

bool IsOne(const Number& n) {
  return !n.whole.empty() && n.fraction.empty() &&
         n.whole.find_first_not_of('0') == n.whole.size() - 1 && n.whole.back() == '1';
}

// Whether the tokens around `token` make a number in it a quantity: a unit after it (nothing
// between them, no punctuation after the number) or a quantity word before it.
bool QuantityContext(const cst_item* token) {
  const cst_item* next = item_next(token);
  if (next != nullptr && !HasPunctuation(token)) {
    const std::string n = Lower(Name(next));
    if (FindUnit(n) != nullptr || InList(kUnitWords, n)) return true;
  }
  const cst_item* prev = item_prev(token);
  if (prev != nullptr && !HasPunctuation(prev)) {
    if (InList(kQuantityWords, Lower(Name(prev)))) return true;
  }
  return false;
}

// Whether a month's name stands right before or after `token`.
bool BesideMonth(const cst_item* token) {
  const cst_item* prev = item_prev(token);
  const cst_item* next = item_next(token);
  return (prev != nullptr && !HasPunctuation(prev) && MonthOf(Lower(Name(prev))) != 0) ||
         (next != nullptr && !HasPunctuation(token) && MonthOf(Lower(Name(next))) != 0);
}

// The words of a number; `quantity` when its context makes it one. Null when the library is to
// read it (a four-digit string outside a quantity: a year or an identifier).
cst_val* ReadNumber(const Number& n, bool quantity, const cst_item* token, cst_item* libraryToken) {
  cst_val* words = n.negative ? Words("minus") : nullptr;
  if (n.negative || !n.fraction.empty() || n.separators) quantity = true;
  const std::string& d = n.whole;
  cst_val* whole;
  if (quantity) {
    whole = Cardinal(d);
  } else if (d.size() > 1 && d[0] == '0') {
    whole = en_exp_digits(d.c_str());
  } else if (d.size() <= 2 && token != nullptr && BesideMonth(token) && Value(d) >= 1 &&
             Value(d) <= 31) {
    whole = en_exp_ordinal(d.c_str());
  } else if (d.size() <= 3) {
    whole = Cardinal(d);
  } else if (d.size() == 4) {
    if (libraryToken == nullptr) return Append(words, en_exp_id(d.c_str()));
    // The library tells years from other four-digit numbers; its digit-by-digit reading is
    // for codes, which keep a leading zero.
    cst_val* lib = us_tokentowords(libraryToken);
    cst_val* digits = en_exp_digits(d.c_str());
    if (SameWords(lib, digits)) {
      delete_val(lib);
      lib = en_exp_id(d.c_str());
    }
    delete_val(digits);
    whole = lib;
  } else {
    whole = en_exp_digits(d.c_str());
  }
  words = Append(words, whole);
  if (!n.fraction.empty()) {
    words = Append(words, Words("point"));
    words = Append(words, en_exp_digits(n.fraction.c_str()));
  }
  return words;
}

// ---- Written forms beside plain numbers ---------------------------------------------------

// "12/25/2026" and "2026-12-25": the month, the day as an ordinal, the year.
cst_val* ReadDate(const std::string& s) {
  const char sep = s.find('/') != std::string::npos ? '/' : '-';
  std::string part[3];
  int parts = 0;
  for (char ch : s) {
    if (ch == sep) {
      if (++parts == 3) return nullptr;
    } else if (isdigit(static_cast<unsigned char>(ch))) {
      part[parts] += ch;
    } else {
      return nullptr;
    }
  }
  if (parts != 2 || part[0].empty() || part[1].empty() || part[2].empty()) return nullptr;
  int month, day;
  const std::string* year;
  if (sep == '/' && part[0].size() <= 2 && part[1].size() <= 2 && part[2].size() == 4) {
    month = Value(part[0]);
    day = Value(part[1]);
    year = &part[2];
  } else if (sep == '-' && part[0].size() == 4 && part[1].size() == 2 && part[2].size() == 2) {
    year = &part[0];
    month = Value(part[1]);
    day = Value(part[2]);
  } else {
    return nullptr;
  }
  if (month < 1 || month > 12 || day < 1 || day > 31 || (*year)[0] == '0') return nullptr;
  cst_val* words = Words(kMonths[month - 1]);
  words = Append(words, en_exp_ordinal(DayDigits(day).c_str()));
  return Append(words, en_exp_id(year->c_str()));
}

// "10-20": two numbers joined by a hyphen, the first the smaller, read "ten to twenty". Outside a
// quantity only short numbers are taken: "555-1234" is a telephone number.
cst_val* ReadRange(const std::string& s, bool quantity) {
  const size_t dash = s.find('-', 1);
  if (dash == std::string::npos) return nullptr;
  Number a, b;
  if (!ParseNumber(s.substr(0, dash), &a) || !ParseNumber(s.substr(dash + 1), &b)) return nullptr;
  if (b.negative || a.whole.size() > kMaxCardinalDigits || b.whole.size() > kMaxCardinalDigits)
    return nullptr;
  if (!quantity && (a.whole.size() > 3 || b.whole.size() > 3 || a.whole[0] == '0' ||
                    b.whole[0] == '0' || !a.fraction.empty() || !b.fraction.empty()))
    return nullptr;
  if (!a.negative && Magnitude(a) >= Magnitude(b)) return nullptr;
  cst_val* words = ReadNumber(a, true, nullptr, nullptr);
  words = Append(words, Words("to"));
  return Append(words, ReadNumber(b, true, nullptr, nullptr));
}

// Groups of digits joined by hyphens that are no range, six digits or more in all (telephone
// numbers, "555-1234", "1-800-555-0199"), digit by digit in one breath. Shorter ones (scores)
// are the library's.
constexpr size_t kMinDigitGroupsDigits = 6;

cst_val* ReadDigitGroups(const std::string& s) {
  size_t digits = 0;
  for (char c : s) digits += isdigit(static_cast<unsigned char>(c)) ? 1 : 0;
  if (digits < kMinDigitGroupsDigits) return nullptr;
  cst_val* words = nullptr;
  size_t at = 0;
  while (at <= s.size()) {
    size_t end = s.find('-', at);
    if (end == std::string::npos) end = s.size();
    const std::string group = s.substr(at, end - at);
    if (!AllDigits(group)) {
      delete_val(words);
      return nullptr;
    }
    words = Append(words, en_exp_digits(group.c_str()));
    at = end + 1;
  }
  return words;
}

// "7pm", "10:30a.m.": a time with the morning or evening letters glued to it.
const char* MeridiemLetters(const std::string& word) {
  if (word == "am" || word == "a.m") return "_a m";
  if (word == "pm" || word == "p.m") return "p m";
  return nullptr;
}

cst_val* ReadGluedMeridiem(const std::string& s) {
  size_t end = 0;
  while (end < s.size() && (isdigit(static_cast<unsigned char>(s[end])) || s[end] == ':')) ++end;
  const char* letters = MeridiemLetters(Lower(s.substr(end).c_str()));
  if (end == 0 || letters == nullptr) return nullptr;
  const std::string time = s.substr(0, end);
  const size_t colon = time.find(':');
  const std::string hour = time.substr(0, colon);
  const std::string minutes = colon == std::string::npos ? "" : time.substr(colon + 1);
  if (hour.empty() || hour.size() > 2 || Value(hour) > 12) return nullptr;
  if (colon != std::string::npos &&
      (minutes.size() != 2 || !AllDigits(minutes) || Value(minutes) > 59))
    return nullptr;
  cst_val* words = Cardinal(hour);
  if (!minutes.empty() && minutes != "00") {
    if (minutes[0] == '0') words = Append(words, Words("oh"));
    words = Append(words, Cardinal(minutes));
  }
  return Append(words, Words(letters));
}

// A number with a unit glued to it: "750m", "50km/h", "12.5%".
cst_val* ReadGluedUnit(const std::string& s) {
  size_t end = 0;
  while (end < s.size() && (isdigit(static_cast<unsigned char>(s[end])) || s[end] == ',' ||
                            s[end] == '.' || (end == 0 && s[end] == '-')))
    ++end;
  if (end == 0 || end == s.size()) return nullptr;
  const Unit* unit = FindUnit(Lower(s.substr(end).c_str()));
  Number n;
  if (unit == nullptr || !ParseNumber(s.substr(0, end), &n)) return nullptr;
  cst_val* words = ReadNumber(n, true, nullptr, nullptr);
  return Append(words, Words(IsOne(n) ? unit->one : unit->many));
}

// Whether the token before `token` holds a number alone (its value in `*n`) or a range (`*n`
// then holds no value).
bool NumberBefore(const cst_item* token, Number* n) {
  const cst_item* prev = item_prev(token);
  if (prev == nullptr || HasPunctuation(prev)) return false;
  if (ParseNumber(Name(prev), n)) return true;
  *n = Number();
  cst_val* range = ReadRange(Name(prev), true);
  delete_val(range);
  return range != nullptr;
}

// Whether the token before `token` is a clock time or an hour.
bool TimeBefore(const cst_item* token) {
  const cst_item* prev = item_prev(token);
  if (prev == nullptr || HasPunctuation(prev)) return false;
  const std::string t = Name(prev);
  const size_t colon = t.find(':');
  if (colon == std::string::npos) return AllDigits(t) && t.size() <= 2;
  return AllDigits(t.substr(0, colon)) && AllDigits(t.substr(colon + 1)) && colon <= 2;
}

}  // namespace

cst_val* qjx_us_tokentowords(cst_item* token) {
  const std::string name = Name(token);
  const std::string lower = Lower(name.c_str());

  Number n;
  if (ParseNumber(name, &n)) {
    const cst_item* prev = item_prev(token);
    const cst_item* next = item_next(token);
    // "December 25, 2026": the comma between day and year is no pause.
    if (n.whole.size() <= 2 && !n.negative && n.fraction.empty() && prev != nullptr &&
        !HasPunctuation(prev) && MonthOf(Lower(Name(prev))) != 0 && next != nullptr &&
        AllDigits(Name(next)) && strlen(Name(next)) == 4 &&
        strcmp(item_feat_string(token, "punc"), ",") == 0)
      item_set_string(token, "punc", "");
    return ReadNumber(n, QuantityContext(token), token, token);
  }
  if (cst_val* date = ReadDate(name)) return date;
  if (cst_val* range = ReadRange(name, QuantityContext(token))) return range;
  if (cst_val* glued = ReadGluedUnit(name)) return glued;
  if (cst_val* glued = ReadGluedMeridiem(name)) return glued;
  if (name.find('-') != std::string::npos)
    if (cst_val* groups = ReadDigitGroups(name)) return groups;

  // A unit written after a number.
  if (const Unit* unit = FindUnit(lower)) {
    Number before;
    if (NumberBefore(token, &before)) return Words(IsOne(before) ? unit->one : unit->many);
  }
  if (const char* letters = MeridiemLetters(lower); letters != nullptr && TimeBefore(token)) {
    // "a.m." inside a sentence (a lower-case word or a number follows) ends no phrase.
    const cst_item* next = item_next(token);
    const char* following = Name(next);
    if (next != nullptr && strcmp(item_feat_string(token, "punc"), ".") == 0 &&
        (islower(static_cast<unsigned char>(following[0])) ||
         isdigit(static_cast<unsigned char>(following[0]))))
      item_set_string(token, "punc", "");
    return Words(letters);
  }
  return us_tokentowords(token);
}
