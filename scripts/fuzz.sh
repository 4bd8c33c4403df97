#!/usr/bin/env bash
# Fuzzing of the file parsers (libFuzzer, clang, ASan + UBSan) in build-fuzz/.
#
#   scripts/fuzz.sh --ci             configure and build build-fuzz, then run every target briefly
#                                    (a fixed number of inputs and a fixed seed: ctest -L fuzz)
#   scripts/fuzz.sh [target] [secs]  build, then run one target (default: all) for secs seconds each
#                                    (default 600); the corpus grows in build-fuzz/corpus/<target>/,
#                                    crash inputs are kept in build-fuzz/crashes/<target>/.
#
# A crash, an input that runs longer than 10 s, one that makes a single allocation of 256 MiB or
# more and one that needs more than 2 GiB in all are failures alike; so is a target whose seed
# folder is empty.
# Prints executions and new failing inputs per target; exits 1 when a target failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
configure=(-DFUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)

if [ "${1:-}" = "--ci" ]; then
  "$root/scripts/setup.sh" "$build" "${configure[@]}"
  exec ctest --test-dir "$build" -L fuzz --output-on-failure -j"$(nproc)"
fi

target=${1:-all}
seconds=${2:-600}
case $seconds in ''|*[!0-9]*) echo "seconds must be a whole number: $seconds" >&2; exit 2 ;; esac
"$root/scripts/setup.sh" "$build" "${configure[@]}"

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

status=0
summary=()
for t in "${targets[@]}"; do
  seeds="$build/fuzz/seeds/$t"
  if [ -z "$(find "$seeds" -type f -size +0c 2>/dev/null | head -n 1)" ]; then
    summary+=("$(printf '%-28s no seed inputs in %s' "$t" "$seeds")")
    status=1
    continue
  fi
  # Options of the target's own (a larger input cap), written by the build.
  read -r -a options < "$build/fuzz/$t.options" || options=()
  corpus="$build/corpus/$t" crashes="$build/crashes/$t" log="$build/fuzz-logs/$t.log"
  mkdir -p "$corpus" "$crashes" "$(dirname "$log")"
  before=$(find "$crashes" -type f | wc -l)
  # The files a target writes for its inputs go to a folder of its own, emptied first.
  scratch="$build/fuzz-tmp/$t"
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
  # Fork mode reports "#<executions>: cov: ..."; a single process reports the final stats.
  execs=$({ grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$' ||
            grep -Eo '^#[0-9]+' "$log" | tr -d '#'; } | tail -n 1 || true)
  after=$(find "$crashes" -type f | wc -l)
  found=$((after - before))
  summary+=("$(printf '%-28s %12s executions %4d new failing inputs (%d kept)' "$t" "${execs:-?}" "$found" "$after")")
  if [ "$found" -gt 0 ] || [ $rc -ne 0 ]; then status=1; fi
done
echo
printf '%s\n' "${summary[@]}"
echo "failing inputs (crash-, timeout-, oom-): $build/crashes/<target>/"
exit $status
