# SPDX-License-Identifier: Apache-2.0
# The Debian packages that hold the shared libraries a binary is linked
# against: the Depends of the package where dpkg-shlibdeps is missing, and
# what the package test holds the Depends field to. The libraries known are
# the C library's, all in libc6, and the GCC runtime's (the C++ library,
# libgcc_s and the sanitizers' runtimes), whose packages Debian names after
# the soname: libgcc_s.so.1 is in libgcc-s1.
#
# m2order_debian_depends(<objdump> <binary> <var>) sets <var> to the list of
# package names, each once. A library of no known package is a fatal error.
function(m2order_debian_depends objdump binary var)
  execute_process(
    COMMAND ${objdump} -p ${binary}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE headers
    ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${objdump} -p ${binary} failed (${status}): ${err}")
  endif()
  set(packages "")
  string(REGEX MATCHALL "NEEDED +[^\n]+" entries "${headers}")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^NEEDED +" "" library "${entry}")
    if(library MATCHES "^(libc|libm|ld-linux[-.a-z0-9_]*)\\.so\\.[0-9]+$")
      list(APPEND packages libc6)
    elseif(library MATCHES "^(libstdc\\+\\+|libgcc_s|libasan|libubsan)\\.so\\.([0-9]+)$")
      string(REPLACE "_" "-" name ${CMAKE_MATCH_1})
      list(APPEND packages ${name}${CMAKE_MATCH_2})
    else()
      message(FATAL_ERROR "${binary} needs ${library}, which is in no package known here")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES packages)
  set(${var} ${packages} PARENT_SCOPE)
endfunction()
