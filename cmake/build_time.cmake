# What keeps the build short: precompiled headers, the test programs' own optimisation level, and no
# variable-location tracking in optimised builds with debug information.

# GCC's tracking of variable locations through optimised code (var-tracking-assignments) spends minutes on a
# large function with full debug information: a test unit's table of cases took 64 s with it and 16 s without.
# Without it the debug information still holds every type, function, line and variable; a variable's value
# is shown in fewer places of optimised code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<CONFIG:RelWithDebInfo>:-fno-var-tracking-assignments>)
endif()

# Precompiled headers: the JSON, logging and test framework headers take seconds to parse in every unit that
# includes them; each target below parses them once. Off under clang-tidy, which reads the sources as written.
option(KEST_PRECOMPILE_HEADERS "Precompile the third-party headers most units include" ON)
if(CMAKE_CXX_CLANG_TIDY)
  set(KEST_PRECOMPILE_HEADERS OFF)
endif()

set(KEST_STANDARD_HEADERS
  <algorithm> <cstddef> <cstdint> <cstring> <functional> <map> <memory> <mutex> <optional> <set> <string>
  <string_view> <utility> <vector>)
# The two libraries. (Not kest-trigger, nor its tests: measured, precompiling its few units' headers cost more
# than it saved, and the command-line parser's header defines objects that every unit including it builds.)
set(KEST_LIBRARY_HEADERS <nlohmann/json.hpp> <spdlog/spdlog.h> ${KEST_STANDARD_HEADERS})
# The stand-in binding library, which knows nothing of the logger.
set(KEST_WRAPPER_HEADERS <nlohmann/json.hpp> ${KEST_STANDARD_HEADERS})
set(KEST_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h> ${KEST_LIBRARY_HEADERS})

# kest_precompile_headers(<target> HEADERS <header>... | REUSE_FROM <target>): a target's own precompiled
# headers, or those of another target compiled with the same flags and definitions (GCC does not use a
# precompiled header made under other definitions, and says so: with -Werror, a mismatch fails the build).
function(kest_precompile_headers target)
  cmake_parse_arguments(PARSE_ARGV 1 pch "" "REUSE_FROM" "HEADERS")
  if(NOT KEST_PRECOMPILE_HEADERS)
    return()
  endif()
  if(pch_REUSE_FROM)
    target_precompile_headers(${target} REUSE_FROM ${pch_REUSE_FROM})
  else()
    target_precompile_headers(${target} PRIVATE ${pch_HEADERS})
  endif()
endfunction()

# The test programs' own code is compiled at this level in optimised builds (the libraries and tools they
# link keep the build type's): -O2 spends most of a test unit's time optimising table and assertion code
# that runs once. -Og keeps the warnings that need data-flow analysis. Empty: the build type's level.
set(KEST_TEST_OPTIMIZATION "-Og" CACHE STRING "Optimisation of the test programs' own code in optimised builds")
add_library(kest_test_build INTERFACE)
if(KEST_TEST_OPTIMIZATION AND CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release|MinSizeRel)$")
  target_compile_options(kest_test_build INTERFACE ${KEST_TEST_OPTIMIZATION})
endif()
