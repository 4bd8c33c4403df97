// Test hook of the log stand-in: every message also goes to the installed sink.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*kq_log_sink)(int prio, const char* tag, const char* msg, void* ctx);

// Installs (or, with a null sink, removes) the capture sink. While a sink is set, stderr stays
// quiet.
void kq_log_set_capture(kq_log_sink sink, void* ctx);

#ifdef __cplusplus
}
#endif
