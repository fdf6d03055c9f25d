# SPDX-License-Identifier: Apache-2.0
# Builds the Debian package and runs lintian on it with every tag shown, the
# informational, pedantic and experimental ones too. Any tag fails the test
# but one: hardening-no-fortify-functions. The binary is built with
# _FORTIFY_SOURCE, but no call in it has a buffer whose size the compiler
# knows and a length it cannot check itself, so none of them became a
# checked one; lintian cannot tell that from a build without the flag. On
# a build without the hardening flags, the other hardening tags that are no
# error or warning are expected too.
#
# Variables: CPACK, LINTIAN, BUILD_DIR, WORK_DIR (emptied first), HARDENED (ON
# when the build took the flags of dpkg-buildflags).
include(${CMAKE_CURRENT_LIST_DIR}/package_helpers.cmake)
m2order_make_package(package DEB)

# lintian exits with 2 when it reports an error and with 1 when it cannot
# check; the other tags show only in the output, one a line, such as
# "I: m2order: hardening-no-fortify-functions [usr/bin/m2order]".
execute_process(
  COMMAND ${LINTIAN} --pedantic -I -E ${package}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE tags
  ERROR_VARIABLE err)
set(allowed "hardening-no-fortify-functions")
if(NOT HARDENED)
  set(allowed "hardening-no-[a-z-]+")
endif()
string(REGEX REPLACE "(^|\n)[A-Z]: [^:\n]+: (${allowed})( [^\n]*)?" "" rest "${tags}")
string(STRIP "${rest}" rest)
string(REGEX MATCH "(^|\n)[EW]: " severe "${tags}")
if(NOT status EQUAL 0 OR severe OR NOT rest STREQUAL "")
  message(FATAL_ERROR "lintian gave status ${status} and these tags:\n${tags}${err}")
endif()
message("${tags}")
