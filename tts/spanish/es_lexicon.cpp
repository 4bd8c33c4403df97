// The Spanish lexicon: compiled entries and addenda looked up by the library, the letter-to-sound
// trees for every other word, and the syllable boundary rules. Also the phone set.
#include <string.h>

#include <string>
#include <string_view>
#include <vector>

#include "es_lex_data.h"
#include "spanish.h"

extern "C" {
#include "cst_val_const.h"
}

namespace {

// ---- Phone set ------------------------------------------------------------------------------

const char* const kFeatNames[] = {"vc",   "cvox",  "vheight", "vfront",
                                  "vrnd", "ctype", "cplace",  nullptr};

// One constant per distinct feature text. The rows refer to these only through their index in
// kFeatVals, so a new text needs a constant, an enum name and a table slot.
DEF_STATIC_CONST_VAL_STRING(v_plus, "+");
DEF_STATIC_CONST_VAL_STRING(v_minus, "-");
DEF_STATIC_CONST_VAL_STRING(v_0, "0");
DEF_STATIC_CONST_VAL_STRING(v_1, "1");
DEF_STATIC_CONST_VAL_STRING(v_2, "2");
DEF_STATIC_CONST_VAL_STRING(v_3, "3");
DEF_STATIC_CONST_VAL_STRING(v_p, "p");
DEF_STATIC_CONST_VAL_STRING(v_f, "f");
DEF_STATIC_CONST_VAL_STRING(v_a, "a");
DEF_STATIC_CONST_VAL_STRING(v_n, "n");
DEF_STATIC_CONST_VAL_STRING(v_g, "g");
DEF_STATIC_CONST_VAL_STRING(v_l, "l");
DEF_STATIC_CONST_VAL_STRING(v_r, "r");
DEF_STATIC_CONST_VAL_STRING(v_b, "b");
DEF_STATIC_CONST_VAL_STRING(v_d, "d");
DEF_STATIC_CONST_VAL_STRING(v_v, "v");

// Value indexes into kFeatVals.
enum { P, M, Z, H1, H2, H3, Cp, Cf, Ca, Cn, Cg, Cl, Cr, Cb, Cd, Cv };
// Must keep the order of the enum above, since a row holds indexes into this array: the row of
// "a", {P, Z, H3, H2, M, Z, Z}, reads "+", "0", "3", "2", "-", "0", "0".
const cst_val* const kFeatVals[] = {&v_plus, &v_minus, &v_0, &v_1, &v_2, &v_3, &v_p, &v_f,   &v_a,
                                    &v_n,    &v_g,     &v_l, &v_r, &v_b, &v_d, &v_v, nullptr};

// A phone's position here is its row number in kRows and kFvTable, so adding or moving a name
// means changing both tables and the count 32 in es_phoneset.
const char* const kPhoneNames[] = {"a",  "b",  "bh", "ch", "d",  "dh",   "e", "f",  "g",
                                   "gh", "h",  "i",  "j",  "jj", "k",    "l", "lj", "m",
                                   "n",  "ng", "ni", "o",  "p",  "pau",  "r", "rr", "s",
                                   "t",  "th", "u",  "w",  "z",  nullptr};

// vc cvox vheight vfront vrnd ctype cplace, per phone in kPhoneNames order.
const int kRows[32][7] = {
    {P, Z, H3, H2, M, Z, Z},  // a
    {M, P, Z, Z, Z, Cp, Cl},  // b
    {M, P, Z, Z, Z, Cf, Cl},  // bh
    {M, M, Z, Z, Z, Ca, Cp},  // ch
    {M, P, Z, Z, Z, Cp, Cd},  // d
    {M, P, Z, Z, Z, Cf, Cd},  // dh
    {P, Z, H2, H1, M, Z, Z},  // e
    {M, M, Z, Z, Z, Cf, Cb},  // f
    {M, P, Z, Z, Z, Cp, Cv},  // g
    {M, P, Z, Z, Z, Cf, Cv},  // gh
    {M, M, Z, Z, Z, Cf, Cv},  // h
    {P, Z, H1, H1, M, Z, Z},  // i
    {M, P, Z, Z, Z, Cg, Cp},  // j
    {M, P, Z, Z, Z, Cp, Cf},  // jj
    {M, M, Z, Z, Z, Cp, Cv},  // k
    {M, P, Z, Z, Z, Cl, Ca},  // l
    {M, P, Z, Z, Z, Cp, Cl},  // lj
    {M, P, Z, Z, Z, Cn, Cl},  // m
    {M, P, Z, Z, Z, Cn, Ca},  // n
    {M, P, Z, Z, Z, Cn, Cv},  // ng
    {M, P, Z, Z, Z, Cn, Cp},  // ni
    {P, Z, H2, H3, P, Z, Z},  // o
    {M, M, Z, Z, Z, Cp, Cl},  // p
    {Z, Z, Z, Z, Z, Z, Z},    // pau
    {M, P, Z, Z, Z, Cr, Ca},  // r
    {M, P, Z, Z, Z, Cr, Ca},  // rr
    {M, M, Z, Z, Z, Cf, Ca},  // s
    {M, M, Z, Z, Z, Cp, Cd},  // t
    {M, M, Z, Z, Z, Cf, Cd},  // th
    {P, Z, H1, H3, P, Z, Z},  // u
    {M, P, Z, Z, Z, Cg, Cv},  // w
    {M, P, Z, Z, Z, Cf, Ca},  // z
};
const int* const kFvTable[] = {
    kRows[0],  kRows[1],  kRows[2],  kRows[3],  kRows[4],  kRows[5],  kRows[6],  kRows[7],
    kRows[8],  kRows[9],  kRows[10], kRows[11], kRows[12], kRows[13], kRows[14], kRows[15],
    kRows[16], kRows[17], kRows[18], kRows[19], kRows[20], kRows[21], kRows[22], kRows[23],
    kRows[24], kRows[25], kRows[26], kRows[27], kRows[28], kRows[29], kRows[30], kRows[31],
};

// ---- Lexicon --------------------------------------------------------------------------------

// Unstressed clitics, searched before the compiled entries.
const char* const kAddEl[] = {"0el", "e", "l", nullptr};
const char* const kAddLa[] = {"0la", "l", "a", nullptr};
const char* const kAddLos[] = {"0los", "l", "o", "s", nullptr};
const char* const kAddLas[] = {"0las", "l", "a", "s", nullptr};
const char* const kAddMe[] = {"0me", "m", "e", nullptr};
const char* const kAddTe[] = {"0te", "t", "e", nullptr};
const char* const kAddLo[] = {"0lo", "l", "o", nullptr};
const char* const kAddNos[] = {"0nos", "n", "o", "s", nullptr};
const char* const kAddOs[] = {"0os", "o", "s", nullptr};
const char* const kAddLe[] = {"0le", "l", "e", nullptr};
const char* const kAddLes[] = {"0les", "l", "e", "s", nullptr};
const char* const kAddSe[] = {"0se", "s", "e", nullptr};
// Each entry is a key, one character followed by the word, and then its phones up to a null. None
// of the vowels ends in "1", whereas LetterToSound puts the stress on a lone vowel.
const char* const* const kAddenda[] = {kAddEl,  kAddLa, kAddLos, kAddLas, kAddMe, kAddTe, kAddLo,
                                       kAddNos, kAddOs, kAddLe,  kAddLes, kAddSe, nullptr};

// Substring tables: a key code is the byte itself; a phone code c is phone index c.
struct HuffTables {
  // Zero filling supplies the terminator of each one-character string. The pointer tables point
  // into these arrays of the same object, so a copy would still refer to the original.
  char entries[256][2] = {};
  char phones[256][2] = {};
  const char* entryTable[256] = {};
  const char* phoneTable[256] = {};
  HuffTables() {
    // Code 97 maps to "a". Codes 0 and 255 keep a null pointer.
    for (int c = 1; c < 255; ++c) {
      entries[c][0] = char(c);
      entryTable[c] = entries[c];
    }
    // Starts at phone 1 and stops at the null that ends the phone table; index 0 gets no string.
    for (int c = 1; es_lex_phone_table_data[c] != nullptr; ++c) {
      phones[c][0] = char(c);
      phoneTable[c] = phones[c];
    }
  }
};

// Built on the first call and kept until the program ends, because the lexicon stores pointers
// into it.
const HuffTables& Huff() {
  static const HuffTables t;
  return t;
}

constexpr int kLtsWindow = 4;
constexpr int kFirstLetter = 3;  // letter table index of "a"; 0..2 are "nothing", "#", "0"
// First byte of a rule that ends a tree; in any other usable rule that byte is a context index
// from 0 to 7.
constexpr int kLtsLeaf = 255;
constexpr int kLetterCount = 36;

int LetterIndex(unsigned char c) {
  // Only the first byte of each table entry is compared. A byte without a letter gives 0, which is
  // below kFirstLetter, so LetterToSound produces no phone for it.
  for (int i = kFirstLetter; i < kLetterCount; ++i)
    if (static_cast<unsigned char>(es_lts_letter_table[i][0]) == c) return i;
  return 0;
}

unsigned char LowerLatin1(unsigned char c) {
  // Latin-1 capitals lie 0x20 below their small letters, so 0xC1 becomes 0xE1. 0xD7, the
  // multiplication sign, sits inside that range but is no letter.
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
  return c;
}

// The letter code of every byte, its capital folded: looked up once per letter of a word.
struct LetterCodes {
  unsigned char code[256];
  LetterCodes() {
    for (int c = 0; c < 256; ++c)
      code[c] = static_cast<unsigned char>(LetterIndex(LowerLatin1(static_cast<unsigned char>(c))));
  }
};

const LetterCodes& Letters() {
  static const LetterCodes t;
  return t;
}

// Phones of a word by the trees; a stressed vowel ends in "1". The stress of a word without a
// written accent: the second-to-last vowel when the word ends in a vowel, n or s, else the last.
std::vector<std::string> LetterToSound(const char* word) {
  const LetterCodes& letters = Letters();
  const size_t length = strlen(word);
  std::vector<int> codes;
  codes.reserve(length + 2 * kLtsWindow);
  // Pads the word so that every letter has four codes on both sides: three 2s and a 1 in front, a
  // 1 and three 2s behind. The first letter thus lands at index kLtsWindow, and a two-letter word
  // gives ten codes, the last letter's window ending exactly at index 9.
  codes.assign(kLtsWindow - 1, 2);
  codes.push_back(1);
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(word); *p != 0; ++p)
    codes.push_back(letters.code[*p]);
  codes.push_back(1);
  codes.insert(codes.end(), kLtsWindow - 1, 2);
  std::vector<std::string> phones;
  phones.reserve(length + 2);
  for (size_t pos = kLtsWindow; pos < kLtsWindow + length; ++pos) {
    const int c = codes[pos];
    // A byte that is no letter yields no phone, but its code stays in the list and is seen as
    // context by its neighbours.
    if (c < kFirstLetter) continue;
    int feats[2 * kLtsWindow];
    for (int k = 0; k < kLtsWindow; ++k) {
      // Slots 0 to 3 hold the letters before this one, farthest first; slots 4 to 7 hold those
      // after it, nearest first. The letter itself is left out, since it already selects the tree.
      feats[k] = codes[pos - kLtsWindow + size_t(k)];
      feats[kLtsWindow + k] = codes[pos + 1 + size_t(k)];
    }
    int r = es_lex_lts_letter_index[c - kFirstLetter];
    const unsigned char* rule = nullptr;
    // The step limit ends the walk even if rules point back at each other, and the test on r keeps
    // the index inside the model.
    for (int steps = 0; steps <= es_lex_lts_rule_count && r < es_lex_lts_rule_count; ++steps) {
      rule = es_lex_lts_model + 6 * r;
      if (rule[0] == kLtsLeaf || rule[0] >= 2 * kLtsWindow) break;
      // A rule is six bytes: context slot, letter code to compare, then the next rule on a match
      // and on a mismatch, each low byte first. Bytes 5 and 1 mean rule 261.
      r = feats[rule[0]] == rule[1] ? rule[2] | rule[3] << 8 : rule[4] | rule[5] << 8;
    }
    // A walk that ended anywhere but on a leaf gives the letter no phone.
    if (rule == nullptr || rule[0] != kLtsLeaf) continue;
    const char* name = es_lts_phone_table[rule[1]];
    if (strcmp(name, "epsilon") == 0) continue;
    // A leaf can stand for two phones joined by a dash, which become separate entries.
    const char* dash = strchr(name, '-');
    if (dash != nullptr) {
      phones.emplace_back(name, size_t(dash - name));
      phones.emplace_back(dash + 1);
    } else {
      phones.emplace_back(name);
    }
  }
  std::vector<size_t> vowels;
  bool stressed = false;
  for (size_t k = 0; k < phones.size(); ++k) {
    const char last = phones[k].back();
    // The trees mark vowels by a final digit, "1" for stressed and "0" for unstressed; a phone
    // without one is not a stress candidate.
    if (last == '0' || last == '1') vowels.push_back(k);
    if (last == '1') stressed = true;
  }
  if (!vowels.empty() && !stressed) {
    const char last =
        length == 0 ? 0 : char(LowerLatin1(static_cast<unsigned char>(word[length - 1])));
    // "casa" ends in a vowel, so its first "a" is stressed; "papel" ends in "l", so its "e" is. A
    // single vowel takes the stress whatever the ending. The test for 0 is needed because strchr
    // also finds the terminator.
    const bool penultimate = vowels.size() >= 2 && last != 0 && strchr("aeiouns", last) != nullptr;
    phones[vowels[penultimate ? vowels.size() - 2 : vowels.size() - 1]].back() = '1';
  }
  // Runs after the stress is placed, since the "0" is what identified the vowels. Unstressed ones
  // end up as plain names such as "a".
  for (std::string& p : phones)
    if (p.back() == '0') p.pop_back();
  return phones;
}

cst_val* EsLts(const cst_lexicon*, const char* word, const char*, const cst_features*) {
  cst_val* list = nullptr;
  const std::vector<std::string> phones = LetterToSound(word != nullptr ? word : "");
  // cons_val puts each value in front, so going backwards leaves the list in spoken order. An
  // empty or null word gives a null list.
  for (auto it = phones.rbegin(); it != phones.rend(); ++it)
    list = cons_val(string_val(it->c_str()), list);
  return list;
}

// ---- Syllables ------------------------------------------------------------------------------

// A phone name without its stress digits; a view into the name, which outlives it.
std::string_view Base(const char* phone) {
  std::string_view p = phone != nullptr ? phone : "";
  while (!p.empty() && p.back() >= '0' && p.back() <= '9') p.remove_suffix(1);
  return p;
}
bool In(std::string_view p, std::initializer_list<std::string_view> set) {
  for (std::string_view s : set)
    if (p == s) return true;
  return false;
}
// Looks at the first character only, so it expects a name from Base. The glides "j" and "w" do not
// count, which keeps them from forming a syllable alone.
bool Vowel(std::string_view p) { return !p.empty() && strchr("aeiou", p[0]) != nullptr; }
// A grouping for the boundary rules only: "ch" and "jj" belong here although their rows in the
// phone set carry other ctype values.
bool Fricative(std::string_view p) {
  return In(p, {"ch", "bh", "dh", "f", "gh", "jj", "s", "th", "x", "z"});
}
bool Stop(std::string_view p) { return In(p, {"b", "p", "d", "t", "g", "k"}); }
bool Nasal(std::string_view p) { return In(p, {"m", "n", "ng", "ni"}); }
bool Glide(std::string_view p) { return In(p, {"j", "w"}); }
bool Rhotic(std::string_view p) { return In(p, {"r", "rl"}); }

}  // namespace

extern "C" {

// The 32 must equal the number of names in kPhoneNames and of rows in kFvTable.
const cst_phoneset es_phoneset = {"es", kFeatNames, kFeatVals, kPhoneNames, "pau", 32, kFvTable, 0};
const char* const* const es_lex_phone_table = es_lex_phone_table_data;

// Returns 1 when the syllable ends after segment i, with `rest` holding the phones still to come.
// Below, p is the phone of i, q, r and ss the next three. The order of the tests matters, as later
// ones rely on what earlier ones ruled out.
int es_syl_boundary(const cst_item* i, const cst_val* rest) {
  if (rest == nullptr) return 1;
  const std::string_view q = Base(val_string(val_car(rest)));
  if (q == "pau") return 1;
  bool restVowel = false;
  for (const cst_val* v = rest; v != nullptr && !restVowel; v = val_cdr(v))
    restVowel = Vowel(Base(val_string(val_car(v))));
  // Consonants with no vowel after them cannot make a syllable, so they stay in this one, like the
  // final "l" of "papel".
  if (!restVowel) return 0;
  // A vowel at or before this segment; the nearest one settles it.
  bool before = false;
  // Goes back along the relation that i belongs to, so that relation decides how far the search
  // reaches.
  for (const cst_item* s = i; s != nullptr && !before; s = item_prev(s))
    before = Vowel(Base(item_feat_string(s, "name")));
  // Without a vowel so far, these are opening consonants and must wait for theirs.
  if (!before) return 0;
  if (Vowel(q)) return 1;
  const cst_val* rr = val_cdr(rest);
  if (rr == nullptr) return 0;
  const std::string_view p = Base(item_feat_string(i, "name"));
  const std::string_view r = Base(val_string(val_car(rr)));
  const cst_val* ss = val_cdr(rr);
  if (!Vowel(p)) {
    // After a consonant the syllable normally closes. Between a glide and a nasal it depends on r:
    // in e j n t e the "n" joins the first syllable, in e j n a it opens the next.
    if (!Fricative(q)) return Glide(p) && Nasal(q) ? !Stop(r) : 1;
    // A fricative before another fricative or a stop stays here: in i n s t a the "s" follows the
    // "n", and the break comes before "t".
    return Fricative(r) || Stop(r) ? 0 : 1;
  }
  // From here on p is a vowel and q a consonant. A single consonant between vowels opens the next
  // syllable, as in a | s a.
  if (Vowel(r)) return 1;
  // With such a second consonant, q closes this syllable and the break falls later, on the call
  // for q.
  if (Fricative(r) || Nasal(r) || Stop(r)) return 0;
  // What is left for r is a liquid or glide. The pair moves on together when a vowel follows
  // directly, as in a | f l o; "z" always stays behind.
  if (Fricative(q))
    return ss != nullptr && Vowel(Base(val_string(val_car(ss)))) && q != "z" ? 1 : 0;
  // A stop also goes with the following liquid or glide, as in a | d r e.
  if (Stop(q)) return 1;
  // A glide after the vowel belongs to it, as in a j | l a.
  if (Glide(q)) return 0;
  // Nasals and liquids move on together with a glide, as in a | n j o.
  if (Glide(r)) return 1;
  if (Rhotic(r)) return 0;
  return 0;
}

cst_lexicon* es_lex_init(void) {
  static cst_lexicon lex;
  static bool made = false;
  // Every call returns the same static object, so callers share it and must not free it.
  if (made) return &lex;
  // Any field not assigned below stays zero or null.
  memset(&lex, 0, sizeof lex);
  lex.name = "es_lex";
  lex.num_entries = es_lex_num_entries;
  lex.data = const_cast<unsigned char*>(es_lex_data);
  lex.num_bytes = es_lex_num_bytes;
  lex.phone_table = const_cast<char**>(es_lex_phone_table_data);
  lex.syl_boundary = es_syl_boundary;
  lex.lts_function = EsLts;
  // The lexicon keeps pointers to the tables here and below, which have static storage and so
  // remain valid as long as it does.
  lex.addenda = const_cast<char***>(reinterpret_cast<const char* const* const*>(kAddenda));
  lex.phone_hufftable = Huff().phoneTable;
  lex.entry_hufftable = Huff().entryTable;
  made = true;
  return &lex;
}

}  // extern "C"
