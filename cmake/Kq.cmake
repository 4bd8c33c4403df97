# Build helpers shared by every deliverable.
#
# kq_subsystem(<target> DELIVERABLES <deliverable...> SOURCES <files...> [LIBS <libs...>])
#   A subsystem: static PIC library, linked whole-archive into each named deliverable.
#   Public include dirs: the folder's include/ (if present) and the folder itself.
# kq_deliverable(<name> SHARED|EXECUTABLE [LIBS <libs...>])
#   The deliverable, made of every subsystem registered for it (lib<name>.so or program <name>).
# kq_gtest(<target> SOURCES <files...> [LIBS <libs...>] [LABELS <labels...>])
# kq_java_test(<name> LIBRARY <target> MAIN <class> SOURCES <files...> [ARGS ...] [ENV VAR=value ...])
#   javac with java/ on the source path, then `java -Djava.library.path=...` as a CTest (label jvm).
# kq_exports_test(<name> LIBRARY <target> ALLOW <ERE> [REQUIRE <symbol...>])
#   Every dynamic symbol the library defines must match ALLOW; each REQUIRE symbol must be there.
# kq_exports_test(<name> LIBRARY <target> EXACT <sorted list file>)
#   The dynamic symbols the library defines are exactly the names of the file.
# kq_bench(<target> SOURCES <files...> [LIBS <libs...>])

function(kq_subsystem target)
  cmake_parse_arguments(A "" "" "DELIVERABLES;SOURCES;LIBS" ${ARGN})
  add_library(${target} STATIC ${A_SOURCES})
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
  set_target_properties(${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
endfunction()

function(kq_gtest target)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  target_link_libraries(${target} PRIVATE ${A_LIBS} kq_testing GTest::gtest_main GTest::gmock)
  set(props "")
  if(A_LABELS)
    list(APPEND props LABELS "${A_LABELS}")
  endif()
  if(SANITIZE)
    list(APPEND props ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/platform/testing/lsan.supp")
  endif()
  if(props)
    set(props PROPERTIES ${props})
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${props})
endfunction()

function(kq_java_test name)
  cmake_parse_arguments(A "" "LIBRARY;MAIN" "SOURCES;ARGS;ENV" ${ARGN})
  set(classes ${CMAKE_CURRENT_BINARY_DIR}/${name}_classes)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}.javac.stamp)
  file(GLOB_RECURSE lib_java CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/java/*.java)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${classes}
    COMMAND ${Java_JAVAC_EXECUTABLE} -nowarn -encoding UTF-8 -d ${classes}
            -sourcepath ${PROJECT_SOURCE_DIR}/java ${A_SOURCES}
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
  if(SANITIZE)
    # The JVM must start with the sanitizer runtime loaded; it handles its own SIGSEGV.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                    OUTPUT_VARIABLE asan OUTPUT_STRIP_TRAILING_WHITESPACE)
    list(APPEND env "LD_PRELOAD=${asan}"
         "ASAN_OPTIONS=detect_leaks=0:handle_segv=0:allow_user_segv_handler=1:use_sigaltstack=0")
  endif()
  set_tests_properties(${name} PROPERTIES LABELS jvm ENVIRONMENT "${env}")
endfunction()

function(kq_exports_test name)
  cmake_parse_arguments(A "" "LIBRARY;ALLOW;EXACT" "REQUIRE" ${ARGN})
  if(A_EXACT)
    add_test(NAME ${name}
      COMMAND ${PROJECT_SOURCE_DIR}/cmake/check_exports.sh $<TARGET_FILE:${A_LIBRARY}> --exact ${A_EXACT})
  else()
    add_test(NAME ${name}
      COMMAND ${PROJECT_SOURCE_DIR}/cmake/check_exports.sh $<TARGET_FILE:${A_LIBRARY}> "${A_ALLOW}" ${A_REQUIRE})
  endif()
endfunction()

function(kq_bench target)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  target_link_libraries(${target} PRIVATE ${A_LIBS})
  if(TARGET benchmark::benchmark)
    target_link_libraries(${target} PRIVATE benchmark::benchmark)
  endif()
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endfunction()
