#!/usr/bin/env bash
# Runs benchmarks of a build in full, each pinned to a core of its own (taskset), as many at once
# as there are cores less one, longest first, and writes their rows of docs/BENCHMARKS.md from what
# they print: per benchmark what is timed, the peer, the figures (ratio lines: median (min..max)
# over N rounds, and result rows), the memory lines, and the commit and digest of the sources it
# was measured on (scripts/bench_page.py; scripts/check_bench_page.sh names the rows whose sources
# changed since). The named benchmarks are built first, so the figures are of the checkout. The
# list runs twice, the second pass after the first; the page says which ratios the second run
# gave outside the first one's spread.
#
# Usage: scripts/bench.sh [--skew | --page-only] [--jobs N] [--page FILE]
#                        [build dir (default: build)] [bench...]
#   bench...  only these benchmarks: their rows are written again, the page's others kept
#   --skew    instead: every benchmark's quick mode with KQ_BENCH_SKEW=1, which alters one side's
#             answer before its check; each must fail (exit 1 to 125), or this script fails
#   --page-only  write the rows again from the outputs of the last runs, running nothing
#   --jobs N  at most N at once (default: the cores this process may use, less one)
#   --page F  write the page to F (default: docs/BENCHMARKS.md of the checkout)
# Outputs, times and sources of each run stay in <build>/bench-runs/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
skew=0 page_only=0 jobs="" page="$root/docs/BENCHMARKS.md" build="" only=()
while [ $# -gt 0 ]; do
  case "$1" in
    --skew) skew=1 ;;
    --page-only) page_only=1 ;;
    --jobs) jobs=$2; shift ;;
    --page) page=$2; shift ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    # The build folder comes first and may be left out: a first word that is no folder is a name.
    *) if [ -z "$build" ] && [ ${#only[@]} -eq 0 ] && [ -d "$1" ]; then build=$1
       else only+=("$1"); fi ;;
  esac
  shift
done
build=$(cd "${build:-$root/build}" && pwd)

# The cores this process may use; one stays free for everything else.
mapfile -t cores < <(python3 -c \
  'import os; print("\n".join(map(str, sorted(os.sched_getaffinity(0)))))')
[ -n "$jobs" ] || jobs=$(( ${#cores[@]} > 1 ? ${#cores[@]} - 1 : 1 ))
[ "$jobs" -le "${#cores[@]}" ] || jobs=${#cores[@]}

# The benchmarks the checkout declares; the named ones must be among them.
mapfile -t declared < <(python3 "$root/scripts/bench_page.py" declared)
benches=()
if [ ${#only[@]} -gt 0 ]; then
  for b in "${only[@]}"; do
    # grep reads to the end (no -q): a reader that stops early cuts its writer off, which
    # pipefail reports as a failure now and then.
    if ! printf '%s\n' "${declared[@]}" | grep -x -- "$b" > /dev/null; then
      echo "no benchmark $b" >&2
      exit 2
    fi
  done
  benches=("${only[@]}")
else
  benches=("${declared[@]}")
fi
[ ${#benches[@]} -gt 0 ] || { echo "no benchmarks to run" >&2; exit 2; }
[ "$jobs" -le "${#benches[@]}" ] || jobs=${#benches[@]}
# The figures must be of the checkout's sources: the benchmarks are built first.
if [ "$page_only" = 0 ]; then
  cmake --build "$build" -j"$jobs" --target "${benches[@]}" > "$build/bench-build.log" 2>&1 ||
    { tail -30 "$build/bench-build.log" >&2; echo "the benchmarks did not build" >&2; exit 2; }
fi

runs="$build/bench-runs"
mkdir -p "$runs"
# Longest first, by the seconds of the last full run where known.
order=$(for b in "${benches[@]}"; do
  s=$(cat "$runs/$b.seconds" 2>/dev/null || echo 100000)
  echo "$s $b"
done | sort -rn | awk '{print $2}')

if [ "$page_only" = 1 ]; then
  load_before=$(cat "$runs/load-before" 2>/dev/null || echo "?")
  load_after=$(cat "$runs/load-after" 2>/dev/null || echo "?")
  started=$(cat "$runs/started" 2>/dev/null || echo "?")
  elapsed=$(cat "$runs/elapsed" 2>/dev/null || echo "?")
  jobs=$(cat "$runs/jobs" 2>/dev/null || echo "?")
else
tmp_base="$build/bench-tmp"
rm -rf "$tmp_base"
mkdir -p "$tmp_base"
export LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true

# One run of bench $1 on core $2 (pass $3: full, or again for the second full run): output,
# exit status and seconds into $runs.
run_one() {
  local b=$1 core=$2 tag=$3 start rc=0
  mkdir -p "$tmp_base/$b"
  start=$(date +%s.%N)
  if [ "$skew" = 1 ]; then
    TMPDIR="$tmp_base/$b" KQ_BENCH_SKEW=1 timeout 600 taskset -c "$core" "$build/bench/$b" --quick \
      > "$runs/$b.$tag.out" 2>&1 || rc=$?
  else
    TMPDIR="$tmp_base/$b" timeout 1800 taskset -c "$core" "$build/bench/$b" \
      > "$runs/$b.$tag.out" 2>&1 || rc=$?
  fi
  echo "$rc" > "$runs/$b.$tag.rc"
  local secs
  secs=$(python3 -c "import time; print(round(time.time() - $start))")
  [ "$tag" != full ] || echo "$secs" > "$runs/$b.seconds"
  rm -rf "${tmp_base:?}/$b"
}

# What each figure is measured on, taken before the runs.
[ "$skew" = 1 ] || python3 "$root/scripts/bench_page.py" record "$build" "$runs" "${benches[@]}"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
started=$(date -u '+%Y-%m-%d %H:%M UTC')
t0=$SECONDS
declare -A core_of=()
# The last cores: the first one is where unpinned work tends to run, and where a benchmark that
# pins itself to the first core of its set lands when started by hand.
# The full runs go twice over the list, the second pass after the first has ended: how far a
# figure moves between two runs at other times is on the page beside it.
passes=$([ "$skew" = 1 ] && echo skew || echo "full again")
free_cores=("${cores[@]: -$jobs}")
for pass in $passes; do
  for b in $order; do
    while [ ${#free_cores[@]} -eq 0 ]; do
      done_pid=""
      wait -n -p done_pid || true
      # A job of the pass before may be reported again: only this pass's free a core.
      { [ -n "$done_pid" ] && [ -n "${core_of[$done_pid]+set}" ]; } || continue
      free_cores+=("${core_of[$done_pid]}")
      unset "core_of[$done_pid]"
    done
    core=${free_cores[0]}
    free_cores=("${free_cores[@]:1}")
    run_one "$b" "$core" "$pass" &
    core_of[$!]=$core
    echo "started $b on core $core ($pass)"
  done
  wait
  free_cores=("${cores[@]: -$jobs}")
  core_of=()
done
elapsed=$((SECONDS - t0))
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
rm -rf "$tmp_base"

[ "$skew" = 1 ] || {
  echo "$load_before" > "$runs/load-before"
  echo "$load_after" > "$runs/load-after"
  echo "$started" > "$runs/started"
  echo "$elapsed" > "$runs/elapsed"
  echo "$jobs" > "$runs/jobs"
}
fi

if [ "$skew" = 1 ]; then
  bad=0
  for b in "${benches[@]}"; do
    rc=$(cat "$runs/$b.skew.rc")
    why=$(grep -v '^timed:\|^peer:' "$runs/$b.skew.out" |
      grep -i -m1 \
        'fail\|differ\|disagree\|no \|not\|lengths\|left\|off by\|areas\|gave\|round trip' |
      cut -c1-110 || true)
    if [ "$rc" -ge 1 ] && [ "$rc" -le 125 ]; then
      printf 'failed as it must (exit %s)   %-28s %s\n' "$rc" "$b" "$why"
    else
      printf 'DID NOT FAIL AS IT MUST (exit %s) %s\n' "$rc" "$b"
      bad=1
    fi
  done
  echo "$elapsed s"
  exit $bad
fi

# The page: the rows of the benchmarks run, the others kept.
python3 "$root/scripts/bench_page.py" write "$page" "$runs" "$started" "$elapsed" "$load_before" \
  "$load_after" "$jobs" "${benches[@]}"
