# The installed package as a project outside this repository sees it, twice: the build tree installed into
# a fresh prefix, then this source tree built against an outside binding library (OUTSIDE_LIBRARY, a copy of
# the stand-in under another name) and installed into another. Against each prefix: the consumer project
# (CMake package, C++ layer, GoogleTest, the README's C++ test) built and run, the fixture's failure output
# checked, and a C program built from the pkg-config file alone, as a Makefile would, run with no library
# path. Every program runs under the installed leak suppressions only.
# Run with cmake -P and -D SOURCE_DIR, BUILD_DIR, WORK_DIR, CONSUMER_DIR, GENERATOR, C_COMPILER, CXX_COMPILER,
# C_FLAGS, CXX_FLAGS, LINKER_FLAGS, LIBDIR, BUILT_BINDING (the file name of the binding library BUILD_DIR links),
# OUTSIDE_LIBRARY.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# The README's C++ test: the first ```cpp block of its "## C++" section, as written.
file(READ ${SOURCE_DIR}/README.md readme)
string(FIND "${readme}" "\n## C++\n" section)
if(section EQUAL -1)
  message(FATAL_ERROR "README.md has no \"## C++\" section")
endif()
string(SUBSTRING "${readme}" ${section} -1 readme)
string(FIND "${readme}" "\n```cpp\n" block_start)
if(block_start EQUAL -1)
  message(FATAL_ERROR "the README's C++ section has no cpp block")
endif()
math(EXPR block_start "${block_start} + 8")
string(SUBSTRING "${readme}" ${block_start} -1 readme)
string(FIND "${readme}" "\n```\n" block_end)
string(SUBSTRING "${readme}" 0 ${block_end} readme_test)
file(WRITE ${WORK_DIR}/readme_test.cpp "${readme_test}\n")

separate_arguments(c_flags UNIX_COMMAND "${C_FLAGS}")
separate_arguments(linker_flags UNIX_COMMAND "${LINKER_FLAGS}")

function(run)
  execute_process(COMMAND ${ARGN} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# Runs a program of a consumer as its own test suite would be run: the only leak suppressions are the
# installed ones.
function(run_consumer prefix)
  run(${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH "LSAN_OPTIONS=suppressions=${prefix}/share/kest/lsan.supp"
      ${ARGN})
endfunction()

# check_prefix(<name> <prefix> <binding file name>)
function(check_prefix name prefix binding)
  set(build ${WORK_DIR}/${name}-consumer)
  run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${build} -G ${GENERATOR}
      -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
      "-DCMAKE_C_FLAGS=${C_FLAGS}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
      -DKEST_EXPECTED_BINDING=${binding} -DKEST_README_TEST=${WORK_DIR}/readme_test.cpp)
  run(${CMAKE_COMMAND} --build ${build})
  run_consumer(${prefix} ${build}/consumer_cmake)
  run_consumer(${prefix} ${build}/consumer_c ${binding})
  run_consumer(${prefix} ${build}/consumer_gtest)

  # A failing test prints the journal's tail: here, the mocked call it made.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "LSAN_OPTIONS=suppressions=${prefix}/share/kest/lsan.supp"
            ${build}/consumer_gtest --gtest_also_run_disabled_tests --gtest_filter=*FailsToShowTheJournal
    RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(failed EQUAL 0 OR NOT output MATCHES
     "kest journal, last 1 of 1 entries:\n  #[0-9]+ call RtcEngine_queryHardwareEncoderAvailable -> 5 \\(real 0, mock code\\)")
    message(FATAL_ERROR "a failing test did not show the journal (exit ${failed}):\n${output}")
  endif()

  # pkg-config and a compiler, nothing else: the .pc file gives the run path.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${prefix}/${LIBDIR}/pkgconfig
                          pkg-config --cflags --libs kest_harness
                  OUTPUT_VARIABLE pc_flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
  run(${C_COMPILER} ${c_flags} ${CONSUMER_DIR}/consumer.c ${pc_flags} ${linker_flags} -o ${build}/consumer_pkgconfig)
  run_consumer(${prefix} ${build}/consumer_pkgconfig ${binding})
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix)
check_prefix(built ${WORK_DIR}/prefix ${BUILT_BINDING})

# The README's build against one's own binding library, with the same compilers. What this proves is the
# configuration, the install and the package files, not the code, which the build tree's own tests cover: it is
# built unoptimised and without debug information, and only once, in the unsanitized build.
if(CXX_FLAGS MATCHES "-fsanitize")
  return()
endif()
set(outside_build ${WORK_DIR}/outside-build)
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${outside_build} -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Debug
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    "-DCMAKE_C_FLAGS=${C_FLAGS}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" -DCMAKE_C_FLAGS_DEBUG=-O0 -DCMAKE_CXX_FLAGS_DEBUG=-O0
    "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}" "-DCMAKE_SHARED_LINKER_FLAGS=${LINKER_FLAGS}"
    -DKEST_BUILD_TESTS=OFF -DKEST_BUILD_BENCH=OFF -DKEST_BUILD_TOOLS=OFF -DKEST_WRAPPER_LIBRARY=${OUTSIDE_LIBRARY})
run(${CMAKE_COMMAND} --build ${outside_build} --parallel 4 --target KestDebugger KestHarness)
run(${CMAKE_COMMAND} --install ${outside_build} --prefix ${WORK_DIR}/outside-prefix)
get_filename_component(outside_name ${OUTSIDE_LIBRARY} NAME)
check_prefix(outside ${WORK_DIR}/outside-prefix ${outside_name})
