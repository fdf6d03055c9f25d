# SPDX-License-Identifier: Apache-2.0
# m2order_make_package(<var>) builds the Debian package with cpack in WORK_DIR
# (emptied first) and sets <var> to its path.
#
# Variables: CPACK, BUILD_DIR, WORK_DIR.
function(m2order_make_package var)
  file(REMOVE_RECURSE ${WORK_DIR})
  file(MAKE_DIRECTORY ${WORK_DIR})
  execute_process(
    COMMAND ${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}
    WORKING_DIRECTORY ${WORK_DIR}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE log
    ERROR_VARIABLE log)
  file(GLOB packages ${WORK_DIR}/*.deb)
  list(LENGTH packages count)
  if(NOT status EQUAL 0 OR NOT count EQUAL 1)
    message(FATAL_ERROR "cpack gave status ${status} and ${count} packages:\n${log}")
  endif()
  set(${var} ${packages} PARENT_SCOPE)
endfunction()
