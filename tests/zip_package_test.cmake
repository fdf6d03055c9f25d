# SPDX-License-Identifier: Apache-2.0
# Builds the Windows ZIP package in a scratch directory, checks the files it
# holds, and runs the m2order.exe in it on the bundled example.
#
# Variables: CPACK, BUILD_DIR, SOURCE_DIR, WORK_DIR (emptied first), FILES
# (what the package's one folder must hold, and nothing else) and EMULATOR
# (what runs a Windows program here; empty on Windows), lists with commas.
string(REPLACE "," ";" FILES "${FILES}")
string(REPLACE "," ";" EMULATOR "${EMULATOR}")
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/unpacked)
execute_process(
  COMMAND ${CPACK} -G ZIP --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}
  WORKING_DIRECTORY ${WORK_DIR}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE log
  ERROR_VARIABLE log)
file(GLOB packages ${WORK_DIR}/*.zip)
list(LENGTH packages count)
if(NOT status EQUAL 0 OR NOT count EQUAL 1)
  message(FATAL_ERROR "cpack gave status ${status} and ${count} packages:\n${log}")
endif()

execute_process(
  COMMAND ${CMAKE_COMMAND} -E tar xf ${packages}
  WORKING_DIRECTORY ${WORK_DIR}/unpacked
  RESULT_VARIABLE status
  ERROR_VARIABLE err)
get_filename_component(folder ${packages} NAME_WLE)
file(GLOB_RECURSE held LIST_DIRECTORIES false RELATIVE ${WORK_DIR}/unpacked
     ${WORK_DIR}/unpacked/*)
set(expected)
foreach(file IN LISTS FILES)
  list(APPEND expected ${folder}/${file})
endforeach()
list(SORT held)
list(SORT expected)
if(NOT status EQUAL 0 OR NOT held STREQUAL expected)
  message(FATAL_ERROR "the package holds\n${held}\nwhere\n${expected}\nwas expected ${err}")
endif()

# execute_process drops the CRs of captured output, so the bytes are
# compared through a file.
execute_process(
  COMMAND ${EMULATOR} ${WORK_DIR}/unpacked/${folder}/m2order.exe Shapes
  WORKING_DIRECTORY ${SOURCE_DIR}/examples/shapes
  RESULT_VARIABLE status
  OUTPUT_FILE ${WORK_DIR}/out
  ERROR_VARIABLE err)
file(READ ${WORK_DIR}/out out HEX)
string(HEX "Strings\r\nScreen\r\nGeoPoint\r\nGeoRect\r\nShapes\r\n" expected)
if(NOT status EQUAL 0 OR NOT out STREQUAL expected OR NOT err STREQUAL "")
  message(FATAL_ERROR "the packaged m2order.exe gave status ${status}, output (in hex)\n${out}\n"
                      "and errors\n[${err}]\nwhere\n${expected}\nwas expected")
endif()
