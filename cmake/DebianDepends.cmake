# The Debian packages that hold the shared libraries a binary is linked
# against: the Depends of the package where dpkg-shlibdeps is missing, and
# what the package test holds the Depends field to.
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
    if(library MATCHES "^(lib(c|m)\\.so\\.6|ld-linux[-.a-z0-9_]*\\.so\\.[0-9])$")
      list(APPEND packages libc6)
    elseif(library STREQUAL "libstdc++.so.6")
      list(APPEND packages libstdc++6)
    elseif(library STREQUAL "libgcc_s.so.1")
      list(APPEND packages libgcc-s1)
    else()
      message(FATAL_ERROR "${binary} needs ${library}, which is in no package known here")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES packages)
  set(${var} ${packages} PARENT_SCOPE)
endfunction()
