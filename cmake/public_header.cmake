# Writes a public header as it is installed under include/floodlib/: its
# includes of other floodlib headers gain the prefix floodlib/, so that they
# resolve on the include path <prefix>/include alone.
#   cmake -DINPUT=<src/x/y.h> -DOUTPUT=<include/floodlib/x/y.h>
#         -DPUBLIC_HEADERS=<x/y.h|...> -P public_header.cmake
# Fails when the header includes a floodlib header that is not public.

cmake_minimum_required(VERSION 3.22)
string(REPLACE "|" ";" PUBLIC_HEADERS "${PUBLIC_HEADERS}")
file(READ "${INPUT}" text)
string(REGEX MATCHALL "#include \"[^\"]+\"" includes "${text}")
foreach(include IN LISTS includes)
  string(REGEX REPLACE "#include \"([^\"]+)\"" "\\1" header "${include}")
  if(NOT header IN_LIST PUBLIC_HEADERS)
    message(FATAL_ERROR "${INPUT} includes \"${header}\", which is not a public header "
                        "(public are those of src/floodlib.h)")
  endif()
  string(REPLACE "${include}" "#include \"floodlib/${header}\"" text "${text}")
endforeach()
file(WRITE "${OUTPUT}" "${text}")
