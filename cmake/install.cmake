# What `cmake --install` puts in place beside the libraries (the debugger, the harness library, the stand-in): the public C headers, the SDK
# declarations (they include each other by bare name, so they keep one directory), a CMake package and a
# pkg-config file. Both package files find everything relative to where they are installed.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KEST_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/KestDebugger)

install(FILES ${PROJECT_SOURCE_DIR}/debug/kest_debugger.h ${PROJECT_SOURCE_DIR}/debug/kest_harness.h
              ${PROJECT_SOURCE_DIR}/wrapper/tevra_rtc_wrapper.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kest)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/debug/rtc/sdk/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kest/tevra
        FILES_MATCHING PATTERN "*.h" PATTERN "*_slots.inc")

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
