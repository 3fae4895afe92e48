# Fails when a file of one of the show's folders includes a header of a
# folder it may not use. Run by the build (wirefolk_layer_check) as
#   cmake -DFOLDER=render -DALLOWED=platform,data,clock,render
#         -DFILES=a.cpp,a.h -DSTAMP=file -P check_layer.cmake
# Quoted includes name their folder first ("data/palette.h"); any such
# folder outside ALLOWED is refused, tools/ and tests/ included. System
# headers (<...>) are not looked at.
cmake_minimum_required(VERSION 3.25)

string(REPLACE "," ";" ALLOWED "${ALLOWED}")
string(REPLACE "," ";" FILES "${FILES}")

string(REPLACE ";" ", " allowedText "${ALLOWED}")
foreach(file IN LISTS FILES)
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${line}")
    string(FIND "${header}" "/" slash)
    if(slash EQUAL -1)
      message(FATAL_ERROR "${file}: includes \"${header}\" without its folder; "
        "show headers are named from the project root")
    endif()
    string(SUBSTRING "${header}" 0 ${slash} folder)
    if(NOT folder IN_LIST ALLOWED)
      message(FATAL_ERROR "${file}: includes \"${header}\": ${FOLDER}/ may use only "
        "${allowedText}; a lower layer never includes a higher one")
    endif()
  endforeach()
endforeach()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
