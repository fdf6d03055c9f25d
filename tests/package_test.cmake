# Builds the Debian package in a scratch directory and checks what it holds.
#
# Variables: CPACK, DPKG_DEB (the tools), BUILD_DIR, WORK_DIR (emptied first),
# BINARY and MANUAL (the paths the package must hold, without a leading "/").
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

execute_process(
  COMMAND ${DPKG_DEB} -c ${packages}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dpkg-deb -c failed (${status}):\n${err}")
endif()
# Each line of the listing ends in the entry's path, "./" in front.
foreach(path IN ITEMS ${BINARY} ${MANUAL})
  string(REGEX MATCH " \\./${path}\n" found "${listing}")
  if(NOT found)
    message(FATAL_ERROR "the package holds no ${path}:\n${listing}")
  endif()
endforeach()

execute_process(
  COMMAND ${DPKG_DEB} -f ${packages} Package Section Depends
  RESULT_VARIABLE status
  OUTPUT_VARIABLE fields
  ERROR_VARIABLE err)
foreach(wanted IN ITEMS "Package: m2order\n" "Section: devel\n" "Depends: [^\n]*libc6"
                        "Depends: [^\n]*libstdc\\+\\+6")
  string(REGEX MATCH "${wanted}" found "${fields}")
  if(NOT status EQUAL 0 OR NOT found)
    message(FATAL_ERROR "the package's fields do not match \"${wanted}\":\n${fields}${err}")
  endif()
endforeach()
