# What `cmake --install` puts in place beside the libraries (the debugger, the harness library, and the
# stand-in unless KEST_WRAPPER_LIBRARY names the binding library): the public C headers, the header-only C++
# layer, the SDK declarations (they include each other by bare name, so they keep one directory), a CMake
# package, pkg-config files and the leak checker's suppressions. Both package files find everything relative
# to where they are installed, except an outside binding library, which they name where it was built from.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KEST_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/KestDebugger)

install(FILES ${PROJECT_SOURCE_DIR}/debug/kest_debugger.h ${PROJECT_SOURCE_DIR}/debug/kest_harness.h
              ${PROJECT_SOURCE_DIR}/wrapper/tevra_rtc_wrapper.h
              ${PROJECT_SOURCE_DIR}/debug/kest/kest.hpp ${PROJECT_SOURCE_DIR}/debug/kest/gtest.hpp
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kest)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/debug/rtc/sdk/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kest/tevra
        FILES_MATCHING PATTERN "*.h" PATTERN "*_slots.inc")
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lsan.supp DESTINATION ${CMAKE_INSTALL_DATADIR}/kest)

# The binding library the debugger links, as the package names it: the stand-in, installed here, or the
# library KEST_WRAPPER_LIBRARY names, left where it is (the installed debugger finds it there through its
# run path). Linking either debugger target or kest_*.pc links it too.
if(KEST_WRAPPER_LIBRARY)
  get_filename_component(KEST_BINDING_DIR ${KEST_WRAPPER_LIBRARY} DIRECTORY)
  get_filename_component(KEST_BINDING_FILE ${KEST_WRAPPER_LIBRARY} NAME)
  set(KEST_BINDING_TARGET KestDebugger::BindingLibrary)
  if(KEST_BINDING_FILE MATCHES "^lib(.+)\\.so$")
    set(KEST_BINDING_PC_LIBS "-L${KEST_BINDING_DIR} -Wl,-rpath,${KEST_BINDING_DIR} -l${CMAKE_MATCH_1}")
  else()
    set(KEST_BINDING_PC_LIBS "-Wl,-rpath,${KEST_BINDING_DIR} ${KEST_WRAPPER_LIBRARY}")
  endif()
else()
  install(TARGETS TevraRtcWrapper EXPORT KestDebuggerTargets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  set(KEST_BINDING_TARGET KestDebugger::TevraRtcWrapper)
  set(KEST_BINDING_PC_LIBS "-lTevraRtcWrapper")
endif()

foreach(library KestDebugger KestHarness)
  if(TARGET ${library})
    # The SDK declarations the headers lead to are C++17. The binding library comes with the installed
    # targets only: in this tree, tests link the stand-in statically beside them.
    target_compile_features(${library} INTERFACE cxx_std_17)
    target_link_libraries(${library} INTERFACE $<INSTALL_INTERFACE:${KEST_BINDING_TARGET}>)
    if(KEST_WRAPPER_LIBRARY)
      set_property(TARGET ${library} APPEND PROPERTY INSTALL_RPATH ${KEST_BINDING_DIR})
    endif()
  endif()
endforeach()

# KestDebugger::Kest, the header-only C++ layer (kest/kest.hpp): the harness library, nlohmann_json (its JSON
# type, which the package's own build needs anyway) and the dynamic loader (it finds the event sink at run
# time).
if(TARGET KestHarness)
  add_library(kest_cpp INTERFACE)
  set_target_properties(kest_cpp PROPERTIES EXPORT_NAME Kest)
  target_link_libraries(kest_cpp INTERFACE KestHarness nlohmann_json::nlohmann_json ${CMAKE_DL_LIBS})
  install(TARGETS kest_cpp EXPORT KestDebuggerTargets)
endif()

install(EXPORT KestDebuggerTargets NAMESPACE KestDebugger:: DESTINATION ${KEST_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/KestDebuggerConfig.cmake.in
  ${PROJECT_BINARY_DIR}/KestDebuggerConfig.cmake INSTALL_DESTINATION ${KEST_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/KestDebuggerConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/KestDebuggerConfig.cmake ${PROJECT_BINARY_DIR}/KestDebuggerConfigVersion.cmake
        DESTINATION ${KEST_INSTALL_CMAKEDIR})

foreach(package kest_debugger kest_harness)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${package}.pc.in ${PROJECT_BINARY_DIR}/${package}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${package}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
