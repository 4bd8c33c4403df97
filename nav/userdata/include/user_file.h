// Reading and replacing the user's track and avoided-road files. Files are opened without
// following a symbolic link; a replacement goes to a fresh temporary beside the file (created
// exclusively, 0600), is flushed to the disk and renamed over it, and the folder is flushed.
#pragma once
#include <cstddef>
#include <vector>

namespace kqnav::userfile {

enum class Read { kOk, kMissing, kFailed, kTooLarge };
// The whole regular file, when it is at most `maxSize` bytes.
Read ReadAll(const char* path, std::size_t maxSize, std::vector<unsigned char>* out);
// True when something exists under the path (a link is not followed).
bool Exists(const char* path);
// Length of the regular file under the path (a link is not followed); -1 when there is none.
long long SizeOf(const char* path);
// Replaces (or creates) the file with the bytes; false leaves the old file as it was.
bool Replace(const char* path, const unsigned char* data, std::size_t size);
// Writes the bytes under `newPath` and then removes `oldPath`: a crash in between leaves both.
bool Move(const char* oldPath, const char* newPath, const unsigned char* data, std::size_t size);

// Test hook: the next replacements stop after the temporary is written, as a crash before the
// rename would (the temporary is left behind); they report failure.
void SimulateCrashBeforeRename(bool on);

}  // namespace kqnav::userfile
