#!/bin/sh
# Usage: check_exports.sh <library> <allowed ERE> [required symbol...]
# Fails when the library exports a symbol outside the allowed pattern or lacks a required one.
lib=$1; allow=$2; shift 2
syms=$(nm -D --defined-only "$lib" | awk '{print $3}' | sed 's/@.*//' | sort -u)
extra=$(printf '%s\n' "$syms" | grep -v -E "$allow" | grep -v -E '^(_init|_fini|_edata|_end|__bss_start)$')
status=0
if [ -n "$extra" ]; then
  echo "unexpected exports:"; printf '%s\n' "$extra"; status=1
fi
for s in "$@"; do
  printf '%s\n' "$syms" | grep -q -x -F "$s" || { echo "missing export: $s"; status=1; }
done
[ $status -eq 0 ] && echo "exports ok: $(printf '%s\n' "$syms" | wc -l) symbols"
exit $status
