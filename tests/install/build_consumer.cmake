# Installs the build tree into a fresh prefix, builds the consumer project against it and runs both of
# its programs. Run with cmake -P and -D BUILD_DIR, WORK_DIR, CONSUMER_DIR, GENERATOR, C_COMPILER,
# CXX_COMPILER, C_FLAGS, CXX_FLAGS, LINKER_FLAGS.
set(prefix ${WORK_DIR}/prefix)
set(consumer_build ${WORK_DIR}/consumer)
file(REMOVE_RECURSE ${WORK_DIR})

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} COMMAND_ERROR_IS_FATAL ANY)
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${consumer_build} -G ${GENERATOR}
          -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
          "-DCMAKE_C_FLAGS=${C_FLAGS}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${consumer_build} COMMAND_ERROR_IS_FATAL ANY)
foreach(program consumer_cmake consumer_pkgconfig)
  execute_process(COMMAND ${consumer_build}/${program} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
