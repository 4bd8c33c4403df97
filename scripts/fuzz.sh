#!/usr/bin/env bash
# Fuzzing of the file parsers (libFuzzer, clang, ASan + UBSan) in build-fuzz/ (KQ_FUZZ_BUILD=<dir>
# builds elsewhere; KQ_FUZZ_JOBS=<n> compiles with n jobs instead of one a processor).
#
#   scripts/fuzz.sh --ci             configure and build, then run every target briefly
#                                    (ctest -L fuzz): first its seeds alone, which must fit under
#                                    its input cap and reach the functions of its list
#                                    (<target>.covers beside its source), then a fixed number of
#                                    inputs with a fixed seed
#   scripts/fuzz.sh --campaign [secs] [n] [target...]
#                                    build, then run every target (or those named) for secs seconds
#                                    (default 600), n at a time (default one a processor); prints
#                                    per target the executions, the final coverage (edges) and the
#                                    new failing inputs with the sanitizer's summary lines
#   scripts/fuzz.sh [target] [secs]  build, then run one target (default: all, one after another)
#                                    for secs seconds each (default 600)
# The corpus grows in <build>/corpus/<target>/, failing inputs are kept in
# <build>/crashes/<target>/, each run's log is <build>/fuzz-logs/<target>.log.
#
# A crash, an input that runs longer than 10 s, one that makes a single allocation of 256 MiB or
# more and one that needs more than 2 GiB in all are failures alike; so is a target whose seed
# folder is empty. Exits 1 when a target failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KQ_FUZZ_BUILD:-$root/build-fuzz}
configure=(-DFUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKQ_WERROR=ON)

make_build() {
  "$root/scripts/setup.sh" --configure-only "$build" "${configure[@]}"
  cmake --build "$build" -j"${KQ_FUZZ_JOBS:-$(nproc)}"
}

if [ "${1:-}" = "--ci" ]; then
  make_build
  exec ctest --test-dir "$build" -L fuzz --output-on-failure -j"$(nproc)"
fi

parallel=1
named=()
if [ "${1:-}" = "--campaign" ]; then
  target=all
  seconds=${2:-600}
  parallel=${3:-$(nproc)}
  named=("${@:4}")
else
  target=${1:-all}
  seconds=${2:-600}
fi
case $seconds in
  ''|*[!0-9]*)
    echo "seconds must be a whole number: $seconds" >&2
    exit 2 ;;
esac
case $parallel in
  ''|0|*[!0-9]*)
    echo "targets at a time must be a whole number above 0: $parallel" >&2
    exit 2 ;;
esac
make_build

mapfile -t targets < <(find "$build/fuzz" -maxdepth 1 -type f -perm -u+x -printf '%f\n' | sort)
if [ "$target" != all ]; then
  found=0
  for t in "${targets[@]}"; do [ "$t" = "$target" ] && found=1; done
  if [ $found -eq 0 ]; then
    echo "no fuzz target $target; there are: ${targets[*]}" >&2
    exit 2
  fi
  targets=("$target")
fi
if [ ${#named[@]} -gt 0 ]; then
  for n in "${named[@]}"; do
    if [ ! -x "$build/fuzz/$n" ]; then
      echo "no fuzz target $n; there are: ${targets[*]}" >&2
      exit 2
    fi
  done
  targets=("${named[@]}")
fi

results="$build/fuzz-logs/results"
rm -rf "$results"
mkdir -p "$results"

# Runs one target; its summary line goes to results/<target> and its exit status to
# results/<target>.failed when it failed.
run_target() {
  local t=$1
  local seeds="$build/fuzz/seeds/$t"
  if [ -z "$(find "$seeds" -type f -size +0c 2>/dev/null | head -n 1)" ]; then
    printf '%-30s no seed inputs in %s\n' "$t" "$seeds" >"$results/$t"
    touch "$results/$t.failed"
    return
  fi
  # Options of the target's own (a larger input cap), written by the build.
  local options=()
  read -r -a options <"$build/fuzz/$t.options" || options=()
  local corpus="$build/corpus/$t" crashes="$build/crashes/$t" log="$build/fuzz-logs/$t.log"
  mkdir -p "$corpus" "$crashes"
  local before after found rc execs cov
  before=$(find "$crashes" -type f | wc -l)
  # The files a target writes for its inputs go to a folder of its own, emptied first.
  local scratch="$build/fuzz-tmp/$t"
  rm -rf "$scratch" && mkdir -p "$scratch"
  echo "== $t: $seconds s (log $log)"
  # -fork keeps going after a crash, a timeout or an out-of-memory input, so one fault does not
  # end the session; each such input is kept under crashes/ and counts as a failure.
  set +e
  TMPDIR="$scratch" ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/fuzz/$t" -max_total_time="$seconds" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 \
    -ignore_ooms=1 -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=256 \
    ${options[@]+"${options[@]}"} -print_final_stats=1 -close_fd_mask=3 \
    -artifact_prefix="$crashes/" "$corpus" "$seeds" >"$log" 2>&1
  rc=$?
  set -e
  # Fork mode reports "#<executions>: cov: <edges> ..."; a single process the final stats.
  execs=$({ grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$' ||
            grep -Eo '^#[0-9]+' "$log" | tr -d '#'; } | tail -n 1 || true)
  cov=$(grep -Eo '^#[0-9]+:?[[:space:]]+([A-Z]+[[:space:]]+)?cov: [0-9]+' "$log" |
    grep -Eo '[0-9]+$' | tail -n 1 || true)
  after=$(find "$crashes" -type f | wc -l)
  found=$((after - before))
  # Marked failed before the summary is written, and the summary's searches may find nothing (a
  # process that dies at exit after its input prints no sanitizer report): a failure never ends
  # up reported as a pass.
  if [ "$found" -gt 0 ] || [ $rc -ne 0 ]; then touch "$results/$t.failed"; fi
  {
    printf '%-30s %12s executions %7s edges %4d new failing inputs (%d kept)\n' "$t" \
      "${execs:-?}" "${cov:-?}" "$found" "$after"
    if [ "$found" -gt 0 ]; then
      { find "$crashes" -type f -newer "$log.start" -printf '    %p\n' 2>/dev/null || true; } |
        head -n 10
      { grep -E '^(==[0-9]+==ERROR|SUMMARY): ' "$log" || true; } | sort -u | head -n 10 |
        sed 's/^/    /'
    fi
  } >"$results/$t" || true
}

mkdir -p "$build/fuzz-logs"
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  touch "$build/fuzz-logs/$t.log.start"
  run_target "$t" &
done
wait

status=0
echo
for t in "${targets[@]}"; do
  cat "$results/$t"
  [ -e "$results/$t.failed" ] && status=1
done
echo "failing inputs (crash-, timeout-, oom-, leak-): $build/crashes/<target>/"
exit $status
