// Diagnostic lines of the image writer, all on standard error:
//   trace lines   "trace(tolvu4img): <func>: ..."  (other prefixes for the mount and sparse code)
//   error lines   "error: <func>: ... (errno %d : %s)\n"
//   warning lines "warning: <func>: ..."
#pragma once

#include <cstddef>
#include <cstdint>

namespace tolvu {

constexpr const char* kTracePrefix = "trace(tolvu4img): ";
constexpr const char* kMountTracePrefix = "trace: ";
constexpr const char* kExt4TracePrefix = "trace(ext4img): ";

// Writes prefix + func + ": " + the formatted text; a missing final line feed is added.
void trace_line(const char* prefix, const char* func, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));
// Writes "error: func: <text> (errno %d : %s)\n" with the errno current at the call.
void error_line(const char* func, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void warning_line(const char* func, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Trace dump: a title line, then one line per complete 16-byte group (hex, then characters).
void hex2dis(const char* title, const uint8_t* data, size_t length);

}  // namespace tolvu

#define TW_TRACE(...) ::tolvu::trace_line(::tolvu::kTracePrefix, __func__, __VA_ARGS__)
#define TW_MTRACE(...) ::tolvu::trace_line(::tolvu::kMountTracePrefix, __func__, __VA_ARGS__)
#define TW_ETRACE(...) ::tolvu::trace_line(::tolvu::kExt4TracePrefix, __func__, __VA_ARGS__)
// For lambdas and shared helpers: the caller's function name given explicitly.
#define TW_TRACE_AS(func, ...) ::tolvu::trace_line(::tolvu::kTracePrefix, func, __VA_ARGS__)
#define TW_ERROR_AS(func, ...) ::tolvu::error_line(func, __VA_ARGS__)
#define TW_ERROR(...) ::tolvu::error_line(__func__, __VA_ARGS__)
#define TW_WARN(...) ::tolvu::warning_line(__func__, __VA_ARGS__)
