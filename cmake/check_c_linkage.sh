#!/bin/sh
# Usage: check_c_linkage.sh <library> <pairs file> <prefix>...
# Every function the library defines (its whole symbol table, hidden ones too) whose name starts
# with one of the prefixes must be exported under its plain name: C linkage and default
# visibility, so that a C caller can bind it. The pairs file lists an exported entry point and the
# module function it forwards to on each line ('#' comments and blank lines ignored); both names
# must be exported.
lib=$1; pairs=$2; shift 2
status=0
exported=$(nm -D --defined-only "$lib" | awk '{print $3}' | sed 's/@.*//' | sort -u)
pattern=$(printf '%s\n' "$@" | sed 's/^/^/' | paste -sd'|' -)
# Demangled names of the defined code symbols, without parameter lists; compiler-made pieces
# (.cold, .part, .isra, ...) and PLT stubs are left out.
defined=$(nm -C --defined-only "$lib" | awk '$2 ~ /^[TtWwi]$/ {$1 = ""; $2 = ""; print substr($0, 3)}' |
  grep -v -E '[.$]' | sed 's/(.*//' | grep -E "$pattern" | sort -u)
for f in $defined; do
  if ! printf '%s\n' "$exported" | grep -q -x -F "$f"; then
    echo "not exported with C linkage: $f"
    status=1
  fi
done
while read -r entry module rest; do
  case "$entry" in '' | '#'*) continue ;; esac
  for s in "$entry" $module; do
    printf '%s\n' "$exported" | grep -q -x -F "$s" || { echo "missing export: $s"; status=1; }
  done
done < "$pairs"
[ $status -eq 0 ] && echo "linkage ok: $(printf '%s\n' "$defined" | wc -l) module functions"
exit $status
