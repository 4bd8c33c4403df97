// The files one input of the options fuzz target stands for: a run of entries
// [file u8][length u16 LE][bytes], the file taken modulo four (the highscores,
// the preferences, the saved-game marker, the properties beside the game). A
// length past the end takes what is left; a file named twice keeps its last
// entry; a file not named is absent. Shared by the target and its seed writer.
#ifndef VAYLO_SHELL_FUZZ_OPTIONS_INPUT_H
#define VAYLO_SHELL_FUZZ_OPTIONS_INPUT_H

#include <stddef.h>
#include <stdint.h>

#include <array>
#include <optional>
#include <vector>

namespace options_input {

enum File { kHighscores, kPreferences, kSavedGame, kProperties, kFileCount };

// Names as the game opens them: the three records in the data folder, the
// properties in the current folder.
constexpr const char* kFileNames[kFileCount] = {"hs.dat", "prefs.dat", "savegame.dat",
                                                "properties.dat"};

using Bytes = std::vector<uint8_t>;
using Files = std::array<std::optional<Bytes>, kFileCount>;

inline Files Split(const uint8_t* data, size_t size) {
  Files files;
  size_t at = 0;
  while (at < size) {
    const int file = data[at++] % kFileCount;
    size_t length = 0;
    if (at < size) length = data[at++];
    if (at < size) length |= static_cast<size_t>(data[at++]) << 8;
    if (length > size - at) length = size - at;
    files[file] = Bytes(data + at, data + at + length);
    at += length;
  }
  return files;
}

inline void Append(Bytes& out, File file, const Bytes& bytes) {
  out.push_back(static_cast<uint8_t>(file));
  out.push_back(static_cast<uint8_t>(bytes.size()));
  out.push_back(static_cast<uint8_t>(bytes.size() >> 8));
  out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace options_input

#endif  // VAYLO_SHELL_FUZZ_OPTIONS_INPUT_H
