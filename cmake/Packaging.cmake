# Installation and the Debian package.
include(GNUInstallDirs)

set(M2ORDER_MANUAL ${CMAKE_CURRENT_SOURCE_DIR}/docs/m2order.1)

# Debian installs manual pages compressed; where gzip is missing the page is
# installed as it is, which man reads just as well.
find_program(M2ORDER_GZIP gzip)
if(M2ORDER_GZIP)
  set(M2ORDER_MANUAL_FILE m2order.1.gz)
  add_custom_command(
    OUTPUT ${M2ORDER_MANUAL_FILE}
    COMMAND ${M2ORDER_GZIP} -9 -n -c ${M2ORDER_MANUAL} > ${M2ORDER_MANUAL_FILE}
    DEPENDS ${M2ORDER_MANUAL}
    COMMENT "Compressing the manual page"
    VERBATIM)
  add_custom_target(m2order_manual ALL DEPENDS ${M2ORDER_MANUAL_FILE})
  set(M2ORDER_INSTALLED_MANUAL ${CMAKE_CURRENT_BINARY_DIR}/${M2ORDER_MANUAL_FILE})
else()
  set(M2ORDER_MANUAL_FILE m2order.1)
  set(M2ORDER_INSTALLED_MANUAL ${M2ORDER_MANUAL})
endif()

install(TARGETS m2order RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${M2ORDER_INSTALLED_MANUAL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME m2order)
set(CPACK_PACKAGE_VENDOR "m2order developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "prints the modules of a Modula-2 program in initialisation order")
set(CPACK_PACKAGE_DESCRIPTION
    "m2order reads a Modula-2 program's source and the sources of the modules
it imports, found through the redirection file VESK.RED, and prints every
module after the modules it imports, the program last.")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "m2order developers")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps works out the library versions the binary needs; without it
# the libraries are named without versions.
find_program(M2ORDER_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(M2ORDER_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
endif()
include(CPack)

if(M2ORDER_BUILD_TESTS)
  add_test(NAME m2order_install
           COMMAND ${CMAKE_COMMAND}
                   -D BUILD_DIR=${CMAKE_CURRENT_BINARY_DIR}
                   -D SOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}
                   -D WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/install_test
                   -D BINDIR=${CMAKE_INSTALL_BINDIR}
                   -D MANUAL=${CMAKE_INSTALL_MANDIR}/man1/${M2ORDER_MANUAL_FILE}
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/tests/install_test.cmake)

  find_program(M2ORDER_DPKG_DEB dpkg-deb)
  if(M2ORDER_DPKG_DEB)
    add_test(NAME m2order_package
             COMMAND ${CMAKE_COMMAND}
                     -D CPACK=${CMAKE_CPACK_COMMAND}
                     -D DPKG_DEB=${M2ORDER_DPKG_DEB}
                     -D BUILD_DIR=${CMAKE_CURRENT_BINARY_DIR}
                     -D WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/package_test
                     -D BINARY=usr/${CMAKE_INSTALL_BINDIR}/m2order
                     -D MANUAL=usr/${CMAKE_INSTALL_MANDIR}/man1/${M2ORDER_MANUAL_FILE}
                     -P ${CMAKE_CURRENT_SOURCE_DIR}/tests/package_test.cmake)
  endif()

  # groff reports what it cannot typeset as warnings, but still succeeds.
  find_program(M2ORDER_GROFF groff)
  if(M2ORDER_GROFF)
    add_test(NAME m2order_manual_lint COMMAND ${M2ORDER_GROFF} -man -ww -z ${M2ORDER_MANUAL})
    set_tests_properties(m2order_manual_lint PROPERTIES FAIL_REGULAR_EXPRESSION ".")
  endif()
endif()
