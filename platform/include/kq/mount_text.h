// Reading the kernel's mount table (/proc/mounts): one mount a line, its fields (device, mount
// point, type, options, ...) separated by blanks. A blank, tab, line end or backslash inside a
// device name or mount point is written as an octal escape ("\040", "\011", "\012", "\134"), so a
// field is compared with a path only after the escapes are turned back into the bytes they stand
// for.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kq::mounttext {

// The first `count` fields of one line of the table (fewer when the line has fewer), each with
// its escapes decoded. A backslash that does not start three octal digits of a byte from 1 to
// 255 is kept as it is: no path holds a zero byte, so "\000" is no escape the kernel writes.
std::vector<std::string> Fields(std::string_view line, size_t count);

}  // namespace kq::mounttext
