#!/bin/sh
# Usage: check_standins.sh <library> <sorted list file>
# The names marked KQ_STAND_IN in the library (section "kq_standins") must be exactly those of
# the list file ('#' comments and blank lines ignored).
lib=$1; list=$2
have=$(readelf -p kq_standins "$lib" 2>/dev/null | sed -n 's/^ *\[ *[0-9a-f]*\] *//p' |
  LC_ALL=C sort -u)
want=$(grep -v -E '^[[:space:]]*(#|$)' "$list" | LC_ALL=C sort -u)
if [ "$have" != "$want" ]; then
  echo "stand-ins in the library:"; printf '%s\n' "$have"
  echo "stand-ins listed in $list:"; printf '%s\n' "$want"
  exit 1
fi
echo "stand-ins ok: $(printf '%s\n' "$have" | grep -c .)"
