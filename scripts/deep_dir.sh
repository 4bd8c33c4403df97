#!/usr/bin/env bash
# Makes and prints a folder nested under <base> whose absolute path is at least <length>
# characters long (one level at least, each level a 60-character name). The test suite, the demos
# and the intelligibility check run with their temporary files in such a folder, so that nothing
# they check depends on how deep the checkout lies.
# Usage: scripts/deep_dir.sh <base> <length>
set -euo pipefail
mkdir -p "$1"
dir=$(cd "$1" && pwd)
length=$2
level=0
while :; do
  dir="$dir/$(printf 'deep-%02d-' "$level")$(printf '%052d' 0 | tr 0 x)"
  level=$((level + 1))
  [ ${#dir} -ge "$length" ] && break
done
mkdir -p "$dir"
echo "$dir"
