#!/usr/bin/env bash
# Runs the demo programs listed in <build>/demos.txt (written by CMake), in order, from
# <build>/demo-output: what they keep (pictures, audio, written partitions, logs) lands there under
# fixed names, replacing the previous run's. Their work folders go to <build>/demo-tmp, which must
# be empty again at the end. Ends by listing the files written.
set -uo pipefail
build=$(cd "$1" && pwd)
status=0
output="$build/demo-output"
export TMPDIR="$build/demo-tmp"
rm -rf "$output" "$TMPDIR" && mkdir -p "$output" "$TMPDIR"
while IFS=$'\t' read -r exe args; do
  [ -n "$exe" ] || continue
  echo "== $(basename "$exe")${args:+ $args}"
  # shellcheck disable=SC2086
  (cd "$output" && "$exe" $args) || status=1
done < "$build/demos.txt"
"$(dirname "$0")/check_empty.sh" "$TMPDIR" >/dev/null || status=1
rm -rf "$TMPDIR"
echo "== demo outputs in $output"
(cd "$output" && find . -type f -printf '%12s bytes  %P\n' | sort -k3)
exit $status
