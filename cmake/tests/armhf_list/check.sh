#!/usr/bin/env bash
# The armhf list's check: the sample project configures with a list of real tests and fails,
# naming the stray name, with a misspelt one.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
configure() {
  cmake -S "$here" -B "$work/$1" -G Ninja -DKQ_SOURCE_DIR="$root" -DSTRAY_NAME="$2" \
    >"$work/$1.log" 2>&1
}
configure good "" || { cat "$work/good.log"; echo "a list of real tests was refused" >&2; exit 1; }
if configure stray sample_export; then
  echo "a misspelt name in the armhf list configured without an error" >&2
  exit 1
fi
grep -q "KQ_ARMHF_TESTS names what is no test of this build: sample_export" "$work/stray.log" || {
  cat "$work/stray.log"
  echo "the refusal does not name the stray name" >&2
  exit 1
}
echo "armhf list check: a real list configures, a misspelt name is refused"
