#!/usr/bin/env bash
# Runs every GoogleTest program of a build whole, once, in the folder its tests run in: CTest runs
# each test in a process of its own, so a test that holds only after (or only without) another one
# passes there and shows here.
# Usage: scripts/gtest_whole.sh <build dir> [jobs]
# The environment is passed on (ASAN_OPTIONS, TMPDIR, ...); in a sanitizer build LeakSanitizer
# takes the suite's suppressions. Logs: <build dir>/gtest-whole/<program>.log. Exits 1 when a
# program fails, after printing the end of its log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
jobs=${2:-$(nproc)}
list="$build/gtest_programs.txt"
if [ ! -s "$list" ]; then
  echo "no program list: $list" >&2
  exit 2
fi
logs="$build/gtest-whole"
rm -rf "$logs" && mkdir -p "$logs"
export KQ_GTEST_LOGS="$logs"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/platform/testing/lsan.supp}"

run_one() {
  local program=$1 dir=$2
  local name log
  name=$(basename "$program")
  log="$KQ_GTEST_LOGS/$name.log"
  local start=$SECONDS
  if (cd "$dir" && "$program" --gtest_brief=1) >"$log" 2>&1; then
    echo "ok    $name ($((SECONDS - start)) s)"
  else
    echo "FAIL  $name ($((SECONDS - start)) s)"
    touch "$log.failed"
  fi
}
export -f run_one

tr '\t' '\n' <"$list" | sed '/^$/d' | xargs -d '\n' -n 2 -P "$jobs" bash -c 'run_one "$0" "$1"'

status=0
for failed in "$logs"/*.failed; do
  [ -e "$failed" ] || continue
  status=1
  log=${failed%.failed}
  echo
  echo "== $(basename "$log" .log) (last lines of $log)"
  tail -n 60 "$log"
done
exit $status
