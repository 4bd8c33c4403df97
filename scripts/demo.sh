#!/usr/bin/env bash
# Runs the demo programs of each deliverable that has one.
set -uo pipefail
build=$1
status=0
# What the demos keep (the map picture, the spoken WAVE file) lands here.
export TMPDIR="$build/demo-output"
rm -rf "$TMPDIR" && mkdir -p "$TMPDIR"
for demo in kartova_demo kartova_map_demo hawl_demo ttsznt_demo tolvu4img_demo vaylogame_demo; do
  exe=$(find "$build" -type f -name "$demo" -perm -u+x 2>/dev/null | head -n 1)
  [ -n "$exe" ] || continue
  echo "== $demo"
  "$exe" || status=1
  if [ "$demo" = ttsznt_demo ]; then
    echo "== ttsznt_demo --english"
    "$exe" --english || status=1
  fi
done
exit $status
