# Helpers shared by every folder's CMakeLists.txt.

# suite_glob_sources(<var> [HEADERS] [DIRS dir...])
# Collects the .cpp/.c files (HEADERS: the .h files) below the current folder (or the given
# sub-folders), leaving out tests/, bench/ and fuzz/ folders.
function(suite_glob_sources var)
  cmake_parse_arguments(G "HEADERS" "" "DIRS" ${ARGN})
  if(NOT G_DIRS)
    set(G_DIRS .)
  endif()
  set(patterns *.cpp *.c)
  if(G_HEADERS)
    set(patterns *.h)
  endif()
  set(found)
  foreach(d ${G_DIRS})
    list(TRANSFORM patterns PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/${d}/ OUTPUT_VARIABLE globs)
    # Relative names, so that the folders above the tree (a checkout in .../fuzz/) are no part
    # of the match.
    file(GLOB_RECURSE s CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${globs})
    list(APPEND found ${s})
  endforeach()
  list(FILTER found EXCLUDE REGEX "(^|/)(tests|bench|fuzz)/")
  list(TRANSFORM found PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# suite_test_code_options(<target>)
# How test code compiles: the test executables and the precompiled headers they share, which
# must match. -fPIC as Qt asks of its users, so that tests with and without Qt compile alike.
# -O0 in the test builds: under the sanitizers the optimizer's work on GoogleTest's expanded
# macros is most of a test file's compile time, while the time a test runs is spent in the
# libraries it tests, which keep the build type's flags.
function(suite_test_code_options target)
  target_compile_options(${target} PRIVATE -fPIC $<$<CONFIG:Debug>:-O0>)
endfunction()

# suite_add_tests(<name> DIR <folder> LINK <libs...> [GUI] [LABELS <labels...>])
# One test executable from the .cpp files of <folder>. GUI tests get a main that
# creates an offscreen Qt application. Tests labelled "tsan" also run under `make tsan`; tests
# labelled "windows" (top-level windows: showing, hiding, mapping, raising) or "desktop" run a
# second time in `make test` with the window system answering late (CDSUITE_TEST_MAP_DELAY_MS).
function(suite_add_tests name)
  if(NOT SUITE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "GUI" "DIR" "LINK;LABELS;SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${T_DIR}/*.cpp)
  add_executable(${name} ${srcs} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${name} PRIVATE ${T_LINK} testing_gui_main)
  else()
    target_link_libraries(${name} PRIVATE ${T_LINK} testing_main)
  endif()
  # The shared precompiled headers (testing/CMakeLists.txt).
  target_precompile_headers(${name} REUSE_FROM testing_pch)
  suite_test_code_options(${name})
  target_compile_options(${name} PRIVATE -Winvalid-pch)
  # Position-dependent: a sanitized test executable of this size spends a third of its start
  # on relocations when it is position-independent, and each test suite is a process.
  # (ThreadSanitizer keeps its own memory layout for position-independent programs.)
  if(NOT SUITE_SANITIZE MATCHES thread)
    target_link_options(${name} PRIVATE -no-pie)
  endif()
  # Fixtures in anonymous namespaces: GCC warns about the test classes derived from them once
  # their file is included into a unity batch instead of being the file compiled.
  if(SUITE_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  set(labels unit ${T_LABELS})
  # One ctest test per GoogleTest suite (cmake/SuiteTestDiscovery.cmake), listed when ctest
  # starts; suite_lock_tests() below adds locks through the target's SUITE_TEST_LOCKS.
  set(environment "QT_QPA_PLATFORM=offscreen"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/testing/lsan.supp"
    "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/testing/tsan.supp")
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites_include.cmake)
  string(CONCAT content
    "set(suite_exe \"$<TARGET_FILE:${name}>\")\n"
    "set(suite_target ${name})\n"
    "set(suite_list_file \"${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake\")\n"
    "set(suite_workdir \"${CMAKE_CURRENT_BINARY_DIR}\")\n"
    "set(suite_labels \"${labels}\")\n"
    "set(suite_environment \"${environment}\")\n"
    "set(suite_locks \"$<TARGET_PROPERTY:${name},SUITE_TEST_LOCKS>\")\n"
    "include(\"${PROJECT_SOURCE_DIR}/cmake/SuiteTestDiscovery.cmake\")\n")
  file(GENERATE OUTPUT ${script} CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# suite_lock_tests(<test executable> <suite> <lock>)
# The tests of GoogleTest suite <suite> of <test executable> never run at the same time as
# other tests holding <lock> (for example the ones that write a settings file beside the
# program, which the program's smoke test writes too).
function(suite_lock_tests name suite lock)
  if(NOT SUITE_BUILD_TESTS)
    return()
  endif()
  set_property(TARGET ${name} APPEND PROPERTY SUITE_TEST_LOCKS "${suite}=${lock}")
endfunction()

# suite_add_program_smoke(<program target> <main window title> [DISMISS <window title>...]
#                         [ALLOW <window title>...])
# A test that starts the program (on Xvfb, with a simulated drive), waits for its main window,
# saves a screenshot as screenshots/<program>.png in the build folder and closes the window;
# the program must end cleanly. scripts/update-screenshots copies the pictures into docs/.
# DISMISS: windows shown at start over the main window (a tip), closed before the picture;
# ALLOW: windows that belong beside the main window (floating bars).
function(suite_add_program_smoke target title)
  cmake_parse_arguments(S "" "" "DISMISS;ALLOW" ${ARGN})
  if(NOT SUITE_BUILD_TESTS)
    return()
  endif()
  set(dismiss)
  foreach(d ${S_DISMISS})
    list(APPEND dismiss --dismiss ${d})
  endforeach()
  foreach(a ${S_ALLOW})
    list(APPEND dismiss --allow ${a})
  endforeach()
  add_test(NAME smoke_${target}
    COMMAND ${PROJECT_SOURCE_DIR}/testing/program_smoke.py $<TARGET_FILE:${target}>
      --title ${title} ${dismiss}
      --screenshot ${CMAKE_BINARY_DIR}/screenshots/${target}.png
      --work ${CMAKE_BINARY_DIR}/smoke/${target})
  set_tests_properties(smoke_${target} PROPERTIES LABELS "smoke" TIMEOUT 600)
endfunction()

# suite_add_fuzzer(<name> SOURCE <files...> CORPUS <folder> LINK <libs...> [LEAKS <rules...>])
# With SUITE_FUZZ: a libFuzzer binary that `make fuzz` runs over a copy of the corpus.
# Otherwise: a replay binary that runs every corpus file once, as a regular test. SOURCE may
# name a program's own source beside the target when its library is not worth linking.
# Both carry testing/lsan.supp and the target's own LEAKS rules as built-in leak suppressions,
# so a binary started by hand reports no system library's leak as a crash of its input.
function(suite_add_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCE;LINK;LEAKS" ${ARGN})
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/${F_CORPUS})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/testing/lsan.supp)
  file(READ ${PROJECT_SOURCE_DIR}/testing/lsan.supp leaks)
  foreach(rule ${F_LEAKS})
    string(APPEND leaks "${rule}\n")
  endforeach()
  set(leaks_source ${CMAKE_CURRENT_BINARY_DIR}/fuzz_${name}_leaks.cpp)
  file(GENERATE OUTPUT ${leaks_source} CONTENT "extern \"C\" const char* __lsan_default_suppressions();
extern \"C\" const char* __lsan_default_suppressions()
{
    return R\"leaks(${leaks})leaks\";
}
")
  list(APPEND F_SOURCE ${leaks_source})
  if(SUITE_FUZZ)
    add_executable(fuzz_${name} ${F_SOURCE})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${name} PRIVATE ${F_LINK})
    set_property(GLOBAL APPEND PROPERTY SUITE_FUZZERS "fuzz_${name} $<TARGET_FILE:fuzz_${name}> ${corpus}")
  elseif(SUITE_BUILD_TESTS)
    add_executable(fuzz_${name} ${F_SOURCE})
    target_link_libraries(fuzz_${name} PRIVATE ${F_LINK} testing_fuzz_replay)
    add_test(NAME fuzz_${name}_corpus COMMAND fuzz_${name} ${corpus})
    set_tests_properties(fuzz_${name}_corpus PROPERTIES LABELS "fuzz;unit" TIMEOUT 300
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/testing/lsan.supp")
  endif()
endfunction()

# suite_add_bench(<name> SOURCES <files...> LINK <libs...>)
# Built only with SUITE_BUILD_BENCHMARKS; `make bench` runs every one.
function(suite_add_bench name)
  if(NOT SUITE_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(B "PLAIN" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  if(B_PLAIN)
    target_link_libraries(${name} PRIVATE ${B_LINK})
  else()
    target_link_libraries(${name} PRIVATE ${B_LINK} benchmark::benchmark_main)
  endif()
  set_property(GLOBAL APPEND PROPERTY SUITE_BENCHES "${name} $<TARGET_FILE:${name}>")
endfunction()

# Lists of fuzzers and benchmarks for the Makefile's runners.
function(suite_write_manifests)
  get_property(fuzzers GLOBAL PROPERTY SUITE_FUZZERS)
  get_property(benches GLOBAL PROPERTY SUITE_BENCHES)
  string(REPLACE ";" "\n" fuzzers "${fuzzers}")
  string(REPLACE ";" "\n" benches "${benches}")
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzzers.txt CONTENT "${fuzzers}\n")
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/benches.txt CONTENT "${benches}\n")
endfunction()

# suite_add_resources(<target> <script.rc> [INCLUDE <dirs...>])
# Compiles a resource script with tools/rescomp into C++ tables and links them into
# <target>; LoadString, LoadMenu, dialog creation and FindResource then find them.
# A library passes the tables on to everything that links it.
function(suite_add_resources target script)
  cmake_parse_arguments(R "" "" "INCLUDE" ${ARGN})
  get_filename_component(abs ${script} ABSOLUTE)
  get_filename_component(base ${script} NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${base}_rc.cpp)
  set(args)
  foreach(d ${R_INCLUDE})
    get_filename_component(dabs ${d} ABSOLUTE)
    list(APPEND args -I ${dabs})
  endforeach()
  add_custom_command(OUTPUT ${out}
    COMMAND rescomp ${abs} -o ${out} -d ${out}.d ${args}
    DEPENDS rescomp ${abs}
    DEPFILE ${out}.d
    COMMENT "Compiling resource script ${script}"
    VERBATIM)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_sources(${target} PRIVATE ${out})
  else()
    # The tables register themselves from a static object: link them whole.
    add_library(${target}_resources STATIC ${out})
    target_link_libraries(${target}_resources PRIVATE platform_mfc)
    target_link_libraries(${target} PUBLIC "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}_resources>")
  endif()
endfunction()
