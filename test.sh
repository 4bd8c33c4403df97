#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole suite; then the sanitizer build of it.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
jobs=$(nproc)
"$root/scripts/setup.sh" "$root/build"
export PATH=/usr/lib/jvm/java-17-openjdk-amd64/bin:$PATH
ctest --test-dir "$root/build" --output-on-failure -j"$jobs"

# Address and undefined-behaviour sanitizers over the same suite.
"$root/scripts/setup.sh" "$root/build-asan" -DSANITIZE=ON
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir "$root/build-asan" --output-on-failure -j"$jobs"
