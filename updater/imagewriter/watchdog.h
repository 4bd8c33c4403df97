// Watchdog thread: raises SIGINT (the program then exits with status 2) when it is not kicked
// within its timeout.
#pragma once

namespace tolvu {

// 0 seconds starts nothing.
void start_watchdog(int seconds);
void stop_watchdog();
// Starts a new full timeout.
void kick_watchdog();
// Only when running: stop, then start with the new value (0 leaves it stopped).
void restart_watchdog(int seconds);

}  // namespace tolvu
