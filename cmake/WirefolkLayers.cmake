# The show's code in layers, each a static library of one folder that may
# use only the layers below it:
#   platform  <  data  <  clock  <  render  <  finale  <  app
# Linking each library to the one below gives the link order; a build-time
# check of every file's includes refuses an arrow that runs back up.

set(WIREFOLK_LAYER_CHECK ${CMAKE_CURRENT_LIST_DIR}/check_layer.cmake)

# wirefolk_layer_check(FOLDER ALLOWED...): the include check of one folder,
# rerun whenever a file in it changes.
function(wirefolk_layer_check folder)
  file(GLOB files CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${folder}_layer.stamp)
  string(REPLACE ";" "," allowed "${ARGN}")
  string(REPLACE ";" "," checked "${files}")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${folder} -DALLOWED=${allowed} -DFILES=${checked}
      -DSTAMP=${stamp} -P ${WIREFOLK_LAYER_CHECK}
    DEPENDS ${files} ${WIREFOLK_LAYER_CHECK}
    COMMENT "Checking the includes of ${folder}/"
    VERBATIM)
  add_custom_target(wirefolk_${folder}_layer_check ALL DEPENDS ${stamp})
endfunction()

# wirefolk_layer(FOLDER SOURCES files... USES libraries... MAY_INCLUDE folders...)
# The library wirefolk_<FOLDER> over the folder's sources.
function(wirefolk_layer folder)
  cmake_parse_arguments(LAYER "" "" "SOURCES;USES;MAY_INCLUDE" ${ARGN})
  add_library(wirefolk_${folder} STATIC ${LAYER_SOURCES})
  target_include_directories(wirefolk_${folder} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(wirefolk_${folder} PRIVATE wirefolk_warnings PUBLIC ${LAYER_USES})
  wirefolk_layer_check(${folder} ${LAYER_MAY_INCLUDE} ${folder})
  add_dependencies(wirefolk_${folder} wirefolk_${folder}_layer_check)
endfunction()
