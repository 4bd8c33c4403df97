#!/usr/bin/env bash
# Runs the demo programs listed in <build>/demos.txt (written by CMake), in order.
set -uo pipefail
build=$1
status=0
# What the demos keep (the map picture, the spoken WAVE file) lands here.
export TMPDIR="$build/demo-output"
rm -rf "$TMPDIR" && mkdir -p "$TMPDIR"
while IFS=$'\t' read -r exe args; do
  [ -n "$exe" ] || continue
  echo "== $(basename "$exe")${args:+ $args}"
  # shellcheck disable=SC2086
  "$exe" $args || status=1
done < "$build/demos.txt"
exit $status
