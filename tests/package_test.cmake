# SPDX-License-Identifier: Apache-2.0
# Builds the Debian package in a scratch directory and checks what it holds.
#
# Variables: CPACK, DPKG_DEB, OBJDUMP (the tools), BUILD_DIR, WORK_DIR (emptied
# first), BINARY, MANUAL and DOCDIR (the paths the package must hold, without
# a leading "/"), CHANGELOG (the changelog's name in DOCDIR) and
# CHANGELOG_SOURCE (the changelog in the source tree).
include(${CMAKE_CURRENT_LIST_DIR}/package_helpers.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/DebianDepends.cmake)
m2order_make_package(package DEB)

execute_process(
  COMMAND ${DPKG_DEB} -c ${package}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dpkg-deb -c failed (${status}):\n${err}")
endif()
# Each line of the listing ends in the entry's path, "./" in front.
foreach(path IN ITEMS ${BINARY} ${MANUAL} ${DOCDIR}/copyright ${DOCDIR}/${CHANGELOG})
  string(REGEX MATCH " \\./${path}\n" found "${listing}")
  if(NOT found)
    message(FATAL_ERROR "the package holds no ${path}:\n${listing}")
  endif()
endforeach()

execute_process(
  COMMAND ${DPKG_DEB} -f ${package} Package Version Section Depends
  RESULT_VARIABLE status
  OUTPUT_VARIABLE fields
  ERROR_VARIABLE err)
foreach(wanted IN ITEMS "Package: m2order\n" "Section: devel\n")
  string(REGEX MATCH "${wanted}" found "${fields}")
  if(NOT status EQUAL 0 OR NOT found)
    message(FATAL_ERROR "the package's fields do not match \"${wanted}\":\n${fields}${err}")
  endif()
endforeach()

# The latest changelog entry is for this version.
string(REGEX MATCH "Version: ([^\n]*)" found "${fields}")
set(version ${CMAKE_MATCH_1})
file(STRINGS ${CHANGELOG_SOURCE} latest LIMIT_COUNT 1)
if(NOT latest MATCHES "^m2order \\(([^)]*)\\) " OR NOT CMAKE_MATCH_1 STREQUAL version)
  message(FATAL_ERROR "the changelog's latest entry\n${latest}\nis not for version ${version}")
endif()

# Depends names exactly the packages of the libraries the packaged binary is
# linked against, whether they are linked as shared or static libraries.
execute_process(
  COMMAND ${DPKG_DEB} -x ${package} ${WORK_DIR}/root
  RESULT_VARIABLE status
  ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dpkg-deb -x failed (${status}):\n${err}")
endif()
m2order_check_stripped(${OBJDUMP} ${WORK_DIR}/root/${BINARY})
m2order_debian_depends(${OBJDUMP} ${WORK_DIR}/root/${BINARY} needed)
string(REGEX MATCH "Depends: ([^\n]*)" found "${fields}")
string(REGEX REPLACE " *\\([^)]*\\)" "" depends "${CMAKE_MATCH_1}")
string(REPLACE ", " ";" depends "${depends}")
list(SORT depends)
list(SORT needed)
if(NOT depends STREQUAL needed)
  message(FATAL_ERROR "Depends names ${depends} where the binary needs ${needed}:\n${fields}")
endif()
