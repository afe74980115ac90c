# The installed package as a project outside this repository sees it, twice: the build tree installed into
# a fresh prefix, then this source tree built against an outside binding library (OUTSIDE_LIBRARY, a copy of
# the stand-in under another name) and installed into another. Against each prefix: the consumer project
# (CMake package, C++ layer, GoogleTest, the README's C++ test) built and run, the fixture's failure output
# checked, and a C program and each C block of the documents built from the pkg-config file alone, as a
# Makefile would, run with no library path. Every program runs under the installed leak suppressions only.
# Run with cmake -P and -D SOURCE_DIR, BUILD_DIR, WORK_DIR, CONSUMER_DIR, GENERATOR, C_COMPILER, CXX_COMPILER,
# C_FLAGS, CXX_FLAGS, LINKER_FLAGS, LIBDIR, BUILT_BINDING (the file name of the binding library BUILD_DIR links),
# OUTSIDE_LIBRARY, BUILD_TYPE (BUILD_DIR's), OUTSIDE_BUILD_DIR (a directory beside BUILD_DIR) and COMPILER_CACHE
# (the compiler cache BUILD_DIR compiles through; empty or NOTFOUND for none).
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# The documents' C and C++ blocks, as written: the one ```cpp block (the README's C++ test) goes into the
# consumer's GoogleTest suite; each ```c block is a whole program, built from the pkg-config file and run.
file(GLOB documents ${SOURCE_DIR}/docs/*.md)
list(SORT documents)
set(cpp_blocks "")
set(c_blocks "")
foreach(document ${SOURCE_DIR}/README.md ${documents})
  file(READ ${document} text)
  # Each block: from its opening fence's line to the closing fence.
  string(REGEX MATCH "(^|\n)```(cpp|c)\n" fence "${text}")
  while(NOT fence STREQUAL "")
    set(language ${CMAKE_MATCH_2})
    string(FIND "${text}" "${fence}" start)
    string(LENGTH "${fence}" fence_length)
    math(EXPR start "${start} + ${fence_length}")
    string(SUBSTRING "${text}" ${start} -1 text)
    string(FIND "${text}" "\n```\n" end)
    if(end EQUAL -1)
      message(FATAL_ERROR "${document}: a ```${language} block is not closed")
    endif()
    string(SUBSTRING "${text}" 0 ${end} block)
    list(LENGTH ${language}_blocks index)
    set(block_file ${WORK_DIR}/doc_block_${index}.${language})
    file(WRITE ${block_file} "${block}\n")
    list(APPEND ${language}_blocks ${block_file})
    string(SUBSTRING "${text}" ${end} -1 text)
    string(REGEX MATCH "(^|\n)```(cpp|c)\n" fence "${text}")
  endwhile()
endforeach()
list(LENGTH cpp_blocks cpp_count)
if(NOT cpp_count EQUAL 1)
  message(FATAL_ERROR "the documents hold ${cpp_count} cpp blocks: the one the consumer suite runs is the "
                      "README's C++ test, and a second one would be run by nothing")
endif()
file(RENAME ${cpp_blocks} ${WORK_DIR}/readme_test.cpp)
list(LENGTH c_blocks c_count)
if(c_count EQUAL 0)
  message(FATAL_ERROR "docs/c-interface.md has no c block")
endif()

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
  foreach(block ${c_blocks})
    get_filename_component(program ${block} NAME_WE)
    run(${C_COMPILER} ${c_flags} -x c ${block} ${pc_flags} ${linker_flags} -o ${build}/${program})
    run_consumer(${prefix} ${build}/${program})
  endforeach()
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix)
check_prefix(built ${WORK_DIR}/prefix ${BUILT_BINDING})

# The README's build against one's own binding library, with the same compilers. What this proves is the
# configuration, the install and the package files, not the code, which the build tree's own tests cover; it is
# built only once, in the unsanitized build. With a compiler cache it is compiled as the build tree was, in a
# directory as deep beside it, so that every unit is found in the cache (the binding library only links); without
# one, unoptimised and without debug information, which compiles fastest.
if(CXX_FLAGS MATCHES "-fsanitize")
  return()
endif()
set(outside_build ${OUTSIDE_BUILD_DIR})
file(REMOVE_RECURSE ${outside_build})
if(COMPILER_CACHE)
  set(outside_type -DCMAKE_BUILD_TYPE=${BUILD_TYPE})
else()
  set(outside_type -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-O0 -DCMAKE_CXX_FLAGS_DEBUG=-O0)
endif()
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${outside_build} -G ${GENERATOR} ${outside_type}
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    "-DCMAKE_C_FLAGS=${C_FLAGS}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}" "-DCMAKE_SHARED_LINKER_FLAGS=${LINKER_FLAGS}"
    -DKEST_BUILD_TESTS=OFF -DKEST_BUILD_BENCH=OFF -DKEST_BUILD_TOOLS=OFF -DKEST_WRAPPER_LIBRARY=${OUTSIDE_LIBRARY})
run(${CMAKE_COMMAND} --build ${outside_build} --parallel ${cores} --target KestDebugger KestHarness)
run(${CMAKE_COMMAND} --install ${outside_build} --prefix ${WORK_DIR}/outside-prefix)
get_filename_component(outside_name ${OUTSIDE_LIBRARY} NAME)
check_prefix(outside ${WORK_DIR}/outside-prefix ${outside_name})
