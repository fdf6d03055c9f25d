# SPDX-License-Identifier: Apache-2.0
# Runs the Windows build's tests under Wine, when CMAKE_CROSSCOMPILING_EMULATOR
# is Wine's loader (as cmake/mingw-w64-x86_64.cmake makes it).
#
# The tests get a Wine prefix of the build's own, made once at build time,
# and quiet. Starting a wineserver costs more than a second, while a process
# under a running one starts in a tenth of that; so the fixture m2order_wine
# keeps one server running through the test run.
#
# Sets M2ORDER_HOST_ROOT, the drive at which Windows programs see the build
# machine's root, and M2ORDER_TEST_PROPERTIES, the properties of a test that
# runs Windows programs; adds the target m2order_wine_prefix, which whatever
# runs Windows programs at build time depends on.
list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 M2ORDER_WINE_LOADER)
get_filename_component(wine_name ${M2ORDER_WINE_LOADER} NAME)
if(NOT wine_name MATCHES "^wine")
  return()
endif()

get_filename_component(wine_directory ${M2ORDER_WINE_LOADER} DIRECTORY)
find_program(M2ORDER_WINESERVER wineserver HINTS ${wine_directory} REQUIRED)

set(M2ORDER_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(wine_environment WINEPREFIX=${M2ORDER_WINE_PREFIX} WINEDEBUG=-all)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env ${wine_environment}
                                  ${CMAKE_CROSSCOMPILING_EMULATOR})
# Wine shows the root of the build machine as drive Z:.
set(M2ORDER_HOST_ROOT Z:)

# Without the overrides, making a prefix asks to install Mono and Gecko,
# which the tests don't need.
set(wine_stamp ${CMAKE_BINARY_DIR}/wine-prefix.stamp)
add_custom_command(
  OUTPUT ${wine_stamp}
  COMMAND ${CMAKE_COMMAND} -E env ${wine_environment} WINEDLLOVERRIDES=mscoree,mshtml=
          ${M2ORDER_WINE_LOADER} wineboot -i
  COMMAND ${CMAKE_COMMAND} -E touch ${wine_stamp}
  COMMENT "Making the Wine prefix for the tests"
  VERBATIM)
add_custom_target(m2order_wine_prefix DEPENDS ${wine_stamp})

# The fixture's start: a server left from the build, or from a run cut short,
# goes first, as a second one would not start. Then wineboot starts the
# prefix's background processes (services, devices), which stay as long as
# the server does. All of them stay away from ctest's output: it would wait
# for them to end.
set(M2ORDER_TEST_PROPERTIES FIXTURES_REQUIRED m2order_wine)
add_test(NAME m2order_wineserver_start
         COMMAND sh -c [[exec </dev/null >/dev/null 2>&1; "$1" -k; "$1" -w; "$1" -p && exec "$2" wineboot]]
                 sh ${M2ORDER_WINESERVER} ${M2ORDER_WINE_LOADER})
add_test(NAME m2order_wineserver_stop COMMAND ${M2ORDER_WINESERVER} -k)
set_tests_properties(m2order_wineserver_start m2order_wineserver_stop
                     PROPERTIES ENVIRONMENT "${wine_environment}")
set_tests_properties(m2order_wineserver_start PROPERTIES FIXTURES_SETUP m2order_wine)
set_tests_properties(m2order_wineserver_stop PROPERTIES FIXTURES_CLEANUP m2order_wine)
