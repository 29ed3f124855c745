# Finds shapelib and provides the imported target shapelib::shp. pkg-config
# (Debian's libshp-dev ships shapelib.pc) gives the hints; shapefil.h and the
# library shp are then looked up on the usual paths as well.
# Sets shapelib_FOUND, shapelib_INCLUDE_DIR and shapelib_LIBRARY.

if(TARGET shapelib::shp)
  # Provided already, by an earlier search or by the project that adds floodlib.
  set(shapelib_FOUND TRUE)
  return()
endif()

find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(PC_SHAPELIB QUIET shapelib)
endif()

find_path(shapelib_INCLUDE_DIR shapefil.h HINTS ${PC_SHAPELIB_INCLUDE_DIRS})
find_library(shapelib_LIBRARY NAMES shp HINTS ${PC_SHAPELIB_LIBRARY_DIRS})

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(shapelib
  REQUIRED_VARS shapelib_LIBRARY shapelib_INCLUDE_DIR
  VERSION_VAR PC_SHAPELIB_VERSION)

if(shapelib_FOUND)
  add_library(shapelib::shp UNKNOWN IMPORTED)
  set_target_properties(shapelib::shp PROPERTIES
    IMPORTED_LOCATION "${shapelib_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${shapelib_INCLUDE_DIR}")
endif()
mark_as_advanced(shapelib_INCLUDE_DIR shapelib_LIBRARY)
