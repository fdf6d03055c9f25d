# SPDX-License-Identifier: Apache-2.0
# Builds the Debian package and runs lintian on it with every tag shown, the
# informational and pedantic ones too; an error or a warning fails the test,
# and so does a hardening tag on a build that took the hardening flags.
#
# Two informational tags remain. binary-has-unneeded-section .comment: the
# compiler's version string, which cpack's plain strip keeps where Debian's
# own packaging tools remove it. hardening-no-fortify-functions: the binary
# is built with _FORTIFY_SOURCE, but no call has a buffer whose size the
# compiler knows and a length it cannot check itself, so none of them became
# a checked one; lintian cannot tell that from a build without the flag.
#
# Variables: CPACK, LINTIAN, BUILD_DIR, WORK_DIR (emptied first), HARDENED (ON
# when the build took the flags of dpkg-buildflags).
include(${CMAKE_CURRENT_LIST_DIR}/package_helpers.cmake)
m2order_make_package(package DEB)

# lintian exits with 2 when it reports an error and with 1 when it cannot
# check; warnings show only in the output.
execute_process(
  COMMAND ${LINTIAN} --pedantic -I -E ${package}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE tags
  ERROR_VARIABLE err)
string(REGEX MATCH "(^|\n)[EW]: " found "${tags}")
if(HARDENED AND NOT found)
  string(REGEX REPLACE "[^\n]*hardening-no-fortify-functions[^\n]*" "" rest "${tags}")
  string(REGEX MATCH "hardening-no-" found "${rest}")
endif()
if(NOT status EQUAL 0 OR found)
  message(FATAL_ERROR "lintian gave status ${status} and these tags:\n${tags}${err}")
endif()
message("${tags}")
