#!/bin/sh
# The demo run for every language in one root leaves each voice as the run that placed it wrote
# it: the English voice stays byte for byte as the first run placed it, and a run whose voice
# differs from the one under its names (the synthetic voice, named as the English one) stops
# without writing. Usage: one_root_test.sh <ttsznt_demo>
set -eu
demo=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
export TTSZNT_ROOT="$root"
cd "$root"
"$demo" --english >/dev/null
english() { (cd "$root/mnt/sdcard/ZNT" && cksum znt_en_US_f01.*); }
placed=$(english)
for lang in spanish korean chinese english; do
  "$demo" --$lang >/dev/null
done
if "$demo" >/dev/null 2>&1; then
  echo "the synthetic voice was placed over the English voice"
  exit 1
fi
if [ "$(english)" != "$placed" ]; then
  echo "the English voice changed:"
  echo "$placed"
  english
  exit 1
fi
