#!/usr/bin/env bash
# Runs every benchmark of a build in full, each pinned to a core of its own (taskset), as many at
# once as there are cores less one, longest first, and writes docs/BENCHMARKS.md from what they
# print: per benchmark what is timed, the peer, the ratio lines (median (min..max) over N rounds),
# the memory lines, and the machine and its load.
#
# Usage: scripts/bench.sh [--skew | --page-only] [--jobs N] [--page FILE]
#                        [build dir (default: build)] [bench...]
#   bench...  only these benchmarks (the page then lists only them)
#   --skew    instead: every benchmark's quick mode with KQ_BENCH_SKEW=1, which alters one side's
#             answer before its check; each must fail (exit 1 to 125), or this script fails
#   --page-only  write the page again from the outputs of the last runs, running nothing
#   --jobs N  at most N at once (default: the cores this process may use, less one)
#   --page F  write the page to F (default: docs/BENCHMARKS.md of the checkout)
# Outputs and times of each run stay in <build>/bench-runs/.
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
    *) if [ -z "$build" ]; then build=$1; else only+=("$1"); fi ;;
  esac
  shift
done
build=$(cd "${build:-$root/build}" && pwd)
[ -d "$build/bench" ] || {
  echo "no benchmarks in $build/bench (build the target benchmarks)" >&2
  exit 2
}

# The cores this process may use; one stays free for everything else.
mapfile -t cores < <(python3 -c \
  'import os; print("\n".join(map(str, sorted(os.sched_getaffinity(0)))))')
[ -n "$jobs" ] || jobs=$(( ${#cores[@]} > 1 ? ${#cores[@]} - 1 : 1 ))
[ "$jobs" -le "${#cores[@]}" ] || jobs=${#cores[@]}

benches=()
if [ ${#only[@]} -gt 0 ]; then
  benches=("${only[@]}")
else
  for f in "$build"/bench/*; do [ -x "$f" ] && benches+=("$(basename "$f")"); done
fi
[ ${#benches[@]} -gt 0 ] || { echo "no benchmarks to run" >&2; exit 2; }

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

# One run of bench $1 on core $2: output, exit status and seconds into $runs.
run_one() {
  local b=$1 core=$2 tag start rc=0
  tag=$([ "$skew" = 1 ] && echo skew || echo full)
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
  [ "$skew" = 1 ] || echo "$secs" > "$runs/$b.seconds"
  rm -rf "${tmp_base:?}/$b"
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
started=$(date -u '+%Y-%m-%d %H:%M UTC')
t0=$SECONDS
declare -A core_of=()
# The last cores: the first one is where unpinned work tends to run, and where a benchmark that
# pins itself to the first core of its set lands when started by hand.
free_cores=("${cores[@]: -$jobs}")
for b in $order; do
  while [ ${#free_cores[@]} -eq 0 ]; do
    wait -n -p done_pid || true
    free_cores+=("${core_of[$done_pid]}")
    unset "core_of[$done_pid]"
  done
  core=${free_cores[0]}
  free_cores=("${free_cores[@]:1}")
  run_one "$b" "$core" &
  core_of[$!]=$core
  echo "started $b on core $core"
done
wait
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

# The page.
python3 - "$page" "$runs" "$started" "$elapsed" "$load_before" "$load_after" "$jobs" \
  "${benches[@]}" <<'EOF'
import os, platform, re, subprocess, sys
page, runs, started, elapsed, before, after, jobs = sys.argv[1:8]
benches = sorted(sys.argv[8:])

def read(path, default=""):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return default

cpu = "?"
for line in read("/proc/cpuinfo").splitlines():
    if line.startswith("model name"):
        cpu = line.split(":", 1)[1].strip()
        break
mem_kib = 0
for line in read("/proc/meminfo").splitlines():
    if line.startswith("MemTotal:"):
        mem_kib = int(line.split()[1])
ncores = os.cpu_count()
number = r"-?\d+(\.\d+)?(e[-+]?\d+)?"
spread = re.compile(number + r"\s*\(\s*" + number + r"\s*\.\.\s*-?\d+(\.\d+)?")

def cell(lines):
    return "<br>".join(l.strip().replace("|", "\\|") for l in lines) if lines else ""

rows, failed, outputs = [], [], []
for b in benches:
    out = read(os.path.join(runs, b + ".full.out"))
    rc = read(os.path.join(runs, b + ".full.rc"), "?").strip()
    secs = read(os.path.join(runs, b + ".seconds"), "?").strip()
    lines = out.splitlines()
    timed = [l[len("timed:"):].strip() for l in lines if l.startswith("timed:")]
    peer = [l[len("peer:"):].strip() for l in lines if l.startswith("peer:")]
    # The figure lines: a ratio, or a median with its spread, as each benchmark prints them.
    figures = [l for l in lines if not l.startswith(("timed:", "peer:"))
               and "memory" not in l.lower()
               and (spread.search(l)
                    or re.search(r"\b(ratio|median|spread|real-time factor)\b", l))]
    memory = [l for l in lines if re.match(r"\s*(memory|peak memory|peak RSS)", l, re.I)]
    if rc != "0":
        failed.append((b, rc))
        figures = ["FAILED (exit %s): %s" % (rc, (lines[-1] if lines else "no output"))] + figures
    rows.append("| `%s` | %s | %s | %s | %s | %s |" % (
        b, cell(timed), cell(peer), cell(figures), cell(memory), secs))
    outputs.append("### `%s`\n\n```\n%s\n```\n" % (b, out.rstrip()))

with open(page, "w", encoding="utf-8") as f:
    f.write("# Benchmarks\n\n")
    f.write("Written by `scripts/bench.sh` (do not edit by hand: run it again). Every benchmark "
            "ran in full, each pinned to a core of its own with `taskset`, %s at once, longest "
            "first; %s s in all.\n\n" % (jobs, elapsed))
    f.write("- started: %s\n" % started)
    f.write("- machine: %s, %d cores, %.1f GiB of memory; Linux %s\n"
            % (cpu, ncores, mem_kib / 1048576, platform.release()))
    f.write("- load average (1, 5, 15 min) when the run began: %s; when it ended: %s "
            "(other builds and tests shared the machine; the benchmarks time the thread's or "
            "process's CPU time where they can, so other work counts less)\n" % (before, after))
    f.write("- build: the normal build (RelWithDebInfo), `LP_NUM_THREADS=0` "
            "`MESA_SHADER_CACHE_DISABLE=true`\n\n")
    f.write("Each benchmark first checks that both sides give the same answers, then times "
            "interleaved rounds. A figure is the line the benchmark prints: a ratio is our time "
            "over the peer's (below 1: ours is faster) as the median of the rounds with the "
            "smallest and largest in brackets, unless the line says otherwise. Where a side has "
            "no outside peer the line says what it is compared with. Memory lines are the "
            "resident peak of the work (or what is kept between calls) of each side, measured "
            "in a child process.\n\n")
    if failed:
        f.write("**Failed:** %s\n\n" % ", ".join("`%s` (exit %s)" % x for x in failed))
    f.write("| benchmark | what is timed | peer | figures | memory | seconds |\n")
    f.write("|---|---|---|---|---|---|\n")
    f.write("\n".join(rows) + "\n\n")
    f.write("## Output of each run\n\n")
    f.write("\n".join(outputs))
print("wrote %s (%d benchmarks, %d failed)" % (page, len(benches), len(failed)))
sys.exit(1 if failed else 0)
EOF
