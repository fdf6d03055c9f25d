# SPDX-License-Identifier: Apache-2.0
# Installs the build into a scratch prefix and runs the installed binary on
# the bundled example.
#
# Variables: BUILD_DIR, SOURCE_DIR, WORK_DIR (emptied first), BINDIR and
# MANUAL (the binary's directory and the manual page, relative to the prefix).
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
execute_process(
  COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE log
  ERROR_VARIABLE log)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${log}")
endif()
if(NOT EXISTS ${prefix}/${MANUAL})
  message(FATAL_ERROR "the manual page was not installed as ${MANUAL}:\n${log}")
endif()

# execute_process drops the CRs of captured output, so the bytes are
# compared through a file.
execute_process(
  COMMAND ${prefix}/${BINDIR}/m2order Shapes
  WORKING_DIRECTORY ${SOURCE_DIR}/examples/shapes
  RESULT_VARIABLE status
  OUTPUT_FILE ${WORK_DIR}/out
  ERROR_VARIABLE err)
file(READ ${WORK_DIR}/out out HEX)
string(HEX "Strings\r\nScreen\r\nGeoPoint\r\nGeoRect\r\nShapes\r\n" expected)
if(NOT status EQUAL 0 OR NOT out STREQUAL expected OR NOT err STREQUAL "")
  message(FATAL_ERROR "the installed m2order gave status ${status}, output (in hex)\n${out}\n"
                      "and errors\n[${err}]\nwhere\n${expected}\nwas expected")
endif()
