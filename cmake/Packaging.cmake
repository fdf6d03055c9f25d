# SPDX-License-Identifier: Apache-2.0
# Installation and the Debian package.
include(GNUInstallDirs)

set(M2ORDER_MANUAL ${CMAKE_CURRENT_SOURCE_DIR}/docs/m2order.1)
set(M2ORDER_DEBIAN_DIR ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian)

# Installs <source> into <destination> as Debian installs manual pages and
# changelogs: compressed with gzip -9n (no name or time stamp, so the bytes are
# the same in every build), by a target named <target>. Where gzip is missing
# the file is installed as it is, which man and readers take just as well.
# Sets <name_var> to the installed file's name.
find_program(M2ORDER_GZIP gzip)
function(m2order_install_compressed target source destination name_var)
  get_filename_component(name ${source} NAME)
  if(M2ORDER_GZIP)
    set(name ${name}.gz)
    add_custom_command(
      OUTPUT ${name}
      COMMAND ${M2ORDER_GZIP} -9 -n -c ${source} > ${name}
      DEPENDS ${source}
      COMMENT "Compressing ${source}"
      VERBATIM)
    add_custom_target(${target} ALL DEPENDS ${name})
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${name} DESTINATION ${destination})
  else()
    install(FILES ${source} DESTINATION ${destination})
  endif()
  set(${name_var} ${name} PARENT_SCOPE)
endfunction()

install(TARGETS m2order RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (cmake --install --strip, and the Debian package, which
# cpack strips) loses the .comment section too: the compilers' version
# strings, which strip keeps and Debian's own packaging tools remove.
if(CMAKE_OBJCOPY)
  install(CODE "set(m2order_objcopy \"${CMAKE_OBJCOPY}\")
set(m2order_binary \"${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:m2order>\")")
  install(CODE [[
if(CMAKE_INSTALL_DO_STRIP)
  execute_process(
    COMMAND ${m2order_objcopy} --remove-section=.comment
            $ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${m2order_binary}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${m2order_objcopy} could not remove the .comment section of ${m2order_binary}")
  endif()
endif()
]])
endif()
m2order_install_compressed(m2order_manual ${M2ORDER_MANUAL} ${CMAKE_INSTALL_MANDIR}/man1
                           M2ORDER_MANUAL_FILE)
# The licence and the history, where Debian keeps them for every package.
install(FILES ${M2ORDER_DEBIAN_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The fields of --json, for scripts to read as they are: not compressed.
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/docs/m2order-json.schema.json
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
m2order_install_compressed(m2order_changelog ${M2ORDER_DEBIAN_DIR}/changelog
                           ${CMAKE_INSTALL_DOCDIR} M2ORDER_CHANGELOG_FILE)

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
set(M2ORDER_MAINTAINER "m2order developers <m2order@example.org>" CACHE STRING
    "Maintainer field of the Debian package, \"Name <address>\": whoever builds packages to hand out sets their own")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${M2ORDER_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps works out the packages and versions of the libraries the
# binary needs. Without it the packages are named without versions, read from
# the binary's list of libraries when cpack runs, so that they follow how it
# was linked.
find_program(M2ORDER_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(M2ORDER_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/m2order_cpack_depends.cmake)
  file(GENERATE OUTPUT ${CPACK_PROJECT_CONFIG_FILE} CONTENT "\
if(CPACK_GENERATOR STREQUAL \"DEB\")
  include(${CMAKE_CURRENT_SOURCE_DIR}/cmake/DebianDepends.cmake)
  m2order_debian_depends(\"${CMAKE_OBJDUMP}\" \"$<TARGET_FILE:m2order>\" depends)
  list(JOIN depends \", \" CPACK_DEBIAN_PACKAGE_DEPENDS)
endif()
")
endif()
include(CPack)

if(M2ORDER_BUILD_TESTS)
  add_test(NAME m2order_install
           COMMAND ${CMAKE_COMMAND}
                   -D OBJDUMP=${CMAKE_OBJDUMP}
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
                     -D OBJDUMP=${CMAKE_OBJDUMP}
                     -D BUILD_DIR=${CMAKE_CURRENT_BINARY_DIR}
                     -D WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/package_test
                     -D BINARY=usr/${CMAKE_INSTALL_BINDIR}/m2order
                     -D MANUAL=usr/${CMAKE_INSTALL_MANDIR}/man1/${M2ORDER_MANUAL_FILE}
                     -D DOCDIR=usr/${CMAKE_INSTALL_DOCDIR}
                     -D CHANGELOG=${M2ORDER_CHANGELOG_FILE}
                     -D CHANGELOG_SOURCE=${M2ORDER_DEBIAN_DIR}/changelog
                     -P ${CMAKE_CURRENT_SOURCE_DIR}/tests/package_test.cmake)
  endif()

  find_program(M2ORDER_LINTIAN lintian)
  if(M2ORDER_LINTIAN)
    add_test(NAME m2order_lintian
             COMMAND ${CMAKE_COMMAND}
                     -D CPACK=${CMAKE_CPACK_COMMAND}
                     -D LINTIAN=${M2ORDER_LINTIAN}
                     -D HARDENED=${M2ORDER_HARDENED}
                     -D BUILD_DIR=${CMAKE_CURRENT_BINARY_DIR}
                     -D WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/lintian_test
                     -P ${CMAKE_CURRENT_SOURCE_DIR}/tests/lintian_test.cmake)
  endif()

  # groff reports what it cannot typeset as warnings, but still succeeds.
  find_program(M2ORDER_GROFF groff)
  if(M2ORDER_GROFF)
    add_test(NAME m2order_manual_lint COMMAND ${M2ORDER_GROFF} -man -ww -z ${M2ORDER_MANUAL})
    set_tests_properties(m2order_manual_lint PROPERTIES FAIL_REGULAR_EXPRESSION ".")
  endif()
endif()
