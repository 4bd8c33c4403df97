# Build helpers shared by every deliverable.
#
# kq_subsystem(<target> DELIVERABLES <deliverable...> SOURCES <files...> [LIBS <libs...>])
#   A subsystem: static PIC library, linked whole-archive into each named deliverable.
#   Public include dirs: the folder's include/ (if present) and the folder itself.
# kq_deliverable(<name> SHARED|EXECUTABLE [LIBS <libs...>])
#   The deliverable, made of every subsystem registered for it (lib<name>.so or program <name>).
# kq_gtest(<target> SOURCES <files...> [LIBS <libs...>] [LABELS <labels...>])
#   A GoogleTest program; CTest runs each of its tests in a process of its own.
#   With KQ_GTEST_WHOLE, the program also runs whole as the CTest `<target>.whole` (label whole).
# kq_gtest_list()
#   <build>/gtest_programs.txt: every kq_gtest program and the folder its tests run in, one per
#   line, a tab between them (scripts/gtest_whole.sh runs each program whole).
# kq_java_test(<name> LIBRARY <target> MAIN <class> SOURCES <files...> [ARGS ...]
#              [ENV VAR=value ...])
#   javac with java/ and platform/testing/java (the checks every test program makes through
#   kq.testing.Checks) on the source path, then `java -Djava.library.path=...` as a CTest (label
#   jvm).
# kq_exports_test(<name> LIBRARY <target> ALLOW <ERE> [REQUIRE <symbol...>])
#   Every dynamic symbol the library defines must match ALLOW; each REQUIRE symbol must be there.
# kq_exports_test(<name> LIBRARY <target> EXACT <sorted list file>)
#   The dynamic symbols the library defines are exactly the names of the file.
# Test programs, JVM tests and export tests named in KQ_ARMHF_TESTS get the label armhf, and the
# target armhf_tests builds them and what they run (see scripts/test-armhf.sh).
# kq_bench(<target> SOURCES <files...> [LIBS <libs...>])
#   A benchmark, built into <build>/bench/ (into `all` with KQ_BENCHMARKS, and always into the
#   target `benchmarks`). Run without arguments it runs in full (scripts/bench.sh runs every one so,
#   each pinned to a core of its own, and writes docs/BENCHMARKS.md from what they print).
#   Quick mode: `<target> --quick` builds small generated data, checks that both sides' answers are
#   equal, runs two rounds and prints its lines as a full run does, with no timing goal; it exits
#   non-zero when the answers differ or a peer cannot run. The normal build runs it as the CTest
#   `<target>.quick` (label bench); the sanitizer build and builds without KQ_BENCHMARKS only
#   build it, or not. With KQ_BENCH_SKEW=1 in its environment a benchmark alters one side's
#   answer before its check, so its run must fail (scripts/bench.sh --skew runs every quick mode
#   so and expects each to fail).
#   What it prints, one item a line: `timed: ...` (what is timed), `peer: ...`, the ratio lines
#   (`<what>: ratio [median] M (min..max) over N ...`, our time over the peer's), result rows and
#   `memory: ...` (each side's).
#   The first benchmark declared also brings the CTest `bench_page_fresh` (label bench:
#   scripts/check_bench_page.sh, every figure of docs/BENCHMARKS.md measured on the checkout's
#   sources), the second `bench_page_check` (cmake/bench_page_test.sh: that check on copies of
#   the two benchmarks' sources).
# kq_demos(<demo>...)
#   The `demos` target (every deliverable and the named demo programs) and <build>/demos.txt, one
#   line per run: program path, a tab, its arguments. A demo written "name|args" runs with args.
# kq_fuzz(<target> SOURCES <files...> LIBS <libs...> SEED_TOOL <exe target> [SEED_ARGS <args...>]
#         [MAX_LEN <bytes>])
#   A libFuzzer target (only with -DFUZZ=ON; otherwise nothing), built into <build>/fuzz/. Its seed
#   corpus is <build>/fuzz/seeds/<target>/: at build time the folder is emptied and SEED_TOOL runs
#   as `<SEED_TOOL> <SEED_ARGS...> <seed folder>` (the folder always comes last, already made) and
#   writes one file per seed into it; seeds are what lets a brief run reach the parser's main path,
#   so a target without a seed tool does not configure and one whose folder stays empty fails.
#   MAX_LEN raises the input size cap (libFuzzer's default is 4 KiB, at most 1 MiB from the seeds)
#   for formats whose smallest sound file is larger; it is kept in <build>/fuzz/<target>.options
#   for scripts/fuzz.sh. A CTest `fuzz_<target>` (label fuzz) runs the target for KQ_FUZZ_RUNS
#   inputs with a fixed seed from those seeds (a folder of slow targets may scale the variable down
#   before the call); an input that crashes, runs longer than KQ_FUZZ_TIMEOUT seconds, makes one
#   allocation of KQ_FUZZ_MALLOC_MB or more or holds more than KQ_FUZZ_MEMORY_MB in all fails it,
#   and so does a file left under the TMPDIR it gets. scripts/fuzz.sh runs it at length. Targets
#   keep their files in kq/fuzz_dir.h's folder.
#   Seed coverage: `<target>.covers` beside the target's first source names the functions its seeds
#   must reach, one a line (`<function> [<edges>]`: entered, or at least <edges> of its edges
#   covered; `<a>|<b>`: either function, for a function built twice for two kinds of processor;
#   `#` starts a comment); it is copied to <build>/fuzz/<target>.covers. Before the brief
#   run, the CTest runs the seeds alone (-runs=0 -print_coverage=1) and fails when one of those
#   functions falls short, when the list is missing or empty, or when a seed is longer than the
#   target's input cap (MAX_LEN, else libFuzzer's 1 MiB), which libFuzzer would cut.
#   A fuzz folder's `fuzz_targets.cmake`, beside the first source of one of its targets, is read
#   after that target: targets kept wholly inside the folder.
#
# Build speed: subsystem libraries and test programs are unity builds (KQ_UNITY, on by default; a
# file that cannot share a unit sets SKIP_UNITY_BUILD_INCLUSION), every test program reuses one
# precompiled GoogleTest header (kq_gtest_pch), test programs and benchmarks of a sanitizer build
# compile at -O0 (the code under test at -O1), and mold links when it is installed.

option(KQ_UNITY "Unity builds of subsystem libraries and test programs" ON)
# Benchmarks measure this machine's builds; a build that only runs the suite (the armhf pass) leaves
# them out of `all` (each stays a target of its own).
option(KQ_BENCHMARKS "Build the benchmarks with everything else" ON)
# test.sh runs every test program whole inside the suite's CTest run (one schedule for both kinds
# of run) instead of as a phase of its own.
option(KQ_GTEST_WHOLE "Run each GoogleTest program whole as a CTest test too (label whole)" OFF)

add_custom_target(armhf_tests)

# Whether <name> is one of the word-size tests (label armhf); <deps> are built by armhf_tests.
function(_kq_armhf_test name out)
  if(name IN_LIST KQ_ARMHF_TESTS)
    set_property(GLOBAL APPEND PROPERTY KQ_ARMHF_FOUND ${name})
    add_dependencies(armhf_tests ${ARGN})
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Fails the configuration when a name in KQ_ARMHF_TESTS is no test of the build: a misspelt name
# would otherwise drop its program from the 32-bit pass without a word. A build of some folders
# only (KQ_ONLY) leaves out the others' tests, so there the list cannot be checked.
function(kq_armhf_check)
  if(KQ_ONLY)
    return()
  endif()
  get_property(found GLOBAL PROPERTY KQ_ARMHF_FOUND)
  set(unknown ${KQ_ARMHF_TESTS})
  if(found)
    list(REMOVE_ITEM unknown ${found})
  endif()
  if(unknown)
    list(JOIN unknown ", " unknown)
    message(FATAL_ERROR "KQ_ARMHF_TESTS names what is no test of this build: ${unknown}")
  endif()
endfunction()

find_program(KQ_MOLD mold)
if(KQ_MOLD)
  # A cross compiler asks for its own prefixed linker under -fuse-ld=mold; mold's folder with a
  # plain `ld` serves every target.
  get_filename_component(kq_mold_ld ${KQ_MOLD} DIRECTORY)
  get_filename_component(kq_mold_ld ${kq_mold_ld}/../libexec/mold ABSOLUTE)
  if(NOT CMAKE_CROSSCOMPILING)
    add_link_options(-fuse-ld=mold)
  elseif(EXISTS ${kq_mold_ld}/ld)
    add_link_options(-B${kq_mold_ld})
  endif()
endif()

function(kq_subsystem target)
  cmake_parse_arguments(A "" "" "DELIVERABLES;SOURCES;LIBS" ${ARGN})
  add_library(${target} STATIC ${A_SOURCES})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${KQ_UNITY})
  # Stand-ins stay objects of their own: tests replace them with their own definitions, which
  # only works while nothing else shares their object.
  foreach(src IN LISTS A_SOURCES)
    if(src MATCHES "stand_?ins?\\.cpp$")
      set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  set(incs ${CMAKE_CURRENT_SOURCE_DIR})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    list(PREPEND incs ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  target_include_directories(${target} PUBLIC ${incs})
  target_link_libraries(${target} PUBLIC kq_platform_headers ${A_LIBS})
  foreach(d IN LISTS A_DELIVERABLES)
    set_property(GLOBAL APPEND PROPERTY KQ_PARTS_${d} ${target})
  endforeach()
endfunction()

function(kq_deliverable name kind)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  get_property(parts GLOBAL PROPERTY KQ_PARTS_${name})
  # A deliverable may have no sources of its own: give it an empty unit to hang the link on.
  set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_deliverable.cpp)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "// Everything comes from the subsystem archives.\n")
  endif()
  if(kind STREQUAL "SHARED")
    add_library(${name} SHARED ${stub})
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  elseif(kind STREQUAL "EXECUTABLE")
    add_executable(${name} ${stub})
  else()
    message(FATAL_ERROR "kq_deliverable: kind must be SHARED or EXECUTABLE")
  endif()
  # Each archive goes in whole (so no entry point is dropped), then once more as a plain target for
  # its usage requirements; subsystems may link each other without clashing.
  set(whole "")
  foreach(p IN LISTS parts)
    list(APPEND whole "$<TARGET_FILE:${p}>")
  endforeach()
  if(parts)
    add_dependencies(${name} ${parts})
    target_link_libraries(${name} PRIVATE -Wl,--whole-archive ${whole} -Wl,--no-whole-archive)
  endif()
  target_link_libraries(${name} PRIVATE ${parts} ${A_LIBS})
  set_property(GLOBAL APPEND PROPERTY KQ_ALL_DELIVERABLES ${name})
  set_target_properties(${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
endfunction()

# Compile options shared by the test programs and their precompiled header.
function(_kq_gtest_flags target)
  # GCC 12 warns falsely on std::string and vector copies inlined into test bodies at -O2.
  target_compile_options(${target} PRIVATE
    $<$<CXX_COMPILER_ID:GNU>:-Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread>)
  _kq_sanitize_unoptimised(${target})
endfunction()

# In the sanitizer build the code under test (libraries, fixtures) is built at -O1; the test
# programs' own sources and the benchmarks (measured in the normal build) at -O0, which compiles
# them in about half the time. In a cross build (armhf, its tests run under the emulator) the code
# under test keeps the normal build's optimisation and the test programs' own sources are built at
# -O1: their checks do the same, compiled in less time, and run fast enough under the emulator.
function(_kq_sanitize_unoptimised target)
  if(SANITIZE AND NOT FUZZ)
    target_compile_options(${target} PRIVATE -O0)
  elseif(CMAKE_CROSSCOMPILING)
    target_compile_options(${target} PRIVATE -O1)
  endif()
endfunction()

function(kq_gtest target)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  target_link_libraries(${target} PRIVATE ${A_LIBS} kq_testing GTest::gtest_main GTest::gmock)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${KQ_UNITY})
  _kq_gtest_flags(${target})
  # One precompiled GoogleTest header for every test program (compiling it takes seconds).
  if(NOT TARGET kq_gtest_pch)
    set(main ${PROJECT_BINARY_DIR}/kq_gtest_pch.cpp)
    if(NOT EXISTS ${main})
      file(WRITE ${main} "int main() { return 0; }\n")
    endif()
    add_executable(kq_gtest_pch EXCLUDE_FROM_ALL ${main})
    target_link_libraries(kq_gtest_pch PRIVATE GTest::gtest GTest::gmock)
    target_precompile_headers(kq_gtest_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
    _kq_gtest_flags(kq_gtest_pch)
  endif()
  target_precompile_headers(${target} REUSE_FROM kq_gtest_pch)
  # CTest starts a test program once per test: linked as a fixed-address program, it starts without
  # the loader applying hundreds of thousands of relative relocations to the sanitizer build's
  # large data sections (about a quarter of an empty run's time there).
  target_link_options(${target} PRIVATE -no-pie)
  _kq_armhf_test(${target} armhf ${target})
  if(armhf)
    list(APPEND A_LABELS armhf)
  endif()
  # The discovered tests' properties are set by a script of our own that CTest reads after the
  # discovery script: discovery passes its PROPERTIES on as one flat list, so a label list (own
  # label plus armhf) would lose every label but the first and the entries after it.
  set(props "")
  if(A_LABELS)
    string(APPEND props " LABELS [==[${A_LABELS}]==]")
  endif()
  if(SANITIZE)
    string(APPEND props " ENVIRONMENT [==[LSAN_OPTIONS=suppressions="
           "${PROJECT_SOURCE_DIR}/platform/testing/lsan.supp]==]")
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       TEST_LIST ${target}_TESTS)
  if(props)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_test_properties.cmake)
    file(CONFIGURE OUTPUT ${script} @ONLY CONTENT
"# Properties of every test discovered in ${target} (written by kq_gtest).
if(NOT \"\${${target}_TESTS}\" STREQUAL \"\")
  set_tests_properties(\${${target}_TESTS} PROPERTIES${props})
endif()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
  endif()
  set_property(GLOBAL APPEND PROPERTY KQ_GTEST_PROGRAMS
               "$<TARGET_FILE:${target}>\t${CMAKE_CURRENT_BINARY_DIR}")
  if(KQ_GTEST_WHOLE)
    # The program whole, in the folder its tests run in, with leaks checked and the suite's
    # suppressions (as scripts/gtest_whole.sh runs it). A high cost makes CTest start these long
    # runs first, so the per-test runs fill the other processors around them.
    add_test(NAME ${target}.whole COMMAND ${target} --gtest_brief=1
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set(whole_env "")
    if(SANITIZE)
      set(whole_env "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/platform/testing/lsan.supp")
    endif()
    set_tests_properties(${target}.whole PROPERTIES LABELS whole COST 10000
                         ENVIRONMENT "${whole_env}")
  endif()
endfunction()

function(kq_gtest_list)
  get_property(programs GLOBAL PROPERTY KQ_GTEST_PROGRAMS)
  list(JOIN programs "\n" lines)
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/gtest_programs.txt CONTENT "${lines}\n")
endfunction()

function(kq_java_test name)
  cmake_parse_arguments(A "" "LIBRARY;MAIN" "SOURCES;ARGS;ENV" ${ARGN})
  set(classes ${CMAKE_CURRENT_BINARY_DIR}/${name}_classes)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}.javac.stamp)
  file(GLOB_RECURSE lib_java CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/java/*.java
       ${PROJECT_SOURCE_DIR}/platform/testing/java/*.java)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${classes}
    COMMAND ${Java_JAVAC_EXECUTABLE} -nowarn -encoding UTF-8 -d ${classes}
            -sourcepath ${PROJECT_SOURCE_DIR}/java:${PROJECT_SOURCE_DIR}/platform/testing/java
            ${A_SOURCES}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${A_SOURCES} ${lib_java}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    COMMENT "javac ${name}")
  add_custom_target(${name}_javac ALL DEPENDS ${stamp})
  add_dependencies(${name}_javac ${A_LIBRARY})
  add_test(NAME ${name}
    COMMAND ${Java_JAVA_EXECUTABLE} -Xcheck:jni -Djava.library.path=$<TARGET_FILE_DIR:${A_LIBRARY}>
            -cp ${classes} ${A_MAIN} ${A_ARGS})
  set(env ${A_ENV})
  if(KQ_ASAN_RUNTIME)
    # The JVM must start with the sanitizer runtime loaded; it handles its own SIGSEGV.
    list(APPEND env "LD_PRELOAD=${KQ_ASAN_RUNTIME}"
         "ASAN_OPTIONS=detect_leaks=0:handle_segv=0:allow_user_segv_handler=1:use_sigaltstack=0")
  endif()
  set(labels jvm)
  _kq_armhf_test(${name} armhf ${name}_javac)
  if(armhf)
    list(APPEND labels armhf)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" ENVIRONMENT "${env}")
endfunction()

function(kq_exports_test name)
  cmake_parse_arguments(A "" "LIBRARY;ALLOW;EXACT" "REQUIRE" ${ARGN})
  if(A_EXACT)
    add_test(NAME ${name}
      COMMAND ${PROJECT_SOURCE_DIR}/cmake/check_exports.sh $<TARGET_FILE:${A_LIBRARY}> --exact
              ${A_EXACT})
  else()
    add_test(NAME ${name}
      COMMAND ${PROJECT_SOURCE_DIR}/cmake/check_exports.sh $<TARGET_FILE:${A_LIBRARY}> "${A_ALLOW}"
              ${A_REQUIRE})
  endif()
  if(SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set_tests_properties(${name} PROPERTIES ENVIRONMENT KQ_EXPORTS_LIBRARY_TEMPLATES=1)
  endif()
  _kq_armhf_test(${name} armhf ${A_LIBRARY})
  if(armhf)
    set_tests_properties(${name} PROPERTIES LABELS armhf)
  endif()
endfunction()

function(kq_bench target)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(KQ_BENCHMARKS)
    add_executable(${target} ${A_SOURCES})
  else()
    add_executable(${target} EXCLUDE_FROM_ALL ${A_SOURCES})
  endif()
  if(NOT TARGET benchmarks)
    add_custom_target(benchmarks)
  endif()
  add_dependencies(benchmarks ${target})
  # The benchmark page: every figure measured on the checkout's sources, and a test of that check
  # on copies of the first two benchmarks' sources (built by `benchmarks` before the label runs).
  get_property(page_benches GLOBAL PROPERTY KQ_BENCH_PAGE_BENCHES)
  list(LENGTH page_benches n)
  if(n LESS 2 AND KQ_BENCHMARKS AND NOT SANITIZE AND NOT FUZZ)
    set_property(GLOBAL APPEND PROPERTY KQ_BENCH_PAGE_BENCHES ${target})
    if(n EQUAL 0)
      add_test(NAME bench_page_fresh COMMAND ${PROJECT_SOURCE_DIR}/scripts/check_bench_page.sh)
      set_tests_properties(bench_page_fresh PROPERTIES LABELS bench)
    else()
      add_test(NAME bench_page_check COMMAND ${PROJECT_SOURCE_DIR}/cmake/bench_page_test.sh
               ${PROJECT_BINARY_DIR} ${page_benches} ${target})
      set_tests_properties(bench_page_check PROPERTIES LABELS bench)
    endif()
  endif()
  target_link_libraries(${target} PRIVATE ${A_LIBS})
  _kq_sanitize_unoptimised(${target})
  # Benchmarks measure the normal build; the sanitizer build only compiles and links them, so their
  # own sources there go without instrumentation and debug information (half the compile time of
  # the Boost peers); the libraries they link stay instrumented, and the sanitizer's runtime with
  # its allocator is linked in (KQ_SANITIZER_RUNTIME tells their sources so).
  if(SANITIZE AND NOT FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=all -g0)
    target_compile_definitions(${target} PRIVATE KQ_SANITIZER_RUNTIME=1)
  endif()
  if(TARGET benchmark::benchmark)
    target_link_libraries(${target} PRIVATE benchmark::benchmark)
  endif()
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
  # The quick mode checks the benchmark's answers in the build it measures; Mesa draws in the
  # calling thread and keeps no shader cache, as in the full runs.
  if(KQ_BENCHMARKS AND NOT SANITIZE AND NOT FUZZ)
    add_test(NAME ${target}.quick COMMAND ${target} --quick)
    set_tests_properties(${target}.quick PROPERTIES LABELS bench TIMEOUT 300 ENVIRONMENT
      "LP_NUM_THREADS=0;MESA_SHADER_CACHE_DISABLE=true")
  endif()
endfunction()

function(kq_demos)
  get_property(deliverables GLOBAL PROPERTY KQ_ALL_DELIVERABLES)
  add_custom_target(demos)
  if(deliverables)
    add_dependencies(demos ${deliverables})
  endif()
  set(lines "")
  foreach(d IN LISTS ARGN)
    string(REPLACE "|" ";" parts "${d}")
    list(POP_FRONT parts exe)
    list(JOIN parts " " args)
    if(TARGET ${exe})
      add_dependencies(demos ${exe})
      string(APPEND lines "$<TARGET_FILE:${exe}>\t${args}\n")
    endif()
  endforeach()
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/demos.txt CONTENT "${lines}")
endfunction()

function(kq_fuzz target)
  cmake_parse_arguments(A "" "SEED_TOOL;MAX_LEN" "SOURCES;LIBS;SEED_ARGS" ${ARGN})
  if(NOT FUZZ)
    return()
  endif()
  if(NOT A_SEED_TOOL)
    message(FATAL_ERROR
            "fuzz target ${target} has no SEED_TOOL: its brief run would start from nothing")
  endif()
  add_executable(${target} ${A_SOURCES})
  target_link_libraries(${target} PRIVATE ${A_LIBS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/platform/include)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
  set_property(GLOBAL APPEND PROPERTY KQ_FUZZ_TARGETS ${target})
  set(seeds ${PROJECT_BINARY_DIR}/fuzz/seeds/${target})
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.seeds.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${seeds}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${seeds}
    COMMAND $<TARGET_FILE:${A_SEED_TOOL}> ${A_SEED_ARGS} ${seeds}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${A_SEED_TOOL}
    COMMENT "seed corpus of ${target}")
  add_custom_target(${target}_seeds DEPENDS ${stamp})
  add_dependencies(${target} ${target}_seeds)
  set(options)
  if(A_MAX_LEN)
    set(options -max_len=${A_MAX_LEN})
  endif()
  list(JOIN options " " options_text)
  file(WRITE ${PROJECT_BINARY_DIR}/fuzz/${target}.options "${options_text}\n")
  list(GET A_SOURCES 0 first_source)
  get_filename_component(first_dir ${first_source} DIRECTORY)
  if(NOT IS_ABSOLUTE "${first_dir}")
    set(first_dir ${CMAKE_CURRENT_SOURCE_DIR}/${first_dir})
  endif()
  set(covers ${PROJECT_BINARY_DIR}/fuzz/${target}.covers)
  if(EXISTS ${first_dir}/${target}.covers)
    configure_file(${first_dir}/${target}.covers ${covers} COPYONLY)
  else()
    file(REMOVE ${covers})
  endif()
  # The work folder gets what the run adds to the corpus; it is emptied first, so every run
  # starts from the seeds alone and, with the fixed seed, takes the same path.
  set(work ${PROJECT_BINARY_DIR}/fuzz/ctest/${target})
  add_test(NAME fuzz_${target}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
            ${PROJECT_SOURCE_DIR}/cmake/fuzz_test.sh $<TARGET_FILE:${target}> ${work} ${seeds}
            ${covers} -runs=${KQ_FUZZ_RUNS} -seed=1 ${options} -timeout=${KQ_FUZZ_TIMEOUT}
            -rss_limit_mb=${KQ_FUZZ_MEMORY_MB} -malloc_limit_mb=${KQ_FUZZ_MALLOC_MB}
            -print_final_stats=1 -close_fd_mask=3)
  set_tests_properties(fuzz_${target} PROPERTIES LABELS fuzz)
  # A fuzz folder may keep targets wholly of its own in `fuzz_targets.cmake` beside its sources:
  # it is read once, after the first target of the folder (with that target's directory scope).
  string(MAKE_C_IDENTIFIER "${first_dir}" folder_key)
  get_property(folder_read GLOBAL PROPERTY KQ_FUZZ_FOLDER_${folder_key})
  if(NOT folder_read AND EXISTS ${first_dir}/fuzz_targets.cmake)
    set_property(GLOBAL PROPERTY KQ_FUZZ_FOLDER_${folder_key} TRUE)
    include(${first_dir}/fuzz_targets.cmake)
  endif()
endfunction()
