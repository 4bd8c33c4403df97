#!/usr/bin/env bash
# Fails, naming what is there, unless the folder is empty; removes the folder when it is.
# Usage: scripts/check_empty.sh <folder>
set -euo pipefail
dir=$1
left=$(find "$dir" -mindepth 1 -maxdepth 1 -printf '%P\n' | sort)
if [ -n "$left" ]; then
  echo "left behind in $dir:" >&2
  echo "$left" >&2
  exit 1
fi
rmdir "$dir"
echo "nothing left in $dir"
