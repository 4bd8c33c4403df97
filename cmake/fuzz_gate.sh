#!/bin/sh
# Seed gate of one fuzz target: the seeds must fit under the target's input cap and, run alone,
# must reach the functions its list names (see kq_fuzz in cmake/Kq.cmake). A target whose seeds
# never get past its file opening or its first checks fails here, whatever its brief run finds.
# Usage: fuzz_gate.sh <fuzz program> <seed folder> <function list> <work folder>
#          [libFuzzer flags...]
# Only -max_len, -timeout, -rss_limit_mb and -malloc_limit_mb of the flags are used.
set -eu
exe=$1 seeds=$2 covers=$3 work=$4
shift 4
max_len=1048576 flags=""
for f in "$@"; do
  case $f in
    -max_len=*) max_len=${f#-max_len=}; flags="$flags $f" ;;
    -timeout=* | -rss_limit_mb=* | -malloc_limit_mb=*) flags="$flags $f" ;;
  esac
done
name=$(basename "$exe")
if [ ! -s "$covers" ] || ! grep -qv '^[[:space:]]*\(#.*\)\?$' "$covers"; then
  echo "$name: no list of the functions its seeds must reach ($covers)" >&2
  exit 1
fi
long=$(find "$seeds" -type f -size +"$max_len"c -printf '%f (%s bytes)\n' | head -n 5)
if [ -n "$long" ]; then
  echo "$name: seeds longer than the input cap of $max_len bytes (libFuzzer would cut them):" >&2
  echo "$long" >&2
  exit 1
fi
rm -rf "$work"
mkdir -p "$work/corpus" "$work/tmp"
log="$work/coverage.log"
status=0
# shellcheck disable=SC2086
TMPDIR="$work/tmp" "$exe" -runs=0 -print_coverage=1 -close_fd_mask=3 $flags "$work/corpus" \
  "$seeds" >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "$name: the seeds alone fail (exit $status); log $log" >&2
  tail -n 30 "$log" >&2
  exit 1
fi
# COVERED_FUNC: hits: H edges: C/N <function, maybe with spaces> <file>:<line>
awk -v list="$covers" -v name="$name" '
  # The qualified name alone: no anonymous namespaces, arguments, template arguments or
  # return type ("int Build<P>(char const*)" is Build).
  function base(f) {
    gsub(/\(anonymous namespace\)::/, "", f)
    sub(/\(.*$/, "", f)
    sub(/<.*$/, "", f)
    sub(/^.* /, "", f)
    return f
  }
  /^(UN)?COVERED_FUNC: / {
    split($5, e, "/")
    f = $6
    for (i = 7; i < NF; ++i) f = f " " $i
    f = base(f)
    if (!(f in best) || e[1] + 0 > best[f]) best[f] = e[1] + 0
    if (!(f in total) || e[2] + 0 > total[f]) total[f] = e[2] + 0
  }
  END {
    bad = 0
    while ((getline line < list) > 0) {
      sub(/#.*/, "", line)
      n = split(line, w, " ")
      if (n == 0) continue
      want = (n > 1) ? w[2] + 0 : 1
      # "a|b": either of two functions (the copies of one built for two kinds of processor, of
      # which the machine runs one), the one reached further counts.
      got = -1
      k = split(w[1], alt, "|")
      for (a = 1; a <= k; ++a)
        for (f in best) {
          if (f == alt[a] || substr(f, length(f) - length(alt[a]) - 1) == "::" alt[a]) {
            if (best[f] > got) { got = best[f]; of = total[f] }
          }
        }
      if (got < 0) {
        printf "%s: %s is not in the program\n", name, w[1] > "/dev/stderr"
        bad = 1
      } else if (got < want) {
        printf "%s: the seeds reach %s with %d of %d edges, fewer than %d\n", name, w[1], got, of,
               want > "/dev/stderr"
        bad = 1
      }
    }
    exit bad
  }' "$log"
