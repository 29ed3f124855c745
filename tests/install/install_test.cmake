# One step of the install test (see CMakeLists.txt beside this file), chosen by STEP:
#   install       installs BUILD_DIR into a fresh PREFIX
#   find_package  builds the consumer with CMake and find_package(floodlib) and runs it
#   pkg_config    compiles the consumer with the flags of pkg-config --cflags --libs floodlib
#                 (with --static for a static floodlib, whose private dependencies the
#                 program links) and runs it
#   programs      runs the installed floodcheck and floodextent from PREFIX/BINDIR, without
#                 LD_LIBRARY_PATH: they find a shared floodlib through their run path; and
#                 floodextent-task, which finds floodextent beside it
#   headers       compiles every installed header alone, as the one include of a
#                 translation unit, with -Wall -Wextra -pedantic -Werror
# A run prints EXPECTED on the sample SAMPLE. The consumer compiles with -Werror, so the
# public headers must also compile warning-free in a user's build, and charset_check.cpp
# compiles with floodlib's flags only where they leave the consumer's charset alone.

cmake_minimum_required(VERSION 3.22)
separate_arguments(sanitizeFlags UNIX_COMMAND "${SANITIZE_FLAGS}")
set(consumerFlags -Wall -Wextra -Werror ${sanitizeFlags})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "Failed (${result}): ${command}")
  endif()
endfunction()

function(expect_consumer_output program)
  execute_process(COMMAND ${program} ${SAMPLE} RESULT_VARIABLE result OUTPUT_VARIABLE output)
  if(NOT result EQUAL 0 OR NOT output STREQUAL "${EXPECTED}\n")
    message(FATAL_ERROR "${program} ${SAMPLE} exited with ${result} and printed '${output}', "
                        "expected '${EXPECTED}'")
  endif()
  message(STATUS "${program}: ${output}")
endfunction()

if(CONFIG)
  set(configOption --config ${CONFIG})
endif()

# A shared floodlib is found through its install folder.
set(ENV{LD_LIBRARY_PATH} "${PREFIX}/${LIBDIR}")

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE ${PREFIX})
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} ${configOption})
elseif(STEP STREQUAL "find_package")
  set(build ${WORK_DIR}/consumer_find_package)
  file(REMOVE_RECURSE ${build})
  string(REPLACE ";" " " flags "${consumerFlags}")
  run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${build} -G ${GENERATOR}
      -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=${CONFIG}
      "-DCMAKE_CXX_FLAGS=${flags}")
  run(${CMAKE_COMMAND} --build ${build} ${configOption})
  if(EXISTS ${build}/consumer)
    expect_consumer_output(${build}/consumer)
  else() # a multi-configuration generator
    expect_consumer_output(${build}/${CONFIG}/consumer)
  endif()
elseif(STEP STREQUAL "pkg_config")
  set(build ${WORK_DIR}/consumer_pkg_config)
  file(REMOVE_RECURSE ${build})
  file(MAKE_DIRECTORY ${build})
  set(ENV{PKG_CONFIG_PATH} "${PREFIX}/${LIBDIR}/pkgconfig")
  if(NOT SHARED)
    set(static --static)
  endif()
  execute_process(COMMAND pkg-config ${static} --cflags --libs floodlib RESULT_VARIABLE result
                  OUTPUT_VARIABLE pkgFlags OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "pkg-config --cflags --libs floodlib failed (${result})")
  endif()
  separate_arguments(pkgFlags UNIX_COMMAND "${pkgFlags}")
  run(${CXX} -std=c++17 ${consumerFlags} ${CONSUMER_DIR}/consumer.cpp ${pkgFlags}
      -o ${build}/consumer)
  run(${CXX} -std=c++17 ${consumerFlags} ${pkgFlags} -c ${CONSUMER_DIR}/charset_check.cpp
      -o ${build}/charset_check.o)
  expect_consumer_output(${build}/consumer)
elseif(STEP STREQUAL "programs")
  unset(ENV{LD_LIBRARY_PATH})
  set(bin ${PREFIX}/${BINDIR})
  # "quad" selects no suite: floodcheck starts, checks nothing and ends with 0.
  run(${bin}/floodcheck quad)
  execute_process(COMMAND ${bin}/floodextent -PAR=fehlt.par WORKING_DIRECTORY ${WORK_DIR}
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
  if(NOT result EQUAL 2 OR NOT errors MATCHES "->Fehler \\(2201\\)")
    message(FATAL_ERROR "${bin}/floodextent -PAR=fehlt.par exited with ${result}, expected 2 "
                        "and error 2201 on standard error:\n${errors}")
  endif()
  message(STATUS "${bin}/floodextent: error 2201 for a missing parameter file")
  # The cluster scripts beside it: the task of a one-reach manifest runs the
  # installed floodextent, whose error its log then holds.
  set(task ${WORK_DIR}/programs_task)
  file(REMOVE_RECURSE ${task})
  file(WRITE ${task}/eins.par "-DGM=fehlt.xyz\n")
  file(WRITE ${task}/manifest.txt "eins;eins.par\n")
  unset(ENV{FLOODEXTENT})
  execute_process(COMMAND ${bin}/floodextent-task manifest.txt 1 WORKING_DIRECTORY ${task}
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  file(READ ${task}/manifest_ergebnis/eins/eins.log log)
  if(NOT result EQUAL 2 OR NOT log MATCHES "->Fehler \\(1203\\)")
    message(FATAL_ERROR "${bin}/floodextent-task manifest.txt 1 exited with ${result}, expected 2 "
                        "and floodextent's error 1203 in its log:\n${log}")
  endif()
  message(STATUS "${bin}/floodextent-task: floodextent's error 1203 in the reach's log")
elseif(STEP STREQUAL "headers")
  # Each header stands alone: it includes what it uses and is clean under a
  # strict consumer's warnings.
  file(GLOB_RECURSE headers RELATIVE ${PREFIX}/include ${PREFIX}/include/floodlib/*.h)
  if(NOT headers)
    message(FATAL_ERROR "No headers installed under ${PREFIX}/include/floodlib")
  endif()
  set(unit ${WORK_DIR}/header_alone.cpp)
  foreach(header IN LISTS headers)
    file(WRITE ${unit} "#include <${header}>\n")
    run(${CXX} -std=c++17 -Wall -Wextra -pedantic -Werror -fsyntax-only -I${PREFIX}/include
        ${unit})
  endforeach()
  list(LENGTH headers count)
  message(STATUS "${count} installed headers compile alone with -pedantic")
else()
  message(FATAL_ERROR "Unknown STEP '${STEP}'")
endif()
