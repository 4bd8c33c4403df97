#!/bin/sh
# Usage: check_exports.sh <library> <allowed ERE> [required symbol...]
#        check_exports.sh <library> --exact <list file>
# First form: fails when the library exports a symbol outside the allowed pattern or lacks a
# required one. Second form: the exports must be exactly the names of the list file (one per line,
# '#' comments and blank lines ignored, sorted by LC_ALL=C sort -u); a missing and an unexpected
# name both fail.
lib=$1; shift
linker='^(_init|_fini|_edata|_end|__bss_start)$'
# The ARM linker adds four more names for the ends of the data and bss sections.
if readelf -h "$lib" 2>/dev/null | grep -q -E 'Machine:[[:space:]]+ARM$'; then
  linker='^(_init|_fini|_edata|_end|__bss_start|__bss_start__|__bss_end__|_bss_end__|__end__)$'
fi
syms=$(nm -D --defined-only "$lib" | awk '{print $3}' | sed 's/@.*//' | sort -u)
# KQ_EXPORTS_LIBRARY_TEMPLATES=1 (clang's sanitizer build, which leaves small standard library
# templates out of line): their weak copies in namespaces std and __gnu_cxx, which the standard
# headers give default visibility, are not the library's own exports.
if [ "${KQ_EXPORTS_LIBRARY_TEMPLATES:-}" = 1 ]; then
  templates=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[WVu]$/ {print $3}' | sed 's/@.*//' |
    grep -E '^_ZN?K?(St|9__gnu_cxx)' | sort -u)
  [ -z "$templates" ] || syms=$(printf '%s\n' "$syms" | grep -v -x -F "$templates")
fi
status=0
if [ "$1" = "--exact" ]; then
  list=$2
  # A sanitizer build adds an __odr_asan marker beside each exported global.
  have=$(printf '%s\n' "$syms" | grep -v -E "$linker" | grep -v -E '^__odr_asan\.' |
    LC_ALL=C sort -u)
  listed=$(grep -v -E '^[[:space:]]*(#|$)' "$list") || { echo "no names in $list"; exit 1; }
  want=$(printf '%s\n' "$listed" | LC_ALL=C sort -u)
  if [ "$listed" != "$want" ]; then echo "$list is not sorted (LC_ALL=C sort -u)"; status=1; fi
  wantFile=$(mktemp) || exit 1
  printf '%s\n' "$want" > "$wantFile"
  extra=$(printf '%s\n' "$have" | LC_ALL=C comm -23 - "$wantFile")
  missing=$(printf '%s\n' "$have" | LC_ALL=C comm -13 - "$wantFile")
  rm -f "$wantFile"
  if [ -n "$extra" ]; then echo "unexpected exports:"; printf '%s\n' "$extra"; status=1; fi
  if [ -n "$missing" ]; then echo "missing exports:"; printf '%s\n' "$missing"; status=1; fi
  [ $status -eq 0 ] && echo "exports ok: exactly the $(printf '%s\n' "$want" | wc -l) listed names"
  exit $status
fi
allow=$1; shift
extra=$(printf '%s\n' "$syms" | grep -v -E "$allow" | grep -v -E "$linker")
if [ -n "$extra" ]; then
  echo "unexpected exports:"; printf '%s\n' "$extra"; status=1
fi
for s in "$@"; do
  printf '%s\n' "$syms" | grep -q -x -F "$s" || { echo "missing export: $s"; status=1; }
done
[ $status -eq 0 ] && echo "exports ok: $(printf '%s\n' "$syms" | wc -l) symbols"
exit $status
