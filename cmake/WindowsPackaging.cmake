# SPDX-License-Identifier: Apache-2.0
# Installation and the ZIP package for Windows: m2order.exe, the README, the
# schema of --json, the licence and the manual page as plain text, all in one
# folder.

# The licence text comes from the source tree's LICENSE; the manual page is
# rendered by groff (plain ASCII, without the overstrikes of a terminal),
# where groff is installed.
set(M2ORDER_PACKAGE_FILES m2order.exe README.md m2order-json.schema.json)
install(TARGETS m2order RUNTIME DESTINATION .)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/README.md
              ${CMAKE_CURRENT_SOURCE_DIR}/docs/m2order-json.schema.json DESTINATION .)
if(EXISTS ${CMAKE_SOURCE_DIR}/LICENSE)
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
  list(APPEND M2ORDER_PACKAGE_FILES LICENSE.txt)
else()
  message(WARNING "There is no ${CMAKE_SOURCE_DIR}/LICENSE: the package holds no licence.")
endif()
find_program(M2ORDER_GROFF groff)
if(M2ORDER_GROFF)
  set(M2ORDER_MANUAL ${CMAKE_CURRENT_SOURCE_DIR}/docs/m2order.1)
  add_custom_command(
    OUTPUT m2order.txt
    COMMAND ${M2ORDER_GROFF} -man -Tascii -P-cbou ${M2ORDER_MANUAL} > m2order.txt
    DEPENDS ${M2ORDER_MANUAL}
    COMMENT "Rendering the manual page as text"
    VERBATIM)
  add_custom_target(m2order_manual ALL DEPENDS m2order.txt)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/m2order.txt DESTINATION .)
  list(APPEND M2ORDER_PACKAGE_FILES m2order.txt)
else()
  message(WARNING "There is no groff: the package holds no manual page.")
endif()

set(CPACK_PACKAGE_NAME m2order)
set(CPACK_PACKAGE_VENDOR "m2order developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "prints the modules of a Modula-2 program in initialisation order")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR ZIP)
include(CPack)

if(M2ORDER_TESTS)
  # Lists travel to the script with commas for semicolons.
  string(REPLACE ";" "," files "${M2ORDER_PACKAGE_FILES}")
  string(REPLACE ";" "," emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
  add_test(NAME m2order_zip_package
           COMMAND ${CMAKE_COMMAND}
                   -D CPACK=${CMAKE_CPACK_COMMAND}
                   -D BUILD_DIR=${CMAKE_CURRENT_BINARY_DIR}
                   -D SOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}
                   -D WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/zip_package_test
                   -D FILES=${files}
                   -D EMULATOR=${emulator}
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/tests/zip_package_test.cmake)
  if(M2ORDER_TEST_PROPERTIES)
    set_tests_properties(m2order_zip_package PROPERTIES ${M2ORDER_TEST_PROPERTIES})
  endif()
endif()
