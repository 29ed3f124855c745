# The public headers: src/floodlib.h and the headers it includes. Every other
# header of src/ is internal. The build writes them as installed into
# <build>/include/floodlib/ (see public_header.cmake), so that a project that
# adds floodlib with add_subdirectory includes <floodlib/...> as one that
# uses the installed package does.
#   floodlib_public_headers(<target>): builds the tree before <target>.
# Sets FLOODLIB_PUBLIC_HEADERS (relative to src/) and
# FLOODLIB_PUBLIC_INCLUDE_DIR (<build>/include).

set(FLOODLIB_PUBLIC_INCLUDE_DIR ${PROJECT_BINARY_DIR}/include)
set(umbrella ${PROJECT_SOURCE_DIR}/src/floodlib.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${umbrella})
file(STRINGS ${umbrella} lines REGEX "^#include \"")
set(FLOODLIB_PUBLIC_HEADERS)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
  list(APPEND FLOODLIB_PUBLIC_HEADERS ${header})
endforeach()

function(floodlib_public_headers target)
  string(REPLACE ";" "|" publicHeaders "${FLOODLIB_PUBLIC_HEADERS}")
  set(outputs)
  foreach(header IN LISTS FLOODLIB_PUBLIC_HEADERS ITEMS floodlib.h)
    set(output ${FLOODLIB_PUBLIC_INCLUDE_DIR}/floodlib/${header})
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/src/${header} -DOUTPUT=${output}
              -DPUBLIC_HEADERS=${publicHeaders}
              -P ${PROJECT_SOURCE_DIR}/cmake/public_header.cmake
      DEPENDS ${PROJECT_SOURCE_DIR}/src/${header} ${PROJECT_SOURCE_DIR}/cmake/public_header.cmake
              ${umbrella}
      COMMENT "Public header floodlib/${header}" VERBATIM)
    list(APPEND outputs ${output})
  endforeach()
  add_custom_target(${target}_public_headers DEPENDS ${outputs})
  add_dependencies(${target} ${target}_public_headers)
endfunction()
