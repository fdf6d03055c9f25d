# SPDX-License-Identifier: Apache-2.0
# Debian's build flags, with all hardening on: stack protector, fortified
# string and memory functions, relocations read-only and bound at start-up,
# and file paths made relative for a reproducible build. They are what a
# Debian package is built with and what lintian looks for in its binary.
#
# On by default for Release and RelWithDebInfo builds for Linux, which are
# what a package is made from. Off by default for other build types (the -O2
# in the flags would override a Debug build's -O0) and for builds for other
# systems, and never used in sanitizer or fuzz builds, whose checks
# _FORTIFY_SOURCE would get in the way of. Sets M2ORDER_HARDENED when the
# flags are used.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo)$"
   AND NOT M2ORDER_SANITIZE AND NOT M2ORDER_FUZZ)
  set(m2order_hardening_default ON)
else()
  set(m2order_hardening_default OFF)
endif()
option(M2ORDER_HARDENING
       "Build with the flags of dpkg-buildflags, all hardening on (default: ON for Release and RelWithDebInfo builds for Linux, set at the first configure)"
       ${m2order_hardening_default})

set(M2ORDER_HARDENED OFF)
if(M2ORDER_HARDENING)
  find_program(M2ORDER_DPKG_BUILDFLAGS dpkg-buildflags)
  if(M2ORDER_SANITIZE OR M2ORDER_FUZZ)
    message(STATUS "M2ORDER_HARDENING is not used in sanitizer and fuzz builds")
  elseif(NOT M2ORDER_DPKG_BUILDFLAGS)
    message(STATUS "dpkg-buildflags not found (package dpkg-dev): building without the hardening flags")
  else()
    # Run from the source folder, so that -ffile-prefix-map turns the paths
    # under it into relative ones. The flags are added to CMAKE_CXX_FLAGS, in
    # front of the build type's, so that Release's -O3, and the one the
    # tool's code takes in RelWithDebInfo (CMakeLists.txt), win over -O2.
    foreach(kind IN ITEMS CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${M2ORDER_DPKG_BUILDFLAGS} --get ${kind}
        WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
        RESULT_VARIABLE status
        OUTPUT_VARIABLE m2order_${kind}
        ERROR_VARIABLE err
        OUTPUT_STRIP_TRAILING_WHITESPACE)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed (${status}): ${err}")
      endif()
    endforeach()
    string(APPEND CMAKE_CXX_FLAGS " ${m2order_CPPFLAGS} ${m2order_CXXFLAGS}")
    string(APPEND CMAKE_EXE_LINKER_FLAGS " ${m2order_LDFLAGS}")
    set(M2ORDER_HARDENED ON)
    message(STATUS "Hardening flags from dpkg-buildflags: ${m2order_CPPFLAGS} ${m2order_CXXFLAGS} ${m2order_LDFLAGS}")
  endif()
endif()
