# Checks the dependency direction at file level: every file of src/<module>/
# and tests/<module>/ includes only its own module and modules below it in the
# layer order
#   report <- base, plane <- xy, shape <- tools <- tri <- file <- parameter
#   <- programs
# (base and plane are siblings, as are xy and shape, and the programs check
# and extent). Tests may also include tests/support/, but no other module's
# test folder.
#
# Run as: cmake -DROOT=<source folder> -P layer_order.cmake

set(rank_report 0)
set(rank_base 1)
set(rank_plane 1)
set(rank_xy 2)
set(rank_shape 2)
set(rank_tools 3)
set(rank_tri 4)
set(rank_file 5)
set(rank_parameter 6)
set(rank_check 7)
set(rank_extent 7)

file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/src/*.h" "${ROOT}/src/*.cpp"
     "${ROOT}/tests/*.h" "${ROOT}/tests/*.cpp")
set(faults 0)
foreach(relative IN LISTS files)
  if(NOT relative MATCHES "^(src|tests)/([a-z_]+)/")
    continue() # the umbrella header src/floodlib.h
  endif()
  set(tree "${CMAKE_MATCH_1}")
  set(module "${CMAKE_MATCH_2}")
  if(tree STREQUAL "tests" AND module STREQUAL "support")
    continue()
  endif()
  if(tree STREQUAL "tests" AND module STREQUAL "install")
    continue() # a user's program, built against the installed package
  endif()
  if(NOT DEFINED rank_${module})
    message(SEND_ERROR "${relative}: the module '${module}' has no place in the layer order")
    math(EXPR faults "${faults} + 1")
    continue()
  endif()
  file(STRINGS "${ROOT}/${relative}" includes REGEX "^#include \"[a-z_]+/[^\"]+\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"(([a-z_]+)/[^\"]+)\".*" "\\1;\\2" parsed "${line}")
    list(GET parsed 0 included)
    list(GET parsed 1 target)
    set(fault "")
    if(target STREQUAL module)
      # its own module
    elseif(tree STREQUAL "tests" AND target STREQUAL "support")
      # the shared test support
    elseif(tree STREQUAL "tests" AND EXISTS "${ROOT}/tests/${included}")
      set(fault "a test includes another module's test folder")
    elseif(NOT DEFINED rank_${target})
      set(fault "'${target}' is no module of the layer order")
    elseif(NOT rank_${target} LESS rank_${module})
      set(fault "'${module}' must not depend on '${target}'")
    endif()
    if(fault)
      message(SEND_ERROR "${relative}: #include \"${included}\": ${fault}")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) against the layer order")
endif()
message(STATUS "Every include follows the layer order")
