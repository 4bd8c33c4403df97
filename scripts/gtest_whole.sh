#!/usr/bin/env bash
# Runs GoogleTest programs whole (or in shards), several tests in one process: CTest runs each test
# in a process of its own, so a test that holds only after (or only without) another one passes
# there and shows here. A failure prints the output of each failing test, from its RUN line to its
# FAILED line, or, when the program stopped in the middle of a test (a crash, an abort), the output
# of that test up to the end.
# Usage:
#   scripts/gtest_whole.sh <build dir> [jobs]
#     runs every program of the build's gtest_programs.txt once, in the folder its tests run in.
#     Logs: <build dir>/gtest-whole/<program>.log. Exits 1 when a program fails.
#   scripts/gtest_whole.sh --shard <log> <index> <total> <filter> <command...>
#     runs shard <index> of <total> (GoogleTest's own sharding) of the program the command starts
#     (an emulator and its arguments may come first), in the current folder, with --gtest_filter
#     <filter> unless it is empty; the whole output goes to <log>. Exits as the program did.
# The environment is passed on (ASAN_OPTIONS, TMPDIR, ...); in a sanitizer build LeakSanitizer
# takes the suite's suppressions.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/platform/testing/lsan.supp}"

# Prints, from a GoogleTest log, what shows why the program failed (see above); when no test
# failed or stopped (a leak report at exit, say), the last lines.
failure_report() {
  awk '
    { line[NR] = $0 }
    /^\[ RUN      \] / { running = substr($0, 14); start[running] = NR; next }
    /^\[       OK \] / || /^\[  SKIPPED \] / { running = ""; next }
    /^\[  FAILED  \] .*\([0-9]+ ms\)$/ {
      name = substr($0, 14); sub(/ \([0-9]+ ms\)$/, "", name); sub(/, where .*$/, "", name)
      if (name in start) { n++; failed[n] = name; from[n] = start[name]; to[n] = NR }
      running = ""
      next
    }
    END {
      for (i = 1; i <= n; i++) {
        print "---- " failed[i] " failed:"
        for (j = from[i]; j <= to[i]; j++) print line[j]
      }
      if (running != "") {
        print "---- " running " was running when the program stopped:"
        for (j = start[running]; j <= NR; j++) print line[j]
      } else if (n == 0) {
        print "---- no test failed; the last lines of the output:"
        for (j = (NR > 60 ? NR - 59 : 1); j <= NR; j++) print line[j]
      }
    }' "$1"
}

if [ "${1:-}" = --shard ]; then
  [ $# -ge 6 ] || {
    echo "usage: $0 --shard <log> <index> <total> <filter> <command...>" >&2
    exit 2
  }
  log=$2 index=$3 total=$4 filter=$5
  shift 5
  args=()
  [ -n "$filter" ] && args=("--gtest_filter=$filter")
  mkdir -p "$(dirname "$log")"
  rc=0
  GTEST_TOTAL_SHARDS=$total GTEST_SHARD_INDEX=$index "$@" ${args[@]+"${args[@]}"} >"$log" 2>&1 ||
    rc=$?
  if [ $rc -eq 0 ]; then
    grep -E '^\[  PASSED  \]|^\[  SKIPPED \] [0-9]+ test' "$log" || true
  else
    echo "exit status $rc; whole output: $log"
    failure_report "$log"
  fi
  exit $rc
fi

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

run_one() {
  local program=$1 dir=$2
  local name log
  name=$(basename "$program")
  log="$KQ_GTEST_LOGS/$name.log"
  local start=$SECONDS
  if (cd "$dir" && "$program") >"$log" 2>&1; then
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
  echo "== $(basename "$log" .log) (whole output: $log)"
  failure_report "$log"
done
exit $status
