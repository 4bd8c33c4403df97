#!/usr/bin/env bash
# Installs what is missing; builds the normal build (deliverables, demos and benchmarks), runs the
# demos, the intelligibility check and every benchmark's quick mode there;
# builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs the whole suite there, each
# test in a process of its own and, in the same CTest run, every GoogleTest program whole, once, in
# a temporary folder of its own that must be empty afterwards; then the fuzz targets' short pass.
# Independent phases that leave a processor idle run beside others (their output in build-logs/).
# Prints the seconds and processor seconds of each phase at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
jobs=$(nproc)
export PATH=/usr/lib/jvm/java-17-openjdk-amd64/bin:$PATH
. "$root/scripts/timing.sh"

phase "packages" "$root/scripts/setup.sh" --packages-only
# Phases that leave a processor idle (one process at a time) run beside others; their output goes
# to a log in build-logs/, printed when one fails (phase_wait, and the report at the end).
export KQ_PHASE_LOGS="$root/build-logs"
rm -rf "$KQ_PHASE_LOGS"
# The checks that need no build, beside the normal build's configuration and compilation.
phase_bg "document paths (README, docs, family pages)" "$root/scripts/check_doc_paths.sh"
# Every figure of the benchmark page measured on the checkout's sources (no build needed).
phase_bg "benchmark page measured on these sources" "$root/scripts/check_bench_page.sh"
phase_bg "format (clang-format; CMake, Python, shell and Java lines; whole tree)" \
  "$root/scripts/check_format.sh"
# The normal build leaves out debug information, as the armhf build does: the code is the same
# (GCC's -g does not change it), nothing is debugged here, and writing it costs compile and link
# time.
phase "configure (normal)" "$root/scripts/setup.sh" --configure-only "$root/build" -DKQ_WERROR=ON \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG"
phase "build (normal: deliverables, demos, sentence speaker)" \
  cmake --build "$root/build" -j"$jobs" --target demos znt_speak_sentences
phase_wait
# The demos run one program at a time: beside the benchmarks' build and quick modes (they work in
# build/demo-output and build/demo-tmp).
phase_bg "demos" "$root/scripts/demo.sh" "$root/build"
# Every benchmark's quick mode (small data, answers of both sides checked, no timing goal) in the
# build the benchmarks measure.
phase "build (normal: benchmarks)" cmake --build "$root/build" -j"$jobs" --target benchmarks
phase "benchmarks' quick modes (normal build)" ctest --test-dir "$root/build" --output-on-failure \
  -j"$jobs" -L bench
# The intelligibility check measures the optimised engine: it runs in the normal build, not under
# the sanitizers, beside the sanitizer build (once the benchmarks' CTest run is over: one CTest
# run at a time in a build folder); it has stretches of one process, and works in a folder of its
# own.
phase_bg "intelligibility (normal build)" ctest --test-dir "$root/build" --output-on-failure \
  -L intelligibility

# The benchmarks are built and run in the normal build, which they measure; the sanitizer build,
# which would only compile them, leaves them out. Clang builds it: the same sanitizers, the
# instrumented code compiled in half GCC's time; the normal and armhf builds stay GCC's, so both
# compilers build the code with every warning an error.
phase "configure (sanitizers)" "$root/scripts/setup.sh" --configure-only "$root/build-asan" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DSANITIZE=ON -DKQ_GTEST_WHOLE=ON -DKQ_WERROR=ON -DKQ_BENCHMARKS=OFF
phase "build (sanitizers)" cmake --build "$root/build-asan" -j"$jobs"
# The suite's temporary files (TMPDIR, and Java's temporary folder) go to a fresh folder, which
# must be empty again when the suite is done; the JVMs keep no performance-data files in /tmp.
# The folder's path is at least 200 characters long wherever the checkout lies, so no test can
# pass only because the checkout's path is short.
suite_base="$root/build-asan/suite-tmp"
rm -rf "$suite_base"
suite_tmp=$("$root/scripts/deep_dir.sh" "$suite_base" 200)
# Mesa keeps no shader disk cache and its software rasteriser draws in the calling thread: threads
# of Mesa's that end while the program exits can crash LeakSanitizer's exit-time tracer (seen with
# the cache thread on a run pinned to few cores, and once with a GL test on six).
# CTest runs each test in a process of its own; in the same run each GoogleTest program runs whole
# once as well (the tests `<program>.whole`, label whole, started first), so a test that holds only
# because of the tests run before it in the same process (or only without them) fails here. One
# schedule for both keeps every processor busy until the end.
phase "suite and every GoogleTest program whole, once (sanitizers)" \
  env ASAN_OPTIONS=detect_leaks=1 \
  TMPDIR="$suite_tmp" MESA_SHADER_CACHE_DISABLE=true LP_NUM_THREADS=0 \
  JAVA_TOOL_OPTIONS="-Djava.io.tmpdir=$suite_tmp -XX:-UsePerfData" \
  ctest --test-dir "$root/build-asan" --output-on-failure -j"$jobs" -LE intelligibility
phase "nothing left in the suite's temporary folder" "$root/scripts/check_empty.sh" "$suite_tmp" \
  "$suite_base"

# Every fuzz target (clang, libFuzzer, ASan+UBSan), each for a short fixed number of inputs.
phase "fuzz (build and brief runs)" "$root/scripts/fuzz.sh" --ci
phase_wait
