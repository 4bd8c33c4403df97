#!/usr/bin/env bash
# Runs the demo programs listed in <build>/demos.txt (written by CMake), in order, from
# <build>/demo-output: what they keep (pictures, audio, written partitions, logs) lands there under
# fixed names, replacing the previous run's. Their work folders go to a folder nested under
# <build>/demo-tmp whose path is at least 300 characters long (so the demos' data roots, the speech
# engine's TTSZNT_ROOT among them, are that long wherever the checkout lies), which must be empty
# again at the end. Ends by listing the files written.
set -uo pipefail
build=$(cd "$1" && pwd)
status=0
output="$build/demo-output"
tmp_base="$build/demo-tmp"
rm -rf "$output" "$tmp_base" && mkdir -p "$output"
TMPDIR=$("$(dirname "$0")/deep_dir.sh" "$tmp_base" 300) || exit 1
export TMPDIR
# The folder's path goes to a log, not the terminal (it is hundreds of characters long).
echo "$TMPDIR" >"$output/demo_work_folder.log"
echo "== demo work folders in a folder of ${#TMPDIR} characters under ${tmp_base#"$build"/}" \
  "(its path: demo_work_folder.log)"
while IFS=$'\t' read -r exe args; do
  [ -n "$exe" ] || continue
  echo "== $(basename "$exe")${args:+ $args}"
  # shellcheck disable=SC2086
  (cd "$output" && "$exe" $args) || status=1
done < "$build/demos.txt"
"$(dirname "$0")/check_empty.sh" "$TMPDIR" "$tmp_base" >/dev/null || status=1
rm -rf "$tmp_base"
echo "== demo outputs in $output"
(cd "$output" && find . -type f -printf '%12s bytes  %P\n' | sort -k3)
exit $status
