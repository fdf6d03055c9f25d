# SPDX-License-Identifier: Apache-2.0
# Builds the Windows ZIP package in a scratch directory, checks the files it
# holds, and runs the m2order.exe in it on the bundled example.
#
# Variables: CPACK, BUILD_DIR, SOURCE_DIR, WORK_DIR (emptied first), FILES
# (what the package's one folder must hold, and nothing else) and EMULATOR
# (what runs a Windows program here; empty on Windows), lists with commas.
string(REPLACE "," ";" FILES "${FILES}")
string(REPLACE "," ";" EMULATOR "${EMULATOR}")
include(${CMAKE_CURRENT_LIST_DIR}/package_helpers.cmake)
m2order_make_package(packages ZIP)
file(MAKE_DIRECTORY ${WORK_DIR}/unpacked)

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

m2order_check_example("the packaged m2order.exe" ${EMULATOR} ${WORK_DIR}/unpacked/${folder}/m2order.exe
                      Shapes)
