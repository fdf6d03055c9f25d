# SPDX-License-Identifier: Apache-2.0
# Helpers for the scripts that test what the build installs and packages.
#
# m2order_make_package(<var> <generator>) builds the package of the cpack
# generator <generator> (DEB or ZIP, also the file's extension) in WORK_DIR
# (emptied first) and sets <var> to its path. Variables: CPACK, BUILD_DIR,
# WORK_DIR.
#
# m2order_check_stripped(<objdump> <binary>) fails unless <binary> is
# stripped: no debugging sections, and no .comment section, which holds the
# compilers' version strings.
#
# m2order_check_example(<what> <command>...) runs <command> in the bundled
# example's folder and fails, naming <what>, unless it prints the example's
# order and nothing on stderr. Variables: SOURCE_DIR, WORK_DIR.
function(m2order_make_package var generator)
  file(REMOVE_RECURSE ${WORK_DIR})
  file(MAKE_DIRECTORY ${WORK_DIR})
  string(TOLOWER ${generator} extension)
  execute_process(
    COMMAND ${CPACK} -G ${generator} --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}
    WORKING_DIRECTORY ${WORK_DIR}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE log
    ERROR_VARIABLE log)
  file(GLOB packages ${WORK_DIR}/*.${extension})
  list(LENGTH packages count)
  if(NOT status EQUAL 0 OR NOT count EQUAL 1)
    message(FATAL_ERROR "cpack gave status ${status} and ${count} packages:\n${log}")
  endif()
  set(${var} ${packages} PARENT_SCOPE)
endfunction()

function(m2order_check_stripped objdump binary)
  execute_process(
    COMMAND ${objdump} -h ${binary}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE sections
    ERROR_VARIABLE err)
  string(REGEX MATCH " (\\.debug_[a-z_]+|\\.comment) " found "${sections}")
  if(NOT status EQUAL 0 OR found)
    message(FATAL_ERROR "${binary} is not stripped (${found}), or objdump failed (${status}):\n"
                        "${sections}${err}")
  endif()
endfunction()

function(m2order_check_example what)
  # execute_process drops the CRs of captured output, so the bytes are
  # compared through a file.
  execute_process(
    COMMAND ${ARGN}
    WORKING_DIRECTORY ${SOURCE_DIR}/examples/shapes
    RESULT_VARIABLE status
    OUTPUT_FILE ${WORK_DIR}/out
    ERROR_VARIABLE err)
  file(READ ${WORK_DIR}/out out HEX)
  string(HEX "Strings\r\nScreen\r\nGeoPoint\r\nGeoRect\r\nShapes\r\n" expected)
  if(NOT status EQUAL 0 OR NOT out STREQUAL expected OR NOT err STREQUAL "")
    message(FATAL_ERROR "${what} gave status ${status}, output (in hex)\n${out}\n"
                        "and errors\n[${err}]\nwhere\n${expected}\nwas expected")
  endif()
endfunction()
