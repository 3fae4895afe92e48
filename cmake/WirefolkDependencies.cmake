# Every outside library the show, its tools, tests, benchmarks and fuzz
# targets use, found once and offered as one imported target each:
#   Wirefolk::SDL2, Wirefolk::Mpg123, Wirefolk::GL, Wirefolk::GLU   (the show)
#   Wirefolk::OSMesa  (offscreen GL; optional: absent when not installed)
#   Wirefolk::OpenCV  (core, imgproc, imgcodecs, videoio; the content tools)
#   Wirefolk::Lame    (MP3 encoding: the fixture show, the synthesiser, tests)
include_guard(GLOBAL)

find_package(PkgConfig REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
find_library(GLU_LIBRARY GLU REQUIRED)

add_library(Wirefolk::SDL2 INTERFACE IMPORTED)
target_link_libraries(Wirefolk::SDL2 INTERFACE PkgConfig::SDL2)
add_library(Wirefolk::Mpg123 INTERFACE IMPORTED)
target_link_libraries(Wirefolk::Mpg123 INTERFACE PkgConfig::MPG123)
add_library(Wirefolk::GL INTERFACE IMPORTED)
target_link_libraries(Wirefolk::GL INTERFACE OpenGL::GL)
add_library(Wirefolk::GLU INTERFACE IMPORTED)
target_link_libraries(Wirefolk::GLU INTERFACE ${GLU_LIBRARY})

# OSMesa: the capture program, its tests, the Mesa render test and a
# benchmark are built only when it is there.
find_library(WIREFOLK_OSMESA_LIBRARY OSMesa)
if(WIREFOLK_OSMESA_LIBRARY)
  add_library(Wirefolk::OSMesa INTERFACE IMPORTED)
  target_link_libraries(Wirefolk::OSMesa INTERFACE ${WIREFOLK_OSMESA_LIBRARY})
else()
  message(STATUS "OSMesa not found: the capture program and the offscreen tests are not built")
endif()

# OpenCV. Debian ships OpenCV's CMake package only with the all-modules
# libopencv-dev; the per-module -dev packages have headers and libraries
# alone, so find those directly when the package is not there.
set(wirefolk_opencv_modules core imgproc imgcodecs videoio)
add_library(Wirefolk::OpenCV INTERFACE IMPORTED)
find_package(OpenCV QUIET COMPONENTS ${wirefolk_opencv_modules})
if(OpenCV_FOUND)
  target_include_directories(Wirefolk::OpenCV SYSTEM INTERFACE ${OpenCV_INCLUDE_DIRS})
  target_link_libraries(Wirefolk::OpenCV INTERFACE ${OpenCV_LIBS})
else()
  find_path(WIREFOLK_OPENCV_INCLUDE opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
  target_include_directories(Wirefolk::OpenCV SYSTEM INTERFACE ${WIREFOLK_OPENCV_INCLUDE})
  foreach(module ${wirefolk_opencv_modules})
    find_library(WIREFOLK_OPENCV_${module} opencv_${module} REQUIRED)
    target_link_libraries(Wirefolk::OpenCV INTERFACE ${WIREFOLK_OPENCV_${module}})
  endforeach()
endif()

# LAME: its pkg-config file where the distribution ships one, else the
# header and the library.
add_library(Wirefolk::Lame INTERFACE IMPORTED)
pkg_check_modules(LAME QUIET IMPORTED_TARGET lame)
if(LAME_FOUND)
  target_link_libraries(Wirefolk::Lame INTERFACE PkgConfig::LAME)
else()
  find_library(WIREFOLK_LAME_LIBRARY mp3lame REQUIRED)
  find_path(WIREFOLK_LAME_INCLUDE lame/lame.h REQUIRED)
  target_include_directories(Wirefolk::Lame SYSTEM INTERFACE ${WIREFOLK_LAME_INCLUDE})
  target_link_libraries(Wirefolk::Lame INTERFACE ${WIREFOLK_LAME_LIBRARY})
endif()
