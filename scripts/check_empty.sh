#!/usr/bin/env bash
# Fails, naming what is there, unless the folder is empty; removes the folder when it is. With a
# second folder above it (where scripts/deep_dir.sh nested it), also removes the levels between,
# which must hold nothing else, and that folder.
# Usage: scripts/check_empty.sh <folder> [<base folder>]
set -euo pipefail
dir=$1
left=$(find "$dir" -mindepth 1 -maxdepth 1 -printf '%P\n' | sort)
if [ -n "$left" ]; then
  echo "left behind in $dir:" >&2
  echo "$left" >&2
  exit 1
fi
rmdir "$dir"
if [ $# -ge 2 ]; then
  base=$(cd "$2" && pwd)
  up=$(dirname "$dir")
  while [ "${#up}" -ge "${#base}" ]; do
    left=$(find "$up" -mindepth 1 -maxdepth 1 -printf '%P\n' | sort)
    if [ -n "$left" ]; then
      echo "left behind in $up:" >&2
      echo "$left" >&2
      exit 1
    fi
    rmdir "$up"
    [ "$up" = "$base" ] && break
    up=$(dirname "$up")
  done
fi
echo "nothing left in ${2:-$dir}"
