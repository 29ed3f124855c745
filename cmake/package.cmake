# Installs the library, the public headers under include/floodlib/, the CMake
# package (floodlibConfig.cmake with its version file: find_package(floodlib)
# gives floodlib::floodlib), floodlib.pc for pkg-config and the programs
# floodextent and (with the tests) floodcheck in bin/.

include(CMakePackageConfigHelpers)

install(TARGETS floodlib EXPORT floodlibTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A shared floodlib is found from bin/ through the programs' run path.
set(programs floodextent)
if(TARGET floodcheck)
  list(APPEND programs floodcheck)
endif()
file(RELATIVE_PATH libFromBin /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
set_target_properties(${programs} PROPERTIES INSTALL_RPATH "$ORIGIN/${libFromBin}")
install(TARGETS ${programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

foreach(header IN LISTS FLOODLIB_PUBLIC_HEADERS ITEMS floodlib.h)
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${FLOODLIB_PUBLIC_INCLUDE_DIR}/floodlib/${header}
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/floodlib/${folder})
endforeach()

set(packageDir ${CMAKE_INSTALL_LIBDIR}/cmake/floodlib)
install(EXPORT floodlibTargets NAMESPACE floodlib:: DESTINATION ${packageDir})
# A static floodlib built with GDAL leaves linking GDAL to the program; a
# shared one has it linked in.
if(FLOODLIB_WITH_GDAL AND NOT BUILD_SHARED_LIBS)
  set(FLOODLIB_FIND_GDAL TRUE)
else()
  set(FLOODLIB_FIND_GDAL FALSE)
endif()
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/floodlibConfig.cmake.in
  ${PROJECT_BINARY_DIR}/floodlibConfig.cmake INSTALL_DESTINATION ${packageDir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/floodlibConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/floodlibConfig.cmake
              ${PROJECT_BINARY_DIR}/floodlibConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/Findshapelib.cmake
        DESTINATION ${packageDir})

# floodlib.pc names its prefix relative to its own folder, so the installed
# tree can be moved (and installed with cmake --install --prefix).
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  message(FATAL_ERROR "floodlib.pc needs CMAKE_INSTALL_LIBDIR and CMAKE_INSTALL_INCLUDEDIR "
                      "relative to the install prefix")
endif()
file(RELATIVE_PATH PC_PREFIX_FROM_PCFILEDIR /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" PC_PREFIX_FROM_PCFILEDIR "${PC_PREFIX_FROM_PCFILEDIR}")
# GDAL is a private dependency: pkg-config --static names it for a static floodlib.
if(FLOODLIB_WITH_GDAL)
  set(PC_REQUIRES_PRIVATE "Requires.private: gdal")
else()
  set(PC_REQUIRES_PRIVATE "")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/floodlib.pc.in ${PROJECT_BINARY_DIR}/floodlib.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/floodlib.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
