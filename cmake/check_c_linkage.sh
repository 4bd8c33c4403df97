#!/bin/sh
# Usage: check_c_linkage.sh <library> <pairs file> <prefix>...
# Every function the library defines (its whole symbol table, hidden ones too) whose name starts
# with one of the prefixes must be exported under its plain name: C linkage and default
# visibility, so that a C caller can bind it. The pairs file lists an exported entry point and the
# module function it forwards to on each line ('#' comments and blank lines ignored); both names
# must be exported.
lib=$1; pairs=$2; shift 2
status=0
exported=$(mktemp) || exit 1
nm -D --defined-only "$lib" | awk '{print $3}' | sed 's/@.*//' | LC_ALL=C sort -u > "$exported"
pattern=$(printf '%s\n' "$@" | sed 's/^/^/' | paste -sd'|' -)
# Demangled names of the defined code symbols, without parameter lists; compiler-made pieces
# (.cold, .part, .isra, ...) and PLT stubs are left out.
defined=$(nm -C --defined-only "$lib" |
  awk '$2 ~ /^[TtWwi]$/ {$1 = ""; $2 = ""; print substr($0, 3)}' |
  grep -v -E '[.$]' | sed 's/(.*//' | grep -E "$pattern" | LC_ALL=C sort -u)
hidden=$(printf '%s\n' "$defined" | LC_ALL=C comm -23 - "$exported")
if [ -n "$hidden" ]; then
  printf 'not exported with C linkage: %s\n' $hidden
  status=1
fi
named=$(awk '!/^[[:space:]]*(#|$)/ {print $1; print $2}' "$pairs" | LC_ALL=C sort -u)
missing=$(printf '%s\n' "$named" | LC_ALL=C comm -23 - "$exported")
if [ -n "$missing" ]; then
  printf 'missing export: %s\n' $missing
  status=1
fi
rm -f "$exported"
[ $status -eq 0 ] && echo "linkage ok: $(printf '%s\n' "$defined" | wc -l) module functions"
exit $status
