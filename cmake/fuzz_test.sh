#!/bin/sh
# Brief fuzz run of one target for CTest: an emptied work folder takes what the run adds to the
# corpus, so the seed folder is only read. Crash inputs land in the work folder, and the files a
# target writes for its inputs (TMPDIR) in a folder of it.
# Usage: fuzz_test.sh <fuzz program> <work folder> <seed folder> [libFuzzer flags...]
set -eu
exe=$1 work=$2 seeds=$3
shift 3
rm -rf "$work"
mkdir -p "$work/corpus" "$work/tmp"
export TMPDIR="$work/tmp"
exec "$exe" -artifact_prefix="$work/" "$@" "$work/corpus" "$seeds"
