#!/usr/bin/env bash
# The benchmark page's check on a temporary copy of two benchmarks' sources: a page written from
# their runs passes; a measured source or header changed, or a declared benchmark without a row,
# fails it and names the benchmark; a second benchmark's run rewrites only its own row.
#
# Usage: bench_page_test.sh <build dir> <bench> <other bench>   (both built in the build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1 one=$2 two=$3
page_py="$root/scripts/bench_page.py"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
runs="$tmp/runs" tree="$tmp/tree"
mkdir -p "$runs" "$tree/docs"

fail() { echo "FAILED: $*" >&2; exit 1; }

# Records one benchmark's sources, copies them into the tree and leaves a run's output (with a
# line of the platform log and, unless $3 is "unsaid", what the machine does to its ratio) and
# a second run's (its figure $4, the same as the first by default).
run() {
  local b=$1 figure=$2 machine="machine: dependent: the peer's vector units"
  python3 "$page_py" record "$build" "$runs" "$b"
  tail -n +2 "$runs/$b.sources" | while read -r p; do
    p=${p%#build-settings}
    mkdir -p "$tree/$(dirname "$p")"
    cp "$root/$p" "$tree/$p"
  done
  [ "${3:-}" != unsaid ] || machine=""
  printf 'timed: %s work\npeer: its peer\n%s\nE/Engine: speaking 80 bytes\n%s\n' "$b" \
    "$machine" "$figure" > "$runs/$b.full.out"
  echo "memory: ours 10 KiB, peer 20 KiB" >> "$runs/$b.full.out"
  printf '%s\n' "${4:-$figure}" > "$runs/$b.again.out"
  echo 0 > "$runs/$b.again.rc"
  echo 0 > "$runs/$b.full.rc"
  echo 3 > "$runs/$b.seconds"
  KQ_BENCH_PAGE_ROOT="$tree" python3 "$page_py" write "$tree/docs/BENCHMARKS.md" "$runs" \
    "2026-01-01 00:00 UTC" 3 "0 0 0" "0 0 0" 1 "$b" > /dev/null
}
check() { python3 "$page_py" check --root "$tree" "$@" > "$tmp/check.out" 2>&1; }

run "$one" "work of 10 records: ratio median 0.50 (0.40..0.60) over 5 rounds"
row=$(grep "^| \`$one\` |" "$tree/docs/BENCHMARKS.md") || fail "no row of $one"
for want in "over 5 rounds | memory: ours 10 KiB, peer 20 KiB |" \
  "| dependent: the peer's vector units | 1 of 1 figures within the first run's spread |" \
  "sources \`"; do
  [[ $row == *"$want"* ]] || fail "the row of $one lacks \"$want\": $row"
done
if grep -q "speaking 80 bytes" "$tree/docs/BENCHMARKS.md"; then fail "the log is on the page"; fi
check "$one" || fail "a fresh page fails the check: $(cat "$tmp/check.out")"

# Each kind of measured file: the benchmark's own source, a library's source and a header, and
# the build description of a folder.
mapfile -t measured < <(tail -n +2 "$runs/$one.sources" | sed "s/^ *//" |
  grep -v "#build-settings$")
# The first measured file matching the pattern $1 and not $2. No pipe: a reader that stops at its
# first match would cut its writer off, which pipefail reports as a failure now and then.
first() {
  local p
  for p in "${measured[@]}"; do
    if [[ $p =~ $1 ]] && ! [[ -n ${2:-} && $p =~ $2 ]]; then
      echo "$p"
      return 0
    fi
  done
  return 1
}
own=$(first '/bench/') || fail "no own source of $one"
lib=$(first '\.cpp$' '/bench/') || fail "no library"
header=$(first '\.h$') || fail "no header of $one"
cmakelists=$(first 'CMakeLists\.txt$') || fail "no CMake file"
for f in "$own" "$lib" "$header" "$cmakelists"; do
  cp "$tree/$f" "$tmp/saved"
  echo "// changed" >> "$tree/$f"
  if check "$one"; then fail "the check passes with $f changed"; fi
  grep -q "stale: $one .*sources changed" "$tmp/check.out" || fail "$(cat "$tmp/check.out")"
  grep -q "run again: scripts/bench.sh build $one" "$tmp/check.out" || fail "no command to run"
  cp "$tmp/saved" "$tree/$f"
  check "$one" || fail "the check still fails with $f restored: $(cat "$tmp/check.out")"
done
# The build's settings count, the rest of the top build description does not.
cp "$tree/CMakeLists.txt" "$tmp/saved"
echo "# a comment" >> "$tree/CMakeLists.txt"
echo "add_subdirectory(another_deliverable)" >> "$tree/CMakeLists.txt"
check "$one" || fail "a new deliverable in the top CMakeLists.txt fails the check"
sed -i 's/set(CMAKE_BUILD_TYPE RelWithDebInfo)/set(CMAKE_BUILD_TYPE Debug)/' "$tree/CMakeLists.txt"
if check "$one"; then fail "the check passes with the build type changed"; fi
cp "$tmp/saved" "$tree/CMakeLists.txt"
sed -i 's/-DCMAKE_BUILD_TYPE=RelWithDebInfo/-DCMAKE_BUILD_TYPE=Debug/' "$tree/scripts/setup.sh"
if check "$one"; then fail "the check passes with the configured build type changed"; fi
cp "$root/scripts/setup.sh" "$tree/scripts/setup.sh"
check "$one" || fail "the check still fails with the settings restored: $(cat "$tmp/check.out")"
rm "$tree/$own"
if check "$one"; then fail "the check passes with $own gone"; fi

# A declared benchmark without a row fails the whole-page check; its run adds its row and keeps
# the first one's as it was.
cp "$root/$own" "$tree/$own"
run "$two" "other work: ratio median 2.00 (1.50..2.50) over 5 rounds"
check "$one" "$two" || fail "two fresh rows fail the check: $(cat "$tmp/check.out")"
grep -qxF "$row" "$tree/docs/BENCHMARKS.md" || fail "the row of $one changed with the run of $two"
grep -q "^| \`$two\` |.*ratio median 2.00" "$tree/docs/BENCHMARKS.md" || fail "no row of $two"
grep -q "^### \`$one\`" "$tree/docs/BENCHMARKS.md" || fail "the output of $one went"
if check; then
  # Only when the copied CMake files declare no benchmark but the two.
  [ "$(KQ_BENCH_PAGE_ROOT="$tree" python3 "$page_py" declared | wc -l)" = 2 ] ||
    fail "benchmarks without rows pass the check"
else
  grep -q "no row on the page" "$tmp/check.out" || fail "$(cat "$tmp/check.out")"
fi

# A second run's figure outside the first run's spread is named with both.
run "$two" "other work: ratio median 2.00 (1.50..2.50) over 5 rounds" "" \
  "other work: ratio median 3.00 (2.90..3.10) over 5 rounds"
moved="| 0 of 1 figures within the first run's spread<br>other work 3 (first run 2 (1.5..2.5)) |"
grep -qF "$moved" "$tree/docs/BENCHMARKS.md" ||
  fail "the moved figure of $two is not named: $(grep "$two" "$tree/docs/BENCHMARKS.md")"

# A run that says nothing of the machine is written, named on the page, and fails the write.
if (run "$two" "other work: ratio median 2.00 (1.50..2.50) over 5 rounds" unsaid); then
  fail "a run without a machine: line passes"
fi
grep -q "Saying nothing of the machine.*\`$two\`" "$tree/docs/BENCHMARKS.md" ||
  fail "the page does not name $two as saying nothing of the machine"
echo "the page's check holds"
