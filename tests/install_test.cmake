# SPDX-License-Identifier: Apache-2.0
# Installs the build into a scratch prefix, stripped, as the README does,
# checks that the binary is stripped and runs it on the bundled example.
#
# Variables: OBJDUMP, BUILD_DIR, SOURCE_DIR, WORK_DIR (emptied first), BINDIR
# and MANUAL (the binary's directory and the manual page, relative to the
# prefix).
include(${CMAKE_CURRENT_LIST_DIR}/package_helpers.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
execute_process(
  COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --strip --prefix ${prefix}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE log
  ERROR_VARIABLE log)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${log}")
endif()
if(NOT EXISTS ${prefix}/${MANUAL})
  message(FATAL_ERROR "the manual page was not installed as ${MANUAL}:\n${log}")
endif()

m2order_check_stripped(${OBJDUMP} ${prefix}/${BINDIR}/m2order)
m2order_check_example("the installed m2order" ${prefix}/${BINDIR}/m2order Shapes)
