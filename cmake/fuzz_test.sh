#!/bin/sh
# Brief fuzz run of one target for CTest: an emptied work folder takes what the run adds to the
# corpus, so the seed folder is only read. Crash, timeout and out-of-memory inputs land in the
# work folder, and the files a target writes for its inputs (TMPDIR) in a folder of it.
# Fails when the seed folder holds no input (the run would never reach past the parser's first
# checks), when libFuzzer reports a crash, a slow input or an out-of-memory input (its flags set
# the limits), when the target leaves files under its TMPDIR, and when the seeds fail the seed gate
# first (longer than the input cap, or short of the functions <function list> names:
# cmake/fuzz_gate.sh).
# Usage: fuzz_test.sh <fuzz program> <work folder> <seed folder> <function list>
#          [libFuzzer flags...]
set -eu
exe=$1 work=$2 seeds=$3 covers=$4
shift 4
if [ -z "$(find "$seeds" -type f -size +0c 2>/dev/null | head -n 1)" ]; then
  echo "no seed inputs in $seeds: the target would start from nothing" >&2
  exit 1
fi
rm -rf "$work"
mkdir -p "$work/corpus" "$work/tmp"
"$(dirname "$0")/fuzz_gate.sh" "$exe" "$seeds" "$covers" "$work/gate" "$@"
export TMPDIR="$work/tmp"
status=0
"$exe" -artifact_prefix="$work/" "$@" "$work/corpus" "$seeds" || status=$?
if [ "$status" -ne 0 ]; then
  echo "fuzz run failed (exit $status); inputs kept in $work/" >&2
  exit "$status"
fi
left=$(find "$work/tmp" -mindepth 1 | head -n 5)
if [ -n "$left" ]; then
  echo "the target left files under its TMPDIR:" >&2
  echo "$left" >&2
  exit 1
fi
