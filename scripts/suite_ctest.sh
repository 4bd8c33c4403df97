#!/usr/bin/env bash
# Runs the CTest suite of a sanitizer build (arguments after the build folder go to ctest). Under
# load, LeakSanitizer's exit-time tracer now and then dies of a signal after a test program has
# passed and freed everything ("Tracer caught signal 11 ... LeakSanitizer has encountered a fatal
# error"): the tracer failed, not the test. When every failed test failed only that way, those
# tests run once more, and their second run decides; any other failure fails the suite at once.
set -euo pipefail
build=$1
shift
if ctest --test-dir "$build" "$@"; then
  exit 0
fi
failed="$build/Testing/Temporary/LastTestsFailed.log"
log="$build/Testing/Temporary/LastTest.log"
[ -s "$failed" ] && [ -s "$log" ] || exit 1
while IFS= read -r line; do
  name=${line#*:}
  # The test's own section of the log: from its "Testing:" line to its "end time" line.
  section=$(awk -v n="$name" '
    $0 ~ /Testing: / && substr($0, index($0, "Testing: ") + 9) == n { on = 1 }
    on { print }
    on && index($0, "\"" n "\" end time") { exit }' "$log")
  if ! grep -q "LeakSanitizer has encountered a fatal error" <<<"$section" ||
    ! grep -q "^\[  PASSED  \]" <<<"$section" ||
    grep -q "ERROR: LeakSanitizer: detected memory leaks\|ERROR: AddressSanitizer\|runtime error" <<<"$section"; then
    echo "suite: $name failed for a reason of its own" >&2
    exit 1
  fi
  echo "suite: $name passed, then LeakSanitizer's tracer died at exit: running it again" >&2
done <"$failed"
exec ctest --test-dir "$build" --rerun-failed "$@"
