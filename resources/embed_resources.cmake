# wirefolk_embed_resources(TARGET LIST DATA_DIR [GENERATED]): a static
# library TARGET that embeds every file named in the resource list LIST,
# read from DATA_DIR, and defines the table of data/resource.h.
#
# At configure time the list is parsed and must name exactly the resources
# the show looks up; a missing, unknown or repeated name stops the
# configuration with a message naming it. Unless GENERATED (the files are
# made by a custom command of this directory), every file must already
# exist. At build time generate_table.cmake checks that every file exists,
# runs `wirefolk-forge check` on all of them and writes the assembler file
# (.incbin) and the C++ table.

set(WIREFOLK_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/generate_table.cmake)

# The 86 names the show looks up.
function(wirefolk_expected_resources out)
  set(names)
  foreach(n RANGE 1 42)
    list(APPEND names IDR_SCEN${n}KANTSMART IDR_SCEN${n}COLOR)
  endforeach()
  list(APPEND names IDR_SCEN42FRAME IDR_MUSIC)
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# Parses LIST into NAMES_OUT and FILES_OUT (parallel lists).
function(wirefolk_read_resource_list list names_out files_out)
  file(STRINGS ${list} lines)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
  set(names)
  set(files)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    string(REGEX REPLACE "#.*$" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    endif()
    if(NOT line MATCHES "^([A-Za-z0-9_]+)[ \t]+([^ \t]+)$")
      message(FATAL_ERROR "${list}:${number}: expected 'NAME FILE', got '${line}'")
    endif()
    set(name ${CMAKE_MATCH_1})
    set(file ${CMAKE_MATCH_2})
    if(file MATCHES "[\"\\\\]")
      message(FATAL_ERROR "${list}:${number}: file name of ${name} contains a quote or backslash")
    endif()
    if(name IN_LIST names)
      message(FATAL_ERROR "${list}:${number}: resource ${name} is listed twice")
    endif()
    list(APPEND names ${name})
    list(APPEND files ${file})
  endforeach()
  set(${names_out} ${names} PARENT_SCOPE)
  set(${files_out} ${files} PARENT_SCOPE)
endfunction()

function(wirefolk_embed_resources)
  cmake_parse_arguments(ARG "GENERATED" "TARGET;LIST;DATA_DIR" "" ${ARGN})
  wirefolk_read_resource_list(${ARG_LIST} names files)
  wirefolk_expected_resources(expected)
  foreach(name IN LISTS expected)
    if(NOT name IN_LIST names)
      message(FATAL_ERROR "${ARG_LIST}: resource ${name} is missing")
    endif()
  endforeach()
  foreach(name IN LISTS names)
    if(NOT name IN_LIST expected)
      message(FATAL_ERROR "${ARG_LIST}: ${name} is not a resource of the show")
    endif()
  endforeach()

  set(out ${CMAKE_CURRENT_BINARY_DIR}/${ARG_TARGET})
  set(manifest "")
  set(paths)
  foreach(name file IN ZIP_LISTS names files)
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${ARG_DATA_DIR} NORMALIZE OUTPUT_VARIABLE path)
    if(NOT ARG_GENERATED AND NOT EXISTS ${path})
      message(FATAL_ERROR "resource ${name}: file ${path} does not exist")
    endif()
    string(APPEND manifest "${name}\t${path}\n")
    list(APPEND paths ${path})
  endforeach()
  file(CONFIGURE OUTPUT ${out}/manifest.txt CONTENT "${manifest}")

  add_custom_command(
    OUTPUT ${out}/resource_table.cpp ${out}/resource_data.S
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${out}/manifest.txt -DOUT_DIR=${out}
            -DFORGE=$<TARGET_FILE:wirefolk-forge> -P ${WIREFOLK_EMBED_SCRIPT}
    DEPENDS ${paths} ${out}/manifest.txt ${WIREFOLK_EMBED_SCRIPT} wirefolk-forge
    COMMENT "Checking and embedding the resources of ${ARG_TARGET}"
    VERBATIM)
  add_library(${ARG_TARGET} STATIC ${out}/resource_table.cpp ${out}/resource_data.S)
  target_include_directories(${ARG_TARGET} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()
